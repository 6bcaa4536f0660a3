// RDVCO: the tables of a ".VARYCO" block, and the aloft values of a ".GETALO" source, turned into
// the coefficient segment file VCO.TMP.
//
// On every segment each time-varying quantity is a straight line, value = A + B x t. The segment
// ends are the point times of the tables (but a step table's first), the times of the stored
// records, and 1.0E30; the merge walks them in time order and writes for each one the lines that
// hold from there to the next. The first segment reaches back to minus infinity with the starting
// values, the last on to 1.0E30.
#include <algorithm>
#include <cstdint>
#include <string>

#include "driver/calc_files.hpp"
#include "driver/driver.hpp"
#include "driver/stored_calc.hpp"
#include "input/array.hpp"
#include "input/channels.hpp"
#include "input/helpers.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "model/channel_roles.hpp"
#include "model/records.hpp"

namespace kivo {
namespace {

constexpr int MAXPTS = 1600;               // points of all the tables of one block
constexpr float LAST_SEGMENT_END = 1.0E30F;
constexpr std::int16_t LINEAR = 1;
constexpr std::int16_t STEP = 2;
constexpr std::int16_t NO_ALOFT = -9999;

// RDVCO's own work storage, set up afresh by every call.
struct VcoWork {
    Arr1<float, MAXPTS, "TVCO"> time;
    Arr1<float, MAXPTS, "YVCO"> value;
    Arr1<std::int16_t, MAXVCO + 1, "IFIRST"> first;  // each table's first point; one more ends the last
    Arr1<std::int16_t, MAXVCO, "KIND"> kind;
    Arr1<std::int16_t, MAXVCO, "INEXT"> next;  // the table's next point, 0 when all are passed
    Arr1<Text<8>, MAXVCO, "VNAME"> name;
    Arr1<bool, MAXVCO, "VDUP"> repeated;       // a second table for a quantity that has one
    std::int16_t points = 0;
    bool open = false;  // a table takes the data lines
    int tables = 0;
    // The aloft values of the stored record last read and of the one before, with their times.
    Arr1<float, MAXACT, "ACUR"> aloft;
    Arr1<float, MAXACT, "APREV"> aloftPrev;
    float recordTime = 0.0F;
    float recordTimePrev = 0.0F;
    bool aloftPending = false;  // the time of the record last read is still a segment end to come
};

VcoWork& work() {
    static VcoWork w;
    return w;
}

io::TextChannel& listing() { return io::text(chan::LISTING); }

// The calc number given out for this calculation gets no records after all.
void noteNotIntegrated() {
    const RunControl& rc = state().run;
    if (!rc.STOREFLAG || rc.CSV) return;
    const char* note = "(' CALC NO.',I5,' NOT INTEGRATED.')";
    listing().write(note, rc.CALCNO);
    io::console().write(note, rc.CALCNO);
}

// The scratch file is of no use after a stop: it goes with it.
[[noreturn]] void stopVco(const char* text) {
    noteNotIntegrated();
    io::closeAndDelete(chan::SEGMENTS);
    stopProgram(0, text);
}

[[noreturn]] void nameSpecificationError(const Text<80>& line) {
    listing().write("(' VAR. COEF NAME SPECIFICATION ERROR.  INPUT = ''',A16,'''')", line.sub(1, 16));
    stopVco("BAD VAR COEF NAME INPUT");
}

[[noreturn]] void badTableLine(const Text<80>& line) {
    listing().write("(' VAR. COEF INPUT = ''',A8,'''.  BAD LINE =',/,' ',A80)", work().name(state().model.NVCO), line);
    stopVco("BAD VAR COEF INPUT");
}

[[noreturn]] void tooManyQuantities() {
    listing().writeFree("TOO MANY VAR. COEF'S.  MAX =", static_cast<std::int16_t>(MAXVCO));
    stopVco("TOO MANY VAR. COEF'S");
}

// The open table is complete: one of fewer than two points, or a second one for a quantity, is
// dropped with one input error; the others are listed when the input is echoed.
void closeTable() {
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    ModelData& md = ps.model;
    VcoWork& w = work();
    w.open = false;
    const int k = md.NVCO;
    const int first = w.first(k);
    const int count = w.points - first + 1;
    if (count < 2 || w.repeated(k)) {
        if (count < 2) {
            listing().write("(/,' NO DATA INPUT OR ONLY ONE',' POINT FOR VARIABLE COEF = ',A8,'.  INPUT IGNORED.')",
                            w.name(k));
        } else {
            listing().write("(/,' SECOND TABLE FOR VARIABLE COEF = ',A8,'.  INPUT IGNORED.')", w.name(k));
        }
        countInputErrors(rc.NERR);
        w.points = static_cast<std::int16_t>(first - 1);
        --md.NVCO;
        if (rc.IVTEMP == k) rc.IVTEMP = 0;
        if (rc.IVGROW == k) rc.IVGROW = 0;
        return;
    }
    if (!rc.ECHO) return;
    fmt::OutList items(w.kind(k) == LINEAR ? "LIN " : "CON ", w.name(k));
    for (int i = first; i <= w.points; ++i) {
        items.add(w.time(i));
        items.add(w.value(i));
    }
    listing().writeLines(fmt::format("(' ',A4,A8,4X,5(0P,F10.2,1P,G12.3),:,/,(' ',17X,5(0P,F10.2,1P,G12.3)))", items));
}

// A header line "L#name" or "C#name": a new table for a named coefficient or a constant species.
void tableHeader(const Text<80>& line) {
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    ModelData& md = ps.model;
    VcoWork& w = work();
    if (w.open) closeTable();
    if (md.NVCO == MAXVCO) tooManyQuantities();
    ++md.NVCO;
    const int k = md.NVCO;
    w.first(k) = static_cast<std::int16_t>(w.points + 1);
    w.open = true;
    if (line.at(1) == 'L') {
        w.kind(k) = LINEAR;
    } else if (line.at(1) == 'C') {
        w.kind(k) = STEP;
    } else {
        nameSpecificationError(line);
    }
    const Text<8> name(line.sub(3, 10));
    w.name(k) = name;
    int target = 0;
    for (int c = 1; c <= md.NCOEF && target == 0; ++c) {
        if (ps.names.COEFNM(c) == name) target = c;
    }
    if (target == 0) {
        const Text<16> species(name.view());
        for (int j = md.ICON1; j <= md.ICONN && target == 0; ++j) {
            if (ps.names.SPNAME(j) == species) {
                target = md.NCOEF + j;
                // Named through the coefficient-name table like every other quantity.
                if (target <= MAXNCF) ps.names.COEFNM(target) = name;
            }
        }
    }
    if (target == 0) {
        listing().write("(' COEF OR CONSTANT SPECIES NAME = ''',A8,''' NOT FOUND')", name);
        stopVco("VAR COEF NAME NOT FOUND");
    }
    md.IVCO(k) = static_cast<std::int16_t>(target);
    w.repeated(k) = false;
    for (int j = 1; j < k; ++j) w.repeated(k) = w.repeated(k) || md.IVCO(j) == target;
    if (w.repeated(k)) return;  // the slots stay with the first table
    if (target == md.ITEMP) {
        rc.IVTEMP = static_cast<std::int16_t>(k);
    } else if (target == md.IGROWQ) {
        rc.IVGROW = static_cast<std::int16_t>(k);
    }
}

// A data line "time value" of the open table.
void tablePoint(const Text<80>& line) {
    ModelData& md = state().model;
    VcoWork& w = work();
    if (!w.open) nameSpecificationError(line);
    if (w.points == MAXPTS) {
        listing().write("(' TOO MANY TIMES FOR VAR COEF = ''',A8,'''.  MAX =',I4)", w.name(md.NVCO),
                        static_cast<std::int16_t>(MAXPTS));
        stopVco("TOO MANY VAR COEF TIMES");
    }
    Text<80> fields = line;
    std::int16_t two = 2;
    ALIN16(two, fields);
    float t = 0.0F;
    float v = 0.0F;
    if (fmt::readLine("(2G16.0)", fields.view(), fmt::InList(t, v)) != fmt::ReadStatus::Ok) {
        listing().writeFree("INPUT ERROR READING VCOEF DATA");
        badTableLine(line);
    }
    if (w.points >= w.first(md.NVCO) && t <= w.time(w.points)) {
        listing().writeFree("VCOEF TIMES OUT OF ORDER");
        badTableLine(line);
    }
    ++w.points;
    w.time(w.points) = t;
    w.value(w.points) = v;
}

// The block's text lines, one table after another. False when no table is left to convert.
bool readTables() {
    ProgramState& ps = state();
    ModelData& md = ps.model;
    VcoWork& w = work();
    // The text was just written: read it from its start.
    const std::string text = io::channelInfo(chan::SEGMENTS).fileName;
    if (!io::openText(chan::SEGMENTS, text, io::TextOpen::ReadExisting))
        fileFault("cannot reopen the coefficient tables", chan::SEGMENTS, text, 0, 0);
    bool header = false;
    std::string record;
    for (;;) {
        const fmt::ReadStatus st = io::text(chan::SEGMENTS).readRecord(record);
        if (st == fmt::ReadStatus::End) break;
        io::text(chan::SEGMENTS).checked(st);
        const Text<80> line(record);
        if (LENSTR(line.view(), 80) == 0) continue;
        if (line.at(2) == '#') {
            header = true;
            tableHeader(line);
        } else {
            tablePoint(line);
        }
    }
    if (!header) {
        listing().writeFree(" .VCO SPECIFIED, BUT NO VAR COEF  DATA");
        countInputErrors(ps.run.NERR);
    } else {
        closeTable();
    }
    w.tables = md.NVCO;
    w.first(md.NVCO + 1) = static_cast<std::int16_t>(w.points + 1);
    return md.NVCO > 0;
}

[[noreturn]] void aloftReadFailure() {
    listing().writeFree("RDVCO: ERROR READING CALCULATION DATA SET");
    io::close(chan::SHORTFILE);
    stopVco("INPUT ERROR READING CALC DATA");
}

// The aloft values of the stored record just read into CHVAL: each active species' channel, 0 without one.
void takeAloftValues() {
    const ModelData& md = state().model;
    StoredCalcBuffer& b = storedCalcBuffer();
    VcoWork& w = work();
    for (int k = 1; k <= md.NACT; ++k) w.aloft(k) = b.CHMAP(k) == 0 ? 0.0F : b.CHVAL(b.CHMAP(k));
}

// The stored calculation ALOFTCALC drives one quantity per active species (the coefficients from
// INDVA on); its first record gives their starting values.
void openAloftSource() {
    ProgramState& ps = state();
    ModelData& md = ps.model;
    StoredCalcBuffer& b = storedCalcBuffer();
    VcoWork& w = work();
    if (md.INDVA == 0) {
        listing().writeFree(".GETALO SPECIFIED BUT INDVA NOT SET");
        stopVco(".GETALO SPECIFIED BUT INDVA NOT SET");
    }
    if (md.NVCO + md.NACT > MAXVCO) tooManyQuantities();
    const std::string name = calcFileBase(ps.files, md.ALOFTCALC) + ".CDT";
    if (!io::openRecord(chan::SHORTFILE, name, io::RecordOpen::ReadExisting)) {
        listing().write("(' RDVCO: ERROR OPENING CALCULATION DATA SET:',/,' ',A80)", Text<80>(name));
        io::close(chan::SHORTFILE);
        stopVco("ERROR OPENING CALC DATA SET");
    }
    io::RecordFile& in = io::record(chan::SHORTFILE);
    std::int16_t count = 0;
    if (readCalcChannels(in, count) != fmt::ReadStatus::Ok || count < 0) aloftReadFailure();
    // Channels beyond the buffer are skipped in every record.
    b.NCHAN = static_cast<std::int16_t>(std::min<int>(count, MAXNS));
    for (int k = 1; k <= md.NACT; ++k) {
        b.CHMAP(k) = 0;
        for (int i = 1; i <= b.NCHAN && b.CHMAP(k) == 0; ++i) {
            if (b.CHNAME(i) == ps.names.SPNAME(md.IACT0 + k)) b.CHMAP(k) = static_cast<std::int16_t>(i);
        }
    }
    const fmt::ReadStatus st = readCalcRecord(in, w.recordTime, b.NCHAN);
    if (st == fmt::ReadStatus::End) {
        listing().writeFree("RDVCO: NO DATA POINTS IN CALCULATION DATA SET");
        io::close(chan::SHORTFILE);
        stopVco("NO DATA IN CALC DATA SET");
    }
    if (st != fmt::ReadStatus::Ok) aloftReadFailure();
    takeAloftValues();
    w.aloftPending = true;
    for (int k = 1; k <= md.NACT; ++k) md.IVCO(md.NVCO + k) = static_cast<std::int16_t>(md.INDVA + k - 1);
    md.NVCO = static_cast<std::int16_t>(md.NVCO + md.NACT);
}

// The end of the stored records: the aloft values are 0 from the last record's time on, which
// must come after the start of the calculation.
void lastAloftRecord() {
    const ProgramState& ps = state();
    const VcoWork& w = work();
    if (ps.run.ECHO) listing().write("(/,' LAST ALOFT TIME = ',F6.1)", w.recordTime);
    io::close(chan::SHORTFILE);
    if (w.recordTime <= ps.run.T0) {
        listing().writeFree("RDVCO ERR: LAST TIME OF ALOFT DATA IS BEFORE T0");
        stopVco("LAST TIME OF ALOFT DATA IS BEFORE T0");
    }
}

// At the time of the record last read: the aloft lines on to the next record, or 0 after the last.
void nextAloftSegment() {
    ProgramState& ps = state();
    ModelData& md = ps.model;
    IntegrationState& is = ps.integ;
    VcoWork& w = work();
    const int first = w.tables + 1;
    for (;;) {
        float r = 0.0F;
        const fmt::ReadStatus st = readCalcRecord(io::record(chan::SHORTFILE), r, storedCalcBuffer().NCHAN);
        if (st == fmt::ReadStatus::End) {
            w.aloftPending = false;
            lastAloftRecord();
            for (int k = first; k <= md.NVCO; ++k) is.VCOA(k) = is.VCOB(k) = 0.0F;
            return;
        }
        if (st != fmt::ReadStatus::Ok) aloftReadFailure();
        if (r < w.recordTime) {
            listing().write("(' RDVCO: TIMES OF CALC NO.',I5,' GO BACK FROM T =',F10.2,' TO',F10.2)", md.ALOFTCALC,
                            w.recordTime, r);
            io::close(chan::SHORTFILE);
            stopVco("ALOFT DATA TIMES OUT OF ORDER");
        }
        std::ranges::copy(w.aloft.all(), w.aloftPrev.all().begin());
        w.recordTimePrev = w.recordTime;
        w.recordTime = r;
        takeAloftValues();
        // A repeated time (where a continuation was appended) is a jump to the later record.
        if (r == w.recordTimePrev) continue;
        for (int k = 1; k <= md.NACT; ++k) {
            const float b = (w.aloft(k) - w.aloftPrev(k)) / (w.recordTime - w.recordTimePrev);
            is.VCOB(first + k - 1) = b;
            is.VCOA(first + k - 1) = w.aloft(k) - b * w.recordTime;
        }
        return;
    }
}

// The earliest segment end still to come, LAST_SEGMENT_END when none is left.
float nextSegmentEnd() {
    const VcoWork& w = work();
    float t = LAST_SEGMENT_END;
    for (int k = 1; k <= w.tables; ++k) {
        if (w.next(k) != 0) t = std::min(t, w.time(w.next(k)));
    }
    if (w.aloftPending) t = std::min(t, w.recordTime);
    return t;
}

// Table k at its next point time: on to the next piece, or its last value after its last point.
void nextTablePiece(int k) {
    IntegrationState& is = state().integ;
    VcoWork& w = work();
    const int i = w.next(k);
    const int last = w.first(k + 1) - 1;
    if (i == last) {
        w.next(k) = 0;
        is.VCOA(k) = w.value(i);
        is.VCOB(k) = 0.0F;
    } else if (w.kind(k) == STEP) {
        w.next(k) = static_cast<std::int16_t>(i + 1);
        is.VCOA(k) = w.value(i);
        is.VCOB(k) = 0.0F;
    } else {
        w.next(k) = static_cast<std::int16_t>(i + 1);
        const float b = (w.value(i + 1) - w.value(i)) / (w.time(i + 1) - w.time(i));
        is.VCOB(k) = b;
        is.VCOA(k) = w.value(i + 1) - b * w.time(i + 1);
    }
}

void writeSegment(float tnext) {
    const ProgramState& ps = state();
    fmt::OutList out(tnext);
    for (int k = 1; k <= ps.model.NVCO; ++k) {
        out.add(ps.integ.VCOA(k));
        out.add(ps.integ.VCOB(k));
    }
    io::record(chan::SEGMENTS).write(out);
}

void mergeSegments() {
    ProgramState& ps = state();
    ModelData& md = ps.model;
    IntegrationState& is = ps.integ;
    VcoWork& w = work();
    for (int k = 1; k <= w.tables; ++k) {
        is.VCOA(k) = w.value(w.first(k));
        is.VCOB(k) = 0.0F;
        w.next(k) = static_cast<std::int16_t>(w.kind(k) == LINEAR ? w.first(k) : w.first(k) + 1);
    }
    for (int k = w.tables + 1; k <= md.NVCO; ++k) {
        is.VCOA(k) = w.aloft(k - w.tables);
        is.VCOB(k) = 0.0F;
    }
    float tau = nextSegmentEnd();
    writeSegment(tau);
    while (tau < LAST_SEGMENT_END) {
        for (int k = 1; k <= w.tables; ++k) {
            if (w.next(k) != 0 && w.time(w.next(k)) == tau) nextTablePiece(k);
        }
        if (w.aloftPending && w.recordTime == tau) nextAloftSegment();
        tau = nextSegmentEnd();
        writeSegment(tau);
    }
}

}  // namespace

void RDVCO() {
    KIVO_ROUTINE("RDVCO");
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    ModelData& md = ps.model;
    VcoWork& w = work();
    w = VcoWork{};
    md.NVCO = 0;
    rc.IVTEMP = 0;
    rc.IVGROW = 0;
    rc.NEWVCO = false;
    if (rc.ECHO)
        listing().write("(/,' TIME-VARYING COEFFICIENTS INPUT:',/,' TYPE NAME',8X,5(5X,'TIME',4X,'VALUE',4X))");

    const bool tables = readTables();
    // Without tables nothing varies in this calculation, and no text is left behind.
    io::closeAndDelete(chan::SEGMENTS);
    if (tables) {
        if (!io::openRecord(chan::SEGMENTS, coefSegmentFileName(), io::RecordOpen::WriteFromStart))
            fileFault("cannot create the coefficient segment file", chan::SEGMENTS, coefSegmentFileName(), 0, 0);
        if (md.ALOFTCALC != NO_ALOFT) openAloftSource();
        mergeSegments();
        rewindCoefSegments();
        readCoefSegment();
        while (rc.T0 >= md.TNEXT) readCoefSegment();
    }
    if (rc.NERR != 0 && rc.STOPONERR) noteNotIntegrated();
}

}  // namespace kivo
