// STOREC and CSVFILE: calc numbers, the calc logs, and the headers of the stored calc files.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/calc_files.hpp"
#include "driver/driver.hpp"
#include "input/channels.hpp"
#include "input/helpers.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "model/channel_roles.hpp"
#include "model/records.hpp"

namespace kivo {
namespace {

constexpr int MAXCALCNO = 9999;

constexpr const char* TEXT_PRM_OPEN = "ERROR IN OPENING CALC.PRM DATA SET";
constexpr const char* TEXT_CALC_OPEN = "ERROR IN OPENING CALC. CONC. DATA SET";
constexpr const char* TEXT_RATE_OPEN = "ERROR IN OPENING CALC. RATE DATA SET";
constexpr const char* TEXT_APPEND_OPEN = "ERROR IN OPENING CALC DATA SET TO APPEND.";

// Kept between calls for the whole run.
struct CalcFileState {
    Text<16> stepsName{"STEPS"};
    Text<16> coszName{"COSZ"};
    std::int16_t channels = 0;  // channels of the current calc file
    bool csvPending = true;     // the run's CSV file has not been opened yet
};

CalcFileState& calcFileState() {
    static CalcFileState s;
    return s;
}

[[noreturn]] void openFailure(const char* text) {
    io::text(chan::LISTING).writeFree(text);
    stopProgram(0, text);
}

void readLastCalc(RunControl& rc, const FileNames& f) {
    if (!io::openText(chan::PARAMFILE, calcPrmName(f), io::TextOpen::ReadOrCreateEmpty)) openFailure(TEXT_PRM_OPEN);
    if (!io::readFirstInteger(chan::PARAMFILE, rc.LASTCALC)) {
        rc.LASTCALC = 0;
        io::text(chan::PARAMFILE).writeRecord("    0");
        io::console().writeFree(f.CALDIR.trimmed(), "CALC.PRM Initialized.");
    }
    io::close(chan::PARAMFILE);
}

// A number is written back the moment it is handed out, so that neither a later header section
// nor the next run (even after an abnormal end of this one) can hand it out again.
void registerLastCalc(const RunControl& rc, const FileNames& f) {
    if (!io::openText(chan::PARAMFILE, calcPrmName(f), io::TextOpen::CreateOrReplace)) openFailure(TEXT_PRM_OPEN);
    io::text(chan::PARAMFILE).write("(1X,I4)", rc.LASTCALC);
    io::close(chan::PARAMFILE);
}

void logNewCalc(const ProgramState& ps) {
    const std::string name = std::string(ps.files.LOGDIR.trimmed()) + "CALC.LOG";
    if (!io::openText(chan::PARAMFILE, name, io::TextOpen::Append)) fileFault("cannot open the calc log", chan::PARAMFILE, name, 0, 0);
    Text<16> stamp;
    TMARK(stamp);
    io::text(chan::PARAMFILE).write("(I4,1X,A48,1X,A8,1X,A16)", ps.run.CALCNO, ps.names.TITLE, ps.files.MODNAM, stamp);
    io::text(chan::LISTING).write("(/,' -- THIS WILL BE STORED AS CALC NO.',I5)", ps.run.CALCNO);
    io::close(chan::PARAMFILE);
}

void logInCalcList(const ProgramState& ps) {
    const FileNames& f = ps.files;
    const std::string name(f.EXTFILE.trimmed());
    // Channel 7 holds the new calc file by now.
    if (!io::fileExists(name) || !io::openText(chan::PARAMFILE, name, io::TextOpen::Append))
        fileFault("cannot open the calc list file", chan::PARAMFILE, name, 0, 0);
    io::text(chan::PARAMFILE).write("(A8,I4)", ps.names.TITLE, ps.run.CALCNO);
    io::console().writeFree("CalcNo for", " ", "\"", ps.names.TITLE.sub(1, 8), "\"", " logged in file = ", name);
    io::close(chan::PARAMFILE);
}

// The first number from `first` on that no stored calc file uses (a stored calculation is never
// replaced, even when CALC.PRM is missing or behind the calc files); beyond 9999 when none is left.
int firstFreeNumber(const FileNames& f, int first) {
    const auto inUse = [&f](int n) {
        const std::string base = calcFileBase(f, n);
        return io::fileExists(base + ".CDT") || io::fileExists(base + ".CDA") || io::fileExists(base + ".RDT");
    };
    int n = first;
    while (n >= 1 && n <= MAXCALCNO && inUse(n)) ++n;
    if (n == first || n > MAXCALCNO) return n;
    const auto from = static_cast<std::int16_t>(first);
    const auto to = static_cast<std::int16_t>(n - 1);
    // On the console an empty line follows, for the progress line to overprint instead of the message.
    if (from == to) {
        io::text(chan::LISTING).write("(/,' -- CALC NO.',I5,' IS STORED ALREADY: NOT REPLACED.')", from);
        io::console().write("(' CALC NO.',I5,' IS STORED ALREADY: NOT REPLACED.',/,' ')", from);
    } else {
        io::text(chan::LISTING).write("(/,' -- CALC NOS.',I5,' TO',I5,' ARE STORED ALREADY: NOT REPLACED.')", from, to);
        io::console().write("(' CALC NOS.',I5,' TO',I5,' ARE STORED ALREADY: NOT REPLACED.',/,' ')", from, to);
    }
    return n;
}

// Reads to the end of a record file, where the next write adds its record.
void skipToEnd(int ch) {
    std::vector<std::uint8_t> bytes;
    for (;;) {
        const fmt::ReadStatus st = io::record(ch).readRaw(bytes);
        if (st == fmt::ReadStatus::End) return;
        if (st == fmt::ReadStatus::Error) ioFault("read error", ch);
    }
}

void openRecordsToAppend(int ch, const std::string& name) {
    if (!io::fileExists(name) || !io::openRecord(ch, name, io::RecordOpen::ReadWrite)) openFailure(TEXT_APPEND_OPEN);
    skipToEnd(ch);
}

void openForAppend(const RunControl& rc, const std::string& base) {
    if (rc.ASC) {
        const std::string name = base + ".CDA";
        if (!io::fileExists(name) || !io::openText(chan::CALCFILE, name, io::TextOpen::Append)) openFailure(TEXT_APPEND_OPEN);
    } else {
        openRecordsToAppend(chan::CALCFILE, base + ".CDT");
    }
    if (rc.RDTFILE) openRecordsToAppend(chan::RATEFILE, base + ".RDT");
}

// Channel names of a new calc file: the stored species, the integrated rates, steps, cos Z.
std::vector<Text<16>> channelNames(const ProgramState& ps) {
    const RunControl& rc = ps.run;
    const ModelData& md = ps.model;
    const CalcFileState& cs = calcFileState();
    std::vector<Text<16>> names;
    for (int i = md.IBLD1; i <= rc.LCSAVE; ++i) names.push_back(ps.names.SPNAME(i));
    if (rc.INTRATE) {
        for (int j = 1; j <= md.NRXN; ++j) names.emplace_back("IR#" + ps.names.RXLBL(j).str());
    }
    names.push_back(cs.stepsName);
    if (rc.VARYHV) names.push_back(cs.coszName);
    return names;
}

void writeCalcTextHeader(const ProgramState& ps, const std::vector<Text<16>>& names) {
    io::TextChannel& out = io::text(chan::CALCFILE);
    out.write("('CALCNO:  ',I4)", ps.run.CALCNO);
    out.write("('DATE  :  ',A16)", ps.names.TITLE.sub(65, 80));
    out.write("('MODEL :  ',A8)", ps.files.MODNAM);
    out.write("('LABEL :  ',A64)", ps.names.TITLE);
    out.write("('SAVED SPECIES:',I4)", calcFileState().channels);
    out.write("((6(1X,A12)))", names);
}

void writeCalcDataHeader(const ProgramState& ps, const std::vector<Text<16>>& names) {
    io::RecordFile& out = io::record(chan::CALCFILE);
    out.write(fmt::OutList(std::int16_t{1}, ps.run.CALCNO));
    out.write(fmt::OutList(ps.names.TITLE, ps.files.MODNAM));
    out.write(fmt::OutList(calcFileState().channels, names));
}

void createRateFile(const ProgramState& ps, const std::string& name) {
    if (io::fileExists(name) || !io::openRecord(chan::RATEFILE, name, io::RecordOpen::WriteFromStart))
        openFailure(TEXT_RATE_OPEN);
    io::RecordFile& out = io::record(chan::RATEFILE);
    out.write(fmt::OutList(std::int16_t{1}, ps.run.CALCNO));
    out.write(fmt::OutList(ps.names.TITLE, ps.files.MODNAM));
    out.write(fmt::OutList(ps.model.NRXN, ps.names.RXLBL.slice(1, ps.model.NRXN)));
}

void createCalcFiles(ProgramState& ps, const std::string& base) {
    RunControl& rc = ps.run;
    const ModelData& md = ps.model;
    CalcFileState& cs = calcFileState();
    rc.LCSAVE = static_cast<std::int16_t>(
        md.NCONST + std::min(md.NSPEC - md.NCONST - md.NSS + rc.NSAVSS, md.NSPEC - md.NCONST));
    const std::vector<Text<16>> names = channelNames(ps);
    cs.channels = static_cast<std::int16_t>(names.size());
    if (rc.ASC) {
        const std::string name = base + ".CDA";
        io::console().writeFree("Data to be saved in file = ", name);
        if (!io::openText(chan::CALCFILE, name, io::TextOpen::CreateOrReplace)) openFailure(TEXT_CALC_OPEN);
        writeCalcTextHeader(ps, names);
    } else {
        if (!io::openRecord(chan::CALCFILE, base + ".CDT", io::RecordOpen::WriteFromStart)) openFailure(TEXT_CALC_OPEN);
        writeCalcDataHeader(ps, names);
    }
    if (rc.RDTFILE) createRateFile(ps, base + ".RDT");
}

// A CSV field that holds a comma or a quote is quoted, so that it stays one column.
std::string csvField(std::string_view s) {
    if (s.find_first_of(",\"") == std::string_view::npos) return std::string(s);
    std::string q = "\"";
    for (const char c : s) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + '"';
}

// A heading as the A10 field shows it: cut to 10 columns, a shorter text right-justified.
std::string csvHeading(std::string_view s) { return csvField(fmt::format("(A10)", fmt::OutList(s)).front()); }

}  // namespace

void resetCalcFileState() { calcFileState() = CalcFileState{}; }

void STOREC() {
    KIVO_ROUTINE("STOREC");
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    if (rc.CSV) {
        CSVFILE();
        return;
    }
    if (rc.LASTCALC <= 0) readLastCalc(rc, ps.files);
    int number = 0;
    if (rc.APPEND) {
        number = rc.CALCNO > 0 ? rc.CALCNO : rc.LASTCALC + rc.CALCNO;
    } else {
        number = firstFreeNumber(ps.files, rc.LASTCALC + 1);
        rc.LASTCALC = static_cast<std::int16_t>(number);
    }
    rc.CALCNO = static_cast<std::int16_t>(number);
    if (number < 1 || number > MAXCALCNO) {
        io::console().writeFree("Bad Calc data (CDT) number = ", rc.CALCNO);
        stopProgram(0, {}, StopText::None);
    }
    const std::string base = calcFileBase(ps.files, number);
    if (rc.APPEND) {
        openForAppend(rc, base);
        return;
    }
    // A MAX run under MUSTSAVE stores scratch calculations and leaves CALC.PRM alone.
    if (rc.PRMUPDATE) registerLastCalc(rc, ps.files);
    createCalcFiles(ps, base);
    // Logged once the calc file exists, so that no log names a calculation that was never stored.
    logNewCalc(ps);
    if (!ps.files.EXTFILE.isBlank()) logInCalcList(ps);
}

void CSVFILE() {
    KIVO_ROUTINE("CSVFILE");
    const ProgramState& ps = state();
    const RunControl& rc = ps.run;
    const ModelData& md = ps.model;
    const ModelNames& nm = ps.names;
    CalcFileState& cs = calcFileState();
    const std::string name = std::string(ps.files.INFILE.trimmed()) + ".CSV";
    if (cs.csvPending) {
        if (!io::openText(chan::CALCFILE, name, io::TextOpen::CreateOrReplace))
            fileFault("cannot create the CSV file", chan::CALCFILE, name, 0, 0);
        io::text(chan::CALCFILE).write("('Date  ,',A)", csvField(nm.TITLE.sub(65, 80)));
        io::text(chan::CALCFILE).write("('Model  ,',A)", csvField(ps.files.MODNAM.sub(1, 8)));
        cs.csvPending = false;
    } else if (!io::isOpen(chan::CALCFILE) || io::channelInfo(chan::CALCFILE).fileName != io::fileName(name)) {
        // A header section that stored calc files in between has taken the channel.
        if (!io::openText(chan::CALCFILE, name, io::TextOpen::Append))
            fileFault("cannot open the CSV file", chan::CALCFILE, name, 0, 0);
    }

    const int steady = csvSteadyStateColumns(rc, md);
    std::vector<std::string> fields;
    fields.push_back(csvField(Text<64>(nm.TITLE.sub(1, 64)).trimmed()));
    for (int i = md.IACT1; i <= md.IACTN; ++i) fields.push_back(csvHeading(nm.SPNAME(i).view()));
    for (int i = md.IBLD1; i <= md.IBLDN; ++i) fields.push_back(csvHeading(nm.SPNAME(i).view()));
    for (int i = md.ISS1; i < md.ISS1 + steady; ++i) fields.push_back(csvHeading(nm.SPNAME(i).view()));
    if (rc.INTRATE) {
        for (int j = 1; j <= md.NRXN; ++j) fields.push_back(csvHeading("IR#" + nm.RXLBL(j).str()));
    }
    const auto columns = static_cast<std::int16_t>(fields.size() - 1);
    fmt::OutList items;
    items.add(fields.front());
    items.add(columns);
    for (std::size_t k = 1; k < fields.size(); ++k) items.add(fields[k]);
    io::text(chan::CALCFILE).writeLines(fmt::format(CSV_HEADING_LAYOUT, items));
}

}  // namespace kivo
