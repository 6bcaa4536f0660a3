// Drawing through the kit's recording back end in process: the plotter rig with the kit routed into
// a log, and the kit calls of the log read back as operations, numbers and texts.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kit/recording_rig.hpp"
#include "plotter/kit/kit.hpp"
#include "plotter/kit/layer.hpp"
#include "plotter_rig.hpp"

namespace krt::testing {

// One kit call of a recording: "SYMBOL 1 2 0.13 'text' 0 4" gives the operation, the numbers
// (1, 2, 0.13, 0, 4) and the text; "COLOR 11 -> 0" the numbers 11 and 0.
struct Call {
    std::string op;
    std::vector<double> v;
    std::string text;
};

inline Call parseCall(const std::string& line) {
    Call c;
    std::string rest = line;
    const std::size_t q1 = line.find('\'');
    const std::size_t q2 = line.rfind('\'');
    if (q1 != std::string::npos && q2 > q1) {
        c.text = line.substr(q1 + 1, q2 - q1 - 1);
        rest = line.substr(0, q1) + line.substr(q2 + 1);
    }
    std::istringstream in(rest);
    in >> c.op;
    for (std::string w; in >> w;) {
        if (w == "->") continue;
        try {
            c.v.push_back(std::stod(w));
        } catch (const std::exception&) {
            c.op += " " + w;  // "end plot", "end page"
        }
    }
    return c;
}

inline std::string show(const Call& c) {
    std::ostringstream o;
    o << c.op;
    for (double x : c.v) o << ' ' << x;
    if (!c.text.empty() || c.op == "SYMBOL") o << " '" << c.text << "'";
    return o.str();
}

// The calls equal the expected ones: operations and texts exactly, numbers within 1E-4 inch.
inline void expectCalls(const std::vector<Call>& actual, const std::vector<std::string>& expected) {
    const std::size_t n = std::max(actual.size(), expected.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (i >= actual.size()) {
            ADD_FAILURE() << "call " << i + 1 << " missing: " << expected[i];
            return;
        }
        if (i >= expected.size()) {
            ADD_FAILURE() << "call " << i + 1 << " not expected: " << show(actual[i]);
            return;
        }
        const Call e = parseCall(expected[i]);
        const Call& a = actual[i];
        bool same = a.op == e.op && a.text == e.text && a.v.size() == e.v.size();
        for (std::size_t k = 0; same && k < a.v.size(); ++k) same = std::fabs(a.v[k] - e.v[k]) <= 1e-4;
        if (!same) {
            ADD_FAILURE() << "call " << i + 1 << ": " << show(a) << "\n   expected: " << expected[i];
            return;
        }
    }
}

// A specification read, then drawn set by set into the recording (the VGA device unless a test
// says otherwise).
class GraphTest : public PlotterTest {
protected:
    void SetUp() override {
        PlotterTest::SetUp();
        kit::resetKit();
        kit::routeTo(std::shared_ptr<kit::Backend>(kit::makeRecording(log_)));
        state().frame.DEVICE = 1;
    }
    void TearDown() override {
        kit::resetKit();
        PlotterTest::TearDown();
    }

    // A new program run, again on the screen device.
    void fresh() {
        PlotterTest::fresh();
        state().frame.DEVICE = 1;
    }
    // Draws set J; the exit code of a stop, or -1.
    int draw(int J) {
        taken_ = log_.size();
        return run([J] { plotSet(J); });
    }
    // The kit calls since the last draw (or since the log began), and their strokes.
    std::vector<Call> calls() const {
        std::vector<Call> out;
        for (const std::string& l : kit::testing::callsOf(log_.substr(taken_))) out.push_back(parseCall(l));
        return out;
    }
    std::vector<Call> callsNamed(const std::string& op) const {
        std::vector<Call> out;
        for (const Call& c : calls())
            if (c.op == op) out.push_back(c);
        return out;
    }
    std::vector<kit::testing::Recorded> strokes() const { return kit::testing::strokesOf(log_.substr(taken_)); }
    // Opens the kit's device for tests that call the graph routines themselves.
    void openKit() {
        kit::PLOTS(0, 91, 91);
        taken_ = log_.size();
    }
    void mark() { taken_ = log_.size(); }

    std::string log_;
    std::size_t taken_ = 0;
};

}  // namespace krt::testing
