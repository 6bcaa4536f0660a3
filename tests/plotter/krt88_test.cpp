// KRT's main routine in process: command line, device table, choices, the main-flow messages and
// their exit codes, and what reaches the kit (through its recording back end).
#include "graph_rig.hpp"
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
    kivo::testing::writeBytes("ONE.S1", bytes("left from an earlier run"));
    ASSERT_EQ(run({"ONE", "hpgl", "3", "2"}), 0);
    EXPECT_EQ(state().cmd.PLTFILE, "ONE.S1");
    EXPECT_EQ(console_, "\r\nHPGL file: ONE.S1\r\n");
    const auto c = calls();
    EXPECT_EQ(std::count(c.begin(), c.end(), "PLOTS 0 10 30"), 2);  // opened, and again after the plot
    EXPECT_EQ(std::count(c.begin(), c.end(), "PLOT 0 0 999"), 2);   // the plot's end, and the kit's
    EXPECT_TRUE(kivo::testing::fileText("ONE.S1").empty());  // replaced; the recording took the strokes
}

TEST_F(KrtRun, ASmallSpecificationsWholeSequenceOfKitCalls) {
    // One set on fixed limits of one unit per inch: two X and one Y division, a text, and a
    // channel of a marker and its line through two points, the first with a Y error bar.
    kivo::testing::writeBytes("TINY.KRT", bytes("TINY\r\n#XL X\r\n#YL Y\r\n#XTIC 2\r\n#YTIC 1\r\n#XDIG -1\r\n"
                                                 "#YDIG 0\r\n* S\r\nXMIN 0\r\nXMAX 8\r\nYMIN 0\r\nYMAX 5\r\n"
                                                 "TEXT T\r\n2 3\r\na P\r\n2 1 0.5\r\n6 4\r\n"));
    ASSERT_EQ(run({"TINY"}), 0) << console_;
    EXPECT_EQ(console_, "");
    const std::string marker1 = "0.15 '\x01' 0 -1";
    std::vector<testing::Call> got;
    for (const std::string& l : calls()) got.push_back(testing::parseCall(l));
    testing::expectCalls(got, {
        // The first frame opens the screen with its font and line, and makes the plot's origin.
        "PLOTS 0 91 91", "COLOR 0 0", "SIMPLX", "NEWPEN 1", "PLOT 1 1 -3",
        // The title, 4 characters of 0.18 inch, centred as 0.2 inch each, 1.5 inches above the area.
        "SYMBOL 3.6 6.5 0.18 'TINY' 0 4",
        // The X axis: ticks at 0, 4 and 8 inches with whole numbers, and its label.
        "PLOT 0 0 -3",
        "PLOT 0 0 2", "PLOT 0 -0.04 2", "SYMBOL -0.139 -0.3 0.13 '0' 0 1", "PLOT 0 0 3",
        "PLOT 4 0 2", "PLOT 4 -0.04 2", "SYMBOL 3.861 -0.3 0.13 '4' 0 1", "PLOT 4 0 3",
        "PLOT 8 0 2", "PLOT 8 -0.04 2", "SYMBOL 7.861 -0.3 0.13 '8' 0 1", "PLOT 8 0 3",
        "SYMBOL 3.948 -0.55 0.13 'X' 0 1", "PLOT 0 0 3",
        // The Y axis: ticks at 0 and 5 with numbers of no decimals in 9 columns, its label upright.
        "PLOT 0 0 2", "PLOT -0.04 0 2", "SYMBOL -1.18 -0.05 0.13 '       0.' 0 9", "PLOT 0 0 3",
        "PLOT 0 5 2", "PLOT -0.04 5 2", "SYMBOL -1.18 4.95 0.13 '       5.' 0 9", "PLOT 0 5 3",
        "SYMBOL -0.8 2.448 0.13 'Y' 90 1",
        // The free text, 0.07 right of and 0.08 below its point.
        "SYMBOL 2.07 2.92 0.15 'T' 0 1",
        // The error bar of the first point, as a solid black line of its own.
        "COLOR 0 0", "STDASH 10 0", "PLOT 2 0.5 3", "PLOTD 2 1.5 2",
        // Marker A: its legend entry one inch above the area, then the points.
        "COLOR 0 0", "SYMBOL 1 6 " + marker1, "SYMBOL 1.3 5.94 0.15 'P' 0 1", "SYMBOL 2 1 " + marker1,
        "SYMBOL 6 4 " + marker1,
        // Its line, style 1.
        "COLOR 0 0", "STDASH 10 0", "PLOT 2 1 3", "PLOTD 6 4 2",
        // The end of the plot, the kit ready for the next, and the end of its use.
        "PLOT 0 0 999", "end plot", "PLOTS 0 91 91", "COLOR 0 0", "PLOT 0 0 999", "end plot", "finish",
    });
}

TEST_F(KrtRun, WhenNoChosenSetCanBeDrawnTheKitIsNeverOpened) {
    kivo::testing::writeBytes("FLAT.KRT", bytes("FLAT\r\n* one\r\n1 c\r\n0 1\r\n2 1\r\n\r\n* two\r\n1 d\r\n"));
    ASSERT_EQ(run({"FLAT", "HPGL", "ALL"}), 0);
    EXPECT_EQ(console_, "\r\nNo range in Y values\r\nXMIN or XMAX is undefined\r\nNo range in Y values\r\n");
    EXPECT_EQ(log_, "finish\n");
    EXPECT_FALSE(kivo::io::fileExists("FLAT.S1"));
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
