// The routines generated for the photolysis test mechanism, and its set in the model file.
#include "harness.hpp"

namespace {

using mechtest::Arrays;
using mechtest::near;

using mechtest::modelFile;

TEST(PhotoMechanism, AgreesWithItsModelFile) {
    const mechtest::ModelFile& f = modelFile();
    mechtest::expectAgreement(kivo::compiledMechanism(), f);
    ASSERT_EQ(f.sets.size(), 1U);
    EXPECT_EQ(f.sets[0].name, "P");
    EXPECT_EQ(f.sets[0].target, mechtest::coefficient(f, "JP"));
    EXPECT_EQ(f.sets[0].wl, (std::vector<float>{0.30F, 0.40F}));
    EXPECT_EQ(f.sets[0].value, (std::vector<float>{1.0E-19F, 1.0E-19F}));
    EXPECT_EQ(f.rtype, (std::vector<int>{7, 7}));
    EXPECT_EQ(f.rpidx, (std::vector<int>{1, 1}));
}

// The photolysis rate J lands in COEF(JP); every light-driven rate carries COEF(4), the light factor.
TEST(PhotoMechanism, RatesCarryTheSetsRateAndTheLightFactor) {
    const mechtest::ModelFile& f = modelFile();
    Arrays w(f);
    const int jp = mechtest::coefficient(f, "JP");
    w.coef(jp) = 0.05F;
    w.coef(4) = 0.5F;
    w.xa(1) = 2.0F;
    w.difun();
    EXPECT_TRUE(near(w.rate(1), 0.05 * 2.0 * 0.5));
    EXPECT_TRUE(near(w.rate(2), 0.05 * 0.5 * 2.0E-3));  // no species: J x light x Q
    EXPECT_TRUE(near(w.out(1), -0.05));
    EXPECT_TRUE(near(w.out(2), 0.05));
    EXPECT_TRUE(near(w.out(3), 1.0E-4 * 0.5));
    w.coef(jp) = 0.0F;  // dark
    w.difun();
    for (int a = 1; a <= 3; ++a) EXPECT_EQ(w.out(a), 0.0F);
}

}  // namespace
