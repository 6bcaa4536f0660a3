// WMNT, CURVE and CLOSER: the frame of a plot with its title, axes and free texts, its curves with
// their legend entries, and the end of the plot.
//
// The plot area is 8 by 5 inches, its lower left corner 1 inch right of and above the page's; data
// map linearly onto it. Legend rows run down from 1 inch above the area, LAB entries to a row.
#include <algorithm>
#include <cmath>
#include <string>

#include "input/channels.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "plotter/channel_roles.hpp"
#include "plotter/kit/kit.hpp"
#include "plotter/plotter.hpp"

namespace krt {
namespace {

constexpr float WIDTH = 8.0F;   // the plot area, inches
constexpr float HEIGHT = 5.0F;
constexpr std::int16_t XTICS = 8;  // divisions of an automatic axis
constexpr std::int16_t YTICS = 5;
constexpr std::int16_t AUTO = -9;
constexpr float SIZE = 0.15F;   // markers and texts at size factor 1
constexpr float PAGEMARGIN = -0.9F;  // 0.1 inch in from the page's left edge, left of the area's origin

// Decimals of automatic tick numbers: by the largest magnitude on the axis, and more (up to the
// four the axes show) while the numbers would misread the ticks by a visible part of a division, as
// when a kept range gives ticks 0.4542, 0.4636, ... that two decimals would show as 0.45, 0.46, ...
std::int16_t autoDigits(float lo, float hi, float step) {
    const float m = std::max(std::fabs(lo), std::fabs(hi));
    std::int16_t d = m <= 0.001F ? 4 : m <= 0.01F ? 3 : 2;
    const auto shown = [&](float v) {
        const double scaled = static_cast<double>(v) * std::pow(10.0, d);
        return std::fabs(scaled - std::round(scaled)) <= 0.01;
    };
    // A last digit worth at most 2 % of a division misreads no tick visibly.
    const auto fineEnough = [&] { return std::pow(10.0, -d) <= 0.02 * std::fabs(static_cast<double>(step)); };
    while (d < 4 && !(shown(lo) && shown(step)) && !fineEnough()) ++d;
    return d;
}

// The kit's device for the frame's DEVICE, opened for a plot, with colour 0.
std::int32_t openDevice(const PlotFrame& f) {
    const Device& d = deviceCodes(f.DEVICE);
    kit::PLOTS(0, d.port, d.model);
    if (f.DEVICE == 5) kit::LJ0ESC(0);
    std::int32_t err = 0;
    kit::COLOR(0, err);
    return err;
}

// A new file for the plot on the HP-GL file device, replacing one of that name.
void newPlotFile(const Text<80>& PLTFILE) {
    const std::string name(PLTFILE.trimmed());
    kivo::io::close(chan::PLOTFILE);
    if (kivo::io::fileExists(name)) kivo::io::removeFile(name);
    if (!kivo::io::openStream(chan::PLOTFILE, name, kivo::io::StreamOpen::CreateOrReplace))
        kivo::fileFault("cannot create the plot file", chan::PLOTFILE, name, 0, 0);
}

// A point's place in inches on one axis: outside the range it stands a little beyond the area's
// edge; inside it is kept within the area, which the single-precision scaling of a point lying
// on a limit may otherwise pass by a hair.
float markerPlace(float v, float lo, float hi, float scale, float length, float beyond) {
    if (v > hi) return length + beyond;
    if (v < lo) return -beyond;
    return std::clamp((v - lo) / scale, 0.0F, length);
}

}  // namespace

void WMNT(std::int16_t LXLAB, const Text<60>& XLAB, std::int16_t LYLAB, const Text<60>& YLAB,
          std::span<const Text<60>> TXT, std::span<const float> TXTX, std::span<const float> TXTY,
          std::int16_t& XDIG, std::int16_t& YDIG, std::span<const char> TXTJUST, const Text<80>& PLTFILE) {
    KIVO_ROUTINE("WMNT");
    PlotState& s = state();
    PlotFrame& f = s.frame;
    GraphState& g = s.graph;
    const float TH = SIZE * f.TXTSIZ;
    const std::int16_t ltitle = std::min<std::int16_t>(f.LTITLE, 60);
    const std::int16_t lx = std::min<std::int16_t>(LXLAB, 60);
    const std::int16_t ly = std::min<std::int16_t>(LYLAB, 60);
    g.SAVXTIC = f.XTIC;
    g.SAVYTIC = f.YTIC;
    const std::int16_t callerXDIG = XDIG;
    const std::int16_t callerYDIG = YDIG;

    if (f.XTIC == AUTO) f.XTIC = XTICS;
    if (f.YTIC == AUTO) f.YTIC = YTICS;
    g.XSCALE = (f.XHI - f.XLO) / WIDTH;
    g.YSCALE = (f.YHI - f.YLO) / HEIGHT;
    g.XDV = f.XTIC != 0 ? (f.XHI - f.XLO) / static_cast<float>(f.XTIC) : g.XSCALE;
    g.YDV = f.YTIC != 0 ? (f.YHI - f.YLO) / static_cast<float>(f.YTIC) : g.YSCALE;

    if (f.DEVICE == 7) newPlotFile(PLTFILE);
    if (f.NPLOT == 0) {
        if (openDevice(f) > 0) kivo::io::console().writeFree("ERROR IN CALL COLOR AT PLOTS");
        const Device& d = deviceCodes(f.DEVICE);
        if (f.FONT == 0) f.FONT = d.font;
        if (f.THICK == 0) f.THICK = d.thick;
    }
    f.FONT == 1 ? kit::SIMPLX() : kit::DUPLX();
    kit::NEWPEN(f.THICK);
    g.NLEG = 0;
    kit::PLOT(1.0F, 1.0F, -3);

    // Centred over the area; a title too long for that starts at the page's left margin, not off the page.
    if (ltitle > 0)
        kit::SYMBOL(std::max((WIDTH - 0.2F * static_cast<float>(ltitle)) / 2.0F, PAGEMARGIN), HEIGHT + f.TITLEINCH,
                    1.2F * TH, s.title.sub(1, ltitle), 0.0F, ltitle);

    if (XDIG == AUTO) XDIG = autoDigits(f.XLO, f.XHI, g.XDV);
    if (YDIG == AUTO) YDIG = autoDigits(f.YLO, f.YHI, g.YDV);
    GENAXES(0.0F, 0.0F, XLAB, lx, WIDTH, f.XLO, g.XDV, f.XTIC, XDIG, YLAB, ly, HEIGHT, f.YLO, g.YDV, f.YTIC, YDIG);

    const std::size_t ntext = std::min({static_cast<std::size_t>(std::max<std::int16_t>(f.NTXTSET, 0)), TXT.size(),
                                        TXTX.size(), TXTY.size(), TXTJUST.size()});
    for (std::size_t k = 0; k < ntext; ++k) {
        if (TXTX[k] == UNDEF || TXTY[k] == UNDEF) continue;
        float x = (TXTX[k] - f.XLO) / g.XSCALE;
        const float y = TXTY[k] > f.YHI || TXTY[k] == CODE_MAXP ? HEIGHT + f.HITXTINCH : (TXTY[k] - f.YLO) / g.YSCALE;
        const int L = TXT[k].lenTrim();
        if (TXTJUST[k] == 'R') x -= 0.15F * static_cast<float>(L);
        if (TXTJUST[k] == 'C') x -= 0.075F * static_cast<float>(L);
        kit::SYMBOL(x + 0.07F, y - 0.08F, TH, TXT[k].sub(1, L), 0.0F, L);
    }
    XDIG = callerXDIG;
    YDIG = callerYDIG;
}

void CURVE(unsigned char SYM, int N, std::span<float> X, std::span<float> Y, int NLAB, const Text<60>& LABEL) {
    KIVO_ROUTINE("CURVE");
    if (N + 2 > MAXDAT) inputStop("INCREASE MAXDAT IN WMNTSPEC", kivo::StopText::ErrorOutput);
    const auto need = static_cast<std::size_t>(std::max(N, 0)) + 2;
    if (X.size() < need) kivo::boundsFault("X", N + 2, static_cast<long>(X.size()));
    if (Y.size() < need) kivo::boundsFault("Y", N + 2, static_cast<long>(Y.size()));
    PlotState& s = state();
    PlotFrame& f = s.frame;
    GraphState& g = s.graph;
    const float MH = SIZE * f.SYMSIZ;
    const float TH = SIZE * f.TXTSIZ;
    const std::size_t n = need - 2;

    // The polyline convention of the line routine: offset and units per inch after the points.
    const float saved[4] = {X[n], X[n + 1], Y[n], Y[n + 1]};
    const auto restore = [&] {
        X[n] = saved[0];
        X[n + 1] = saved[1];
        Y[n] = saved[2];
        Y[n + 1] = saved[3];
    };
    X[n] = f.XLO;
    X[n + 1] = g.XSCALE;
    Y[n] = f.YLO;
    Y[n + 1] = g.YSCALE;

    int nlab = std::min(NLAB, 60);
    if (nlab > 0) {
        ++g.NLEG;
        if (nlab == 1 && LABEL.at(1) == '+') nlab = 0;  // a blank legend row
    }

    // Symbols 1..8 and a..h are lines, A..H kit markers; a code above 128 draws its character.
    enum class Kind { Line, Marker, Character } kind = Kind::Line;
    int style = 1;
    char mark = ' ';
    const std::size_t at = GraphState::SYMCHR.find(static_cast<char>(SYM));
    if (at != std::string_view::npos) {
        const int k = static_cast<int>(at) + 1;
        style = k % GraphState::NSTYLE == 0 ? GraphState::NSTYLE : k % GraphState::NSTYLE;
        if (k > 8 && k <= 16) {
            kind = Kind::Marker;
            mark = static_cast<char>(GraphState::MARKNO[static_cast<std::size_t>(style - 1)]);
        }
    } else if (SYM > 128) {
        kind = Kind::Character;
        mark = static_cast<char>(SYM - 128);
    } else {
        kivo::io::console().writeFree("BAD PLTCHR=", std::string(1, static_cast<char>(SYM)));
        restore();
        return;
    }

    const std::int32_t colour = GraphState::COLNO[static_cast<std::size_t>(style - 1)];
    std::int32_t err = 0;
    kit::COLOR(colour, err);
    if (err > 0) kivo::io::console().writeFree("ERROR IN CALL COLOR AT CURVE", " color=", colour);

    if (nlab > 0) {
        const int lab = std::max<int>(f.LAB, 1);
        const int e = g.NLEG;
        const float xl = static_cast<float>((e - 1) % lab) * WIDTH / static_cast<float>(lab);
        const float yl = HEIGHT + 1.0F - 0.3F * static_cast<float>((e - 1) / lab);
        if (kind == Kind::Marker) {
            kit::SYMBOL(xl + 1.0F, yl, MH, std::string(1, mark), 0.0F, -1);
        } else if (kind == Kind::Character) {
            kit::SYMBOL(xl + 1.0F - 0.3F * MH, yl - 0.3F * MH, MH, std::string(1, mark), 0.0F, 1);
        } else {
            // A line sample in inches: the frame's range is the page around the area for a moment.
            const float range[4] = {f.XLO, f.XHI, f.YLO, f.YHI};
            f.XLO = -1.0F;
            f.XHI = 9.0F;
            f.YLO = -1.0F;
            f.YHI = 6.0F;
            const float sx[4] = {xl + 0.3F, xl + 1.2F, 0.0F, 1.0F};
            const float sy[4] = {yl, yl, 0.0F, 1.0F};
            DASH88(sx, sy, 2, style);
            f.XLO = range[0];
            f.XHI = range[1];
            f.YLO = range[2];
            f.YHI = range[3];
        }
        kit::SYMBOL(xl + 1.3F, yl - 0.06F, TH, LABEL.sub(1, nlab), 0.0F, nlab);
    }

    if (kind == Kind::Line) {
        DASH88(X, Y, N, style);
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            const float x = markerPlace(X[i], f.XLO, f.XHI, g.XSCALE, WIDTH, 0.05F * WIDTH);
            const float y = markerPlace(Y[i], f.YLO, f.YHI, g.YSCALE, HEIGHT, 0.1F * HEIGHT);
            if (kind == Kind::Marker) {
                kit::SYMBOL(x, y, MH, std::string(1, mark), 0.0F, -1);
            } else {
                kit::SYMBOL(x - 0.3F * MH, y - 0.3F * MH, MH, std::string(1, mark), 0.0F, 1);
            }
        }
    }
    restore();
}

void CLOSER() {
    KIVO_ROUTINE("CLOSER");
    PlotFrame& f = state().frame;
    const GraphState& g = state().graph;
    f.XTIC = g.SAVXTIC;
    f.YTIC = g.SAVYTIC;
    if (f.DEVICE == 3 || f.DEVICE == 4) {
        kit::PLOT(0.0F, 0.0F, -999);  // the printers go on with a new page
        return;
    }
    kit::PLOT(0.0F, 0.0F, 999);
    openDevice(f);
}

}  // namespace krt
