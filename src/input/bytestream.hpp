// Plain byte streams: files read or written as bytes with no record encoding and no signature.
//
// HP-GL plot files and calc collection files are byte streams; they sit on numbered channels like
// every other file so that the programs close them by number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace kivo::io {

enum class StreamOpen {
    ReadExisting,     // the file must exist; reading only
    CreateOrReplace,  // created, or an existing file emptied; writing
};

class ByteStream {
public:
    ByteStream() = default;
    ByteStream(const ByteStream&) = delete;
    ByteStream& operator=(const ByteStream&) = delete;
    ~ByteStream();

    // False when the file cannot be opened. The name follows the file-name rules (channels.hpp).
    bool open(std::string_view name, StreamOpen mode);
    // A failure to get written bytes out raises the fault report (the file is closed all the same).
    void close();
    bool isOpen() const { return f_ != nullptr; }

    void write(std::string_view bytes);
    // Up to out.size() bytes; fewer only at the end of the file.
    std::size_t read(std::span<std::uint8_t> out);
    // The next read starts at byte offset (0 the first byte); false when it cannot be positioned.
    bool seek(long offset);

    const std::string& fileName() const { return name_; }
    long position() const;

private:
    friend class ChannelTable;
    [[noreturn]] void fault(const char* text) const;

    std::FILE* f_ = nullptr;
    std::string name_;
    int number_ = 0;  // the channel it is open on, for the fault report
    bool writable_ = false;
};

}  // namespace kivo::io
