// Tests of RDVCO in process: the text of a ".VARYCO" block (and a ".GETALO" source written here
// from the calc data file format) into segment records, read back with the tests' record codec.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "driver_rig.hpp"

namespace kivo::testing {
namespace {

constexpr float END = 1.0E30F;

// One segment: its end time and (A, B) per quantity.
struct Segment {
    float tnext = 0.0F;
    std::vector<float> a, b;
};

class Rdvco : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        model(state());
    }

    // Species: constant M, H2O and LONGCONSTNAME (too long a name for a table); active A, B, C.
    // Coefficients: DIL, SSL, TEMP (the temperature), LIGHT, H (the growth quantity), RG (its
    // relative slope), and the aloft values AA, AB, AC of the three active species.
    static void model(ProgramState& ps) {
        ModelData& md = ps.model;
        speciesClasses(ps, 3, 0, 0, 3, 0);
        const char* species[] = {"M", "H2O", "LONGCONSTNAME", "A", "B", "C"};
        for (int i = 1; i <= 6; ++i) ps.names.SPNAME(i) = species[i - 1];
        md.NCOEF = 9;
        const char* coefs[] = {"DIL", "SSL", "TEMP", "LIGHT", "H", "RG", "AA", "AB", "AC"};
        for (int i = 1; i <= 9; ++i) ps.names.COEFNM(i) = coefs[i - 1];
        md.ITEMP = 3;
        md.IGROWQ = 5;
        md.IGROWR = 6;
        md.INDVA = 7;
        md.ALOFTCALC = -9999;
        ps.run.T0 = 0.0F;
    }

    // Coefficients Q1 to Qn after the model's own, for tables of as many quantities.
    static void moreCoefficients(int n) {
        ProgramState& ps = state();
        for (int k = 1; k <= n; ++k) ps.names.COEFNM(ps.model.NCOEF + k).assign("Q" + std::to_string(k));
        ps.model.NCOEF = static_cast<std::int16_t>(ps.model.NCOEF + n);
    }

    // Header and two points of one table for each of Q1 to Qn.
    static Lines manyTables(int n) {
        Lines text;
        for (int k = 1; k <= n; ++k) text.insert(text.end(), {"L#Q" + std::to_string(k), "0 1", "1 2"});
        return text;
    }

    // The block's text in VCO.TMP, open on channel 11 as the block reader leaves it.
    static void tables(const Lines& lines) {
        ASSERT_TRUE(io::openText(11, "VCO.TMP", io::TextOpen::CreateOrReplace));
        for (const auto& l : lines) io::text(11).writeRecord(l);
    }

    // The segment file's records, read from the disk.
    static std::vector<Segment> segments() {
        std::vector<Segment> out;
        for (const Bytes& r : fileRecords("VCO.TMP")) {
            const std::vector<float> v = testcodec::realsOf(r);
            EXPECT_EQ(r.size(), 4 + 8 * static_cast<std::size_t>(state().model.NVCO)) << "record layout";
            Segment s{v.at(0), {}, {}};
            for (std::size_t k = 1; k + 1 < v.size(); k += 2) {
                s.a.push_back(v[k]);
                s.b.push_back(v[k + 1]);
            }
            out.push_back(s);
        }
        return out;
    }

    // Quantity q's value at time t by the segments: each holds from the end of the one before.
    static float valueAt(const std::vector<Segment>& segs, int q, float t) {
        for (const Segment& s : segs) {
            if (t < s.tnext) return s.a.at(static_cast<std::size_t>(q - 1)) + s.b.at(static_cast<std::size_t>(q - 1)) * t;
        }
        ADD_FAILURE() << "no segment holds t = " << t;
        return 0.0F;
    }

    static std::vector<float> ends(const std::vector<Segment>& segs) {
        std::vector<float> t;
        for (const Segment& s : segs) t.push_back(s.tnext);
        return t;
    }

    // A listing line, its trailing blanks aside.
    static bool has(const Lines& lines, const std::string& text) {
        return std::ranges::any_of(lines, [&](const std::string& l) { return l.substr(0, l.find_last_not_of(' ') + 1) == text; });
    }

    static void storedCalc(int calcNo, const std::vector<std::string>& channels,
                           const std::vector<std::vector<float>>& records) {
        writeStoredCalc("CALC" + std::to_string(calcNo + 10000).substr(1) + ".CDT", calcNo, channels, records);
    }
};

// The linear table (0, 1), (60, 3): three records, the value 2 at t = 30.
TEST_F(Rdvco, LinearTableGivesItsThreeSegments) {
    ProgramState& ps = state();
    tables({"L#DIL", "0 1", "60 3"});
    ps.run.NEWVCO = true;
    RDVCO();
    EXPECT_FALSE(ps.run.NEWVCO);
    ASSERT_EQ(ps.model.NVCO, 1);
    EXPECT_EQ(ps.model.IVCO(1), 1);
    const std::vector<Segment> s = segments();
    ASSERT_EQ(s.size(), 3U);
    EXPECT_EQ(ends(s), (std::vector<float>{0.0F, 60.0F, END}));
    EXPECT_EQ(s[0].a[0], 1.0F);
    EXPECT_EQ(s[0].b[0], 0.0F);
    EXPECT_FLOAT_EQ(s[1].b[0], 1.0F / 30.0F);
    EXPECT_FLOAT_EQ(s[1].a[0], 1.0F);
    EXPECT_EQ(s[2].a[0], 3.0F);
    EXPECT_EQ(s[2].b[0], 0.0F);
    EXPECT_FLOAT_EQ(valueAt(s, 1, 30.0F), 2.0F);
    // T0 = 0 is the end of the first segment: the one loaded is the ramp.
    EXPECT_EQ(ps.model.TNEXT, 60.0F);
    EXPECT_EQ(ps.integ.VCOA(1), s[1].a[0]);
    EXPECT_EQ(ps.integ.VCOB(1), s[1].b[0]);
    EXPECT_TRUE(io::isOpen(11));
}

// A linear and a step table together: their values everywhere, one segment end for a common
// time, the first value before the first point and the last after the last.
TEST_F(Rdvco, LinearAndStepTablesMergeInTimeOrder) {
    ProgramState& ps = state();
    tables({"L#DIL", "  ", "0 1", "60 3", "C#LIGHT", "0 10", "60 20", "120 30", "C#H2O", "-30 5", "90 7"});
    RDVCO();
    ASSERT_EQ(ps.model.NVCO, 3);
    EXPECT_EQ(ps.model.IVCO(2), 4);
    EXPECT_EQ(ps.model.IVCO(3), 9 + 2) << "a constant species after the coefficients";
    EXPECT_EQ(ps.names.COEFNM(11), Text<8>("H2O")) << "and named in the coefficient-name table";
    const std::vector<Segment> s = segments();
    EXPECT_EQ(ends(s), (std::vector<float>{0.0F, 60.0F, 90.0F, 120.0F, END}));
    struct {
        float t, dil, light, h2o;
    } cases[] = {{-100.0F, 1.0F, 10.0F, 5.0F}, {0.0F, 1.0F, 10.0F, 5.0F},   {30.0F, 2.0F, 10.0F, 5.0F},
                 {59.0F, 1.0F + 59.0F / 30.0F, 10.0F, 5.0F},             {60.0F, 3.0F, 20.0F, 5.0F},
                 {100.0F, 3.0F, 20.0F, 7.0F}, {120.0F, 3.0F, 30.0F, 7.0F}, {1.0E6F, 3.0F, 30.0F, 7.0F}};
    for (const auto& c : cases) {
        EXPECT_NEAR(valueAt(s, 1, c.t), c.dil, 1.0E-5F) << c.t;
        EXPECT_EQ(valueAt(s, 2, c.t), c.light) << c.t;
        EXPECT_EQ(valueAt(s, 3, c.t), c.h2o) << c.t;
    }
    for (const Segment& g : s) EXPECT_EQ(g.b[1], 0.0F) << "a step never slopes";
}

// The start time picks the segment that holds it; a segment end counts as the next segment's start.
TEST_F(Rdvco, TheStartTimeLoadsItsSegment) {
    ProgramState& ps = state();
    for (const auto& [t0, tnext] : std::vector<std::pair<float, float>>{{-5.0F, 0.0F}, {0.0F, 60.0F},
                                                                       {60.0F, 120.0F}, {500.0F, END}}) {
        tables({"L#DIL", "0 1", "60 2", "120 4"});
        ps.run.T0 = t0;
        RDVCO();
        EXPECT_EQ(ps.model.TNEXT, tnext) << "T0 = " << t0;
    }
}

// The slots that the right-hand side reads: the temperature's and the growth quantity's table;
// a dropped table gives its slot back, a second table for one quantity keeps the first's.
TEST_F(Rdvco, TemperatureAndGrowthSlots) {
    ProgramState& ps = state();
    tables({"L#H", "0 100", "60 200", "L#TEMP", "0 290", "60 300"});
    RDVCO();
    EXPECT_EQ(ps.run.IVGROW, 1);
    EXPECT_EQ(ps.run.IVTEMP, 2);
    EXPECT_EQ(ps.run.NERR, 0);

    ps.run.NERR = 0;
    tables({"L#H", "0 100", "60 200", "L#TEMP", "0 290", "C#DIL", "0 1", "10 2", "L#H", "0 1", "60 2"});
    RDVCO();
    ASSERT_EQ(ps.model.NVCO, 2);
    EXPECT_EQ(ps.model.IVCO(1), 5);
    EXPECT_EQ(ps.model.IVCO(2), 1);
    EXPECT_EQ(ps.run.IVTEMP, 0) << "the one-point TEMP table was dropped";
    EXPECT_EQ(ps.run.IVGROW, 1) << "the second H table does not take the slot";
    EXPECT_EQ(ps.run.NERR, 2);
    const Lines l = listing();
    EXPECT_TRUE(has(l, " NO DATA INPUT OR ONLY ONE POINT FOR VARIABLE COEF = TEMP    .  INPUT IGNORED."));
    EXPECT_TRUE(has(l, " SECOND TABLE FOR VARIABLE COEF = H       .  INPUT IGNORED."));
    // The tables kept are those that come first.
    EXPECT_EQ(valueAt(segments(), 1, 30.0F), 150.0F);
}

// With the input echoed: the heading and each table with its points, five to a line.
TEST_F(Rdvco, EchoListsTheTables) {
    ProgramState& ps = state();
    ps.run.ECHO = true;
    tables({"C#DIL", "0 1", "10 2", "20 3", "30 4", "40 5", "50 6"});
    RDVCO();
    const Lines l = listing();
    // Checked with gfortran: the heading line ends without the blanks of its final 4X.
    std::string heading = " TYPE NAME" + std::string(8, ' ');
    std::string first = " CON DIL         ";
    for (int k = 0; k < 5; ++k) heading += "     TIME    VALUE    ";
    heading.resize(heading.size() - 4);
    for (const char* pair : {"      0.00    1.00    ", "     10.00    2.00    ", "     20.00    3.00    ",
                             "     30.00    4.00    ", "     40.00    5.00    "})
        first += pair;
    const Lines expected = {"", " TIME-VARYING COEFFICIENTS INPUT:", heading, first,
                            std::string(18, ' ') + "     50.00    6.00    "};
    EXPECT_EQ(l, expected);
}

// A block without tables, or whose tables are all dropped, counts its error and leaves nothing
// varying and no file behind.
TEST_F(Rdvco, NoTablesLeaveNoFile) {
    ProgramState& ps = state();
    for (const Lines& text : {Lines{}, Lines{"   ", ""}, Lines{"L#DIL", "5 1"}}) {
        ps.run.NERR = 0;
        tables(text);
        RDVCO();
        EXPECT_EQ(ps.model.NVCO, 0);
        EXPECT_EQ(ps.run.NERR, 1);
        EXPECT_FALSE(io::isOpen(11));
        EXPECT_FALSE(fs::exists("VCO.TMP"));
    }
    EXPECT_EQ(std::ranges::count(listing(), " .VCO SPECIFIED, BUT NO VAR COEF  DATA"), 2);
}

// Errors in the tables stop the program; the calc number already given out is said to be lost.
TEST_F(Rdvco, BadTablesStopTheProgram) {
    std::vector<std::string> long1601 = {"L#DIL"};
    for (int k = 1; k <= 1600; ++k) long1601.push_back(std::to_string(k) + " 1");
    long1601.insert(long1601.end(), {"C#LIGHT", "0 1"});
    struct Case {
        Lines text;
        const char* stop;
        std::vector<std::string> listed;
    } cases[] = {
        {{"X#DIL", "0 1"}, "BAD VAR COEF NAME INPUT", {" VAR. COEF NAME SPECIFICATION ERROR.  INPUT = 'X#DIL           '"}},
        {{"0 1", "L#DIL"}, "BAD VAR COEF NAME INPUT", {" VAR. COEF NAME SPECIFICATION ERROR.  INPUT = '0 1             '"}},
        {{"L#NOSUCH", "0 1"}, "VAR COEF NAME NOT FOUND", {" COEF OR CONSTANT SPECIES NAME = 'NOSUCH  ' NOT FOUND"}},
        {{"L#LONGCONSTNAME", "0 1"}, "VAR COEF NAME NOT FOUND", {" COEF OR CONSTANT SPECIES NAME = 'LONGCONS' NOT FOUND"}},
        {{"L#DIL", "0 1", "0 2"}, "BAD VAR COEF INPUT",
         {"VCOEF TIMES OUT OF ORDER", " VAR. COEF INPUT = 'DIL     '.  BAD LINE =", " 0 2"}},
        {{"C#DIL", "0 1", "10 X"}, "BAD VAR COEF INPUT", {"INPUT ERROR READING VCOEF DATA", " 10 X"}},
        {manyTables(75), "TOO MANY VAR. COEF'S", {"TOO MANY VAR. COEF'S.  MAX =     74"}},
        {long1601, "TOO MANY VAR COEF TIMES", {" TOO MANY TIMES FOR VAR COEF = 'LIGHT   '.  MAX =1600"}},
    };
    for (const Case& c : cases) {
        startProgram();
        model(state());
        moreCoefficients(75);
        stopText_.clear();
        state().run.STOREFLAG = true;
        state().run.CALCNO = 12;
        tables(c.text);
        EXPECT_EQ(run([] { RDVCO(); }), 0) << c.stop;
        EXPECT_EQ(stopText_, c.stop);
        const Lines l = listing();
        for (const auto& text : c.listed) EXPECT_TRUE(has(l, text)) << c.stop << ": " << text;
        EXPECT_TRUE(has(l, " CALC NO.   12 NOT INTEGRATED.")) << c.stop;
        EXPECT_FALSE(fs::exists("VCO.TMP")) << c.stop;
        EXPECT_NE(console_.find("\r\nCALC NO.   12 NOT INTEGRATED."), std::string::npos);
        console_.clear();
    }
}

// Counted errors stop the calculation only under the default options, and only then is the
// calc number said to be lost.
TEST_F(Rdvco, CountedErrorsNoteTheCalcThatIsNotIntegrated) {
    ProgramState& ps = state();
    ps.run.STOREFLAG = true;
    ps.run.CALCNO = 7;
    for (const bool stopOnError : {true, false}) {
        ps.run.STOPONERR = stopOnError;
        ps.run.NERR = 0;
        tables({"L#DIL", "0 1"});
        RDVCO();
        EXPECT_EQ(ps.run.NERR, 1);
    }
    EXPECT_EQ(std::ranges::count(listing(), " CALC NO.    7 NOT INTEGRATED."), 1);
}

// Aloft values: each active species follows its channel of the stored calculation (channel order
// is the file's), on a straight line between records and 0 from the last record on; a species
// without a channel is 0 throughout. The aloft quantities come after the tables.
TEST_F(Rdvco, AloftValuesFollowTheStoredRecords) {
    ProgramState& ps = state();
    storedCalc(253, {"B", "A", "STEPS"}, {{0.0F, 4.0F, 1.0F, 0.0F}, {10.0F, 2.0F, 3.0F, 0.3F}, {30.0F, 6.0F, 5.0F, 0.5F}});
    ps.model.ALOFTCALC = 253;
    tables({"C#DIL", "0 1", "30 2"});
    RDVCO();
    ASSERT_EQ(ps.model.NVCO, 4);
    EXPECT_EQ(ps.model.IVCO(2), 7);
    EXPECT_EQ(ps.model.IVCO(4), 9);
    EXPECT_FALSE(io::isOpen(9));
    const std::vector<Segment> s = segments();
    EXPECT_EQ(ends(s), (std::vector<float>{0.0F, 10.0F, 30.0F, END})) << "the common time 30 gives one end";
    struct {
        float t, a, b;
    } cases[] = {{-10.0F, 1.0F, 4.0F}, {0.0F, 1.0F, 4.0F}, {5.0F, 2.0F, 3.0F}, {20.0F, 4.0F, 4.0F},
                 {29.0F, 4.9F, 5.8F},  {30.0F, 0.0F, 0.0F}, {100.0F, 0.0F, 0.0F}};
    for (const auto& c : cases) {
        EXPECT_NEAR(valueAt(s, 2, c.t), c.a, 1.0E-5F) << c.t;
        EXPECT_NEAR(valueAt(s, 3, c.t), c.b, 1.0E-5F) << c.t;
        EXPECT_EQ(valueAt(s, 4, c.t), 0.0F) << "C has no channel";
    }
    EXPECT_EQ(valueAt(s, 1, 30.0F), 2.0F) << "the table goes on past the aloft data";
}

// A time repeated where an appended continuation joins is a jump there; the listing shows the
// last aloft time; a file of more than 140 channels is read by its first 140.
TEST_F(Rdvco, RepeatedTimesJumpAndWideFilesAreCut) {
    ProgramState& ps = state();
    ps.run.ECHO = true;
    std::vector<std::string> channels = {"C", "A"};
    for (int i = 3; i <= 140; ++i) channels.push_back("IR#" + std::to_string(i));
    channels.push_back("B");  // channel 141: beyond what is kept
    std::vector<std::vector<float>> records;
    for (const float t : {0.0F, 30.0F, 30.0F, 60.0F}) {
        std::vector<float> r(142, 9.0F);
        r[0] = t;
        r[1] = t == 30.0F && records.size() == 2 ? 100.0F : t;  // C jumps at the second 30
        r[2] = 2.0F * t;
        records.push_back(r);
    }
    storedCalc(254, channels, records);
    ps.model.ALOFTCALC = 254;
    tables({"L#DIL", "0 1", "1 1"});
    EXPECT_EQ(run([] { RDVCO(); }), -1) << stopText_;
    const std::vector<Segment> s = segments();
    EXPECT_EQ(ends(s), (std::vector<float>{0.0F, 1.0F, 30.0F, 60.0F, END}));
    for (const Segment& g : s)
        for (const float v : g.a) EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(valueAt(s, 2, 29.0F), 2.0F * 29.0F, 1.0E-4F);
    EXPECT_NEAR(valueAt(s, 4, 15.0F), 15.0F, 1.0E-5F);
    EXPECT_NEAR(valueAt(s, 4, 30.0F), 100.0F, 1.0E-5F) << "from the later record at the repeated time";
    EXPECT_NEAR(valueAt(s, 4, 45.0F), 80.0F, 1.0E-4F);
    EXPECT_EQ(valueAt(s, 3, 45.0F), 0.0F) << "B lies beyond the 140 channels kept";
    EXPECT_TRUE(has(listing(), " LAST ALOFT TIME =   60.0"));
}

// Every failure of the aloft source stops the program with its text.
TEST_F(Rdvco, AloftSourceFailuresStop) {
    struct Case {
        int indva;
        std::vector<std::vector<float>> records;  // none: no file
        bool file;
        float t0;
        const char* stop;
        const char* listed;
    } cases[] = {
        {0, {{0.0F, 1.0F}}, true, 0.0F, ".GETALO SPECIFIED BUT INDVA NOT SET", ".GETALO SPECIFIED BUT INDVA NOT SET"},
        {7, {}, false, 0.0F, "ERROR OPENING CALC DATA SET", " RDVCO: ERROR OPENING CALCULATION DATA SET:"},
        {7, {}, true, 0.0F, "NO DATA IN CALC DATA SET", "RDVCO: NO DATA POINTS IN CALCULATION DATA SET"},
        {7, {{0.0F}}, true, 0.0F, "INPUT ERROR READING CALC DATA", "RDVCO: ERROR READING CALCULATION DATA SET"},
        {7, {{0.0F, 1.0F}, {30.0F, 2.0F}}, true, 30.0F, "LAST TIME OF ALOFT DATA IS BEFORE T0",
         "RDVCO ERR: LAST TIME OF ALOFT DATA IS BEFORE T0"},
        {7, {{0.0F, 1.0F}, {30.0F, 2.0F}, {20.0F, 3.0F}}, true, 0.0F, "ALOFT DATA TIMES OUT OF ORDER",
         " RDVCO: TIMES OF CALC NO.   41 GO BACK FROM T =     30.00 TO     20.00"},
    };
    for (const Case& c : cases) {
        startProgram();
        model(state());
        stopText_.clear();
        if (c.file) storedCalc(41, {"A"}, c.records);
        state().model.INDVA = static_cast<std::int16_t>(c.indva);
        state().model.ALOFTCALC = 41;
        state().run.T0 = c.t0;
        tables({"L#DIL", "0 1", "10 2"});
        EXPECT_EQ(run([] { RDVCO(); }), 0) << c.stop;
        EXPECT_EQ(stopText_, c.stop);
        const Lines l = listing();
        EXPECT_TRUE(has(l, c.listed)) << c.stop;
        if (!c.file) {
            EXPECT_TRUE(has(l, " CALC0041.CDT")) << "the file name, left-justified";
        }
        std::filesystem::remove("CALC0041.CDT");
    }
}

// Tables and aloft quantities share the 74 places.
TEST_F(Rdvco, TablesAndAloftValuesShareTheLimit) {
    ProgramState& ps = state();
    storedCalc(5, {"A"}, {{0.0F, 1.0F}, {60.0F, 2.0F}});
    moreCoefficients(72);
    ps.model.ALOFTCALC = 5;
    tables(manyTables(72));
    EXPECT_EQ(run([] { RDVCO(); }), 0);
    EXPECT_EQ(stopText_, "TOO MANY VAR. COEF'S");
    EXPECT_TRUE(has(listing(), "TOO MANY VAR. COEF'S.  MAX =     74"));
}

}  // namespace
}  // namespace kivo::testing
