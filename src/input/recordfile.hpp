// SequentialBinaryFile: the record encoding of every stored binary file of both programs.
//
// Byte 0 is the signature 0xFC; each record is its values' little-endian bytes with every 0xFC or
// 0xFE data byte written as 0xFC followed by that byte, and one 0xFE ending the record. Files that
// begin with 0xFD (a length field before and after each record, no escapes) are read, never written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "input/layout.hpp"

namespace kivo::io {

enum class RecordOpen {
    ReadExisting,     // the file must exist; reading only
    WriteFromStart,   // created, or an existing record file truncated to its signature
    ReadWrite,        // created when missing; existing records kept, positioned at the first record
    CreateNew,        // created where nothing of that name exists, never through a link; read and write
};

class RecordFile {
public:
    RecordFile() = default;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile();

    // False when the file cannot be opened, or an existing non-empty file does not begin with
    // 0xFC or 0xFD. The name follows the file-name rules (see channels.hpp).
    bool open(std::string_view name, RecordOpen mode);
    void close();
    bool isOpen() const { return f_ != nullptr; }

    // Writes the values as one record. Strings contribute their characters, flags one byte.
    // As in any sequential file, a write after a read or a rewind makes its record the last one:
    // to add records to an existing file, read up to End first.
    void write(const fmt::OutList& values);
    // Reads the next record into the variables; the rest of a longer record is skipped. Asking for
    // more bytes than the record holds is Error; the end of the file is End.
    fmt::ReadStatus read(const fmt::InList& vars);
    // Reads the next record's raw data bytes (escapes removed).
    fmt::ReadStatus readRaw(std::vector<std::uint8_t>& bytes);
    // The values of a record read raw, from byte offset at on: for a record whose own first values
    // say how many follow. Error when the bytes run out (the values before that are kept).
    static fmt::ReadStatus decode(const std::vector<std::uint8_t>& bytes, std::size_t at, const fmt::InList& vars);
    // Back to the first record (after the signature).
    void rewind();

    const std::string& fileName() const { return name_; }
    long records() const { return records_; }  // records transferred since open or rewind
    long position() const;                     // byte offset in the file

private:
    friend class ChannelTable;
    void beginWrite();
    void beginRead();
    [[noreturn]] void fault(const char* text) const;

    std::FILE* f_ = nullptr;
    std::string name_;
    int number_ = 0;          // the channel it is open on, for the fault report (0: none)
    bool lengthPrefixed_ = false;
    bool writable_ = false;
    bool writing_ = false;    // the last transfer was a write, so the file ends at the position
    long records_ = 0;
};

}  // namespace kivo::io
