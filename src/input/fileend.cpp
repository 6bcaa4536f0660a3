// Ending a sequential file at its current position.
#include "input/fileend.hpp"

#include <filesystem>
#include <system_error>

namespace kivo::io {

// Cuts an open file at its current position and returns there, leaving it alone when nothing
// follows.
bool endFileHere(std::FILE* f, const std::string& name) {
    const long pos = std::ftell(f);
    if (pos < 0 || std::fseek(f, 0, SEEK_END) != 0) return false;
    const long end = std::ftell(f);
    if (end < 0) return false;
    if (end > pos) {
        // Buffered bytes go out first, since resize_file works by name and bypasses the stream.
        if (std::fflush(f) != 0) return false;
        std::error_code ec;
        std::filesystem::resize_file(name, static_cast<std::uintmax_t>(pos), ec);
        if (ec) return false;
    }
    return std::fseek(f, pos, SEEK_SET) == 0;
}

}  // namespace kivo::io
