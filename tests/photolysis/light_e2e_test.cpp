// Runs of the programs under time-of-day light: a day of the photo test mechanism under the built-in
// sun against the integral of its photolysis rate, and the shipped mechanism's J(NO2) at noon
// against the reference value of the photolysis data.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "../e2e/run_rig.hpp"
#include "solar_table.hpp"

namespace e2e {
namespace {

constexpr double PI = 3.14159265358979;
constexpr double CZMIN = 1.0E-6;

using solartable::jOfTheTestSet;

// cos Z at minutes after midnight tod, from the textbook hour angle, never below CZMIN.
double cosZenith(double lat, double dec, double tod) {
    const double d = PI / 180.0;
    const double c = std::sin(lat * d) * std::sin(dec * d) - std::cos(lat * d) * std::cos(dec * d) * std::cos(tod * PI / 720.0);
    return std::max(c, CZMIN);
}

// The integral of light x J from t0 to t1 (minutes of the run), by Simpson's rule on a fine grid.
double integralOfJ(double lat, double dec, double tstart, double light, double t0, double t1) {
    const int n = 20000;
    const double h = (t1 - t0) / n;
    double s = 0.0;
    for (int k = 0; k <= n; ++k) {
        const double w = k == 0 || k == n ? 1.0 : (k % 2 == 1 ? 4.0 : 2.0);
        s += w * light * jOfTheTestSet(cosZenith(lat, dec, tstart + t0 + k * h));
    }
    return s * h / 3.0;
}

class SolarRuns : public RunDir {};

TEST_F(SolarRuns, ADayOfPhotolysisFollowsTheIntegralOfJ) {
    // From 4 am to 8 pm at the default latitude and declination (sunrise 4:51.6 am), the light
    // scaled to a hundredth so that A lasts the day. A -> B at J; C grows at J x Q (Q = 2.0E-3).
    // The night at the start must not let the solver step past the sunrise.
    ASSERT_EQ(run(KIVO_PHOTO, "PHOTO",
                  {"PHOTO DAY", "SUN", "EPS=1E-6", "SAVE", ".", "A 1.0", "#LIGHT1 0.01", ".TSTART 240",
                   ".TEND 960", ".DPR 60", ".INT"}),
              0);
    ASSERT_EQ(status().at(0), "INT OK");
    const std::vector<Bytes> records = decodeRecords(readBytes(at("CALC0001.CDT")));
    ASSERT_EQ(records.size(), 3U + 17U);
    for (std::size_t i = 1; i < 17; ++i) {
        RecordReader in{records[3 + i]};
        const std::vector<float> v = in.reals();
        ASSERT_GE(v.size(), 4U);
        const double t = 60.0 * static_cast<double>(i);
        ASSERT_EQ(v[0], static_cast<float>(t));
        const double integral = integralOfJ(34.06, 23.5, 240.0, 0.01, 0.0, t);
        SCOPED_TRACE("t = " + std::to_string(t) + ", integral of J " + std::to_string(integral));
        EXPECT_NEAR(std::log(v[1]), -integral, 2.0E-4 * integral + 1.0E-6) << "ln(A/A0)";
        EXPECT_NEAR(v[3], 2.0E-3 * integral, 2.0E-4 * 2.0E-3 * integral + 1.0E-9) << "C";
    }
}

// The coefficient lines of the listing at the first output time: name -> value.
double listedCoefficient(const Lines& listing, const std::string& name) {
    for (const auto& l : listing) {
        std::istringstream words(l);
        std::string w;
        while (words >> w) {
            if (w == name && words >> w) return std::stod(w);
        }
    }
    ADD_FAILURE() << "no coefficient " << name << " in the listing";
    return 0.0;
}

TEST_F(SolarRuns, AZenithAngleFitDrivesTheDay) {
    // AB with P1 = 1E-2 /min and P2 = 0.5 at latitude and declination 0 from 6 am: the sun rises at
    // T = 0, stands at the zenith at T = 360 and sets at T = 720.
    writeLines(at("PHOTO.FZS"), {"! A -> B of the photo test mechanism", "JZS LABEL  = AB FIT", "OPT METHOD = AB",
                                 "P  1.0E-2  0.5  0  0  0"});
    ASSERT_EQ(run(KIVO_PHOTO, "PHOTO",
                  {"PHOTO FIT", "P(Z)=PHOTO", "LAT 0", "DEC 0", "EPS=1E-6", "SAVE", ".", "A 1.0", ".TSTART 360",
                   ".TEND 720", ".DPR 360", ".INT"}),
              0);
    ASSERT_EQ(status().at(0), "INT OK");
    const std::vector<Bytes> records = decodeRecords(readBytes(at("CALC0001.CDT")));
    ASSERT_EQ(records.size(), 3U + 3U);
    const double want[] = {1.0, 0.228724, 0.052315};
    for (std::size_t i = 1; i < 3; ++i) {
        RecordReader in{records[3 + i]};
        const std::vector<float> v = in.reals();
        ASSERT_GE(v.size(), 2U);
        EXPECT_NEAR(v[1], want[i], 1.0E-3 * want[i]) << "A at " << v[0];
        // The same from the integral of J computed here: J = P1 exp(-P2 / cos Z).
        const int n = 20000;
        double s = 0.0;
        for (int k = 0; k <= n; ++k) {
            const double w = k == 0 || k == n ? 1.0 : (k % 2 == 1 ? 4.0 : 2.0);
            const double c = cosZenith(0.0, 0.0, 360.0 + 360.0 * static_cast<double>(i) * k / n);
            s += w * 1.0E-2 * std::exp(-0.5 / c);
        }
        EXPECT_NEAR(v[1], std::exp(-s * 360.0 * static_cast<double>(i) / n / 3.0), 1.0E-3 * want[i]);
    }
}

TEST_F(SolarRuns, AnErrorOfTheFitsWhileIntegratingReachesTheStatus) {
    // A smallest cos Z above 1 is no sun at all: the fits refuse it once, as an input error of the
    // run, which then cannot end "INT OK".
    writeLines(at("PHOTO.FZS"), {"OPT METHOD = AB", "P  1.0E-2  0.5  0  0  0"});
    ASSERT_EQ(run(KIVO_PHOTO, "PHOTO", {"PHOTO FIT", "P(Z)=PHOTO", "CZMIN 2", ".", "A 1.0", ".TEND 60", ".INT"}), 0);
    EXPECT_EQ(status().at(0), "INT INPUT ERROR");
    EXPECT_EQ(countPrefix(listing(), "**BAD COSZ ON CALL TO PZCALC:"), 1);
}

TEST_F(SolarRuns, TheShippedNo2RateAtNoonMatchesTheReferenceValue) {
    // Noon at latitude 0 and declination 23.19 degrees: zenith angle 23.19, as the reference J(NO2)
    // 1.01E-2 /s (0.606 /min) of the photolysis data was computed.
    ASSERT_EQ(run(KIVO_SHIPPED, "KIVO77",
                  {"NOON", "SUN", "WRITCO", "LAT 0", "DEC 23.19", ".", ".TSTART 720", ".TEND 10", ".DPR 10", ".INT"}),
              0);
    const Lines l = listing();
    EXPECT_NEAR(listedCoefficient(l, "JNO2"), 0.606, 0.15 * 0.606);
    EXPECT_NEAR(listedCoefficient(l, "JO3O1D"), 3.8E-5 * 60.0, 0.25 * 3.8E-5 * 60.0);
}

TEST_F(SolarRuns, TheSunlightSpectrumGivesTheReferenceRatesOfTheData) {
    // The surface actinic-flux estimate at a zenith angle of 23.19 degrees (examples/SUNZ23.SDR, in
    // photons cm-2 min-1 um-1) as a constant light: the reference J values given with the data,
    // per second: NO2 1.01E-2, O3 -> O(1D) 3.8E-5, HCHO -> radicals 3.7E-5, HCHO -> H2 + CO 5.6E-5.
    fs::copy_file(fs::path(KIVO_SOURCE) / "examples/SUNZ23.SDR", at("SUNZ23.SDR"));
    ASSERT_EQ(run(KIVO_SHIPPED, "KIVO77", {"SUNLIGHT", ".", ".SD-SUNZ23", ".TEND 10", ".DPR 10", ".INT"}), 0);
    const Lines l = listing();
    const std::pair<const char*, double> perSecond[] = {
        {"NO2", 1.01E-2}, {"O3O1D", 3.8E-5}, {"HCHOR", 3.7E-5}, {"HCHOM", 5.6E-5}};
    for (const auto& [set, j] : perSecond) {
        const std::string prefix = "      PHOT (" + padded(set, 8) + ") =";
        const auto it = std::find_if(l.begin(), l.end(), [&](const std::string& x) { return x.starts_with(prefix); });
        ASSERT_NE(it, l.end()) << set;
        // The data's own O(1D) yields differ from the set's within a few per cent of the integral.
        EXPECT_NEAR(std::stod(it->substr(prefix.size())) / 60.0, j, 0.1 * j) << set;
    }
}

TEST_F(SolarRuns, TheShippedFitsFollowTheSolarModel) {
    // KIVO77.FZS holds fits of the sets' rates under the built-in sun: at 8 am the rates of the
    // fits and of the model agree within the fits' deviation.
    fs::copy_file(fs::path(KIVO_MODELS) / "KIVO77.FZS", at("KIVO77.FZS"));
    const Lines block = {".TSTART 480", ".TEND 10", ".DPR 10", ".INT"};
    auto rates = [&](const std::string& light) {
        Lines input = {"EIGHT AM", light, "WRITCO", "."};
        input.insert(input.end(), block.begin(), block.end());
        EXPECT_EQ(run(KIVO_SHIPPED, "KIVO77", input), 0);
        EXPECT_EQ(status().at(0), "INT OK") << light;
        return listing();
    };
    const Lines sun = rates("SUN");
    const Lines fits = rates("P(Z)=KIVO77");
    EXPECT_TRUE(std::find(fits.begin(), fits.end(), " Phot(Z) values read from file = KIVO77.FZS") != fits.end());
    for (const char* j : {"JNO2", "JO3O", "JHONO", "JHCHOR", "JHCHOM"}) {
        const double want = listedCoefficient(sun, j);
        EXPECT_NEAR(listedCoefficient(fits, j), want, 0.03 * want) << j;
    }
}

TEST_F(SolarRuns, TheOutdoorExampleRunsThroughTheDay) {
    exampleRun(dir());
    ASSERT_EQ(runIn(at("example"), KIVO_SHIPPED, "OUTDOOR"), 0);
    const Lines st = readLines(at("example/STATUS.TMP"));
    ASSERT_FALSE(st.empty());
    EXPECT_EQ(st.front(), "INT OK  3");
    const Lines l = readLines(at("example/OUTDOOR.OUT"));
    for (const char* line : {"    SOLAR LIGHT INTENSITY:", "                  LATITUDE = 34.06 DEG.",
                             "                  DECLINATION = 23.50 DEG.",
                             "                  SUNRISE AT  291.6 MIN. AFTER MIDNIGHT."})
        EXPECT_NE(std::find(l.begin(), l.end(), line), l.end()) << line;
    EXPECT_EQ(countPrefix(l, " INTEGRATION FAILED"), 0);
    // Ozone builds up through the day: the maximum comes in the afternoon, hours after NO2's.
    double o3 = 0.0, o3t = 0.0, no2t = 0.0;
    for (const auto& s : st) {
        if (s.starts_with("MAX O3 ")) o3 = std::stod(s.substr(20, 16)), o3t = std::stod(s.substr(36));
        if (s.starts_with("MAX NO2 ")) no2t = std::stod(s.substr(36));
    }
    EXPECT_GT(o3, 0.1);
    EXPECT_LT(o3, 0.5);
    EXPECT_GT(o3t, 420.0) << "after 1 pm";
    EXPECT_LT(no2t, o3t);
}

}  // namespace
}  // namespace e2e
