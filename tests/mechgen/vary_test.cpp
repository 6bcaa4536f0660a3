// The routines and model file generated for the test mechanism of time-varying quantities: the
// growth quantity, its relative slope and the aloft values have their places in the model file.
#include "harness.hpp"

namespace {

using mechtest::Arrays;
using mechtest::near;

using mechtest::modelFile;

TEST(VaryMechanism, AgreesWithItsModelFile) {
    mechtest::expectAgreement(kivo::compiledMechanism(), modelFile());
    const std::vector<std::string> coefs = {"DIL", "SSMIN", "TEMP", "LIGHT", "KD", "H", "RG", "AA", "BA"};
    EXPECT_EQ(modelFile().coefnm, coefs);
    EXPECT_EQ(modelFile().idx[4], 6) << "IGROWQ: H";
    EXPECT_EQ(modelFile().idx[8], 7) << "IGROWR: RG";
    EXPECT_EQ(modelFile().idx[9], 8) << "INDVA: AA, then BA";
    EXPECT_EQ(modelFile().rtype, (std::vector<int>{8, 3, 3}));
}

// dA/dt = -KD A, dB/dt = RG (BA - B).
TEST(VaryMechanism, DecayAndMixingFromAloft) {
    Arrays w(modelFile());
    w.xa(1) = 2.0F;
    w.xa(2) = 0.5F;
    w.coef(5) = 0.03F;
    w.coef(7) = 0.1F;
    w.coef(9) = 1.5F;
    w.difun();
    EXPECT_TRUE(near(w.out(1), -0.03 * 2.0));
    EXPECT_TRUE(near(w.out(2), 0.1 * (1.5 - 0.5)));
}

}  // namespace
