// KRT's main routine in process: command line, device table, choices, the main-flow messages and
// their exit codes, and what reaches the kit (through its recording back end).
#include "krt_run.hpp"

namespace krt {
namespace {

using testing::KrtRun;
using testing::kThreeSets;

const char* const kUsage =
    "\r\nUsage:  KRT KRTfile '[outcode [font thickness]' choice(s)"
    "\r\nWhere \"outcode\" can be:"
    "\r\n      VGA       VGA display"
    "\r\n      EGA       EGA display"
    "\r\n      P24       24-pin printer"
    "\r\n      PRINter   24-pin printer"
    "\r\n      P9        9-pin printer"
    "\r\n      HPLAser   HP Laser (150 dpi)"
    "\r\n      HPPLotter HP Plotter (COM1)"
    "\r\n      HPGL      HPGL file"
    "\r\n"
    "\r\n\"font\" can be:"
    "\r\n      S         SIMPLEX (default for CRT)"
    "\r\n      D         DUPLEX  (default otherwise)"
    "\r\n"
    "\r\n\"thickness\" can be 1 (default) or 2"
    "\r\n"
    "\r\n\"Choices\" can be set numbers to plot, or \"ALL\" to plot all sets."
    "\r\n";

TEST_F(KrtRun, UsageTextForNoNameAQuestionMarkAndWordsThatAreNoDevice) {
    const std::vector<std::vector<std::string>> cases = {
        {}, {"?"}, {"?FIG"}, {""}, {"FIG", "ALL"}, {"FIG", "P24X"}, {"FIG", "VGA1"}, {"FIG", "HP"}, {"FIG", "x vga"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.empty() ? "(none)" : args.front() + (args.size() > 1 ? " " + args[1] : ""));
        EXPECT_EQ(run(args), kExitUsage);
        EXPECT_EQ(console_, kUsage);
        EXPECT_EQ(log_, "finish\n");  // nothing drawn
    }
}

TEST_F(KrtRun, EveryDeviceWordReachesTheKitWithItsPortAndModelCodes) {
    const struct {
        const char* word;
        int device, port, model, font, thick;
    } devices[] = {
        {"", 1, 91, 91, 1, 1},          {"VGA", 1, 91, 91, 1, 1},      {"vga", 1, 91, 91, 1, 1},
        {"EGA", 2, 97, 97, 1, 1},       {"P9", 3, 0, 5, 2, 2},         {"P24", 4, 0, 40, 2, 2},
        {"PRINTER", 4, 0, 40, 2, 2},    {"prin", 4, 0, 40, 2, 2},      {"HPLASER", 5, 0, 60, 2, 2},
        {"HPLA", 5, 0, 60, 2, 2},       {"HPPLOTTER", 6, 9600, 30, 2, 2}, {"hpgl", 7, 10, 30, 2, 2},
    };
    for (const auto& d : devices) {
        SCOPED_TRACE(d.word);
        ASSERT_EQ(run({"FIG", d.word, "2"}), 0) << console_;
        const PlotFrame& f = state().frame;
        EXPECT_EQ(f.DEVICE, d.device);
        const auto c = calls();
        ASSERT_GE(c.size(), 3U);
        EXPECT_EQ(c[0], "PLOTS 0 " + std::to_string(d.port) + " " + std::to_string(d.model));
        EXPECT_EQ(c[1], d.device == 5 ? "LJ0ESC 0" : "COLOR 0 -> 0");
        // The device's defaults, as the first plot applies them, and the last call ends the kit's use.
        EXPECT_EQ(f.FONT, d.font);
        EXPECT_EQ(f.THICK, d.thick);
        EXPECT_EQ(c[c.size() - 3], "PLOT 0 0 999");
        EXPECT_EQ(c.back(), "finish");
    }
}

TEST_F(KrtRun, FontLetterAndThicknessOfTheDeviceGroup) {
    const struct {
        const char* group;
        int device, font, thick;
    } groups[] = {
        {"hpgl d 2", 7, 2, 2}, {"'VGA,S,1'", 1, 1, 1}, {"vga s 2", 1, 1, 2}, {"EGA D x", 2, 2, 0},
        {"P9 q 3", 3, 0, 3},   {"HPGL Duplex", 7, 2, 0}, {"VGA SIMPLEX 2.5", 1, 1, 0},
    };
    // With no plot drawn, the frame keeps what the command line said.
    for (const auto& g : groups) {
        SCOPED_TRACE(g.group);
        ASSERT_EQ(run({"FIG", g.group}), 0);
        EXPECT_EQ(state().frame.DEVICE, g.device);
        EXPECT_EQ(state().frame.FONT, g.font);
        EXPECT_EQ(state().frame.THICK, g.thick);
        EXPECT_TRUE(state().cmd.DIALOG);  // no choices after the group
        EXPECT_EQ(log_, "finish\n");      // the dialogue is to come: nothing drawn
    }
}

TEST_F(KrtRun, ChoicesFromTheCommandLine) {
    const struct {
        std::vector<std::string> args;
        bool dialog;
        std::vector<std::string> choices;
    } cases[] = {
        {{"FIG"}, true, {}},
        {{"FIG", "VGA"}, true, {}},
        {{"FIG", "VGA", "ALL"}, false, {"ALL"}},
        {{"FIG", "VGA", "3", "1"}, false, {"3", "1"}},
        {{"FIG", "VGA", "1234", "2+"}, false, {"123", "2+"}},
        {{"FIG", "VGA", "1,2"}, false, {"1", "2"}},
        {{"FIG", "VGA", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}, false,
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.size() > 2 ? c.args[2] : "(none)");
        std::vector<std::string> args = c.args;
        // No set to draw: a specification without channels ends before the choices are used.
        kivo::testing::writeBytes("FIG.KRT", bytes("TITLE\r\n"));
        ASSERT_EQ(run(args), kExitNoData);
        const CommandLine& cmd = state().cmd;
        EXPECT_EQ(cmd.DIALOG, c.dialog);
        ASSERT_EQ(cmd.NCHOICE, static_cast<int>(c.choices.size()));
        for (std::size_t i = 0; i < c.choices.size(); ++i) EXPECT_EQ(cmd.CHOICE(static_cast<int>(i) + 1), c.choices[i]);
    }
}

TEST_F(KrtRun, MainFlowMessagesAndTheirExitCodes) {
    EXPECT_EQ(run({"NOPE"}), kExitNoSpecification);
    EXPECT_EQ(console_, "\r\nFile = NOPE.KRT does not exist.\r\n");
    // A name typed with an extension gets ".KRT" all the same.
    EXPECT_EQ(run({"FIG.KRT", "VGA", "ALL"}), kExitNoSpecification);
    EXPECT_EQ(console_, "\r\nFile = FIG.KRT.KRT does not exist.\r\n");
    const std::string longName(50, 'L');  // with ".KRT" beyond what a file name may be
    kivo::testing::writeBytes(longName + ".KRT", bytes(kThreeSets));
    EXPECT_EQ(run({longName}), kExitNoSpecification);

    kivo::testing::writeBytes("EMPTY.KRT", bytes("TITLE ONLY\r\n! a comment\r\n"));
    EXPECT_EQ(run({"EMPTY", "VGA", "ALL"}), kExitNoData);
    EXPECT_EQ(console_, "\r\nNo data to plot.\r\n");
    EXPECT_EQ(log_, "finish\n");
}

TEST_F(KrtRun, OneSetIsDrawnWhateverTheChoicesAndEndsTheKitsUseOnce) {
    kivo::testing::writeBytes("ONE.KRT", bytes("ONE SET\r\n1 curve\r\n0 0\r\n1 1\r\n"));
    ASSERT_EQ(run({"ONE", "hpgl", "3", "2"}), 0);
    EXPECT_EQ(state().cmd.PLTFILE, "ONE.S1");
    EXPECT_EQ(console_, "\r\nHPGL file: ONE.S1\r\n");
    const auto c = calls();
    EXPECT_EQ(std::count(c.begin(), c.end(), "PLOTS 0 10 30"), 2);  // opened, and again after the plot
    EXPECT_EQ(std::count(c.begin(), c.end(), "PLOT 0 0 999"), 2);   // the plot's end, and the kit's
    EXPECT_TRUE(kivo::testing::fileText("ONE.S1").empty());  // the recording took the strokes
}

TEST_F(KrtRun, PlotFileNamesTakeTheSetAsTypedOrByItsNumber) {
    ASSERT_EQ(run({"FIG", "HPGL", "3", "02"}), 0);
    EXPECT_EQ(console_, "\r\nHPGL file: FIG.S3\r\nHPGL file: FIG.S02\r\n");
    ASSERT_EQ(run({"FIG", "hpgl", "ALL"}), 0);
    EXPECT_EQ(console_, "\r\nHPGL file: FIG.S1\r\nHPGL file: FIG.S2\r\nHPGL file: FIG.S3\r\n");
    // Other devices name their plots the same way, for the files the kit writes per plot.
    ASSERT_EQ(run({"FIG", "VGA", "2"}), 0);
    EXPECT_EQ(kit::plotName(), "FIG.S2");
    EXPECT_EQ(console_, "");
}

TEST(KrtArguments, ArgumentsThatTheShellUngroupedAreQuotedAgain) {
    const struct {
        std::vector<const char*> argv;
        std::vector<std::string> words;
    } cases[] = {
        {{"KRT", "FIG", "hpgl d 2", "3"}, {"FIG", "'hpgl d 2'", "3"}},
        {{"KRT", "FIG", "HPGL,D,2", "1,2"}, {"FIG", "HPGL,D,2", "1,2"}},  // commas separate as typed
        {{"KRT", "FIG", ""}, {"FIG", "''"}},
        {{"KRT", "it's here"}, {"\"it's here\""}},
        {{"KRT", "FIG", "VGA", "ALL"}, {"FIG", "VGA", "ALL"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(regroupArguments(static_cast<int>(c.argv.size()), c.argv.data()), c.words) << c.argv[1];
}

TEST(KrtUpper, LowersCodesFrom97By32) {
    const struct {
        int in, out;
    } cases[] = {{97, 65}, {122, 90}, {96, 96}, {65, 65}, {123, 91}, {200, 168}, {32, 32}};
    for (const auto& c : cases) {
        std::int16_t code = static_cast<std::int16_t>(c.in);
        EXPECT_EQ(static_cast<unsigned char>(UPPER(code)), c.out) << c.in;
        EXPECT_EQ(code, c.out) << c.in;
    }
}

TEST(KrtStops, LimitsAndOrderErrorsEndWithTheirOwnCode) {
    std::string console;
    kivo::io::setConsoleSink([&](std::string_view b) { console += b; });
    EXPECT_EQ(kivo::runProgram([] { inputStop("INCREASE MXCHAN", kivo::StopText::Console); }), kExitInputStop);
    EXPECT_EQ(console, "\r\nINCREASE MXCHAN\r\n");
    kivo::io::resetConsoleAndKeyboard();
}

}  // namespace
}  // namespace krt
