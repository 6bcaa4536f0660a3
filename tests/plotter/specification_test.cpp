// Tests of the specification reader: title, header keywords, data sources, sets and their
// keywords, TEXT items, GFAC, skip lines, limits and stops.
#include "plotter_rig.hpp"

#include <functional>

namespace krt::testing {
namespace {

using Spec = PlotterTest;

// Each case puts its header lines between the title "TOP" and the channel line "A inline", reads
// the result, and compares both the tables and the console. The console comparison is exact, so a
// case that provokes a message must list it, in the order printed, and an empty list demands
// silence.
TEST_F(Spec, HeaderKeywords) {
    struct Case {
        const char* what;
        Lines header;
        // Runs after the read. For refused lines it checks that the earlier value or the default
        // survived, which the console alone would not show.
        std::function<void(const PlotState&)> check;
        Lines console;
    };
    // The explicit reference return types matter: without them the lambdas would return copies of
    // the whole structures on each access.
    const auto frame = [](const PlotState& s) -> const PlotFrame& { return s.frame; };
    const auto reader = [](const PlotState& s) -> const ReaderSettings& { return s.reader; };
    const Case cases[] = {
        {"TITLE-INCHES is not TITLE", {"#TITLE-INCHES 2"},
         [&](const PlotState& s) {
             // The keyword shares its first letters with TITLE. Taken as TITLE, the text from
             // column 8 would make "INCHES 2" the title, so the untouched "TOP" and its length 3
             // are checked too.
             EXPECT_EQ(frame(s).TITLEINCH, 2.0F);
             EXPECT_EQ(s.title, "TOP");
             EXPECT_EQ(frame(s).LTITLE, 3);
         },
         {}},
        {"TITLE from column 8", {"#TITLE Results"},
         [&](const PlotState& s) {
             // A TITLE keyword replaces the title already taken from the first line.
             EXPECT_EQ(s.title, "Results");
             EXPECT_EQ(frame(s).LTITLE, 7);
         },
         {}},
        {"HITXT-INCHES", {"#HITXT-INCHES .25"}, [&](const PlotState& s) { EXPECT_EQ(frame(s).HITXTINCH, 0.25F); }, {}},
        {"limits from column 6, a lone point is 0", {"#XMAX 12.5", "#XMIN.", "#YMAX 3", "#YMIN -1E2"},
         [&](const PlotState& s) {
             // The value may start right behind the four-letter keyword: in "#XMIN." column 6 is
             // the point itself, and it reads as 0, which differs from UNDEF, the value of a limit
             // not given.
             EXPECT_EQ(reader(s).XMAX, 12.5F);
             EXPECT_EQ(reader(s).XMIN, 0.0F);
             EXPECT_EQ(reader(s).YMAX, 3.0F);
             EXPECT_EQ(reader(s).YMIN, -100.0F);
         },
         {}},
        {"a value of more than 16 characters", {"#XMAX        1234567890"},
         [&](const PlotState& s) { EXPECT_EQ(reader(s).XMAX, UNDEF); }, {"Unrecognized option = #XMAX        1234567890"}},
        {"nothing may follow the value", {"#YMAX 5 X"}, [&](const PlotState& s) { EXPECT_EQ(reader(s).YMAX, UNDEF); },
         {"Unrecognized option = #YMAX 5 X"}},
        {"digits; below -1 is automatic", {"#XDIG 2", "#YDIG -5"},
         [&](const PlotState& s) {
             // Digits below -1 are folded to -9 without a message, while -1 is a value of its own
             // and is kept, as the next case shows.
             EXPECT_EQ(reader(s).XDIG, 2);
             EXPECT_EQ(reader(s).YDIG, -9);
         },
         {}},
        {"whole numbers", {"#XDIG -1"}, [&](const PlotState& s) { EXPECT_EQ(reader(s).XDIG, -1); }, {}},
        {"divisions, capped", {"#XTIC 4", "#YTIC 500"},
         [&](const PlotState& s) {
             // A count above 50 is cut to 50 silently; it is not refused.
             EXPECT_EQ(frame(s).XTIC, 4);
             EXPECT_EQ(frame(s).YTIC, 50);
         },
         {}},
        {"divisions below -1 other than -9", {"#XTIC 3", "#XTIC -2", "#YTIC 0", "#YTIC -9"},
         [&](const PlotState& s) {
             // Unlike digits, a division count of -2 is refused with a message, and the 3 read
             // before it stays. Both 0 and -9 are accepted, so the last #YTIC line decides.
             EXPECT_EQ(frame(s).XTIC, 3);
             EXPECT_EQ(frame(s).YTIC, -9);
         },
         {"Unrecognized option = #XTIC -2"}},
        {"legend columns at least 1", {"#LAB 3", "#LAB 0", "#LABEL"},
         [&](const PlotState& s) { EXPECT_EQ(frame(s).LAB, 3); },
         {"Unrecognized option = #LAB 0", "Unrecognized option = #LABEL"}},
        {"sizes: 0 is 1, a word is refused", {"#SYMSIZ 2", "#SYMSIZ abc", "#TXTSIZ 0"},
         [&](const PlotState& s) {
             // A refused word leaves the earlier 2 in place, whereas 0 is accepted and stored as 1
             // without a message.
             EXPECT_EQ(frame(s).SYMSIZ, 2.0F);
             EXPECT_EQ(frame(s).TXTSIZ, 1.0F);
         },
         {"Unrecognized option = #SYMSIZ abc"}},
        {"factors, not 0", {"#YFAC 0", "#XFAC 2.5"},
         [&](const PlotState& s) {
             // 1 is the factor in force when none was accepted. A factor of 0 would flatten all
             // values of the axis, so it is reported and has no effect.
             EXPECT_EQ(reader(s).YFAC, 1.0F);
             EXPECT_EQ(reader(s).XFAC, 2.5F);
         },
         {"Unrecognized option = #YFAC 0"}},
        {"Y function: the rest of the line", {"#YFUNCT % TO REL-ERR  "},
         [&](const PlotState& s) {
             // Blanks inside the text are kept but trailing ones are not counted: "% TO REL-ERR"
             // has 12 characters although the line goes on for two more blanks.
             EXPECT_EQ(reader(s).YFUNCT, "% TO REL-ERR");
             EXPECT_EQ(reader(s).LYFUNCT, 12);
         },
         {}},
        {"axis labels from word 2; XLABEL is XL", {"#XLABEL  Time (min)", "#YL"},
         [&](const PlotState& s) {
             // The label starts at the second word, so the extra blank before "Time" does not
             // enter it and the length is 10.
             EXPECT_EQ(reader(s).XLABEL, "Time (min)");
             EXPECT_EQ(reader(s).LXLABEL, 10);
             EXPECT_TRUE(reader(s).YLABEL.isBlank());
             // Length 1 with blank text marks a label that was given but is empty. The set tests
             // below rely on the difference: such a label stays blank and does not give way to the
             // set's label.
             EXPECT_EQ(reader(s).LYLABEL, 1);
         },
         {}},
        {"YX needs its blank", {"#YXZ", "#YX"}, [&](const PlotState& s) { EXPECT_TRUE(reader(s).YX); },
         {"Unrecognized option = #YXZ"}},
        {"error modes, last one wins", {"#XYERR", "#XERR"}, [&](const PlotState& s) { EXPECT_EQ(reader(s).ERRMODE, 1); },
         {}},
        {"XYERR", {"#XYERR"}, [&](const PlotState& s) { EXPECT_EQ(reader(s).ERRMODE, 2); }, {}},
        {"YERR back to 0", {"#XERR", "#YERR"}, [&](const PlotState& s) { EXPECT_EQ(reader(s).ERRMODE, 0); }, {}},
        {"rounding flags", {"#NOYLIM"},
         [&](const PlotState& s) {
             // Each flag starts as true, and the keyword for one axis must leave the other alone.
             EXPECT_TRUE(reader(s).XROUND);
             EXPECT_FALSE(reader(s).YROUND);
         },
         {}},
        {"both roundings", {"#NOXYLIM"},
         [&](const PlotState& s) {
             EXPECT_FALSE(reader(s).XROUND);
             EXPECT_FALSE(reader(s).YROUND);
         },
         {}},
        {"NOXLIM", {"#NOXLIM"},
         [&](const PlotState& s) {
             EXPECT_FALSE(reader(s).XROUND);
             EXPECT_TRUE(reader(s).YROUND);
         },
         {}},
        {"time flags and warnings", {"#USE T<T0", "#USE T>TEND", "#NOWARN"},
         [&](const PlotState& s) {
             // Each of the three keywords switches its flag off; none of them takes a value.
             EXPECT_FALSE(s.data.T0FLAG);
             EXPECT_FALSE(s.data.TENDFLAG);
             EXPECT_FALSE(reader(s).WARN);
         },
         {}},
        {"keywords are upper case", {"#xmax 5", "#FOO"}, [&](const PlotState& s) { EXPECT_EQ(reader(s).XMAX, UNDEF); },
         {"Unrecognized option = #xmax 5", "Unrecognized option = #FOO"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases that expect UNDEF or a default follow cases that set the same field, so each one
        // needs its own state.
        fresh();
        // The first line is taken as the title. Without it the first keyword would stand in its
        // place, and the checks on the title "TOP" would not hold.
        Lines spec{"TOP"};
        spec.insert(spec.end(), c.header.begin(), c.header.end());
        // The channel line ends the header and gives the reader something to plot.
        spec.push_back("A inline");
        // -1 is the result of a reading that ran to its end; a stop gives kExitInputStop instead.
        EXPECT_EQ(read(spec), -1);
        c.check(state());
        EXPECT_EQ(console(), c.console);
    }
}

// Shows which line becomes the title when comments, keywords or skips come first. A blank first
// line still counts as the title line, so the text on the second line is not promoted to a title.
TEST_F(Spec, TitleLine) {
    struct Case {
        const char* what;
        Lines spec;
        // A null pointer stands for the title built in the loop below, the one cut at 60 columns.
        const char* title;
    };
    const Case cases[] = {
        {"blank first line", {"", "  ignored", "A ch"}, ""},
        {"comment before the title", {"!note", "My plot", "A ch"}, "My plot"},
        {"a keyword first: no title", {"#XMAX 3", "A ch"}, ""},
        {"a skip line first; the line after it is the title", {"#SKIP x", "not read", "x consumed", "After", "A ch"}, "After"},
        {"title cut to 60 columns", {std::string(59, 'T') + "UV", "A ch"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        EXPECT_EQ(read(c.spec), -1);
        // The input is 59 times T followed by "UV". Column 60 holds the U, which is kept, and the
        // V is dropped.
        const std::string expected = c.title != nullptr ? c.title : std::string(59, 'T') + "U";
        EXPECT_EQ(state().title, expected);
        // The stored length follows the text, so a missing or blank title has length 0.
        EXPECT_EQ(state().frame.LTITLE, static_cast<int>(expected.size()));
        EXPECT_TRUE(console().empty());
    }
}

// Mixes good and refused source lines. A comma separates words as a blank does, words after the
// file are ignored, CALCULATED passes for CALC, and a source with an empty id, an unknown type or
// no file is reported and skipped.
TEST_F(Spec, DataSources) {
    EXPECT_EQ(read({"T", "%R1 CALC #5", "%R2,TELM  RUN7.TLM extra", "%,CALC,x", "%R3 FOO x", "%R4 CALCULATED c",
                    "%R5 TELM", "%R1 CALC #6", "A x"}),
              -1);
    const DataSourceTable& d = state().sources;
    // The loop below indexes four entries, so a wrong count has to end the test here.
    ASSERT_EQ(d.NSRC, 4);
    const struct {
        const char* id;
        int type;
        const char* file;
    } expected[] = {{"R1", 1, "#5"}, {"R2", 2, "RUN7.TLM"}, {"R4", 1, "c"}, {"R1", 1, "#6"}};
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(d.SRCID(i), expected[i - 1].id);
        EXPECT_EQ(d.SRCTYPE(i), expected[i - 1].type);
        EXPECT_EQ(d.SRCFILE(i), expected[i - 1].file);
        // Defining a source does not mark it as used.
        EXPECT_FALSE(d.SRCUSED(i));
    }
    EXPECT_EQ(console(), (Lines{"Unrecognized option = %,CALC,x", "Unrecognized data type = FOO for %R3",
                                "No file id given for TELM R5"}));
}

// The table holds 40 sources. The next one stops the program instead of being dropped.
TEST_F(Spec, FortyFirstDataSourceStops) {
    Lines spec{"T"};
    for (int i = 1; i <= 41; ++i) spec.push_back("%S" + std::to_string(i) + " CALC #" + std::to_string(i));
    // The specification needs no channel line, because the stop comes while the source lines are
    // still being read.
    EXPECT_EQ(read(spec), kExitInputStop);
    EXPECT_EQ(stop_->text, "INCREASE MXDRUN");
    EXPECT_EQ(stop_->where, kivo::StopText::ErrorOutput);
    // The count is still 40, so it was not raised for the source that found no room.
    EXPECT_EQ(state().sources.NSRC, 40);
}

// Compares the finished set rows. The limits print as XMIN, XMAX, YMIN, YMAX with "-" for
// undefined, so "#XMAX 9" gives "- 9 - -". A range such as "texts 1-0", whose end lies before its
// start, is empty.
TEST_F(Spec, SetsTakeTheirLabelsTitlesAndHeaderValues) {
    struct Case {
        const char* what;
        Lines spec;
        Lines sets;
    };
    // In the second case XMAX 5 and LAB 2 belong to set One alone: set Two starts again from the
    // header, with XTIC 4 but no limit and one legend column. In the last case a reference moves
    // the first channel back, so Three with *-2 runs from channel 1 to 3.
    const Case cases[] = {
        {"no set line: one set named by the title",
         {"Run A", "#XMAX 9", "A ch"},
         {"set 1 'Run A' title 'Run A' x '' y '' limits - 9 - - dig -9 -9 tic -9 -9 lab 1 channels 1-1 texts 1-0"}},
        {"without a title each set is titled by its label; a new set starts from the header values",
         {"", "#XTIC 4", "* One", "A a", "", "XMAX 5", "LAB 2", "* Two", "B b"},
         {"set 1 'One' title 'One' x '' y 'One' limits - 5 - - dig -9 -9 tic 4 -9 lab 2 channels 1-1 texts 1-0",
          "set 2 'Two' title 'Two' x '' y 'Two' limits - - - - dig -9 -9 tic 4 -9 lab 1 channels 2-2 texts 1-0"}},
        {"header title and labels; #YL alone is a blank Y label",
         {"Head", "#YL", "#XL Minutes", "* One", "A a"},
         {"set 1 'One' title 'Head' x 'Minutes' y '' limits - - - - dig -9 -9 tic -9 -9 lab 1 channels 1-1 texts 1-0"}},
        {"references: *-1 shows the previous set's channels first",
         {"T", "* One", "A a", "", "*-1 Two", "B b", "", "*-2 Three", "C c"},
         {"set 1 'One' title 'T' x '' y 'One' limits - - - - dig -9 -9 tic -9 -9 lab 1 channels 1-1 texts 1-0",
          "set 2 'Two' title 'T' x '' y 'Two' limits - - - - dig -9 -9 tic -9 -9 lab 1 channels 1-2 texts 1-0",
          "set 3 'Three' title 'T' x '' y 'Three' limits - - - - dig -9 -9 tic -9 -9 lab 1 channels 1-3 texts 1-0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        EXPECT_EQ(read(c.spec), -1);
        Lines sets = listing();
        // The listing begins with one row per set, followed by texts and channels. Cutting it to
        // NSET rows leaves the sets alone.
        sets.resize(static_cast<std::size_t>(state().sets.NSET));
        EXPECT_EQ(sets, c.sets);
        EXPECT_TRUE(console().empty());
    }
}

// A refused reference costs only the reference: the set is still made, with its label and its own
// channels.
TEST_F(Spec, BadSetReferences) {
    // Not a previous set: the first set itself, too far back, the set itself (blank), a letter.
    for (const char* ref : {"*-1 One", "*-5 Two", "*-  Two", "*-x Two"}) {
        SCOPED_TRACE(ref);
        fresh();
        // This reference needs an empty table in front of it. The others follow a complete set
        // One, so they describe set 2.
        const bool first = std::string(ref) == "*-1 One";
        Lines spec{"T"};
        if (!first) spec.insert(spec.end(), {"* One", "A a", ""});
        spec.insert(spec.end(), {ref, "B b"});
        EXPECT_EQ(read(spec), -1);
        const int n = state().sets.NSET;
        EXPECT_EQ(n, first ? 1 : 2);
        // Each set has a single channel, so set n starts at channel n. Had the reference been
        // taken, set 2 would start at channel 1.
        EXPECT_EQ(state().sets.SFCH(n), n);  // only its own channel
        EXPECT_EQ(state().sets.SLABEL(n), first ? "One" : "Two");
        EXPECT_EQ(console(), Lines{std::string("Bad reference to previous set: ") + ref});
    }
}

// Puts one keyword line after the set line and checks set 1. For a refused line the check names
// the default, to show that nothing was stored.
TEST_F(Spec, SetKeywords) {
    struct Case {
        const char* line;
        std::function<void(const SetTable&)> check;
        // True when the line must be reported as a bad option; the report repeats the line.
        bool bad;
    };
    const Case cases[] = {
        {"YLABEL ppm of O3", [](const SetTable& t) { EXPECT_EQ(t.SYLAB(1), "ppm of O3"); }, false},
        {"XLABEL min", [](const SetTable& t) { EXPECT_EQ(t.SXLAB(1), "min"); }, false},
        {"TITLE  Indented", [](const SetTable& t) { EXPECT_EQ(t.STITLE(1), " Indented"); }, false},
        {"XMIN 2", [](const SetTable& t) { EXPECT_EQ(t.SLIM(1, 1), 6.0F); }, false},  // times XFAC 3
        {"YMAX 2", [](const SetTable& t) { EXPECT_EQ(t.SLIM(4, 1), 10.0F); }, false},  // times YFAC 5
        {"XMAX abc", [](const SetTable& t) { EXPECT_EQ(t.SLIM(2, 1), UNDEF); }, true},
        {"XDIG 3", [](const SetTable& t) { EXPECT_EQ(t.SXDIG(1), 3); }, false},
        {"YDIG -4", [](const SetTable& t) { EXPECT_EQ(t.SYDIG(1), -9); }, false},
        {"XTIC 0", [](const SetTable& t) { EXPECT_EQ(t.SXTIC(1), 0); }, false},
        {"YTIC 75", [](const SetTable& t) { EXPECT_EQ(t.SYTIC(1), 50); }, false},
        {"XTIC -3", [](const SetTable& t) { EXPECT_EQ(t.SXTIC(1), -9); }, true},
        {"LAB 2", [](const SetTable& t) { EXPECT_EQ(t.SLAB(1), 2); }, false},
        {"LAB 0", [](const SetTable& t) { EXPECT_EQ(t.SLAB(1), 1); }, true},
        {"LAB -2", [](const SetTable& t) { EXPECT_EQ(t.SLAB(1), 1); }, true},
        {"ZDIG 1", [](const SetTable& t) { EXPECT_EQ(t.SXDIG(1), -9); }, true},
        {"XTIC x", [](const SetTable& t) { EXPECT_EQ(t.SXTIC(1), -9); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        fresh();
        // The header factors differ from each other and from 1, so a limit multiplied by the wrong
        // one, or by none, is noticed: XMIN 2 becomes 6 and YMAX 2 becomes 10.
        EXPECT_EQ(read({"T", "#XFAC 3", "#YFAC 5", "* S", c.line}), -1);
        c.check(state().sets);
        EXPECT_EQ(console(), c.bad ? Lines{std::string("Bad option : ") + c.line} : Lines{});
        // A channel line also starts with a letter. Even a refused keyword such as "ZDIG 1" must
        // not be taken for one.
        EXPECT_EQ(state().data.NCH, 0);
    }
}

// Factors act on the points and limits read after them, and a new factor replaces the old one.
// Channel A keeps 1 1, GFACX 2 moves only x, GFACS 3 sets both axes, and GFAC 5 changes y alone.
TEST_F(Spec, GlobalFactors) {
    EXPECT_EQ(read({"T", "A a", "1 1", "", "GFACX 2", "B b", "1 1", "", "GFAC 0", "GFACS 3", "C c", "1 1", "",
                    "GFAC 5", "XMAX 1", "YMAX 1", "D d", "1 1"}),
              -1);
    EXPECT_EQ(points(1), (std::vector<Point>{{1, 1, UNDEF, UNDEF}}));
    EXPECT_EQ(points(2), (std::vector<Point>{{2, 1, UNDEF, UNDEF}}));
    // The x value is 3, not 6: GFACS 3 replaces the 2 of GFACX and does not multiply it. The
    // refused GFAC 0 in between changed nothing.
    EXPECT_EQ(points(3), (std::vector<Point>{{3, 3, UNDEF, UNDEF}}));
    EXPECT_EQ(points(4), (std::vector<Point>{{3, 5, UNDEF, UNDEF}}));
    // The limits follow the same factors as the points: XMAX 1 times 3, and YMAX 1 times 5.
    EXPECT_EQ(state().sets.SLIM(2, 1), 3.0F);
    EXPECT_EQ(state().sets.SLIM(4, 1), 5.0F);
    // The factors stay in the reader's settings after the reading, with the last accepted value
    // for each axis.
    EXPECT_EQ(state().reader.XFAC, 3.0F);
    EXPECT_EQ(state().reader.YFAC, 5.0F);
    EXPECT_EQ(console(), Lines{"Bad GFAC input: GFAC 0"});
}

// A TEXT line takes the next line as its position. An item whose position is missing or cannot be
// read is dropped without a message.
TEST_F(Spec, TextItems) {
    struct Case {
        const char* what;
        Lines lines;
        Lines texts;
    };
    const Case cases[] = {
        {"X then Y", {"TEXT Hello", "1.5 2"}, {"text 1 'Hello' at 1.5 2"}},
        {"YX on: Y then X", {"#YX", "TEXT Hello", "1.5 2"}, {"text 1 'Hello' at 2 1.5"}},
        {"position words", {"TEXT A", "MAX MAX+", "TEXT B", "MIN,MAX"}, {"text 1 'A' at MAX MAX+", "text 2 'B' at MIN MAX"}},
        {"MAX+ is for Y only, other words drop the item", {"TEXT A", "MAX+ 1", "TEXT B", "1 abc", "TEXT C", "MAXI 1"}, {}},
        {"TEXT as the last line", {"TEXT A"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        Lines spec{"T"};
        // The keyword is valid in the header only, so it has to go in front of the set line, and
        // the insertion below then leaves it out.
        const bool yx = c.lines.front() == "#YX";
        if (yx) spec.push_back("#YX");
        spec.push_back("* S");
        spec.insert(spec.end(), c.lines.begin() + (yx ? 1 : 0), c.lines.end());
        EXPECT_EQ(read(spec), -1);
        Lines texts = listing();
        texts.erase(texts.begin());  // the set
        EXPECT_EQ(texts, c.texts);
        EXPECT_TRUE(console().empty());
        // Slot 1 is looked at even when the case keeps no item, so a dropped text must not leave a
        // character behind there.
        EXPECT_EQ(state().texts.TXTJUST(1), '\0');
    }
}

// Two items too many are given, but the console names only the first, t121; the second is passed
// over silently.
TEST_F(Spec, TextsBeyondTheLimitAreIgnoredWithTheirPositions) {
    Lines spec{"T", "* S"};
    for (int i = 1; i <= 122; ++i) spec.insert(spec.end(), {"TEXT t" + std::to_string(i), "1 1"});
    // This channel comes after the ignored items and shows that the reading continues normally
    // behind them.
    spec.insert(spec.end(), {"A ch", "2 3"});
    EXPECT_EQ(read(spec), -1);
    EXPECT_EQ(state().texts.NTXT, MAXTXT);
    EXPECT_EQ(state().texts.TXT(MAXTXT), "t120");
    EXPECT_EQ(console(), (Lines{"Input ignored: TEXT t121", "INCREASE MAXTXT"}));
    // The position lines of the ignored items are not read as channels.
    EXPECT_EQ(state().data.NCH, 1);
    EXPECT_EQ(points(1), (std::vector<Point>{{2, 3, UNDEF, UNDEF}}));
}

// A skip drops lines up to and including the one that starts with its target. The first case shows
// both: "#XMAX oops" causes no message, and "* Hidden" makes no set, so the only set is named by
// the title.
TEST_F(Spec, SkipLines) {
    struct Case {
        const char* what;
        Lines spec;
        // The complete listing, so a skipped line that still left a set, channel or point would
        // show up.
        Lines tables;
    };
    const Case cases[] = {
        {"to a star in the header: that set line is consumed",
         {"T", "#SKIP *", "#XMAX oops", "* Hidden", "A a"},
         {"set 1 'T' title 'T' x '' y '' limits - - - - dig -9 -9 tic -9 -9 lab 1 channels 1-1 texts 1-0",
          "channel 1 'A' 'a' points 1-0"}},
        {"a blank target stops at a point or hash line",
         {"T", "* S", "#SKIP", "A skipped", ".", "B b"},
         {"set 1 'S' title 'T' x '' y 'S' limits - - - - dig -9 -9 tic -9 -9 lab 1 channels 1-1 texts 1-0",
          "channel 1 'B' 'b' points 1-0"}},
        {"inside a data block", {"T", "A a", "1 1", "#SKIP +", "2 2", "+", "3 3"},
         {"set 1 'T' title 'T' x '' y '' limits - - - - dig -9 -9 tic -9 -9 lab 1 channels 1-1 texts 1-0",
          "channel 1 'A' 'a' points 1-2", "  1 1 - -", "  3 3 - -"}},
        {"the end of the file inside a skip ends the reading", {"T", "A a", "1 1", "#SKIP +", "2 2"},
         {"set 1 'T' title 'T' x '' y '' limits - - - - dig -9 -9 tic -9 -9 lab 1 channels 1-1 texts 1-0",
          "channel 1 'A' 'a' points 1-1", "  1 1 - -"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        EXPECT_EQ(read(c.spec), -1);
        EXPECT_EQ(listing(), c.tables);
        EXPECT_TRUE(console().empty());
        // The file must be closed on every path, also when its end is met inside a skip.
        EXPECT_FALSE(kivo::io::isOpen(chan::SPECIFICATION));
    }
}

// Calls the skipping routine directly on a file of five records. Each call starts where the
// previous one left the file, so the order of the calls matters.
TEST_F(Spec, SkiprecStatus) {
    writeLines("S.TXT", {"abc", "", "xyz", "#k", "last"});
    ASSERT_TRUE(kivo::io::openText(2, "S.TXT", kivo::io::TextOpen::ReadExisting));
    // 9 is neither of the results expected below, so a call that failed to set the status would be
    // noticed.
    std::int16_t status = 9;
    // Passes "abc" and the empty record and consumes "xyz".
    SKIPREC(2, 'x', status);
    EXPECT_EQ(status, 0);
    SKIPREC(2, ' ', status);  // the "#k" record
    EXPECT_EQ(status, 0);
    std::string rest;
    // The record that ended the skip has been consumed, so the next read returns the one after it.
    EXPECT_EQ(kivo::io::text(2).readRecord(rest), kivo::fmt::ReadStatus::Ok);
    EXPECT_EQ(rest, "last");
    // No record is left, and running into the end of the file gives -1.
    SKIPREC(2, 'x', status);
    EXPECT_EQ(status, -1);
}

// Some lines are valid only early in the file. A set line may follow channels once a set line has
// been given, but the first one may not, because the channels or texts before it already belong to
// a set.
TEST_F(Spec, StopsOutOfPlace) {
    struct Case {
        const char* what;
        Lines spec;
        const char* console;
    };
    const Case cases[] = {
        {"a keyword after the header", {"T", "* S", "A a", "", "#XMAX 5"}, "#(option) input out of place: #XMAX 5"},
        {"the first set line after a channel", {"T", "A a", "", "* Late"}, "\"* (label)\" input out of place :* Late"},
        {"the first set line after a text", {"T", "TEXT x", "1 1", "* Late  "}, "\"* (label)\" input out of place :* Late"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        EXPECT_EQ(read(c.spec), kExitInputStop);
        // The stop carries no text of its own to be shown; the message is already on the console.
        EXPECT_EQ(stop_->where, kivo::StopText::None);
        // The line is echoed without its trailing blanks: "* Late  " appears as "* Late".
        EXPECT_EQ(console(), Lines{c.console});
    }
}

// The table holds 99 sets, and the 100th set line ends the reading. It counts as a normal end with
// -1, not as a stop, and what was read before it is kept.
TEST_F(Spec, HundredthSetEndsTheReading) {
    for (const bool channels : {true, false}) {
        SCOPED_TRACE(channels ? "with channels" : "before any channel");
        fresh();
        Lines spec{"T"};
        for (int j = 1; j <= 100; ++j) {
            spec.push_back("* S" + std::to_string(j));
            // The empty line closes the data block, so that the next set line is not read as a
            // point.
            if (channels) spec.insert(spec.end(), {"A c" + std::to_string(j), "1 1", ""});
        }
        // These lines lie behind the end of the reading. If it went on, "B late" would raise the
        // channel count.
        spec.insert(spec.end(), {"* S101", "B late"});
        EXPECT_EQ(read(spec), -1);
        EXPECT_EQ(state().sets.NSET, MAXSET);
        EXPECT_EQ(state().data.NCH, channels ? 99 : 0);
        Lines expected{"INCREASE MAXSET"};
        // The second message names the last channel kept, so it is left out when there is none.
        if (channels) expected.push_back("Channels after c99 ignored.");
        EXPECT_EQ(console(), expected);
        EXPECT_FALSE(kivo::io::isOpen(chan::SPECIFICATION));
    }
}

// A specification as the integration program writes it for the plots of a fit.
TEST_F(Spec, FitSpecificationOfTheIntegrationProgram) {
    // The names are padded with blanks to a fixed width. The listing below shows that the padding
    // does not reach the labels.
    const std::string o3 = "O3              ";
    const std::string no2 = "NO2             ";
    // There is no title line: the #TITLE keyword comes first and supplies the title. In "*R1 O3"
    // the character after the star is not part of the label, which leaves "1 O3", and in "1 Fits"
    // the digit is the plot character.
    EXPECT_EQ(read({"#TITLE OPT FIT1 (01/02/03 (04:05))", "#XLABEL Time", "#YLABEL Conc", "#NOXLIM", "",
                    "*R1 " + o3, "A R1 " + o3, "  0.000E+00  1.000E-01", "  6.000E+01  2.500E-01", "", "1 Fits",
                    "  0.000E+00  1.100E-01", "  6.000E+01  2.400E-01", "", "*R1 " + no2, "A R1 " + no2,
                    "  3.000E+01  5.000E-02", "", "1 Fits", "  3.000E+01  4.000E-02"}),
              -1);
    EXPECT_FALSE(state().reader.XROUND);
    EXPECT_TRUE(state().reader.YROUND);
    // Points are numbered through all channels, so the four channels cover 1-2, 3-4, 5-5 and 6-6.
    // Both sets repeat the header's title and labels.
    EXPECT_EQ(listing(),
              (Lines{"set 1 '1 O3' title 'OPT FIT1 (01/02/03 (04:05))' x 'Time' y 'Conc' limits - - - - dig -9 -9 tic "
                     "-9 -9 lab 1 channels 1-2 texts 1-0",
                     "set 2 '1 NO2' title 'OPT FIT1 (01/02/03 (04:05))' x 'Time' y 'Conc' limits - - - - dig -9 -9 tic "
                     "-9 -9 lab 1 channels 3-4 texts 1-0",
                     "channel 1 'A' 'R1 O3' points 1-2", "  0 0.1 - -", "  60 0.25 - -", "channel 2 '1' 'Fits' points 3-4",
                     "  0 0.11 - -", "  60 0.24 - -", "channel 3 'A' 'R1 NO2' points 5-5", "  30 0.05 - -",
                     "channel 4 '1' 'Fits' points 6-6", "  30 0.04 - -"}));
    EXPECT_TRUE(console().empty());
}

}  // namespace
}  // namespace krt::testing
