// Reading and writing SequentialBinaryFile records: escapes, record ends, the 0xFD variant.
#include "input/recordfile.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "input/channels.hpp"
#include "input/fileend.hpp"
#include "input/stop.hpp"
#include "platform/platform.hpp"

namespace kivo::io {
namespace {

// Stores records of binary values in a file that starts with one signature byte, which also
// decides how records are read. Writing builds a record in memory with its escapes and end mark
// and sends it out in one piece; reading collects a record's raw bytes, which decode then spreads
// over the caller's variables by their kinds. Reads and writes share one file position, and
// writing_ tells which came last, so beginWrite and beginRead can do what a change of direction
// needs. A file must be opened first; records_, name_ and the position go into fault messages.
constexpr int kSignature = 0xFC;
constexpr int kPrefixedSignature = 0xFD;
constexpr int kEscape = 0xFC;
constexpr int kRecordEnd = 0xFE;
constexpr long kFirstRecord = 1;  // just after the signature byte

bool isSignature(int c) { return c == kSignature || c == kPrefixedSignature; }

// Bytes go out least significant first. The 16-bit value 252 is FC 00 and is written as FC FC 00,
// so an FE without an escape before it can only be a record end.
void putEscaped(std::string& out, std::uint64_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) {
        const auto b = static_cast<unsigned char>(value >> (8 * k));
        if (b == kEscape || b == kRecordEnd) out.push_back(static_cast<char>(kEscape));
        out.push_back(static_cast<char>(b));
    }
}

// Starts at the highest byte and shifts down to the lowest, so 34 12 gives 0x1234. The caller must
// have checked that n bytes exist from at on.
std::uint64_t takeLittleEndian(const std::vector<std::uint8_t>& bytes, std::size_t at, int n) {
    std::uint64_t v = 0;
    for (int k = n - 1; k >= 0; --k) v = (v << 8) | bytes[at + static_cast<std::size_t>(k)];
    return v;
}

int byteCount(const fmt::InRef& r) {
    switch (r.kind) {
        case fmt::InRef::Kind::I16: return 2;
        case fmt::InRef::Kind::I32: return 4;
        case fmt::InRef::Kind::R4: return 4;
        case fmt::InRef::Kind::R8: return 8;
        case fmt::InRef::Kind::Flag: return 1;
        case fmt::InRef::Kind::Chars: return r.len;
    }
    return 0;
}

void store(const fmt::InRef& r, const std::vector<std::uint8_t>& bytes, std::size_t at) {
    switch (r.kind) {
        case fmt::InRef::Kind::I16:
            *static_cast<std::int16_t*>(r.p) = static_cast<std::int16_t>(takeLittleEndian(bytes, at, 2));
            break;
        case fmt::InRef::Kind::I32:
            *static_cast<std::int32_t*>(r.p) = static_cast<std::int32_t>(takeLittleEndian(bytes, at, 4));
            break;
        case fmt::InRef::Kind::R4:
            *static_cast<float*>(r.p) = std::bit_cast<float>(static_cast<std::uint32_t>(takeLittleEndian(bytes, at, 4)));
            break;
        case fmt::InRef::Kind::R8: *static_cast<double*>(r.p) = std::bit_cast<double>(takeLittleEndian(bytes, at, 8)); break;
        case fmt::InRef::Kind::Flag: *static_cast<bool*>(r.p) = bytes[at] != 0; break;
        case fmt::InRef::Kind::Chars:
            if (r.len > 0) std::memcpy(r.p, bytes.data() + at, static_cast<std::size_t>(r.len));
            break;
    }
}

// One record of the escaped encoding. An escape before anything but 0xFC or 0xFE, or the end of
// the file inside a record, means the file is corrupt.
fmt::ReadStatus readEscaped(std::FILE* f, std::vector<std::uint8_t>& bytes) {
    // End of file is a normal end only before the first byte; the loop treats it as an error from
    // there on.
    int c = std::getc(f);
    if (c == EOF) return std::ferror(f) ? fmt::ReadStatus::Error : fmt::ReadStatus::End;
    for (;; c = std::getc(f)) {
        if (c == EOF) return fmt::ReadStatus::Error;
        if (c == kRecordEnd) return fmt::ReadStatus::Ok;
        if (c == kEscape) {
            c = std::getc(f);
            if (c != kEscape && c != kRecordEnd) return fmt::ReadStatus::Error;
        }
        bytes.push_back(static_cast<std::uint8_t>(c));
    }
}

// One record of the length-prefixed variant: length field (least significant byte first, its low
// two bits the field size - 1), the data, the field again in the reverse byte order.
fmt::ReadStatus readPrefixed(std::FILE* f, std::vector<std::uint8_t>& bytes) {
    const int first = std::getc(f);
    if (first == EOF) return std::ferror(f) ? fmt::ReadStatus::Error : fmt::ReadStatus::End;
    // A 5-byte record has the one-byte field 14 hex, 5 * 4 + 0. For 100 bytes a two-byte field
    // holds 401, 0x191, stored as 91 01 before the data and 01 91 after it.
    const int size = (first & 3) + 1;
    auto field = static_cast<std::uint32_t>(first);
    for (int k = 1; k < size; ++k) {
        const int b = std::getc(f);
        if (b == EOF) return fmt::ReadStatus::Error;
        field |= static_cast<std::uint32_t>(b) << (8 * k);
    }
    const std::size_t length = field >> 2;
    // In chunks, so that a corrupt length claims no more memory than the file really holds.
    while (bytes.size() < length) {
        const std::size_t have = bytes.size();
        const std::size_t want = std::min<std::size_t>(length - have, 65536);
        bytes.resize(have + want);
        if (std::fread(bytes.data() + have, 1, want, f) != want) return fmt::ReadStatus::Error;
    }
    std::uint32_t trailer = 0;
    for (int k = 0; k < size; ++k) {
        const int b = std::getc(f);
        if (b == EOF) return fmt::ReadStatus::Error;
        trailer = (trailer << 8) | static_cast<std::uint32_t>(b);
    }
    return trailer == field ? fmt::ReadStatus::Ok : fmt::ReadStatus::Error;
}

// The first byte of a file that is to be opened as a record file: EOF for an empty file, -2 when
// it cannot be read.
int firstByte(std::FILE* f) {
    const int c = std::getc(f);
    if (c == EOF && std::ferror(f)) return -2;
    return c;
}

}  // namespace

RecordFile::~RecordFile() {
    // Closes without reporting; a caller who must learn of a failed write calls close() before.
    if (f_ != nullptr) std::fclose(f_);
}

bool RecordFile::open(std::string_view name, RecordOpen mode) {
    // An earlier file is finished first. The new stream is stored only at the end, so a failed
    // open leaves the object closed.
    close();
    const std::string n = io::fileName(name);
    if (n.empty()) return false;
    std::FILE* f = nullptr;
    int first = EOF;
    switch (mode) {
        case RecordOpen::ReadExisting:
            f = std::fopen(n.c_str(), "rb");
            if (f == nullptr) return false;
            // An empty file is accepted, and its first read then reports the end.
            first = firstByte(f);
            break;
        case RecordOpen::WriteFromStart: {
            // Whatever is there must be a record file before it may be emptied.
            if (std::FILE* probe = std::fopen(n.c_str(), "rb")) {
                const int c = firstByte(probe);
                std::fclose(probe);
                if (c == -2 || (c != EOF && !isSignature(c))) return false;
            } else if (errno != ENOENT) {
                // Only a missing file may go on; one that exists but cannot be opened is refused.
                return false;
            }
            // w+b empties the file at once, hence the probe above. first stays EOF, so a new
            // signature is written below.
            f = std::fopen(n.c_str(), "w+b");
            if (f == nullptr) return false;
            break;
        }
        case RecordOpen::CreateNew:
            f = platform::createNewFile(n);
            if (f == nullptr) return false;
            break;
        case RecordOpen::ReadWrite:
            f = std::fopen(n.c_str(), "r+b");
            if (f == nullptr && errno == ENOENT) f = std::fopen(n.c_str(), "w+b");
            if (f == nullptr) return false;
            first = firstByte(f);
            break;
    }
    if (first == -2 || (first != EOF && !isSignature(first))) {
        std::fclose(f);
        return false;
    }
    const bool writable = mode != RecordOpen::ReadExisting;
    if (writable && first == EOF) {
        // A new or empty file gets its signature at once.
        if (std::fseek(f, 0, SEEK_SET) != 0 || std::putc(kSignature, f) == EOF || std::fflush(f) != 0) {
            std::fclose(f);
            return false;
        }
    }
    // The signature test or write came just before; the seek sets the first record and lets either
    // direction follow.
    if (mode == RecordOpen::ReadWrite && std::fseek(f, kFirstRecord, SEEK_SET) != 0) {
        std::fclose(f);
        return false;
    }
    f_ = f;
    name_ = n;
    lengthPrefixed_ = first == kPrefixedSignature;
    writable_ = writable;
    // A fresh file has nothing behind the write position, so it starts as writing. A ReadWrite
    // file does not, and a write before any read ends it right after the signature.
    writing_ = mode == RecordOpen::WriteFromStart || mode == RecordOpen::CreateNew;
    records_ = 0;
    return true;
}

void RecordFile::close() {
    if (f_ == nullptr) return;
    const bool flushed = !writable_ || std::fflush(f_) == 0;
    const long pos = std::ftell(f_);
    const bool closed = std::fclose(f_) == 0;
    // Cleared before the fault is raised, so that nothing closes the stream twice.
    f_ = nullptr;
    if (writable_ && !(flushed && closed)) fileFault("write error on closing the file", number_, name_, records_, pos);
}

void RecordFile::fault(const char* text) const { fileFault(text, number_, name_, records_, position()); }

void RecordFile::beginWrite() {
    if (f_ == nullptr) internalFault("write on a record file that is not open");
    if (!writable_) fault("write on a file open for reading only");
    // write produces only the escaped encoding, which readPrefixed could not read back.
    if (lengthPrefixed_) fault("write on a length-prefixed record file");
    if (writing_) return;
    // The first write after reading or rewinding ends the file there.
    if (!endFileHere(f_, name_)) fault("cannot end the file at the write position");
    writing_ = true;
}

void RecordFile::beginRead() {
    if (f_ == nullptr) internalFault("read from a record file that is not open");
    // Writing left the position at the end of the file, so a read needs a rewind first to find any
    // records.
    if (writing_) {
        // The C library needs a seek between writing and reading.
        if (std::fseek(f_, 0, SEEK_CUR) != 0) fault("seek error");
        writing_ = false;
    }
}

void RecordFile::write(const fmt::OutList& values) {
    beginWrite();
    // Gathering the whole record first lets one fwrite carry it. An empty list still gives a
    // record, the end mark alone.
    std::string out;
    for (const fmt::OutItem& it : values.items()) {
        switch (it.kind) {
            case fmt::OutItem::Kind::I16: putEscaped(out, static_cast<std::uint16_t>(it.i), 2); break;
            case fmt::OutItem::Kind::I32: putEscaped(out, static_cast<std::uint32_t>(it.i), 4); break;
            case fmt::OutItem::Kind::R4: putEscaped(out, std::bit_cast<std::uint32_t>(it.r), 4); break;
            case fmt::OutItem::Kind::R8: putEscaped(out, std::bit_cast<std::uint64_t>(it.d), 8); break;
            case fmt::OutItem::Kind::Flag: putEscaped(out, it.flag ? 1 : 0, 1); break;
            case fmt::OutItem::Kind::Chars:
                for (const char ch : it.chars) putEscaped(out, static_cast<unsigned char>(ch), 1);
                break;
        }
    }
    out.push_back(static_cast<char>(kRecordEnd));
    if (std::fwrite(out.data(), 1, out.size(), f_) != out.size()) fault("write error");
    ++records_;
}

fmt::ReadStatus RecordFile::readRaw(std::vector<std::uint8_t>& bytes) {
    beginRead();
    bytes.clear();
    const fmt::ReadStatus st = lengthPrefixed_ ? readPrefixed(f_, bytes) : readEscaped(f_, bytes);
    if (st == fmt::ReadStatus::Ok) ++records_;
    return st;
}

fmt::ReadStatus RecordFile::read(const fmt::InList& vars) {
    std::vector<std::uint8_t> bytes;
    const fmt::ReadStatus st = readRaw(bytes);
    if (st != fmt::ReadStatus::Ok) return st;
    // The record is already consumed here, so a failed decode leaves the next read at the
    // following record. Bytes the variables do not use are ignored.
    return decode(bytes, 0, vars);
}

// at lets a caller start past the first bytes. With 6 bytes, at 0 and two I32 variables, the first
// is stored and the second fails, as 4 + 4 exceeds 6.
fmt::ReadStatus RecordFile::decode(const std::vector<std::uint8_t>& bytes, std::size_t at, const fmt::InList& vars) {
    for (const fmt::InRef& r : vars.refs()) {
        const auto n = static_cast<std::size_t>(byteCount(r));
        // The values before the one that does not fit are kept, as a sequential read leaves them.
        if (at + n > bytes.size()) return fmt::ReadStatus::Error;
        store(r, bytes, at);
        at += n;
    }
    return fmt::ReadStatus::Ok;
}

void RecordFile::rewind() {
    if (f_ == nullptr) internalFault("rewind of a record file that is not open");
    if (std::fseek(f_, kFirstRecord, SEEK_SET) != 0) fault("seek error");
    // The next write will therefore cut the file at the first record, while a read starts there
    // again.
    writing_ = false;
    records_ = 0;
}

long RecordFile::position() const { return f_ == nullptr ? 0 : std::ftell(f_); }

}  // namespace kivo::io
