// What the fuzz targets share: a scratch directory to work in, the input split into files, and a
// guard that takes the programs' own stops and fault reports as the clear errors they are.
// Anything else (a sanitizer report, another exception, a hang) is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "input/channels.hpp"
#include "input/stop.hpp"
#include "platform/platform.hpp"

namespace kivo::fuzzing {

namespace fs = std::filesystem;

// The scratch directory, made by the fuzz targets' shared LLVMFuzzerInitialize (fuzz_support.cpp),
// which also drops the console's output, leaves the keyboard empty and fixes the clock.
fs::path& scratchDir();

// For one input: the programs work in the emptied scratch directory, the fuzzer in its own
// (where it keeps the inputs it finds).
class InScratch {
public:
    InScratch() : home_(fs::current_path()) {
        fs::current_path(scratchDir());
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(scratchDir(), ec)) fs::remove_all(e.path(), ec);
    }
    ~InScratch() {
        std::error_code ec;
        fs::current_path(home_, ec);
    }
    InScratch(const InScratch&) = delete;
    InScratch& operator=(const InScratch&) = delete;

private:
    fs::path home_;
};

inline void writeFile(const std::string& name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The input cut at its first n - 1 NUL bytes into n parts (missing parts are empty).
inline std::vector<std::string_view> parts(const std::uint8_t* data, std::size_t size, std::size_t n) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> out;
    while (out.size() + 1 < n) {
        const std::size_t nul = rest.find('\0');
        if (nul == std::string_view::npos) break;
        out.push_back(rest.substr(0, nul));
        rest.remove_prefix(nul + 1);
    }
    out.push_back(rest);
    out.resize(n);
    return out;
}

// Whether run input text could name a file outside the scratch directory: a line the line reader
// takes as an include names any file, and one with a directory could reach a device that never
// ends (/dev/zero), which is no fault of the reader.
inline bool reachesOutside(std::string_view input) { return input.find_first_of("/\\") != std::string_view::npos; }

// Runs the body as the programs run: a stop or a fault report is a clear error and ends it; the
// channels are closed after it either way.
template <class F>
void guarded(F&& body) {
    try {
        body();
    } catch (const ProgramStop&) {
    } catch (const FaultReport&) {
    }
    try {
        io::closeAll();
    } catch (const FaultReport&) {
    }
}

}  // namespace kivo::fuzzing
