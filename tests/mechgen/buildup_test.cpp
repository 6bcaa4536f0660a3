// The routines generated for the buildup-counter test mechanism.
#include "harness.hpp"

namespace {

using mechtest::Arrays;
using mechtest::near;

using mechtest::modelFile;

TEST(BuildupMechanism, AgreesWithItsModelFile) {
    mechtest::expectAgreement(kivo::compiledMechanism(), modelFile());
}

// The counters grow at the rate of the reaction that forms them (CNT = A0 (1 - exp(-k t))), CNT2 at
// half of it through its yield coefficient, NONE not at all; the counters have no loss, no dilution.
TEST(BuildupMechanism, ProductionRatesComeFromTheLastRates) {
    Arrays w(modelFile());
    w.xa(1) = 2.0F;
    w.rk(1) = 0.1F;
    w.coef(1) = 0.3F;  // dilution touches the active species only
    w.x(1) = 7.0F;     // a counter's own concentration plays no part
    w.difun();
    EXPECT_TRUE(near(w.out(1), -0.3 * 2.0 - 0.2));
    w.bldup();
    EXPECT_TRUE(near(w.out(1), 0.2));
    EXPECT_TRUE(near(w.out(2), 0.1));
    EXPECT_EQ(w.out(3), 0.0F);
}

}  // namespace
