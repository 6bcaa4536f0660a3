// The driver tests' rig: a scratch directory, fixture models set up by hand, and readers of the
// stored files written from their format descriptions.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "driver/driver.hpp"
#include "driver/rate_integrals.hpp"
#include "driver/stored_calc.hpp"
#include "input/channels.hpp"
#include "input/inbuf.hpp"
#include "input/stop.hpp"
#include "model/records.hpp"
#include "platform/platform.hpp"
#include "../support/record_codec.hpp"
#include "../support/scratch_dir.hpp"

namespace kivo::testing {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

// The lines of a text file, each of which must end CR LF.
inline Lines fileLines(const std::string& name) {
    const std::string s = fileText(name);
    Lines lines;
    std::size_t at = 0;
    while (at < s.size()) {
        const std::size_t end = s.find("\r\n", at);
        if (end == std::string::npos) {
            ADD_FAILURE() << name << ": last line does not end CR LF: " << s.substr(at);
            lines.push_back(s.substr(at));
            break;
        }
        lines.push_back(s.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

inline void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary);
    out << bytes;
}

// The encoding of a record file: signature 0xFC, each data byte 0xFC or 0xFE escaped by 0xFC,
// 0xFE after each record; 16-bit integers and reals little-endian.
class RecordEncoder {
public:
    RecordEncoder() { bytes_.push_back(0xFC); }
    RecordEncoder& i2(int v) {
        const auto u = static_cast<std::uint16_t>(v);
        byte(u & 0xFF);
        byte(u >> 8);
        return *this;
    }
    RecordEncoder& r4(float v) {
        const auto u = std::bit_cast<std::uint32_t>(v);
        for (int k = 0; k < 4; ++k) byte((u >> (8 * k)) & 0xFF);
        return *this;
    }
    // A text blank-padded or cut to n characters.
    RecordEncoder& chars(const std::string& s, std::size_t n) {
        for (std::size_t k = 0; k < n; ++k) byte(k < s.size() ? static_cast<unsigned char>(s[k]) : ' ');
        return *this;
    }
    RecordEncoder& end() {
        bytes_.push_back(0xFE);
        return *this;
    }
    const Bytes& bytes() const { return bytes_; }

private:
    void byte(unsigned v) { testcodec::appendEscaped(bytes_, static_cast<std::uint8_t>(v)); }
    Bytes bytes_;
};

// A calc data file titled STORED, one record per (time, values...).
inline void writeStoredCalc(const std::string& name, int calcNo, const std::vector<std::string>& channels,
                            const std::vector<std::vector<float>>& records) {
    writeBytes(name, testcodec::calcDataFile(calcNo, "STORED", channels, records));
}

// The species classes of a model in their order in X: constant, buildup, other, active, steady-state.
inline void speciesClasses(ProgramState& ps, int nconst, int nbld, int noth, int nact, int nss) {
    ModelData& md = ps.model;
    const auto i2 = [](int v) { return static_cast<std::int16_t>(v); };
    md.NCONST = i2(nconst);
    md.NBLD = i2(nbld);
    md.NOTH = i2(noth);
    md.NACT = i2(nact);
    md.NSS = i2(nss);
    md.NSPEC = i2(nconst + nbld + noth + nact + nss);
    md.ICON0 = 0, md.ICON1 = 1, md.ICONN = i2(nconst);
    md.IBLD0 = i2(nconst), md.IBLD1 = i2(nconst + 1), md.IBLDN = i2(nconst + nbld);
    md.IACT0 = i2(nconst + nbld + noth), md.IACT1 = i2(md.IACT0 + 1), md.IACTN = i2(md.IACT0 + nact);
    md.ISS0 = md.IACTN, md.ISS1 = i2(md.IACTN + 1), md.ISSN = md.NSPEC;
    ps.integ.NEQ = i2(nact);
}

// The records of a record file, escapes removed.
inline std::vector<Bytes> fileRecords(const std::string& name) { return testcodec::decodeRecords(fileBytes(name), name); }

// The parts of the fixture file written by gfortran: block name -> lines.
inline const std::map<std::string, Lines>& fixtureBlocks() {
    static const std::map<std::string, Lines> blocks = [] {
        std::map<std::string, Lines> m;
        std::ifstream in(std::string(KIVO_TEST_DATA) + "/listing_fixture.txt", std::ios::binary);
        std::string line;
        std::string name;
        while (std::getline(in, line)) {
            if (line.starts_with('@')) {
                name = line.substr(1);
                m[name];
            } else if (line.starts_with('|') && line.size() >= 2 && line.back() == '|') {
                m[name].push_back(line.substr(1, line.size() - 2));
            }
        }
        return m;
    }();
    return blocks;
}

inline Lines blocks(std::initializer_list<const char*> names) {
    Lines out;
    for (const char* n : names) {
        const auto it = fixtureBlocks().find(n);
        if (it == fixtureBlocks().end()) {
            ADD_FAILURE() << "no fixture block " << n;
            continue;
        }
        out.insert(out.end(), it->second.begin(), it->second.end());
    }
    return out;
}

// Fixture A (the same as in data/listing_fixture.f90): 2 constant species, 2 buildup, 1 other,
// 7 active, 3 steady-state; 6 reactions; 4 named coefficients; calc title with its stamp.
inline void fixtureA(ProgramState& ps) {
    ModelData& md = ps.model;
    md.NSPEC = 15;
    md.NCONST = 2;
    md.NBLD = 2;
    md.NOTH = 1;
    md.NACT = 7;
    md.NSS = 3;
    md.ICON0 = 0, md.ICON1 = 1, md.ICONN = 2;
    md.IBLD0 = 2, md.IBLD1 = 3, md.IBLDN = 4;
    md.IACT0 = 5, md.IACT1 = 6, md.IACTN = 12;
    md.ISS0 = 12, md.ISS1 = 13, md.ISSN = 15;
    md.NRXN = 6;
    md.NCOEF = 4;
    ps.integ.NEQ = 7;
    const char* names[] = {"M",    "O2",   "HNO3",     "PAN-BUILDUP-LONG", "OTHER", "NO",  "NO2", "O3",
                           "HCHO", "ALD2", "OLEFIN,C", "IS\"OP",           "O3P",   "OH",  "HO2"};
    const float x[] = {2.46E+19F, 5.1E+18F, 1.25E-3F, 3.0E-4F, 7.5F,    0.1F,    0.02F, 0.045F,
                       1.2E-4F,   3.3E-5F,  7.7E-3F,  0.0F,    1.0E-12F, 2.5E-7F, 9.9E-9F};
    for (int i = 1; i <= 15; ++i) {
        ps.names.SPNAME(i) = names[i - 1];
        md.X(i) = x[i - 1];
    }
    const float ydot[] = {-1.5E-3F, 2.0E-4F, 3.25E-5F, -4.0E-6F, 5.5E-7F, -6.0E-8F, 0.0F, 1.1E-5F, 2.2E-6F};
    for (int i = 1; i <= 9; ++i) ps.integ.YDOT(i) = ydot[i - 1];
    const float rate[] = {1.5E-3F, 2.5E-4F, 3.5E-5F, 4.5E-6F, 5.5E-7F, 6.5E-8F};
    const float rint[] = {0.125F, 2.5E-2F, 3.75E-3F, 0.0F, 5.0E-5F, 6.0E-6F};
    const char* labels[] = {"1", "2A", "3", "P4", "5", "66X9"};
    for (int j = 1; j <= 6; ++j) {
        ps.integ.RXRATE(j) = rate[j - 1];
        rateIntegrals().RINTOUT(j) = rint[j - 1];
        ps.names.RXLBL(j) = labels[j - 1];
    }
    const char* coefnm[] = {"DILUTE", "TEMP", "LIGHT", "H2O"};
    const float coef[] = {1.0E-4F, 298.0F, 0.5F, 2.0E4F};
    for (int i = 1; i <= 4; ++i) {
        ps.names.COEFNM(i) = coefnm[i - 1];
        md.COEF(i) = coef[i - 1];
    }
    ps.run.T = 10.0F;
    ps.integ.RWORK(13) = 12.5F;
    ps.integ.IWORK(11) = 37;
    ps.integ.IWORK(13) = 5;
    ps.run.COSZ = 0.75F;
    ps.run.NSAVSS = 2;
    ps.names.TITLE = "TEST RUN, \"QUOTED\"";
    ps.names.TITLE.setSub(65, 80, "01/02/03 (04:05)");
}

// Fixture B: species 1 to 3 active, 4 steady-state, nothing else.
inline void fixtureB(ProgramState& ps) {
    ModelData& md = ps.model;
    md.NSPEC = 4;
    md.NACT = 3;
    md.NSS = 1;
    md.ICON1 = 1, md.ICONN = 0;
    md.IBLD1 = 1, md.IBLDN = 0;
    md.IACT0 = 0, md.IACT1 = 1, md.IACTN = 3;
    md.ISS0 = 3, md.ISS1 = 4, md.ISSN = 4;
    ps.integ.NEQ = 3;
    const char* names[] = {"A", "B", "C", "D"};
    for (int i = 1; i <= 4; ++i) {
        ps.names.SPNAME(i) = names[i - 1];
        md.X(i) = static_cast<float>(i);
    }
}

// A fresh program state in a fresh directory: header defaults, run RUN, model KIVO77, listing
// open on channel 4, the console captured, the clock fixed at 01/02/2003 04:05.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_.emplace();
        io::setConsoleSink([this](std::string_view s) { console_ += s; });
        platform::fixClockForTest({1, 2, 2003}, {4, 5, 0, 0});
        startProgram();
    }
    void TearDown() override {
        io::closeAll();
        io::resetConsoleAndKeyboard();
        platform::releaseClockForTest();
        resetAll();
        scratch_.reset();
    }

    static void resetAll() {
        io::closeAll();
        resetProgramState();
        resetRateIntegrals();
        resetCalcFileState();
        resetStoredCalcBuffer();
    }

    // What a new program run starts from, up to its first header section.
    static void startProgram() {
        resetAll();
        ProgramState& ps = state();
        ps.files.MODNAM = "KIVO77";
        ps.files.INFILE = "RUN";
        setRunDefaults(ps.run);
        ASSERT_TRUE(io::openText(4, "RUN.OUT", io::TextOpen::CreateOrReplace));
    }

    // The listing written so far (channel 4 is closed for it).
    static Lines listing() {
        io::close(4);
        return fileLines("RUN.OUT");
    }

    // The run input from here on: the given lines, ended CR LF.
    static void input(const std::vector<std::string>& lines) {
        writeLines("IN.INT", lines);
        INITIN(3);
        inputLine().LINE = "IN.INT";
        FILEIN();
        ASSERT_EQ(inputReader().ISTAT, 0);
    }

    // Runs a routine; the exit code of a stop (4 for a fault report), or -1 when it returned.
    int run(const std::function<void()>& routine) {
        try {
            routine();
        } catch (const ProgramStop& s) {
            stopText_ = s.text;
            return s.code;
        } catch (const FaultReport& f) {
            stopText_ = f.text;
            return kFaultExitCode;
        }
        return -1;
    }

    // One calculation block; the input errors it counted.
    int block() {
        state().run.NERR = 0;
        EXPECT_EQ(run(RDCKC), -1) << stopText_;
        return state().run.NERR;
    }

    std::string console_;
    std::string stopText_;

private:
    std::optional<testing::ScratchDir> scratch_;  // the test's working directory
};

}  // namespace kivo::testing
