// GETCAL: a calculation starts from a stored one, at the record of a given time.
//
// It works in its own buffers (the channel buffer and a file name of its own), so that a failure
// leaves the start time, the concentrations and the user's input line as they were.
#include <cmath>
#include <cstdint>
#include <string>

#include "driver/calc_files.hpp"
#include "driver/driver.hpp"
#include "driver/stored_calc.hpp"
#include "input/channels.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "model/channel_roles.hpp"
#include "model/records.hpp"

namespace kivo {
namespace {

constexpr int MAXCALCNO = 9999;
constexpr float MATCH = 0.01F;  // a record matches a time within this share of the output interval

io::TextChannel& listing() { return io::text(chan::LISTING); }

// The record of the time asked for: the first within the tolerance, or the last for time 0. Its
// time lands in t0; 0 found, otherwise the failure code.
std::int16_t findRecord(io::RecordFile& in, int channels, float time, float& t0) {
    const fmt::ReadStatus first = readCalcRecord(in, t0, channels);
    if (first == fmt::ReadStatus::End) {
        io::console().writeFree("NO DATA POINTS IN CALCULATION FILE");
        return 5;
    }
    const float tolerance = MATCH * std::fabs(state().run.DPR);
    fmt::ReadStatus st = first;
    while (st == fmt::ReadStatus::Ok) {
        if (time != 0.0F && std::fabs(t0 - time) <= tolerance) return 0;
        float t = 0.0F;
        st = readCalcRecord(in, t, channels);
        if (st == fmt::ReadStatus::Ok) t0 = t;
    }
    if (st == fmt::ReadStatus::Error) {
        listing().writeFree("ERROR IN READING CALCULATION DATA FILE");
        return 4;
    }
    if (time == 0.0F) return 0;
    listing().writeFree("GETCAL:  NO DATA FOR TIME SPECIFIED.");
    return 6;
}

}  // namespace

void GETCAL(std::int16_t calcNo, float time) {
    KIVO_ROUTINE("GETCAL");
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    ModelData& md = ps.model;
    StoredCalcBuffer& b = storedCalcBuffer();
    if (calcNo <= 0 || calcNo > MAXCALCNO) {
        listing().writeFree("BAD RUN NO. FOR CALCULATED DATA");
        rc.IERR = 2;
        return;
    }
    const std::string name = calcFileBase(ps.files, calcNo) + ".CDT";
    if (!io::openRecord(chan::SHORTFILE, name, io::RecordOpen::ReadExisting)) {
        listing().write("(' ERROR IN OPENING CALCULATION DATA FILE:',/,' ',A80)", Text<80>(name));
        io::close(chan::SHORTFILE);
        rc.IERR = 3;
        return;
    }
    io::RecordFile& in = io::record(chan::SHORTFILE);
    std::int16_t channels = 0;
    const fmt::ReadStatus header = readCalcChannels(in, channels);
    if (header == fmt::ReadStatus::Ok && channels > MAXNS) stopProgram(0, "INCREASE MAXNS (GETCAL)");
    if (header != fmt::ReadStatus::Ok || channels < 0) {
        listing().writeFree("ERROR IN READING CALCULATION DATA FILE");
        io::close(chan::SHORTFILE);
        rc.IERR = 4;
        return;
    }
    // The time is taken only from a record that is chosen.
    float t0 = rc.T0;
    rc.IERR = findRecord(in, channels, time, t0);
    io::close(chan::SHORTFILE);
    if (rc.IERR != 0) return;
    rc.T0 = t0;
    for (int j = md.IBLD1; j <= md.IACTN; ++j) {
        for (int i = 1; i <= channels; ++i) {
            if (b.CHNAME(i) == ps.names.SPNAME(j)) {
                md.X(j) = b.CHVAL(i);
                break;
            }
        }
    }
}

}  // namespace kivo
