// MODL: one header section of a run: header line, optimisation log, banner, PARM options, model, MAX option.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "input/channels.hpp"
#include "input/helpers.hpp"
#include "input/inbuf.hpp"
#include "input/parse.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "model/channel_roles.hpp"
#include "model/model.hpp"
#include "model/records.hpp"

namespace kivo {
namespace {

constexpr std::int16_t OPTION_COLUMNS = 80;  // columns of an option line that are tokenised

// MODL's own values, kept from one header section to the next.
struct HeaderState {
    float XTRA = 0.0F;      // printed in the parameter summary only
    Text<60> PZFILE;        // phot(Z) file of P(Z)=, read once the model is loaded
    bool namedLog = false;  // the optimisation log is a named file that is appended to
};
HeaderState hs_;

io::TextChannel& listing() { return io::text(chan::LISTING); }
io::TextChannel& optLog() { return io::text(chan::OPTLOG); }
Text<160>& line() { return inputLine().LINE; }
std::string_view lineText() { return line().view(); }

// The next input line; the end of the input inside a header section ends the program.
void readOrEnd(std::string_view prompt, std::int16_t length) {
    INBUF(prompt, length);
    if (inputReader().ISTAT == 2) stopProgram(2, {}, StopText::None);
}

// The line split into at most n tokens over its first 80 columns.
void tokenise(std::int16_t n) {
    std::int16_t len = OPTION_COLUMNS;
    PARSE0(n, lineText(), len);
}

// The value after the keyword; false (the value unchanged) when it does not convert.
bool realValue(float& v) {
    tokenise(2);
    float x = 0.0F;
    bool err = false;
    PARSER(2, x, err, lineText());
    if (!err) v = x;
    return !err;
}

bool intValue(std::int16_t& v) {
    tokenise(2);
    std::int16_t x = 0;
    bool err = false;
    PARSEI(2, x, err, lineText());
    if (!err) v = x;
    return !err;
}

// An optimisation run's log opened (a named one appended to, the run's own one started afresh),
// then the "OPT HEADER: " line read and logged.
void openOptimisationLog(ProgramState& ps, const Text<16>& stamp) {
    Text<80>& fn = ps.optlog.OPTLOGFN;
    const std::int16_t last = LENSTR(lineText(), 80);
    // "OPTLOG" with no name after it is taken as a plain optimisation header.
    hs_.namedLog = line().startsWith("OPTLOG") && last >= 8;
    if (hs_.namedLog) {
        fn.assign(line().sub(8, last));
        if (!io::openText(chan::OPTLOG, fn.view(), io::TextOpen::Append)) {
            io::console().writeFree("CAN'T OPEN OPT LOG FILE = ", fn);
            stopProgram(2, {}, StopText::None);
        }
    } else {
        fn.clear();
        std::int16_t len = 0;
        FILNAM(len, fn, ps.files.LOGDIR.view(), ps.files.INFILE.view(), ".LOG");
        if (!io::openText(chan::OPTLOG, fn.view(), io::TextOpen::CreateOrReplace))
            fileFault("cannot create the optimisation log", chan::OPTLOG, fn.trimmed(), 0, 0);
    }
    INBUF("OPT HEADER: ", 12);
    if (inputReader().ISTAT == 2) {
        if (hs_.namedLog) {
            io::close(chan::OPTLOG);
        } else {
            io::closeAndDelete(chan::OPTLOG);
        }
        stopProgram(2, {}, StopText::None);
    }
    optLog().write("(A,/,/,'FILE = ',A8,5X,'DATE = ',A8,1X,A8)", line().trimmed(), ps.files.INFILE, stamp.sub(1, 8),
                   stamp.sub(9, 16));
}

void banner(const ProgramState& ps, const Text<16>& stamp) {
    listing().write(
        "(' ',130('*'),/,/,1X,29X,'V E L I M   M O D E L   I N T E',' G R A T I O N   P R O G R A M',/,/,1X,57X,"
        "'FILE = ',A16,/,/,1X,52X,A8,1X,A8,/,/,1X,25X,A80,/,/,1X,130('*'),/)",
        ps.files.INFILE, stamp.sub(1, 8), stamp.sub(9, 16), line().sub(1, 80));
    if (!ps.names.PRMNAM.isBlank()) listing().writeFree("PARAMETERS READ FROM ", ps.names.PRMNAM.trimmed(), ".PRM.");
    listing().write("(/,' LIST OF PARAMETERS INPUT:',/)");
}

// With a named log: comment lines up to "*END" into the listing and the log, the starred ones
// also into OPTLOG.TMP, which is kept after the run.
void logCommentLines() {
    io::removeFile("OPTLOG.TMP");
    if (!io::openText(chan::SHORTFILE, "OPTLOG.TMP", io::TextOpen::CreateOrReplace))
        fileFault("cannot create the log comment file", chan::SHORTFILE, "OPTLOG.TMP", 0, 0);
    optLog().write("(1X)");
    listing().write("(1X)");
    for (;;) {
        readOrEnd("OPTLOG: ", 8);
        if (line().startsWith("*END")) break;
        const int n = std::max<int>(1, LENSTR(lineText(), 80));
        if (n > 1 && line().at(1) == '*') {
            const std::string_view text = line().sub(2, n);
            io::text(chan::SHORTFILE).write("(A)", text);
            listing().write("(10X,' --> ',A)", text);
            optLog().write("(' --> ',A)", text);
        } else {
            const std::string_view text = line().sub(1, n);
            listing().write("(10X,A)", text);
            optLog().write("(A)", text);
        }
    }
    optLog().write("(1X)");
    listing().write("(1X)");
    io::close(chan::SHORTFILE);
}

void sectionDefaults(ProgramState& ps) {
    setRunDefaults(ps.run);
    ps.files.EXTFILE.clear();
    ps.names.DEFTITLE.clear();
    ps.model.NVCO = 0;
    ps.model.NSAVE = 0;
    hs_.XTRA = 0.0F;
    hs_.PZFILE.clear();
}

// The option handlers; false makes the line a bad line.
bool optModel(ProgramState& ps) {
    tokenise(2);
    Text<16> name;
    std::int16_t len = 0;
    PARSE1(2, name, len, 16, lineText());
    if (!(name == ps.files.MODNAM)) {
        const std::string text = " Model specified (" + std::string(name.trimmed()) + ") differs " +
                                 "from model used (" + std::string(ps.files.MODNAM.trimmed()) + ")";
        listing().writeFree(text);
        io::console().writeFree(text);
    }
    return true;
}

bool optSave(ProgramState& ps) {
    RunControl& rc = ps.run;
    if (rc.OPTIMIZE) return false;
    rc.STOREFLAG = true;
    if (line().startsWith("MUST")) rc.LASTCALC = -1;
    tokenise(4);
    for (std::int16_t k = 2; k <= 4; ++k) {
        Text<8> word;
        std::int16_t len = 0;
        PARSE1(k, word, len, 8, lineText());
        if (len == 0) break;
        if (word == "ASC") rc.ASC = true;
        if (word == "CSV") rc.CSV = true;
        if (word == "RATE") rc.RDTFILE = true;
        if (word == "INTRATE") rc.INTRATE = true;
    }
    return true;
}

bool optTitle(ProgramState& ps) {
    readOrEnd("TITLE: ", 7);
    ps.names.DEFTITLE.assign(line().sub(1, 80));
    return true;
}

// LOGEXT=: the calc list file, created with its three opening lines unless it exists.
bool optLogext(ProgramState& ps) {
    if (line().at(8) == ' ') return false;
    Text<40>& ext = ps.files.EXTFILE;
    ext.assign(std::string(Text<153>(line().sub(8, 160)).trimmed()) + ".EXT");
    if (io::fileExists(ext.view())) return true;
    if (!io::openText(chan::SHORTFILE, ext.view(), io::TextOpen::CreateOrReplace)) {
        // A name kept for a file that does not exist would stop every stored calculation.
        ext.clear();
        return false;
    }
    Text<16> stamp;
    TMARK(stamp);
    io::TextChannel& f = io::text(chan::SHORTFILE);
    f.writeFree("Created by INT: ", stamp);
    f.writeFree(".");
    f.writeFree("3  1");
    io::close(chan::SHORTFILE);
    io::console().writeFree("File = ", ext.trimmed(), " created.");
    return true;
}

bool optPhotz(ProgramState& ps) {
    RunControl& rc = ps.run;
    rc.VARYHV = true;
    rc.SOLAR = false;
    std::string name;
    if (!ps.files.MODDIR.isBlank()) name = ps.files.MODDIR.trimmed();
    name += Text<75>(line().sub(6, 80)).trimmed();
    hs_.PZFILE.assign(name + ".FZS");
    return true;
}

struct Option {
    std::string_view keyword;  // compared over its own length, trailing blanks included
    bool (*obey)(ProgramState&);
};

// In matching order: the first keyword that the line begins with wins.
const std::array<Option, 32>& optionTable() {
    static const std::array<Option, 32> table = {{
        {"CMAX", [](ProgramState& ps) { return realValue(ps.run.CMAX); }},
        {"CMIN", [](ProgramState& ps) { return realValue(ps.run.CMIN); }},
        {"DEBUG",
         [](ProgramState& ps) {
             ps.run.DEBUG = true;
             return true;
         }},
        {"DEC", [](ProgramState& ps) { return realValue(ps.run.DEC); }},
        {"EPS", [](ProgramState& ps) { return realValue(ps.run.EPS); }},
        {"ERROK",
         [](ProgramState& ps) {
             ps.run.STOPONERR = false;
             return true;
         }},
        {"LAT", [](ProgramState& ps) { return realValue(ps.run.LAT); }},
        {"MAXSTP", [](ProgramState& ps) { return intValue(ps.run.MAXSTP); }},
        {"CZMIN",
         [](ProgramState& ps) {
             // The night's cos Z: zero or below would give no light or a NaN at night.
             float v = 0.0F;
             if (!realValue(v) || v <= 0.0F) return false;
             ps.run.CZMIN = v;
             return true;
         }},
        {"UVFAC",
         [](ProgramState&) {
             float unused = 0.0F;
             return realValue(unused);
         }},
        {"MODEL", optModel},
        {"NOCLOSE ", [](ProgramState&) { return true; }},
        {"NOOUT   ",
         [](ProgramState& ps) {
             RunControl& rc = ps.run;
             rc.ECHO = false;
             rc.NPMODL = true;
             rc.NOPRINT = true;
             rc.WRITR = false;
             rc.WRITDY = false;
             return true;
         }},
        {"NOPRINTT",
         [](ProgramState& ps) {
             RunControl& rc = ps.run;
             rc.NOPRINT = true;
             rc.WRITR = false;
             rc.WRITDY = false;
             rc.WRITCO = false;
             return true;
         }},
        {"NPMODL",
         [](ProgramState& ps) {
             ps.run.NPMODL = true;
             return true;
         }},
        {"NSAVSS", [](ProgramState& ps) { return intValue(ps.run.NSAVSS); }},
        {"SAVE", optSave},
        {"MUSTSAVE", optSave},
        {"SAVLST", [](ProgramState& ps) { return !ps.run.OPTIMIZE; }},
        {"SHOWT",
         [](ProgramState& ps) {
             ps.run.SHOWT = true;
             return true;
         }},
        {"NOSHOWT",
         [](ProgramState& ps) {
             ps.run.SHOWT = false;
             return true;
         }},
        {"SUN",
         [](ProgramState& ps) {
             ps.run.VARYHV = true;
             ps.run.SOLAR = true;
             return true;
         }},
        {"TITLE", optTitle},
        {"WRITCO",
         [](ProgramState& ps) {
             ps.run.WRITCO = true;
             ps.run.NOPRINT = false;
             return true;
         }},
        {"WRITDY",
         [](ProgramState& ps) {
             ps.run.WRITDY = true;
             ps.run.NOPRINT = false;
             return true;
         }},
        {"WRITR",
         [](ProgramState& ps) {
             ps.run.WRITR = true;
             ps.run.NOPRINT = false;
             return true;
         }},
        {"INTRATE",
         [](ProgramState& ps) {
             ps.run.INTRATE = true;
             return true;
         }},
        {"XTRA", [](ProgramState&) { return realValue(hs_.XTRA); }},
        {"TEMP", [](ProgramState& ps) { return realValue(ps.run.TEMP); }},
        {"NOCHEM",
         [](ProgramState& ps) {
             ps.run.NOCHEM = true;
             return true;
         }},
        {"LOGEXT=", optLogext},
        {"P(Z)=", optPhotz},
    }};
    return table;
}

bool obeyOption(ProgramState& ps) {
    for (const Option& o : optionTable()) {
        if (line().sub(1, static_cast<int>(o.keyword.size())) == o.keyword) return o.obey(ps);
    }
    return false;
}

void badLine(RunControl& rc) {
    listing().writeFree(" MODL ERROR.  BAD LINE = ", "\"", line().trimmed(), "\"");
    io::console().writeFree("Unrecognized option line: ", line().trimmed());
    countInputErrors(rc.NERR);
}

// Options are read from their first 80 columns (LOGEXT= takes its name from all 160): text
// beyond them would be lost unseen, so such a line is not obeyed but counted as an input error.
bool textBeyondTheOptionColumns() {
    if (line().startsWith("LOGEXT=")) return false;
    return line().sub(OPTION_COLUMNS + 1, Text<160>::width).find_first_not_of(" \t") != std::string_view::npos;
}

void optionLines(ProgramState& ps) {
    for (;;) {
        readOrEnd("PARM: ", 5);
        const char c = line().at(1);
        if (c == '.') return;
        if (c == ' ' || c == '!') continue;
        if (ps.run.ECHO) listing().writeFree(" ", line().trimmed());
        if (textBeyondTheOptionColumns()) {
            listing().writeFree(" MODL ERROR.  TEXT BEYOND COLUMN 80 IN LINE = ", "\"", line().trimmed(), "\"");
            io::console().writeFree("Text beyond column 80 in option line: ", line().trimmed());
            countInputErrors(ps.run.NERR);
            continue;
        }
        if (!obeyOption(ps)) badLine(ps.run);
    }
}

void parameterSummary(const ProgramState& ps) {
    const RunControl& rc = ps.run;
    if (rc.ECHO) {
        listing().write(
            "(/,' INTEGRATION PARAMETERS USED:',/,/,1X,5X,'EPS =',1P,G11.3,T50,'CMIN =',G11.3,/,' ',5X,'XTRA =',G11.3,"
            "T30,'CMAX =',G11.3,T50,'MAXSTP =',I5)",
            rc.EPS, rc.CMIN, hs_.XTRA, rc.CMAX, rc.MAXSTP);
    }
    if (rc.NOCHEM) listing().writeFree("****** CHEMISTRY TURNED OFF ******");
    if (rc.OPTIMIZE) {
        optLog().write("('Model used = ',A)", ps.files.MODNAM.trimmed());
        io::close(chan::OPTLOG);
    }
}

// The active species of that name, 0 when there is none.
int activeSpecies(const ProgramState& ps, const Text<16>& name) {
    for (int i = ps.model.IACT1; i <= ps.model.IACTN; ++i) {
        if (ps.names.SPNAME(i) == name) return i;
    }
    return 0;
}

void trackMaximum(ModelData& m, int species) {
    ++m.NMAX;
    m.MAXVAL(m.NMAX) = 0.0F;
    m.TATMAX(m.NMAX) = 0.0F;
    m.MAXIDX(m.NMAX) = static_cast<std::int16_t>(species - m.IACT0);
}

// Command-line words 3 and 4: the MAX option.
void maxOption(ProgramState& ps) {
    RunControl& rc = ps.run;
    ModelData& m = ps.model;
    const ModelNames& n = ps.names;
    rc.MAXONLY = false;
    m.NMAX = 0;
    if (n.MAXKW.sub(1, 4) == "MAX ") {
        const int i = activeSpecies(ps, n.MAXSP);
        if (i == 0) {
            io::console().write("('INVALID MAX OPTION.  ',A,' IS NOT AN ACTIVE SPECIES')", n.MAXSP.trimmed());
            listing().write("('INVALID MAX OPTION.  ',A,' IS NOT AN ACTIVE SPECIES')", n.MAXSP.trimmed());
            countInputErrors(rc.NERR);
            return;
        }
        trackMaximum(m, i);
        listing().writeFree("--- THIS CALC IS TO FIND MAX", " OF ", n.MAXSP.trimmed(), " ONLY ---");
        if (rc.LASTCALC != 0) {
            // MUSTSAVE: the calculations are stored, but the last calc number is not written back.
            rc.PRMUPDATE = false;
            rc.LASTCALC = 0;
        } else {
            rc.STOREFLAG = false;
            rc.MAXONLY = true;
        }
        rc.ECHO = false;
        rc.NOPRINT = true;
        rc.WRITR = false;
        rc.WRITDY = false;
    } else if (!n.MAXKW.isBlank()) {
        io::console().writeFree("UNCRCOGNIZED OPTION = ", n.MAXKW);
        listing().writeFree("UNCRCOGNIZED OPTION = ", n.MAXKW);
        countInputErrors(rc.NERR);
    } else {
        rc.LASTCALC = 0;
    }
}

// The MAXCAL= list: further active species whose maxima are tracked, up to 8 in all.
void maxcalList(ProgramState& ps) {
    const Text<80>& list = ps.files.MAXCAL;
    if (list.isBlank()) return;
    ModelData& m = ps.model;
    const auto room = static_cast<std::int16_t>(MAXMAX - m.NMAX);
    std::int16_t len = 80;
    PARSE0(room, list.view(), len);
    for (std::int16_t k = 1; k <= room; ++k) {
        Text<16> name;
        std::int16_t got = 0;
        PARSE1(k, name, got, 16, list.view());
        if (got == 0) break;
        const int i = activeSpecies(ps, name);
        if (i == 0) continue;
        trackMaximum(m, i);
        listing().writeFree("--- WILL REPORT MAX OF ", name.trimmed());
    }
}

}  // namespace

void MODL() {
    KIVO_ROUTINE("MODL");
    ProgramState& ps = state();
    RunControl& rc = ps.run;

    std::int16_t three = 3;
    PARSE0(-1, " \t=", three);
    Text<16>& stamp = inputLine().WORD;
    TMARK(stamp);
    rc.OPTIMIZE = false;

    readOrEnd("HEADER: ", 8);
    if (line().startsWith("OPT")) {
        rc.OPTIMIZE = true;
        openOptimisationLog(ps, stamp);
    }
    banner(ps, stamp);
    if (rc.OPTIMIZE && hs_.namedLog) logCommentLines();

    sectionDefaults(ps);
    optionLines(ps);
    parameterSummary(ps);

    LOADMOD(hs_.PZFILE);

    maxOption(ps);
    maxcalList(ps);
}

}  // namespace kivo
