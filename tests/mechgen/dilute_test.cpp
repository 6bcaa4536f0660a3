// The routines generated for the dilution test mechanism.
#include "harness.hpp"

namespace {

using mechtest::Arrays;
using mechtest::near;

using mechtest::modelFile;

TEST(DiluteMechanism, AgreesWithItsModelFile) {
    mechtest::expectAgreement(kivo::compiledMechanism(), modelFile());
    EXPECT_EQ(modelFile().idx[2], 1);  // a block may set the dilution, COEF(1)
    EXPECT_FLOAT_EQ(modelFile().defcoef.at(0), 0.01F);
}

// Every active species loses D x its concentration: A = A0 exp(-D t), B = B0 exp(-(k + D) t).
TEST(DiluteMechanism, DilutionActsOnEveryActiveSpecies) {
    Arrays w(modelFile());
    w.xa(1) = 1.0F;
    w.xa(2) = 2.0F;
    w.xa(3) = 3.0F;
    w.rk(1) = 0.02F;
    w.difun();
    EXPECT_TRUE(near(w.out(1), -0.01));
    EXPECT_TRUE(near(w.out(2), -0.01 * 2.0 - 0.02 * 2.0));
    EXPECT_TRUE(near(w.out(3), -0.01 * 3.0 + 0.02 * 2.0));
}

// Chemistry off (all constants and photolysis rates zero): only the dilution is left.
TEST(DiluteMechanism, WithoutChemistryOnlyDilutionRemains) {
    Arrays w(modelFile());
    w.xa(1) = 1.0F;
    w.xa(2) = 2.0F;
    w.xa(3) = 3.0F;
    w.rk(1) = 0.0F;
    w.difun();
    EXPECT_EQ(w.rate(1), 0.0F);
    for (int a = 1; a <= 3; ++a) EXPECT_TRUE(near(w.out(a), -0.01 * a));
}

}  // namespace
