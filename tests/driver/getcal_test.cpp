// Tests of GETCAL in process: the start of a calculation from a calc data file written here from
// the format of the stored calculations.
#include <string>
#include <vector>

#include "driver_rig.hpp"

namespace kivo::testing {
namespace {

class Getcal : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        model(state());
    }

    // Constant M, buildup CNT, active A and B, steady-state S.
    static void model(ProgramState& ps) {
        speciesClasses(ps, 1, 1, 0, 2, 1);
        const char* species[] = {"M", "CNT", "A", "B", "S"};
        for (int i = 1; i <= 5; ++i) {
            ps.names.SPNAME(i) = species[i - 1];
            ps.model.X(i) = -1.0F;
        }
        ps.run.DPR = 10.0F;
        ps.run.T0 = 5.0F;
    }

    // Channels in an order of their own, with an integrated rate and the steps among them; the
    // values are chosen so that no two are alike: record r, channel c holds r + c / 8.
    static void decayCalc(const std::string& name, int calcNo, const std::vector<float>& times) {
        std::vector<std::vector<float>> records;
        for (std::size_t r = 0; r < times.size(); ++r) {
            std::vector<float> rec{times[r]};
            for (int c = 1; c <= 6; ++c) rec.push_back(static_cast<float>(r) + static_cast<float>(c) / 8.0F);
            records.push_back(rec);
        }
        writeStoredCalc(name, calcNo, {"B", "IR#R1", "A", "CNT", "S", "STEPS"}, records);
    }

    // X of M, CNT, A, B, S.
    static std::vector<float> concentrations() {
        const auto x = state().model.X.slice(1, 5);
        return {x.begin(), x.end()};
    }
};

// The record of the time asked for gives T0 and the buildup, other and active species bit for bit;
// constant and steady-state species, and channels of no species, are left alone.
TEST_F(Getcal, TheChosenRecordStartsTheCalculation) {
    ProgramState& ps = state();
    decayCalc("CALC0023.CDT", 23, {0.0F, 10.0F, 20.0F, 30.0F, 40.0F});
    struct {
        float asked, t0;
        int record;  // from 0
    } cases[] = {{30.0F, 30.0F, 3}, {0.0F, 40.0F, 4}, {-0.0F, 40.0F, 4}, {10.0F, 10.0F, 1},
                 {29.95F, 30.0F, 3}, {30.09F, 30.0F, 3}, {1.0E-3F, 0.0F, 0}};
    for (const auto& c : cases) {
        model(ps);
        GETCAL(23, c.asked);
        EXPECT_EQ(ps.run.IERR, 0) << c.asked;
        EXPECT_EQ(ps.run.T0, c.t0) << c.asked;
        const float r = static_cast<float>(c.record);
        EXPECT_EQ(concentrations(), (std::vector<float>{-1.0F, r + 0.5F, r + 0.375F, r + 0.125F, -1.0F})) << c.asked;
        EXPECT_FALSE(io::isOpen(9));
    }
}

// The tolerance is a hundredth of the output interval in force, and the earlier of two records
// within it is taken.
TEST_F(Getcal, TheFirstRecordWithinTheToleranceIsChosen) {
    ProgramState& ps = state();
    decayCalc("CALC0024.CDT", 24, {0.0F, 30.0F, 30.05F, 60.0F});
    GETCAL(24, 30.04F);
    EXPECT_EQ(ps.run.T0, 30.0F);
    EXPECT_EQ(ps.model.X(3), 1.375F);
    model(ps);
    ps.run.DPR = 1.0F;
    GETCAL(24, 30.045F);
    EXPECT_EQ(ps.run.T0, 30.05F);
    EXPECT_EQ(ps.model.X(3), 2.375F);
    model(ps);
    ps.run.DPR = -10.0F;  // its size counts
    GETCAL(24, 60.09F);
    EXPECT_EQ(ps.run.T0, 60.0F);
}

// Every failure has its code and message, and changes neither T0 nor a concentration.
TEST_F(Getcal, FailuresChangeNothing) {
    ProgramState& ps = state();
    fs::create_directories("cal");
    ps.files.CALDIR = "cal/";
    decayCalc("cal/CALC0030.CDT", 30, {0.0F, 10.0F, 20.0F});
    writeStoredCalc("cal/CALC0031.CDT", 31, {"A"}, {});
    writeStoredCalc("cal/CALC0032.CDT", 32, {"A", "B"}, {{0.0F, 1.0F, 2.0F}, {10.0F, 1.0F}});
    writeBytes("cal/CALC0033.CDT", {0xFC, 0x01, 0x00, 0xFE});
    writeStoredCalc("cal/CALC0034.CDT", 34, {"A", "B"}, {{0.0F, 1.0F}});
    struct {
        int calc;
        float time;
        std::int16_t code;
        const char* listed;  // nullptr: on the console
    } cases[] = {
        {0, 10.0F, 2, "BAD RUN NO. FOR CALCULATED DATA"},
        {-3, 10.0F, 2, "BAD RUN NO. FOR CALCULATED DATA"},
        {10023, 10.0F, 2, "BAD RUN NO. FOR CALCULATED DATA"},
        {29, 10.0F, 3, " ERROR IN OPENING CALCULATION DATA FILE:"},
        {33, 10.0F, 4, "ERROR IN READING CALCULATION DATA FILE"},
        {32, 10.0F, 4, "ERROR IN READING CALCULATION DATA FILE"},
        {34, 10.0F, 4, "ERROR IN READING CALCULATION DATA FILE"},
        {31, 0.0F, 5, nullptr},
        {30, 15.0F, 6, "GETCAL:  NO DATA FOR TIME SPECIFIED."},
        {30, 20.2F, 6, "GETCAL:  NO DATA FOR TIME SPECIFIED."},
    };
    for (const auto& c : cases) {
        model(ps);
        console_.clear();
        ASSERT_TRUE(io::openText(4, "RUN.OUT", io::TextOpen::CreateOrReplace));
        GETCAL(static_cast<std::int16_t>(c.calc), c.time);
        EXPECT_EQ(ps.run.IERR, c.code) << c.calc;
        EXPECT_EQ(ps.run.T0, 5.0F) << c.calc;
        EXPECT_EQ(concentrations(), (std::vector<float>{-1.0F, -1.0F, -1.0F, -1.0F, -1.0F})) << c.calc;
        EXPECT_FALSE(io::isOpen(9));
        const Lines l = listing();
        if (c.listed == nullptr) {
            EXPECT_TRUE(l.empty());
            EXPECT_EQ(console_, "\r\nNO DATA POINTS IN CALCULATION FILE");
        } else {
            EXPECT_EQ(l.at(0), c.listed) << c.calc;
        }
        if (c.code == 3) {
            EXPECT_EQ(l.at(1), " cal/CALC0029.CDT" + std::string(64, ' '));
        }
    }
}

// A calc of more than 140 channels cannot be held: the program stops.
TEST_F(Getcal, TooManyChannelsStop) {
    std::vector<std::string> channels(141, "IR#");
    writeStoredCalc("CALC0040.CDT", 40, channels, {std::vector<float>(142, 0.0F)});
    EXPECT_EQ(run([] { GETCAL(40, 0.0F); }), 0);
    EXPECT_EQ(stopText_, "INCREASE MAXNS (GETCAL)");
}

}  // namespace
}  // namespace kivo::testing
