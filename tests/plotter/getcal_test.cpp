// Tests of GETCAL: requests by number, relative to CALC.PRM, through calc list files; directories
// from MODELING.PRM; calc data files and collection entries; channel matching, factors, the
// spaced blocks and their compaction; every message and limit.
#include "plotter_rig.hpp"

#include <filesystem>

#include "../support/record_codec.hpp"

namespace krt::testing {
namespace {

namespace fs = std::filesystem;
using kivo::testing::writeBytes;
using testcodec::Bytes;
using testcodec::calcDataFile;
using testcodec::Record;

// Marks the absent error values in the expected points; loaded calc channels have none.
constexpr float U = UNDEF;

// The title of the calc data files written here.
const char* const kTitle = "CALC TITLE";

// A calc of one channel O3 whose single value tells which file was loaded.
void taggedCalc(const std::string& name, float tag) {
    // The number stored in the file is 1 whatever the file is called, so a loaded value identifies
    // the file by its tag alone. The single record is time 0 and the tag.
    writeBytes(name, calcDataFile(1, kTitle, {"O3"}, {{0.0F, tag}}));
}

// One entry of a calc collection file: head, label, count, names, records, and an end record.
Bytes collectionEntry(const std::vector<std::string>& names, const std::vector<std::vector<float>>& rows,
                      bool endRecord) {
    // Builds plain bytes without the record framing of a calc data file, so entries can be joined
    // end to end and addressed by byte position. The widths are fixed: 8 for the head, 96 for the
    // label, a 2-byte count, 16 for each name.
    Record e;
    e.text("ENTRY", 8).text("LABEL", 96).i2(static_cast<std::int16_t>(names.size()));
    for (const std::string& n : names) e.text(n, 16);
    for (const auto& row : rows)
        for (const float v : row) e.r4(v);
    // The end record is marked by its hugely negative time and is as long as a data record, one
    // value for each name. Without it the entry has to be the last in its file.
    if (endRecord) {
        e.r4(-2.0E10F);
        for (std::size_t k = 0; k < names.size(); ++k) e.r4(0.0F);
    }
    return e.bytes;
}

// Fixture for sources that are loaded as well as read. GETCAL keeps the directories from
// MODELING.PRM for the whole run, apart from the plot state, so that memory is reset before and
// after each test; otherwise the directories of one test would decide where the next one looks.
class Getcal : public PlotterTest {
protected:
    void SetUp() override {
        PlotterTest::SetUp();
        resetGetcal();
    }
    void TearDown() override {
        resetGetcal();
        PlotterTest::TearDown();
    }

    // One source with the request word and one channel O3 of it.
    int loadO3(const std::string& request, const Lines& header = {}) {
        // The source line has to come before the channel that refers to it, and the header lines
        // before both. The request is pasted in as it stands, so a test controls the complete word
        // after CALC.
        Lines spec{"T"};
        spec.insert(spec.end(), header.begin(), header.end());
        spec.insert(spec.end(), {"%C CALC " + request, "A %C O3"});
        return load(spec);
    }
    // The Y values of plot channel 1 (empty when it was not loaded).
    static std::vector<float> loadedY(int ch = 1) {
        std::vector<float> y;
        // A reference that was not loaded keeps a FIRST below 1, which is no row of the table, so
        // its points must not be asked for.
        if (state().data.FIRST(ch) < 1) return y;
        for (const Point& p : points(ch)) y.push_back(p[1]);
        return y;
    }
};

// A request is a calc number ("#7"), a number counted back from the last calc ("#0", "#-1"), or a
// run name, looked up in the default list or in the list named after ";". Failed requests leave
// the channel without points and the return code at -1: the plot goes on without them.
TEST_F(Getcal, RequestsByNumberAndThroughCalcLists) {
    struct Case {
        const char* what;
        std::string request;
        std::vector<float> y;  // the tag of the calc loaded
        Lines console;
    };
    fs::create_directories("MYLIST");
    fs::create_directories("CALCS");
    fs::create_directories("SUB");
    // Pads the number to the four digits of a calc file name, so 7 gives CALC0007.CDT. The padding
    // is 4 minus the digit count, so numbers here may not exceed four digits.
    for (const int n : {1, 3, 7, 11, 12, 1234})
        taggedCalc("CALC" + std::string(4 - std::to_string(n).size(), '0') + std::to_string(n) + ".CDT", static_cast<float>(n));
    // The hundreds of a tag give the folder and the rest the calc number: 103 is calc 3 in MYLIST,
    // 203 calc 3 in CALCS, 307 calc 7 in SUB. The copy in CALCS must not be loaded: a run of the
    // default list is looked for in the current directory.
    taggedCalc("MYLIST/CALC0003.CDT", 103);
    taggedCalc("MYLIST/CALC0007.CDT", 107);
    taggedCalc("CALCS/CALC0003.CDT", 203);
    taggedCalc("SUB/CALC0007.CDT", 307);
    // Calc 12 is the last one, so "#0" is 12, "#-1" is 11 and "#-15" comes to 12 - 15 = -3, the
    // number in the expected message.
    writeLines("CALC.PRM", {"   12"});
    // Calc 3 exists in MYLIST and in the current directory, calc 11 only in the latter, so the two
    // runs show both steps of the search. Lines above the lone point are not runs.
    writeLines("MYLIST.EXT", {"Created by INT: 01/02/03 (04:05)", ".", "3  1", "RUN1    3", "ONLYTOP 11"});
    // The run name takes the first eight columns and the number follows, which is why ABCDEFGH1234
    // is run ABCDEFGH with calc 1234. "AB" must match as a whole name: ABC and AB1234 are there to
    // catch a match by prefix. A LOC= line holds for the runs below it until the next one. "RUN1
    // x" above the point must be ignored.
    writeLines("CALCS.EXT", {"header", "RUN1 x", ".", "3  1", "RUN1    3", "AB  12", "ABC 1", "AB1234", "ABCDEFGH1234",
                             "TWICE   7", "TWICE   x", "AGAIN   x", "AGAIN   7", "NEG    -2", "BIG    12345",
                             "LOC=*SUB\\", "SUBRUN  7", "LOC=MYLIST\\", "LISTRUN 7"});
    // There is no lone point here, so RUN1 is not found although its line is present.
    writeLines("EMPTY.EXT", {"no point line", "RUN1 3"});
    // When a name occurs twice, the last line counts even if its number does not read: TWICE ends
    // as not found, while AGAIN, with the lines the other way round, gives calc 7.
    const Case cases[] = {
        {"a calc number", "#7", {7}, {}},
        {"the last calc", "#0", {12}, {}},
        {"the one before", "#-1", {11}, {}},
        {"before the first calc", "#-15", {}, {"No such calc# (     -3) for calc #-15"}},
        {"five digits name no calc", "#12345", {}, {"Bad calc no = 12345"}},
        {"digits that do not read", "#12x", {}, {"Bad calc no = 12x"}},
        {"a number after the run name", "X;#7", {7}, {}},
        {"a named list: its folder first", "RUN1;MYLIST", {103}, {}},
        {"a named list: then the current directory", "ONLYTOP;MYLIST", {11}, {}},
        {"a list made by the integration program: run 3 is calc 1", "3;MYLIST", {1}, {}},
        {"the default list: the current directory only", "RUN1", {3}, {}},
        {"a short name with blanks after it", "AB", {12}, {}},
        {"an 8-character name with the number right after it", "ABCDEFGH", {1234}, {}},
        {"the last line decides", "TWICE", {}, {"Run TWICE  not found in file = .\\CALCS.EXT"}},
        {"the last line decides, found", "AGAIN", {7}, {}},
        {"a negative number", "NEG", {}, {"No such calc# (     -2) for calc NEG"}},
        {"a list number of five digits", "BIG", {}, {"Bad calc no = 12345"}},
        {"LOC=* is below the calc directory", "SUBRUN", {307}, {}},
        {"LOC= as it stands", "LISTRUN", {107}, {}},
        {"a run not in the list", "NONE", {}, {"Run NONE  not found in file = .\\CALCS.EXT"}},
        {"a list without its point line holds no runs", "RUN1;EMPTY", {}, {"Run RUN1  not found in file = .\\EMPTY.EXT"}},
        {"a list that does not exist", "RUN1;NOPE", {},
         {"Error opening file = .\\NOPE.EXT for Calc RUN1;NOPE", "Calc file = .\\NOPE.EXT; Calc ID = RUN1;NOPE"}},
        {"a calc file that does not exist", "#9", {},
         {"Error opening file = .\\CALC0009.CDT for Calc #9", "Calc file = .\\CALC0009.CDT; Calc ID = #9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        // On failure the text of a stop is printed, if there was one, to tell an unexpected stop
        // from a wrong value.
        EXPECT_EQ(loadO3(c.request), -1) << (stop_ ? stop_->text : "");
        EXPECT_EQ(loadedY(), c.y);
        EXPECT_EQ(console(), c.console);
    }
}

TEST_F(Getcal, WarningsOffKeepsOnlyTheFailuresThatAlwaysShow) {
    taggedCalc("CALC0001.CDT", 1);
    writeLines("CALC.PRM", {"    1"});
    // Four different failures that #NOWARN silences: a calc file that is absent, a number before
    // the first calc (1 - 5 = -4), and runs that cannot be resolved through the default list or a
    // named one.
    for (const char* request : {"#9", "#-5", "NONE", "RUN1;NOPE"}) {
        SCOPED_TRACE(request);
        fresh();
        EXPECT_EQ(loadO3(request, {"#NOWARN"}), -1);
        EXPECT_TRUE(console().empty());
    }
    fresh();
    // A number that cannot be read is reported even with #NOWARN.
    EXPECT_EQ(loadO3("#1x", {"#NOWARN"}), -1);
    EXPECT_EQ(console(), Lines{"Bad calc no = 1x"});
}

TEST_F(Getcal, CalcPrm) {
    // The calc itself exists, so what goes wrong below is due to CALC.PRM alone.
    taggedCalc("CALC0001.CDT", 1);
    struct Case {
        const char* what;
        const char* content;  // nullptr: no CALC.PRM
        int code;
        Lines console;
    };
    // A missing or empty CALC.PRM only loses the source, and the run goes on with -1. Content that
    // is not an integer ends the run with the fault code and puts nothing on the console.
    const Case cases[] = {
        {"missing", nullptr, -1, {"Error opening file = .\\CALC.PRM for Calc #0", "Calc file = .\\CALC.PRM; Calc ID = #0"}},
        {"empty: nothing stored yet", "", -1, {"No calc number in file = .\\CALC.PRM for Calc #0"}},
        {"not an integer", "abc\r\n", kivo::kFaultExitCode, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        // Removed first, so that the case without the file does not find one left from before. An
        // empty string still writes a file, of zero length, which is a different case from a
        // missing one.
        fs::remove("CALC.PRM");
        if (c.content != nullptr) writeBytes("CALC.PRM", Bytes(c.content, c.content + std::string_view(c.content).size()));
        EXPECT_EQ(loadO3("#0"), c.code);
        EXPECT_EQ(console(), c.console);
        EXPECT_EQ(state().data.NDAT, 0);
    }
}

TEST_F(Getcal, DirectoriesFromModelingPrmOnTheFirstCall) {
    fs::create_directories("calcs");
    fs::create_directories("lists");
    // The same calc number lies in two places with different tags, 5 in calcs and 50 in the
    // current directory, so the value loaded tells which directory was used.
    taggedCalc("calcs/CALC0005.CDT", 5);
    taggedCalc("CALC0005.CDT", 50);
    writeLines("calcs/CALC.PRM", {"5"});
    writeLines("lists/L.EXT", {".", "R 5"});
    // Of two CAL= lines the later one holds. The keyword MOD= has no effect on what is loaded
    // here.
    writeLines("MODELING.PRM", {"MOD=models/", "CAL=wrong/", "CAL=calcs/", "EXT=lists/"});
    // Source A needs CALC.PRM from the calc directory to resolve "#0"; source B takes its list
    // from the EXT= directory and the calc file again from the CAL= directory.
    EXPECT_EQ(load({"T", "%A CALC #0", "%B CALC R;L", "A %A O3", "B %B O3"}), -1);
    EXPECT_EQ(loadedY(1), std::vector<float>{5});
    EXPECT_EQ(loadedY(2), std::vector<float>{5});
    EXPECT_TRUE(console().empty());
    // Read once per run: a changed MODELING.PRM is not seen again.
    writeLines("MODELING.PRM", {"CAL= "});
    // fresh() clears the plot state but not the directories that GETCAL remembers, so the tag is
    // still 5. Only the reset further down makes it read MODELING.PRM again.
    fresh();
    EXPECT_EQ(loadO3("#5"), -1);
    EXPECT_EQ(loadedY(), std::vector<float>{5});
    // A new run: a blank value is the current directory.
    resetGetcal();
    fresh();
    EXPECT_EQ(loadO3("#5"), -1);
    EXPECT_EQ(loadedY(), std::vector<float>{50});
}

TEST_F(Getcal, ModelingPrmThatCannotBeReadOrCreatedGivesTheDefaults) {
    fs::create_directories("MODELING.PRM");  // a name that can be neither opened nor created as a file
    taggedCalc("CALC0002.CDT", 2);
    // The defaults are the current directory: the calc written there is found, and the unusable
    // name causes no message.
    EXPECT_EQ(loadO3("#2"), -1);
    EXPECT_EQ(loadedY(), std::vector<float>{2});
    EXPECT_TRUE(console().empty());
}

TEST_F(Getcal, ModelingPrmIsCreatedWhenMissing) {
    taggedCalc("CALC0002.CDT", 2);
    EXPECT_EQ(loadO3("#2"), -1);
    EXPECT_TRUE(fs::exists("MODELING.PRM"));
    // The file is created empty, which has the same effect as naming no directories.
    EXPECT_EQ(fs::file_size("MODELING.PRM"), 0U);
}

TEST_F(Getcal, ChannelsFactorsAndTheCompactedBlocks) {
    // Three channels of which two are used, in the order of the specification, not of the file.
    writeBytes("CALC0004.CDT",
               calcDataFile(4, kTitle, {"NO", "NO2", "O3"},
                            {{0.0F, 0.5F, 2.0F, 0.0F}, {10.0F, 0.25F, 4.0F, 0.5F}, {20.0F, 0.125F, 6.0F, 0.75F},
                             {-2.0E10F, 9, 9, 9}, {30.0F, 1, 1, 1}}));
    // Channel A is inline and takes row 1, so the loaded blocks must be placed behind existing
    // data. B and F both refer to O3: one calc channel may serve several plot channels, each with
    // its own factor. G asks for "no", which does not match NO, as case counts.
    EXPECT_EQ(load({"T", "#XFAC 2", "#YFAC 10", "%C CALC #4", "A a", "1 1", "", "B %C O3 ozone", "C %C NOX missing",
                    "D %C NO2 #REL relative", "E %C NO #FAC -1 negated", "F %C O3 #REL first value zero",
                    "G %C no lower case"}),
              -1);
    const PlotDataTable& d = state().data;
    // One inline point and four matched references of three time points each make 13. The record
    // with the hugely negative time ends the data, so the record at time 30 behind it is not read.
    EXPECT_EQ(d.NDAT, 1 + 4 * 3);
    // X = time x XFAC; Y = factor x value x YFAC; no error values.
    EXPECT_EQ(points(2), (std::vector<Point>{{0, 0, U, U}, {20, 5, U, U}, {40, 7.5F, U, U}}));
    // #REL divides by the first value, 2 here: 4 / 2 x 10 = 20 at the second time.
    EXPECT_EQ(points(4), (std::vector<Point>{{0, 10, U, U}, {20, 20, U, U}, {40, 30, U, U}}));   // NO2 / 2
    EXPECT_EQ(points(5), (std::vector<Point>{{0, -5, U, U}, {20, -2.5F, U, U}, {40, -1.25F, U, U}}));
    EXPECT_EQ(points(6), (std::vector<Point>{{0, 0, U, U}, {20, 5, U, U}, {40, 7.5F, U, U}}));  // first value 0: factor 1
    // With NDAT at 13, the first loaded block starting at row 2 and the last one ending at row 13
    // leave no gaps for the two names that were not found.
    EXPECT_EQ(d.FIRST(2), 2);
    EXPECT_EQ(d.LAST(6), 13);
    // Names not in the calc keep what the reader gave them, and are consumed all the same.
    EXPECT_EQ(d.FIRST(3), -1);
    EXPECT_EQ(d.FIRST(7), -1);
    // A source of 0 marks a source channel as dealt with, whether or not its name was on the calc.
    for (int k = 1; k <= state().sourceChannels.NDCHN; ++k) EXPECT_EQ(state().sourceChannels.DSRC(k), 0);
    EXPECT_EQ(console(), (Lines{"Name = NOX not on calc #4", "Name = no not on calc #4"}));
}

// Calc files that open but yield no points, or do not open at all. In each case the plot
// continues, the reference keeps the FIRST of -1 that the reader gave it, and the file is closed
// again.
TEST_F(Getcal, FilesThatGiveNothing) {
    struct Case {
        const char* what;
        Bytes file;
        Lines console;
    };
    const Bytes noRecords = testcodec::encodeRecords({});
    // The label record has 50 characters where 96 are needed, so reading gets past the header and
    // fails at the label.
    const Bytes shortLabel =
        testcodec::encodeRecords({Record().i2(1).i2(7).bytes, Record().text("TITLE", 50).bytes});
    const Bytes negativeCount = testcodec::encodeRecords(
        {Record().i2(1).i2(7).bytes, Record().text("T", 96).bytes, Record().i2(-1).text("O3", 16).bytes});
    // The count says two names but only one 16-character name follows; the record ends too early.
    const Bytes shortNames = testcodec::encodeRecords(
        {Record().i2(1).i2(7).bytes, Record().text("T", 96).bytes, Record().i2(2).text("O3", 16).bytes});
    const Lines where{"Calc file = .\\CALC0007.CDT; Calc ID = #7"};
    // Puts the message of the failed step in front of the common line that names the file and the
    // request.
    const auto with = [](const char* first, const Lines& rest) {
        Lines l{first};
        l.insert(l.end(), rest.begin(), rest.end());
        return l;
    };
    // The end record does not need one exact time: -1.5E10 ends the data here as -2.0E10 does
    // elsewhere. A file that ends at once and a file with nothing but an end record give the same
    // message.
    const Case cases[] = {
        {"no record 1", noRecords, with("ERROR IN READING HEADER DATA", where)},
        {"a short label", shortLabel, with("ERROR IN READING LABEL", where)},
        {"a negative channel count", negativeCount, with("ERROR IN READING NAMES", where)},
        {"fewer names than counted", shortNames, with("ERROR IN READING NAMES", where)},
        {"no data record", calcDataFile(7, kTitle, {"O3"}, {}), {"No data in file for calc #7"}},
        {"only the end record", calcDataFile(7, kTitle, {"O3"}, {{-1.5E10F, 1}}), {"No data in file for calc #7"}},
        {"no channel asked for is in the calc", calcDataFile(7, kTitle, {"NO"}, {{0, 1}}),
         {"Name = O3 not on calc #7", "No references to calc #7"}},
        {"a text file", Bytes{'1', '\r', '\n'},
         {"Error opening file = .\\CALC0007.CDT for Calc #7", "Calc file = .\\CALC0007.CDT; Calc ID = #7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        writeBytes("CALC0007.CDT", c.file);
        EXPECT_EQ(loadO3("#7"), -1);
        EXPECT_EQ(state().data.NDAT, 0);
        EXPECT_EQ(state().data.FIRST(1), -1);
        EXPECT_EQ(console(), c.console);
        // Checked for every case, because the channel must be free for the next calc whichever way
        // the load ended.
        EXPECT_FALSE(kivo::io::isOpen(chan::LOADFILE));
    }
}

TEST_F(Getcal, CalcsOfManyChannels) {
    std::vector<std::string> names;
    std::vector<float> row{0.0F};
    for (int i = 1; i <= 301; ++i) {
        // The value of each channel equals its number, so a loaded value shows which column was
        // taken. The row has one more element than there are names, for the time in front.
        names.push_back("S" + std::to_string(i));
        row.push_back(static_cast<float>(i));
    }
    // 300 channels is the most a calc may have; its last one loads.
    writeBytes("CALC0001.CDT", calcDataFile(1, kTitle, std::vector<std::string>(names.begin(), names.end() - 1),
                                            {std::vector<float>(row.begin(), row.end() - 1)}));
    // One more (a calc stored with its integrated rates) skips that source, not the plot.
    writeBytes("CALC0002.CDT", calcDataFile(2, kTitle, names, {row}));
    // The calc that is too large comes first, so that loading the second one shows the plot went
    // on after the refusal.
    EXPECT_EQ(load({"T", "%A CALC #2", "%B CALC #1", "A %A S1", "B %B S300"}), -1);
    EXPECT_EQ(console(), (Lines{"Too many channels for calc #2", "INCREASE MAXCCH IN GETCAL"}));
    EXPECT_EQ(state().data.FIRST(1), -1);
    EXPECT_EQ(points(2), (std::vector<Point>{{0, 300, U, U}}));
}

// All 51 channels of the calc are used. That is far below the 300 a calc may have, so the limit on
// used channels is the one that is met.
TEST_F(Getcal, MoreThanFiftyUsedChannels) {
    std::vector<std::string> names;
    std::vector<float> row{0.0F};
    Lines spec{"T", "%C CALC #1"};
    for (int i = 1; i <= 51; ++i) {
        names.push_back("S" + std::to_string(i));
        row.push_back(1.0F);
        spec.push_back("A %C S" + std::to_string(i));
    }
    writeBytes("CALC0001.CDT", calcDataFile(1, kTitle, names, {row}));
    EXPECT_EQ(load(spec), -1);
    EXPECT_EQ(console(), (Lines{"Too many calc channels to use from calc #1", "INCREASE MAXCHS IN GETCAL"}));
    // The whole source is dropped; the first fifty channels are not loaded either.
    EXPECT_EQ(state().data.NDAT, 0);
    EXPECT_FALSE(kivo::io::isOpen(chan::LOADFILE));
}

TEST_F(Getcal, RoomInThePlotDataTable) {
    // 3000 inline points leave 1000, which hold 333 time points of three channels.
    Lines spec{"T", "%C CALC #1", "A inline"};
    // Each line stores one point. The blank line added after them is needed to end the block, or
    // the references would be read as data.
    for (int i = 0; i < 3000; ++i) spec.push_back("1 1");
    spec.insert(spec.end(), {"", "B %C A", "C %C B", "D %C C"});
    // 333 x 3 = 999 points fit into the 1000 free rows and bring NDAT to 3999; 334 x 3 = 1002 do
    // not.
    for (const int records : {333, 334}) {
        SCOPED_TRACE(records);
        fresh();
        std::vector<std::vector<float>> rows;
        for (int p = 1; p <= records; ++p) rows.push_back({static_cast<float>(p), 1.0F, 2.0F, 3.0F});
        writeBytes("CALC0001.CDT", calcDataFile(1, kTitle, {"A", "B", "C"}, rows));
        const int code = load(spec);
        if (records == 333) {
            EXPECT_EQ(code, -1);
            EXPECT_EQ(state().data.NDAT, 3999);
            // The last point of the last channel and the first point of the middle one: values 3
            // and 2 show that the blocks kept their channels when they were moved together.
            EXPECT_EQ(points(4).back(), (Point{333, 3, U, U}));
            EXPECT_EQ(points(3).front(), (Point{1, 2, U, U}));
        } else {
            // Unlike the limits on channels, a full table stops the run instead of skipping the
            // source, and the calc file is closed before the stop.
            EXPECT_EQ(code, kExitInputStop);
            EXPECT_EQ(console(), (Lines{"Can't read all time data for calc #1", "INCREASE MAXDAT"}));
            EXPECT_FALSE(kivo::io::isOpen(chan::LOADFILE));
        }
    }
}

// Calc numbers whose bytes are the record file's escape and end bytes.
TEST_F(Getcal, CalcNumbersWrittenWithEscapes) {
    // The number is stored in the file as well as used in its name, so reading record 1 has to
    // undo the escapes. Three digits after "CALC0" give the four-digit name.
    for (const int n : {252, 253, 254}) {
        SCOPED_TRACE(n);
        fresh();
        writeBytes("CALC0" + std::to_string(n) + ".CDT",
                   calcDataFile(n, kTitle, {"O3"}, {{0.0F, static_cast<float>(n)}}));
        EXPECT_EQ(loadO3("#" + std::to_string(n)), -1);
        EXPECT_EQ(loadedY(), std::vector<float>{static_cast<float>(n)});
    }
}

// Entries are found by their position in the collection file and may have different channels and
// lengths. Under a CDL line the number after a run name is such a position instead of a calc
// number.
TEST_F(Getcal, CollectionEntries) {
    // O3 is the second channel of the first entry and the only one of the second, so the column
    // has to be found from the names of each entry.
    const Bytes first = collectionEntry({"NO", "O3"}, {{0, 1, 2}, {5, 3, 4}}, true);
    const Bytes second = collectionEntry({"O3"}, {{0, 10}, {5, 20}, {10, 30}}, false);  // ends with the file
    Bytes file = first;
    file.insert(file.end(), second.begin(), second.end());
    fs::create_directories("cdl");
    writeBytes("cdl/RUNS.CDL", file);
    writeBytes("L.CDL", second);
    taggedCalc("CALC0007.CDT", 7);
    // Positions count bytes from 1, so the second entry starts one past the size of the first.
    const std::string secondAt = std::to_string(first.size() + 1);
    // A CDL= line holds for the runs below it; its name is given without the extension. "CDL "
    // alone switches to L.CDL beside the list, and "NOCDL " returns to calc numbers, which makes
    // the later "E7 7" calc 7. E6 points far beyond the end of the file, so already the header
    // cannot be read.
    writeLines("L.EXT", {".", "CDL=cdl\\RUNS", "E1 1", "E2 " + secondAt, "E3 1", "E3 0", "E4 x", "CDL ", "E5 1",
                         "CDL=cdl\\RUNS", "E6 999999", "E7 1", "NOCDL ", "E7 7", "CDL=MISSING", "E8 1"});
    struct Case {
        const char* run;
        std::vector<float> y;
        Lines console;
    };
    const Case cases[] = {
        {"E1", {2, 4}, {}},
        {"E2", {10, 20, 30}, {}},
        {"E3", {2, 4}, {}},  // a position of 0 is passed over
        {"E4", {}, {"Run E4  not found in file = .\\L.EXT"}},
        {"E5", {10, 20, 30}, {}},  // "CDL ": the list's own collection file
        {"E6", {}, {"ERROR IN READING HEADER DATA", "Calc file = cdl\\RUNS.CDL; Calc ID = E6;L"}},
        {"E7", {7}, {}},
        {"E8", {}, {"Error opening file = MISSING.CDL for Calc E8;L", "Calc file = MISSING.CDL; Calc ID = E8;L"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        fresh();
        EXPECT_EQ(loadO3(std::string(c.run) + ";L"), -1);
        EXPECT_EQ(loadedY(), c.y);
        EXPECT_EQ(console(), c.console);
    }
    // Times and the first channel's X: each record of an entry is a time and its values.
    fresh();
    // E1 is loaded once more to look at the times too: 0 and 5 come out as X, so the time is the
    // first number of a record and not a channel value.
    EXPECT_EQ(loadO3("E1;L"), -1);
    EXPECT_EQ(points(1), (std::vector<Point>{{0, 2, U, U}, {5, 4, U, U}}));
}

TEST_F(Getcal, BrokenCollectionEntries) {
    Record negative;
    negative.text("ENTRY", 8).text("LABEL", 96).i2(-3);
    Record shortLabel;
    // The label has only 40 of its 96 characters, and the entry ends there.
    shortLabel.text("ENTRY", 8).text("LABEL", 40);
    Record tooMany;
    // No names follow the count, yet the expected message is the one about too many channels: the
    // count is checked before the names are read.
    tooMany.text("ENTRY", 8).text("LABEL", 96).i2(301);
    const struct {
        Bytes bytes;
        Lines console;
    } cases[] = {
        {negative.bytes, {"ERROR IN READING NAMES", "Calc file = .\\L.CDL; Calc ID = E;L"}},
        {shortLabel.bytes, {"ERROR IN READING LABEL", "Calc file = .\\L.CDL; Calc ID = E;L"}},
        {tooMany.bytes, {"Too many channels for calc E;L", "INCREASE MAXCCH IN GETCAL"}},
    };
    // "CDL " selects L.CDL and position 1 is its first byte, so each case only has to replace that
    // one file.
    writeLines("L.EXT", {".", "CDL ", "E 1"});
    for (const auto& c : cases) {
        fresh();
        writeBytes("L.CDL", c.bytes);
        EXPECT_EQ(loadO3("E;L"), -1);
        EXPECT_EQ(console(), c.console);
        EXPECT_EQ(state().data.NDAT, 0);
    }
}

}  // namespace
}  // namespace krt::testing
