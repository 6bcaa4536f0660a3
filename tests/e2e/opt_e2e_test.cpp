// End-to-end runs of optimisation runs of the decay test mechanism (A -> B, k = K(R1)): how a run
// ends after its optimisation section, and the scratch files of a fit in the TMP= directory; and
// the example fit of examples/ with the shipped program.
#include <filesystem>
#include <string>
#include <vector>

#include "run_rig.hpp"

namespace e2e {
namespace {

class Optimisation : public RunDir {
protected:
    std::string console() const { return readFile(at("console.txt")); }
};

// The header and a section fitting K(R1) to one run R1 of A at 10 and 20 minutes.
Lines fitOf(const Lines& runLines) {
    Lines l = {"OPT DECAY FIT", "FIT OF K", "NOSHOWT", ".", "K(R1) 0.02", "", "R1", "A", "2 0 0", "10 20",
               "0.904837 0.818731", ""};
    l.insert(l.end(), runLines.begin(), runLines.end());
    return l;
}

TEST_F(Optimisation, HowTheRunEndsAfterItsSection) {
    struct Case {
        const char* what;
        Lines input;
        const char* status;
        const char* console;
    };
    const Case cases[] = {
        {"input ends right after the section", fitOf({"A 1.0", "*END"}), "INT INPUT ERROR",
         "OPT: INPUT ENDS AFTER THE SECTION, .END MISSING: NOTHING FITTED."},
        {"input ends inside the block lines", fitOf({"A 1.0"}), "INT INPUT ERROR",
         "OPT: INPUT ENDS AFTER THE SECTION, .END MISSING: NOTHING FITTED."},
        {"a block instead of .END", fitOf({"A 1.0", "*END", "A 1.0", ".INT"}), "ABORTED -- SOLVER PROBLEM (?)",
         "OPT: CALCULATION BLOCK AFTER THE OPTIMIZATION SECTION.  .END MUST FOLLOW IT."},
        {"an error in the section", fitOf({"A 1.0", ".INT", "*END", ".END"}), "ABORTED -- SOLVER PROBLEM (?)",
         "RUN R1: .INT OR .END AMONG THE RDCKC LINES: .INT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(run(KIVO_DECAY, "DECAY", c.input), 0) << readFile(at("error.txt"));
        EXPECT_EQ(status(), Lines{c.status});
        EXPECT_NE(console().find(c.console), std::string::npos) << console();
        EXPECT_EQ(countPrefix(listing(), " INTEGRATION COMPLETE"), 0) << "no pass ran";
        for (const char* f : {"OPTDAT0.TMP", "INTOPT.TMP", "INTOP2.TMP"}) EXPECT_FALSE(fs::exists(at(f))) << f;
    }
}

TEST_F(Optimisation, ScratchFilesOfAFitInTheirDirectory) {
    fs::create_directories(at("scratch"));
    fs::create_directories(at("logs"));
    writeLines(at("MODELING.PRM"), {"TMP=scratch/", "LOG=logs/"});
    writeLines(at("logs/OPT.CMD"), {"STOP"});  // left by an earlier fit
    writeLines(at("victim.txt"), {"keep me"});
    // A link planted where the fit writes its parameter file, which every pass executes.
    fs::create_symlink("../victim.txt", at("scratch/INTOP2.TMP"));
    ASSERT_EQ(run(KIVO_DECAY, "DECAY", fitOf({"A 1.0", "*END", ".END"})), 0) << readFile(at("error.txt"));
    EXPECT_EQ(readLines(at("victim.txt")), Lines{"keep me"});
    EXPECT_FALSE(fs::exists(at("logs/OPT.CMD")));
    for (const char* f : {"OPTDAT0.TMP", "OPTDAT1.TMP", "OPTDAT2.TMP", "INTOPT.TMP", "INTOP2.TMP"}) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(at(std::string("scratch/") + f)))) << f << " left after the run";
        EXPECT_FALSE(fs::exists(at(f))) << f << " outside the TMP= directory";
    }
    const Lines st = status();
    ASSERT_FALSE(st.empty());
    EXPECT_TRUE(st[0].starts_with("OPT OK   1 ")) << st[0];
    EXPECT_EQ(countPrefix(listing(), " INTEGRATION COMPLETE"), 1);
    EXPECT_NE(console().find("PARMS:  2.0000E-02"), std::string::npos) << console();
}

TEST_F(Optimisation, ExampleFitRuns) {
    // As the README runs it: in the example's run directory, beside a models folder.
    fs::create_directories(at("models"));
    copyModel("KIVO77", at("models"));
    fs::create_directories(at("example"));
    for (const auto& f : fs::directory_iterator(KIVO_EXAMPLES)) fs::copy_file(f.path(), at("example") / f.path().filename());
    ASSERT_EQ(runIn(at("example"), KIVO_SHIPPED, "O3WALL FIT"), 0) << readFile(at("example/error.txt"));
    const Lines st = readLines(at("example/STATUS.TMP"));
    ASSERT_EQ(st.size(), 2U);
    EXPECT_TRUE(st[0].starts_with("OPT OK   1 ")) << st[0];
    EXPECT_TRUE(st[1].starts_with("KO3W    ")) << st[1];
    EXPECT_TRUE(fs::exists(at("example/O3WALL.OUT")));
    EXPECT_TRUE(fs::exists(at("example/O3WALL.LOG")));
}

}  // namespace
}  // namespace e2e
