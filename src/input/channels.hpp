// The table of numbered channels: text files, record files, byte streams, the keyboard (5) and the
// console (6).
//
// The programs give their channels fixed roles and close them by number, so every file is opened
// on a channel here. Text files are lines ending CR LF. A line written to the console starts with
// a carriage-control character that is acted on first and not shown (blank: next line, "0": one
// empty line first, "1": new page, "+": back to the start of the current line, other: as blank);
// nothing is written after the text, so a prompt is answered on its own screen line.
//
// File names: leading blanks are skipped and the name ends at the first blank; a name of more
// than 51 characters (or an empty one) makes the open fail. So does a file that is open for
// writing on another channel: a run that read its own listing would never end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "input/bytestream.hpp"
#include "input/layout.hpp"
#include "input/recordfile.hpp"

namespace kivo::io {

constexpr int MXCHAN = 99;  // channels 1..MXCHAN (the plotting program writes HP-GL on 90)
constexpr int KEYBOARD = 5;
constexpr int CONSOLE = 6;
constexpr int kMaxFileName = 51;
// The longest text record kept. Every reader takes at most 160 columns; the rest of a longer line
// is skipped, so that a line without an end cannot fill the memory.
constexpr std::size_t kMaxRecord = 4096;

enum class TextOpen {
    ReadExisting,       // must exist; reading
    CreateOrReplace,    // created, or an existing file emptied; writing
    ReadOrCreateEmpty,  // created empty when missing; reading, and writing after what was read
    Append,             // created when missing; writing after the existing lines
    CreateNew,          // created where nothing of that name exists, never through a link; writing
};

// The file-name rules: the name proper, or "" when the open must fail.
std::string fileName(std::string_view raw);
bool fileExists(std::string_view raw);
bool removeFile(std::string_view raw);

class TextChannel {
public:
    TextChannel() = default;
    TextChannel(const TextChannel&) = delete;
    TextChannel& operator=(const TextChannel&) = delete;
    ~TextChannel();

    // Formatted output through a layout; each line produced is one record.
    template <class... A>
    void write(std::string_view layout, const A&... a) {
        fmt::formatTo(layout, fmt::OutList(a...), [this](std::string_view line) { writeRecord(line); });
    }
    // Free-format output; on the console each line gets the carriage-control blank.
    template <class... A>
    void writeFree(const A&... a) {
        writeFreeLines(fmt::formatFree(fmt::OutList(a...)));
    }
    void writeRecord(std::string_view line);  // one record as it stands
    void writeLines(const std::vector<std::string>& lines);
    void writeFreeLines(const std::vector<std::string>& lines);

    // The next record without its line end (CR LF or LF), at most kMaxRecord characters of it.
    fmt::ReadStatus readRecord(std::string& line);
    // Formatted input; further records are taken for '/' and reversion.
    template <class... A>
    fmt::ReadStatus read(std::string_view layout, A&... a) {
        return fmt::read(layout, [this](std::string& l) { return readRecord(l); }, fmt::InList(a...));
    }
    // As read(), but an end of file or a read error is an unchecked failure (report, exit code 4).
    template <class... A>
    void readOrFault(std::string_view layout, A&... a) {
        checked(read(layout, a...));
    }
    void checked(fmt::ReadStatus status);

    bool isConsole() const { return console_; }
    bool isKeyboard() const { return keyboard_; }
    const std::string& fileName() const { return name_; }
    long records() const { return records_; }
    long position() const;
    void flush();

private:
    friend class ChannelTable;
    void beginWrite();
    void beginRead();

    std::FILE* f_ = nullptr;
    std::string name_;
    int number_ = 0;
    bool console_ = false;
    bool keyboard_ = false;
    bool readable_ = false;
    bool writable_ = false;
    bool writing_ = false;  // the last transfer was a write, so the file ends at the position
    long records_ = 0;
};

// Opens a text file on channel ch (closing whatever was open there). False when it cannot be opened.
bool openText(int ch, std::string_view name, TextOpen mode);
bool openRecord(int ch, std::string_view name, RecordOpen mode);
bool openStream(int ch, std::string_view name, StreamOpen mode);

// Free-format input of one 16-bit integer: the first item from the channel's next record on, blank
// lines passed over. False when the file holds no item; an item that is not an integer is an
// unchecked read failure (the fault report).
bool readFirstInteger(int ch, std::int16_t& value);

bool isOpen(int ch);
TextChannel& text(int ch);  // an unopened channel or a record channel is an internal fault
RecordFile& record(int ch);
ByteStream& stream(int ch);
TextChannel& console();
TextChannel& keyboard();

void close(int ch);
void closeAndDelete(int ch);
void closeAll();  // every file channel; the console is flushed

// For the fault report: the file name, records and byte position of a channel ("" when not open).
struct ChannelInfo {
    std::string fileName;
    long record = 0;
    long position = 0;
};
ChannelInfo channelInfo(int ch);

// Tests replace the console and the keyboard. The sink receives the console's bytes as written
// (carriage control already applied); the source gives keyboard lines, End when it has none left.
void setConsoleSink(std::function<void(std::string_view)> sink);
void setKeyboardSource(std::function<fmt::ReadStatus(std::string&)> source);
void resetConsoleAndKeyboard();
// Writes CR LF when the console's cursor is not at the start of a line (at the end of a program).
void finishConsoleLine();

}  // namespace kivo::io
