// The reader of the coefficient segment file VCO.TMP: one straight line per time-varying quantity.
#include <string>

#include "driver/driver.hpp"
#include "input/channels.hpp"
#include "input/stop.hpp"
#include "model/channel_roles.hpp"
#include "model/records.hpp"

namespace kivo {

// Each read moves one record of VCO.TMP into the shared state, and a rewind makes the next read
// start again from the first segment.
std::string coefSegmentFileName() { return std::string(state().files.TMPDIR.trimmed()) + "VCO.TMP"; }

void rewindCoefSegments() { io::record(chan::SEGMENTS).rewind(); }

void readCoefSegment() {
    ProgramState& ps = state();
    fmt::InList vars;
    vars.add(ps.model.TNEXT);
    // The order is fixed by position: with NVCO = 2 a record gives TNEXT, VCOA(1), VCOB(1),
    // VCOA(2), VCOB(2).
    for (int k = 1; k <= ps.model.NVCO; ++k) {
        vars.add(ps.integ.VCOA(k));
        vars.add(ps.integ.VCOB(k));
    }
    const fmt::ReadStatus status = io::record(chan::SEGMENTS).read(vars);
    // Running out of segments is reported as a fault, not returned as a normal end.
    if (status == fmt::ReadStatus::End) ioFault("end of the coefficient segment file", chan::SEGMENTS);
    if (status != fmt::ReadStatus::Ok) ioFault("short coefficient segment record", chan::SEGMENTS);
}

}  // namespace kivo
