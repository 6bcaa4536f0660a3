// Tests of the evaluation layer: what KCONST, DIFFUN, KBLDUP and KSXTRA hand the mechanism, and
// DIFFUN's refresh of time-varying values, growth rate, temperature and switched-off chemistry.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/model.hpp"
#include "model/records.hpp"
#include "test_mechanism.hpp"

namespace kivo {
namespace {

// A FULL-like model in memory: X = 2 constant, 1 buildup, 1 other, 3 active, 1 steady-state
// species; 10 named coefficients; reaction 1 Arrhenius with A = 2, EA = 0.6 kcal/mol.
class Evaluation : public ::testing::Test {
protected:
    void SetUp() override {
        resetProgramState();
        testmech::reset();
        ModelData& m = state().model;
        m.NSPEC = 8;
        m.NCONST = 2;
        m.NBLD = 1;
        m.NACT = 3;
        m.NSS = 1;
        m.IACT0 = 4;
        m.IACT1 = 5;
        m.IACTN = 7;
        m.ISS1 = 8;
        m.NRXN = 10;
        m.NCOEF = 10;
        m.ITEMP = 3;
        state().rates.RTYPE(1) = 4;
        state().rates.RPIDX(1) = 1;
        state().rates.RPARM(1) = 2.0F;
        state().rates.RPARM(2) = 0.6F;
        state().run.TEMP = 298.0F;
        state().run.TREF = 298.0F;
        state().run.TLAST = -1.0F;
        for (int i = 1; i <= 8; ++i) m.X(i) = static_cast<float>(i);
        m.COEF(1) = 0.1F;
        m.COEF(2) = 1.0F;
        m.COEF(3) = 298.0F;
    }
    void TearDown() override {
        resetProgramState();
        testmech::reset();
    }

    static ModelData& m() { return state().model; }
    static IntegrationState& is() { return state().integ; }
    // Quantity k set to a + b t, driving `target` (a coefficient up to NCOEF, then a species).
    static void varying(int k, std::int16_t target, float a, float b) {
        m().IVCO(k) = target;
        is().VCOA(k) = a;
        is().VCOB(k) = b;
        if (m().NVCO < k) m().NVCO = static_cast<std::int16_t>(k);
    }
    static const testmech::Call& lastDifun() {
        for (auto it = testmech::calls().rbegin(); it != testmech::calls().rend(); ++it) {
            if (it->routine == "DIFUN") return *it;
        }
        ADD_FAILURE() << "DIFUN was not called";
        return testmech::calls().front();
    }
    std::vector<float> ydot = std::vector<float>(3);
};

TEST_F(Evaluation, KconstSetsTheValuesAtT0ThenDerivedCoefficients) {
    varying(1, 6, 0.5F, 0.25F);   // coefficient 6
    varying(2, 13, 1.0F, -0.5F);  // species 3
    state().run.T0 = 4.0F;
    state().run.TEMP = 305.0F;
    KCONST();
    EXPECT_EQ(m().COEF(6), 0.25F * 4.0F + 0.5F);
    EXPECT_EQ(m().X(3), -0.5F * 4.0F + 1.0F);
    ASSERT_EQ(testmech::calls().size(), 1U);
    const testmech::Call& c = testmech::calls()[0];
    EXPECT_EQ(c.routine, "CONSTR");
    EXPECT_EQ(c.T, 4.0F);
    EXPECT_EQ(c.TEMP, 305.0F);
    EXPECT_EQ(c.coef[5], m().COEF(6));  // the time-varying value was in place before CONSTR
    EXPECT_TRUE(c.rk.empty());
    EXPECT_EQ(c.rate, nullptr);
    EXPECT_EQ(m().COEF(5), 298.0F + 1.0F);  // CONSTR's derived coefficient
    EXPECT_EQ(state().run.TLAST, -1.0F);    // left to the first DIFFUN
}

TEST_F(Evaluation, KconstWithoutVaryingQuantitiesOnlyCallsConstr) {
    const ModelData before = m();
    KCONST();
    ASSERT_EQ(testmech::calls().size(), 1U);
    for (int i = 1; i <= 20; ++i) {
        if (i == 5) continue;  // CONSTR's derived coefficient
        EXPECT_EQ(m().COEF(i), before.COEF(i)) << i;
    }
    EXPECT_EQ(m().X, before.X);
}

TEST_F(Evaluation, DiffunHandsTheMechanismTheSharedArrays) {
    for (int i = 1; i <= 10; ++i) m().RK(i) = 0.1F * static_cast<float>(i);
    DIFFUN(2.5F, ydot);
    const testmech::Call& c = lastDifun();
    EXPECT_EQ(c.T, 2.5F);
    EXPECT_EQ(c.TEMP, 298.0F);
    EXPECT_EQ(c.xaOffset, 4);  // X(IACT1)
    EXPECT_EQ(c.xsOffset, 7);  // X(ISS1)
    EXPECT_EQ(c.rate, is().RXRATE.data());
    EXPECT_EQ(c.out, ydot.data());
    // The mechanism's results land in the shared arrays: rates, steady state in X, derivatives.
    EXPECT_EQ(is().RXRATE(2), m().RK(2) * 5.0F);
    EXPECT_EQ(m().X(8), is().RXRATE(1) / (1.0F + 1.0F));
    EXPECT_EQ(ydot[1], -0.1F * 6.0F - is().RXRATE(2));
}

TEST_F(Evaluation, RefreshOnlyWhenTheTimeChanges) {
    varying(1, 6, 1.0F, 2.0F);
    DIFFUN(3.0F, ydot);
    EXPECT_EQ(m().COEF(6), 2.0F * 3.0F + 1.0F);
    EXPECT_EQ(state().run.TLAST, 3.0F);
    is().VCOA(1) = 100.0F;
    DIFFUN(3.0F, ydot);  // the same time: no refresh
    EXPECT_EQ(m().COEF(6), 7.0F);
    DIFFUN(std::nextafter(3.0F, 4.0F), ydot);
    EXPECT_EQ(m().COEF(6), 2.0F * std::nextafter(3.0F, 4.0F) + 100.0F);
}

TEST_F(Evaluation, NochemZeroesTheRateConstantsOnEveryCall) {
    state().run.NOCHEM = true;
    for (int i = 1; i <= 10; ++i) m().RK(i) = 1.0F;
    DIFFUN(1.0F, ydot);
    m().RK(1) = 5.0F;
    DIFFUN(1.0F, ydot);  // no refresh, still zeroed
    for (const float k : lastDifun().rk) EXPECT_EQ(k, 0.0F);
    // With every rate zero each derivative is the dilution alone and the steady state is 0.
    for (int a = 0; a < 3; ++a) EXPECT_EQ(ydot[static_cast<std::size_t>(a)], -0.1F * m().X(5 + a)) << a;
    EXPECT_EQ(m().X(8), 0.0F);
}

TEST_F(Evaluation, GrowthRateOfTheGrowthQuantity) {
    m().IGROWQ = 6;
    m().IGROWR = 7;
    state().run.IVGROW = 1;
    struct Case {
        float a, b;
        float want;
    };
    const Case cases[] = {
        {2.0F, 0.5F, 0.5F / (0.5F * 1.0F + 2.0F)},  // rising: slope over the value just set
        {2.0F, 0.0F, 0.0F},                         // flat
        {2.0F, -0.0F, 0.0F},
        {2.0F, -0.5F, 0.0F},                        // falling
        {-0.5F, 0.5F, 0.0F},                        // rising from zero at t = 1: no finite rate
    };
    for (const Case& c : cases) {
        varying(1, 6, c.a, c.b);
        m().COEF(7) = 9.0F;
        state().run.TLAST = -1.0F;
        DIFFUN(1.0F, ydot);
        EXPECT_EQ(m().COEF(7), c.want) << c.a << " " << c.b;
    }
}

TEST_F(Evaluation, TemperatureFromItsCoefficient) {
    state().run.IVTEMP = 1;
    varying(1, 3, 298.0F, 0.0F);  // equal to TEMP: no new constants
    m().RK(1) = -1.0F;
    DIFFUN(1.0F, ydot);
    EXPECT_EQ(m().RK(1), -1.0F);
    const float T = std::nextafter(298.0F, 299.0F);  // one bit more
    is().VCOA(1) = T;
    DIFFUN(2.0F, ydot);
    EXPECT_EQ(state().run.TEMP, T);
    EXPECT_EQ(lastDifun().TEMP, T);
    EXPECT_EQ(m().RK(1), std::pow(T / 298.0F, 0.0F) * 2.0F * std::exp(-(0.6F / (T * 0.0019872F))));
    EXPECT_EQ(lastDifun().rk[0], m().RK(1));
    // New constants first, then NOCHEM zeroes them.
    state().run.NOCHEM = true;
    is().VCOA(1) = 310.0F;
    DIFFUN(3.0F, ydot);
    EXPECT_EQ(state().run.TEMP, 310.0F);
    EXPECT_EQ(m().RK(1), 0.0F);
}

TEST_F(Evaluation, WithoutVaryingQuantitiesNeitherGrowthNorTemperature) {
    state().run.IVGROW = 1;
    state().run.IVTEMP = 1;
    m().IGROWQ = 6;
    m().IGROWR = 7;
    m().COEF(7) = 9.0F;
    m().COEF(3) = 350.0F;
    is().VCOB(1) = 1.0F;
    DIFFUN(1.0F, ydot);
    EXPECT_EQ(m().COEF(7), 9.0F);
    EXPECT_EQ(state().run.TEMP, 298.0F);
}

TEST_F(Evaluation, BuildupAndExtraOutput) {
    DIFFUN(1.0F, ydot);
    std::vector<float> out(1);
    state().run.TEMP = 301.0F;
    KBLDUP(1.5F, out);
    const testmech::Call& b = testmech::calls().back();
    EXPECT_EQ(b.routine, "BLDUP");
    EXPECT_EQ(b.T, 1.5F);
    EXPECT_EQ(b.TEMP, 301.0F);
    EXPECT_EQ(b.rate, is().RXRATE.data());
    EXPECT_TRUE(b.rk.empty());
    EXPECT_EQ(out[0], is().RXRATE(1));  // from the rates of the last DIFFUN
    KSXTRA(2.0F);
    const testmech::Call& x = testmech::calls().back();
    EXPECT_EQ(x.routine, "SXTRA");
    EXPECT_EQ(x.out, is().YDOT.data());
    EXPECT_EQ(x.rate, is().RXRATE.data());
    EXPECT_EQ(x.xaOffset, -1);
}

}  // namespace
}  // namespace kivo
