// Reading the kit's recording back: its operation lines and its strokes, and measures of strokes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "plotter/kit/kit.hpp"
#include "plotter/kit/layer.hpp"

namespace krt::kit::testing {

struct Recorded {
    int colour = 0;
    double width = 0.0;
    std::vector<Point> points;
};

inline std::vector<std::string> logLines(const std::string& log) {
    std::vector<std::string> out;
    std::istringstream in(log);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The strokes of a recording, in order.
inline std::vector<Recorded> strokesOf(const std::string& log) {
    std::vector<Recorded> out;
    for (const std::string& l : logLines(log)) {
        if (!l.starts_with("stroke ")) continue;
        std::istringstream in(l.substr(7));
        Recorded r;
        char colon = 0;
        in >> r.colour >> r.width >> colon;
        for (std::string xy; in >> xy;) {
            const std::size_t comma = xy.find(',');
            r.points.push_back({std::stof(xy.substr(0, comma)), std::stof(xy.substr(comma + 1))});
        }
        out.push_back(r);
    }
    return out;
}

// Every line that is no stroke: the operations and the page and plot ends.
inline std::vector<std::string> callsOf(const std::string& log) {
    std::vector<std::string> out;
    for (const std::string& l : logLines(log))
        if (!l.starts_with("stroke ")) out.push_back(l);
    return out;
}

inline double lengthOf(const Recorded& s) {
    double len = 0.0;
    for (std::size_t i = 1; i < s.points.size(); ++i)
        len += std::hypot(s.points[i].x - s.points[i - 1].x, s.points[i].y - s.points[i - 1].y);
    return len;
}

inline double totalLength(const std::vector<Recorded>& strokes) {
    double len = 0.0;
    for (const Recorded& s : strokes) len += lengthOf(s);
    return len;
}

// Drawn length of a dashed line of length len: whole periods, then what the last one shows; all of
// it without a gap.
inline double dashedLength(double len, double dash, double gap) {
    if (gap == 0.0) return len;
    const double period = dash + gap;
    const double whole = std::floor(len / period);
    return whole * dash + std::min(len - whole * period, dash);
}

struct Box {
    double xlo = 1e30, xhi = -1e30, ylo = 1e30, yhi = -1e30;
};

inline Box boxOf(const std::vector<Recorded>& strokes) {
    Box b;
    for (const Recorded& s : strokes) {
        for (const Point& p : s.points) {
            b.xlo = std::min<double>(b.xlo, p.x);
            b.xhi = std::max<double>(b.xhi, p.x);
            b.ylo = std::min<double>(b.ylo, p.y);
            b.yhi = std::max<double>(b.yhi, p.y);
        }
    }
    return b;
}

// A kit recording into a log for the length of a test; the kit starts and ends clean.
class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetKit();
        routeTo(std::shared_ptr<Backend>(makeRecording(log_)));
    }
    void TearDown() override { resetKit(); }
    // The strokes recorded since the last call.
    std::vector<Recorded> take() {
        std::vector<Recorded> s = strokesOf(log_.substr(taken_));
        taken_ = log_.size();
        return s;
    }
    std::string log_;
    std::size_t taken_ = 0;
};

}  // namespace krt::kit::testing
