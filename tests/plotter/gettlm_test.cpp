// Tests of GETTLM and MINUTS: run files written from the format; the three time forms and the
// clock-time filters; flags, missing values and factors; requests by name, instrument and side;
// duplicates and their selection values; TEND; the directory key; every message, read failure,
// guard on the file's counts and indices, and limit.
#include "plotter_rig.hpp"

#include <filesystem>

#include "tlm_file.hpp"

namespace krt::testing {
namespace {

namespace fs = std::filesystem;

constexpr float U = UNDEF;

// A free-format 16-bit integer: right-justified in 7 columns.
std::string i7(int n) {
    std::string s = std::to_string(n);
    return std::string(7 - s.size(), ' ') + s;
}

// An 8-character channel name as the messages show it.
std::string name8(const std::string& n) { return n + std::string(8 - n.size(), ' '); }

std::vector<float> xs(const std::vector<Point>& pts) {
    std::vector<float> v;
    for (const Point& p : pts) v.push_back(p[0]);
    return v;
}
std::vector<float> ys(const std::vector<Point>& pts) {
    std::vector<float> v;
    for (const Point& p : pts) v.push_back(p[1]);
    return v;
}

// One time channel 0, 10, 20, 30 and one channel O3 on it.
TlmRun oneChannel(std::vector<float> values = {1, 2, 3, 4}) {
    TlmRun r;
    r.times = {{0, 10, 20, 30}};
    r.channels = {TlmChannel("O3", std::move(values))};
    return r;
}

class Gettlm : public PlotterTest {
protected:
    void SetUp() override {
        PlotterTest::SetUp();
        resetGettlm();
    }
    void TearDown() override {
        resetGettlm();
        PlotterTest::TearDown();
    }
    void fresh() {
        PlotterTest::fresh();
        resetGettlm();
    }

    // RUN.TLM and a specification with one source R of it and the given channel lines.
    int loadRun(const TlmRun& run, const Lines& channels, const Lines& header = {}) {
        kivo::testing::writeBytes("RUN.TLM", run.bytes());
        Lines spec{"T"};
        spec.insert(spec.end(), header.begin(), header.end());
        spec.push_back("%R TELM RUN");
        spec.insert(spec.end(), channels.begin(), channels.end());
        return load(spec);
    }
};

TEST(Minuts, DayHourMinuteInMinutesBeyondSixteenBits) {
    const struct {
        std::int32_t t, minutes;
    } cases[] = {
        {11230, 1 * 1440 + 12 * 60 + 30}, {0, 0}, {59, 59}, {2359, 23 * 60 + 59},
        {230000, 23 * 1440},  // past 32767 minutes
        {990000, 99 * 1440},  {3652359, 365 * 1440 + 23 * 60 + 59},
    };
    for (const auto& c : cases) EXPECT_EQ(MINUTS(c.t), c.minutes) << c.t;
}

TEST_F(Gettlm, TheFileFollowsTheFormat) {
    const auto records = oneChannel().records();
    ASSERT_EQ(records.size(), 4U);
    EXPECT_EQ(records[0].size(), 150U);  // run parameters
    EXPECT_EQ(records[2].size(), 62U);   // channel parameters
}

TEST_F(Gettlm, TimeFormsAndFactors) {
    const struct {
        const char* what;
        std::int16_t form;
        std::int32_t start;
        Lines header;
        std::vector<float> x, y;
    } cases[] = {
        {"plain units", 0, 0, {}, {0, 10, 20, 30}, {1, 2, 3, 4}},
        {"a form below -1 is plain", -2, 0, {}, {0, 10, 20, 30}, {1, 2, 3, 4}},
        {"tenths", -1, 0, {}, {0, 1, 2, 3}, {1, 2, 3, 4}},
        {"tenths and the factors", -1, 0, {"#XFAC 2", "#YFAC 10"}, {0, 2, 4, 6}, {10, 20, 30, 40}},
        // Times 11200 .. 11230: minutes since the run's start at 1 d 12:00.
        {"clock times", 1, 11200, {}, {0, 10, 20, 30}, {1, 2, 3, 4}},
        {"clock times and XFAC", 1, 11200, {"#XFAC 0.5"}, {0, 5, 10, 15}, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        TlmRun r = oneChannel();
        if (c.form > 0) r.times = {{11200, 11210, 11220, 11230}};
        r.channels[0].timeForm = c.form;
        r.start = c.start;
        ASSERT_EQ(loadRun(r, {"A %R O3;0 ozone"}, c.header), -1);
        EXPECT_EQ(xs(points(1)), c.x);
        EXPECT_EQ(ys(points(1)), c.y);
        EXPECT_EQ(points(1).front()[2], U);
        EXPECT_EQ(points(1).front()[3], U);
        EXPECT_TRUE(console().empty()) << console().front();
    }
    // Time 125 in tenths is 12.5.
    fresh();
    TlmRun r = oneChannel({7});
    r.times = {{125}};
    r.channels[0].timeForm = -1;
    ASSERT_EQ(loadRun(r, {"A %R O3;0 ozone"}), -1);
    EXPECT_EQ(points(1), (std::vector<Point>{{12.5F, 7, U, U}}));
}

TEST_F(Gettlm, ClockTimesBeforeTheStartAndAfterTheEnd) {
    TlmRun r;
    r.start = 11200;
    r.end = 11300;
    // Before the start, in the run, after the end, and back in the run.
    r.times = {{11150, 11200, 11230, 11300, 11310, 11250}};
    r.channels = {TlmChannel("O3", {1, 2, 3, 4, 5, 6}).form(1)};
    const struct {
        Lines header;
        std::vector<float> x;
    } cases[] = {
        {{}, {0, 30, 60}},  // the channel ends at its first point after the run's end
        {{"#USE T<T0"}, {-10, 0, 30, 60}},
        {{"#USE T>TEND"}, {0, 30, 60, 70, 50}},
        {{"#USE T<T0", "#USE T>TEND"}, {-10, 0, 30, 60, 70, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header.empty() ? "(defaults)" : c.header.front());
        fresh();
        ASSERT_EQ(loadRun(r, {"A %R O3;0 ozone"}, c.header), -1);
        EXPECT_EQ(xs(points(1)), c.x);
    }
    // A run of four weeks keeps its minutes: day 1 to day 29, 28 x 1440 = 40320 minutes.
    fresh();
    r.start = 10000;
    r.end = 0;
    r.times = {{10000, 150000, 290000}};
    r.channels[0].values = {1, 2, 3};
    ASSERT_EQ(loadRun(r, {"A %R O3;0 ozone"}), -1);
    EXPECT_EQ(xs(points(1)), (std::vector<float>{0, 14 * 1440, 28 * 1440}));
}

TEST_F(Gettlm, FlaggedAndMissingPointsAreLeftOut) {
    TlmRun r = oneChannel({4, MISSING, 8, 2});
    // "?" leaves its point out, another flag does not; a flag for a point the channel does not
    // have is passed over.
    r.channels[0].flags = {{1, '?'}, {3, 'E'}, {0, '?'}, {5, '?'}, {-2, '?'}};
    ASSERT_EQ(loadRun(r, {"A %R O3;0 ozone", "B %R O3;0 #REL relative", "C %R O3;0 #FAC -2 negated"}), -1);
    EXPECT_EQ(points(1), (std::vector<Point>{{20, 8, U, U}, {30, 2, U, U}}));
    // Relative to the first value plotted, 8.
    EXPECT_EQ(ys(points(2)), (std::vector<float>{1.0F, 0.25F}));
    EXPECT_EQ(ys(points(3)), (std::vector<float>{-16, -4}));
    // A relative channel whose first value is 0 keeps its values.
    fresh();
    ASSERT_EQ(loadRun(oneChannel({0, 5, 6, 7}), {"A %R O3;0 #REL relative"}), -1);
    EXPECT_EQ(ys(points(1)), (std::vector<float>{0, 5, 6, 7}));
}

TEST_F(Gettlm, RequestsByNameInstrumentAndSide) {
    // Channel O3 of instrument 4 on sides 1 and 2; NO2 of instrument 7.
    TlmRun two;
    two.sides = 2;
    two.times = {{0, 10}};
    two.channels = {TlmChannel("O3", {1, 1}).of(4, 1), TlmChannel("O3", {2, 2}).of(4, 2),
                    TlmChannel("NO2", {3, 3}).of(7, 2)};
    TlmRun one = two;
    one.sides = 1;
    one.channels.pop_back();
    one.channels.pop_back();
    const auto notFound = [](const std::string& n, int inst, int side) {
        return "Not found:  Name = " + name8(n) + ", inst = " + i7(inst) + " side = " + i7(side) + ", run = RUN";
    };
    const struct {
        const char* what;
        const TlmRun& run;
        std::string request;
        std::vector<float> y;  // empty: not found
        Lines console;
    } cases[] = {
        {"side 2 of any instrument", two, "O3;0;2", {2, 2}, {}},
        {"side 1 of instrument 4", two, "O3;4;1", {1, 1}, {}},
        {"an empty instrument word is any instrument", two, "O3;;2", {2, 2}, {}},
        {"another instrument", two, "O3;5;2", {}, {notFound("O3", 5, 2)}},
        {"no side in a run of two", two, "O3;0", {}, {notFound("O3", 0, -9999)}},
        {"no side needed in a run of one", one, "O3;0", {1, 1}, {}},
        {"the side is not compared in a run of one", one, "O3;0;7", {1, 1}, {}},
        {"the name alone is never found", one, "O3", {}, {notFound("O3", -9999, -9999)}},
        {"an instrument that is no number", one, "O3;x;1", {}, {notFound("O3", -9999, 1)}},
        {"another instrument, one side", one, "O3;5;0", {}, {notFound("O3", 5, 0)}},
        {"names are compared exactly", one, "o3;0", {}, {notFound("o3", 0, -9999)}},
        {"not in the run", two, "CO;0;1", {}, {notFound("CO", 0, 1)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        ASSERT_EQ(loadRun(c.run, {"A %R " + c.request + " data"}), -1);
        EXPECT_EQ(ys(points(1)), c.y);
        if (c.y.empty()) {
            EXPECT_EQ(state().data.FIRST(1), 0);
        }
        EXPECT_EQ(console(), c.console);
        EXPECT_EQ(state().sourceChannels.DSRC(1), 0);  // consumed
        // Without warnings nothing is said.
        fresh();
        ASSERT_EQ(loadRun(c.run, {"A %R " + c.request + " data"}, {"#NOWARN"}), -1);
        EXPECT_TRUE(console().empty());
    }
}

TEST_F(Gettlm, InstrumentNumbersFromTheInstrumentRecords) {
    // The channels' instrument fields index the instrument records: 2 is instrument 15.
    TlmRun r;
    r.times = {{0}};
    r.instruments = {11, 15};
    r.channels = {TlmChannel("O3", {5}).of(2), TlmChannel("NO", {6})};
    ASSERT_EQ(loadRun(r, {"A %R O3;15 a", "B %R O3;2 b", "C %R NO;0 c", "D %R NO;1 d"}), -1);
    EXPECT_EQ(ys(points(1)), (std::vector<float>{5}));
    EXPECT_EQ(state().data.FIRST(2), 0);
    EXPECT_EQ(ys(points(3)), (std::vector<float>{6}));
    EXPECT_EQ(state().data.FIRST(4), 0);
}

TEST_F(Gettlm, DuplicatesAreDecidedByTheirSelectionValues) {
    const auto dup = [](std::vector<std::pair<std::int16_t, std::int16_t>> selInst) {
        TlmRun r;
        r.times = {{0}};
        float v = 1;
        for (const auto& [sel, inst] : selInst)
            r.channels.push_back(TlmChannel("O3", {v++}).of(inst).selected(sel));
        return r;
    };
    const std::string tie = "Duplicate " + name8("O3") + " channels in TELMUSK run RUN";
    const struct {
        const char* what;
        TlmRun run;
        std::string request;
        std::vector<float> y;
        Lines console;
    } cases[] = {
        {"the smaller value wins", dup({{2, 0}, {1, 0}}), "O3;0", {2}, {}},
        {"the first when it is smaller", dup({{1, 0}, {2, 0}}), "O3;0", {1}, {}},
        {"a tie shows neither", dup({{1, 0}, {1, 0}}), "O3;0", {}, {tie}},
        {"a tie is not broken by a larger value", dup({{1, 0}, {1, 0}, {5, 0}}), "O3;0", {}, {tie}},
        {"a smaller value after a tie wins", dup({{1, 0}, {1, 0}, {0, 0}}), "O3;0", {3}, {}},
        {"only the requested instrument counts", dup({{1, 4}, {3, 5}, {0, 6}}), "O3;5", {2}, {}},
        {"a tie of the requested instrument", dup({{1, 5}, {0, 4}, {1, 5}}), "O3;5", {}, {tie}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        // The duplicates' channels are the loader's own: the set keeps its one channel.
        ASSERT_EQ(loadRun(c.run, {"* ozone", "A %R " + c.request + " ozone", "* next set", "B +legend"}), -1);
        EXPECT_EQ(ys(points(1)), c.y);
        EXPECT_EQ(console(), c.console);
        EXPECT_EQ(state().data.NCH, 2);
        EXPECT_EQ(state().sets.SLCH(1), 1);
        EXPECT_EQ(state().sets.SFCH(2), 2);
        EXPECT_EQ(state().sets.SLCH(2), 2);
        // The tie's message is written whatever the warning flag says.
        fresh();
        ASSERT_EQ(loadRun(c.run, {"A %R " + c.request + " ozone"}, {"#NOWARN"}), -1);
        EXPECT_EQ(console(), c.console);
    }
}

TEST_F(Gettlm, OneChannelAnswersSeveralRequests) {
    TlmRun r = oneChannel({2, 4});
    r.times = {{0, 10}};
    ASSERT_EQ(loadRun(r, {"A %R O3;0 ozone", "B %R O3;0 #REL relative"}), -1);
    EXPECT_EQ(ys(points(1)), (std::vector<float>{2, 4}));
    EXPECT_EQ(ys(points(2)), (std::vector<float>{1, 2}));
}

TEST_F(Gettlm, TendMarksTheRunsEnd) {
    TlmRun r = oneChannel();
    r.start = 11200;
    r.end = 11800;  // 6 hours after the start
    ASSERT_EQ(loadRun(r, {"2 %R TEND end", "3 %R TEND;0 end"}, {"#XFAC 2"}), -1);
    for (const int ch : {1, 2}) EXPECT_EQ(points(ch), (std::vector<Point>{{720, CODE_MIN, U, U}, {720, CODE_MAX, U, U}}));
    EXPECT_TRUE(console().empty());
    // A run without an end has no TEND.
    fresh();
    r.end = 0;
    ASSERT_EQ(loadRun(r, {"2 %R TEND;0 end"}), -1);
    EXPECT_EQ(state().data.FIRST(1), 0);
    EXPECT_EQ(console(), (Lines{"Not found:  Name = TEND    , inst = " + i7(0) + " side = " + i7(-9999) + ", run = RUN"}));
}

TEST_F(Gettlm, ChannelsWithoutDataAndSourcesWithoutRequests) {
    TlmRun r;
    r.times = {{0, 10}, {}};
    r.channels = {TlmChannel("NOTIME").on(0), TlmChannel("EMPTY").of(3).on(2),
                  TlmChannel("ALLBAD", {MISSING, 1}).flagged({{2, '?'}}), TlmChannel("O3", {1, 2})};
    ASSERT_EQ(loadRun(r, {"A %R NOTIME;0 a", "B %R EMPTY;3 b", "C %R ALLBAD;0 c", "D %R O3;0 d"}), -1);
    for (const int ch : {1, 2, 3}) EXPECT_EQ(state().data.FIRST(ch), 0) << ch;
    EXPECT_EQ(ys(points(4)), (std::vector<float>{1, 2}));
    EXPECT_EQ(console(), (Lines{"No data for NOTIME  , instno " + i7(0) + ", run RUN",
                                "No data for EMPTY   , instno " + i7(3) + ", run RUN",
                                "No data for ALLBAD  , instno " + i7(0) + ", run RUN"}));
    // A source no channel refers to is never loaded; a blank file word loads nothing.
    fresh();
    EXPECT_EQ(load({"T", "%R TELM RUN", "%S TELM NONE", "A %R O3;0 d"}), -1);
    EXPECT_EQ(ys(points(1)), (std::vector<float>{1, 2}));
    EXPECT_TRUE(console().empty());
    fresh();
    ASSERT_EQ(read({"T", "%R TELM RUN", "A %R O3;0 d"}), -1);
    EXPECT_EQ(run([] { GETTLM(1, Text<40>(" "), true, 1.0F, 1.0F); }), -1);
    EXPECT_EQ(state().sourceChannels.DSRC(1), 1);
    EXPECT_EQ(run([] { GETTLM(2, Text<40>("RUN"), true, 1.0F, 1.0F); }), -1);
    EXPECT_EQ(console(), (Lines{"No references to run RUN"}));
    fresh();
    ASSERT_EQ(read({"T", "#NOWARN", "%R TELM RUN", "A %R O3;0 d"}), -1);
    EXPECT_EQ(run([] { GETTLM(2, Text<40>("RUN"), false, 1.0F, 1.0F); }), -1);
    EXPECT_TRUE(console().empty());
}

TEST_F(Gettlm, RunFilesInTheFolderOfTheTlmKey) {
    fs::create_directories("RUNS");
    kivo::testing::writeBytes("RUNS/RUN.TLM", oneChannel({9, 9, 9, 9}).bytes());
    kivo::testing::writeBytes("RUN.TLM", oneChannel().bytes());
    writeLines("MODELING.PRM", {"CAL=ELSEWHERE\\", "TLM=NOWHERE\\", "TLM=RUNS\\"});
    ASSERT_EQ(load({"T", "%R TELM RUN", "A %R O3;0 d"}), -1);
    EXPECT_EQ(ys(points(1)), (std::vector<float>{9, 9, 9, 9}));
    // The key is read once per run.
    writeLines("MODELING.PRM", {"TLM="});
    PlotterTest::fresh();
    ASSERT_EQ(load({"T", "%R TELM RUN", "A %R O3;0 d"}), -1);
    EXPECT_EQ(ys(points(1)), (std::vector<float>{9, 9, 9, 9}));
    // A blank value is the current directory.
    fresh();
    ASSERT_EQ(load({"T", "%R TELM RUN", "A %R O3;0 d"}), -1);
    EXPECT_EQ(ys(points(1)), (std::vector<float>{1, 2, 3, 4}));
    // A missing file is reported whatever the warning flag says.
    fresh();
    ASSERT_EQ(load({"T", "#NOWARN", "%R TELM NOPE", "A %R O3;0 d"}), -1);
    EXPECT_EQ(console(), (Lines{"File = .\\NOPE.TLM does not exist."}));
    // MODELING.PRM is created when missing.
    fs::remove("MODELING.PRM");
    fresh();
    ASSERT_EQ(load({"T", "%R TELM RUN", "A %R O3;0 d"}), -1);
    EXPECT_TRUE(fs::exists("MODELING.PRM"));
}

// Run files cut short at each record: the load ends with the record's message and the file's name,
// and none of the source's channels keeps data.
TEST_F(Gettlm, ReadFailuresEndTheLoad) {
    TlmRun full;
    full.pairs = 2;
    full.times = {{0, 10}};
    full.instruments = {4};
    full.channels = {TlmChannel("O3", {1, 2}).of(1), TlmChannel("NO2", {3, 4}).of(1).flagged({{1, 'E'}})};
    const auto records = full.records();
    // record 1 parms, 2 pairs, 3 times, 4 O3 parms, 5 O3 data, 6 NO2 parms, 7 NO2 data, 8 flags, 9 instrument
    ASSERT_EQ(records.size(), 9U);
    const struct {
        const char* what;
        std::size_t record;  // cut to a byte less than it holds
        std::string message;
        std::size_t keep = 0;  // or to this many bytes
    } cases[] = {
        {"run parameters", 0, "ERROR IN READING RUN PARMS"},
        {"the pair record", 1, "ERROR IN READING RUN PARMS"},
        {"a time record", 2, "ERROR IN READING TIMES"},
        {"the first channel's parameters", 3, "ERROR IN READING CHAN PARMS.  LAST CHANNEL =        "},
        {"a channel's data", 4, "ERROR IN READING CHAN DATA.  CHANNEL = O3      "},
        {"a later channel's parameters", 5, "ERROR IN READING CHAN PARMS.  LAST CHANNEL =O3      "},
        {"flags", 7, "ERROR IN READING FLAG DATA.  CHANNEL = NO2     "},
        {"instruments", 8, "ERROR IN READING INSTR DATA", 1},
    };
    ASSERT_EQ(loadRun(full, {"A %R O3;4 a", "B %R NO2;4 b"}), -1);
    ASSERT_EQ(ys(points(2)), (std::vector<float>{3, 4}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        auto cut = records;
        cut[c.record].resize(c.keep > 0 ? c.keep : cut[c.record].size() - 1);
        kivo::testing::writeBytes("RUN.TLM", testcodec::encodeRecords(cut));
        ASSERT_EQ(load({"T", "#NOWARN", "%R TELM RUN", "A %R O3;4 a", "B %R NO2;4 b"}), -1);
        EXPECT_EQ(console(), (Lines{c.message, "TELMUSK FILE = .\\RUN.TLM"}));
        EXPECT_EQ(state().data.FIRST(1), 0);
        EXPECT_EQ(state().data.FIRST(2), 0);
        EXPECT_FALSE(kivo::io::isOpen(chan::LOADFILE));
        // A file that ends before the record fails the same way.
        fresh();
        cut.resize(c.record);
        kivo::testing::writeBytes("RUN.TLM", testcodec::encodeRecords(cut));
        ASSERT_EQ(load({"T", "#NOWARN", "%R TELM RUN", "A %R O3;4 a", "B %R NO2;4 b"}), -1);
        EXPECT_EQ(console(), (Lines{c.message, "TELMUSK FILE = .\\RUN.TLM"}));
    }
    // A file that is no record file at all cannot be opened.
    fresh();
    writeLines("RUN.TLM", {"not a run"});
    ASSERT_EQ(load({"T", "%R TELM RUN", "A %R O3;4 a"}), -1);
    EXPECT_EQ(console(), (Lines{"File = .\\RUN.TLM does not exist."}));
}

TEST_F(Gettlm, RecordGroupTwoIsReadPast) {
    for (const std::int16_t format : {1, 2}) {
        SCOPED_TRACE(format);
        fresh();
        TlmRun r = oneChannel();
        r.formatCode = format;
        r.groupEntries = 3;
        r.pairs = 1;
        ASSERT_EQ(loadRun(r, {"A %R O3;0 a"}), -1);
        EXPECT_EQ(ys(points(1)), (std::vector<float>{1, 2, 3, 4}));
        // Cut short, it ends the program with the read-error report.
        fresh();
        auto records = r.records();
        records[1].pop_back();
        kivo::testing::writeBytes("RUN.TLM", testcodec::encodeRecords(records));
        EXPECT_EQ(load({"T", "%R TELM RUN", "A %R O3;0 a"}), kivo::kFaultExitCode);
    }
    fresh();
    TlmRun r = oneChannel();
    r.formatCode = 3;
    r.groupEntries = 1;
    ASSERT_EQ(loadRun(r, {"A %R O3;0 a"}), -1);
    EXPECT_EQ(console(), (Lines{"Unrecognized format code = " + i7(3), "TELMUSK FILE = .\\RUN.TLM"}));
    EXPECT_EQ(state().data.FIRST(1), 0);
    // Without record group 2 the code is not looked at.
    fresh();
    r.groupEntries = 0;
    ASSERT_EQ(loadRun(r, {"A %R O3;0 a"}), -1);
    EXPECT_EQ(ys(points(1)), (std::vector<float>{1, 2, 3, 4}));
}

// Counts and indices of the file that the tables cannot take: the load ends, the file closed,
// and no channel of the source keeps data.
TEST_F(Gettlm, CountsAndIndicesOutsideTheTables) {
    const std::string head = "TELMUSK run RUN cannot be processed.";
    const auto base = [] {
        TlmRun r;
        r.times = {{0, 10}};
        r.channels = {TlmChannel("O3", {1, 2}), TlmChannel("NO2", {3, 4})};
        return r;
    };
    struct Case {
        std::string what;
        testcodec::Bytes file;
        std::string line;  // the message's second line
    };
    std::vector<Case> cases;
    const auto add = [&](const char* what, const TlmRun& r, const std::string& line) {
        cases.push_back({what, r.bytes(), line});
    };
    {
        TlmRun r = base();
        r.times.assign(41, {0, 10});
        add("41 time channels", r, "INCREASE MAXTCH IN GETTLM TO " + i7(41));
    }
    {
        TlmRun r = base();
        r.times = {std::vector<std::int32_t>(401, 5)};
        r.channels[1].values.assign(401, 1.0F);
        add("401 times in a used time channel", r, "INCREASE MAXTLM IN GETTLM TO " + i7(401));
    }
    {
        TlmRun r = base();
        r.times[0] = std::vector<std::int32_t>(400, 5);
        r.timeCount = 30000;  // the record holds 400 of them
        add("a time count beyond the record", r, "INCREASE MAXTLM IN GETTLM TO " + i7(30000));
    }
    {
        TlmRun r = base();
        r.channels[1].flagCount = 4001;
        r.channels[1].flags.assign(4001, {1, 'E'});
        add("4001 flags", r, "BAD FLAG COUNT =" + i7(4001) + ".  CHANNEL = NO2     ");
    }
    {
        TlmRun r = base();
        r.channels[1].flagCount = -1;
        add("a negative flag count", r, "BAD FLAG COUNT =" + i7(-1) + ".  CHANNEL = NO2     ");
    }
    {
        TlmRun r = base();
        r.channels[1].timeChannel = 2;
        add("a time channel the run does not have", r, "BAD TIME CHANNEL =" + i7(2) + ".  CHANNEL = NO2     ");
    }
    {
        TlmRun r = base();
        r.channels[1].timeChannel = -1;
        add("a negative time channel", r, "BAD TIME CHANNEL =" + i7(-1) + ".  CHANNEL = NO2     ");
    }
    {
        TlmRun r = base();
        r.instruments = {4, 5};
        r.channels[1].inst = 3;
        add("an instrument the run does not have", r, "BAD INSTRUMENT INDEX =" + i7(3) + ".  CHANNEL = NO2     ");
    }
    {
        TlmRun r = base();
        r.instruments = {4, 5};
        r.channels[1].inst = -1;
        add("a negative instrument index", r, "BAD INSTRUMENT INDEX =" + i7(-1) + ".  CHANNEL = NO2     ");
    }
    {
        TlmRun r = base();
        r.timeCount = -3;
        add("a negative time count", r, "NEGATIVE TIME COUNT IN TIME CHANNEL" + i7(1));
    }
    for (const char* count : {"NT", "ND", "NI"}) {
        TlmRun r = base();
        (count[1] == 'T' ? r.NT : count[1] == 'D' ? r.ND : r.NI) = -2;
        add(count, r, "NEGATIVE COUNT IN RUN PARMS =" + i7(-2));
    }
    {
        TlmRun r = base();
        r.formatCode = 2;
        r.groupEntries = 1;
        auto records = r.records();
        records[1] = testcodec::Record().i2(1).i2(-4).bytes;
        cases.push_back({"a negative count in record group 2", testcodec::encodeRecords(records),
                         "NEGATIVE COUNT IN RECORD GROUP 2 =" + i7(-4)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        kivo::testing::writeBytes("RUN.TLM", c.file);
        ASSERT_EQ(load({"T", "#NOWARN", "%R TELM RUN", "A %R O3;0 a", "B %R NO2;0 b"}), -1);
        EXPECT_EQ(console(), (Lines{head, c.line}));
        EXPECT_EQ(state().data.FIRST(1), 0);
        EXPECT_EQ(state().data.FIRST(2), 0);
        EXPECT_FALSE(kivo::io::isOpen(chan::LOADFILE));
    }
}

TEST_F(Gettlm, TimeChannelsLongerThanTheTableLoadWhenNoChannelUsesThem) {
    TlmRun r;
    r.times = {std::vector<std::int32_t>(500, 1), {0, 10}};
    r.channels = {TlmChannel("O3", {1, 2}).on(2)};
    ASSERT_EQ(loadRun(r, {"A %R O3;0 a"}), -1);
    EXPECT_EQ(ys(points(1)), (std::vector<float>{1, 2}));
    EXPECT_TRUE(console().empty());
}

TEST_F(Gettlm, Limits) {
    // 51 requests of one run.
    Lines many;
    for (int k = 1; k <= 51; ++k) many.push_back("A %R O3;0 c" + std::to_string(k));
    ASSERT_EQ(loadRun(oneChannel(), many), -1);
    EXPECT_EQ(console(), (Lines{"Too many TELMUSK channels for run RUN", "INCREASE MAXCHS IN GETTLM"}));
    EXPECT_EQ(state().data.NDAT, 0);
    // 50 requests leave no room for a duplicate.
    fresh();
    many.pop_back();
    TlmRun twice = oneChannel();
    twice.channels.push_back(twice.channels[0]);
    EXPECT_EQ(loadRun(twice, many), kExitInputStop);
    EXPECT_EQ(console(), (Lines{"Too many duplicate TELMUSK channels for run RUN"}));
    EXPECT_EQ(stop_->text, "INCREASE MAXCHS IN GETTLM");
    EXPECT_EQ(stop_->where, kivo::StopText::ErrorOutput);
    // Duplicates' channels beyond the 400 plot channels.
    fresh();
    Lines full;
    for (int k = 1; k <= 399; ++k) full.push_back("A +legend " + std::to_string(k));
    full.push_back("A %R O3;0 last");
    EXPECT_EQ(loadRun(twice, full), kExitInputStop);
    EXPECT_EQ(console(), (Lines{"Can't add duplicate channels in TELMUSK run RUN"}));
    EXPECT_EQ(stop_->text, "INCREASE MXCHAN");
    // The 4001st point of the table.
    fresh();
    TlmRun big;
    big.times = {std::vector<std::int32_t>(400, 1)};
    for (int k = 1; k <= 11; ++k) big.channels.push_back(TlmChannel("C" + std::to_string(k), std::vector<float>(400, 1.0F)));
    Lines eleven;
    for (int k = 1; k <= 11; ++k) eleven.push_back("A %R C" + std::to_string(k) + ";0 c");
    EXPECT_EQ(loadRun(big, eleven), kExitInputStop);
    EXPECT_EQ(stop_->text, "INCREASE MAXDAT");
    EXPECT_EQ(stop_->where, kivo::StopText::ErrorOutput);
    EXPECT_EQ(state().data.NDAT, MAXDAT);
    // TEND needs room for both of its points: 3999 are taken.
    fresh();
    TlmRun ended;
    ended.end = 100;
    ended.times = {std::vector<std::int32_t>(400, 1), std::vector<std::int32_t>(399, 1)};
    Lines ten;
    for (int k = 1; k <= 10; ++k) {
        ended.channels.push_back(TlmChannel("C" + std::to_string(k), std::vector<float>(k == 10 ? 399 : 400, 1.0F))
                                     .on(static_cast<std::int16_t>(k == 10 ? 2 : 1)));
        ten.push_back("A %R C" + std::to_string(k) + ";0 c");
    }
    ten.push_back("2 %R TEND;0 end");
    EXPECT_EQ(loadRun(ended, ten), kExitInputStop);
    EXPECT_EQ(stop_->text, "INCREASE MAXDAT");
    EXPECT_EQ(state().data.NDAT, MAXDAT - 1);
}

}  // namespace
}  // namespace krt::testing
