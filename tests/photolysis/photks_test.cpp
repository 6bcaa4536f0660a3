// Constant-light photolysis rates: the scratch file of intervals, the exact integral of absorption
// data times spectrum, the normalisation to a given rate, and SETPHK's decisions.
#include <cmath>
#include <string>
#include <vector>

#include "../e2e/run_rig.hpp"
#include "phot_rig.hpp"

namespace kivo::testing {
namespace {

// Checks constant-light photolysis rates from loading to block control. The sets go through a
// model file into a scratch file of interval lines, and PHOTKS then integrates them against the
// spectrum last read and leaves the results in the coefficients that rate() looks up. The tests
// load sets first, then a spectrum, then call PHOTKS or SETPHK, all through the shared program
// state. Normalisation requests and error codes travel in the same state, so the steps within a
// test depend on their order.
class ConstantLight : public PhotolysisTest {};

TEST_F(ConstantLight, RatesAreTheIntegralOverTheOverlap) {
    struct Case {
        const char* what;
        Points set, spec;
        double expected;  // NaN: the independent integral
    };
    // First case: the ranges share 0.35-0.40, so the rate is 0.05 x 1 x 2 = 0.1. In the second,
    // both lines rise from 0 to 1 over 0.1 um: the product integrates to 0.1 / 3 = 0.0333, where
    // one trapezoid would give 0.05.
    const Case cases[] = {
        {"set 1 on 0.30-0.40, spectrum 2 on 0.35-0.45", {{0.30, 1.0}, {0.40, 1.0}}, {{0.35, 2.0}, {0.45, 2.0}}, 0.1},
        {"linear times linear: the exact integral, not the trapezoid", {{0.30, 0.0}, {0.40, 1.0}},
         {{0.30, 0.0}, {0.40, 1.0}}, 0.1 / 3.0},
        {"a set of a single wavelength", {{0.35, 1.0}}, {{0.30, 1.0}, {0.40, 1.0}}, 0.0},
        {"no overlap", {{0.30, 1.0}, {0.34, 1.0}}, {{0.35, 2.0}, {0.45, 2.0}}, 0.0},
        {"ranges that only touch", {{0.30, 1.0}, {0.35, 1.0}}, {{0.35, 2.0}, {0.45, 2.0}}, 0.0},
        {"spectrum inside the set", {{0.20, 1.0}, {0.30, 2.0}, {0.50, 0.0}}, {{0.32, 1.0}, {0.33, 3.0}}, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadSets({c.set});
        useSpectrum(c.spec);
        PHOTKS(1);
        EXPECT_EQ(state().run.IERR, 0);
        // NaN compares unequal even to itself, so the marker has to be found with isnan.
        const double want = std::isnan(c.expected) ? exactIntegral(c.set, c.spec) : c.expected;
        // The absolute term keeps a tolerance for the cases whose expected rate is 0, where the
        // relative term vanishes.
        EXPECT_NEAR(rate(1), want, 1.0E-5 * std::fabs(want) + 1.0E-12);
    }
}

TEST_F(ConstantLight, RatesAgreeWithAnIndependentIntegralAlsoAcrossSteps) {
    // Cross sections of real magnitude with steps (repeated wavelengths) and uneven spacing, a
    // spectrum in photons with steps of its own, starting below one set and above another.
    const std::vector<Points> sets = {
        {{0.290, 3.0E-19}, {0.300, 2.5E-19}, {0.300, 1.0E-19}, {0.3173, 1.6E-19}, {0.33, 0.4E-19}, {0.33, 0.9E-19},
         {0.3617, 2.2E-19}, {0.40, 0.0}},
        {{0.345, 5.0E-20}, {0.35, 7.5E-20}, {0.35, 7.5E-20}, {0.361, 1.0E-20}, {0.42, 6.0E-20}, {0.47, 6.0E-20}},
        {{0.31, 1.0E-21}, {0.46, 8.0E-21}},
    };
    // The spectrum spans 0.295-0.44 um: set 1 begins below it at 0.290, and sets 2 and 3 end above
    // it at 0.47 and 0.46, so both ends of the overlap get clipped.
    const Points spec = {{0.295, 0.0},    {0.305, 2.0E16}, {0.3125, 4.5E16}, {0.3125, 3.0E16}, {0.33, 6.1E16},
                         {0.3471, 9.0E16}, {0.36, 9.3E16}, {0.36, 8.0E16},   {0.383, 1.2E17},  {0.44, 0.7E17}};
    loadSets(sets);
    useSpectrum(spec);
    PHOTKS(1);
    for (int i = 1; i <= 3; ++i) {
        const double want = exactIntegral(sets[static_cast<std::size_t>(i - 1)], spec);
        EXPECT_NEAR(rate(i), want, 1.0E-5 * want) << "set " << i;
    }
}

TEST_F(ConstantLight, TheScratchFileHoldsEachSetInIntervalForm) {
    // The second set has no points. It must still get a record, with count 0 and nothing after it,
    // so that record numbers stay in step with set numbers.
    loadSets({{{0.30, 1.0}, {0.30, 2.0}, {0.40, 4.0}}, {}});
    const std::vector<testcodec::Bytes> records = fileRecords("ABSQY.TMP");
    ASSERT_EQ(records.size(), 2U);
    e2e::RecordReader first{records[0]};
    EXPECT_EQ(first.i2(), 3);
    const std::vector<float> v = first.reals();
    ASSERT_EQ(v.size(), 9U) << "a (wavelength, intercept, slope) triple per point";
    EXPECT_EQ(v[0], 0.30F);
    EXPECT_EQ(v[1], 0.0F) << "a step adds nothing";
    EXPECT_EQ(v[2], 0.0F);
    // The triple sits at the lower end of its interval and its intercept is taken at wavelength 0,
    // not at that end: 2 - 20 x 0.30 = -4.
    EXPECT_NEAR(v[4], -4.0, 1.0E-5) << "2 at 0.30 rising to 4 at 0.40: 2 + 20 (w - 0.3)";
    EXPECT_NEAR(v[5], 20.0, 1.0E-4);
    EXPECT_EQ(v[6], 0.40F);
    e2e::RecordReader second{records[1]};
    EXPECT_EQ(second.i2(), 0);
    EXPECT_FALSE(second.has(1));
    EXPECT_EQ(state().defaults.DEFPHK(1), 0.0F);
}

TEST_F(ConstantLight, FallingWavelengthsStopTheLoadNamingTheSet) {
    // run gives -1 when the call returns normally, so 0 here means the program stopped. Only a
    // real descent does this, 0.35 to 0.34 at the third point; equal neighbours are steps and
    // load.
    EXPECT_EQ(run([] { loadSets({{{0.30, 1.0}, {0.40, 1.0}}, {{0.30, 1.0}, {0.35, 1.0}, {0.34, 1.0}}}); }), 0);
    EXPECT_EQ(stopText_, "RDPHK: WAVELENGTHS OF PHOTOLYSIS SET SET2 DESCEND AT POINT 3.");
}

TEST_F(ConstantLight, ANormalisationScalesEveryRateOnce) {
    RunControl& rc = state().run;
    loadSets({{{0.30, 2.5}, {0.40, 2.5}}, {{0.30, 1.0}, {0.40, 1.0}}});
    useSpectrum({{0.30, 1.0}, {0.40, 1.0}});
    // NORMPHK is the number of the set to be scaled and NORMVAL its wanted rate. Unscaled, the
    // rates are 0.25 and 0.1; the factor 0.5 / 0.25 = 2 applies to both.
    rc.NORMPHK = 1;
    rc.NORMVAL = 0.5F;
    PHOTKS(1);
    EXPECT_EQ(rc.IERR, 0);
    EXPECT_NEAR(rate(1), 0.5, 1.0E-6);
    EXPECT_NEAR(rate(2), 0.2, 1.0E-6);
    // A request that was carried out is cleared, so a later call does not apply it again.
    EXPECT_EQ(rc.NORMPHK, 0);
    EXPECT_EQ(rc.NORMVAL, 0.0F);
    // Mode 2 scales the rates in place.
    rc.NORMPHK = 2;
    rc.NORMVAL = 0.1F;
    PHOTKS(2);
    // Set 2 goes from 0.2 to 0.1, a factor of 0.5, which takes set 1 from 0.5 back to 0.25.
    EXPECT_NEAR(rate(1), 0.25, 1.0E-6);
    EXPECT_NEAR(rate(2), 0.1, 1.0E-6);
    const Lines l = listing();
    EXPECT_TRUE(hasLine(l, "0PHOTOLYSIS RATES NORMALIZED TO GIVE PHOT(J1      ) =  0.500    .  FACTOR =   2.00    "));
    EXPECT_TRUE(hasLine(l, "      PHOT (SET1    ) =  5.000E-01"));
    EXPECT_TRUE(hasLine(l, "      PHOT (SET2    ) =  1.000E-01"));
}

TEST_F(ConstantLight, FailuresLeaveTheRatesAndSayWhy) {
    RunControl& rc = state().run;
    loadSets({{{0.30, 1.0}, {0.40, 1.0}}, {{0.50, 1.0}, {0.60, 1.0}}});
    PHOTKS(1);
    EXPECT_EQ(rc.IERR, 2) << "no spectrum yet";
    rc.NORMPHK = 1;
    rc.NORMVAL = 0.4F;
    PHOTKS(2);
    EXPECT_EQ(rc.IERR, 2) << "nothing to normalise without a spectrum";
    EXPECT_EQ(rc.NORMPHK, 1) << "the request stays";

    useSpectrum({{0.30, 1.0}, {0.40, 1.0}});
    // Set 2 lies on 0.50-0.60, outside the spectrum, so its rate is 0 and no finite factor can
    // bring it to a wanted value.
    rc.NORMPHK = 2;
    PHOTKS(1);
    EXPECT_EQ(rc.IERR, 2) << "set 2 has no light to scale";
    EXPECT_NEAR(rate(1), 0.1, 1.0E-6) << "unscaled";
    EXPECT_EQ(rc.NORMPHK, 2);

    // The refused request is still pending and has to be withdrawn by hand before the next call.
    rc.NORMPHK = 0;
    rc.NOCHEM = true;
    PHOTKS(1);
    EXPECT_EQ(rate(1), 0.0F);
    rc.NOCHEM = false;
    rc.VARYHV = true;
    PHOTKS(1);
    EXPECT_EQ(rc.IERR, 2);
    const Lines l = listing();
    // Two calls came before the spectrum was read, one in each mode; the later failures have other
    // causes and must not add this message.
    EXPECT_EQ(std::count(l.begin(), l.end(), "ERROR:  ATTEMPT TO CALC. PHOTKS W/O SDIST"), 2);
    EXPECT_TRUE(hasBlock(l, {"", " ATTEMPT TO NORMALIZE PHOTKS USING PHOT J2  ", " WHOSE RATE IS ZERO WITH THIS SDIST."}));
    EXPECT_TRUE(hasBlock(l, {"      PHOT (SET1    ) =  1.000E-01", "      PHOT (SET2    ) =  0.000E+00",
                             " ALL PHOTKS SET TO ZERO."}))
        << "the listing shows the rates before they are zeroed";
    EXPECT_TRUE(hasLine(l, "ERROR: ILLEGAL RDCKC PHOTKS CALL WITH VARYHV=T"));
}

TEST_F(ConstantLight, SetphkComputesWhatTheBlockAskedForAndCountsOverwrites) {
    RunControl& rc = state().run;
    loadSets({{{0.30, 1.0}, {0.40, 1.0}}});
    useSpectrum({{0.30, 1.0}, {0.40, 1.0}});
    struct Case {
        const char* what;
        bool phknew, phkset;
        std::int16_t normphk;
        int errors;
        float rate;
        const char* message;
    };
    // The rate starts at 0.7, standing for one set directly. A new spectrum replaces it by 0.1 and
    // a normalisation by the requested 0.35. Overwriting a direct rate counts as an error, yet the
    // new value is kept.
    const Case cases[] = {
        {"nothing new", false, false, 0, 0, 0.7F, nullptr},
        {"a new spectrum", true, false, 0, 0, 0.1F, nullptr},
        {"a new spectrum over a rate set directly", true, true, 0, 1, 0.1F,
         "ERROR.  PREVIOUSLY MODIFIED PHOT. K RE-CALCULATED"},
        {"a normalisation over a rate set directly", false, true, 1, 1, 0.35F,
         "ERROR.  PREVIOUSLY MODIFIED PHOT. K RE-NORMALIZED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts an empty listing, so the first line and the message looked up below
        // cannot come from the case before.
        ASSERT_TRUE(io::openText(4, "RUN.OUT", io::TextOpen::CreateOrReplace));
        state().model.COEF(1) = 0.7F;
        rc.PHKNEW = c.phknew;
        rc.PHKSET = c.phkset;
        rc.NORMPHK = c.normphk;
        rc.NORMVAL = 0.35F;
        rc.NERR = 0;
        SETPHK();
        EXPECT_EQ(rc.NERR, c.errors);
        EXPECT_NEAR(rate(1), c.rate, 1.0E-6);
        EXPECT_FALSE(rc.PHKNEW);
        // Once rates are recomputed or normalised, they no longer count as set directly, and the
        // mark must be gone.
        EXPECT_FALSE(rc.PHKSET && (c.phknew || c.normphk != 0));
        const Lines l = listing();
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(l.front(), "+");
        if (c.message != nullptr) {
            EXPECT_TRUE(hasLine(l, c.message));
        }
    }
    // A computation that fails counts too.
    ASSERT_TRUE(io::openText(4, "RUN.OUT", io::TextOpen::CreateOrReplace));
    // Without spectrum points the computation fails. No rate is marked as set directly at this
    // point, so the single error counted is the failure itself.
    rc.NSWL = 0;
    rc.PHKNEW = true;
    rc.NERR = 0;
    SETPHK();
    EXPECT_EQ(rc.NERR, 1);
}

}  // namespace
}  // namespace kivo::testing
