// The LLVMFuzzerInitialize of every fuzz target: a scratch directory, a silent console, an empty
// keyboard, a fixed clock, and crash files kept outside the scratch directory.
#include "fuzz_support.hpp"

#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace kivo::fuzzing {
namespace {

// Crash files are written while a target works in its scratch directory: a prefix given for
// them is made absolute, and without one they go to the directory the fuzzer was started in.
void absoluteArtifactPaths(int* argc, char*** argv) {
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

}  // namespace

fs::path& scratchDir() {
    static fs::path dir;
    return dir;
}

}  // namespace kivo::fuzzing

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    using namespace kivo;
    fuzzing::absoluteArtifactPaths(argc, argv);
    fuzzing::fs::path& dir = fuzzing::scratchDir();
    dir = fuzzing::fs::temp_directory_path() / ("kivo-fuzz-" + std::to_string(::getpid()));
    fuzzing::fs::remove_all(dir);
    fuzzing::fs::create_directories(dir);
    std::atexit([] {
        std::error_code ec;
        fuzzing::fs::remove_all(fuzzing::scratchDir(), ec);
    });
    io::setConsoleSink([](std::string_view) {});
    io::setKeyboardSource([](std::string&) { return fmt::ReadStatus::End; });
    platform::fixClockForTest({1, 2, 2003}, {4, 5, 0, 0});
    return 0;
}
