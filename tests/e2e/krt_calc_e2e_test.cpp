// KRT's calc data loader on what the README's example run leaves: its calc data file found by
// "#0" through CALC.PRM and by its name through the calc list file, with every point equal to the
// stored value bit for bit.
#include <algorithm>
#include <bit>

#include "../plotter/plotter_rig.hpp"
#include "run_rig.hpp"

namespace {

using krt::testing::Lines;
using krt::testing::Point;

class ExampleForKrt : public krt::testing::PlotterTest {
protected:
    void SetUp() override {
        PlotterTest::SetUp();
        krt::resetGetcal();
        const e2e::fs::path run = e2e::exampleRun(e2e::fs::current_path());
        ASSERT_EQ(e2e::runIn(run, KIVO_SHIPPED, "CHAMBER"), 0) << e2e::readFile(run / "error.txt");
        e2e::fs::current_path(run);
    }
    void TearDown() override {
        krt::resetGetcal();
        PlotterTest::TearDown();
    }
};

TEST_F(ExampleForKrt, LoadsTheStoredCalcByNumberAndThroughTheCalcList) {
    const Lines list = e2e::readLines("CHAMBER.EXT");
    ASSERT_EQ(list.size(), 4U);
    EXPECT_TRUE(list[0].starts_with("Created by INT: "));
    EXPECT_EQ(Lines(list.begin() + 1, list.end()), (Lines{".", "3  1", "EXPT1      1"}));

    // The stored file read with the tests' own decoder: names in record 3, then time and values.
    const std::vector<e2e::Bytes> records = e2e::decodeRecords(e2e::readBytes("CALC0001.CDT"));
    ASSERT_GT(records.size(), 4U);
    e2e::RecordReader head{records[2]};
    const int nch = head.i2();
    std::vector<std::string> names;
    for (int k = 0; k < nch; ++k) {
        std::string n(reinterpret_cast<const char*>(records[2].data()) + 2 + 16 * k, 16);
        names.push_back(n.substr(0, n.find_last_not_of(' ') + 1));
    }
    const auto column = [&](const std::string& name) {
        const auto it = std::find(names.begin(), names.end(), name);
        EXPECT_NE(it, names.end()) << name;
        return static_cast<std::size_t>(it - names.begin()) + 1;
    };
    const std::vector<std::string> wanted{"O3", "NO2", "STEPS"};

    EXPECT_EQ(load({"EXAMPLE", "%N CALC #0", "%L CALC EXPT1;CHAMBER", "A %N O3", "B %N NO2", "C %N STEPS", "D %L O3",
                    "E %L NO2", "F %L STEPS"}),
              -1);
    EXPECT_TRUE(console().empty()) << console().front();
    const std::size_t times = records.size() - 3;
    EXPECT_EQ(krt::state().data.NDAT, static_cast<int>(6 * times));
    for (int ch = 1; ch <= 6; ++ch) {
        const std::string& name = wanted[static_cast<std::size_t>((ch - 1) % 3)];
        SCOPED_TRACE(name);
        const std::vector<Point> pts = points(ch);
        ASSERT_EQ(pts.size(), times);
        for (std::size_t r = 0; r < times; ++r) {
            const std::vector<float> v = e2e::RecordReader{records[3 + r]}.reals();
            EXPECT_EQ(std::bit_cast<std::uint32_t>(pts[r][0]), std::bit_cast<std::uint32_t>(v[0])) << "time of " << r;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(pts[r][1]), std::bit_cast<std::uint32_t>(v[column(name)]))
                << "value at " << r;
        }
    }
}

}  // namespace
