// Tests of INTPRP and PRNTC: the legend and tables of the listing, and the stored records.
#include <algorithm>
#include <cmath>

#include "driver_rig.hpp"

namespace kivo::testing {
namespace {

using Arrange = std::function<void(ProgramState&)>;

// One row of a listing test. The setup builds the whole state, fixture included, because the
// program is started afresh for each row. The expected lines are the complete listing, so a
// surplus line fails too, and an empty list means that nothing may be printed.
struct ListingCase {
    const char* what;
    Arrange setup;
    Lines expected;
};

// The listing tests go through expectListing. Most of the stored-file tests run STOREC before
// PRNTC, close the channels and compare the files with records or lines built in the test; the
// last one opens its files itself.
class Prntc : public DriverTest {
protected:
    // The routine is passed as a plain function pointer, so INTPRP and PRNTC share one loop. The
    // fresh start before each row keeps flags and listing lines of the previous row out of the
    // comparison.
    void expectListing(void (*routine)(), const std::vector<ListingCase>& cases) {
        for (const ListingCase& c : cases) {
            SCOPED_TRACE(c.what);
            startProgram();
            c.setup(state());
            routine();
            EXPECT_EQ(listing(), c.expected);
        }
    }
};

// NOPRINT and an optimisation run each suppress the legend altogether, while WRITR only appends
// the reactions to it.
TEST_F(Prntc, LegendNamesEverySpeciesClassAndOnRequestTheReactions) {
    expectListing(INTPRP,
                  {
                      {"constant, buildup and other, active, steady-state species", fixtureA, blocks({"A legend"})},
                      {"with WRITR",
                       [](ProgramState& ps) {
                           fixtureA(ps);
                           ps.run.WRITR = true;
                       },
                       blocks({"A legend", "A reaction legend"})},
                      // No constant block, but the empty line; no buildup-and-other table.
                      {"active and steady-state species only", fixtureB, blocks({"B legend"})},
                      {"NOPRINT",
                       [](ProgramState& ps) {
                           fixtureA(ps);
                           ps.run.NOPRINT = true;
                           // Set so that the row shows NOPRINT outranking a request for the
                           // reactions.
                           ps.run.WRITR = true;
                       },
                       {}},
                      {"optimisation run",
                       [](ProgramState& ps) {
                           fixtureA(ps);
                           ps.run.OPTIMIZE = true;
                       },
                       {}},
                  });
}

// The order of the blocks is part of the check: WRITDY puts derivatives directly after the active
// and the buildup table and adds none for the steady-state species, while coefficients and rates
// come at the end.
TEST_F(Prntc, TablesFollowTheFlagsAndASolverFailureForcesThem) {
    expectListing(PRNTC,
                  {
                      {"default", fixtureA, blocks({"A time", "A active", "A buildup", "A steady state"})},
                      {"WRITDY",
                       [](ProgramState& ps) {
                           fixtureA(ps);
                           ps.run.WRITDY = true;
                       },
                       blocks({"A time", "A active", "A active derivatives", "A buildup", "A buildup derivatives",
                               "A steady state"})},
                      {"WRITCO and WRITR",
                       [](ProgramState& ps) {
                           fixtureA(ps);
                           ps.run.WRITCO = true;
                           ps.run.WRITR = true;
                       },
                       blocks({"A time", "A active", "A buildup", "A steady state", "A coefficients", "A rates"})},
                      {"NOPRINT",
                       [](ProgramState& ps) {
                           fixtureA(ps);
                           ps.run.NOPRINT = true;
                       },
                       {}},
                      // Everything but the coefficients, whatever NOPRINT and WRITCO say.
                      {"NOPRINT after a solver failure",
                       [](ProgramState& ps) {
                           fixtureA(ps);
                           ps.run.NOPRINT = true;
                           ps.run.WRITCO = false;
                           // This flag alone brings in the derivatives and the rates, as the row
                           // sets neither WRITDY nor WRITR.
                           ps.run.ABORT = true;
                       },
                       blocks({"A time", "A active", "A active derivatives", "A buildup", "A buildup derivatives",
                               "A steady state", "A rates"})},
                      {"active and steady-state species only", fixtureB, blocks({"B tables"})},
                  });
}

// Values of fixture A at a second output time, so that records differ from the first.
void secondOutputTime(ProgramState& ps) {
    // The time goes into both files. Of the other values RXRATE goes only into the rate file,
    // while the species, RINTOUT, the step count and COSZ go only into the calc file, so both
    // files get a second record that differs from the first.
    ps.run.T = 20.0F;
    ps.model.X(3) = 2.5E-3F;
    ps.model.X(14) = 1.0F;
    ps.integ.RXRATE(6) = -1.0F;
    rateIntegrals().RINTOUT(1) = 0.25F;
    // Gives a round value in the record: log10(99 + 1) = 2.
    ps.integ.IWORK(11) = 99;
    ps.run.COSZ = 0.5F;
}

// The data record of fixture A: time, species 3 to 14, integrated rates, steps, cos Z.
void dataRecord(RecordEncoder& e, const ProgramState& ps) {
    // The order of the calls below is the layout of the record and must match the column names in
    // the header of the calc file.
    e.r4(ps.run.T);
    // Species 1 and 2 are not stored; 3 to 14 make 12 values.
    for (int i = 3; i <= 14; ++i) e.r4(ps.model.X(i));
    for (int j = 1; j <= 6; ++j) e.r4(rateIntegrals().RINTOUT(j));
    // Adding 1 keeps the logarithm finite when no step was taken, as log10(0 + 1) = 0. The cast
    // selects the single-precision logarithm, which matters because the files are compared byte
    // for byte.
    e.r4(std::log10(static_cast<float>(ps.integ.IWORK(11)) + 1.0F));
    e.r4(ps.run.COSZ).end();
}

TEST_F(Prntc, CalcDataAndRateFilesHoldTheirRecordsByteForByte) {
    // STOREC takes the next number, 254, which names both files and puts a byte 0xFE into their
    // first records.
    writeFile("CALC.PRM", "  253\r\n");
    ProgramState& ps = state();
    fixtureA(ps);
    ps.run.STOREFLAG = true;
    // With these flags the calc file carries the integrated rates and cos Z, and the rate file is
    // written beside it.
    ps.run.INTRATE = true;
    ps.run.VARYHV = true;
    ps.run.RDTFILE = true;
    ps.run.NOPRINT = true;  // the stored records do not depend on the listing

    // One encoder per file builds the expected bytes: three header records each, then one data
    // record per output time, added in the loop below.
    RecordEncoder cdt;
    RecordEncoder rdt;
    cdt.i2(1).i2(254).end();
    cdt.chars(ps.names.TITLE.str(), 80).chars("KIVO77", 16).end();
    // 20 columns: 12 species, 6 integrated rates, STEPS and COSZ.
    cdt.i2(20);
    for (int i = 3; i <= 14; ++i) cdt.chars(ps.names.SPNAME(i).str(), 16);
    for (const char* label : {"1", "2A", "3", "P4", "5", "66X9"}) cdt.chars(std::string("IR#") + label, 16);
    cdt.chars("STEPS", 16).chars("COSZ", 16).end();
    rdt.i2(1).i2(254).end();
    rdt.chars(ps.names.TITLE.str(), 80).chars("KIVO77", 16).end();
    // The rate file names its 6 reactions in 4 columns each, without the IR# prefix of the calc
    // file.
    rdt.i2(6).chars("1", 4).chars("2A", 4).chars("3", 4).chars("P4", 4).chars("5", 4).chars("66X9", 4).end();

    // Comes before PRNTC because it takes the calculation number under which the files are found
    // afterwards.
    ASSERT_EQ(run(STOREC), -1) << stopText_;
    ASSERT_EQ(ps.run.CALCNO, 254);
    for (int pass = 1; pass <= 2; ++pass) {
        // The values change only after the first record has been written and encoded. ps refers to
        // the program's own state, so PRNTC and the encoders see the same numbers.
        if (pass == 2) secondOutputTime(ps);
        PRNTC();
        dataRecord(cdt, ps);
        rdt.r4(ps.run.T);
        for (int j = 1; j <= 6; ++j) rdt.r4(ps.integ.RXRATE(j));
        rdt.end();
    }
    // Both channels are closed before the files are read back, so that everything written is on
    // disk.
    io::close(7);
    io::close(8);

    const Bytes file = fileBytes("CALC0254.CDT");
    // Record 1 written out by hand: the number 254 is a data byte 0xFE and must be escaped.
    const Bytes record1 = {0xFC, 0x01, 0x00, 0xFC, 0xFE, 0x00, 0xFE};
    // Ends the test here if the file is shorter than 7 bytes, since the next comparison would read
    // past its end.
    ASSERT_GE(file.size(), record1.size());
    // An independent check, as the encoder could share an error with the program. Two 2-byte
    // integers make 4 bytes; the escape and one byte at each end bring the record to 7.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 7), record1);
    EXPECT_EQ(file, cdt.bytes());
    EXPECT_EQ(fileBytes("CALC0254.RDT"), rdt.bytes());
    // Three header records and two output times.
    EXPECT_EQ(fileRecords("CALC0254.CDT").size(), 5U);
}

TEST_F(Prntc, CalcTextFileLines) {
    // 42 is the last number used, so STOREC takes 43 and pads it to four digits: CALC0043.
    writeFile("CALC.PRM", "   42\r\n");
    ProgramState& ps = state();
    fixtureA(ps);
    ps.run.STOREFLAG = true;
    // Selects the text form, with the extension CDA in place of CDT.
    ps.run.ASC = true;
    ps.run.INTRATE = true;
    ps.run.VARYHV = true;
    ASSERT_EQ(run(STOREC), -1) << stopText_;
    PRNTC();
    io::close(7);
    EXPECT_EQ(fileLines("CALC0043.CDA"), blocks({"A calc text header", "A calc text record"}));
    EXPECT_EQ(console_, "\r\nData to be saved in file = CALC0043.CDA");
}

TEST_F(Prntc, CsvLinesQuoteTextsThatHoldCommasOrQuotes) {
    ProgramState& ps = state();
    fixtureA(ps);
    ps.run.STOREFLAG = true;
    ps.run.CSV = true;
    ps.run.INTRATE = true;
    ASSERT_EQ(run(STOREC), -1) << stopText_;
    PRNTC();
    // Gives the second calculation a label of its own. RUN.CSV stays open in between, so its block
    // follows the first one, while the Date and Model lines stand only once at the top.
    ps.names.TITLE.setSub(1, 64, "SECOND");
    ASSERT_EQ(run(STOREC), -1) << stopText_;
    PRNTC();
    io::close(7);

    // The heading, as A10 fields (shorter texts right-justified); the layout's group leaves a
    // comma after the last column, in the heading and the data lines alike.
    const std::string heading =
        "Time    ,NO        ,NO2       ,O3        ,HCHO      ,ALD2      ,\"OLEFIN,C  \",\"IS\"\"OP     \","
        "HNO3      ,PAN-BUILDU,O3P       ,OH        ,   IR#1   ,   IR#2A  ,   IR#3   ,   IR#P4  ,   IR#5   ,"
        "   IR#66X9,";
    const Lines record = blocks({"A csv record"});
    // Guards the use of record[0] below. One line serves both calculations because no stored value
    // changes between the two calls of PRNTC.
    ASSERT_EQ(record.size(), 1U);
    // The count of 17 leaves out the time column: 11 species and 6 integrated rates. The first
    // label holds a comma and quotes, so it is enclosed and its quotes are doubled; SECOND needs
    // neither.
    const Lines expected = {"Date  ,01/02/03 (04:05)",
                            "Model  ,KIVO77  ",
                            "",
                            "Label  ,\"TEST RUN, \"\"QUOTED\"\"\"",
                            "Species,   17",
                            "",
                            heading,
                            record[0],
                            "",
                            "Label  ,SECOND",
                            "Species,   17",
                            "",
                            heading,
                            record[0]};
    EXPECT_EQ(fileLines("RUN.CSV"), expected);
    // CSV output uses no calculation number, so CALCNO stays 0 and neither the number file nor the
    // log is created.
    EXPECT_EQ(ps.run.CALCNO, 0);
    EXPECT_FALSE(fs::exists("CALC.PRM"));
    EXPECT_FALSE(fs::exists("CALC.LOG"));
}

// A model with more columns than the 500 of a short repeat count still writes one line each.
TEST_F(Prntc, CsvLinesOfTheLargestModelStayWhole) {
    ProgramState& ps = state();
    ModelData& md = ps.model;
    // The classes must fill the species numbers without a gap: 10 constant, 30 buildup, 64 active
    // and 36 steady-state species make 140. Each class starts one past the end of the class before
    // it, at 11, 41 and 105, and the index ending in 0 is one less than the start.
    md.NSPEC = MAXSPC;
    md.NCONST = 10;
    md.ICON1 = 1, md.ICONN = 10;
    md.NBLD = 30;
    md.IBLD0 = 10, md.IBLD1 = 11, md.IBLDN = 40;
    md.NACT = 64;
    md.IACT0 = 40, md.IACT1 = 41, md.IACTN = 104;
    md.NSS = 36;
    md.ISS0 = 104, md.ISS1 = 105, md.ISSN = MAXSPC;
    md.NRXN = MAXRXN;
    // Agrees with the 64 active species set above; NSAVSS likewise covers all 36 steady-state
    // species, so that each gets a column.
    ps.integ.NEQ = 64;
    ps.run.NSAVSS = 36;
    for (int i = 1; i <= MAXSPC; ++i) ps.names.SPNAME(i).assign("S" + std::to_string(i));
    for (int j = 1; j <= MAXRXN; ++j) ps.names.RXLBL(j).assign(std::to_string(j));
    ps.run.STOREFLAG = true;
    ps.run.CSV = true;
    ps.run.INTRATE = true;
    ASSERT_EQ(run(STOREC), -1) << stopText_;
    PRNTC();
    io::close(7);
    const Lines lines = fileLines("RUN.CSV");
    // Date, Model, a blank line, Label, Species, a blank line, the heading and one data line; the
    // indexes 4, 6 and 7 below rest on this order.
    ASSERT_EQ(lines.size(), 8U);
    // The constant species get no column. 64 + 30 + 36 = 130 species and 400 reactions make 530,
    // which is beyond 500.
    const int columns = 64 + 30 + 36 + MAXRXN;
    EXPECT_EQ(lines[4], "Species,  " + std::to_string(columns));
    const auto commas = [](const std::string& s) { return std::count(s.begin(), s.end(), ','); };
    EXPECT_EQ(commas(lines[6]), columns + 1);  // the heading's own comma and one per column
    EXPECT_TRUE(lines[6].ends_with("   IR#400 ,"));
    EXPECT_EQ(commas(lines[7]), columns + 1);
}

// Each of these LCSAVE values must be refused before anything is written, although STOREFLAG and
// RDTFILE both ask for records.
TEST_F(Prntc, RecordsRefusedWithoutTheLayoutOfANewCalcFile) {
    for (const int lcsave : {-1, 2, 16}) {
        SCOPED_TRACE(lcsave);
        startProgram();
        ProgramState& ps = state();
        fixtureA(ps);
        ps.run.STOREFLAG = true;
        ps.run.RDTFILE = true;
        ps.run.NOPRINT = true;
        ps.run.LCSAVE = static_cast<std::int16_t>(lcsave);
        // The test opens both channels itself in place of STOREC, so LCSAVE keeps the value under
        // test until PRNTC reads it.
        ASSERT_TRUE(io::openRecord(7, "C.CDT", io::RecordOpen::WriteFromStart));
        ASSERT_TRUE(io::openRecord(8, "C.RDT", io::RecordOpen::WriteFromStart));
        PRNTC();
        io::close(7);
        io::close(8);
        // The message appears although NOPRINT is on, and only once although two files were due a
        // record.
        EXPECT_EQ(listing(), Lines{"PRNTC:  ILLEGAL LCSAVE WHEN PASS=T"});
        EXPECT_TRUE(fileRecords("C.CDT").empty());
        EXPECT_TRUE(fileRecords("C.RDT").empty());
    }
}

}  // namespace
}  // namespace kivo::testing
