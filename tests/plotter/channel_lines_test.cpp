// Tests of the channel lines: data lines with their factors, offsets and error values, layouts,
// the ends of a data block, legend-only entries, "$" markers, references and the limits.
#include "plotter_rig.hpp"

namespace krt::testing {
namespace {

// Fixture for specifications read as a whole: a test hands over lines, then looks at the plot
// state, the points of a channel, the console or the listing. Nothing here clears the state
// between two reads; a test that reads more than once calls fresh() itself.
class Channels : public PlotterTest {
protected:
    // A specification of a title, the header lines and one inline channel with its data block.
    int readChannel(const Lines& header, const Lines& block) {
        // Header lines have to come before the channel line, because what follows "A data" is
        // taken as its data block. The block goes last, so it can end simply with the
        // specification.
        Lines spec{"T"};
        spec.insert(spec.end(), header.begin(), header.end());
        spec.push_back("A data");
        spec.insert(spec.end(), block.begin(), block.end());
        return read(spec);
    }
};

// Stands in the expected points for an error value that was not given.
constexpr float U = UNDEF;

TEST_F(Channels, FreeDataLines) {
    // A point is written X, Y and two error words. The last two depend on the error mode: lower
    // and upper end in Y (mode 0) or in X (mode 1), or the X and Y half-widths themselves (mode
    // 2).
    struct Case {
        const char* what;
        Lines header;  // header lines after the title
        Lines block;   // data block of one inline channel
        std::vector<Point> points;
    };
    // X is value times factor plus OFFSET; Y is value minus ZERO, then times the factor. With
    // OFFSET 10, ZERO 1 and FACS 2 the line "1 2" gives X = 1 x 2 + 10 = 12 and Y = (2 - 1) x 2 =
    // 2. Error ends go the same way as their axis: under ZERO 1 and FACS 2 the ends 3 and 1 become
    // 4 and 0, stored as 0, 4. The half-width 0.5 becomes 1, without the shift, and gives 1 to 3
    // about Y = 2.
    const Case cases[] = {
        {"defaults", {}, {"1 2"}, {{1, 2, U, U}}},
        {"OFFSET, ZERO and FACS", {}, {"OFFSET 10", "ZERO 1", "FACS 2", "1 2"}, {{12, 2, U, U}}},
        {"YX: the first value is Y, with the X factor and OFFSET", {"#YX"}, {"FACX 3", "OFFSET 1", "5 1"}, {{1, 16, U, U}}},
        {"mode 0, one value: a half-width about Y", {}, {"1 2 0.5"}, {{1, 2, 1.5F, 2.5F}}},
        {"mode 0, two values: the ends in ascending order", {}, {"1 2 3 1"}, {{1, 2, 1, 3}}},
        {"mode 1, one value: a half-width about X", {"#XERR"}, {"1 2 0.5"}, {{1, 2, 0.5F, 1.5F}}},
        {"mode 1, two values", {"#XERR"}, {"4 2 5 3"}, {{4, 2, 3, 5}}},
        {"mode 2, X half-width only", {"#XYERR"}, {"1 2 0.1"}, {{1, 2, 0.1F, U}}},
        {"mode 2, both half-widths", {"#XYERR"}, {"1 2 0.1 0.3"}, {{1, 2, 0.1F, 0.3F}}},
        {"mode 2, Y half-width only", {"#XYERR"}, {"1 2 x 0.3"}, {{1, 2, U, 0.3F}}},
        {"modes 0 and 1 ignore word 4 without word 3", {}, {"1 2 x 0.3"}, {{1, 2, U, U}}},
        // ZERO and OFFSET move positions, never half-widths; factors scale both.
        {"mode 0 half-width under ZERO", {}, {"ZERO 1", "FACS 2", "1 2 0.5"}, {{2, 2, 1, 3}}},
        {"mode 0 ends under ZERO", {}, {"ZERO 1", "FACS 2", "1 2 3 1"}, {{2, 2, 0, 4}}},
        {"mode 1 half-width under OFFSET", {"#XERR"}, {"OFFSET 10", "FACS 2", "1 2 0.5"}, {{12, 4, 11, 13}}},
        {"mode 1 ends under OFFSET", {"#XERR"}, {"OFFSET 10", "FACS 2", "1 2 3 1"}, {{12, 4, 12, 16}}},
        {"mode 2 half-widths under OFFSET and ZERO", {"#XYERR"}, {"OFFSET 10", "ZERO 1", "FACS 2", "1 2 0.1 0.2"},
         {{12, 2, 0.2F, 0.4F}}},
        {"a negative half-width", {}, {"FAC 2", "1 2 -0.5"}, {{1, 4, 3, 5}}},
        {"marker words by 3 characters", {}, {"MAX 5", "MINIMUM 1", "XMI 3", "XMA 3", "YMI YMA"},
         {{CODE_MAX, 5, U, U}, {CODE_MIN, 1, U, U}, {CODE_XMI, 3, U, U}, {CODE_XMA, 3, U, U}, {CODE_YMI, CODE_YMA, U, U}}},
        {"a marker as value 2: no error values", {}, {"1 MAX 0.5 0.7"}, {{1, CODE_MAX, U, U}}},
        {"unreadable lines add nothing", {}, {"5 abc", "abc 5", "7", "2 3"}, {{2, 3, U, U}}},
        {"commas separate", {}, {"1,2,0.5"}, {{1, 2, 1.5F, 2.5F}}},
        {"comments are skipped", {}, {"! 9 9", "1 2"}, {{1, 2, U, U}}},
    };
    // State and console text would carry over from one case to the next, so fresh() has to come
    // before the read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        // A read that reaches the end of the specification returns -1; a stop at a limit returns
        // kExitInputStop, as in the Limits test. Lines that do not read as data are no reason to
        // stop.
        EXPECT_EQ(readChannel(c.header, c.block), -1);
        EXPECT_EQ(state().data.NCH, 1);
        // The floats are compared exactly. A factor of 2 doubles a float without rounding, so 0.1
        // and 0.2 under FACS 2 do match 0.2F and 0.4F.
        EXPECT_EQ(points(1), c.points);
        EXPECT_TRUE(console().empty());
    }
}

// A line for one axis also resets the other axis to its global factor, so the order of FAC and
// FACX matters: "FACX 5", "FAC 7" leaves 3 and 7, the reverse order leaves 5 and 2. In the last
// case the earlier good values stay in force: X = 1 x 3 + 1 = 4 and Y = (1 - 0.5) x 2 = 1.
TEST_F(Channels, ChannelFactors) {
    struct Case {
        const char* what;
        Lines block;
        Point point;
        Lines console;
    };
    // The header factors are YFAC 2 and XFAC 3; each block reads the point "1 1".
    const Case cases[] = {
        {"the global factors", {}, {3, 2, U, U}, {}},
        {"FAC sets Y, X back to XFAC", {"FACX 5", "FAC 7"}, {3, 7, U, U}, {}},
        {"FACX sets X, Y back to YFAC", {"FAC 7", "FACX 5"}, {5, 2, U, U}, {}},
        {"XFAC is FACX", {"XFAC 5"}, {5, 2, U, U}, {}},
        {"FACS sets both", {"FACS 4"}, {4, 4, U, U}, {}},
        {"FACTOR is FAC", {"FACTOR 6"}, {3, 6, U, U}, {}},
        {"FAC 0 restores the global factors", {"FAC 3", "FAC 0"}, {3, 2, U, U}, {"Bad FAC input: FAC 0"}},
        {"an unreadable FAC as well", {"FACS 4", "FAC x"}, {3, 2, U, U}, {"Bad FAC input: FAC x"}},
        {"bad OFFSET and ZERO leave them", {"OFFSET 1", "ZERO 0.5", "OFFSET x", "ZERO"}, {4, 1, U, U},
         {"Bad OFFSET input: OFFSET x", "Bad ZERO input: ZERO"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        // The case is const, so its block is copied before the point is added. The point must come
        // last: a factor line acts on the data lines after it.
        Lines block = c.block;
        block.push_back("1 1");
        EXPECT_EQ(readChannel({"#YFAC 2", "#XFAC 3"}, block), -1);
        EXPECT_EQ(points(1), std::vector<Point>{c.point});
        EXPECT_EQ(console(), c.console);
    }
}

TEST_F(Channels, OffsetZeroAndLayoutOutliveTheirChannel) {
    // The layout starts at column 11 and takes two fields of ten columns, so the blanks inside
    // these strings are part of the test. The bare "*" ends the first block and opens the second
    // set; OFFSET, ZERO and FMT are not repeated for channel B.
    EXPECT_EQ(read({"T", "* S1", "A a", "FAC 5", "OFFSET 10", "ZERO 1", "FMT=(T11,2F10.0)", "          1.5       2", "*",
                    "B b", "          1         2", "NOFMT", "3 3"}),
              -1);
    // X = 1.5 + 10 = 11.5 and Y = 2 x 5 = 10. With ZERO applied, Y would be (2 - 1) x 5 = 5, so
    // this value shows that layout lines pass ZERO by.
    EXPECT_EQ(points(1), (std::vector<Point>{{11.5F, 10, U, U}}));
    // The channel factor does not carry over; the layout is still read until NOFMT (its Y is not
    // ZERO-shifted), and free lines then shift again.
    EXPECT_EQ(points(2), (std::vector<Point>{{11, 2, U, U}, {13, 2, U, U}}));
    // "* S1" and the bare "*" count as one set each.
    EXPECT_EQ(state().sets.NSET, 2);
}

// With a layout in force the values are cut out by column, and some lines change their meaning: a
// blank line is a data line of zeros instead of the end of the block, and a lone point takes over
// the part of ending it.
TEST_F(Channels, LayoutDataLines) {
    struct Case {
        const char* what;
        Lines header;
        Lines block;
        std::vector<Point> points;
    };
    // With #YX the factors stay with the position in the line: "    2    5" under FACX 3 gives Y =
    // 2 x 3 = 6 from the first field and X = 5 from the second. An invalid layout is not fatal and
    // gives no message; its lines are dropped until a later FMT replaces it, as the case with the
    // nested repeats shows.
    const Case cases[] = {
        {"columns by the layout", {}, {"FMT=(T11,2F10.0)", "xxxxxxxxxx       1.5      2E1"}, {{1.5F, 20, U, U}}},
        {"a blank line reads as zeros", {}, {"FMT=(2F5.0)", "OFFSET 4", ""}, {{4, 0, U, U}}},
        {"YX swaps, factors by position", {"#YX"}, {"FMT=(2F5.0)", "FACX 3", "    2    5"}, {{5, 6, U, U}}},
        {"a line that does not read is skipped", {}, {"FMT=(2F5.0)", "  abc    1", "    1    2"}, {{1, 2, U, U}}},
        {"an invalid layout skips every line", {}, {"FMT=(2Q5.0)", "    1    2"}, {}},
        {"a layout that cannot give two reals", {}, {"FMT=(A5)", "    1    2"}, {}},
        // Nested repeats would move along the line 2 x 9999^3 times for each data line.
        {"repeats beyond reason make an invalid layout", {},
         {"FMT=(9999(9999(9999(1X,T1))),2F10.0)", "    1    2", "FMT=(2F5.0)", "    3    4"}, {{3, 4, U, U}}},
        {"a lone point ends the block", {}, {"FMT=(2F5.0)", "    1    2", ". ", "    3    4"}, {{1, 2, U, U}}},
        {"a point with more after it is data", {}, {"FMT=(2F5.0)", ".5   2"}, {{0.5F, 2, U, U}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        EXPECT_EQ(readChannel(c.header, c.block), -1);
        EXPECT_EQ(points(1), c.points);
        EXPECT_TRUE(console().empty());
    }
}

// What ends a block decides whether the next line is a channel or data. The expected lines are the
// channel part of the listing, with the point range of each channel and its points below it.
TEST_F(Channels, EndsOfDataBlocks) {
    struct Case {
        const char* what;
        Lines spec;
        Lines channels;
        int sets;
    };
    // A channel without data gets an empty range whose end is one below its start: after one
    // stored point, channel B shows 2-1. In the second case "B b" does not read as a data line and
    // is dropped, so "2 2" goes to channel A. A specification without a star line still counts one
    // set.
    const Case cases[] = {
        {"a blank line ends the block; the next line is a channel", {"T", "A a", "1 1", "", "B b", "2 2"},
         {"channel 1 'A' 'a' points 1-1", "  1 1 - -", "channel 2 'B' 'b' points 2-2", "  2 2 - -"}, 1},
        {"a channel line right after the data is read as data and lost", {"T", "A a", "1 1", "B b", "2 2"},
         {"channel 1 'A' 'a' points 1-2", "  1 1 - -", "  2 2 - -"}, 1},
        {"a star line ends the block and starts the next set", {"T", "* S1", "A a", "1 1", "* S2", "B b"},
         {"channel 1 'A' 'a' points 1-1", "  1 1 - -", "channel 2 'B' 'b' points 2-1"}, 2},
        {"with a layout, a star line too", {"T", "* S1", "A a", "FMT=(2F5.0)", "    1    1", "* S2", "B b", "NOFMT"},
         {"channel 1 'A' 'a' points 1-1", "  1 1 - -", "channel 2 'B' 'b' points 2-1"}, 2},
        {"an empty first word ends the block", {"T", "A a", "1 1", ",5", "B b"},
         {"channel 1 'A' 'a' points 1-1", "  1 1 - -", "channel 2 'B' 'b' points 2-1"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        EXPECT_EQ(read(c.spec), -1);
        Lines tables = listing();
        // The listing starts with one line for each set; these are cut off so that the channel
        // lines can be compared alone. The listing must hold at least that many lines, or the
        // erase would run past its end.
        tables.erase(tables.begin(), tables.begin() + c.sets);
        EXPECT_EQ(tables, c.channels);
        EXPECT_EQ(state().sets.NSET, c.sets);
        EXPECT_TRUE(console().empty());
    }
}

TEST_F(Channels, LegendEntriesAndMarkers) {
    // The three legend entries follow each other without blank lines, as they take no data block.
    // "$A" does take one, so the empty line after it is needed to end it; otherwise the next line
    // would be read as its data.
    EXPECT_EQ(read({"T", "A +Measured", "B +", "C + kept", "$A as text", "", "$" + std::string(1, '\t') + "x",
                    "$" + std::string(1, static_cast<char>(0xC8)) + "y", "a lower", "1 1"}),
              -1);
    const PlotState& s = state();
    // An assertion, since the checks below index channels up to 5: three legend entries, "$A" and
    // "a". The two refused "$" lines are not counted.
    ASSERT_EQ(s.data.NCH, 5);
    EXPECT_EQ(s.channels.CHLAB(1), "Measured");
    // The plus sign is removed only when text follows it directly. Alone or before a blank it
    // remains in the label, though the entry is still without data.
    EXPECT_EQ(s.channels.CHLAB(2), "+");
    EXPECT_EQ(s.channels.CHLAB(3), "+ kept");
    for (int c = 1; c <= 3; ++c) {
        // An empty range: FIRST is the next free row of the data table, still row 1, and LAST is
        // one below it.
        EXPECT_EQ(s.data.FIRST(c), 1);
        EXPECT_EQ(s.data.LAST(c), 0);
    }
    // "$A": the character A shifted by 128, the label read as if A stood in column 1.
    EXPECT_EQ(s.channels.SYM(4), 'A' + 128);
    EXPECT_EQ(s.channels.CHLAB(4), "as text");
    EXPECT_EQ(points(4), std::vector<Point>{});
    // A control character or a byte above 126 after "$" makes no channel.
    EXPECT_EQ(console(), (Lines{"Unrecognized option = $\tx", "Unrecognized option = $\xC8y"}));
    EXPECT_EQ(s.channels.SYM(5), 'a');
    // This channel starts at the first row of the table, as none of the entries before it stored a
    // point.
    EXPECT_EQ(points(5), (std::vector<Point>{{1, 1, U, U}}));
}

TEST_F(Channels, ReferenceLines) {
    // A reference names the symbol, the source id after "%", the channel name in that source, an
    // optional #FAC or #REL, and the label. Blanks and commas both separate. Two sources carry the
    // id C1, so the lines also show which one is taken.
    EXPECT_EQ(read({"T", "%C1 CALC #1", "%M1 TELM RUN", "%C1 CALC #2", "* S", "A %C1 O3 Ozone (ppm)",
                    "b %M1,NO2,#FAC,2.5,NO2 x 2.5", "C %C1 HNO3 #FAC 0 zero factor", "D %C1 PAN #FAC -1 negated",
                    "E %C1 NO #REL relative", "F %XX NO lost", "G %,NO empty id", "H %M1 LONG-CHANNEL-NAME"}),
              -1);
    const PlotState& s = state();
    EXPECT_EQ(s.data.NCH, 8);
    EXPECT_TRUE(s.sources.SRCUSED(1));
    EXPECT_TRUE(s.sources.SRCUSED(2));
    EXPECT_FALSE(s.sources.SRCUSED(3));  // the first source with the id is taken
    const Lines tables = listing();
    // In this listing a reference has FIRST -1 and its source number as LAST, so "-1-2" means
    // source 2. Channels 6 and 7, whose ids match no source, are counted with empty texts and 0-0
    // but get no source channel; hence source channel 6 belongs to plot channel 8. A factor of 0
    // is replaced by 1, while -1 is kept.
    EXPECT_EQ(Lines(tables.begin() + 1, tables.end()),
              (Lines{"channel 1 'A' 'Ozone (ppm)' points -1-1", "channel 2 'b' 'NO2 x 2.5' points -1-2",
                     "channel 3 'C' 'zero factor' points -1-1", "channel 4 'D' 'negated' points -1-1",
                     "channel 5 'E' 'relative' points -1-1", "channel 6 '' '' points 0-0", "channel 7 '' '' points 0-0",
                     "channel 8 'H' '' points -1-2",
                     "source channel 1 source 1 channel 1 name 'O3' factor 1",
                     "source channel 2 source 2 channel 2 name 'NO2' factor 2.5",
                     "source channel 3 source 1 channel 3 name 'HNO3' factor 1",
                     "source channel 4 source 1 channel 4 name 'PAN' factor -1",
                     "source channel 5 source 1 channel 5 name 'NO' factor 1 relative",
                     "source channel 6 source 2 channel 8 name 'LONG-CHANNEL-NAME' factor 1"}));
    EXPECT_EQ(console(), (Lines{"Unrecognized \"%label\": F %XX NO lost", "Unrecognized \"%label\": G %,NO empty id"}));
}

// With no source defined at all, the line still uses up a channel number, and FIRST stays 0
// instead of the -1 of a resolved reference.
TEST_F(Channels, ReferenceWithoutAnySource) {
    EXPECT_EQ(read({"T", "A %C1 O3"}), -1);
    EXPECT_EQ(state().data.NCH, 1);
    EXPECT_EQ(state().data.FIRST(1), 0);
    EXPECT_EQ(state().sourceChannels.NDCHN, 0);
    EXPECT_EQ(console(), Lines{"Unrecognized \"%label\": A %C1 O3"});
}

TEST_F(Channels, Limits) {
    // The specification is a function, so the long line lists are built only when their case runs.
    // A stop shows its text in one of two ways: on the console with an empty stop text, or as the
    // stop text itself, written to the error output.
    struct Case {
        const char* what;
        std::function<Lines()> spec;
        const char* text;
        kivo::StopText where;
        Lines console;
    };
    const Case cases[] = {
        {"401st channel",
         [] {
             Lines l{"T"};
             // Legend entries store no points, so the channel limit is reached without filling the
             // data table.
             for (int i = 0; i < 401; ++i) l.push_back("A +legend");
             return l;
         },
         "", kivo::StopText::None, {"INCREASE MXCHAN"}},
        {"121st source channel",
         [] {
             Lines l{"T", "%C CALC #1"};
             // 121 references stay well below 400 channels, so the limit on source channels is the
             // one that is met.
             for (int i = 0; i < 121; ++i) l.push_back("A %C O3");
             return l;
         },
         "INCREASE MXDCHN", kivo::StopText::ErrorOutput, {}},
        {"4001st point",
         [] {
             Lines l{"T", "A a"};
             for (int i = 0; i < 4001; ++i) l.push_back(std::to_string(i) + " 1");
             return l;
         },
         "", kivo::StopText::None, {"INCREASE MAXDAT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        EXPECT_EQ(read(c.spec()), kExitInputStop);
        // The stop must exist before its text and place are read from the optional.
        ASSERT_TRUE(stop_.has_value());
        EXPECT_EQ(stop_->text, c.text);
        EXPECT_EQ(stop_->where, c.where);
        EXPECT_EQ(console(), c.console);
    }
    // Looks at the state left by the last case, so the point limit has to stay last in the table.
    // The table is full and the point that was too many is not counted.
    EXPECT_EQ(state().data.NDAT, MAXDAT);
}

// A small specification with inline data listed as the main flow shows it.
TEST_F(Channels, ListingOfASmallSpecification) {
    // "$*" makes the star a symbol; a plain "*" at the start would open a new set. The error mode
    // is 2, so "60 0.08 5 0.01" keeps its two half-widths as they are.
    EXPECT_EQ(read({"Chamber run 7", "#XL Time (min)", "#XYERR", "%C7 CALC #7", "", "* Ozone", "XMAX 360",
                    "TEXT peak", "120 MAX+", "a measured", "0 0.02", "60 0.08 5 0.01", "", "1 %C7 O3 model", "",
                    "*-1 Ozone and NO2", "$* NO2", "0 0.1", "60 MAX"}),
              -1);
    // The second set takes in the two channels of the first and adds its own, hence channels 1-3,
    // and its text range 2-1 is empty. The reference occupies no rows before its calc is loaded,
    // so the inline channel after it continues at row 3. Each Y label here is the title of its
    // set.
    EXPECT_EQ(listing(),
              (Lines{"set 1 'Ozone' title 'Chamber run 7' x 'Time (min)' y 'Ozone' limits - 360 - - dig -9 -9 tic -9 -9 "
                     "lab 1 channels 1-2 texts 1-1",
                     "set 2 'Ozone and NO2' title 'Chamber run 7' x 'Time (min)' y 'Ozone and NO2' limits - - - - dig -9 "
                     "-9 tic -9 -9 lab 1 channels 1-3 texts 2-1",
                     "text 1 'peak' at 120 MAX+", "channel 1 'a' 'measured' points 1-2", "  0 0.02 - -",
                     "  60 0.08 5 0.01", "channel 2 '1' 'model' points -1-1",
                     std::string("channel 3 '") + static_cast<char>('*' + 128) + "' 'NO2' points 3-4", "  0 0.1 - -",
                     "  60 MAX - -", "source channel 1 source 1 channel 2 name 'O3' factor 1"}));
    EXPECT_TRUE(console().empty());
}

}  // namespace
}  // namespace krt::testing
