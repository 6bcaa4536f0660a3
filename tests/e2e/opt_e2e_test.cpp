// End-to-end runs of optimisation runs of the decay test mechanism (A -> B, k = K(R1)): how a run
// ends after its optimisation section, and the scratch files of a fit in the TMP= directory; and
// the example fit of examples/ with the shipped program.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "run_rig.hpp"

namespace e2e {
namespace {

class Optimisation : public RunDir {
protected:
    std::string console() const { return readFile(at("console.txt")); }
};

// The header and a section fitting K(R1) to one run R1 of A at 10 and 20 minutes.
Lines fitOf(const Lines& runLines) {
    Lines l = {"OPT DECAY FIT", "FIT OF K", "NOSHOWT", ".", "K(R1) 0.02", "", "R1", "A", "2 0 0", "10 20",
               "0.904837 0.818731", ""};
    l.insert(l.end(), runLines.begin(), runLines.end());
    return l;
}

TEST_F(Optimisation, HowTheRunEndsAfterItsSection) {
    struct Case {
        const char* what;
        Lines input;
        const char* status;
        const char* console;
    };
    const Case cases[] = {
        {"input ends right after the section", fitOf({"A 1.0", "*END"}), "INT INPUT ERROR",
         "OPT: INPUT ENDS AFTER THE SECTION, .END MISSING: NOTHING FITTED."},
        {"input ends inside the block lines", fitOf({"A 1.0"}), "INT INPUT ERROR",
         "OPT: INPUT ENDS AFTER THE SECTION, .END MISSING: NOTHING FITTED."},
        {"a block instead of .END", fitOf({"A 1.0", "*END", "A 1.0", ".INT"}), "ABORTED -- SOLVER PROBLEM (?)",
         "OPT: CALCULATION BLOCK AFTER THE OPTIMIZATION SECTION.  .END MUST FOLLOW IT."},
        {"an error in the section", fitOf({"A 1.0", ".INT", "*END", ".END"}), "ABORTED -- SOLVER PROBLEM (?)",
         "RUN R1: .INT OR .END AMONG THE RDCKC LINES: .INT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(run(KIVO_DECAY, "DECAY", c.input), 0) << readFile(at("error.txt"));
        EXPECT_EQ(status(), Lines{c.status});
        EXPECT_NE(console().find(c.console), std::string::npos) << console();
        EXPECT_EQ(countPrefix(listing(), " INTEGRATION COMPLETE"), 0) << "no pass ran";
        for (const char* f : {"OPTDAT0.TMP", "INTOPT.TMP", "INTOP2.TMP"}) EXPECT_FALSE(fs::exists(at(f))) << f;
    }
}

TEST_F(Optimisation, ScratchFilesOfAFitInTheirDirectory) {
    fs::create_directories(at("scratch"));
    fs::create_directories(at("logs"));
    writeLines(at("MODELING.PRM"), {"TMP=scratch/", "LOG=logs/"});
    writeLines(at("logs/OPT.CMD"), {"STOP"});  // left by an earlier fit
    writeLines(at("victim.txt"), {"keep me"});
    // A link planted where the fit writes its parameter file, which every pass executes.
    fs::create_symlink("../victim.txt", at("scratch/INTOP2.TMP"));
    ASSERT_EQ(run(KIVO_DECAY, "DECAY", fitOf({"A 1.0", "*END", ".END"})), 0) << readFile(at("error.txt"));
    EXPECT_EQ(readLines(at("victim.txt")), Lines{"keep me"});
    EXPECT_FALSE(fs::exists(at("logs/OPT.CMD")));
    for (const char* f : {"OPTDAT0.TMP", "OPTDAT1.TMP", "OPTDAT2.TMP", "INTOPT.TMP", "INTOP2.TMP"}) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(at(std::string("scratch/") + f)))) << f << " left after the run";
        EXPECT_FALSE(fs::exists(at(f))) << f << " outside the TMP= directory";
    }
    const Lines st = status();
    ASSERT_FALSE(st.empty());
    EXPECT_TRUE(st[0].starts_with("OPT OK   1 ")) << st[0];
    EXPECT_EQ(countPrefix(listing(), " INTEGRATION COMPLETE"), 1);
    EXPECT_NE(console().find("PARMS:  2.0000E-02"), std::string::npos) << console();
}

// The value of a parameter line of STATUS.TMP, (A8,E12.4).
double statusValue(const Lines& status, const std::string& name) {
    for (const std::string& l : status)
        if (l.size() == 20 && l.substr(0, 8) == padded(name, 8)) return std::stod(l.substr(8));
    ADD_FAILURE() << "no status line for " << name;
    return 0.0;
}

// The weighted least-squares optimum of the parameters p of a model, by Gauss-Newton in double
// precision with the model's analytic derivatives.
struct Point {
    double t, y, w;
    int series;
};
using Derivs = std::function<void(const Point&, const std::vector<double>& p, double& m, std::vector<double>& d)>;

std::vector<double> leastSquares(const std::vector<Point>& pts, std::vector<double> p, const Derivs& model) {
    const std::size_t n = p.size();
    for (int it = 0; it < 100; ++it) {
        std::vector<double> g(n, 0.0), h(n * n, 0.0), d(n);
        for (const Point& pt : pts) {
            double m = 0.0;
            model(pt, p, m, d);
            for (std::size_t j = 0; j < n; ++j) {
                g[j] += pt.w * (pt.y - m) * d[j];
                for (std::size_t k = 0; k < n; ++k) h[j * n + k] += pt.w * d[j] * d[k];
            }
        }
        if (n == 1) {
            p[0] += g[0] / h[0];
        } else {  // two parameters: Cramer's rule
            const double det = h[0] * h[3] - h[1] * h[2];
            p[0] += (g[0] * h[3] - g[1] * h[1]) / det;
            p[1] += (h[0] * g[1] - h[2] * g[0]) / det;
        }
    }
    return p;
}

TEST_F(Optimisation, TwoParametersOverTwoRunsReachTheLeastSquaresOptimum) {
    // The dilution mechanism: A = A0 exp(-DIL t), B = B0 exp(-(K(R1) + DIL) t). Run R1 observes A
    // and B from 1 and 1 at 10 ... 100 minutes, run R2 B from 2 at 15 ... 90; the values are those
    // of DIL 0.012 and K(R1) 0.018 off by up to 1.2 %, weight 1.
    const double noise[] = {0.01, -0.008, 0.005, -0.012, 0.007, 0.0, -0.006, 0.011, -0.004, 0.009};
    std::vector<double> t1, t2, a, b, b2;
    for (int i = 0; i < 10; ++i) {
        t1.push_back(10.0 * (i + 1));
        a.push_back(std::exp(-0.012 * t1[i]) * (1 + noise[i]));
        b.push_back(std::exp(-0.030 * t1[i]) * (1 - noise[i]));
    }
    for (int i = 0; i < 6; ++i) {
        t2.push_back(15.0 * (i + 1));
        b2.push_back(2.0 * std::exp(-0.030 * t2[i]) * (1 + noise[i + 2]));
    }
    const Lines input = {"OPT TWO PARAMETERS", "DIL AND K(R1) OVER TWO RUNS", "EPS=1E-6", "NOSHOWT", ".", "DIL 0.02",
                         "K(R1) 0.01", "", "R1", "A", "10 0 0", joinedValues(t1, "%g"), joinedValues(a, "%.6f"), "B",
                         "10 0 0", joinedValues(t1, "%g"), joinedValues(b, "%.6f"), "", "A 1.0", "B 1.0", "", "R2", "B",
                         "6 0 0", joinedValues(t2, "%g"), joinedValues(b2, "%.6f"), "", "A 0", "B 2.0", "*END", ".END"};
    ASSERT_EQ(run(KIVO_DILUTE, "DILUTE", input), 0) << readFile(at("error.txt"));
    const Lines st = status();
    ASSERT_EQ(st.size(), 3U);
    EXPECT_TRUE(st[0].starts_with("OPT OK   2 ")) << st[0];

    // The optimum of the values as written (six decimals).
    std::vector<Point> pts;
    auto add = [&pts](const std::vector<double>& t, const std::vector<double>& y, int series) {
        for (std::size_t i = 0; i < t.size(); ++i) pts.push_back({t[i], std::stod(printed("%.6f", y[i])), 1.0, series});
    };
    add(t1, a, 1);
    add(t1, b, 2);
    add(t2, b2, 3);
    const std::vector<double> best = leastSquares(pts, {0.02, 0.01}, [](const Point& pt, const std::vector<double>& p,
                                                                        double& m, std::vector<double>& d) {
        const double rate = pt.series == 1 ? p[0] : p[0] + p[1];
        m = (pt.series == 3 ? 2.0 : 1.0) * std::exp(-rate * pt.t);
        d[0] = -pt.t * m;
        d[1] = pt.series == 1 ? 0.0 : -pt.t * m;
    });
    // Within the derivative steps, 0.5 % of the starting values.
    EXPECT_NEAR(statusValue(st, "DIL"), best[0], 1.0E-4);
    EXPECT_NEAR(statusValue(st, "K(R1)"), best[1], 5.0E-5);
    const Lines lg = readLines(at("RUN.LOG"));
    ASSERT_GE(lg.size(), 3U);
    EXPECT_TRUE(lg[lg.size() - 3].starts_with(" RUN          completed.  [")) << lg[lg.size() - 3];
}

TEST_F(Optimisation, ExampleFitRuns) {
    // As the README runs it: in the example's run directory, beside a models folder.
    exampleRun(dir());
    ASSERT_EQ(runIn(at("example"), KIVO_SHIPPED, "O3WALL FIT"), 0) << readFile(at("example/error.txt"));
    const Lines st = readLines(at("example/STATUS.TMP"));
    ASSERT_EQ(st.size(), 2U);
    EXPECT_TRUE(st[0].starts_with("OPT OK   1 ")) << st[0];
    EXPECT_TRUE(fs::exists(at("example/O3WALL.OUT")));
    const Lines plot = readLines(at("example/O3WALL.KRT"));
    ASSERT_GE(plot.size(), 7U);
    EXPECT_EQ(plot[5], "* DARK1 O3" + std::string(14, ' ')) << "the plot of the fit, one set";

    // The example's ozone data, O3 = 0.5 exp(-KO3W t) in the dark: the optimum of its weights
    // 1 / ((FRCUNC y)^2 + SENS^2), from the lines after the channel name.
    const Lines in = readLines(fs::path(KIVO_EXAMPLES) / "O3WALL.INT");
    const auto o3 = std::find(in.begin(), in.end(), "O3");
    ASSERT_TRUE(o3 != in.end() && in.end() - o3 > 3);
    std::istringstream prms(o3[1]), times(o3[2]), values(o3[3]);
    int n = 0;
    double frcunc = 0.0, sens = 0.0;
    prms >> n >> frcunc >> sens;
    std::vector<Point> pts;
    for (int i = 0; i < n; ++i) {
        Point p{0.0, 0.0, 0.0, 1};
        times >> p.t;
        values >> p.y;
        p.w = 1.0 / (frcunc * p.y * frcunc * p.y + sens * sens);
        pts.push_back(p);
    }
    const std::vector<double> best = leastSquares(pts, {1.0E-4}, [](const Point& pt, const std::vector<double>& p,
                                                                    double& m, std::vector<double>& d) {
        m = 0.5 * std::exp(-p[0] * pt.t);
        d[0] = -pt.t * m;
    });
    EXPECT_NEAR(statusValue(st, "KO3W"), best[0], 5.0E-7);  // the derivative step, 0.5 % of 1.0E-4
}

}  // namespace
}  // namespace e2e
