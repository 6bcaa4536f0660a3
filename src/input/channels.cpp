// The numbered channel table, text files with CR LF lines, the keyboard and the console.
#include "input/channels.hpp"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

#include "input/array.hpp"
#include "input/fileend.hpp"
#include "input/routine.hpp"  // checkInterrupt
#include "input/stop.hpp"
#include "platform/platform.hpp"

namespace kivo::io {

// Keeps one shared table of numbered slots through which files, the keyboard and the console are
// reached. The open functions close whatever the channel held, open the file and set the slot's
// kind last; text(), record() and stream() hand out the object only when that kind matches. Text
// for a file passes through beginWrite() or beginRead(), which handle the change of direction,
// while console and keyboard records go back into the table for carriage control and line
// assembly. Channels 5 and 6 are set up by the constructor, and the open and close functions leave
// them alone.
class ChannelTable {
public:
    enum class SlotKind { None, Text, Record, Stream };
    // Holds one object of each sort because they cannot be copied or moved in; kind tells which of
    // them is in use.
    struct Slot {
        SlotKind kind = SlotKind::None;
        TextChannel text;
        RecordFile record;
        ByteStream stream;
    };

    static ChannelTable& get() {
        static ChannelTable table;
        return table;
    }

    Slot& slot(int ch) { return slots_(ch); }

    // Takes over ownership of f, which closeSlot() or the channel's destructor later closes. The
    // slot must already be closed, or the old file handle would be lost.
    static void openedText(Slot& s, int ch, std::FILE* f, const std::string& name, bool readable, bool writable,
                           bool writing) {
        TextChannel& t = s.text;
        t.f_ = f;
        t.name_ = name;
        t.number_ = ch;
        t.readable_ = readable;
        t.writable_ = writable;
        t.writing_ = writing;
        t.records_ = 0;
        s.kind = SlotKind::Text;
    }
    // number_ is private and only this class is a friend, so the free open functions set it
    // through here.
    static void setRecordNumber(RecordFile& r, int ch) { r.number_ = ch; }
    static void setStreamNumber(ByteStream& b, int ch) { b.number_ = ch; }

    // True when a channel other than `except` has the file open for writing.
    bool writingElsewhere(const std::string& name, int except) {
        for (int k = 1; k <= MXCHAN; ++k) {
            if (k == except) continue;
            const Slot& s = slot(k);
            const bool writing = (s.kind == SlotKind::Text && s.text.writable_) ||
                                 (s.kind == SlotKind::Record && s.record.writable_);
            if (!writing) continue;
            std::error_code ec;
            // Compares the files themselves, not the spelling, so "./A.LST" and "A.LST" match. A
            // name that does not exist yet gives an error code and counts as no match.
            if (std::filesystem::equivalent(s.kind == SlotKind::Text ? s.text.name_ : s.record.name_, name, ec))
                return true;
        }
        return false;
    }

    // Closes a file channel. With `report`, a failure to get the data out raises the fault report
    // (the channel is closed all the same).
    void closeSlot(int ch, bool report) {
        Slot& s = slot(ch);
        // Taken before anything is closed, because closing clears the name and the position that
        // the fault report needs.
        const ChannelInfo info = channelInfo(ch);
        const SlotKind kind = s.kind;
        // Marked closed before the work starts, so the channel is free even when closing raises a
        // fault.
        s.kind = SlotKind::None;
        if (kind == SlotKind::Record || kind == SlotKind::Stream) {
            const auto closeIt = [&] { kind == SlotKind::Record ? s.record.close() : s.stream.close(); };
            if (report) {
                closeIt();
            } else {
                try {
                    closeIt();
                } catch (const FaultReport&) {
                    // The file is being deleted: whatever did not reach it is not wanted.
                }
            }
        } else if (kind == SlotKind::Text) {
            TextChannel& t = s.text;
            // A failed flush or close matters only for a writable file; on one opened for reading
            // no data can be lost, so ok stays true.
            const bool flushed = !t.writable_ || std::fflush(t.f_) == 0;
            const bool closed = std::fclose(t.f_) == 0;
            const bool ok = flushed && (closed || !t.writable_);
            // Without this the destructor, or a later closeSlot(), would close the same handle
            // twice.
            t.f_ = nullptr;
            t.name_.clear();
            if (report && !ok) fileFault("write error on closing the file", ch, info.fileName, info.record, info.position);
        }
    }

    // The console's bytes, with its carriage control acted on.
    void consoleRecord(std::string_view line) {
        // The first character is used up as carriage control: "0TOTAL" sends CR LF LF and then
        // "TOTAL". An empty record acts like a blank one and just moves to the next line.
        const char cc = line.empty() ? ' ' : line.front();
        const std::string_view text = line.empty() ? line : line.substr(1);
        std::string out;
        switch (cc) {
            case '0': out = "\r\n\n"; break;
            case '1': out = "\r\n\f"; break;
            case '+': out = "\r"; break;
            default: out = "\r\n"; break;
        }
        out += text;
        // After an overprint with no text the old line is still on the screen.
        linePending_ = !text.empty() || (cc == '+' && linePending_);
        emit(out);
    }

    // The flag is cleared before writing, so a second call adds no further empty line.
    void finishLine() {
        if (!linePending_) return;
        linePending_ = false;
        emit("\r\n");
    }

    // Delivers one line from the replacement source if there is one, else from typed_, which is
    // refilled in chunks until it holds a line end. A chunk may hold several lines: with
    // "AB\r\nCD" waiting, this call returns "AB" and leaves "CD" for the next.
    fmt::ReadStatus keyboardLine(std::string& line) {
        if (source_) {
            checkInterrupt();
            return source_(line);
        }
        for (;;) {
            const std::size_t nl = typed_.find('\n');
            if (nl != std::string::npos) {
                // The line end may lie up to a chunk beyond kMaxRecord after the trimming below,
                // so the length is limited here too.
                line.assign(typed_, 0, std::min(nl, kMaxRecord));
                typed_.erase(0, nl + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return fmt::ReadStatus::Ok;
            }
            // Only the start of a line without an end is kept; the rest is dropped up to its end.
            if (typed_.size() > kMaxRecord) typed_.resize(kMaxRecord);
            checkInterrupt();
            char chunk[512];
            std::size_t got = 0;
            switch (platform::readKeyboard(chunk, sizeof chunk, got)) {
                case platform::KeyboardStatus::Data: typed_.append(chunk, got); break;
                case platform::KeyboardStatus::End:
                    // Typed text without a line end is still delivered as a last line; the next
                    // call finds typed_ empty and reports End.
                    if (typed_.empty()) return fmt::ReadStatus::End;
                    line.assign(typed_, 0, kMaxRecord);
                    typed_.clear();
                    if (!line.empty() && line.back() == '\r') line.pop_back();
                    return fmt::ReadStatus::Ok;
                // If checkInterrupt() returns, the loop simply reads again, with the bytes already
                // typed kept.
                case platform::KeyboardStatus::Interrupted: checkInterrupt(); break;
                case platform::KeyboardStatus::Failed: ioFault("read error", KEYBOARD);
            }
        }
    }

    void setSink(std::function<void(std::string_view)> sink) {
        sink_ = std::move(sink);
        // The new destination has no line begun on it, so finishLine() must not end one there.
        linePending_ = false;
    }
    void setSource(std::function<fmt::ReadStatus(std::string&)> source) { source_ = std::move(source); }
    void resetHooks() {
        sink_ = nullptr;
        source_ = nullptr;
        linePending_ = false;
        slot(CONSOLE).text.records_ = 0;
        slot(KEYBOARD).text.records_ = 0;
    }

private:
    // These two slots have no FILE behind them: f_ stays null, and the keyboard_ and console_
    // flags steer reads and writes to the table instead.
    ChannelTable() {
        Slot& k = slot(KEYBOARD);
        k.kind = SlotKind::Text;
        k.text.keyboard_ = true;
        k.text.readable_ = true;
        k.text.number_ = KEYBOARD;
        Slot& c = slot(CONSOLE);
        c.kind = SlotKind::Text;
        c.text.console_ = true;
        c.text.writable_ = true;
        c.text.writing_ = true;
        c.text.number_ = CONSOLE;
    }

    void emit(std::string_view bytes) {
        // A sink replaces stdout entirely; nothing is written to both.
        if (sink_) {
            sink_(bytes);
            return;
        }
        // Flushed at once, so that a prompt shows before the keyboard is read.
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
        if (!ok) {
            // The stream's error flag stays set until cleared, so it is reset before the fault is
            // raised.
            std::clearerr(stdout);
            ioFault("write error", CONSOLE);
        }
    }

    Arr1<Slot, MXCHAN, "CHANNEL"> slots_;
    std::function<void(std::string_view)> sink_;
    std::function<fmt::ReadStatus(std::string&)> source_;
    bool linePending_ = false;  // the console's current line holds text
    std::string typed_;         // keyboard bytes read but not yet delivered
};

namespace {

using Slot = ChannelTable::Slot;
using SlotKind = ChannelTable::SlotKind;

ChannelTable& table() { return ChannelTable::get(); }

bool validChannel(int ch) { return ch >= 1 && ch <= MXCHAN; }

// close() ignores these two numbers, so without this check an open would go on to overwrite the
// fixed keyboard or console slot.
void refuseReserved(int ch) {
    if (ch == KEYBOARD || ch == CONSOLE)
        internalFault("a file opened on channel " + std::to_string(ch) + ", the keyboard's or the console's");
}

}  // namespace

std::string fileName(std::string_view raw) {
    const std::size_t first = raw.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    // "  PLOT.DAT X" has first = 2 and the next blank at 10, giving the 8 characters "PLOT.DAT".
    // With no blank after the name, find() returns npos and substr() runs to the end.
    const std::string_view name = raw.substr(first, raw.find(' ', first) - first);
    // A NUL would end the name early in the system call and open some other file.
    if (name.size() > static_cast<std::size_t>(kMaxFileName) || name.find('\0') != std::string_view::npos) return {};
    // Directory prefixes and defaults are written in the DOS form (".\", "CALC\"); the
    // backslash separates directories here as the slash does.
    std::string out(name);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

bool fileExists(std::string_view raw) {
    const std::string n = fileName(raw);
    std::error_code ec;
    return !n.empty() && std::filesystem::exists(n, ec);
}

bool removeFile(std::string_view raw) {
    const std::string n = fileName(raw);
    std::error_code ec;
    // Directories are refused because std::filesystem::remove would delete an empty one.
    if (n.empty() || std::filesystem::is_directory(n, ec)) return false;
    return std::filesystem::remove(n, ec);
}

TextChannel::~TextChannel() {
    if (f_ != nullptr) std::fclose(f_);
}

void TextChannel::beginWrite() {
    if (keyboard_) internalFault("write on the keyboard channel");
    if (f_ == nullptr) internalFault("write on channel " + std::to_string(number_) + ", which is not open");
    if (!writable_) ioFault("write on a file open for reading only", number_);
    // While writing_ holds, the position is already the end of the file, so the cut is made only
    // on the first write after a read.
    if (writing_) return;
    // As in any sequential file, a write after reading makes its line the last one.
    if (!endFileHere(f_, name_)) ioFault("cannot end the file at the write position", number_);
    writing_ = true;
}

void TextChannel::beginRead() {
    if (console_) internalFault("read from the console channel");
    if (f_ == nullptr) internalFault("read from channel " + std::to_string(number_) + ", which is not open");
    if (!readable_) ioFault("read from a file open for writing only", number_);
    if (writing_) {
        // The C library needs a seek between writing and reading.
        if (std::fseek(f_, 0, SEEK_CUR) != 0) ioFault("seek error", number_);
        writing_ = false;
    }
}

void TextChannel::writeRecord(std::string_view line) {
    if (console_) {
        table().consoleRecord(line);
        ++records_;
        return;
    }
    beginWrite();
    if (std::fwrite(line.data(), 1, line.size(), f_) != line.size() || std::fwrite("\r\n", 1, 2, f_) != 2)
        ioFault("write error", number_);
    // Counted only after both writes succeed, so a fault report shows the records completed before
    // the failure.
    ++records_;
}

void TextChannel::writeLines(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) writeRecord(l);
}

void TextChannel::writeFreeLines(const std::vector<std::string>& lines) {
    // Without the blank, "10 ITEMS" would lose its "1" as a new-page control and show as "0
    // ITEMS".
    for (const std::string& l : lines) writeRecord(console_ ? " " + l : l);
}

fmt::ReadStatus TextChannel::readRecord(std::string& line) {
    line.clear();
    if (keyboard_) {
        const fmt::ReadStatus st = table().keyboardLine(line);
        if (st == fmt::ReadStatus::Ok) ++records_;
        return st;
    }
    beginRead();
    int c = EOF;
    // Tells an empty line, which is a record, from the end of the file, which is not. A last line
    // without a line end therefore still counts.
    bool any = false;
    // The programs are single-threaded: the stream's lock per character would cost more than the line.
    while ((c = getc_unlocked(f_)) != EOF) {
        any = true;
        if (c == '\n') break;
        // Characters past the limit are read but not stored: a line of 5000 gives 4096, and the
        // next call starts on the following line.
        if (line.size() < kMaxRecord) line.push_back(static_cast<char>(c));
    }
    if (c == EOF && std::ferror(f_)) ioFault("read error", number_);
    if (!any) return fmt::ReadStatus::End;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++records_;
    return fmt::ReadStatus::Ok;
}

void TextChannel::checked(fmt::ReadStatus status) {
    if (status == fmt::ReadStatus::End) ioFault("end of file", number_);
    if (status == fmt::ReadStatus::Error) ioFault("read error", number_);
}

// The keyboard and the console have no FILE and so report 0, as a closed channel does.
long TextChannel::position() const { return f_ == nullptr ? 0 : std::ftell(f_); }

void TextChannel::flush() {
    if (console_) return;  // every console write is flushed already
    if (f_ != nullptr && writable_ && std::fflush(f_) != 0) ioFault("write error", number_);
}

bool openText(int ch, std::string_view name, TextOpen mode) {
    refuseReserved(ch);
    // The old file is closed before the name is even checked, so a refused open leaves the channel
    // closed.
    close(ch);
    const std::string n = fileName(name);
    if (n.empty() || table().writingElsewhere(n, ch)) return false;
    const bool reading = mode == TextOpen::ReadExisting || mode == TextOpen::ReadOrCreateEmpty;
    std::error_code ec;
    // On Linux fopen() can open a directory for reading and only the reads then fail, so it is
    // turned away here.
    if (reading && std::filesystem::is_directory(n, ec)) return false;
    std::FILE* f = nullptr;
    bool writable = mode != TextOpen::ReadExisting;
    switch (mode) {
        case TextOpen::ReadExisting: f = std::fopen(n.c_str(), "rb"); break;
        case TextOpen::CreateOrReplace: f = std::fopen(n.c_str(), "wb"); break;
        case TextOpen::ReadOrCreateEmpty:
            // "r+b" keeps the existing lines and fails when the file is missing. "w+b" would empty
            // a file, so it is tried only after ENOENT.
            f = std::fopen(n.c_str(), "r+b");
            if (f == nullptr && errno == ENOENT) f = std::fopen(n.c_str(), "w+b");
            // A file that may not be written is still read; only a later write would fail.
            if (f == nullptr && (errno == EACCES || errno == EROFS)) {
                f = std::fopen(n.c_str(), "rb");
                writable = false;
            }
            break;
        case TextOpen::Append: f = std::fopen(n.c_str(), "ab"); break;
        case TextOpen::CreateNew: f = platform::createNewFile(n); break;
    }
    if (f == nullptr) return false;
    // Write-only modes start with writing_ set, so beginWrite() skips endFileHere(). For Append
    // that matters: the position before the first write need not be the end, and cutting there
    // could drop existing lines.
    ChannelTable::openedText(table().slot(ch), ch, f, n, reading, writable, !reading);
    return true;
}

bool openRecord(int ch, std::string_view name, RecordOpen mode) {
    refuseReserved(ch);
    close(ch);
    if (table().writingElsewhere(fileName(name), ch)) return false;
    Slot& s = table().slot(ch);
    // Set before the open, so the number is already in place if the open raises a fault.
    ChannelTable::setRecordNumber(s.record, ch);
    if (!s.record.open(name, mode)) return false;
    s.kind = SlotKind::Record;
    return true;
}

bool openStream(int ch, std::string_view name, StreamOpen mode) {
    refuseReserved(ch);
    close(ch);
    Slot& s = table().slot(ch);
    ChannelTable::setStreamNumber(s.stream, ch);
    if (!s.stream.open(name, mode)) return false;
    // Reached only after a successful open; after a refusal the kind stays None and stream()
    // rejects the channel.
    s.kind = SlotKind::Stream;
    return true;
}

// The range test comes first, so an invalid number answers false and never indexes the table.
bool isOpen(int ch) { return validChannel(ch) && table().slot(ch).kind != SlotKind::None; }

TextChannel& text(int ch) {
    Slot& s = table().slot(ch);
    if (s.kind != SlotKind::Text) internalFault("channel " + std::to_string(ch) + " is not open as a text file");
    // The object belongs to the slot, not to the file: a reference kept across close() and a new
    // open refers to the new file.
    return s.text;
}

RecordFile& record(int ch) {
    Slot& s = table().slot(ch);
    if (s.kind != SlotKind::Record) internalFault("channel " + std::to_string(ch) + " is not open as a record file");
    return s.record;
}

ByteStream& stream(int ch) {
    Slot& s = table().slot(ch);
    if (s.kind != SlotKind::Stream) internalFault("channel " + std::to_string(ch) + " is not open as a byte stream");
    return s.stream;
}

TextChannel& console() { return table().slot(CONSOLE).text; }
TextChannel& keyboard() { return table().slot(KEYBOARD).text; }

// Closing a channel that is not open does nothing, which lets the open functions call this
// unconditionally.
void close(int ch) {
    if (ch == KEYBOARD || ch == CONSOLE) return;
    table().closeSlot(ch, true);
}

void closeAndDelete(int ch) {
    if (ch == KEYBOARD || ch == CONSOLE || !isOpen(ch)) return;
    // Copied first, because closing clears the channel's own name and the removal still needs it.
    const std::string name = channelInfo(ch).fileName;
    table().closeSlot(ch, false);
    std::error_code ec;
    std::filesystem::remove(name, ec);
}

void closeAll() {
    // Every channel is closed even when one fails; the first failure is reported.
    std::optional<FaultReport> failure;
    for (int ch = 1; ch <= MXCHAN; ++ch) {
        if (ch == KEYBOARD || ch == CONSOLE) continue;
        try {
            close(ch);
        } catch (const FaultReport& f) {
            if (!failure) failure = f;
        }
    }
    // Done before the saved failure is thrown, so console output gets out in either case.
    std::fflush(stdout);
    if (failure) throw *failure;
}

ChannelInfo channelInfo(int ch) {
    // An invalid number gives an empty result, not a fault, so this can be called while another
    // fault is being reported.
    if (!validChannel(ch)) return {};
    Slot& s = table().slot(ch);
    switch (s.kind) {
        case SlotKind::None: return {};
        case SlotKind::Text: return {s.text.fileName(), s.text.records(), s.text.position()};
        case SlotKind::Record: return {s.record.fileName(), s.record.records(), s.record.position()};
        // Byte streams have no records, so the count is given as 0.
        case SlotKind::Stream: return {s.stream.fileName(), 0, s.stream.position()};
    }
    return {};
}

void setConsoleSink(std::function<void(std::string_view)> sink) { table().setSink(std::move(sink)); }
void setKeyboardSource(std::function<fmt::ReadStatus(std::string&)> source) { table().setSource(std::move(source)); }
void resetConsoleAndKeyboard() { table().resetHooks(); }
void finishConsoleLine() { table().finishLine(); }

}  // namespace kivo::io
