// Light in calculation blocks: ".SD-" and "P(" lines, rates set directly and then overwritten, a
// failed spectrum, ".SOLPARM" blocks, and the solar geometry that ".INT" prepares.
#include <cmath>
#include <string>
#include <vector>

#include "driver/driver.hpp"
#include "phot_rig.hpp"

namespace kivo::testing {
namespace {

constexpr double PI = 3.14159265358979;

// Two photolysis sets under reactions R1 and R2 (rates J1 and J2): set 1 is 1 on 0.30-0.40 um,
// set 2 is 2 on 0.35-0.40 um; LAMP is 1 on 0.30-0.40 um, so J1 = 0.1 and J2 = 0.1.
class LightBlocks : public PhotolysisTest {
protected:
    void SetUp() override {
        PhotolysisTest::SetUp();
        ProgramState& ps = state();
        loadSets({{{0.30, 1.0}, {0.40, 1.0}}, {{0.35, 2.0}, {0.40, 2.0}}});
        ps.model.NSPEC = 1;
        ps.names.SPNAME(1) = "A";
        ps.model.NRXN = 2;
        for (int i = 1; i <= 2; ++i) {
            ps.names.RXLBL(i) = Text<4>("R" + std::to_string(i));
            ps.rates.RTYPE(i) = 7;
            ps.rates.RPIDX(i) = static_cast<std::int16_t>(i);
        }
        spectrumFile("LAMP", {"0.30 1.0", "0.40 1.0"});
    }
};

TEST_F(LightBlocks, ASpectrumAndANormalisation) {
    input({".SD-LAMP", "P(R1) 0.40", ".INT", ".SD- LAMP", ".INT", ".INT"});
    EXPECT_EQ(block(), 0);
    EXPECT_NEAR(rate(1), 0.40, 1.0E-6);
    EXPECT_NEAR(rate(2), 0.40, 1.0E-6) << "scaled by the same factor 4";
    EXPECT_EQ(block(), 0);
    EXPECT_EQ(state().names.SDFILE, "LAMP") << "the name after the blank";
    EXPECT_NEAR(rate(1), 0.1, 1.0E-6);
    EXPECT_FALSE(fs::exists(".SDR"));
    EXPECT_EQ(block(), 0);
    EXPECT_EQ(rate(1), 0.0F) << "the next block starts from the default rates";
}

TEST_F(LightBlocks, ANormalisationWithoutASpectrumIsAnError) {
    input({"P(R1) 0.40", ".INT"});
    EXPECT_EQ(block(), 1);
    EXPECT_EQ(rate(1), 0.0F);
    EXPECT_TRUE(hasLine(listing(), "ERROR:  ATTEMPT TO CALC. PHOTKS W/O SDIST"));
}

TEST_F(LightBlocks, ARateSetDirectlyAndThenRecomputedIsAnError) {
    for (const char* direct : {"J1 0.5", "K(R1) 0.5"}) {
        SCOPED_TRACE(direct);
        ASSERT_TRUE(io::openText(4, "RUN.OUT", io::TextOpen::Append));
        input({direct, ".SD-LAMP", ".INT"});
        EXPECT_EQ(block(), 1);
        EXPECT_NEAR(rate(1), 0.1, 1.0E-6) << "the computed rate is kept";
        EXPECT_TRUE(hasLine(listing(), "ERROR.  PREVIOUSLY MODIFIED PHOT. K RE-CALCULATED"));
    }
    // Without a new spectrum the rate set by name stands.
    ASSERT_TRUE(io::openText(4, "RUN.OUT", io::TextOpen::Append));
    input({"J1 0.5", ".INT"});
    EXPECT_EQ(block(), 0);
    EXPECT_EQ(rate(1), 0.5F);
}

TEST_F(LightBlocks, AFailedSpectrumKeepsTheRatesTheBlockHad) {
    spectrumFile("HALF", {"0.30 1.0", "0.32 1.0", "0.3Z 1.0"});
    input({".SD-LAMP", ".INT", ".SD-HALF", ".INT", ".SD-LAMP", ".SD-MISSING", ".INT"});
    EXPECT_EQ(block(), 0);
    EXPECT_EQ(block(), 1);
    EXPECT_EQ(rate(1), 0.0F) << "the default rate, not one from half a spectrum";
    EXPECT_EQ(state().run.NSWL, 2);
    EXPECT_EQ(spectrum().WLS(2), 0.40F);
    EXPECT_EQ(block(), 1);
    EXPECT_NEAR(rate(1), 0.1, 1.0E-6) << "the spectrum read before the failed one";
}

TEST_F(LightBlocks, InlineDataToTheEndOfTheInput) {
    input({".SD-", "INLINE", "0.30 1.0", "0.40 1.0"});
    EXPECT_EQ(block(), 0);
    EXPECT_TRUE(state().run.ENDINP);
    EXPECT_EQ(state().run.NSWL, 2);
}

class SolarBlocks : public PhotolysisTest {
protected:
    void SetUp() override {
        PhotolysisTest::SetUp();
        state().run.VARYHV = true;
        state().run.SOLAR = true;
    }
};

TEST_F(SolarBlocks, TheGeometryAtIntGivesSunriseAndNoon) {
    ProgramState& ps = state();
    struct Case {
        float lat, dec;
        double sunrise;
    };
    // Sunrise from the textbook hour angle arccos(-tan(lat) tan(dec)); at 80 degrees in summer the
    // sun does not set. Noon: cos Z = cos(lat - dec).
    const Case cases[] = {{34.06F, 23.5F, 291.62}, {0.0F, 0.0F, 360.0}, {80.0F, 23.5F, 0.0}, {-20.7F, -20.7F, -1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lat) + " " + std::to_string(c.dec));
        input({".LAT " + std::to_string(c.lat), ".DEC " + std::to_string(c.dec), ".INT"});
        state().run.NERR = 0;
        ASSERT_EQ(run(RDCKC), -1) << stopText_;
        const double d = PI / 180.0;
        const double sunrise =
            c.sunrise >= 0.0 ? c.sunrise : 720.0 - 720.0 / PI * std::acos(-std::tan(c.lat * d) * std::tan(c.dec * d));
        EXPECT_NEAR(ps.run.SUNRISE, sunrise, 0.01);
        NEWPHK(720.0F);
        EXPECT_NEAR(ps.run.COSZ, std::cos((c.lat - c.dec) * d), 2.0E-6);
        EXPECT_LE(ps.run.COSZ, 1.0F);
    }
    EXPECT_NEAR(std::cos((34.06 - 23.5) * PI / 180.0), 0.983064, 1.0E-6);
}

TEST_F(SolarBlocks, SolparmLinesAreNeverBlockLines) {
    // A block of 35 lines whose values read as zeros but whose wavelengths do not match would
    // stop the program; here all are read, and the line after them is the block's again.
    std::vector<std::string> lines = {".SOLPARM"};
    for (int k = 0; k < 35; ++k) lines.push_back("X");
    lines.insert(lines.end(), {".TEND 99", ".INT", ".SOLPARM", "1", "2"});
    input(lines);
    state().run.NOCHEM = true;
    EXPECT_EQ(block(), 1) << "35 unreadable lines are one error";
    EXPECT_EQ(state().run.TEND, 99.0F);
    EXPECT_FALSE(state().run.ENDINP);
    EXPECT_EQ(block(), 1) << "a block cut short by the end of the input";
    EXPECT_TRUE(state().run.ENDINP);
}

}  // namespace
}  // namespace kivo::testing
