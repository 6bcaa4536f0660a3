// End-to-end runs that store calculations: the calc data, rate and text files, the CSV file, the
// calc number file and the calc log, read back with the readers of run_rig.hpp.
//
// The test mechanism is the first-order decay A -> B (k = 0.01/min), so every stored value has a
// closed form: A = A0 exp(-k t), B = A0 - A, the rate of R1 is k A and its integral is B. The
// header records are compared byte for byte; a data record is compared with the closed form within
// the listing's tolerance and then, byte for byte, with the record built from the values read.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "run_rig.hpp"

namespace e2e {
namespace {

constexpr double K_DECAY = 0.01;

void expectClose(double got, double want, const std::string& what) {
    EXPECT_NEAR(got, want, 1.0E-4 * std::fabs(want) + 1.0E-6) << what;
}

// The lines of calculation n (from 1) of a listing, from the form feed of its heading.
Lines calcLines(const Lines& listing, int n) {
    Lines out;
    int k = 0;
    for (const auto& l : listing) {
        if (l == "\f") ++k;
        if (k == n) out.push_back(l);
    }
    return out;
}

// One run storing four calculations of the decay mechanism from calc number 252 on, so that the
// calc numbers 252 (0xFC) and 254 (0xFE) must be escaped in the first record of their files:
// 252 and 253 as calc data files with rate files and a calc list file, 254 with integrated rates,
// 255 as a text file.
class StoredCalcs : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir("StoredCalcs");
        const fs::path d = dir_->path();
        copyModel("DECAY", d);
        writeLines(d / "CALC.PRM", {"  251"});
        writeLines(d / "RUN.INT", linesOf(R"(DECAY
EPS=1E-6
SAVE RATE
LOGEXT=RUNS
.
.TITLE
FIRST DECAY
A 1.0
.TEND 30
.DPR 10
.INT
.TITLE
SECOND DECAY
A 2.0
.INT
.END
DECAY
EPS=1E-6
SAVE INTRATE
.
.TITLE
INTEGRATED RATE
A 1.0
.TEND 30
.DPR 10
.INT
.END
DECAY
EPS=1E-6
SAVE ASC
.
.TITLE
TEXT FILE
A 1.0
.TEND 30
.DPR 10
.INT)"));
        exitCode_ = runIn(d, KIVO_DECAY, "RUN");
        listing_ = new Lines(readLines(d / "RUN.OUT"));
    }
    static void TearDownTestSuite() {
        delete listing_;
        delete dir_;
    }
    void TearDown() override {
        if (HasFailure()) dir_->keep();
    }

    static fs::path at(const std::string& name) { return dir_->path() / name; }

    // The steps the solver had taken at each output time of calculation n, from its time lines.
    static std::vector<long> steps(int n) {
        std::vector<long> s;
        for (const TimeLine& t : timeLines(calcLines(*listing_, n))) s.push_back(t.steps);
        return s;
    }

    // The 80-column title of a stored calculation: the label, and the stamp made at ".INT".
    static std::string title(const std::string& label) { return padded(label, 64) + TEST_STAMP; }

    static inline TempDir* dir_ = nullptr;
    static inline Lines* listing_ = nullptr;
    static inline int exitCode_ = -1;
};

// The expected header records of a calc data file of the decay mechanism.
std::vector<Bytes> calcDataHeader(std::int16_t calcNo, const std::string& title,
                                  const std::vector<std::string>& channels) {
    Record names;
    names.i2(static_cast<std::int16_t>(channels.size()));
    for (const auto& c : channels) names.text(c, 16);
    return {Record().i2(1).i2(calcNo).bytes, Record().text(title, 80).text("DECAY", 16).bytes, names.bytes};
}

TEST_F(StoredCalcs, TheRunEndsWellAndNumbersItsCalculations) {
    EXPECT_EQ(exitCode_, 0);
    EXPECT_EQ(readLines(at("STATUS.TMP")), Lines{"INT OK"});
    for (int n : {252, 253, 254, 255}) {
        const std::string no = std::to_string(n);
        EXPECT_EQ(countPrefix(*listing_, " -- THIS WILL BE STORED AS CALC NO.  " + no), 1) << no;
        EXPECT_EQ(countPrefix(*listing_, " CALC NO.  " + no + " STORED."), 1) << no;
    }
    EXPECT_EQ(readFile(at("CALC.PRM")), "  255\r\n");
    const Lines log = readLines(at("CALC.LOG"));
    const char* labels[] = {"FIRST DECAY", "SECOND DECAY", "INTEGRATED RATE", "TEXT FILE"};
    ASSERT_EQ(log.size(), 4U);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(log[i], " " + std::to_string(252 + i) + " " + padded(labels[i], 48) + " DECAY    " + TEST_STAMP);
    EXPECT_TRUE(endsLinesWithCrLf(at("CALC.LOG")));
    // The calc list file of the first header section lists its calculations by name and number.
    EXPECT_EQ(readLines(at("RUNS.EXT")),
              (Lines{std::string("Created by INT: ") + TEST_STAMP, ".", "3  1", "FIRST DE 252", "SECOND D 253"}));
    // Each calculation has the files its storing options ask for, and no others.
    for (const char* f :
         {"CALC0252.CDT", "CALC0253.CDT", "CALC0254.CDT", "CALC0255.CDA", "CALC0252.RDT", "CALC0253.RDT"})
        EXPECT_TRUE(fs::exists(at(f))) << f;
    for (const char* f : {"CALC0254.RDT", "CALC0255.CDT", "CALC0255.RDT", "CALC0254.CDA"})
        EXPECT_FALSE(fs::exists(at(f))) << f;
}

TEST_F(StoredCalcs, CalcDataFilesRecordByRecord) {
    struct Case {
        std::int16_t calcNo;
        int listingCalc;
        double a0;
        const char* label;
        Bytes firstBytes;  // the signature and the first record as written, escapes included
    };
    const Case cases[] = {
        {252, 1, 1.0, "FIRST DECAY", {0xFC, 0x01, 0x00, 0xFC, 0xFC, 0x00, 0xFE}},
        {253, 2, 2.0, "SECOND DECAY", {0xFC, 0x01, 0x00, 0xFD, 0x00, 0xFE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calcNo);
        const Bytes file = readBytes(at("CALC0" + std::to_string(c.calcNo) + ".CDT"));
        ASSERT_GE(file.size(), c.firstBytes.size());
        EXPECT_TRUE(std::equal(c.firstBytes.begin(), c.firstBytes.end(), file.begin()));

        const std::vector<Bytes> records = decodeRecords(file);
        std::vector<Bytes> expected = calcDataHeader(c.calcNo, title(c.label), {"A", "B", "STEPS"});
        ASSERT_EQ(records.size(), expected.size() + 4) << "three header records and one per output time";
        for (std::size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(records[r], expected[r]) << "record " << r + 1;

        const std::vector<long> stepsAt = steps(c.listingCalc);
        ASSERT_EQ(stepsAt.size(), 4U);
        for (std::size_t i = 0; i < 4; ++i) {
            RecordReader in{records[3 + i]};
            const std::vector<float> v = in.reals();
            ASSERT_EQ(v.size(), 4U) << "time and three channels";
            const double t = 10.0 * static_cast<double>(i);
            EXPECT_EQ(v[0], static_cast<float>(t));
            expectClose(v[1], c.a0 * std::exp(-K_DECAY * t), "A");
            expectClose(v[2], c.a0 * (1.0 - std::exp(-K_DECAY * t)), "B");
            EXPECT_NEAR(v[3], std::log10(static_cast<double>(stepsAt[i]) + 1.0), 1.0E-6) << "steps at " << t;
            expected.push_back(realsRecord(v).bytes);
        }
        EXPECT_EQ(file, encodeRecords(expected));
    }
}

TEST_F(StoredCalcs, RateFileHoldsTheRatesOfItsCalculation) {
    const Bytes file = readBytes(at("CALC0252.RDT"));
    const std::vector<Bytes> records = decodeRecords(file);
    const std::vector<Bytes> cdt = decodeRecords(readBytes(at("CALC0252.CDT")));
    std::vector<Bytes> expected{Record().i2(1).i2(252).bytes,
                                Record().text(title("FIRST DECAY"), 80).text("DECAY", 16).bytes,
                                Record().i2(1).text("R1", 4).bytes};
    ASSERT_EQ(records.size(), 7U);
    ASSERT_EQ(cdt.size(), 7U);
    for (std::size_t r = 0; r < 3; ++r) EXPECT_EQ(records[r], expected[r]) << "record " << r + 1;
    for (std::size_t i = 3; i < 7; ++i) {
        RecordReader in{records[i]};
        const std::vector<float> v = in.reals();
        ASSERT_EQ(v.size(), 2U) << "time and the one rate";
        RecordReader conc{cdt[i]};
        const std::vector<float> x = conc.reals();
        EXPECT_EQ(v[0], x[0]);
        EXPECT_NEAR(v[1], K_DECAY * x[1], 1.0E-6 * K_DECAY * x[1]) << "the rate of R1 is k A at " << v[0];
        expected.push_back(realsRecord(v).bytes);
    }
    EXPECT_EQ(file, encodeRecords(expected));
}

TEST_F(StoredCalcs, IntegratedRatesAreChannelsBeforeTheSteps) {
    const Bytes file = readBytes(at("CALC0254.CDT"));
    EXPECT_TRUE(file.size() > 6 && file[3] == 0xFC && file[4] == 0xFE) << "254 is written escaped";
    const std::vector<Bytes> records = decodeRecords(file);
    std::vector<Bytes> expected = calcDataHeader(254, title("INTEGRATED RATE"), {"A", "B", "IR#R1", "STEPS"});
    ASSERT_EQ(records.size(), 7U);
    for (std::size_t r = 0; r < 3; ++r) EXPECT_EQ(records[r], expected[r]) << "record " << r + 1;
    for (std::size_t i = 3; i < 7; ++i) {
        RecordReader in{records[i]};
        const std::vector<float> v = in.reals();
        ASSERT_EQ(v.size(), 5U);
        const double t = 10.0 * static_cast<double>(i - 3);
        expectClose(v[3], 1.0 - std::exp(-K_DECAY * t), "the integral of k A at " + std::to_string(t));
        expected.push_back(realsRecord(v).bytes);
    }
    EXPECT_EQ(records[3], realsRecord({0.0F, 1.0F, 0.0F, 0.0F, 0.0F}).bytes)
        << "the start: nothing integrated, no steps";
    EXPECT_EQ(file, encodeRecords(expected));
}

TEST_F(StoredCalcs, CalcTextFileLines) {
    const fs::path p = at("CALC0255.CDA");
    EXPECT_TRUE(endsLinesWithCrLf(p));
    const Lines lines = readLines(p);
    const Lines head{"CALCNO:   255", std::string("DATE  :  ") + TEST_STAMP, "MODEL :  DECAY   ",
                     "LABEL :  " + padded("TEXT FILE", 64), "SAVED SPECIES:   3",
                     // (6(1X,A12)): the line ends with the last name
                     " " + padded("A", 12) + " " + padded("B", 12) + " " + padded("STEPS", 12)};
    ASSERT_EQ(lines.size(), head.size() + 4 * 3) << "an empty line, the time and one line of values per output time";
    for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]);
    const std::vector<long> stepsAt = steps(4);
    ASSERT_EQ(stepsAt.size(), 4U);
    for (std::size_t i = 0; i < 4; ++i) {
        const double t = 10.0 * static_cast<double>(i);
        const std::size_t row = head.size() + 3 * i;
        EXPECT_EQ(lines[row], "");
        EXPECT_EQ(lines[row + 1], "T=" + printed("%10.1f", t));
        const std::string& values = lines[row + 2];
        ASSERT_EQ(values.size(), 3U * 13U) << values;
        const double a = std::stod(values.substr(0, 13)), b = std::stod(values.substr(13, 13)),
                     s = std::stod(values.substr(26, 13));
        expectClose(a, std::exp(-K_DECAY * t), "A");
        expectClose(b, 1.0 - std::exp(-K_DECAY * t), "B");
        EXPECT_NEAR(s, std::log10(static_cast<double>(stepsAt[i]) + 1.0), 1.0E-4);
        EXPECT_EQ(values, printed("%13.4E", a) + printed("%13.4E", b) + printed("%13.4E", s));
    }
}

class CalcFiles : public RunDir {};

TEST_F(CalcFiles, CsvFileLayout) {
    ASSERT_EQ(run(KIVO_DECAY, "DECAY",
                  {"DECAY", "EPS=1E-6", "SAVE CSV INTRATE", ".",               //
                   ".TITLE", "FIRST", "A 1.0", ".TEND 20", ".DPR 10", ".INT",  //
                   ".TITLE", "SECOND", "A 2.0", ".TEND 5", ".DPR 10", ".INT"}),
              0);
    EXPECT_TRUE(endsLinesWithCrLf(at("RUN.CSV")));
    const Lines csv = readLines(at("RUN.CSV"));
    // Both layouts write the comma of the next column before they find no value for it, as
    // Fortran does, so every heading and data line ends with a comma.
    const std::string heading = "Time    ," + padded("A", 10) + "," + padded("B", 10) + ",   IR#R1  ,";
    const Lines expectedHead{std::string("Date  ,") + TEST_STAMP, "Model  ,DECAY   "};
    const Lines calcHead[] = {{"", "Label  ,FIRST", "Species,    3", "", heading},
                              {"", "Label  ,SECOND", "Species,    3", "", heading}};
    const std::vector<double> times[] = {{0.0, 10.0, 20.0}, {0.0, 5.0}};
    const double a0[] = {1.0, 2.0};
    ASSERT_EQ(csv.size(), 2U + 5U + 3U + 5U + 2U);
    EXPECT_EQ(Lines(csv.begin(), csv.begin() + 2), expectedHead);
    std::size_t row = 2;
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(Lines(csv.begin() + static_cast<long>(row), csv.begin() + static_cast<long>(row) + 5), calcHead[c]);
        row += 5;
        for (const double t : times[c]) {
            const std::string& l = csv[row++];
            ASSERT_EQ(l.size(), 7U + 3U * 11U + 1U) << l;
            const double a = std::stod(l.substr(8, 10)), b = std::stod(l.substr(19, 10)),
                         ir = std::stod(l.substr(30, 10));
            EXPECT_NEAR(a, a0[c] * std::exp(-K_DECAY * t), 1.0E-3 * a0[c]) << l;
            EXPECT_NEAR(b, a0[c] * (1.0 - std::exp(-K_DECAY * t)), 1.0E-3 * a0[c]) << l;
            EXPECT_NEAR(ir, b, 1.0E-3 * a0[c]) << "the integral of R1's rate is B, in " << l;
            EXPECT_EQ(l, printed("%7.1f", t) + "," + printed("%10.3E", a) + "," + printed("%10.3E", b) + "," +
                             printed("%10.3E", ir) + ",");
        }
    }
    EXPECT_FALSE(fs::exists(at("CALC.PRM"))) << "CSV calculations take no calc number";
}

// Calc numbers go on across header sections, also across ones storing into the CSV file in
// between, and across runs in the same directory; the CSV file is one per run.
TEST_F(CalcFiles, CalcNumbersAcrossHeaderSectionsAndRuns) {
    const Lines block{"A 1.0", ".TEND 10", ".DPR 10", ".INT"};
    Lines input{"DECAY", "SAVE", "."};
    auto add = [&input](const Lines& l) { input.insert(input.end(), l.begin(), l.end()); };
    add(block);
    add(block);
    add({".END", "DECAY", "SAVE CSV", "."});
    add(block);
    add({".END", "DECAY", "SAVE", "."});
    add(block);
    add({".END", "DECAY", "SAVE CSV", "."});
    add(block);
    ASSERT_EQ(run(KIVO_DECAY, "DECAY", input), 0);
    EXPECT_EQ(status(), Lines{"INT OK"});
    EXPECT_NE(readFile(at("console.txt")).find("CALC.PRM Initialized."), std::string::npos);
    EXPECT_EQ(readFile(at("CALC.PRM")), "    3\r\n");
    for (const char* f : {"CALC0001.CDT", "CALC0002.CDT", "CALC0003.CDT"}) EXPECT_TRUE(fs::exists(at(f))) << f;
    EXPECT_FALSE(fs::exists(at("CALC0004.CDT")));
    const Lines csv = readLines(at("RUN.CSV"));
    EXPECT_EQ(countPrefix(csv, "Date  ,"), 1);
    EXPECT_EQ(countPrefix(csv, "Label  ,"), 2)
        << "both CSV sections in the one file, the calc file between them notwithstanding";
    EXPECT_EQ(countPrefix(csv, "    0.0,"), 2);
    EXPECT_EQ(countPrefix(csv, "   10.0,"), 2);
    // Each calc data file is complete: its three header records and two output times.
    for (int n = 1; n <= 3; ++n) {
        const std::vector<Bytes> r = decodeRecords(readBytes(at("CALC000" + std::to_string(n) + ".CDT")));
        ASSERT_EQ(r.size(), 5U) << n;
        EXPECT_EQ(r[0], Record().i2(1).i2(static_cast<std::int16_t>(n)).bytes);
    }

    // A second run in the same directory goes on from the last number.
    ASSERT_EQ(run(KIVO_DECAY, "DECAY", {"DECAY", "SAVE", ".", "A 1.0", ".TEND 10", ".DPR 10", ".INT"}), 0);
    EXPECT_EQ(readFile(at("console.txt")).find("CALC.PRM Initialized."), std::string::npos);
    EXPECT_TRUE(fs::exists(at("CALC0004.CDT")));
    EXPECT_EQ(readFile(at("CALC.PRM")), "    4\r\n");
    const Lines log = readLines(at("CALC.LOG"));
    ASSERT_EQ(log.size(), 4U);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(log[i].starts_with("   " + std::to_string(i + 1) + " ")) << log[i];
}

}  // namespace
}  // namespace e2e
