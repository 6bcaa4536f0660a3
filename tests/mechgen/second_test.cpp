// The routines generated for the second-order test mechanism A + A -> B.
#include "harness.hpp"

namespace {

using mechtest::Arrays;
using mechtest::near;

using mechtest::modelFile;

TEST(SecondOrderMechanism, AgreesWithItsModelFile) {
    mechtest::expectAgreement(kivo::compiledMechanism(), modelFile());
}

// A self-reaction removes two molecules: dA/dt = -2 k A^2, the derivative of 1/A = 1/A0 + 2 k t.
TEST(SecondOrderMechanism, SelfReactionIsSubtractedTwice) {
    Arrays w(modelFile());
    w.xa(1) = 3.0F;
    w.rk(1) = 0.5F;
    w.difun();
    EXPECT_TRUE(near(w.rate(1), 4.5));
    EXPECT_TRUE(near(w.out(1), -9.0));
    EXPECT_TRUE(near(w.out(2), 4.5));
}

}  // namespace
