// The model tests' fixture: a scratch directory, the listing on channel 4, a captured console,
// a fixed clock, the test mechanism reset, and the model files of tests/model/data at hand.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../support/line_search.hpp"
#include "../support/scratch_dir.hpp"
#include "input/channels.hpp"
#include "input/parse.hpp"
#include "input/stop.hpp"
#include "model/records.hpp"
#include "platform/platform.hpp"
#include "test_mechanism.hpp"

namespace kivo::testing {

inline std::string dataFile(const std::string& name) { return std::string(KIVO_TEST_DATA) + "/" + name; }

// The lines of a text file, line ends (CR LF or LF) removed.
inline std::vector<std::string> fileLines(const std::string& name) {
    std::vector<std::string> lines;
    std::ifstream in(name, std::ios::binary);
    std::string l;
    while (std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

// Columns first..last (from 1) of a line replaced by text, the line padded as needed.
inline void setColumns(std::string& line, int first, int last, const std::string& text) {
    if (line.size() < static_cast<std::size_t>(last)) line.resize(static_cast<std::size_t>(last), ' ');
    line.replace(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1), text);
}

// A section "@name" of a committed expected-text table, up to the next "@" line.
inline std::vector<std::string> tableSection(const std::string& file, const std::string& name) {
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& l : fileLines(dataFile(file))) {
        if (!l.empty() && l[0] == '@') {
            if (in) break;
            in = l == "@" + name;
            continue;
        }
        if (in) out.push_back(l);
    }
    return out;
}

// How a run of code ended: returned, stopped (code, text) or faulted (exit code 4, report).
struct Outcome {
    bool returned = false;
    int code = -1;
    std::string text;  // the stop's text, or the fault report's text
    FaultReport fault;
};

inline Outcome outcome(const std::function<void()>& body) {
    Outcome o;
    try {
        body();
        o.returned = true;
    } catch (const ProgramStop& s) {
        o.code = s.code;
        o.text = s.text;
    } catch (const FaultReport& f) {
        o.code = kFaultExitCode;
        o.text = f.text;
        o.fault = f;
    }
    return o;
}

class ModelRig : public ::testing::Test {
protected:
    void SetUp() override {
        resetProgramState();
        resetTokenizer();
        testmech::reset();
        scratch_ = std::make_unique<ScratchDir>();
        io::setConsoleSink([this](std::string_view s) { console_ += s; });
        platform::fixClockForTest(platform::Date{3, 5, 2026}, platform::TimeOfDay{14, 7, 30, 0});
        ASSERT_TRUE(io::openText(4, "LIST.OUT", io::TextOpen::CreateOrReplace));
        state().files.INFILE = "RUN";
    }
    void TearDown() override {
        io::closeAll();
        io::resetConsoleAndKeyboard();
        platform::releaseClockForTest();
        resetProgramState();
        resetTokenizer();
        testmech::reset();
        scratch_.reset();
    }

    // The test model `name` (FULL or BARE) in the current directory as the compiled model's file.
    static void useModel(const std::string& name) {
        state().files.MODNAM = Text<16>(name);
        std::filesystem::copy_file(dataFile(name + ".MOD"), name + ".MOD",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // The compiled counts of the BARE model: two active species, one fixed-constant reaction.
    static void bareMechanism() {
        testmech::Compiled& c = testmech::compiled();
        c.photolysisTargets.clear();
        c.rateTypes = {3};
        c.rateRefs = {0};
        CompiledMechanism& m = c.counts;
        m = CompiledMechanism{};
        m.model = "BARE";
        m.nspec = 2;
        m.nact = 2;
        m.nrxn = 1;
        m.icfirst = 1;
    }
    // The listing so far, channel 4 closed.
    static std::vector<std::string> listing() {
        io::close(4);
        return fileLines("LIST.OUT");
    }
    // The console's screen lines (carriage control applied: each line begins after CR LF).
    std::vector<std::string> consoleLines() const {
        std::vector<std::string> lines;
        std::string cur;
        for (const char c : console_) {
            if (c == '\r') continue;
            if (c == '\n') {
                lines.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        lines.push_back(cur);
        return lines;
    }
    bool consoleHas(const std::string& line) const {
        for (const std::string& l : consoleLines()) {
            if (l == line) return true;
        }
        return false;
    }

    std::string console_;

private:
    std::unique_ptr<ScratchDir> scratch_;
};

}  // namespace kivo::testing
