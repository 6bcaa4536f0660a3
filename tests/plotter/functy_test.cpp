// The Y function: its two functions and their names, its refusals, and its application to the plot
// data table with the error values of each error mode.
#include <array>
#include <vector>

#include "plotter_rig.hpp"

namespace krt::testing {
namespace {

class YFunction : public PlotterTest {
protected:
    // A header naming the function and the error mode, then one inline channel of the data lines.
    int readWith(const char* mode, const Lines& data) {
        Lines spec = {"YF", "#YFUNCT % TO REL-ERR"};
        if (mode != nullptr) spec.push_back(mode);
        spec.push_back("1 values");
        spec.insert(spec.end(), data.begin(), data.end());
        return read(spec);
    }
};

TEST_F(YFunction, PercentagesBecomeRelativeErrors) {
    const struct {
        const char* name;
        float y, out;
    } cases[] = {
        {"% TO REL-ERR", 150, 0.5F},     {"% TO REL-ERR", 100, 0},       {"% TO REL-ERR", 50, -1},
        {"% TO REL-ERR", 0, -10},        {"% TO REL-ERR", 200, 1},       {"% TO REL-ERR", 25, -3},
        {"% TO % REL-ERR", 150, 50},     {"% TO % REL-ERR", 50, -100},   {"% TO % REL-ERR", 0, -1000},
        {"% TO % REL-ERR", 100, 0},      {"% TO % REL-ERR", 80, -25},
    };
    for (const auto& c : cases) {
        std::array<float, 1> y{c.y};
        const Text<60> name(c.name);
        FUNCTY(1, y, name, name.lenTrim());
        EXPECT_FLOAT_EQ(y[0], c.out) << c.name << " " << c.y;
    }
    EXPECT_TRUE(console().empty());
}

TEST_F(YFunction, MarkerCodesAndTheUndefinedValueStay) {
    std::array<float, 4> y{CODE_MAX, UNDEF, CODE_XMA, 150.0F};
    FUNCTY(4, y, Text<60>("% TO REL-ERR"), 12);
    EXPECT_EQ(y, (std::array<float, 4>{CODE_MAX, UNDEF, CODE_XMA, 0.5F}));
}

TEST_F(YFunction, NamesAndCountsThatAreRefused) {
    const struct {
        const char* name;
        int n, npt;
        Lines console;
    } cases[] = {
        {"% TO REL-ERR now", 16, 1, {"Unrecognized Y function: % TO REL-ERR now"}},
        {"% TO REL-ERR now", 12, 1, {}},  // only the first N characters count: recognised
        {"% to rel-err", 12, 1, {"Unrecognized Y function: % to rel-err"}},
        {"% TO REL-ERR", 0, 1, {}},
        {" % TO REL-ERR", 13, 1, {}},
        {"% TO REL-ERR", 12, 0, {"FUNCTY called with bad NPT"}},
        {"% TO REL-ERR", 12, 30001, {"FUNCTY called with bad NPT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        console_.clear();
        std::vector<float> y(40000, 150.0F);
        FUNCTY(c.npt, y, Text<60>(c.name), c.n);
        EXPECT_EQ(console(), c.console);
        const bool applied = c.console.empty() && c.n == 12 && c.name[0] != ' ';
        EXPECT_EQ(y[0], applied ? 0.5F : 150.0F);
    }
}

TEST_F(YFunction, ErrorValuesInYGoWithTheirPointsAndXErrorsStay) {
    const struct {
        const char* mode;
        const char* line;
        Point before, after;
    } cases[] = {
        // Bar ends in Y through the function: 80 and 200 give 1 - 100/80 and 1.
        {nullptr, "1 150 200 80", {1, 150, 80, 200}, {1, 0.5F, -0.25F, 1.0F}},
        {"#YERR", "1 150 50", {1, 150, 100, 200}, {1, 0.5F, 0.0F, 1.0F}},
        // X errors are times: unchanged.
        {"#XERR", "1 150 0.5", {1, 150, 0.5F, 1.5F}, {1, 0.5F, 0.5F, 1.5F}},
        // A Y half-width of 50 about 150 spans 100..200, which become 0..1: half-width 0.5.
        {"#XYERR", "1 150 0.5 50", {1, 150, 0.5F, 50}, {1, 0.5F, 0.5F, 0.5F}},
        {"#XYERR", "1 150 0.5", {1, 150, 0.5F, UNDEF}, {1, 0.5F, 0.5F, UNDEF}},
        // A marker word as Y stays a word, and so do the missing error values.
        {nullptr, "1 MAX", {1, CODE_MAX, UNDEF, UNDEF}, {1, CODE_MAX, UNDEF, UNDEF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        fresh();
        ASSERT_EQ(readWith(c.mode, {c.line}), -1);
        ASSERT_EQ(points(1).size(), 1U);
        EXPECT_EQ(points(1)[0], c.before);
        applyYFunction();
        const Point p = points(1)[0];
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(p[static_cast<std::size_t>(k)], c.after[static_cast<std::size_t>(k)]) << k;
    }
}

TEST_F(YFunction, FurtherTextOnTheHeaderLineMakesItUnrecognized) {
    ASSERT_EQ(read({"YF", "#YFUNCT % TO REL-ERR please", "1 values", "1 150"}), -1);
    applyYFunction();
    EXPECT_EQ(console(), Lines{"Unrecognized Y function: % TO REL-ERR please"});
    EXPECT_EQ(points(1)[0][1], 150.0F);
}

}  // namespace
}  // namespace krt::testing
