// The fit's scratch files: their names, their creation without following a link, and the records
// of the observation files.
#include <span>
#include <string>

#include "input/channels.hpp"
#include "input/helpers.hpp"
#include "input/stop.hpp"
#include "model/records.hpp"
#include "optimisation/optimisation.hpp"

namespace kivo {
namespace {

// FILNAM sets len to the length of the joined name, and the cut to len keeps the blank padding of
// the 80-character buffer out of the file name.
std::string joined(const Text<40>& dir, const char* file) {
    Text<80> name;
    std::int16_t len = 0;
    FILNAM(len, name, dir.view(), file, "");
    return std::string(name.sub(1, len));
}

}  // namespace

std::string scratchName(const char* file) { return joined(state().files.TMPDIR, file); }

std::string operatorFileName() { return joined(state().files.LOGDIR, "OPT.CMD"); }

void createScratchText(int ch, const std::string& name) {
    // The result of the removal is not tested: if the old file stays, CreateNew fails on it and
    // the fault is raised there.
    io::removeFile(name);
    if (!io::openText(ch, name, io::TextOpen::CreateNew))
        fileFault("cannot create the scratch file (another file or a link has its name)", ch, name, 0, 0);
}

void createScratchRecord(int ch, const std::string& name) {
    io::removeFile(name);
    if (!io::openRecord(ch, name, io::RecordOpen::CreateNew))
        fileFault("cannot create the scratch file (another file or a link has its name)", ch, name, 0, 0);
}

// With values = 0, as mergeRun calls it, the slice is empty and the record ends at the weight.
void writeObservation(int ch, const ObservationRecord& r, int values) {
    io::record(ch).write(fmt::OutList(r.channel, r.species, r.time, r.observed, r.weight, r.model.slice(1, values)));
}

bool nextObservation(int ch, ObservationRecord& r, int values) {
    // A view into r, so the read fills r.model itself; elements past values keep what they held.
    std::span<float> model = r.model.slice(1, values);
    const fmt::ReadStatus st = io::record(ch).read(fmt::InList(r.channel, r.species, r.time, r.observed, r.weight, model));
    // An error must not pass for the end of the file, or evaluate would average CHISQR over only
    // part of the records.
    if (st == fmt::ReadStatus::Error) ioFault("read error", ch);
    return st == fmt::ReadStatus::Ok;
}

void readObservation(int ch, ObservationRecord& r, int values) {
    if (!nextObservation(ch, r, values)) ioFault("end of file", ch);
}

}  // namespace kivo
