// INTINI: the command line, the run input, the listing and the two parameter files.
#include <algorithm>
#include <string>
#include <string_view>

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


[[noreturn]] void startupStop(int code) { stopProgram(code, {}, StopText::None); }

constexpr int DIR_COLUMNS = 40;  // columns 5-44 of a directory key

// The directory of a key line is the name in columns 5-44; one that runs on past them would be
// cut to another directory without a word, so the start-up stops instead.
void checkDirectoryFits(const Text<160>& line, std::string_view key, std::string_view file) {
    const std::string_view value = line.sub(5, Text<160>::width);
    const std::size_t first = value.find_first_not_of(' ');
    if (first == std::string_view::npos) return;
    const std::size_t end = std::min(value.find(' ', first), value.size());
    if (end <= static_cast<std::size_t>(DIR_COLUMNS)) return;
    io::console().writeFree("File = ", file, ":  the directory of ", key, " is longer than 40 characters.");
    startupStop(2);
}

// Applies the keys of one parameter file; a later line overrides an earlier one.
void readParameterFile(FileNames& f, std::string_view file) {
    const struct {
        std::string_view key;
        Text<40> FileNames::*field;
    } directories[] = {{"MOD=", &FileNames::MODDIR},
                       {"SDR=", &FileNames::SDRDIR},
                       {"CAL=", &FileNames::CALDIR},
                       {"LOG=", &FileNames::LOGDIR},
                       {"TMP=", &FileNames::TMPDIR}};
    std::string s;
    for (;;) {
        const fmt::ReadStatus st = io::text(chan::PARAMFILE).readRecord(s);
        if (st == fmt::ReadStatus::End) break;
        if (st == fmt::ReadStatus::Error) ioFault("read error in a parameter file", chan::PARAMFILE);
        const Text<160> line(s);
        for (const auto& d : directories) {
            if (!line.startsWith(d.key)) continue;
            checkDirectoryFits(line, d.key, file);
            (f.*d.field).assign(line.sub(5, 4 + DIR_COLUMNS));
        }
        if (line.startsWith("MAXCAL=")) f.MAXCAL.assign(line.sub(8, 87));
    }
    io::close(chan::PARAMFILE);
}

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

    // The parameter files are read first, so that one that stops the start-up leaves the
    // listing of an earlier run in place.
    if (!io::openText(chan::PARAMFILE, "MODELING.PRM", io::TextOpen::ReadOrCreateEmpty))
        fileFault("cannot open the parameter file", chan::PARAMFILE, "MODELING.PRM", 0, 0);
    f.MODDIR.clear();
    f.SDRDIR.clear();
    f.CALDIR.clear();
    f.LOGDIR.clear();
    f.TMPDIR.clear();
    f.MAXCAL.clear();
    readParameterFile(f, "MODELING.PRM");
    if (!nm.PRMNAM.isBlank()) {
        if (!io::openText(chan::PARAMFILE, prm, io::TextOpen::ReadExisting)) prmMissing();
        readParameterFile(f, prm);
    }
    if (!io::openText(chan::LISTING, run + ".OUT", io::TextOpen::CreateOrReplace))
        fileFault("cannot create the listing", chan::LISTING, run + ".OUT", 0, 0);

    ps.integ.ILLIN = 0;
    ps.integ.NTREP = 0;
}

}  // namespace kivo
