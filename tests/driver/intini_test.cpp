// Tests of INTINI in process: command-line words and the keys of the two parameter files.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "driver/driver.hpp"
#include "input/channels.hpp"
#include "input/stop.hpp"
#include "model/records.hpp"
#include "platform/platform.hpp"
#include "../support/scratch_dir.hpp"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using testing::writeLines;

// INTINI runs inside the test process on the global program state, so each test gets a reset
// state, a captured console and a working directory of its own. SetUp also supplies RUN.INT,
// because INTINI stops with code 1 when the run input is missing.
class Intini : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come first: the files are written under relative names and must land in the
        // scratch directory.
        scratch_.emplace();
        io::setConsoleSink([this](std::string_view s) { console_ += s; });
        resetProgramState();
        state().files.MODNAM = "KIVO77";
        writeLines("RUN.INT", {"HEADER"});
    }
    void TearDown() override {
        // Channels are closed before the scratch directory is given up, and the console sink,
        // which refers to this object, is taken out while the object still exists.
        io::closeAll();
        io::resetConsoleAndKeyboard();
        resetProgramState();
        scratch_.reset();
    }

    // Runs INTINI on the command words; returns the exit code of a stop, -1 when it returned.
    static int intini(std::vector<std::string> words) {
        // Word 0 is the program name, as in the arguments of main; the words under test follow it.
        words.insert(words.begin(), "KIVO77");
        std::vector<char*> argv;
        // The pointers are taken after the insertion above, which may move the strings. They stay
        // valid to the end of the function, because words is its own copy.
        for (auto& w : words) argv.push_back(w.data());
        platform::setCommandTail(static_cast<int>(argv.size()), argv.data());
        try {
            INTINI();
        } catch (const ProgramStop& s) {
            return s.code;
        }
        return -1;
    }

    std::string console_;

private:
    std::optional<testing::ScratchDir> scratch_;  // the test's working directory
};

TEST_F(Intini, LastKeyWinsAndTheSecondFileOverrides) {
    // Exactly the 40 characters a directory may have. The words after the blank do not count
    // towards it, or this file would stop the start-up.
    const std::string longDir(40, 'L');
    writeLines("MODELING.PRM", {"comment lines need no marker", "CAL=first\\", "MOD=models\\", "CAL=second\\",
                                "cal=lower\\", " SDR=indented\\", "TMP=" + longDir + " words after the name",
                                "MAXCAL=O3 NO2", "LOG=logs\\"});
    // The line without a key is passed over in silence, as the empty console at the end shows.
    writeLines("OTHER.PRM", {"CAL=third\\", "LOG=", "junk"});
    ASSERT_EQ(intini({"RUN", "OTHER"}), -1);
    const FileNames& f = state().files;
    EXPECT_EQ(f.CALDIR, "third\\");
    EXPECT_EQ(f.MODDIR, "models\\");
    EXPECT_TRUE(f.SDRDIR.isBlank());  // keys count from column 1 only
    EXPECT_EQ(f.TMPDIR, std::string(40, 'L'));
    // The value keeps its second word, whereas the directory of TMP= ended at the first blank.
    EXPECT_EQ(f.MAXCAL, "O3 NO2");
    EXPECT_TRUE(f.LOGDIR.isBlank());  // a blank value in the second file overrides too
    EXPECT_EQ(console_, "");
}

// A directory cut to its 40 columns would send the files to another directory without a word.
TEST_F(Intini, ADirectoryBeyondItsColumnsStopsTheStartUp) {
    // 39 letters and the backslash fill the 40 columns, so one X more makes 41.
    const std::string dir40 = std::string(39, 'D') + "\\";
    // In the second row the key takes columns 1 to 4 and the blanks 5 to 44, so the name starts in
    // column 45. Reading only the 40 value columns would make it look blank, and the row demands a
    // stop instead.
    const struct {
        const char* what;
        std::string modeling;
        std::string other;  // the second parameter file, when not empty
        const char* console;
    } cases[] = {
        {"one character too long", "CAL=" + dir40 + "X", "",
         "\r\nFile = MODELING.PRM:  the directory of CAL= is longer than 40 characters."},
        {"a name that starts after column 44", "LOG=" + std::string(40, ' ') + "logs\\", "",
         "\r\nFile = MODELING.PRM:  the directory of LOG= is longer than 40 characters."},
        {"in the second file", "MOD=models\\", "TMP=" + dir40 + "tmp\\",
         "\r\nFile = OTHER.PRM:  the directory of TMP= is longer than 40 characters."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Channels left open by the previous row are closed before its files are rewritten.
        io::closeAll();
        console_.clear();
        writeLines("RUN.OUT", {"earlier listing"});
        writeLines("MODELING.PRM", {c.modeling});
        writeLines("OTHER.PRM", {c.other});
        EXPECT_EQ(intini(c.other.empty() ? std::vector<std::string>{"RUN"} : std::vector<std::string>{"RUN", "OTHER"}),
                  2);
        EXPECT_EQ(console_, c.console);
        // The unchanged size, with CR and LF counted, shows that the stop came before RUN.OUT was
        // replaced.
        EXPECT_EQ(fs::file_size("RUN.OUT"), std::string("earlier listing\r\n").size());
    }
}

// The lower-case key stands last on purpose: if case were ignored, CALDIR would end up as lower\.
TEST_F(Intini, WithoutASecondFileOnlyModelingPrmCounts) {
    writeLines("MODELING.PRM", {"CAL=first\\", "CAL=second\\", "cal=lower\\"});
    ASSERT_EQ(intini({"RUN"}), -1);
    EXPECT_EQ(state().files.CALDIR, "second\\");
    EXPECT_TRUE(state().names.PRMNAM.isBlank());
}

// Two arguments yield four words, since a comma and a tab separate words too. The first is cut to
// eight characters, ABCDEFGH, and that short name is used for both the input and the listing.
TEST_F(Intini, CommandWordsAndTheFilesOpened) {
    writeLines("ABCDEFGH.INT", {"HEADER"});
    // Set to nonzero values so that the zeros checked below must come from INTINI and not from the
    // reset in SetUp.
    state().integ.ILLIN = 5;
    state().integ.NTREP = 2;
    // May be empty but must exist, since a named parameter file that is missing stops the
    // start-up.
    writeLines("P2.PRM", {});
    ASSERT_EQ(intini({"ABCDEFGHIJ,P2\tMAX", "O3"}), -1);
    const ProgramState& ps = state();
    EXPECT_EQ(ps.files.INFILE, "ABCDEFGH");
    EXPECT_EQ(ps.names.PRMNAM, "P2");
    EXPECT_EQ(ps.names.MAXKW, "MAX");
    EXPECT_EQ(ps.names.MAXSP, "O3");
    EXPECT_EQ(io::text(1).fileName(), "ABCDEFGH.INT");
    EXPECT_EQ(io::text(4).fileName(), "ABCDEFGH.OUT");
    EXPECT_TRUE(fs::exists("ABCDEFGH.OUT"));
    EXPECT_EQ(inputReader().MAXUNI, 3);
    EXPECT_EQ(ps.integ.ILLIN, 0);
    EXPECT_EQ(ps.integ.NTREP, 0);
    // The test did not write this file: INTINI creates an empty MODELING.PRM when there is none.
    EXPECT_TRUE(fs::exists("MODELING.PRM"));
    EXPECT_EQ(fs::file_size("MODELING.PRM"), 0U);
}

// No command words and a missing run input both give code 1, a missing second parameter file gives
// 2. Channels and console are cleared between the attempts because they share one fixture.
TEST_F(Intini, StartUpFailures) {
    EXPECT_EQ(intini({}), 1);
    EXPECT_EQ(console_, "\r\nUse:  KIVO77 intfilename [prmfilename]");
    io::closeAll();
    console_.clear();

    EXPECT_EQ(intini({"NORUN"}), 1);
    EXPECT_EQ(console_, "\r\nFile = NORUN.INT does not exist.");
    // A mistyped run name must not leave an empty listing behind.
    EXPECT_FALSE(fs::exists("NORUN.OUT"));
    io::closeAll();
    console_.clear();

    // RUN.INT exists, so this attempt gets past the check that stopped NORUN; the earlier listing
    // must still be intact afterwards.
    writeLines("RUN.OUT", {"earlier listing"});
    EXPECT_EQ(intini({"RUN", "NOPRM"}), 2);
    EXPECT_EQ(console_, "\r\nFile = NOPRM.PRM does not exist.");
    EXPECT_EQ(fs::file_size("RUN.OUT"), std::string("earlier listing\r\n").size());
}

}  // namespace
}  // namespace kivo
