// The routines generated for the steady-state test mechanism, and their text against a committed copy.
#include <fstream>
#include <sstream>

#include "harness.hpp"

namespace {

using mechtest::Arrays;
using mechtest::near;

using mechtest::modelFile;

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(SteadyMechanism, AgreesWithItsModelFile) {
    mechtest::expectAgreement(kivo::compiledMechanism(), modelFile());
    EXPECT_EQ(kivo::compiledMechanism().nss, 2);
}

// From the formulas above: A's derivative reads A; B's reads I (A) and R5 (C, I); C's reads J (A, I)
// and R5. So column A reaches all three derivatives, B only its own, C those of B and C; every
// group then holds one column.
TEST(SteadyMechanism, ColumnsReachTheDerivativesThatReadThemThroughTheSteadyStates) {
    const kivo::CompiledMechanism& c = kivo::compiledMechanism();
    EXPECT_EQ(mechtest::reachedRows(c, 1), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(mechtest::reachedRows(c, 2), (std::vector<int>{2}));
    EXPECT_EQ(mechtest::reachedRows(c, 3), (std::vector<int>{2, 3}));
    EXPECT_EQ(c.groupStart.size(), 4U);
    mechtest::expectColumnGroupsHold(modelFile(), {{0.5F, 0.1F, 0.2F}, {0.0F, 0.0F, 3.0F}});
}

// k1 .. k5 = 2, 100, 50, 1000, 3; A = 0.5, C = 0.2:
//   I = k1 A / (k2 + k3 A) = 1 / 125 = 0.008,  J = k3 A I / k4 = 2.0E-4.
TEST(SteadyMechanism, SteadyStatesComeFromFinalRatesAndCompleteTheLosses) {
    Arrays w(modelFile());
    const float k[] = {2.0F, 100.0F, 50.0F, 1000.0F, 3.0F};
    for (int i = 1; i <= 5; ++i) w.rk(i) = k[i - 1];
    w.xa(1) = 0.5F;
    w.xa(3) = 0.2F;
    w.difun();
    const double i = 0.008, j = 2.0E-4;
    EXPECT_TRUE(near(w.xs(2), i));  // I, declared second, computed first
    EXPECT_TRUE(near(w.xs(1), j));
    EXPECT_TRUE(near(w.rate(1), 1.0));
    EXPECT_TRUE(near(w.rate(2), 100.0 * i));  // only reactant steady-state: RK(2) x I
    EXPECT_TRUE(near(w.rate(3), 50.0 * 0.5 * i));
    EXPECT_TRUE(near(w.rate(4), 1000.0 * j));
    EXPECT_TRUE(near(w.rate(5), 3.0 * 0.2 * i));  // consumes and forms I: still carries I
    EXPECT_TRUE(near(w.out(1), -1.0 - 0.2));
    EXPECT_TRUE(near(w.out(2), 0.8 + 0.0048));
    EXPECT_TRUE(near(w.out(3), 0.2 - 0.0048));
}

TEST(SteadyMechanism, SteadyStatesFollowTheActiveConcentrations) {
    Arrays w(modelFile());
    const float k[] = {2.0F, 100.0F, 50.0F, 1000.0F, 3.0F};
    for (int i = 1; i <= 5; ++i) w.rk(i) = k[i - 1];
    w.xa(1) = 0.5F;
    w.difun();
    w.xa(1) = 1.5F;  // a caller that changes A and calls again gets I and J anew
    w.difun();
    EXPECT_TRUE(near(w.xs(2), 3.0 / 175.0));
    EXPECT_TRUE(near(w.xs(1), 50.0 * 1.5 * 3.0 / 175.0 / 1000.0));
}

// All constants zero: every rate is 0 and each steady state is 0 / COEF(2) = 0.
TEST(SteadyMechanism, WithoutChemistryTheSteadyStatesVanish) {
    Arrays w(modelFile());
    for (int i = 1; i <= 5; ++i) w.rk(i) = 0.0F;
    w.xa(1) = 0.5F;
    w.coef(1) = 0.1F;
    w.difun();
    EXPECT_EQ(w.xs(1), 0.0F);
    EXPECT_EQ(w.xs(2), 0.0F);
    EXPECT_TRUE(near(w.out(1), -0.05));
}

TEST(SteadyMechanism, GeneratedSourceIsTheCommittedOne) {
    const std::string generated = slurp(KIVO_GENERATED_SOURCE);
    ASSERT_FALSE(generated.empty());
    EXPECT_EQ(generated, slurp(std::string(KIVO_TEST_DATA) + "/steady_mechanism.cpp"));
}

}  // namespace
