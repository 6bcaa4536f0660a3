// The optimisation tests' rig: a fresh program state in an optimisation run, the run input given as
// lines, and the observation files read and written through their record layout.
#pragma once

#include <string>
#include <vector>

#include "../driver/driver_rig.hpp"
#include "input/parse.hpp"
#include "optimisation/optimisation.hpp"

namespace kivo::testing {

// One observation record: channel, species, time, observed value, weight, model values.
struct Obs {
    int channel = 0;
    int species = 0;
    float time = 0.0F;
    float observed = 0.0F;
    float weight = 0.0F;
    std::vector<float> model;
};

inline std::vector<Obs> observations(const std::string& name) {
    std::vector<Obs> out;
    for (const Bytes& r : fileRecords(name)) {
        testcodec::RecordReader in{r};
        Obs o;
        o.channel = in.i2();
        o.species = in.i2();
        o.time = in.r4();
        o.observed = in.r4();
        o.weight = in.r4();
        o.model = in.reals();
        out.push_back(o);
    }
    return out;
}

inline void writeObservations(const std::string& name, const std::vector<Obs>& records) {
    RecordEncoder e;
    for (const Obs& o : records) {
        e.i2(o.channel).i2(o.species).r4(o.time).r4(o.observed).r4(o.weight);
        for (const float v : o.model) e.r4(v);
        e.end();
    }
    writeBytes(name, e.bytes());
}

class OptTest : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        begin();
    }
    // An optimisation run after its header section: the tokeniser's delimiters as the header
    // leaves them for the rest of the run (blank, TAB and "=").
    static void begin() {
        resetOptimiser();
        resetTokenizer();
        std::int16_t three = 3;
        PARSE0(-1, " \t=", three);
        state().run.OPTIMIZE = true;
    }
    void TearDown() override {
        resetOptimiser();
        DriverTest::TearDown();
    }

    // The console's lines as the screen shows them (each line is started by CR LF).
    Lines consoleLines() const {
        Lines lines;
        std::size_t at = 0;
        while ((at = console_.find("\r\n", at)) != std::string::npos) {
            at += 2;
            const std::size_t end = console_.find("\r\n", at);
            lines.push_back(console_.substr(at, end == std::string::npos ? std::string::npos : end - at));
        }
        return lines;
    }
};

}  // namespace kivo::testing
