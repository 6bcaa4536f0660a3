// Byte streams on the channel table: open, write, read and close without any record encoding.
#include "input/bytestream.hpp"

#include <filesystem>
#include <system_error>

#include "input/channels.hpp"
#include "input/stop.hpp"

namespace kivo::io {

// A stream holds one binary C file, opened either for reading or for writing, and f_ is null while
// it is closed. Failed writes, reads and closes are reported as faults, while open and seek return
// false. The destructor drops any close error, so call close to learn of a lost write.
ByteStream::~ByteStream() {
    if (f_ != nullptr) std::fclose(f_);
}

bool ByteStream::open(std::string_view raw, StreamOpen mode) {
    const std::string n = io::fileName(raw);
    if (n.empty()) return false;
    std::error_code ec;
    // On some systems fopen accepts a directory for reading and only the later reads fail.
    if (std::filesystem::is_directory(n, ec)) return false;
    std::FILE* f = std::fopen(n.c_str(), mode == StreamOpen::ReadExisting ? "rb" : "wb");
    if (f == nullptr) return false;
    f_ = f;
    name_ = n;
    writable_ = mode != StreamOpen::ReadExisting;
    return true;
}

void ByteStream::close() {
    if (f_ == nullptr) return;
    // Taken now because the position can't be asked for once the handle is closed.
    const long at = position();
    const bool flushed = !writable_ || std::fflush(f_) == 0;
    const bool closed = std::fclose(f_) == 0;
    // A close error counts only after writing, when buffered data may be lost.
    const bool ok = flushed && (closed || !writable_);
    // Cleared before the fault is raised, so that the destructor can't close the same handle
    // twice.
    f_ = nullptr;
    const std::string name = name_;
    name_.clear();
    if (!ok) fileFault("write error on closing the file", number_, name, 0, at);
}

void ByteStream::fault(const char* text) const { fileFault(text, number_, name_, 0, position()); }

void ByteStream::write(std::string_view bytes) {
    if (f_ == nullptr) internalFault("write on channel " + std::to_string(number_) + ", which is not open");
    if (!writable_) fault("write on a file open for reading only");
    if (std::fwrite(bytes.data(), 1, bytes.size(), f_) != bytes.size()) fault("write error");
}

std::size_t ByteStream::read(std::span<std::uint8_t> out) {
    if (f_ == nullptr) internalFault("read from channel " + std::to_string(number_) + ", which is not open");
    if (writable_) fault("read from a file open for writing only");
    const std::size_t got = std::fread(out.data(), 1, out.size(), f_);
    // A short count without an error is the end of the file: asking for 100 bytes with 30 left
    // returns 30.
    if (got < out.size() && std::ferror(f_)) fault("read error");
    return got;
}

bool ByteStream::seek(long offset) {
    if (f_ == nullptr) internalFault("seek on channel " + std::to_string(number_) + ", which is not open");
    return offset >= 0 && std::fseek(f_, offset, SEEK_SET) == 0;
}

long ByteStream::position() const { return f_ == nullptr ? 0 : std::ftell(f_); }

}  // namespace kivo::io
