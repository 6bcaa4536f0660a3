// What the fuzz targets share: a scratch directory to work in, a silent console and an empty
// keyboard, the input split into files, and a guard that takes the programs' own stops and fault
// reports as the clear errors they are. Anything else (a sanitizer report, another exception, a
// hang) is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "input/channels.hpp"
#include "input/stop.hpp"
#include "platform/platform.hpp"

namespace kivo::fuzzing {

namespace fs = std::filesystem;

inline fs::path& scratchDir() {
    static fs::path dir;
    return dir;
}

// Crash files are written while the target works in its scratch directory: a prefix given for
// them is made absolute, and without one they go to the directory the fuzzer was started in.
inline void absoluteArtifactPaths(int* argc, char*** argv) {
    static std::vector<std::string> args;
    static std::vector<char*> pointers;
    const fs::path home = fs::current_path();
    bool given = false;
    for (int i = 1; i < *argc; ++i) {
        std::string a = (*argv)[i];
        for (const std::string flag : {"-artifact_prefix=", "-exact_artifact_path="}) {
            if (!a.starts_with(flag)) continue;
            given = true;
            const std::string value = a.substr(flag.size());
            if (!value.starts_with('/')) a = flag + (home / value).string() + (value.ends_with('/') ? "/" : "");
        }
        args.push_back(a);
    }
    if (!given) args.push_back("-artifact_prefix=" + home.string() + "/");
    pointers.push_back((*argv)[0]);  // libFuzzer itself needs argv[0] as it was
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(pointers.size() - 1);
    *argv = pointers.data();
}

// Once, from LLVMFuzzerInitialize: a fresh scratch directory (removed at the end), the
// console's output dropped, no keyboard input, the clock fixed.
inline void startFuzzing(int* argc, char*** argv) {
    absoluteArtifactPaths(argc, argv);
    scratchDir() = fs::temp_directory_path() / ("kivo-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(scratchDir());
    fs::create_directories(scratchDir());
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(scratchDir(), ec);
    });
    io::setConsoleSink([](std::string_view) {});
    io::setKeyboardSource([](std::string&) { return fmt::ReadStatus::End; });
    platform::fixClockForTest({1, 2, 2003}, {4, 5, 0, 0});
}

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
