// INTINI: the command line, the run input, the listing and the two parameter files.
#include <string>

#include "driver/driver.hpp"
#include "input/channels.hpp"
#include "input/inbuf.hpp"
#include "input/parse.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "model/channel_roles.hpp"
#include "model/records.hpp"
#include "platform/platform.hpp"

namespace kivo {
namespace {


// Applies the directory keys of one parameter file; a later line overrides an earlier one.
void readParameterFile(FileNames& f) {
    std::string s;
    for (;;) {
        const fmt::ReadStatus st = io::text(chan::PARAMFILE).readRecord(s);
        if (st == fmt::ReadStatus::End) break;
        if (st == fmt::ReadStatus::Error) ioFault("read error in a parameter file", chan::PARAMFILE);
        const Text<160> line(s);
        if (line.startsWith("MOD=")) {
            f.MODDIR.assign(line.sub(5, 44));
        } else if (line.startsWith("SDR=")) {
            f.SDRDIR.assign(line.sub(5, 44));
        } else if (line.startsWith("CAL=")) {
            f.CALDIR.assign(line.sub(5, 44));
        } else if (line.startsWith("LOG=")) {
            f.LOGDIR.assign(line.sub(5, 44));
        } else if (line.startsWith("TMP=")) {
            f.TMPDIR.assign(line.sub(5, 44));
        } else if (line.startsWith("MAXCAL=")) {
            f.MAXCAL.assign(line.sub(8, 87));
        }
    }
    io::close(chan::PARAMFILE);
}

[[noreturn]] void startupStop(int code) { stopProgram(code, {}, StopText::None); }

}  // namespace

void INTINI() {
    KIVO_ROUTINE("INTINI");
    ProgramState& ps = state();
    FileNames& f = ps.files;
    ModelNames& nm = ps.names;
    Text<160>& LINE = inputLine().LINE;

    INITIN(3);
    LINE.assign(platform::commandTail());
    const std::string words(LINE.sub(1, 80));
    std::int16_t len = 80;
    PARSE0(4, words, len);
    std::int16_t n = 0;
    f.INFILE.clear();
    PARSE1(1, f.INFILE, n, 8, words);
    if (f.INFILE.at(1) == ' ') {
        io::console().writeFree("Use:  ", f.MODNAM.trimmed(), " intfilename [prmfilename]");
        startupStop(1);
    }
    // Only a normal end writes a status file: one left by an earlier run must not speak for this
    // one, whatever stops it from here on.
    io::removeFile("STATUS.TMP");
    nm.PRMNAM.clear();
    nm.MAXKW.clear();
    nm.MAXSP.clear();
    PARSE1(2, nm.PRMNAM, n, 8, words);
    PARSE1(3, nm.MAXKW, n, 16, words);
    PARSE1(4, nm.MAXSP, n, 16, words);

    const std::string run(f.INFILE.trimmed());
    LINE.assign(run + ".INT");
    FILEIN();
    if (inputReader().ISTAT == 1) {
        io::console().writeFree("File = ", run, ".INT does not exist.");
        startupStop(1);
    }
    // Tested before the listing is created, so that a mistyped parameter file name does not
    // destroy the listing of an earlier run.
    const std::string prm = std::string(nm.PRMNAM.trimmed()) + ".PRM";
    const auto prmMissing = [&] {
        io::console().writeFree("File = ", nm.PRMNAM.trimmed(), ".PRM does not exist.");
        startupStop(2);
    };
    if (!nm.PRMNAM.isBlank() && !io::fileExists(prm)) prmMissing();

    if (!io::openText(chan::LISTING, run + ".OUT", io::TextOpen::CreateOrReplace))
        fileFault("cannot create the listing", chan::LISTING, run + ".OUT", 0, 0);
    if (!io::openText(chan::PARAMFILE, "MODELING.PRM", io::TextOpen::ReadOrCreateEmpty))
        fileFault("cannot open the parameter file", chan::PARAMFILE, "MODELING.PRM", 0, 0);
    f.MODDIR.clear();
    f.SDRDIR.clear();
    f.CALDIR.clear();
    f.LOGDIR.clear();
    f.TMPDIR.clear();
    f.MAXCAL.clear();
    readParameterFile(f);
    if (!nm.PRMNAM.isBlank()) {
        if (!io::openText(chan::PARAMFILE, prm, io::TextOpen::ReadExisting)) prmMissing();
        readParameterFile(f);
    }

    ps.integ.ILLIN = 0;
    ps.integ.NTREP = 0;
}

}  // namespace kivo
