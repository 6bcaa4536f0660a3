// OPTINI: the optimisation section read into the parameter table, the observation file OPTDAT0.TMP
// and the command script INTOPT.TMP; OPTEND: the fit's lines of the status file.
//
// An error in the section writes its console message, sets ABORT and returns, so that the run ends
// through the end-of-run steps; a run beyond the records' fixed limits stops the program.
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "input/channels.hpp"
#include "input/helpers.hpp"
#include "input/inbuf.hpp"
#include "input/parse.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "model/channel_roles.hpp"
#include "model/records.hpp"
#include "optimisation/optimisation.hpp"

namespace kivo {
namespace {

constexpr std::int16_t MAXITR_DEFAULT = 100;
constexpr float FLAMDA_DEFAULT = 0.001F;
constexpr float FLAMDA_UNSET = 10.0F;     // a *FLAMDA of 0 (or below: lambda must be positive)
constexpr float MINFAC_DEFAULT = 1.0001F;
constexpr float DPARM_FRACTION = 0.005F;  // of PARM, when no derivative step is given
constexpr float NO_UPPER_BOUND = 1.0E38F;
constexpr std::int16_t LINE_COLUMNS = 80;  // columns of a section line that are read

// One observed channel of the run being read.
struct ObservedChannel {
    Text<16> name;
    std::int16_t species = 0;
    std::int16_t points = 0;
    std::int16_t next = 1;  // the next point not yet merged into the observation file
};

struct RunChannels {
    std::array<ObservedChannel, MAXOCH> at;
    std::int16_t count = 0;
    ObservedChannel& operator()(int c) { return at.at(static_cast<std::size_t>(c - 1)); }
};

Text<160>& line() { return inputLine().LINE; }
io::TextChannel& listing() { return io::text(chan::LISTING); }
io::TextChannel& script() { return io::text(chan::OPTFILE); }
bool inputEnded() { return inputReader().ISTAT == 2; }

// A section error: its lines on the console; false, for the caller to return at once.
template <class... A>
bool sectionError(const A&... text) {
    io::console().writeFree(text...);
    return false;
}

bool dataError() {
    io::console().writeFree(opttext::BAD_DATA);
    return sectionError("Last record = ", line().trimmed());
}

// Files of an earlier fit: none may stand in for this fit's own, and an old "STOP" in the
// operator file must not end the new fit.
void removeStaleFiles() {
    for (const char* f : {OPTDAT0, OPTDAT1, OPTDAT2, OPTSCRIPT, OPTPARMS}) io::removeFile(scratchName(f));
    io::removeFile(operatorFileName());
}

// Columns 17-32 (I16 or G16.0) of an option line laid out in 16-column fields.
template <class T>
bool optionValue(const Text<80>& fields, const char* layout, T& v) {
    return fmt::readLine(layout, fields.view(), fmt::InList(v)) == fmt::ReadStatus::Ok;
}

bool parameterLine(ProgramState& ps, const Text<80>& fields) {
    OptimizerControl& oc = ps.opt;
    OptimizerArrays& fa = ps.fit;
    if (oc.NPARM >= MAXPRM) return sectionError(opttext::TOO_MANY_PARMS);
    const int j = ++oc.NPARM;
    fa.PNAME(j) = fields.sub(1, 16);
    if (fmt::readLine("(16X,4G16.0)", fields.view(), fmt::InList(fa.PARM(j), fa.DPARM(j), fa.PMAX(j), fa.PMIN(j))) !=
        fmt::ReadStatus::Ok)
        return sectionError(opttext::BAD_OPTION);
    if (fa.DPARM(j) == 0.0F) fa.DPARM(j) = DPARM_FRACTION * fa.PARM(j);
    if (fa.DPARM(j) == 0.0F) return sectionError(opttext::ZERO_STEP);
    if (fa.PMAX(j) == 0.0F) fa.PMAX(j) = NO_UPPER_BOUND;
    // The fit rejects every step outside the bounds, so a start outside them could never move.
    if (fa.PMIN(j) > fa.PMAX(j)) return sectionError("OPT: PMIN ABOVE PMAX FOR ", fa.PNAME(j).trimmed());
    if (fa.PARM(j) < fa.PMIN(j) || fa.PARM(j) > fa.PMAX(j))
        return sectionError("OPT: INITIAL VALUE OUTSIDE PMIN, PMAX FOR ", fa.PNAME(j).trimmed());
    return true;
}

// Option and parameter lines up to one whose columns 1-4 are blank.
bool readOptions(ProgramState& ps) {
    OptimizerControl& oc = ps.opt;
    oc.MAXITR = MAXITR_DEFAULT;
    oc.FLAMDA = FLAMDA_DEFAULT;
    oc.MINFAC = MINFAC_DEFAULT;
    oc.MINCHI = 0.0F;
    oc.SHOWFIT = false;
    oc.NPARM = 0;
    for (;;) {
        INBUF("OPT: ", 5);
        if (inputEnded()) return sectionError(opttext::EOF_OPTIONS);
        if (line().sub(1, 4) == "    ") return true;
        Text<80> fields(line().sub(1, LINE_COLUMNS));
        std::int16_t n = 5;
        ALIN16(n, fields);
        Text<16> first(fields.sub(1, 16));
        MOVLFT(first);
        fields.setSub(1, 16, first.view());
        const std::string_view key = fields.sub(1, 8);
        if (key == "*MAXITR ") {
            if (!optionValue(fields, "(16X,I16)", oc.MAXITR)) return sectionError(opttext::BAD_OPTION);
        } else if (key == "*FLAMDA ") {
            if (!optionValue(fields, "(16X,G16.0)", oc.FLAMDA)) return sectionError(opttext::BAD_OPTION);
            if (oc.FLAMDA <= 0.0F) oc.FLAMDA = FLAMDA_UNSET;
        } else if (key == "*MINFAC ") {
            if (!optionValue(fields, "(16X,G16.0)", oc.MINFAC)) return sectionError(opttext::BAD_OPTION);
            oc.MINFAC = std::max(oc.MINFAC, 1.0F);
        } else if (key == "*MINCHI ") {
            if (!optionValue(fields, "(16X,G16.0)", oc.MINCHI)) return sectionError(opttext::BAD_OPTION);
            oc.MINCHI = std::max(oc.MINCHI, 0.0F);
        } else if (key == "*SHOWFIT") {
            oc.SHOWFIT = true;
        } else if (!parameterLine(ps, fields)) {
            return false;
        }
    }
}

void listOptions(const ProgramState& ps) {
    const OptimizerControl& oc = ps.opt;
    const OptimizerArrays& fa = ps.fit;
    fmt::OutList items(oc.MAXITR, oc.FLAMDA, oc.MINFAC, oc.MINCHI);
    for (int j = 1; j <= oc.NPARM; ++j) {
        items.add(fa.PNAME(j));
        items.add(fa.PARM(j));
        items.add(fa.PMIN(j));
        items.add(fa.PMAX(j));
        items.add(fa.DPARM(j));
    }
    listing().writeLines(fmt::format(
        "(/,' NONLINEAR OPTIMIZATION',/,/,' MAXIMUM NUMBER',' OF ITERATIONS =',I5,/,/,' INITIAL FLAMDA =',1P,G12.4,"
        "/,/,' MINIMUM FACTOR FOR CHISQR CHANGE =',0P,F10.6,/,/,' MINIMUM CHISQR =',1P,G12.3,/,/,1X,16X,"
        "'INIT. VALUE   MINIMUM     MAXIMUM     F. FOR DERIV',/,(' ',A16,4G12.3))",
        items));
}

// n reals read free-format from the current input channel, past the line reader: items separated
// by blanks, TABs or a comma, over as many lines as they need; the rest of the last line is not
// read. False at the end of the file or at an item that is not a number (an empty item included).
bool readFreeReals(std::span<float> out) {
    const int ch = inputReader().IUNIT;
    if (ch != io::KEYBOARD && !io::isOpen(ch)) return false;
    io::TextChannel& in = ch == io::KEYBOARD ? io::keyboard() : io::text(ch);
    std::size_t k = 0;
    std::string rec;
    while (k < out.size()) {
        if (in.readRecord(rec) != fmt::ReadStatus::Ok) return false;
        std::size_t at = rec.find_first_not_of(" \t");
        while (k < out.size() && at != std::string::npos) {
            const std::size_t end = std::min(rec.find_first_of(" \t,", at), rec.size());
            bool bad = false;
            const std::string_view item = std::string_view(rec).substr(at, end - at);
            if (item.empty() || item.size() > 16) return false;
            out[k++] = REALV(item, static_cast<int>(item.size()), bad);
            if (bad) return false;
            at = rec.find_first_not_of(" \t", end);
            if (at != std::string::npos && rec[at] == ',') at = rec.find_first_not_of(" \t", at + 1);
        }
    }
    return true;
}

bool readChannel(ProgramState& ps, ObservedChannel& oc, int c) {
    const Text<8>& label = ps.names.RUNLAB(ps.opt.NRUN);
    INBUF("CHANNEL PRMS:", 13);
    if (inputEnded()) return dataError();
    std::int16_t len = LINE_COLUMNS;
    PARSE0(4, line().view(), len);
    const std::string_view text = line().view();
    std::int16_t n = 0;
    float frcunc = 0.0F;
    float sens = 0.0F;
    float chnwt = 0.0F;
    bool err = false;
    PARSEI(1, n, err, text);
    if (err || n < 1) return dataError();
    if (n > MAXTIM) stopProgram(0, opttext::MAXTIM);
    PARSER(2, frcunc, err, text);
    if (err) return dataError();
    PARSER(3, sens, err, text);
    if (err) return dataError();
    if (tokenTable().count >= 4) {
        PARSER(4, chnwt, err, text);
        if (err) return dataError();
    }
    listing().write(
        "(/,' CHANNEL = ''',A16,''', FRCUNC =',1P,G12.3,', SENS =',G12.3,', CHN WT =',G12.3,/,' ',4X,'TIME',T17,"
        "'VALUE',T30,'WEIGHT')",
        oc.name, frcunc, sens, chnwt);

    ObservationArrays& obs = ps.obs;
    const std::span<float> times = obs.OBSTIM.column(c).first(static_cast<std::size_t>(n));
    const std::span<float> values = obs.OBSVAL.column(c).first(static_cast<std::size_t>(n));
    if (!readFreeReals(times) || !readFreeReals(values)) return dataError();
    oc.points = n;
    // The merge and the recording take each channel's points in the order given.
    for (int k = 2; k <= n; ++k) {
        if (obs.OBSTIM(k, c) < obs.OBSTIM(k - 1, c))
            return sectionError("RUN ", label.trimmed(), ", CHANNEL = ", oc.name.trimmed(), ": TIMES NOT ASCENDING");
    }

    if (sens == 0.0F && frcunc == 0.0F) sens = 1.0F;
    float s = 0.0F;
    for (int k = 1; k <= n; ++k) {
        const float y = obs.OBSVAL(k, c);
        const float den = (frcunc * y) * (frcunc * y) + sens * sens;
        if (den == 0.0F)
            return sectionError("RUN ", label.trimmed(), ", CHANNEL = ", oc.name.trimmed(),
                                ": VALUE 0 WITH SENS 0 HAS NO WEIGHT");
        obs.OBSWT(k, c) = 1.0F / den;
        s += y * y * obs.OBSWT(k, c);
    }
    if (chnwt != 0.0F) {
        if (s == 0.0F)
            return sectionError("RUN ", label.trimmed(), ", CHANNEL = ", oc.name.trimmed(),
                                ": ALL VALUES 0, CHN WT CANNOT SCALE THEM");
        const float f = chnwt / s;
        for (int k = 1; k <= n; ++k) obs.OBSWT(k, c) *= f;
    }
    for (int k = 1; k <= n; ++k) listing().write("(' ',1P,3G12.3)", obs.OBSTIM(k, c), obs.OBSVAL(k, c), obs.OBSWT(k, c));

    for (int i = 1; i <= ps.model.NSPEC; ++i) {
        if (ps.names.SPNAME(i) == oc.name) {
            oc.species = static_cast<std::int16_t>(i);
            return true;
        }
    }
    return sectionError("Channel = ", oc.name, " not on model.");
}

// Channel name and parameter lines up to an entirely blank line.
bool readChannels(ProgramState& ps, RunChannels& rc) {
    const Text<8>& label = ps.names.RUNLAB(ps.opt.NRUN);
    for (int c = 1;; ++c) {
        INBUF("CHANNEL NAME: ", 14);
        if (inputEnded()) return dataError();
        if (inputReader().LENLIN == 0) {
            rc.count = static_cast<std::int16_t>(c - 1);
            break;
        }
        if (c > MAXOCH) return sectionError("RUN ", label.trimmed(), ": MORE THAN 8 CHANNELS.  INCREASE MAXOCH");
        ObservedChannel& oc = rc(c);
        oc = ObservedChannel{};
        oc.name = line().sub(1, 16);
        if (!readChannel(ps, oc, c)) return false;
    }
    ps.model.NCHRUN(ps.opt.NRUN) = rc.count;
    if (rc.count == 0) stopProgram(0, opttext::NO_CHANNELS);
    return true;
}

enum class BlockEnd { NextRun, SectionEnd, Error };

// The run's calculation-block lines into the script, each whole, then the include of the
// parameter file and ".INT".
BlockEnd copyBlockLines(const ProgramState& ps) {
    const Text<8>& label = ps.names.RUNLAB(ps.opt.NRUN);
    BlockEnd end = BlockEnd::NextRun;
    for (;;) {
        INBUF("FOR RDCKC: ", 11);
        if (inputEnded() || line().startsWith("*END")) {
            end = BlockEnd::SectionEnd;
            break;
        }
        if (inputReader().LENLIN == 0) break;
        // Either would end the run's calculation early and misalign its observation records.
        if (line().startsWith(".INT") || line().startsWith(".END")) {
            sectionError("RUN ", label.trimmed(), ": .INT OR .END AMONG THE RDCKC LINES: ", line().trimmed());
            return BlockEnd::Error;
        }
        script().writeRecord(line().trimmed());
    }
    script().writeRecord("@" + scratchName(OPTPARMS));
    script().writeRecord(".INT");
    return end;
}

// The run's points into the observation file in time order; points with the same time in
// channel order.
void mergeRun(ProgramState& ps, RunChannels& rc) {
    const ObservationArrays& obs = ps.obs;
    ObservationRecord r;
    std::int16_t records = 0;
    int groups = 0;
    for (;;) {
        bool any = false;
        float t = 0.0F;
        for (int c = 1; c <= rc.count; ++c) {
            const ObservedChannel& oc = rc(c);
            if (oc.next > oc.points) continue;
            if (!any || obs.OBSTIM(oc.next, c) < t) t = obs.OBSTIM(oc.next, c);
            any = true;
        }
        if (!any) break;
        for (int c = 1; c <= rc.count; ++c) {
            ObservedChannel& oc = rc(c);
            if (oc.next > oc.points || obs.OBSTIM(oc.next, c) != t) continue;
            r.channel = static_cast<std::int16_t>(c);
            r.species = oc.species;
            r.time = t;
            r.observed = obs.OBSVAL(oc.next, c);
            r.weight = obs.OBSWT(oc.next, c);
            writeObservation(chan::OBSOUTPUT, r, 0);
            ps.fit.SUMWY2 += r.observed * r.observed * r.weight;
            ++records;
            ++oc.next;
        }
        if (++groups > MAXTIM) stopProgram(0, opttext::TOO_MANY_TIMES);
    }
    ps.opt.NDATA(ps.opt.NRUN) = records;
}

// The next run's label line; blank lines before it are skipped.
enum class Label { Run, SectionEnd, Error };

Label readLabel(ProgramState& ps) {
    for (;;) {
        INBUF("RUN LABEL: ", 11);
        if (inputEnded()) {
            dataError();
            return Label::Error;
        }
        if (line().sub(1, 8) == "        ") continue;
        if (line().startsWith("*END")) return Label::SectionEnd;
        if (ps.opt.NRUN >= MAXRUN) stopProgram(0, opttext::MAXRUN);
        const int r = ++ps.opt.NRUN;
        ps.names.RUNLAB(r) = line().sub(1, 8);
        listing().write("(/,1X,/,/,' RUN',I3,' LABEL = ''',A8,'''')", ps.opt.NRUN, ps.names.RUNLAB(r));
        return Label::Run;
    }
}

bool readSection(ProgramState& ps) {
    if (!readOptions(ps)) return false;
    listOptions(ps);
    createScratchRecord(chan::OBSOUTPUT, scratchName(OPTDAT0));
    createScratchText(chan::OPTFILE, scratchName(OPTSCRIPT));
    ps.opt.NRUN = 0;
    ps.fit.SUMWY2 = 0.0F;
    script().writeRecord(".SETDEF");
    RunChannels rc;
    for (BlockEnd end = BlockEnd::NextRun; end == BlockEnd::NextRun;) {
        const Label label = readLabel(ps);
        if (label == Label::Error) return false;
        if (label == Label::SectionEnd) break;
        if (!readChannels(ps, rc)) return false;
        end = copyBlockLines(ps);
        if (end == BlockEnd::Error) return false;
        mergeRun(ps, rc);
    }
    script().writeRecord(".END");
    io::close(chan::OPTFILE);
    io::close(chan::OBSOUTPUT);
    listing().write("(/,' Sum (wt*y^2) =',1P,E12.3,/)", ps.fit.SUMWY2);
    listing().write("(/,/,' INTEGRATIONS WITH INITIAL PARAMETERS FOLLOW:',/,/,1X)");
    return true;
}

}  // namespace

void OPTINI() {
    KIVO_ROUTINE("OPTINI");
    ProgramState& ps = state();
    ps.run.STOREFLAG = false;
    removeStaleFiles();
    if (!readSection(ps)) {
        ps.run.ABORT = true;
        io::close(chan::OPTFILE);
        io::close(chan::OBSOUTPUT);
        return;
    }
    ps.opt.ITER = 0;
    ps.opt.INDOPT = 0;
}

void checkSectionEnd() {
    KIVO_ROUTINE("OPTINI");
    RunControl& rc = state().run;
    if (rc.ENDSET) return;
    if (rc.ENDINP) {
        io::console().writeFree(opttext::END_MISSING);
        countInputErrors(rc.NERR);
        return;
    }
    io::console().writeFree(opttext::BLOCK_AFTER);
    rc.ABORT = true;
}

void OPTEND() {
    KIVO_ROUTINE("OPTEND");
    const ProgramState& ps = state();
    fmt::OutList items(ps.opt.NPARM, ps.opt.CHISQR);
    for (int j = 1; j <= ps.opt.NPARM; ++j) {
        items.add(ps.fit.PNAME(j).sub(1, 8));
        items.add(ps.fit.PBEST(j));
    }
    io::text(chan::STATUSFILE).writeLines(fmt::format("('OPT OK',I4,1P,E12.3,/,(A8,E12.4))", items));
}

}  // namespace kivo
