// Shared helpers of the end-to-end tests: run directories, program runs, and readers of the stored files.
//
// The record readers and writers (tests/support/record_codec.hpp) follow the stored-file encoding as
// the formats describe it, independently of the program's own.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../support/record_codec.hpp"
#include "../support/scratch_dir.hpp"

namespace e2e {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

// The fixed clock of the test programs, and the stamp the programs make of it.
inline constexpr const char* TEST_CLOCK = "01/02/2003 04:05:00";
inline constexpr const char* TEST_STAMP = "01/02/03 (04:05)";

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline Bytes readBytes(const fs::path& p) {
    const std::string s = readFile(p);
    return {s.begin(), s.end()};
}

// The lines of a text file without their CR LF ends.
inline Lines readLines(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    Lines lines;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

// True when every line of the file ends with CR LF.
inline bool endsLinesWithCrLf(const fs::path& p) {
    const std::string s = readFile(p);
    if (s.empty() || s.back() != '\n') return false;
    for (std::size_t i = s.find('\n'); i != std::string::npos; i = s.find('\n', i + 1))
        if (i == 0 || s[i - 1] != '\r') return false;
    return true;
}

// The lines of a text written in the source, as a run input reads.
inline Lines linesOf(const std::string& text) {
    Lines lines;
    std::size_t from = 0;
    for (std::size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', from)) {
        lines.push_back(text.substr(from, nl - from));
        from = nl + 1;
    }
    lines.push_back(text.substr(from));
    return lines;
}

using kivo::testing::writeLines;

inline std::string padded(std::string s, std::size_t width) {
    s.resize(width, ' ');
    return s;
}

inline std::string printed(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// The values printed in the format, each followed by a blank: a line of data of a run input.
inline std::string joinedValues(const std::vector<double>& v, const char* format) {
    std::string s;
    for (const double x : v) s += printed(format, x) + " ";
    return s;
}

// Counts the lines that begin with the text.
inline long countPrefix(const Lines& lines, const std::string& prefix) {
    long n = 0;
    for (const auto& l : lines) n += l.starts_with(prefix) ? 1 : 0;
    return n;
}

inline std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    return b == std::string::npos ? "" : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// One calculation of a CSV file: its column names and its rows of values.
struct CsvCalc {
    std::vector<std::string> columns;
    std::vector<std::vector<double>> rows;
    double at(std::size_t row, const std::string& name) const {
        const auto it = std::find(columns.begin(), columns.end(), name);
        if (it == columns.end()) {
            ADD_FAILURE() << "no column " << name;
            return 0.0;
        }
        return rows.at(row).at(static_cast<std::size_t>(it - columns.begin()));
    }
};

inline std::vector<std::string> splitCommas(const std::string& l) {
    std::vector<std::string> f;
    std::stringstream s(l);
    for (std::string x; std::getline(s, x, ',');) f.push_back(x);
    return f;
}

// The calculations of a CSV file, each from its heading line on.
inline std::vector<CsvCalc> csvCalcs(const Lines& csv) {
    std::vector<CsvCalc> calcs;
    for (const auto& l : csv) {
        if (l.starts_with("Time    ,")) {
            calcs.emplace_back();
            for (const auto& f : splitCommas(l)) calcs.back().columns.push_back(trimmed(f));
        } else if (!calcs.empty() && l.size() > 8 && l[7] == ',') {
            std::vector<double> row;
            for (const auto& f : splitCommas(l)) row.push_back(std::stod(f));
            calcs.back().rows.push_back(row);
        }
    }
    return calcs;
}

using testcodec::decodeRecords;
using testcodec::encodeRecords;

using testcodec::Record;

using testcodec::RecordReader;

inline Record realsRecord(const std::vector<float>& values) {
    Record r;
    for (const float v : values) r.r4(v);
    return r;
}

// A fresh directory under the system's temporary folder, removed unless it is kept for a look.
class TempDir {
public:
    explicit TempDir(const std::string& name)
        : path_(fs::temp_directory_path() / ("kivo-e2e-" + std::to_string(::getpid()) + "-" + name)) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        if (!keep_) fs::remove_all(path_);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    void keep() { keep_ = true; }

private:
    fs::path path_;
    bool keep_ = false;
};

// Runs a program with its arguments in the directory, input from /dev/null, the console into
// console.txt and the error output into error.txt; the exit code, or -1 after a signal.
inline int runIn(const fs::path& dir, const std::string& program, const std::string& args) {
    const std::string cmd = "cd '" + dir.string() + "' && KIVO_TEST_CLOCK='" + TEST_CLOCK + "' '" + program + "' " +
                            args + " </dev/null >console.txt 2>error.txt";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline void copyModel(const std::string& model, const fs::path& to) {
    fs::copy_file(fs::path(KIVO_MODELS) / (model + ".MOD"), to / (model + ".MOD"),
                  fs::copy_options::overwrite_existing);
}

// The example's run directory as the README sets it up: the files of examples/ in under/example,
// beside under/models with the shipped model file. Returns the run directory.
inline fs::path exampleRun(const fs::path& under) {
    fs::create_directories(under / "models");
    copyModel("KIVO77", under / "models");
    const fs::path run = under / "example";
    fs::create_directories(run);
    for (const auto& f : fs::directory_iterator(KIVO_EXAMPLES)) fs::copy_file(f.path(), run / f.path().filename());
    return run;
}

// One test's run directory, with the test mechanism's model file beside the run input.
class RunDir : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::make_unique<TempDir>(std::string(info->test_suite_name()) + "." + info->name());
    }
    void TearDown() override {
        if (HasFailure()) dir_->keep();
    }
    const fs::path& dir() const { return dir_->path(); }
    fs::path at(const std::string& name) const { return dir() / name; }

    // Writes RUN.INT and runs the program on it with the further command-line words.
    int run(const char* program, const char* model, const Lines& input, const std::string& words = "") {
        copyModel(model, dir());
        writeLines(at("RUN.INT"), input);
        return runIn(dir(), program, "RUN " + words);
    }
    Lines status() const { return readLines(at("STATUS.TMP")); }
    Lines listing() const { return readLines(at("RUN.OUT")); }

private:
    std::unique_ptr<TempDir> dir_;
};

// The fields of the time line of an output time: time, solver time, steps, inversions.
struct TimeLine {
    std::string t, solverT;
    long steps = 0, inversions = 0;
};

// Matches a listing line against the time-line layout, column by column.
inline bool parseTimeLine(const std::string& l, TimeLine& out) {
    static const std::regex layout(R"(^ T =(.{11})    SOLVER T =(.{11})(.{10}) STEPS, AND(.{5}) INVERSIONS$)");
    std::smatch m;
    if (!std::regex_match(l, m, layout)) return false;
    out = {m[1], m[2], std::stol(m[3]), std::stol(m[4])};
    return true;
}

// The time lines of a listing (or of part of one), in order.
inline std::vector<TimeLine> timeLines(const Lines& listing) {
    std::vector<TimeLine> out;
    TimeLine t;
    for (const auto& l : listing)
        if (parseTimeLine(l, t)) out.push_back(t);
    return out;
}

}  // namespace e2e
