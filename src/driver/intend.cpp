// INTEND: the end-of-run steps of a normal end, down to the status file STATUS.TMP.
#include <cstdlib>
#include <string>

#include "driver/calc_files.hpp"
#include "driver/driver.hpp"
#include "input/channels.hpp"
#include "input/inbuf.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "model/channel_roles.hpp"
#include "model/records.hpp"
#include "optimisation/optimisation.hpp"

namespace kivo {
namespace {


// Base names only; deleteScratch puts the TMP= directory in front, and INTEND removes them only
// after an optimisation run.
constexpr const char* OPT_SCRATCH[] = {"OPTDAT0.TMP", "OPTDAT1.TMP", "OPTDAT2.TMP", "INTOPT.TMP", "INTOP2.TMP"};

// Opened (a missing file is created) and closed with deletion, so a missing scratch file is no error.
void deleteScratch(const FileNames& f, const char* file) {
    // Directory and name are joined with no separator between them, so TMPDIR must already end in
    // one: ".\" gives ".\OPTDAT0.TMP".
    const std::string name = std::string(f.TMPDIR.trimmed()) + file;
    if (!io::openText(chan::SHORTFILE, name, io::TextOpen::ReadOrCreateEmpty))
        fileFault("cannot open the scratch file", chan::SHORTFILE, name, 0, 0);
    io::closeAndDelete(chan::SHORTFILE);
}

void writeBackLastCalc(const RunControl& rc, const FileNames& f) {
    const std::string name = calcPrmName(f);
    // The existence test comes first because CreateOrReplace would otherwise make a CALC.PRM where
    // there was none; a missing file is a fault here.
    if (!io::fileExists(name) || !io::openText(chan::SHORTFILE, name, io::TextOpen::CreateOrReplace))
        fileFault("cannot open the last calc number file", chan::SHORTFILE, name, 0, 0);
    // One blank, then the number right-aligned in four columns: 12 is written as three blanks and
    // "12".
    io::text(chan::SHORTFILE).write("(1X,I4)", rc.LASTCALC);
    io::close(chan::SHORTFILE);
}

void writeStatus(ProgramState& ps) {
    const RunControl& rc = ps.run;
    ModelData& md = ps.model;
    if (!io::openText(chan::STATUSFILE, "STATUS.TMP", io::TextOpen::CreateOrReplace))
        fileFault("cannot create the status file", chan::STATUSFILE, "STATUS.TMP", 0, 0);
    io::TextChannel& out = io::text(chan::STATUSFILE);
    // The first condition that holds decides the report, so input errors hide an abort, and an
    // abort hides the tracked maxima.
    if (rc.NERRT != 0) {
        out.writeFree("INT INPUT ERROR");
    } else if (rc.ABORT) {
        out.writeFree("ABORTED -- SOLVER PROBLEM (?)");
    } else if (md.NMAX != 0) {
        // Tracking switched off by a block still reports what it found.
        md.NMAX = static_cast<std::int16_t>(std::abs(md.NMAX));
        // The count goes out first and equals the number of MAX lines that follow; with NMAX -2
        // the heading is "INT OK  2".
        out.write("('INT OK',I3)", md.NMAX);
        for (int k = 1; k <= md.NMAX; ++k) {
            // MAXIDX is an offset from IACT0, not an index into SPNAME: offset 3 with IACT0 at 10
            // names species 13.
            out.write("('MAX ',A16,1P,E16.7,0P,F10.2)", ps.names.SPNAME(md.IACT0 + md.MAXIDX(k)), md.MAXVAL(k),
                      md.TATMAX(k));
        }
    } else if (rc.OPTIMIZE) {
        OPTEND();
    } else {
        out.writeFree("INT OK");
    }
    io::close(chan::STATUSFILE);
}

}  // namespace

void INTEND() {
    KIVO_ROUTINE("INTEND");
    ProgramState& ps = state();
    const RunControl& rc = ps.run;
    FileNames& f = ps.files;
    const std::string run(f.INFILE.trimmed());

    INITIN(0);
    // Must precede the first deleteScratch, which would otherwise join a blank directory to the
    // file name.
    if (f.TMPDIR.isBlank()) f.TMPDIR = ".\\";
    if (ps.model.NPHOTK > 0 && !rc.VARYHV) deleteScratch(f, "ABSQY.TMP");
    if (rc.OPTIMIZE) {
        for (const char* file : OPT_SCRATCH) deleteScratch(f, file);
    }
    // Also the text of a ".VARYCO" block that was never converted.
    io::closeAndDelete(chan::SEGMENTS);
    if (rc.LASTCALC > 0 && rc.PRMUPDATE) writeBackLastCalc(rc, f);

    if (rc.ECHO || rc.NERRT != 0 || rc.OPTIMIZE) {
        io::close(chan::LISTING);
        io::console().writeFree("File = ", run, ".OUT created.");
    } else {
        io::closeAndDelete(chan::LISTING);
    }
    if (rc.CSV) {
        io::close(chan::CALCFILE);
        io::console().writeFree("File = ", run, ".CSV created.");
    }
    // Written last, after the files are closed or deleted; INTINI removed any older STATUS.TMP at
    // the start.
    writeStatus(ps);
}

}  // namespace kivo
