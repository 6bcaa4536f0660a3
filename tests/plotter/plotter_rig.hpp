// The plotting program's in-process test rig: a scratch directory, the console captured, a
// specification written and read on channel 1, the stops observed, and a plain listing of the
// tables that the reader fills.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "input/channels.hpp"
#include "input/parse.hpp"
#include "input/stop.hpp"
#include "plotter/channel_roles.hpp"
#include "plotter/plotter.hpp"
#include "plotter/records.hpp"
#include "../support/scratch_dir.hpp"

namespace krt::testing {

using Lines = std::vector<std::string>;
using Point = std::array<float, 4>;  // X, Y, e1, e2

using kivo::testing::writeLines;

// The screen lines of console text: each line starts with CR LF, as the carriage control leaves it.
inline Lines screenLines(const std::string& console) {
    Lines out;
    std::size_t at = 0;
    while (at < console.size()) {
        if (console.compare(at, 2, "\r\n") != 0) {
            ADD_FAILURE() << "console text without a line start: " << console.substr(at);
            break;
        }
        at += 2;
        const std::size_t end = console.find("\r\n", at);
        out.push_back(console.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? console.size() : end;
    }
    return out;
}

class PlotterTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_.emplace();
        kivo::io::setConsoleSink([this](std::string_view s) { console_ += s; });
        fresh();
    }
    void TearDown() override {
        kivo::io::closeAll();
        kivo::io::resetConsoleAndKeyboard();
        resetPlotState();
        kivo::resetTokenizer();
        scratch_.reset();
    }

    // What a new program run starts from.
    void fresh() {
        kivo::io::closeAll();
        resetPlotState();
        kivo::resetTokenizer();
        console_.clear();
        stop_.reset();
    }

    // Runs a routine; the exit code of a stop (4 for a fault report), or -1 when it returned.
    int run(const std::function<void()>& routine) {
        try {
            routine();
        } catch (const kivo::ProgramStop& s) {
            stop_ = s;
            return s.code;
        } catch (const kivo::FaultReport& f) {
            stop_ = kivo::ProgramStop{kivo::kFaultExitCode, f.text, kivo::StopText::ErrorOutput};
            return kivo::kFaultExitCode;
        }
        return -1;
    }

    // Writes the specification, opens it on channel 1 as the main routine does, and reads it.
    int read(const Lines& spec) {
        writeLines("T.KRT", spec);
        EXPECT_TRUE(kivo::io::openText(chan::SPECIFICATION, "T.KRT", kivo::io::TextOpen::ReadExisting));
        return run(readSpecification);
    }

    // Reads the specification and calls the loader of each used source, as the main flow does;
    // the exit code of a stop, or -1.
    int load(const Lines& spec) {
        const int code = read(spec);
        return code != -1 ? code : run(loadSources);
    }
    // The console lines written so far (the carriage control already acted on).
    Lines console() const { return screenLines(console_); }

    static std::vector<Point> points(int ch) {
        const PlotDataTable& d = state().data;
        std::vector<Point> out;
        for (int i = d.FIRST(ch); i >= 1 && i <= d.LAST(ch); ++i)
            out.push_back({d.DATA(i, 1), d.DATA(i, 2), d.DATA(i, 3), d.DATA(i, 4)});
        return out;
    }

    // The tables after reading, one line per item: sets with their ranges and texts, channels
    // with their points (codes shown by name), source channels.
    static Lines listing() {
        const PlotState& s = state();
        Lines out;
        const auto num = [](float v) -> std::string {
            if (v == UNDEF) return "-";
            if (v == CODE_MAX) return "MAX";
            if (v == CODE_MIN) return "MIN";
            if (v == CODE_MAXP) return "MAX+";
            if (v == CODE_XMI) return "XMI";
            if (v == CODE_XMA) return "XMA";
            if (v == CODE_YMI) return "YMI";
            if (v == CODE_YMA) return "YMA";
            char b[32];
            std::snprintf(b, sizeof b, "%g", static_cast<double>(v));
            return b;
        };
        for (int j = 1; j <= s.sets.NSET; ++j) {
            const SetTable& t = s.sets;
            std::ostringstream l;
            l << "set " << j << " '" << t.SLABEL(j).trimmed() << "' title '" << t.STITLE(j).trimmed() << "' x '"
              << t.SXLAB(j).trimmed() << "' y '" << t.SYLAB(j).trimmed() << "' limits " << num(t.SLIM(1, j)) << ' '
              << num(t.SLIM(2, j)) << ' ' << num(t.SLIM(3, j)) << ' ' << num(t.SLIM(4, j)) << " dig " << t.SXDIG(j)
              << ' ' << t.SYDIG(j) << " tic " << t.SXTIC(j) << ' ' << t.SYTIC(j) << " lab " << t.SLAB(j)
              << " channels " << t.SFCH(j) << '-' << t.SLCH(j) << " texts " << t.SFTXT(j) << '-' << t.SLTXT(j);
            out.push_back(l.str());
        }
        for (int k = 1; k <= s.texts.NTXT; ++k) {
            out.push_back("text " + std::to_string(k) + " '" + std::string(s.texts.TXT(k).trimmed()) + "' at " +
                          num(s.texts.TXTX(k)) + ' ' + num(s.texts.TXTY(k)));
        }
        for (int c = 1; c <= s.data.NCH; ++c) {
            std::ostringstream l;
            const unsigned char sym = s.channels.SYM(c);  // 0 on a channel whose reference was refused
            l << "channel " << c << " '" << (sym == 0 ? std::string() : std::string(1, static_cast<char>(sym))) << "' '"
              << s.channels.CHLAB(c).trimmed() << "' points " << s.data.FIRST(c) << '-' << s.data.LAST(c);
            out.push_back(l.str());
            if (s.data.FIRST(c) < 1) continue;
            for (const Point& p : points(c))
                out.push_back("  " + num(p[0]) + ' ' + num(p[1]) + ' ' + num(p[2]) + ' ' + num(p[3]));
        }
        for (int k = 1; k <= s.sourceChannels.NDCHN; ++k) {
            const SourceChannelTable& sc = s.sourceChannels;
            std::ostringstream l;
            l << "source channel " << k << " source " << sc.DSRC(k) << " channel " << sc.DPCH(k) << " name '"
              << sc.DNAME(k).trimmed() << "' factor " << num(sc.DFAC(k)) << (sc.DREL(k) ? " relative" : "");
            out.push_back(l.str());
        }
        return out;
    }

    std::string console_;
    std::optional<kivo::ProgramStop> stop_;

private:
    std::optional<kivo::testing::ScratchDir> scratch_;
};

}  // namespace krt::testing
