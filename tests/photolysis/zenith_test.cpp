// Photolysis rates from zenith-angle fits: the phot(Z) file, its read errors, the three forms, the
// sets without a fit, and cos Z at and around the limits.
#include <cmath>
#include <string>
#include <vector>

#include "phot_rig.hpp"

namespace kivo::testing {
namespace {

// Sets NO2 and HCHO with rates in JNO2 and JHCHO; JEXTRA is a named coefficient without a set.
class ZenithFits : public PhotolysisTest {
protected:
    // Set i writes its rate to coefficient IPHK(i). JEXTRA is coefficient 3 with no set pointing
    // to it, which lets the file tests watch a set being added.
    void SetUp() override {
        PhotolysisTest::SetUp();
        ProgramState& ps = state();
        ps.run.VARYHV = true;
        ps.model.NPHOTK = 2;
        ps.model.NCOEF = 3;
        const char* coefs[] = {"JNO2", "JHCHO", "JEXTRA"};
        for (int c = 1; c <= 3; ++c) ps.names.COEFNM(c) = coefs[c - 1];
        ps.names.PHKNAM(1) = "NO2";
        ps.names.PHKNAM(2) = "HCHO";
        ps.model.IPHK(1) = 1;
        ps.model.IPHK(2) = 2;
    }
    // Reads FITS.FZS with these lines; the input errors counted.
    static int readFits(const std::vector<std::string>& lines) {
        writeLines("FITS.FZS", lines);
        // Cleared so that the result counts the errors of this read alone.
        state().run.NERR = 0;
        SETPZ(Text<60>("FITS.FZS"));
        return state().run.NERR;
    }
    static float at(float cosz) {
        state().run.COSZ = cosz;
        // PZCALC works through all the sets, so set 2 also needs a valid fit when a test expects
        // no messages.
        PZCALC();
        return rate(1);
    }
    // The five parameters P1 to P5 lie in rows 1 to 5 of AQB, the same array that holds absorption
    // data for the solar model. Methods 2, 3 and 4 are AB, ABE and ABEF. The vector must have five
    // values, since it is indexed without a check.
    static void fit(int i, std::int16_t method, std::vector<float> p) {
        for (int k = 1; k <= 5; ++k) state().rates.AQB(k, i) = p[static_cast<std::size_t>(k - 1)];
        state().model.PZMETH(i) = method;
    }
    // With P3 = 0 this becomes P1 exp(-P2 / cos Z), the AB form, and at cos Z = 1 the root is 1
    // whatever P3 is.
    static double abe(double p1, double p2, double p3, double c) {
        return p1 * std::exp(-p2 * std::sqrt((1.0 + p3) / (c * c + p3)));
    }
};

TEST_F(ZenithFits, TheThreeForms) {
    fit(2, 2, {1.0F, 1.0F, 0.0F, 0.0F, 0.0F});
    fit(1, 2, {1.0E-2F, 0.5F, 0.0F, 0.0F, 0.0F});
    EXPECT_NEAR(at(1.0F), 6.0653E-3, 1.0E-7) << "AB: 1E-2 exp(-0.5)";
    EXPECT_LT(at(1.0E-6F), 1.0E-30F) << "practically nothing at night";
    fit(1, 3, {1.0E-2F, 0.5F, 0.05F, 0.0F, 0.0F});
    EXPECT_NEAR(at(0.6F), abe(1.0E-2, 0.5, 0.05, 0.6), 1.0E-8);
    // Below P5 the value at P5 is multiplied by (cos Z / P5)^P4. For cos Z = 0.1 that is 0.5^1.7,
    // about 0.308, and at P5 itself the factor is 1, so both branches meet.
    fit(1, 4, {1.0E-2F, 0.5F, 0.05F, 1.7F, 0.2F});
    const double atP5 = abe(1.0E-2, 0.5, 0.05, 0.2);
    EXPECT_NEAR(at(0.6F), abe(1.0E-2, 0.5, 0.05, 0.6), 1.0E-8) << "ABEF above P5 is ABE";
    EXPECT_NEAR(at(0.2F), atP5, 1.0E-8);
    EXPECT_NEAR(at(0.1F), atP5 * std::pow(0.5, 1.7), 1.0E-8);
}

TEST_F(ZenithFits, CosZAtAndAroundItsLimits) {
    ProgramState& ps = state();
    fit(1, 2, {1.0E-2F, 0.5F, 0.0F, 0.0F, 0.0F});
    fit(2, 2, {1.0E-2F, 0.5F, 0.0F, 0.0F, 0.0F});
    EXPECT_NEAR(at(1.0F + 5.0E-7F), 6.0653E-3, 1.0E-7) << "a hair above 1 is the zenith";
    // The exponent has cos Z as a divisor, so 0 needs its own path: the rate is 0 and nothing is
    // reported.
    EXPECT_EQ(at(0.0F), 0.0F);
    EXPECT_EQ(ps.run.NERR, 0) << "cos Z of exactly 0 is no error";
    // This is the first bad value, so it is the one the listing names; the -0.5 after it also
    // gives 0 but adds neither a line nor an error.
    EXPECT_EQ(at(1.1F), 0.0F);
    EXPECT_EQ(at(-0.5F), 0.0F);
    EXPECT_EQ(ps.run.NERR, 1) << "reported and counted once";
    const Lines l = listing();
    EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.starts_with("**BAD COSZ"); }), 1);
    EXPECT_TRUE(hasLine(l, "**BAD COSZ ON CALL TO PZCALC:     1.10000    "));
}

TEST_F(ZenithFits, TheFileGivesEachSetItsFormAndParameters) {
    // An OPT METHOD line holds for the data lines below it until the next one. A sixth number
    // overrides it for one line: negative gives the method itself, positive gives ABEF whatever
    // its size, so 7 becomes 4.
    const int errors = readFits({
        "! fits of the test sets",
        "JZS LABEL  = TEST FITS",
        "OPT METHOD = ABE",
        "NO2   1.0E-2  0.5  0.05  1.5  0.2",
        "OPT METHOD = AB",
        "HCHO  2.0E-3, 0.8, 0, 0, 0, -3",
        "JEXTRA 3.0E-3 0.4 0.0 2.0 0.3 7",
        "NOSUCH 1 1 1 1 1",
    });
    EXPECT_EQ(errors, 0);
    const ProgramState& ps = state();
    EXPECT_EQ(ps.model.PZMETH(1), 3) << "the default method of its place in the file";
    EXPECT_EQ(ps.model.PZMETH(2), 3) << "-3 selects ABE whatever the default";
    EXPECT_EQ(ps.rates.AQB(2, 2), 0.8F);
    ASSERT_EQ(ps.model.NPHOTK, 3) << "a named coefficient gets a set of its own";
    EXPECT_EQ(ps.names.PHKNAM(3), "JEXTRA");
    // The new set is tied to coefficient 3, the place of JEXTRA among the coefficient names.
    EXPECT_EQ(ps.model.IPHK(3), 3);
    EXPECT_EQ(ps.model.PZMETH(3), 4) << "a positive method number is ABEF";
    EXPECT_EQ(ps.rates.AQB(5, 3), 0.3F);
    const Lines l = listing();
    EXPECT_TRUE(hasLine(l, " Phot(Z) values read from file = FITS.FZS"));
    EXPECT_TRUE(hasLine(l, " JZS LABEL  = TEST FITS"));
    EXPECT_TRUE(hasLine(l, " OPT METHOD = AB"));
    EXPECT_TRUE(hasLine(l, " F(Z) PARMS FOR NO2      =   1.000E-02   5.000E-01   5.000E-02   1.500E+00   2.000E-01"));
    EXPECT_FALSE(std::any_of(l.begin(), l.end(), [](const std::string& s) { return s.find("NOSUCH") != std::string::npos; }))
        << "a name of neither a set nor a coefficient is passed over";
}

TEST_F(ZenithFits, ReadErrorsEndTheFileAndKeepWhatCameBefore) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        const char* bad;
        bool first = false;  // the bad line opens the file
    };
    const Case cases[] = {
        {"an unknown method word", {"OPT METHOD = ABX"}, "OPT METHOD = ABX"},
        {"a data line before any method", {"NO2 1 1 1 1 1"}, "NO2 1 1 1 1 1", true},
        {"a missing parameter", {"OPT METHOD = AB", "NO2 1 1 1 1"}, "NO2 1 1 1 1"},
        {"an unreadable parameter", {"OPT METHOD = AB", "NO2 1 1 X 1 1"}, "NO2 1 1 X 1 1"},
        {"a negative P3", {"OPT METHOD = ABE", "NO2 1 1 -0.1 1 1"}, "NO2 1 1 -0.1 1 1"},
        {"a negative P5", {"OPT METHOD = ABEF", "NO2 1 1 0.1 1 -0.2"}, "NO2 1 1 0.1 1 -0.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(io::openText(4, "RUN.OUT", io::TextOpen::CreateOrReplace));
        console_.clear();
        // The state lives on through the loop, so a fit from the previous case would hide what
        // this one did or did not read.
        state().model.PZMETH(1) = 0;
        state().model.PZMETH(2) = 0;
        std::vector<std::string> lines;
        // A good HCHO line before the bad line and a good NO2 line after it show where reading
        // ended. The case without a method must open the file, since this OPT line would supply
        // one.
        if (!c.first) lines = {"OPT METHOD = AB", "HCHO 1 2 0 0 0"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        lines.push_back("OPT METHOD = AB");
        lines.push_back("NO2 5 5 0 0 0");
        EXPECT_EQ(readFits(lines), 1);
        EXPECT_EQ(state().model.PZMETH(2), c.first ? 0 : 2) << "the set read before keeps its fit";
        EXPECT_EQ(state().model.PZMETH(1), 0) << "nothing after the bad line is read";
        // The error path has to release the unit of the file too.
        EXPECT_FALSE(io::isOpen(9));
        const Lines l = listing();
        EXPECT_TRUE(hasLine(l, std::string(" Error reading phot(z) file.  Bad line = \"") + c.bad + "\""));
        EXPECT_NE(console_.find("Error reading phot(Z) file = FITS.FZS"), std::string::npos);
        if (c.first) {
            EXPECT_TRUE(hasLine(l, " UNDEFNIED OPT METHOD"));
        }
    }
    // No room for another set.
    ASSERT_TRUE(io::openText(4, "RUN.OUT", io::TextOpen::CreateOrReplace));
    // With the table full, JEXTRA finds no free place. It counts as one error and the number of
    // sets must stay within MAXPHK.
    state().model.NPHOTK = MAXPHK;
    EXPECT_EQ(readFits({"OPT METHOD = AB", "JEXTRA 1 1 0 0 0"}), 1);
    EXPECT_EQ(state().model.NPHOTK, MAXPHK);
    EXPECT_TRUE(hasLine(listing(), " INCREASE MAXPHK"));
    // No file at all.
    ASSERT_TRUE(io::openText(4, "RUN.OUT", io::TextOpen::CreateOrReplace));
    console_.clear();
    state().run.NERR = 0;
    // A file that is absent is counted as an input error and the call returns; the program does
    // not stop.
    SETPZ(Text<60>("NONE.FZS"));
    EXPECT_EQ(state().run.NERR, 1);
    EXPECT_TRUE(hasLine(listing(), " Specified phot(Z) file does not exist."));
    EXPECT_NE(console_.find("Phot(Z) file = NONE.FZS does not exist."), std::string::npos);
}

TEST_F(ZenithFits, SetsWithoutAFitAreReportedOncePerRun) {
    // The -7 passes the read without an error, because the method number is judged only when
    // PZCALC uses it.
    ASSERT_EQ(readFits({"OPT METHOD = AB", "HCHO 2.0E-3 0.8 0 0 0 -7"}), 0);
    state().run.COSZ = 0.8F;
    PZCALC();
    // The second call finds the same two faulty sets and must add no lines to the listing.
    PZCALC();
    EXPECT_EQ(rate(1), 0.0F);
    EXPECT_EQ(rate(2), 0.0F) << "method 7 is no form";
    const Lines l = listing();
    EXPECT_EQ(std::count(l.begin(), l.end(), "** PHOTK(NO2) UNDEFINED.  SET TO ZERO."), 1);
    EXPECT_EQ(std::count(l.begin(), l.end(), "** PHOTK(HCHO) HAS UNRECOGNIZED OPT METHOD =       7"), 1);
    EXPECT_NE(console_.find("** PHOTK(NO2) UNDEFINED.  SET TO ZERO."), std::string::npos);
}

TEST_F(ZenithFits, NoonInTheSouthernSummerIsTheZenith) {
    // At latitude and declination -20.7 the noon sun stands at the zenith: sin^2 + cos^2 may round
    // above 1, and the rates must be those at cos Z = 1, not 0.
    fit(1, 2, {1.0E-2F, 0.5F, 0.0F, 0.0F, 0.0F});
    fit(2, 2, {1.0E-2F, 0.5F, 0.0F, 0.0F, 0.0F});
    // The geometry comes from the input commands here, and with .TSTART 0 the run time 720 is
    // noon. This takes the whole path from latitude and declination through NEWPHK to the fits.
    input({".LAT -20.7", ".DEC -20.7", ".TSTART 0", ".INT"});
    EXPECT_EQ(block(), 0);
    NEWPHK(720.0F);
    EXPECT_NEAR(rate(1), 6.0653E-3, 1.0E-7);
    // A cos Z taken as out of range would have been counted here as well as giving a rate of 0.
    EXPECT_EQ(state().run.NERR, 0);
}

}  // namespace
}  // namespace kivo::testing
