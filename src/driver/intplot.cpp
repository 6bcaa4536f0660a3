// PLOT: the plot specification of a finished fit, <run>.KRT, for the plotting program: one set per
// observed channel of every run, with the observed points and the model at the fitted parameters.
#include <string>

#include "driver/driver.hpp"
#include "input/array.hpp"
#include "input/channels.hpp"
#include "input/helpers.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "model/channel_roles.hpp"
#include "model/records.hpp"
#include "optimisation/optimisation.hpp"

namespace kivo {
namespace {

constexpr const char* POINT_LAYOUT = "(1P,2E11.3)";

// One run's observations by channel, in file order (so in time order within each channel).
struct RunPoints {
    Arr1<std::int16_t, MAXOCH, "JSPEC"> species;
    Arr1<std::int16_t, MAXOCH, "NPTS"> count;
    Arr2<float, MAXTIM, MAXOCH, "PTIME"> time;
    Arr2<float, MAXTIM, MAXOCH, "POBS"> observed;
    Arr2<float, MAXTIM, MAXOCH, "PCALC"> model;
    Arr2<bool, MAXTIM, MAXOCH, "PFIT"> fitted;  // weight not 0: the model value is a model value
};

void readRun(const ProgramState& ps, int run, RunPoints& pts) {
    pts.count.fill(0);
    ObservationRecord r;
    for (int k = 1; k <= ps.opt.NDATA(run); ++k) {
        readObservation(chan::FITPOINTS, r, 1);
        const int c = r.channel;
        if (c > ps.model.NCHRUN(run)) stopProgram(0, "PLOT ERROR:  J > NC");
        pts.species(c) = r.species;
        const int p = ++pts.count(c);
        pts.time(p, c) = r.time;
        pts.observed(p, c) = r.observed;
        pts.model(p, c) = r.model(1);
        pts.fitted(p, c) = r.weight != 0.0F;
    }
}

// A channel's set: the observed points drawn with marker A, the model as a solid line. The set
// label starts in column 3, where the plotting program reads it. Points that a solver failure
// took out of the fit carry no model value and are not drawn as one.
void writeChannel(io::TextChannel& out, std::string_view label, const Text<16>& species, const RunPoints& pts,
                  int c) {
    out.writeRecord("");
    out.writeFree("* ", label, " ", species);
    out.writeFree("A ", label, " ", species);
    int fitted = 0;
    for (int p = 1; p <= pts.count(c); ++p) {
        out.write(POINT_LAYOUT, pts.time(p, c), pts.observed(p, c));
        if (pts.fitted(p, c)) ++fitted;
    }
    out.writeRecord("");
    if (fitted == 0) return;
    out.writeFree("1 Fits");
    for (int p = 1; p <= pts.count(c); ++p) {
        if (pts.fitted(p, c)) out.write(POINT_LAYOUT, pts.time(p, c), pts.model(p, c));
    }
}

}  // namespace

void PLOT() {
    KIVO_ROUTINE("PLOT");
    ProgramState& ps = state();
    OptimizerControl& oc = ps.opt;
    const std::string run(ps.files.INFILE.trimmed());
    const std::string name = run + ".KRT";

    const std::string points = scratchName(bestPassFile());
    if (!io::openRecord(chan::FITPOINTS, points, io::RecordOpen::ReadExisting))
        fileFault("cannot open the observation file", chan::FITPOINTS, points, 0, 0);
    if (!io::openText(chan::FITPLOT, name, io::TextOpen::CreateOrReplace))
        fileFault("cannot create the plot specification", chan::FITPLOT, name, 0, 0);
    io::TextChannel& out = io::text(chan::FITPLOT);

    Text<16> stamp;
    TMARK(stamp);
    out.writeFree("#TITLE OPT ", run, " (", stamp, ")");
    out.writeFree("#XLABEL Time");
    out.writeFree("#YLABEL Conc");
    out.writeFree("#NOXLIM");

    RunPoints pts;
    for (oc.IRUN = 1; oc.IRUN <= oc.NRUN; ++oc.IRUN) {
        const int r = oc.IRUN;
        readRun(ps, r, pts);
        const std::string_view label = ps.names.RUNLAB(r).trimmed();
        for (int c = 1; c <= ps.model.NCHRUN(r); ++c) {
            if (pts.count(c) > 0) writeChannel(out, label, ps.names.SPNAME(pts.species(c)), pts, c);
        }
    }
    io::close(chan::FITPOINTS);
    io::close(chan::FITPLOT);

    io::text(chan::LISTING).writeFree("File = ", name, " created.");
    // An empty line follows on the console, for the run summary to overprint instead of the message.
    io::console().writeFree("File = ", name, " created.");
    io::console().write("(' ')");
}

}  // namespace kivo
