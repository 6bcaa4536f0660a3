// The per-set preparation: the data range of a set, its limits and checks, the rounded axes, the
// marker words resolved to the final limits, and the frame, curves, error bars and legend drawn;
// LOWER, which splits a marker letter into its marker and its line.
#include <algorithm>
#include <array>

#include "input/channels.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "plotter/plotter.hpp"

namespace krt {
namespace {

constexpr std::int16_t XDIVISIONS = 8;  // of the rounded axes
constexpr std::int16_t YDIVISIONS = 5;
constexpr int MAXROUND = 3;             // further rounding passes that the cross-axis words may ask for
constexpr int MAXPTS = MAXBUF - 2;      // points of one curve: room for an error bar behind them

// Widens lo..hi to hold v; an undefined end takes v.
void widen(float& lo, float& hi, float v) {
    if (lo == UNDEF || v < lo) lo = v;
    if (hi == UNDEF || v > hi) hi = v;
}

// The cross-axis words met: an X of YMA or YMI, a Y of XMA or XMI.
struct CrossWords {
    bool xIsYMA = false, xIsYMI = false, yIsXMA = false, yIsXMI = false;
};

// The data range of the set's channels, error bars and texts in the frame's limits.
CrossWords dataRange(int J) {
    PlotState& s = state();
    PlotFrame& f = s.frame;
    const PlotDataTable& d = s.data;
    const std::int16_t mode = s.reader.ERRMODE;
    CrossWords w;
    f.XHI = f.XLO = f.YHI = f.YLO = UNDEF;
    for (int c = s.sets.SFCH(J); c <= s.sets.SLCH(J); ++c) {
        if (d.FIRST(c) <= 0 || d.LAST(c) < d.FIRST(c)) continue;
        for (int i = d.FIRST(c); i <= d.LAST(c); ++i) {
            const float x = d.DATA(i, 1), y = d.DATA(i, 2), e1 = d.DATA(i, 3), e2 = d.DATA(i, 4);
            if (isData(x)) widen(f.XLO, f.XHI, x);
            if (x == CODE_YMA) w.xIsYMA = true;
            if (x == CODE_YMI) w.xIsYMI = true;
            if (!isData(y)) {
                if (y == CODE_XMA) w.yIsXMA = true;
                if (y == CODE_XMI) w.yIsXMI = true;
                continue;
            }
            widen(f.YLO, f.YHI, y);
            if (isData(e1)) {
                if (mode == 0) {
                    widen(f.YLO, f.YHI, e1);
                    if (isData(e2)) widen(f.YLO, f.YHI, e2);
                } else if (mode == 1) {
                    widen(f.XLO, f.XHI, e1);
                    if (isData(e2)) widen(f.XLO, f.XHI, e2);
                } else if (isData(x)) {
                    // A half-width about a marker word's X is resolved only when drawn.
                    widen(f.XLO, f.XHI, x - e1);
                    widen(f.XLO, f.XHI, x + e1);
                }
            }
            if (mode == 2 && isData(e2)) {
                widen(f.YLO, f.YHI, y - e2);
                widen(f.YLO, f.YHI, y + e2);
            }
        }
    }
    for (int k = s.sets.SFTXT(J); k <= s.sets.SLTXT(J); ++k) {
        if (isData(s.texts.TXTX(k))) widen(f.XLO, f.XHI, s.texts.TXTX(k));
        if (isData(s.texts.TXTY(k))) widen(f.YLO, f.YHI, s.texts.TXTY(k));
    }
    return w;
}

// The set's limits over the data range; false (with the message) when an axis has no range.
bool applyLimits(int J, std::array<float, 4>& lim) {
    PlotState& s = state();
    PlotFrame& f = s.frame;
    for (int k = 1; k <= 4; ++k) lim[static_cast<std::size_t>(k - 1)] = s.sets.SLIM(k, J);
    float &XMIN = lim[0], &XMAX = lim[1], &YMIN = lim[2], &YMAX = lim[3];
    if (XMIN != UNDEF && XMAX != UNDEF && !(XMIN < XMAX)) {
        XMIN = XMAX = UNDEF;
        say("Bad XMIN and XMAX options ignored.");
    }
    if (YMIN != UNDEF && YMAX != UNDEF && !(YMIN < YMAX)) {
        YMIN = YMAX = UNDEF;
        say("Bad YMIN and YMAX options ignored.");
    }
    if (XMIN != UNDEF) f.XLO = XMIN;
    if (XMAX != UNDEF) f.XHI = XMAX;
    if (YMIN != UNDEF) f.YLO = YMIN;
    if (YMAX != UNDEF) f.YHI = YMAX;
    bool ok = true;
    if (f.XLO == UNDEF || f.XHI == UNDEF) {
        say("XMIN or XMAX is undefined");
        ok = false;
    } else if (f.YLO == UNDEF || f.YHI == UNDEF) {
        say("YMIN or YMAX is undefined");
        ok = false;
    } else if (!(f.XHI > f.XLO)) {
        say("No range in X values");
        ok = false;
    }
    if (!(f.YHI > f.YLO)) {
        say("No range in Y values");
        ok = false;
    }
    return ok;
}

// Rounds the axes whose limits are not both given; an axis given by the other one's words (YMA
// as X, say) takes over its extent, and the rounding runs again, at most four rounds in all.
void roundAxes(const std::array<float, 4>& lim, const CrossWords& w) {
    const PlotState& s = state();
    PlotFrame& f = state().frame;
    for (int pass = 0;; ++pass) {
        if (s.reader.XROUND && (lim[0] == UNDEF || lim[1] == UNDEF)) MMLIM(f.XLO, f.XHI, XDIVISIONS);
        if (s.reader.YROUND && (lim[2] == UNDEF || lim[3] == UNDEF)) MMLIM(f.YLO, f.YHI, YDIVISIONS);
        bool changed = false;
        // An end of one axis takes the other axis' end when a word asks for it and it lies beyond.
        const auto reach = [&changed](bool asked, float other, float& end, bool upper) {
            if (asked && (upper ? other > end : other < end)) {
                end = other;
                changed = true;
            }
        };
        reach(w.xIsYMA, f.YHI, f.XHI, true);
        reach(w.xIsYMI, f.YLO, f.XLO, false);
        reach(w.yIsXMA, f.XHI, f.YHI, true);
        reach(w.yIsXMI, f.XLO, f.YLO, false);
        if (!changed || pass >= MAXROUND) return;
    }
}

// The limit a marker word stands for in a coordinate; `v` itself when it is no such word.
float resolveX(float v, const PlotFrame& f) {
    if (v == CODE_MIN || v == CODE_XMI) return f.XLO;
    if (v == CODE_MAX || v == CODE_XMA) return f.XHI;
    if (v == CODE_YMI) return f.YLO;
    if (v == CODE_YMA) return f.YHI;
    return v;
}

float resolveY(float v, const PlotFrame& f) {
    if (v == CODE_MIN || v == CODE_YMI) return f.YLO;
    if (v == CODE_MAX || v == CODE_YMA) return f.YHI;
    if (v == CODE_XMI) return f.XLO;
    if (v == CODE_XMA) return f.XHI;
    return v;
}

bool isWord(float v) {
    return v == CODE_MIN || v == CODE_MAX || v == CODE_XMI || v == CODE_XMA || v == CODE_YMI || v == CODE_YMA;
}

// The error bar of the kept point N of the buffers, drawn at once as a curve of its own behind it.
void errorBar(PointBuffers& b, int N, float x1, float y1, float x2, float y2) {
    b.XBUF(N + 1) = x1;
    b.YBUF(N + 1) = y1;
    b.XBUF(N + 2) = x2;
    b.YBUF(N + 2) = y2;
    CURVE('1', 2, b.XBUF.all().subspan(static_cast<std::size_t>(N)), b.YBUF.all().subspan(static_cast<std::size_t>(N)),
          0, Text<60>());
}

// Channel c of the set: its points within the limits (marker words resolved), their error bars,
// then its markers with the legend entry and, for a lower-case marker, the line through them.
void drawChannel(int c, PointBuffers& b) {
    PlotState& s = state();
    const PlotFrame& f = s.frame;
    const PlotDataTable& d = s.data;
    const std::int16_t mode = s.reader.ERRMODE;
    int N = 0;
    if (d.LAST(c) >= d.FIRST(c)) {
        if (d.LAST(c) - d.FIRST(c) + 1 > MAXPTS) {
            CLOSER();
            inputStop("INCREASE MAXBUF", kivo::StopText::Console);
        }
        for (int i = d.FIRST(c); i <= d.LAST(c); ++i) {
            // Words resolve into the buffers only: the table keeps them for every set that shows them.
            const float x = resolveX(d.DATA(i, 1), f);
            const float y = resolveY(d.DATA(i, 2), f);
            if (!isWord(d.DATA(i, 1)) && (x > f.XHI || x < f.XLO)) continue;
            if (!isWord(d.DATA(i, 2)) && (y > f.YHI || y < f.YLO)) continue;
            ++N;
            b.XBUF(N) = x;
            b.YBUF(N) = y;
            const float e1 = d.DATA(i, 3), e2 = d.DATA(i, 4);
            if (isData(e1)) {
                if (mode == 0) errorBar(b, N, x, e1, x, e2);
                if (mode == 1) errorBar(b, N, e1, y, e2, y);
                if (mode == 2) errorBar(b, N, x - e1, y, x + e1, y);
            }
            if (mode == 2 && isData(e2)) errorBar(b, N, x, y - e2, x, y + e2);
        }
    }
    const Text<60>& label = s.channels.CHLAB(c);
    char marker = static_cast<char>(s.channels.SYM(c));
    char line = ' ';
    const bool joined = LOWER(marker, line);
    CURVE(static_cast<unsigned char>(marker), N, b.XBUF.all(), b.YBUF.all(), label.lenTrim(), label);
    if (joined) CURVE(static_cast<unsigned char>(line), N, b.XBUF.all(), b.YBUF.all(), 0, Text<60>());
}

}  // namespace

bool LOWER(char& CH, char& OUT) {
    const int c = static_cast<unsigned char>(CH);
    if (c > 128 || c < 97) {
        OUT = ' ';
        return false;
    }
    CH = static_cast<char>(c - 32);
    OUT = static_cast<char>(c - 48);
    return true;
}

void plotSet(int J) {
    KIVO_ROUTINE("plotSet");
    PlotState& s = state();
    PlotFrame& f = s.frame;
    const SetTable& t = s.sets;
    const int ftxt = t.SFTXT(J);
    const int ntxt = std::max(t.SLTXT(J) - ftxt + 1, 0);
    f.NTXTSET = static_cast<std::int16_t>(ntxt);

    const CrossWords words = dataRange(J);
    std::array<float, 4> lim{};
    std::int16_t XDIG = t.SXDIG(J);
    std::int16_t YDIG = t.SYDIG(J);
    f.XTIC = t.SXTIC(J);
    f.YTIC = t.SYTIC(J);
    f.LAB = t.SLAB(J);
    if (!applyLimits(J, lim)) return;
    roundAxes(lim, words);

    openPlotFile();
    s.title = t.STITLE(J);
    f.LTITLE = static_cast<std::int16_t>(std::max(s.title.lenTrim(), 1));
    const Text<60> xlab = t.SXLAB(J);
    const Text<60> ylab = t.SYLAB(J);
    const auto lx = static_cast<std::int16_t>(std::max(xlab.lenTrim(), 1));
    const auto ly = static_cast<std::int16_t>(std::max(ylab.lenTrim(), 1));

    // The texts' words MAX and MIN resolve in a copy; MAX+ is the frame routine's to place.
    std::array<float, MAXTXT> tx{};
    std::array<float, MAXTXT> ty{};
    for (int k = 0; k < ntxt; ++k) {
        const float x = s.texts.TXTX(ftxt + k);
        const float y = s.texts.TXTY(ftxt + k);
        tx[static_cast<std::size_t>(k)] = x == CODE_MAX ? f.XHI : x == CODE_MIN ? f.XLO : x;
        ty[static_cast<std::size_t>(k)] = y == CODE_MAX ? f.YHI : y == CODE_MIN ? f.YLO : y;
    }
    const auto n = static_cast<std::size_t>(ntxt);
    WMNT(lx, xlab, ly, ylab, s.texts.TXT.slice(ftxt, ntxt), std::span<const float>(tx.data(), n),
         std::span<const float>(ty.data(), n), XDIG, YDIG, s.texts.TXTJUST.slice(ftxt, ntxt), s.cmd.PLTFILE);

    for (int c = t.SFCH(J); c <= t.SLCH(J); ++c)
        if (s.data.FIRST(c) > 0) drawChannel(c, s.buffers);

    ++f.NPLOT;
    CLOSER();
}

}  // namespace krt
