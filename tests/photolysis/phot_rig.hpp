// The photolysis tests' rig: the driver's fixture with photolysis sets written as model-file
// records, spectra written as files, and an exact integral of piecewise-linear products computed
// here from the points themselves.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "../driver/driver_rig.hpp"
#include "../support/line_search.hpp"
#include "driver/driver.hpp"
#include "input/inbuf.hpp"
#include "input/parse.hpp"
#include "photolysis/photolysis.hpp"

namespace kivo::testing {

using Points = std::vector<std::pair<double, double>>;  // (wavelength um, value)

// The value on the piece [x1, x2] of a piecewise-linear function that is zero outside its points;
// at a step (a repeated wavelength) the piece lies on one side of it.
inline double pieceValue(const Points& p, double x1, double x2, double x) {
    for (std::size_t j = 1; j < p.size(); ++j) {
        const auto& [wa, va] = p[j - 1];
        const auto& [wb, vb] = p[j];
        if (wa < wb && wa <= x1 && x2 <= wb) return va + (vb - va) * (x - wa) / (wb - wa);
    }
    return 0.0;
}

// The integral of f x g over all wavelengths: between merged breakpoints both are linear, so
// Simpson's rule is exact there.
inline double exactIntegral(const Points& f, const Points& g) {
    std::vector<double> xs;
    for (const auto& p : f) xs.push_back(p.first);
    for (const auto& p : g) xs.push_back(p.first);
    std::sort(xs.begin(), xs.end());
    double sum = 0.0;
    for (std::size_t k = 1; k < xs.size(); ++k) {
        const double a = xs[k - 1];
        const double b = xs[k];
        if (b <= a) continue;
        const double m = 0.5 * (a + b);
        auto h = [&](double x) { return pieceValue(f, a, b, x) * pieceValue(g, a, b, x); };
        sum += (b - a) / 6.0 * (h(a) + 4.0 * h(m) + h(b));
    }
    return sum;
}

class PhotolysisTest : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        std::int16_t n = 3;
        PARSE0(-1, " \t=", n);
    }

    // Photolysis sets J1, J2, ... with these points, targets COEF(1), COEF(2), ..., loaded for
    // constant light as the model loader does: the records of the model file read by RDPHK.
    static void loadSets(const std::vector<Points>& sets) {
        ProgramState& ps = state();
        ModelData& md = ps.model;
        std::string text;
        char buf[64];
        for (std::size_t i = 0; i < sets.size(); ++i) {
            const std::string name = "SET" + std::to_string(i + 1);
            std::snprintf(buf, sizeof buf, "%5zu  %-8s\r\n%5zu\r\n", i + 1, name.c_str(), sets[i].size());
            text += buf;
            std::size_t k = 0;
            for (const auto& [w, v] : sets[i]) {
                std::snprintf(buf, sizeof buf, "%13.6E%13.6E", w, v);
                text += buf;
                if (++k % 3 == 0) text += "\r\n";
            }
            if (k % 3 != 0 || k == 0) text += "\r\n";
            ps.names.COEFNM(static_cast<int>(i + 1)) = Text<8>("J" + std::to_string(i + 1));
        }
        writeFile("SETS.MOD", text);
        md.NPHOTK = static_cast<std::int16_t>(sets.size());
        md.NCOEF = md.NPHOTK;
        ASSERT_TRUE(io::openText(9, "SETS.MOD", io::TextOpen::ReadExisting));
        RDPHK();
        io::close(9);
    }

    // A spectrum file NAME.SDR: the label line, then the given lines.
    static void spectrumFile(const std::string& name, const std::vector<std::string>& lines) {
        std::vector<std::string> file{"LABEL OF " + name};
        file.insert(file.end(), lines.begin(), lines.end());
        writeLines(name + ".SDR", file);
    }
    static std::vector<std::string> pointLines(const Points& p) {
        std::vector<std::string> lines;
        char buf[64];
        for (const auto& [w, v] : p) {
            std::snprintf(buf, sizeof buf, "%.7f %.7E", w, v);
            lines.emplace_back(buf);
        }
        return lines;
    }
    // Reads NAME.SDR as a ".SD-NAME" line would; the IERR it leaves.
    int readSpectrum(const std::string& name) {
        state().names.SDFILE = Text<12>(name);
        EXPECT_EQ(run(SDREAD), -1) << stopText_;
        return state().run.IERR;
    }
    void useSpectrum(const Points& p) {
        spectrumFile("S", pointLines(p));
        ASSERT_EQ(readSpectrum("S"), 0);
    }
    static float rate(int i) { return state().model.COEF(state().model.IPHK(i)); }
};

}  // namespace kivo::testing
