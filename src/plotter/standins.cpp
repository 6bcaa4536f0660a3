// Stand-ins for the stages of a run that are still to be built, one short function each; each one
// goes when its real routine lands.
#include <string>

#include "input/channels.hpp"
#include "input/parse.hpp"
#include "plotter/kit/kit.hpp"
#include "plotter/plotter.hpp"

namespace krt {

// The Y function changes nothing.
void FUNCTY(int, float*, const Text<60>&, int) {}

// The command-line choices in order: "ALL", a set number and "+", or set numbers; no dialogue yet.
void selectSets() {
    PlotState& s = state();
    CommandLine& c = s.cmd;
    if (c.DIALOG) return;
    for (int i = 1; i <= c.NCHOICE; ++i) {
        bool bad = false;
        const int n = c.CHOICE(i).lenTrim();
        const bool onwards = n > 1 && c.CHOICE(i).at(n) == '+';
        const int from = c.CHOICE(i) == "ALL" ? 1 : onwards ? kivo::INTV(c.CHOICE(i).view(), n - 1, bad) : 0;
        if (from >= 1 && from <= s.sets.NSET && !bad) {
            for (int J = from; J <= s.sets.NSET; ++J) {
                answerSetNumber(J);
                plotSet(J);
            }
            return;
        }
        const int J = n == 0 || onwards ? 0 : kivo::INTV(c.CHOICE(i).view(), n, bad);
        if (bad || J < 1 || J > s.sets.NSET) continue;
        c.ANSWER = c.CHOICE(i);
        c.LANSWER = static_cast<std::int16_t>(n);
        plotSet(J);
    }
}

// The kit's calls of one plot in their order, drawing the plot area and the set's label only.
void plotSet(int J) {
    PlotState& s = state();
    PlotFrame& f = s.frame;
    const Device& d = deviceCodes(f.DEVICE);
    std::int32_t err = 0;
    const auto open = [&] {
        kit::PLOTS(0, d.port, d.model);
        if (f.DEVICE == 5) kit::LJ0ESC(0);
        kit::COLOR(0, err);
    };
    openPlotFile();
    if (f.NPLOT == 0) open();
    if (f.FONT == 0) f.FONT = d.font;
    if (f.THICK == 0) f.THICK = d.thick;
    f.FONT == 1 ? kit::SIMPLX() : kit::DUPLX();
    kit::NEWPEN(f.THICK);
    kit::PLOT(1.0F, 1.0F, -3);
    kit::PLOT(8.0F, 0.0F, 2);
    kit::PLOT(8.0F, 5.0F, 2);
    kit::PLOT(0.0F, 5.0F, 2);
    kit::PLOT(0.0F, 0.0F, 2);
    const std::string label(s.sets.SLABEL(J).trimmed());
    kit::SYMBOL(0.0F, 5.3F, 0.15F, label, 0.0F, static_cast<std::int32_t>(label.size()));
    ++f.NPLOT;
    if (f.DEVICE == 3 || f.DEVICE == 4) {
        kit::PLOT(0.0F, 0.0F, -999);
    } else {
        kit::PLOT(0.0F, 0.0F, 999);
        open();
    }
}

}  // namespace krt
