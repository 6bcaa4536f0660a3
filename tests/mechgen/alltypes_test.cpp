// The routines generated for the mechanism with every rate form and statement kind, checked by hand.
#include <cmath>

#include "harness.hpp"

namespace {

using mechtest::Arrays;
using mechtest::near;

using mechtest::modelFile;

TEST(AllTypesMechanism, AgreesWithItsModelFile) {
    mechtest::expectAgreement(kivo::compiledMechanism(), modelFile());
}

// Reactions in file order: R01 R02 R03 T1 T2 R04 R05 R06 R07 R08 R09 R10 R11 R12 R13 R14 R15.
TEST(AllTypesMechanism, ModelFileCarriesEveryRateType) {
    const mechtest::ModelFile& f = modelFile();
    EXPECT_EQ(f.rtype, (std::vector<int>{3, 4, 5, 3, 3, 6, 7, 3, 0, 3, 1, 8, 3, 3, 7, 3, 3}));
    const int r01 = mechtest::reaction(f, "R01");
    EXPECT_EQ(f.rpidx.at(8), r01);                              // R07: SAME R01
    EXPECT_EQ(f.rpidx.at(10), r01);                             // R09: RATEOF R01
    EXPECT_FLOAT_EQ(f.rk.at(10), 2.0F);                         // ... by the factor 2
    EXPECT_EQ(f.rpidx.at(11), mechtest::coefficient(f, "KW"));  // R10: COEF KW
    EXPECT_EQ(f.rpidx.at(6), 1);                                // R05: set 1
    // Arrhenius R02: A, EA, B as written; at the default 300 K the listed constant is that formula.
    const int p = f.rpidx.at(1);
    EXPECT_FLOAT_EQ(f.rparm.at(static_cast<std::size_t>(p - 1)), 2.0E-3F);
    EXPECT_FLOAT_EQ(f.rparm.at(static_cast<std::size_t>(p)), 1.5F);
    EXPECT_FLOAT_EQ(f.rparm.at(static_cast<std::size_t>(p + 1)), -1.0F);
    EXPECT_TRUE(near(f.rk.at(1), 2.0E-3 * (298.0 / 300.0) * std::exp(-1.5 / (0.0019872 * 300.0)), 5e-6));
    // Falloff R03: the eight parameters in order.
    const int q = f.rpidx.at(2);
    const float fall[] = {1.0E-10F, 0.0F, -2.0F, 1.0E-3F, 0.0F, -1.0F, 0.6F, 1.0F};
    for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(f.rparm.at(static_cast<std::size_t>(q - 1 + k)), fall[k]);
    EXPECT_EQ(f.idx[10], 1);  // third body M, species 1
    // Temperature table R04: first temperature's RPARM index, 2 points, reactions T1 and T2.
    const int t = f.rpidx.at(5);
    EXPECT_EQ(f.itab.at(static_cast<std::size_t>(t)), 2);
    EXPECT_EQ(f.itab.at(static_cast<std::size_t>(t + 1)), mechtest::reaction(f, "T1"));
    EXPECT_EQ(f.itab.at(static_cast<std::size_t>(t + 2)), mechtest::reaction(f, "T2"));
    const int tp = f.itab.at(static_cast<std::size_t>(t - 1));
    EXPECT_FLOAT_EQ(f.rparm.at(static_cast<std::size_t>(tp - 1)), 273.0F);
    EXPECT_FLOAT_EQ(f.rparm.at(static_cast<std::size_t>(tp)), 323.0F);
    // Temperature-varying coefficient KW.
    EXPECT_EQ(f.tt, (std::vector<float>{273.0F, 298.0F, 323.0F}));
    EXPECT_EQ(f.itv, (std::vector<int>{mechtest::coefficient(f, "KW")}));
    EXPECT_EQ(f.tvc.at(0), (std::vector<float>{0.01F, 0.02F, 0.04F}));
    // Constant coefficients: the named Y3, then the numeric yields -0.5 and 2.
    EXPECT_EQ(f.consts, (std::vector<float>{3.0F, -0.5F, 2.0F}));
    // The other species TOT lies between the buildup and the active species.
    EXPECT_EQ(f.spname, (std::vector<std::string>{"M", "H2O", "CNT", "TOT", "A", "B", "C", "D", "E", "S"}));
}

struct Fixture : ::testing::Test {
    Fixture() : w(modelFile()) {
        const float k[] = {0.1F, 0.2F, 0.3F,  0.5F, 0.6F,  0.4F,  99.0F, 500.0F, 99.0F,
                           0.3F, 2.0F, 99.0F, 1.0F, 0.01F, 99.0F, 0.7F,  4.0F};  // 99: must not be read
        for (int i = 1; i <= 17; ++i) w.rk(i) = k[i - 1];
        w.coef(1) = 0.001F;  // DIL
        w.coef(4) = 0.5F;    // LIGHT
        w.coef(5) = 0.05F;   // JP
        for (int a = 1; a <= 5; ++a) w.xa(a) = static_cast<float>(a);
    }
    Arrays w;
};

// Hand computation with A..E = 1..5, H2O = 2.0E4, JP = 0.05, light 0.5:
//   S = RATE(R05) / (COEF(2) + RK(R06) + RK(R01) H2O) = 0.05 / 2500 = 2.0E-5
TEST_F(Fixture, RatesOfEveryForm) {
    w.difun();
    const double s = 0.05 / 2500.0;
    EXPECT_TRUE(near(w.xs(1), s));
    const double expected[] = {
        0.1,        // R01 own constant
        0.2 * 2.0,  // R02 A B
        0.3 * 2.0,  // R03
        0.5,
        0.6,                     // T1, T2: no species at all
        0.4 * 3.0,               // R04
        0.05 * 2.0 * 0.5,        // R05 photolysis: J x B x light
        500.0 * s,               // R06: RK x S, the only reactant steady-state
        0.1 * 2.0E4 * s,         // R07: R01's constant x H2O x S
        0.3 * 3.0,               // R08
        2.0 * 4.0 * 0.1,         // R09: its factor x D x R01's constant
        0.02 * 5.0,              // R10: COEF(KW) x E
        1.0 * 1.0E-3,            // R11: RK x COEF(EMIT)
        0.01 * 0.5 * 0.05,       // R12: RK x light x J
        0.05 * 0.5 * 2.0 * 0.4,  // R13: J x light x G x YB
        0.7 * 5.0 * 5.0,         // R14
        4.0 * 5.0 * s,           // R15: carries S although S is no loss there
    };
    for (int i = 1; i <= 17; ++i) EXPECT_TRUE(near(w.rate(i), expected[i - 1])) << "reaction " << i;
}

TEST_F(Fixture, DerivativesAcrossTheSplitIntoDifn1) {
    w.difun();
    const double s = 2.0E-5, d = 0.001;
    const double r[] = {0,        0.1, 0.4, 0.6, 0.5,  0.6,    1.2,  0.05, 500 * s,
                        2000 * s, 0.9, 0.8, 0.1, 1e-3, 2.5e-4, 0.02, 17.5, 20 * s};
    EXPECT_TRUE(near(w.out(1), -d * 1 - r[1] - r[2] - r[3] + r[8] + r[13]));
    EXPECT_TRUE(near(w.out(2), -d * 2 + r[1] - r[2] - r[3] - r[7] + r[10] * 0.4 + r[16]));
    EXPECT_TRUE(near(w.out(3), -d * 3 + r[2] - r[6] - r[10] + r[14] + r[17]));
    EXPECT_TRUE(near(w.out(4), -d * 4 + r[3] + r[6] - r[11] + r[15]));
    EXPECT_TRUE(near(w.out(5), -d * 5 + r[9] - 0.5 * r[10] + 2 * r[11] - r[12] - 2 * r[16] - r[17]));
    w.bldup();
    EXPECT_TRUE(near(w.out(1), 3.0 * r[10] + r[12]));  // CNT: yield Y3 from R08, 1 from R10
}

TEST_F(Fixture, DerivedCoefficientsAndInitialIncrements) {
    w.x(4) = 8.0F;  // TOT
    w.constr();
    const mechtest::ModelFile& f = modelFile();
    auto c = [&](const char* n) { return w.coef(mechtest::coefficient(f, n)); };
    EXPECT_EQ(c("FB"), 0.75F);
    EXPECT_EQ(c("HALF"), 1.0F);
    EXPECT_EQ(c("COPY"), 2.0F);
    EXPECT_EQ(c("PROD2"), 0.5F);
    EXPECT_EQ(c("SUMC"), 3.25F);
    EXPECT_EQ(c("ONE"), 1.0F);
    EXPECT_EQ(c("BAL"), -0.25F);
    EXPECT_EQ(w.xa(1), 1.0F + 8.0F * 0.25F);
    EXPECT_EQ(w.xa(2), 2.0F + 8.0F * 0.75F);
    EXPECT_EQ(w.x(4), 0.0F);
    w.constr();  // a continued calculation: the increments are not made twice
    EXPECT_EQ(w.xa(1), 3.0F);
}

TEST(AllTypesMechanism, ColumnGroupsHoldAtManyStates) {
    mechtest::expectColumnGroupsHold(modelFile(), mechtest::randomStates(kivo::compiledMechanism().nact, 20));
}

}  // namespace
