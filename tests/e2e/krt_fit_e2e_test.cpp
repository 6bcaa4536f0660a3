// The plot specification that a finished fit leaves, read by KRT's specification reader: a fit of
// two runs with two channels each gives four sets, in run and channel order, each with its
// observed points and the model at the fitted parameters.
#include <cmath>
#include <string>
#include <vector>

#include "../plotter/plotter_rig.hpp"
#include "run_rig.hpp"

namespace {

using e2e::joinedValues;
using e2e::printed;
using krt::testing::Lines;
using krt::testing::Point;

class FitPlot : public krt::testing::PlotterTest {};

struct Channel {
    const char* species;
    double start;  // A0 or B0
    std::vector<double> times, values;
};

struct MeasuredRun {
    const char* label;
    std::vector<Channel> channels;
};

// The (1P,2E11.3) line of a point.
std::string pointLine(double t, double v) { return printed("%11.3E", t) + printed("%11.3E", v); }

TEST_F(FitPlot, TwoRunsOfTwoChannelsGiveFourSets) {
    // The dilution mechanism: A = A0 exp(-DIL t), B = B0 exp(-(K(R1) + DIL) t). Observations of DIL
    // 0.012 and K(R1) 0.018 off by up to 1 %, four digits each (as the plot writes them); run
    // RUN2 observes B at other times than A.
    const double noise[] = {0.01, -0.008, 0.005, -0.01, 0.007, 0.0, -0.006, 0.009};
    auto channel = [&](const char* species, double start, double rate, const std::vector<double>& times) {
        Channel c{species, start, times, {}};
        for (std::size_t i = 0; i < times.size(); ++i)
            c.values.push_back(std::stod(printed("%.3e", start * std::exp(-rate * times[i]) * (1 + noise[i]))));
        return c;
    };
    const std::vector<MeasuredRun> runs = {
        {"R1", {channel("A", 1.0, 0.012, {10, 20, 30, 40, 50, 60}), channel("B", 1.0, 0.030, {10, 20, 30, 40, 50, 60})}},
        {"RUN2", {channel("A", 2.0, 0.012, {0, 30, 60, 90}), channel("B", 0.5, 0.030, {15, 45, 75, 105, 135})}}};
    Lines input = {"OPT TWO RUNS", "DIL AND K(R1)", "EPS=1E-6", "NOSHOWT", ".", "DIL 0.02", "K(R1) 0.01", ""};
    for (const MeasuredRun& r : runs) {
        input.push_back(r.label);
        for (const Channel& c : r.channels) {
            input.insert(input.end(), {c.species, std::to_string(c.times.size()) + " 0 0",
                                       joinedValues(c.times, "%g"), joinedValues(c.values, "%.4g")});
        }
        input.insert(input.end(), {"", "A " + printed("%g", r.channels[0].start),
                                   "B " + printed("%g", r.channels[1].start), "C 0", ""});
    }
    input.back() = "*END";
    input.push_back(".END");

    const e2e::fs::path here = e2e::fs::current_path();
    e2e::copyModel("DILUTE", here);
    e2e::writeLines(here / "RUN.INT", input);
    ASSERT_EQ(e2e::runIn(here, KIVO_DILUTE, "RUN"), 0) << e2e::readFile(here / "error.txt");
    const Lines status = e2e::readLines(here / "STATUS.TMP");
    ASSERT_EQ(status.size(), 3U);
    ASSERT_TRUE(status[0].starts_with("OPT OK   2 ")) << status[0];
    const double dil = std::stod(status[1].substr(8)), k = std::stod(status[2].substr(8));
    EXPECT_NEAR(dil, 0.012, 5.0E-4);
    EXPECT_NEAR(k, 0.018, 5.0E-4);
    EXPECT_NE(e2e::readFile(here / "console.txt").find("File = RUN.KRT created."), std::string::npos);

    // The lines as the fit's plot is laid out, the fitted values apart: they are the model at the
    // reported parameters, to the four digits written.
    const Lines spec = e2e::readLines(here / "RUN.KRT");
    EXPECT_TRUE(e2e::endsLinesWithCrLf(here / "RUN.KRT"));
    Lines expected = {"#TITLE OPT RUN (" + std::string(e2e::TEST_STAMP) + ")", "#XLABEL Time", "#YLABEL Conc",
                      "#NOXLIM"};
    for (const MeasuredRun& r : runs) {
        for (const Channel& c : r.channels) {
            const std::string name = std::string(r.label) + " " + e2e::padded(c.species, 16);
            expected.insert(expected.end(), {"", "* " + name, "A " + name});
            for (std::size_t i = 0; i < c.times.size(); ++i) expected.push_back(pointLine(c.times[i], c.values[i]));
            expected.insert(expected.end(), {"", "1 Fits"});
            for (std::size_t i = 0; i < c.times.size(); ++i) expected.push_back("fitted");
        }
    }
    ASSERT_EQ(spec.size(), expected.size());
    std::size_t line = 4;
    for (const MeasuredRun& r : runs) {
        for (const Channel& c : r.channels) {
            line += 3 + c.times.size() + 2;
            const double rate = c.species[0] == 'A' ? dil : dil + k;
            for (const double t : c.times) {
                const std::string& l = spec[line];
                ASSERT_EQ(l.size(), 22U) << l;
                EXPECT_EQ(l.substr(0, 11), printed("%11.3E", t));
                const double model = c.start * std::exp(-rate * t);
                EXPECT_NEAR(std::stod(l.substr(11)), model, 1.0E-3 * model) << r.label << ' ' << c.species << ' ' << t;
                expected[line++] = l;
            }
        }
    }
    EXPECT_EQ(spec, expected);

    // The plotting program's reader: four sets with the whole labels, each with the observed points
    // as marker A and the fitted curve as line style 1.
    ASSERT_EQ(read(spec), -1);
    EXPECT_TRUE(console().empty()) << console().front();
    const krt::PlotState& s = krt::state();
    ASSERT_EQ(s.sets.NSET, 4);
    ASSERT_EQ(s.data.NCH, 8);
    EXPECT_FALSE(s.reader.XROUND) << "#NOXLIM";
    int set = 0;
    for (const MeasuredRun& r : runs) {
        for (const Channel& c : r.channels) {
            ++set;
            const std::string label = std::string(r.label) + " " + c.species;
            SCOPED_TRACE(label);
            EXPECT_EQ(s.sets.SLABEL(set).trimmed(), label);
            EXPECT_EQ(s.sets.STITLE(set).trimmed(), "OPT RUN (" + std::string(e2e::TEST_STAMP) + ")");
            EXPECT_EQ(s.sets.SXLAB(set).trimmed(), "Time");
            EXPECT_EQ(s.sets.SYLAB(set).trimmed(), "Conc");
            ASSERT_EQ(s.sets.SFCH(set), 2 * set - 1);
            ASSERT_EQ(s.sets.SLCH(set), 2 * set);
            const int observed = 2 * set - 1, fitted = 2 * set;
            EXPECT_EQ(s.channels.SYM(observed), 'A');
            EXPECT_EQ(s.channels.CHLAB(observed).trimmed(), label);
            EXPECT_EQ(s.channels.SYM(fitted), '1');
            EXPECT_EQ(s.channels.CHLAB(fitted).trimmed(), "Fits");
            const std::vector<Point> obs = points(observed), fit = points(fitted);
            ASSERT_EQ(obs.size(), c.times.size());
            ASSERT_EQ(fit.size(), c.times.size());
            const double rate = c.species[0] == 'A' ? dil : dil + k;
            for (std::size_t i = 0; i < c.times.size(); ++i) {
                EXPECT_EQ(obs[i][0], static_cast<float>(c.times[i]));
                EXPECT_EQ(obs[i][1], static_cast<float>(c.values[i]));
                EXPECT_EQ(obs[i][2], krt::UNDEF) << "no error bars";
                EXPECT_EQ(fit[i][0], static_cast<float>(c.times[i]));
                const double model = c.start * std::exp(-rate * c.times[i]);
                EXPECT_NEAR(fit[i][1], model, 1.0E-3 * model);
            }
        }
    }
}

}  // namespace
