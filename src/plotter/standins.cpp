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
