// End-to-end runs of the example mechanism NOXHCHO, built from its description as a new mechanism
// is: the run of tools/mechgen/README.md, and the photostationary state of NO, NO2 and O3.
#include <cmath>
#include <string>

#include "run_rig.hpp"

namespace e2e {
namespace {

class Noxhcho : public RunDir {
protected:
    // Runs the input in the test's directory beside the model file; its one CSV calculation.
    CsvCalc run(const std::string& name, const Lines& input) {
        copyModel("NOXHCHO", dir());
        writeLines(dir() / (name + ".INT"), input);
        EXPECT_EQ(runIn(dir(), KIVO_NOXHCHO, name), 0) << readFile(dir() / "error.txt");
        EXPECT_EQ(readLines(dir() / "STATUS.TMP"), Lines{"INT OK"}) << readFile(dir() / (name + ".OUT"));
        const std::vector<CsvCalc> calcs = csvCalcs(readLines(dir() / (name + ".CSV")));
        EXPECT_EQ(calcs.size(), 1U);
        return calcs.empty() ? CsvCalc{} : calcs.front();
    }
};

// The README's run: nitrogen and carbon are conserved while formaldehyde's radicals make ozone.
TEST_F(Noxhcho, TheReadmeRunMakesOzoneAndKeepsNitrogenAndCarbon) {
    const CsvCalc c = run("HCHO1", readLines(fs::path(KIVO_SOURCE) / "mechanisms/NOXHCHO/HCHO1.INT"));
    ASSERT_EQ(c.rows.size(), 13U) << "0 to 240 minutes every 20";
    EXPECT_EQ(c.at(0, "NO"), 0.15);
    EXPECT_EQ(c.at(0, "HCHO"), 1.0);
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
        EXPECT_NEAR(c.at(r, "NO") + c.at(r, "NO2") + c.at(r, "HNO3"), 0.2, 2.0E-4) << "nitrogen at row " << r;
        EXPECT_NEAR(c.at(r, "HCHO") + c.at(r, "CO") + c.at(r, "CO2"), 1.0, 1.0E-3) << "carbon at row " << r;
    }
    const std::size_t end = c.rows.size() - 1;
    EXPECT_GT(c.at(end, "O3"), 0.3) << "radicals turn NO into NO2 and ozone builds up";
    EXPECT_LT(c.at(end, "NO"), 0.01);
    EXPECT_GT(c.at(end, "H2O2"), 0.0);
}

// Without radicals only NO2 + hv -> NO + O, O + O2 + M -> O3 and O3 + NO -> NO2 act: from NO a and
// NO2 b, x ppm of NO2 become O3 and NO until J (b - x) = k x (a + x).
TEST_F(Noxhcho, NoxAndOzoneReachThePhotostationaryState) {
    const double j = 0.5;                                             // 1/min, JNO2
    const double ppm = 1.0E-6 * 101325.0 / (1.380649E-23 * 298.0) * 1.0E-6;  // molecules cm-3 per ppm
    const double k = 3.0E-12 * std::exp(-1500.0 / 298.0) * 60.0 * ppm;        // O3 + NO, 1/(ppm min)
    const double a = 0.1, b = 0.1;
    const double p = k * a + j;
    const double x = (-p + std::sqrt(p * p + 4.0 * k * j * b)) / (2.0 * k);
    const CsvCalc c = run("PSS", {"PHOTOSTATIONARY STATE", "SAVE CSV", ".", "NO 0.1", "NO2 0.1", "JNO2 0.5",
                                  "JO1D 0", "JHCHOR 0", "JHCHOM 0", ".TEND 30", ".DPR 30", ".INT"});
    ASSERT_EQ(c.rows.size(), 2U);
    EXPECT_NEAR(c.at(1, "O3"), x, 1.0E-3 * x);
    EXPECT_NEAR(c.at(1, "NO"), a + x, 1.0E-3 * (a + x));
    EXPECT_NEAR(c.at(1, "NO2"), b - x, 1.0E-3 * (b - x));
    EXPECT_EQ(c.at(1, "HNO3"), 0.0);
}

}  // namespace
}  // namespace e2e
