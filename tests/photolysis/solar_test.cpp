// Time-of-day light: the time of day and the zenith angle, the night, the solar model's flux and
// its bins, the light factor, and new model coefficients from a ".SOLPARM" block.
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "input/inbuf.hpp"
#include "phot_rig.hpp"
#include "solar_table.hpp"

namespace kivo::testing {
namespace {

using solartable::CZ0;
using solartable::Interval;
using solartable::intervalFlux;
using solartable::jOfTheTestSet;
using solartable::MODEL;

// Drives the built-in solar model with two artificial absorption sets and compares the photolysis
// rates with independent sums from the textbook formula. NEWPHK turns a run time into a time of
// day and a cos Z and then updates the rates, while NWSDST computes them straight from the COSZ
// already in the state. A negative time makes NEWPHK read new model coefficients from the run
// input instead. Rates are reused when the time of day equals TODLAST and at night once NIGHT1 is
// false, so a test that changes the data behind them must reset those two or choose its times with
// care.
class SolarModel : public PhotolysisTest {
protected:
    void SetUp() override {
        PhotolysisTest::SetUp();
        ProgramState& ps = state();
        ps.run.VARYHV = true;
        ps.run.SOLAR = true;
        ps.model.NPHOTK = 2;
        ps.model.IPHK(1) = 1;
        ps.model.IPHK(2) = 2;
        ps.model.NCOEF = 2;
        // Set 1 is the test set: 1.0E-19 in bins 2 to 16 (0.300 to 0.400 um). Set 2 sees bin 1 only.
        for (int k = 2; k <= 16; ++k) ps.rates.AQB(k, 1) = 1.0E-19F;
        // A value of 1 in a single bin makes the rate of set 2 equal to the flux of model interval
        // 1, so that interval can be checked on its own.
        ps.rates.AQB(1, 2) = 1.0F;
        // No time of day can equal this value, so the first call to NEWPHK has to compute.
        ps.run.TODLAST = -1.6E38F;
        ps.run.NIGHT1 = true;
    }
    // cos Z from the geometry at the time of day tod (minutes after midnight).
    static void sun(float sinld, float cosld, float sunrise = 0.0F) {
        state().run.SINLD = sinld;
        state().run.COSLD = cosld;
        state().run.SUNRISE = sunrise;
        // Without this reset a call at the same time of day would keep the rates of the old
        // geometry.
        state().run.TODLAST = -1.6E38F;
    }
    // The 35 lines of a ".SOLPARM" block for the built-in model, A scaled by `scale`.
    static std::vector<std::string> solparm(double scale) {
        const double edges[] = {0.295, 0.300, 0.305, 0.310, 0.315, 0.320, 0.325, 0.330, 0.335, 0.340,
                                0.345, 0.350, 0.355, 0.360, 0.365, 0.370, 0.375, 0.380, 0.385, 0.390,
                                0.395, 0.400, 0.405, 0.410, 0.415, 0.420, 0.430, 0.440, 0.450, 0.460,
                                0.470, 0.480, 0.490, 0.500, 0.510, 0.520, 0.530, 0.540, 0.550, 0.560,
                                0.570, 0.580, 0.600, 0.620, 0.640, 0.660, 0.680, 0.700, 1.000};
        // This table holds the last 13 intervals although it stands before mid; the order of the
        // wavelengths comes from the loops that append to all.
        const double tail[][4] = {{4.75E17, 0.282, 0.0, 1.5}, {4.75E17, 0.281, 0.0, 1.5}, {4.66E17, 0.278, 0.0, 1.5},
                                  {4.71E17, 0.280, 0.0, 1.5}, {4.75E17, 0.279, 0.0, 1.5}, {4.85E17, 0.280, 0.0, 1.5},
                                  {9.8E17, 0.273, 0.0, 1.5},  {9.94E17, 0.273, 0.0, 1.5}, {9.83E17, 0.258, 0.0, 1.5},
                                  {1E18, 0.251, 0.0, 1.5},    {1.02E18, 0.245, 0.0, 1.5}, {1E18, 0.236, 0.0, 1.5},
                                  {1.51E19, 0.236, 0.0, 1.5}};
        const double mid[][4] = {{1.56E17, 0.409, 0.007, 1.5}, {1.73E17, 0.394, 0.005, 1.5}, {1.81E17, 0.384, 0.005, 1.5},
                                 {1.81E17, 0.372, 0.004, 1.5}, {3.5E17, 0.357, 0.003, 1.5},  {3.54E17, 0.339, 0.002, 1.5},
                                 {4.06E17, 0.326, 0.002, 1.5}, {4.6E17, 0.324, 0.002, 1.5},  {4.66E17, 0.312, 0.001, 1.5},
                                 {4.72E17, 0.301, 0.001, 1.5}, {4.64E17, 0.292, 0.0, 1.5},   {4.62E17, 0.285, 0.0, 1.5},
                                 {4.8E17, 0.290, 0.0, 1.5},    {4.69E17, 0.285, 0.0, 1.5}};
        std::vector<std::array<double, 4>> all;
        for (const Interval& m : MODEL) all.push_back({m.a, m.b, m.e, m.f});
        for (const auto& m : mid) all.push_back({m[0], m[1], m[2], m[3]});
        for (const auto& m : tail) all.push_back({m[0], m[1], m[2], m[3]});
        // 21 + 14 + 13 intervals need 49 edges. One row too few would move every later value to
        // the wrong wavelength without any other sign.
        EXPECT_EQ(all.size(), 48U);
        std::vector<std::string> lines;
        // Writes one array as seven lines of seven fields, each 11 columns wide. The 49 edges fill
        // all seven lines; the 48 values of A, B, E and F leave one field short on the last, which
        // is what the min provides for.
        auto group = [&lines](const std::vector<double>& v, const char* fmt) {
            for (int line = 0; line < 7; ++line) {
                std::string l;
                char buf[32];
                for (std::size_t k = 7 * static_cast<std::size_t>(line); k < std::min<std::size_t>(v.size(), 7 * (line + 1U));
                     ++k) {
                    std::snprintf(buf, sizeof buf, fmt, v[k]);
                    l += buf;
                }
                lines.push_back(l);
            }
        };
        group(std::vector<double>(std::begin(edges), std::end(edges)), "%11.3f");
        std::vector<double> a, b, e, f;
        for (const auto& m : all) {
            a.push_back(m[0] * scale);
            b.push_back(m[1]);
            e.push_back(m[2]);
            f.push_back(m[3]);
        }
        group(a, "%11.3E");
        group(b, "%11.3f");
        group(e, "%11.5f");
        group(f, "%11.5f");
        return lines;
    }
};

TEST_F(SolarModel, FluxAndRatesAtHighAndLowSun) {
    ProgramState& ps = state();
    struct Case {
        float cosz;
        double interval1, testSet;
    };
    // Interval 1 at cos Z = 1: 4.71E16 exp(-5.253) = 2.4642E14; the test set's J at 1 and at CZ0.
    const Case cases[] = {{1.0F, 2.4642E14, 0.102968}, {0.207812F, intervalFlux(1, CZ0), 0.0184722},
                          {0.5F, intervalFlux(1, 0.5), jOfTheTestSet(0.5)}, {0.1F, intervalFlux(1, 0.1), jOfTheTestSet(0.1)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cosz);
        ps.run.COSZ = c.cosz;
        NWSDST();
        EXPECT_NEAR(rate(2), c.interval1, 1.0E-4 * c.interval1);
        EXPECT_NEAR(rate(1), c.testSet, 1.0E-4 * c.testSet);
        EXPECT_NEAR(rate(1), jOfTheTestSet(c.cosz), 1.0E-4 * c.testSet);
    }
    // Below CZ0 each interval is its flux at CZ0 times (cos Z / CZ0)^F: F = 2 for interval 1.
    ps.run.COSZ = 0.1F;
    NWSDST();
    EXPECT_NEAR(rate(2), intervalFlux(1, CZ0) * std::pow(0.1 / CZ0, 2.0), 1.0E-4 * rate(2));
}

TEST_F(SolarModel, TheLightCoefficientsScaleTheRates) {
    ProgramState& ps = state();
    ps.run.COSZ = 1.0F;
    NWSDST();
    const float plain = rate(1);
    // The light factor is the product of the coefficients at ILIGHT and ILIGHT + 1, here 3 and 4:
    // 0.5 * 2 = 1, 0.5 * 1 = 0.5, and a 0 darkens everything rather than counting as not given.
    ps.model.NCOEF = 5;
    ps.model.ILIGHT = 3;
    const float factors[][3] = {{0.5F, 2.0F, 1.0F}, {0.5F, 1.0F, 0.5F}, {0.0F, 1.0F, 0.0F}};
    for (const auto& f : factors) {
        ps.model.COEF(3) = f[0];
        ps.model.COEF(4) = f[1];
        NWSDST();
        EXPECT_FLOAT_EQ(rate(1), f[2] * plain);
    }
}

TEST_F(SolarModel, TimeOfDayFoldsAboutNoonAndIntoTheDay) {
    ProgramState& ps = state();
    sun(0.2F, 0.8F);
    struct Case {
        float tstart, t, tod;
    };
    // The sum of start and run time is brought into one day and then mirrored about 720. 600 + 240
    // = 840 becomes 1440 - 840 = 600; -1500 + 30 = -1470 needs two days added, giving 1410 and
    // then 30.
    const Case cases[] = {{600.0F, 240.0F, 600.0F}, {600.0F, 960.0F, 120.0F}, {0.0F, 720.0F, 720.0F},
                          {0.0F, 360.0F, 360.0F},   {-60.0F, 0.0F, 60.0F},    {-1500.0F, 30.0F, 30.0F},
                          {300.0F, 2880.0F, 300.0F}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tstart) + " + " + std::to_string(c.t));
        ps.run.TSTART = c.tstart;
        ps.run.TODLAST = -1.6E38F;
        NEWPHK(c.t);
        EXPECT_EQ(ps.run.TODLAST, c.tod);
        // SUNRISE is 0 here, so no case counts as night and a sun below the horizon is held at
        // 1.0E-6 instead: at 60 minutes the formula gives about -0.57.
        const double cz = 0.2 - 0.8 * std::cos(c.tod * 3.14159265358979 / 720.0);
        EXPECT_NEAR(ps.run.COSZ, std::max(cz, 1.0E-6), 2.0E-6);
    }
    // Noon gives 1 and six in the morning 0.2.
    ps.run.TSTART = 0.0F;
    ps.run.TODLAST = -1.6E38F;
    NEWPHK(720.0F);
    EXPECT_EQ(ps.run.COSZ, 1.0F);
    NEWPHK(360.0F);
    EXPECT_NEAR(ps.run.COSZ, 0.2F, 1.0E-6);
}

TEST_F(SolarModel, NoonNeverPassesTheZenith) {
    ProgramState& ps = state();
    sun(0.5F, std::nextafter(0.5F, 1.0F));  // a sum that rounds above 1
    // At 720 minutes the cosine is -1, so cos Z is the sum of SINLD and COSLD and must be held at
    // exactly 1.
    NEWPHK(720.0F);
    EXPECT_EQ(ps.run.COSZ, 1.0F);
    EXPECT_NEAR(rate(1), 0.102968, 1.0E-4 * 0.102968);
}

TEST_F(SolarModel, TheSameSunPositionReusesTheRates) {
    ProgramState& ps = state();
    sun(0.2F, 0.8F);
    NEWPHK(500.0F);
    const float morning = rate(1);
    for (int k = 1; k <= MAXWLB; ++k) ps.rates.AQB(k, 1) = 0.0F;  // a recomputation would show
    // 1440 - 940 = 500 is the time just computed, so the cleared data are not looked at. One
    // minute later, at 501, they are, and the rate drops to 0.
    NEWPHK(940.0F);
    EXPECT_EQ(rate(1), morning) << "the mirror time after noon";
    NEWPHK(501.0F);
    EXPECT_EQ(rate(1), 0.0F);
}

TEST_F(SolarModel, NightRatesAreComputedOnceAtCzmin) {
    ProgramState& ps = state();
    // With sunrise at 300 the three times used below are all night. They differ from one another,
    // so the night cache is what keeps the rates, not the check for an equal time of day.
    sun(0.2F, 0.8F, 300.0F);
    NEWPHK(100.0F);
    EXPECT_EQ(ps.run.COSZ, ps.run.CZMIN);
    EXPECT_FALSE(ps.run.NIGHT1);
    const float night = rate(2);
    // Interval 1 falls with the square of cos Z below CZ0, so its night flux is about 2.3E-11 of
    // that at CZ0: tiny but not 0, which lets the doubling below be seen.
    EXPECT_NEAR(night, intervalFlux(1, 1.0E-6), 1.0E-4 * night);
    EXPECT_EQ(ps.rates.NIGHTK(2), night);
    ps.rates.AQB(1, 2) = 2.0F;
    NEWPHK(200.0F);
    EXPECT_EQ(rate(2), night) << "the cached night rates";
    // The cache does not notice changed data; raising this flag is what makes the next night call
    // compute again.
    ps.run.NIGHT1 = true;
    NEWPHK(150.0F);
    EXPECT_EQ(rate(2), 2.0F * night) << "computed once more";
}

TEST_F(SolarModel, NoChemistryMeansNoLight) {
    ProgramState& ps = state();
    sun(0.2F, 0.8F);
    // Coefficient 1 belongs to set 1 through IPHK. Starting from 5 shows that the 0 is written and
    // not merely left over.
    ps.model.COEF(1) = 5.0F;
    ps.run.NOCHEM = true;
    NEWPHK(720.0F);
    EXPECT_EQ(rate(1), 0.0F);
    EXPECT_EQ(rate(2), 0.0F);
}

TEST_F(SolarModel, NewCoefficientsFromTheRunInput) {
    ProgramState& ps = state();
    std::vector<std::string> lines = solparm(2.0);
    lines.push_back("NEXT");
    input(lines);
    // Cleared first, so that finding it set afterwards proves the read did it; old night rates
    // would not fit the new coefficients.
    ps.run.NIGHT1 = false;
    ps.run.NOCHEM = true;  // the lines are coefficients all the same
    NEWPHK(-1.0F);
    EXPECT_EQ(ps.run.NERR, 0);
    EXPECT_TRUE(ps.run.NIGHT1);
    INBUF("", 0);
    // Finding NEXT here shows that exactly 35 lines were taken, even with the chemistry off.
    // Otherwise the remaining numbers would be read as run input.
    EXPECT_EQ(inputLine().LINE.trimmed(), "NEXT");
    ps.run.NOCHEM = false;
    ps.run.COSZ = 1.0F;
    NWSDST();
    EXPECT_NEAR(rate(1), 2.0 * 0.102968, 2.0E-4 * 0.102968);
    // Below CZ0 the rate starts from the flux at CZ0, so a stored value of the old model would
    // show up here and not at cos Z = 1.
    ps.run.COSZ = 0.1F;
    NWSDST();
    EXPECT_NEAR(rate(2), 2.0 * intervalFlux(1, 0.1), 2.0E-4 * intervalFlux(1, 0.1)) << "the flux at CZ0 anew";
}

TEST_F(SolarModel, ABadCoefficientBlockChangesNothing) {
    ProgramState& ps = state();
    std::vector<std::string> unreadable = solparm(2.0);
    unreadable[9] = "   4.98E16X";
    unreadable.push_back("NEXT");
    const std::vector<std::string> all = solparm(2.0);
    const std::vector<std::string> shortBlock(all.begin(), all.begin() + 20);
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        bool ended;
        std::string message;
    };
    const Case cases[] = {
        {"an unreadable line", unreadable, false,
         " ** .SOLPARM LINE 10 (NEWSOL(A)) UNREADABLE: \"   4.98E16X\" **"},
        {"the input ends inside the block", shortBlock, true,
         " ** .SOLPARM INPUT ENDED AFTER 20 OF 35 LINES **"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(io::openText(4, "RUN.OUT", io::TextOpen::CreateOrReplace));
        input(c.lines);
        ps.run.NERR = 0;
        NEWPHK(-1.0F);
        EXPECT_EQ(ps.run.NERR, 1);
        EXPECT_EQ(inputReader().ISTAT == 2, c.ended);
        if (!c.ended) {
            // Reading on to the end of the block after the bad line keeps the run input in step.
            INBUF("", 0);
            EXPECT_EQ(inputLine().LINE.trimmed(), "NEXT") << "all 35 lines are read";
        }
        ps.run.COSZ = 1.0F;
        NWSDST();
        EXPECT_NEAR(rate(1), 0.102968, 1.0E-4 * 0.102968);
        EXPECT_TRUE(hasBlock(listing(), {c.message, " ** SOLAR-MODEL COEFFICIENTS UNCHANGED **"}));
    }
    // A wavelength edge cannot change: the program stops.
    std::vector<std::string> moved = solparm(1.0);
    // The replacement is 11 columns wide like the field it replaces, so only the first edge
    // changes and the other fields stay in their columns.
    moved[0].replace(0, 11, "      0.296");
    input(moved);
    EXPECT_EQ(run([] { NEWPHK(-1.0F); }), 0);
    EXPECT_NE(console_.find("L FROM .INT( 0.296) DOES NOT MATCH WL FROM PROG( 0.295)"), std::string::npos);
}

}  // namespace
}  // namespace kivo::testing
