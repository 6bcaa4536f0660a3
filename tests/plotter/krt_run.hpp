// KRT run in process as a program: the command line as the shell hands it over, the console
// captured, the keyboard scripted, and the kit's calls taken by its recording back end.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/scratch_dir.hpp"
#include "kit/recording_rig.hpp"
#include "input/channels.hpp"
#include "input/parse.hpp"
#include "platform/platform.hpp"
#include "plotter/kit/layer.hpp"
#include "plotter/plotter.hpp"
#include "plotter_rig.hpp"

namespace krt::testing {

// Three sets of one channel of two points each, in the language of plot specifications.
inline const char* const kThreeSets =
    "THREE SETS\r\n*  first\r\n1 one\r\n0 0\r\n1 1\r\n\r\n*  second\r\n2 two\r\n0 0\r\n2 1\r\n\r\n*  third\r\nA three\r\n1 1\r\n3 2\r\n";

class KrtRun : public ::testing::Test {
protected:
    void SetUp() override {
        kivo::io::setConsoleSink([this](std::string_view b) { console_ += b; });
        kit::resetKit();
        kit::routeTo(std::shared_ptr<kit::Backend>(kit::makeRecording(log_)));
        kivo::testing::writeBytes("FIG.KRT", bytes(kThreeSets));
        type({});
    }
    void TearDown() override {
        kit::resetKit();
        kivo::io::resetConsoleAndKeyboard();
        kivo::resetTokenizer();
    }
    static std::vector<unsigned char> bytes(const std::string& s) { return {s.begin(), s.end()}; }
    // Runs KRT with the arguments as the shell hands them over.
    int run(std::vector<std::string> args) {
        console_.clear();
        log_.clear();
        args.insert(args.begin(), "KRT");
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        takeArguments(static_cast<int>(argv.size()), argv.data());
        return runKRT();
    }
    // The keyboard's lines for the next run; after them its input ends.
    void type(std::vector<std::string> answers) {
        auto left = std::make_shared<std::vector<std::string>>(std::move(answers));
        kivo::io::setKeyboardSource([left](std::string& line) {
            if (left->empty()) return kivo::fmt::ReadStatus::End;
            line = left->front();
            left->erase(left->begin());
            return kivo::fmt::ReadStatus::Ok;
        });
    }
    std::vector<std::string> calls() const { return kit::testing::callsOf(log_); }
    Lines screen() const { return screenLines(console_); }

    kivo::testing::ScratchDir dir_;
    std::string console_;
    std::string log_;
};

}  // namespace krt::testing
