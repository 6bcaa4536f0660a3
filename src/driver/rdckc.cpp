// RDCKC: one calculation block, from the restore of the defaults to its ".INT", ".END" or the end of input.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/driver.hpp"
#include "driver/rdckc_private.hpp"
#include "input/channels.hpp"
#include "input/helpers.hpp"
#include "input/inbuf.hpp"
#include "input/parse.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "model/channel_roles.hpp"
#include "model/model.hpp"
#include "model/records.hpp"
#include "photolysis/photolysis.hpp"

namespace kivo {
namespace {


}  // namespace

namespace rdckc {

BlockReader& blockReader() {
    static BlockReader r;
    return r;
}

void badLine() {
    const Text<160>& LINE = inputLine().LINE;
    io::text(chan::LISTING).writeFree(" *** ERROR IN READING RUN CONDITIONS ***");
    io::text(chan::LISTING).writeFree(" BAD LINE = ", "\"", LINE.trimmed(), "\"");
    io::console().writeFree("INPUT ERROR.  BAD LINE = ", "\"", LINE.trimmed(), "\"");
    countInputErrors(state().run.NERR);
}

void restartSegments() {
    if (state().model.NVCO > 0 && !blockReader().segmentsRewound) {
        rewindCoefSegments();
        readCoefSegment();
    }
}

}  // namespace rdckc

namespace {

using rdckc::badLine;
using rdckc::blockReader;

constexpr char FORM_FEED = '\f';  // page change before each calculation's heading
constexpr std::int16_t NO_ALOFT = -9999;
constexpr std::int16_t MAXCALCNO = 9999;
constexpr float DEG = 0.01745329F;         // radians per degree
constexpr float MIN_PER_RAD = 229.18312F;  // 720 / pi: minutes of the half day per radian
constexpr float FORCE_REFRESH = -1.6E38F;  // a time no evaluation takes

enum class Outcome { NextLine, Return, EndOfInput };

io::TextChannel& listing() { return io::text(chan::LISTING); }
const Text<160>& line() { return inputLine().LINE; }
bool endOfInput() { return inputReader().ISTAT == 2; }

// Free-format line of a text and LINE without trailing blanks between double quotes.
void quotedLine(io::TextChannel& ch, std::string_view text) { ch.writeFree(text, "\"", line().trimmed(), "\""); }

// Relative calc numbers count back from the last calc number used; false when that leads to none.
bool resolveCalcNumber(std::int16_t& n, const char* command) {
    if (n <= 0) n = static_cast<std::int16_t>(n + state().run.LASTCALC);
    if (n > 0) return true;
    inputLine().LINE.assign(fmt::format("(A,I5)", fmt::OutList(command, n)).front());
    return false;
}

// The named temperature (or a changed table) takes effect in the rate constants.
void temperatureRefresh() {
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    ModelData& md = ps.model;
    if (md.ITEMP != 0 && md.COEF(md.ITEMP) != rc.TEMP) {
        rc.TEMP = md.COEF(md.ITEMP);
        NEWRK(0);
        blockReader().tableChanged = false;
    } else if (blockReader().tableChanged) {
        if (md.ITEMP != 0) rc.TEMP = md.COEF(md.ITEMP);
        NEWRK(-1);
        blockReader().tableChanged = false;
    }
}

// Block start: everything a block may change for one calculation only gets its default back.
void restoreDefaults() {
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    ModelData& md = ps.model;
    blockReader().parmsRestored = false;
    rdckc::replayUndoList();
    for (int i = 1; i <= md.NCOEF; ++i) md.COEF(i) = ps.defaults.DEFCOEF(i);
    if (md.ITEMP != 0) {
        if (blockReader().parmsRestored || md.COEF(md.ITEMP) != rc.TEMP) {
            rc.TEMP = md.COEF(md.ITEMP);
            NEWRK(0);
        }
    } else if (blockReader().parmsRestored) {
        NEWRK(0);
    }
    if (!rc.VARYHV) {
        for (int i = 1; i <= md.NPHOTK; ++i) md.COEF(md.IPHK(i)) = ps.defaults.DEFPHK(i);
    }
    ps.names.TITLE = ps.names.DEFTITLE;
}

void setDefaults() {
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    ModelData& md = ps.model;
    md.NSAVE = 0;
    if (!rc.VARYHV && md.NPHOTK > 0) {
        SETPHK();
        for (int i = 1; i <= md.NPHOTK; ++i) ps.defaults.DEFPHK(i) = md.COEF(md.IPHK(i));
    }
    temperatureRefresh();
    for (int i = 1; i <= md.NSPEC; ++i) ps.defaults.DEFY0(i) = md.X(i);
    for (int i = 1; i <= md.NCOEF; ++i) ps.defaults.DEFCOEF(i) = md.COEF(i);
    ps.names.DEFTITLE = ps.names.TITLE;
    if (rc.ECHO) {
        listing().writeFree();
        listing().writeFree(" ABOVE ARE DEFAULTS FOR FOLLOWING CALCULATIONS.");
    }
}

// ".LBLn text": the text fills 8-column fields of the title from field n on, up to field 6.
void titleLabels() {
    const Text<160>& LINE = line();
    std::int16_t n = 0;
    if (fmt::readLine("(I1)", LINE.sub(5, 5), fmt::InList(n)) != fmt::ReadStatus::Ok || n < 0) return badLine();
    if (n == 0) n = 1;
    int p = 7;
    while (p <= 16 && (LINE.at(p) == ' ' || LINE.at(p) == '\t')) ++p;
    if (n >= 7 || p > 16) {
        if (state().run.ECHO) quotedLine(listing(), " ** IGNORED .LBL INPUT: ");
        return;
    }
    const std::string_view label = LINE.sub(p, p + 63);
    Text<80>& title = state().names.TITLE;
    for (int k = n, j = 1; k <= 6; ++k, ++j) {
        const std::string_view piece = label.substr(static_cast<std::size_t>(8 * (j - 1)), 8);
        if (piece.find_first_not_of(' ') == std::string_view::npos) break;
        title.setSub(8 * (k - 1) + 1, 8 * k, piece);
    }
}

// ".OPTLOG": comment lines up to "*END" go to the listing and to the optimisation log.
Outcome logComments() {
    listing().write("(/,/,' LOG COMMENTS:')");
    const Text<80>& name = state().optlog.OPTLOGFN;
    if (!io::openText(chan::OPTLOGCOMMENTS, name.trimmed(), io::TextOpen::Append))
        fileFault("cannot open the optimisation log", chan::OPTLOGCOMMENTS, name.trimmed(), 0, 0);
    io::text(chan::OPTLOGCOMMENTS).write("(1X)");
    for (;;) {
        INBUF("LOG COMMENT: ", 13);
        if (endOfInput()) return Outcome::EndOfInput;
        if (line().startsWith("*END")) {
            io::close(chan::OPTLOGCOMMENTS);
            return Outcome::NextLine;
        }
        const std::string_view text = line().sub(1, LENSTR(line().view(), 80));
        listing().write("(20X,A)", text);
        io::text(chan::OPTLOGCOMMENTS).write("(A)", text);
    }
}

// ".VARYCO": the table lines up to "#END" into VCO.TMP as they stand, for RDVCO after the block.
// They replace the tables in force, and those of an earlier ".VARYCO" of the same block.
Outcome varyingTables() {
    ModelData& md = state().model;
    io::closeAndDelete(chan::SEGMENTS);
    md.NVCO = 0;
    state().run.NEWVCO = true;
    const std::string name = coefSegmentFileName();
    if (!io::openText(chan::SEGMENTS, name, io::TextOpen::CreateOrReplace))
        fileFault("cannot create the coefficient tables", chan::SEGMENTS, name, 0, 0);
    for (;;) {
        INBUF("VCO: ", 5);
        if (endOfInput()) return Outcome::EndOfInput;
        if (line().startsWith("#END")) return Outcome::NextLine;
        // One record whatever its length: the tables read only its first 80 columns.
        io::text(chan::SEGMENTS).writeRecord(line().sub(1, inputReader().LENLIN));
    }
}

// ".SD-name" or ".SD-" alone (inline data): a new spectrum, whose rates the block's next SETPHK
// computes. A failed read keeps the rates the block had.
Outcome readSpectrum() {
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    const std::string_view rest = line().sub(5, 80);
    const std::size_t first = std::min(rest.find_first_not_of(' '), rest.size());
    ps.names.SDFILE.assign(rest.substr(first));
    const bool pending = rc.PHKNEW;
    rc.PHKNEW = true;
    SDREAD();
    if (rc.IERR == 2) {
        countInputErrors(rc.NERR);
        rc.PHKNEW = pending;
    }
    if (ps.names.SDFILE.isBlank() && endOfInput()) return Outcome::EndOfInput;
    return Outcome::NextLine;
}

// ".GETALO n": the stored calculation whose concentrations the aloft values of this block's tables
// follow. A bad line leaves the block without an aloft source.
void aloftSource() {
    const std::string_view text = line().sub(1, 80);
    std::int16_t length = 80;
    PARSE0(2, text, length);
    bool error = false;
    std::int16_t calc = 0;
    PARSEI(2, calc, error, text);
    if (error || !resolveCalcNumber(calc, ".GETALO")) return badLine();
    if (calc > MAXCALCNO) return badLine();
    state().model.ALOFTCALC = calc;
}

void loadStoredCalc() {
    RunControl& rc = state().run;
    const std::string_view text = line().sub(1, 80);
    std::int16_t length = 80;
    PARSE0(3, text, length);
    bool error = false;
    bool error3 = false;
    PARSEI(2, rc.GETNO, error, text);
    PARSER(3, rc.SCRVAL, error3, text);
    if (error || error3 || !resolveCalcNumber(rc.GETNO, ".GET")) return badLine();
    GETCAL(rc.GETNO, rc.SCRVAL);
    if (rc.IERR != 0) return badLine();
    // A ".CONT" block left the segments where the previous calculation ended.
    rdckc::restartSegments();
}

void renameSpecies() {
    const std::string_view text = line().sub(1, 80);
    std::int16_t length = 80;
    PARSE0(3, text, length);
    Text<16>& word = inputLine().WORD;
    std::int16_t n = 0;
    PARSE1(2, word, n, 16, text);
    ModelNames& nm = state().names;
    for (int i = 1; i <= state().model.NSPEC; ++i) {
        if (nm.SPNAME(i) == word) {
            PARSE1(3, nm.SPNAME(i), n, 16, text);
            return;
        }
    }
    badLine();
}

// ".INT": the stamp, the segment holding T0, the calc to append to, the light and the temperature.
void endOfBlock() {
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    ModelData& md = ps.model;
    Text<16> stamp;
    TMARK(stamp);
    ps.names.TITLE.setSub(65, 80, stamp.view());
    if (rc.ECHO) listing().write("(/,1X,/,' ',A)", ps.names.TITLE.trimmed());
    if (md.NVCO > 0) {
        while (rc.T0 >= md.TNEXT) readCoefSegment();
    }
    if (line().startsWith(".INTAPND")) {
        const std::string_view text = line().sub(1, 80);
        std::int16_t length = 80;
        PARSE0(2, text, length);
        bool error = false;
        PARSI2(2, rc.CALCNO, 0, error, text);
        if (error) {
            listing().writeFree(" ** .INTAPND ERROR.  CALC NO. COULDN'T BE DECODED.  CALC NOT APPENDED.");
            listing().writeFree(" ** INPUT = ", line().trimmed());
        }
        rc.APPEND = !error;
    } else {
        rc.APPEND = false;
    }
    if (rc.VARYHV) {
        rc.SINLD = std::sin(rc.LAT * DEG) * std::sin(rc.DEC * DEG);
        rc.COSLD = std::cos(rc.LAT * DEG) * std::cos(rc.DEC * DEG);
        rc.SUNRISE = 0.0F;
        if (rc.COSLD != 0.0F) {
            const float x = -rc.SINLD / rc.COSLD;
            if (std::fabs(x) < 1.0F) rc.SUNRISE = 720.0F - MIN_PER_RAD * std::acos(x);
        }
        if (rc.ECHO)
            listing().write("(/,4X,'SOLAR LIGHT INTENSITY:',/,' ',17X,'LATITUDE =',F6.2,' DEG.',/,' ',17X,"
                            "'DECLINATION =',F6.2,' DEG.',/,' ',17X,'SUNRISE AT',F7.1,' MIN. AFTER ','MIDNIGHT.',"
                            "/,' ',17X,'MINIMUM COS(Z) =',1P,E10.2)",
                            rc.LAT, rc.DEC, rc.SUNRISE, rc.CZMIN);
        rc.TLAST = FORCE_REFRESH;
        rc.TODLAST = FORCE_REFRESH;
        rc.NIGHT1 = true;
    } else {
        SETPHK();
    }
    temperatureRefresh();
    if (rc.APPEND && rc.ECHO) listing().write("(/,' THIS CALCULATION IS PART OF A MULTI-PA','RT SET.')");
}

// The first line that counts: the heading, and either a continuation (true: the line is done) or
// fresh concentrations.
bool firstLine() {
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    ModelData& md = ps.model;
    blockReader().firstLine = false;
    if (rc.ECHO && !rc.OPTIMIZE)
        listing().write("(A1,/,A,/,/,' INITIAL CONDITIONS AND PARAMETERS ','SPECIFIED',/,/,1X)",
                        std::string_view(&FORM_FEED, 1), ps.names.MODTITLE.trimmed());
    if (line().startsWith(".CONT")) {
        // X and the segment file stay where the previous calculation left them.
        if (rc.ECHO) listing().writeFree(" *NOTE*  THIS IS A CONTINUATION OF THE LAST CALC.");
        rc.T0 = rc.TEND;
        rc.CONTIN = true;
        return true;
    }
    for (int i = 1; i <= md.NSPEC; ++i) md.X(i) = ps.defaults.DEFY0(i);
    if (md.NVCO > 0) {
        rewindCoefSegments();
        readCoefSegment();
        blockReader().segmentsRewound = true;
    }
    return false;
}

// One line of the block, classified by the first rule that takes it.
Outcome classify() {
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    ModelData& md = ps.model;
    const Text<160>& LINE = line();

    if (LINE.at(1) == '.' && LINE.at(2) == ' ') return Outcome::NextLine;
    if (LINE.startsWith(".END")) {
        rc.ENDSET = true;
        return Outcome::Return;
    }
    if (LINE.startsWith(".OPTLOG")) return rc.OPTIMIZE ? logComments() : Outcome::NextLine;
    if (blockReader().firstLine) {
        if (firstLine()) return Outcome::NextLine;
    } else if (LINE.startsWith(".CONT")) {
        listing().writeFree(" RDCKC ERROR: '.CONT' COMMAND OUT-OF-PLACE.");
        countInputErrors(rc.NERR);
        return Outcome::NextLine;
    }
    // What stands beyond the columns read would be lost unseen (a value in columns 79-82 read as
    // 0): the line is bad, and a value line is not applied. A command still acts, so that the
    // block keeps its shape.
    const std::string_view unread = LINE.sub(rdckc::SCAN_COLUMNS + 1, Text<160>::width);
    const bool cut = unread.find_first_not_of(" \t") != std::string_view::npos;
    if (cut) {
        listing().writeFree(" ** TEXT BEYOND COLUMN 80 IS NOT READ **");
        badLine();
    }

    if (LINE.startsWith(".SETDEF")) {
        setDefaults();
    } else if (LINE.startsWith(".SETHV")) {
        if (rc.VARYHV) {
            listing().writeFree("CAN'T SET PHOT. K'S WITHVARIABLE LIGHT INTENSITY.");
            countInputErrors(rc.NERR);
        } else {
            if (rc.ECHO) listing().writeFree(" PHOTOLYSIS RATES SET");
            SETPHK();
        }
    } else if (LINE.startsWith(".INTCONT")) {
        listing().writeFree("RDCKC ERROR.  '.INTCONT' NOT USED IN THIS VERSION.");
        countInputErrors(rc.NERR);
    } else if (LINE.startsWith(".INT")) {
        endOfBlock();
        return Outcome::Return;
    } else if (LINE.startsWith(".LBL")) {
        titleLabels();
    } else if (LINE.startsWith(".TITLE")) {
        INBUF("TITLE: ", 7);
        if (endOfInput()) return Outcome::EndOfInput;
        ps.names.TITLE.assign(line().sub(1, 80));
    } else {
        if (rc.ECHO) quotedLine(listing(), " INPUT = ");
        if (LINE.startsWith(".SD-")) {
            if (md.NPHOTK == 0) {
                badLine();
            } else {
                return readSpectrum();
            }
        } else if (LINE.startsWith(".VARYCO")) {
            return varyingTables();
        } else if (LINE.startsWith(".NOVCO")) {
            // Also the text of a ".VARYCO" earlier in this block.
            io::closeAndDelete(chan::SEGMENTS);
            md.NVCO = 0;
            rc.NEWVCO = false;
            rc.IVTEMP = 0;
            rc.IVGROW = 0;
        } else if (LINE.startsWith(".GETALO")) {
            aloftSource();
        } else if (LINE.startsWith(".GET")) {
            loadStoredCalc();
        } else if (LINE.startsWith(".NAME")) {
            renameSpecies();
        } else if (LINE.startsWith(".LUMP")) {
            listing().writeFree(" ** LUMP NOT SUPPORTED **");
            badLine();
        } else if (LINE.startsWith(".SOLPARM")) {
            NEWPHK(-1.0F);
            if (endOfInput()) return Outcome::EndOfInput;
        } else if (LINE.startsWith(".LOGMAX")) {
            md.NMAX = static_cast<std::int16_t>(std::abs(md.NMAX));
        } else if (LINE.startsWith(".NOLOGMAX")) {
            md.NMAX = static_cast<std::int16_t>(-std::abs(md.NMAX));
        } else if (!cut) {
            rdckc::valueLine();
        }
    }
    return Outcome::NextLine;
}

}  // namespace

void RDCKC() {
    KIVO_ROUTINE("RDCKC");
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    rc.NORMPHK = 0;
    rc.PHKNEW = false;
    rc.NEWVCO = false;
    rc.ENDSET = false;
    rc.ENDINP = false;
    rc.PHKSET = false;
    rc.CONTIN = false;
    blockReader().segmentsRewound = false;
    blockReader().tableChanged = false;
    blockReader().firstLine = true;
    ps.model.ALOFTCALC = NO_ALOFT;

    INBUF("NEW RDCKC: ", 11);
    Outcome outcome = Outcome::EndOfInput;
    if (!endOfInput()) {
        restoreDefaults();
        for (;;) {
            outcome = classify();
            if (outcome != Outcome::NextLine) break;
            INBUF("RDCKC: ", 7);
            if (endOfInput()) {
                outcome = Outcome::EndOfInput;
                break;
            }
        }
    }
    if (outcome == Outcome::EndOfInput) rc.ENDINP = true;
    if (rc.STOREFLAG) io::close(chan::PARAMFILE);
}

}  // namespace kivo
