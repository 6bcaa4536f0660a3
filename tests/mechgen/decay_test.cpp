// The routines generated for the first-order test mechanism A -> B.
#include "harness.hpp"

namespace {

using mechtest::Arrays;
using mechtest::near;

using mechtest::modelFile;

TEST(DecayMechanism, AgreesWithItsModelFile) {
    mechtest::expectAgreement(kivo::compiledMechanism(), modelFile());
    EXPECT_EQ(modelFile().rtype, std::vector<int>{3});
    EXPECT_FLOAT_EQ(modelFile().rk.at(0), 0.01F);
}

// dA/dt = -(k + D) A and dB/dt = k A - D B, the derivative of A0 exp(-k t) when D = 0.
TEST(DecayMechanism, DerivativesAreThoseOfFirstOrderDecay) {
    struct Case {
        float a, b, k, dil;
    };
    for (const Case c :
         {Case{2.0F, 1.0F, 0.01F, 0.0F}, Case{0.5F, 0.0F, 3.0F, 0.0F}, Case{1.0F, 4.0F, 0.2F, 0.05F}}) {
        Arrays w(modelFile());
        w.xa(1) = c.a;
        w.xa(2) = c.b;
        w.rk(1) = c.k;
        w.coef(1) = c.dil;
        w.difun();
        EXPECT_TRUE(near(w.rate(1), double(c.k) * c.a));
        EXPECT_TRUE(near(w.out(1), -double(c.dil) * c.a - double(c.k) * c.a));
        EXPECT_TRUE(near(w.out(2), double(c.k) * c.a - double(c.dil) * c.b));
    }
}

}  // namespace
