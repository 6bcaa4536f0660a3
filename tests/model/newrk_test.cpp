// Tests of NEWRK: each temperature-dependent rate form against its formula evaluated here in
// single precision, the temperature tables, and the temperature-varying coefficients.
#include <gtest/gtest.h>

#include <cmath>

#include "model/model.hpp"
#include "model/records.hpp"

namespace kivo {
namespace {

constexpr float R = 0.0019872F;

class Newrk : public ::testing::Test {
protected:
    void SetUp() override { resetProgramState(); }
    void TearDown() override { resetProgramState(); }

    static ModelData& m() { return state().model; }
    static ReactionParameters& rp() { return state().rates; }
    static void at(float temp, float tref = 298.0F) {
        state().run.TEMP = temp;
        state().run.TREF = tref;
    }
    static void reaction(int i, std::int16_t type, std::int16_t p) {
        rp().RTYPE(i) = type;
        rp().RPIDX(i) = p;
        if (m().NRXN < i) m().NRXN = static_cast<std::int16_t>(i);
    }
    static void params(int p, std::initializer_list<float> values) {
        for (const float v : values) rp().RPARM(p++) = v;
    }
};

// (T/Tref)^B x A x exp(-(EA/RT)), in that order.
float arrhenius(float A, float EA, float B, float T, float Tref) {
    const float e = std::exp(-(EA / (T * R)));
    const float f = std::pow(T / Tref, B);
    return f * A * e;
}

TEST_F(Newrk, ArrheniusForm) {
    struct Case {
        float A, EA, B, T, Tref;
    };
    const Case cases[] = {
        {2.0e-12F, 1.5F, 0.5F, 310.0F, 300.0F}, {1.8e-11F, -0.22F, -1.0F, 250.0F, 298.0F},
        {4.3e3F, 12.0F, 2.0F, 298.0F, 298.0F},  {1.0e-3F, 0.0F, -2.5F, 350.0F, 298.0F},
    };
    for (const Case& c : cases) {
        at(c.T, c.Tref);
        params(1, {c.A, c.EA, c.B});
        reaction(1, 4, 1);
        NEWRK(1);
        EXPECT_EQ(m().RK(1), arrhenius(c.A, c.EA, c.B, c.T, c.Tref)) << c.A;
    }
    // B = 0: A x exp(-EA/RT); EA = 0 and B = 0: A itself.
    at(310.0F, 300.0F);
    params(1, {5.0e-4F, 3.0F, 0.0F});
    NEWRK(1);
    EXPECT_EQ(m().RK(1), 5.0e-4F * std::exp(-(3.0F / (310.0F * R))));
    params(1, {5.0e-4F, 0.0F, 0.0F});
    NEWRK(1);
    EXPECT_EQ(m().RK(1), 5.0e-4F);
}

TEST_F(Newrk, FalloffForm) {
    const float A0 = 6.0e-11F, EA0 = 0.3F, B0 = -2.0F, Ai = 3.0e-4F, EAi = 0.5F, Bi = -0.3F, F = 0.6F, N = 1.2F;
    const float T = 285.0F, Tref = 300.0F;
    const float M = 2.46e6F;
    params(3, {A0, EA0, B0, Ai, EAi, Bi, F, N});
    reaction(2, 5, 3);
    at(T, Tref);
    auto expected = [&](float k0M) {
        const float kinf = arrhenius(Ai, EAi, Bi, T, Tref);
        const float r = k0M / kinf;
        const float t = std::log(r) * 0.43429F / N;
        return k0M / (1.0F + r) * std::pow(F, 1.0F / (1.0F + t * t));
    };
    // No third body: the low-pressure constant as it is.
    NEWRK(2);
    EXPECT_EQ(m().RK(2), expected(arrhenius(A0, EA0, B0, T, Tref)));
    m().IM = 4;
    m().X(4) = M;
    NEWRK(2);
    EXPECT_EQ(m().RK(2), expected(arrhenius(A0, EA0, B0, T, Tref) * M));
    // A third body of concentration zero: no logarithm of zero, the constant is 0.
    m().X(4) = 0.0F;
    m().RK(2) = 7.0F;
    NEWRK(2);
    EXPECT_EQ(m().RK(2), 0.0F);
}

// Reaction 1 interpolates in a table of reactions 2, 3 and 4 at 270, 290 and 320 K.
class TableReaction : public Newrk {
protected:
    void SetUp() override {
        Newrk::SetUp();
        params(10, {270.0F, 290.0F, 320.0F});
        const std::int16_t itab[] = {0, 0, 10, 3, 2, 3, 4};
        for (int k = 3; k <= 7; ++k) rp().ITAB(k) = itab[k - 1];
        reaction(1, 6, 3);
        for (int i = 2; i <= 4; ++i) reaction(i, 3, 0);
        m().RK(2) = 1.0e-3F;
        m().RK(3) = 5.0e-3F;
        m().RK(4) = 2.0e-2F;
    }
};

TEST_F(TableReaction, TakesOrInterpolatesTheListedConstants) {
    struct Case {
        float T;
        float want;
    };
    const Case cases[] = {
        {270.0F, 1.0e-3F},                                                  // at the first temperature
        {290.0F, 5.0e-3F},                                                  // at an inner one
        {320.0F, 2.0e-2F},                                                  // at the last
        {250.0F, 1.0e-3F},                                                  // below: the first reaction's
        {330.0F, 2.0e-2F},                                                  // above: the last reaction's
        {280.0F, (5.0e-3F - 1.0e-3F) * (280.0F - 270.0F) / (290.0F - 270.0F) + 1.0e-3F},  // halfway
        {300.0F, (2.0e-2F - 5.0e-3F) * (300.0F - 290.0F) / (320.0F - 290.0F) + 5.0e-3F},
    };
    for (const Case& c : cases) {
        at(c.T);
        NEWRK(1);
        EXPECT_EQ(m().RK(1), c.want) << c.T;
    }
    at(280.0F);
    NEWRK(1);
    EXPECT_FLOAT_EQ(m().RK(1), (1.0e-3F + 5.0e-3F) / 2.0F);
}

TEST_F(TableReaction, LaterReactionsContributeTheirValueBeforeTheCall) {
    // Reaction 3 becomes temperature dependent; NEWRK(0) reaches reaction 1 before it.
    params(1, {7.0e-3F, 0.0F, 0.0F});
    reaction(3, 4, 1);
    at(290.0F);
    NEWRK(0);
    EXPECT_EQ(m().RK(1), 5.0e-3F);
    EXPECT_EQ(m().RK(3), 7.0e-3F);
    NEWRK(0);
    EXPECT_EQ(m().RK(1), 7.0e-3F);
}

TEST_F(Newrk, OtherTypesAndTheMinusOneCallLeaveRateConstantsAlone) {
    for (int i = 1; i <= 6; ++i) m().RK(i) = static_cast<float>(i);
    reaction(1, 3, 0);
    reaction(2, 7, 1);
    reaction(3, 8, 4);
    reaction(4, 0, 1);
    reaction(5, 1, 2);
    reaction(6, 4, 1);
    params(1, {9.0F, 0.0F, 0.0F});
    at(300.0F);
    for (const std::int16_t i : {1, 2, 3, 4, 5}) NEWRK(i);
    NEWRK(-1);
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(m().RK(i), static_cast<float>(i)) << i;
    NEWRK(0);
    EXPECT_EQ(m().RK(6), 9.0F);
}

// Coefficients 3 and 5 tabulated at 273 and 298 K.
class VaryingCoefficients : public Newrk {
protected:
    void SetUp() override {
        Newrk::SetUp();
        m().NVTT = 2;
        m().NVTC = 2;
        m().TT(1) = 273.0F;
        m().TT(2) = 298.0F;
        m().ITV(1) = 3;
        m().ITV(2) = 5;
        m().TVC(1, 1) = 1.0F;
        m().TVC(1, 2) = 3.0F;
        m().TVC(2, 1) = 1.0e-4F;
        m().TVC(2, 2) = 5.0e-4F;
    }
};

TEST_F(VaryingCoefficients, TableEdgesAndInterpolation) {
    struct Case {
        float T;
        float c3, c5;
    };
    const Case cases[] = {
        {298.0F, 3.0F, 5.0e-4F},  // a table temperature: that column exactly
        {273.0F, 1.0F, 1.0e-4F},
        {350.0F, 3.0F, 5.0e-4F},  // above the table: the last column
        {200.0F, 1.0F, 1.0e-4F},  // below: the first
        {285.5F, (3.0F - 1.0F) * 0.5F + 1.0F, (5.0e-4F - 1.0e-4F) * 0.5F + 1.0e-4F},  // halfway: the mean
    };
    for (const Case& c : cases) {
        at(c.T);
        NEWRK(-1);
        EXPECT_EQ(m().COEF(3), c.c3) << c.T;
        EXPECT_EQ(m().COEF(5), c.c5) << c.T;
    }
    EXPECT_EQ(state().run.SCRVAL, 0.5F);  // the fraction of the last interpolation
    at(290.0F);
    NEWRK(0);
    const float f = (290.0F - 273.0F) / (298.0F - 273.0F);
    EXPECT_EQ(m().COEF(3), (3.0F - 1.0F) * f + 1.0F);
    // A single reaction's constant leaves the coefficients alone.
    at(273.0F);
    NEWRK(1);
    EXPECT_EQ(m().COEF(3), (3.0F - 1.0F) * f + 1.0F);
}

TEST_F(VaryingCoefficients, OneTemperatureGivesItsColumnEverywhere) {
    m().NVTT = 1;
    for (const float T : {250.0F, 273.0F, 300.0F}) {
        at(T);
        NEWRK(0);
        EXPECT_EQ(m().COEF(3), 1.0F) << T;
        EXPECT_EQ(m().COEF(5), 1.0e-4F) << T;
    }
}

}  // namespace
}  // namespace kivo
