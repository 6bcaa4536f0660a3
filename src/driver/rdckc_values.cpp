// RDCKC's value lines: concentrations, coefficients, rate constants and parameters, and the undo list.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "driver/driver.hpp"
#include "driver/rdckc_private.hpp"
#include "input/channels.hpp"
#include "input/parse.hpp"
#include "model/channel_roles.hpp"
#include "model/model.hpp"
#include "model/records.hpp"

namespace kivo::rdckc {
namespace {

// Rate-constant types (RTYPE) that the value lines tell apart.
constexpr std::int16_t TYPE_SAME = 0;       // the constant of another reaction
constexpr std::int16_t TYPE_RATE_OF = 1;    // tied to the rate of another reaction
constexpr std::int16_t TYPE_ILLEGAL = 2;
constexpr std::int16_t TYPE_FIXED = 3;
constexpr std::int16_t TYPE_ARRHENIUS = 4;  // A, EA, B from RPIDX on
constexpr std::int16_t TYPE_FALLOFF = 5;    // eight parameters from RPIDX on
constexpr std::int16_t TYPE_PHOTOLYSIS = 7;

io::TextChannel& listing() { return io::text(chan::LISTING); }

// The value line being handled: its scanned text, its name and its value.
struct ValueLine {
    std::string_view text;  // the first 80 columns of LINE, as scanned
    const Text<16>& name;   // token 1 (WORD)
    float value;            // token 2 (SCRVAL)
};

// Token k as a real; false when it is missing or does not read.
bool realToken(const ValueLine& v, int k, float& out) {
    bool error = false;
    PARSER(static_cast<std::int16_t>(k), out, error, v.text);
    return !error;
}

// The reaction whose label is the name's characters from `first` up to the first ")" (at most 4);
// 0 when there is none.
int findReaction(const Text<16>& name, int first) {
    const std::string_view rest = name.sub(first, Text<16>::width);
    const Text<4> label(rest.substr(0, std::min(rest.find(')'), rest.size())));
    const ModelData& md = state().model;
    for (int i = 1; i <= md.NRXN; ++i) {
        if (state().names.RXLBL(i) == label) return i;
    }
    return 0;
}

bool undoListFull(int needed) { return state().model.NSAVE + needed > MAXNKP; }

void addUndoEntry(float saved, int index, std::int16_t type) {
    ModelData& md = state().model;
    ReactionParameters& rp = state().rates;
    ++md.NSAVE;
    rp.SAVVAL(md.NSAVE) = saved;
    rp.SAVIDX(md.NSAVE) = static_cast<std::int16_t>(index);
    rp.SAVTYP(md.NSAVE) = type;
}

// "K(label)" with the value, and for an Arrhenius reaction optionally A, EA and B instead;
// "P(label)" asks for the constant-light rates to be scaled so that this set gets the value.
void reactionForm(const ValueLine& v) {
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    ModelData& md = ps.model;
    ReactionParameters& rp = ps.rates;
    const char form = v.name.at(1);
    const int i = findReaction(v.name, 3);
    if ((form != 'K' && form != 'P') || i == 0) return badLine();
    const std::int16_t type = rp.RTYPE(i);
    if (type == TYPE_SAME || type == TYPE_RATE_OF || type == TYPE_ILLEGAL) return badLine();

    if (form == 'P') {
        if (type != TYPE_PHOTOLYSIS) return badLine();
        rc.NORMVAL = v.value;
        rc.NORMPHK = rp.RPIDX(i);
        return;
    }
    if (type == TYPE_PHOTOLYSIS) {
        // Block start restores the photolysis rates, so no undo entry is needed.
        rc.PHKSET = true;
        float& target = md.COEF(md.IPHK(rp.RPIDX(i)));
        if (rc.ECHO) listing().write("('  OLD PHOTK = ',1P,E10.3)", target);
        target = v.value;
        return;
    }
    if (rc.ECHO) listing().write("('  OLD K = ',1P,E10.3)", md.RK(i));
    if (undoListFull(1)) {
        listing().writeFree("**INCREASE MAXNKP**");
        return badLine();
    }
    addUndoEntry(md.RK(i), i, type);
    float a = 0.0F;
    if (type == TYPE_ARRHENIUS && realToken(v, 3, a)) {
        // The entry just made restores the unchanged constant if the parameters do not fit.
        if (undoListFull(2)) {
            listing().writeFree("** INCREASE MAXNKP **");
            return badLine();
        }
        const int p = rp.RPIDX(i);
        if (rc.ECHO)
            listing().write("('  OLD A,EA,B = ',1P,E10.3,0P,2F8.3)", rp.RPARM(p), rp.RPARM(p + 1), rp.RPARM(p + 2));
        --md.NSAVE;
        for (int q = p; q <= p + 2; ++q) addUndoEntry(rp.RPARM(q), -q, 0);
        rp.RPARM(p) = a;
        for (int k = 4; k <= 5; ++k) {
            bool error = false;
            PARSR2(static_cast<std::int16_t>(k), rp.RPARM(p + k - 3), 0.0F, error, v.text);
        }
        NEWRK(static_cast<std::int16_t>(i));
        return;
    }
    md.RK(i) = v.value;
    rp.RTYPE(i) = TYPE_FIXED;
}

// "KPn(label)": rate parameter n of an Arrhenius (n up to 3) or falloff (up to 8) reaction.
void rateParameterForm(const ValueLine& v) {
    ProgramState& ps = state();
    ModelData& md = ps.model;
    ReactionParameters& rp = ps.rates;
    std::int16_t n = 0;
    if (fmt::readLine("(2X,I1)", v.name.view(), fmt::InList(n)) != fmt::ReadStatus::Ok || n == 0) return badLine();
    const int i = findReaction(v.name, 5);
    if (i == 0) return badLine();
    const std::int16_t type = rp.RTYPE(i);
    const bool fits = (type == TYPE_ARRHENIUS && n >= 1 && n <= 3) || (type == TYPE_FALLOFF && n >= 1 && n <= 8);
    if (!fits) return badLine();
    const int q = rp.RPIDX(i) + n - 1;
    if (undoListFull(1)) {
        listing().writeFree("** INCREASE MAXNKP **");
        return badLine();
    }
    addUndoEntry(rp.RPARM(q), -q, 0);
    rp.RPARM(q) = v.value;
    NEWRK(static_cast<std::int16_t>(i));
    if (ps.run.ECHO) listing().write("(' NEW K = ',1P,E10.3)", md.RK(i));
}

// A named variable coefficient; a temperature-varying one takes its whole table from the line.
void setCoefficient(const ValueLine& v, int c) {
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    ModelData& md = ps.model;
    if (c == md.IINTCF || c == md.IGROWR) {
        listing().writeFree(" ** COEF(", ps.names.COEFNM(c), ") IS SUPOSSED TO BE SET INTERNALLY ONLY.");
        countInputErrors(rc.NERR);
    }
    for (int j = 1; j <= md.NVTC; ++j) {
        if (md.ITV(j) != c) continue;
        if (rc.ECHO) {
            fmt::OutList old;
            for (int k = 1; k <= md.NVTT; ++k) old.add(md.TVC(j, k));
            listing().writeLines(fmt::format("(' OLD VTCO VALUES = ',4(1P,G10.3))", old));
        }
        md.TVC(j, 1) = v.value;
        for (int k = 2; k <= md.NVTT; ++k) {
            float t = 0.0F;
            if (!realToken(v, k + 1, t)) {
                listing().writeFree(" ** ERROR DECODING  T-VARYING PARAMETER");
                return badLine();
            }
            md.TVC(j, k) = t;
        }
        blockReader().tableChanged = true;
        return;
    }
    if (rc.ECHO) listing().write("(' OLD COEF = ',1P,G10.3)", md.COEF(c));
    md.COEF(c) = v.value;
    // A photolysis rate set by its coefficient's name is set directly, as by "K(".
    for (int i = 1; i <= md.NPHOTK; ++i) {
        if (md.IPHK(i) == c) rc.PHKSET = true;
    }
}

// A value line whose name begins with ".": a command with a value.
void tokenCommand(const ValueLine& v) {
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    ModelData& md = ps.model;
    const Text<16>& w = v.name;
    const float x = v.value;
    if (w.startsWith(".TEM")) {
        if (rc.ECHO) listing().write("(' OLD TEMP =',F7.1)", rc.TEMP);
        if (md.ITEMP != 0) {
            // The temperature takes effect at ".INT" (or ".SETDEF").
            md.COEF(md.ITEMP) = x;
        } else {
            listing().writeFree(" **CAN'T VARY TEMPERATURE WITH THIS MODEL**");
            countInputErrors(rc.NERR);
        }
    } else if (w.startsWith(".T0")) {
        restartSegments();
        rc.T0 = x;
    } else if (w.startsWith(".TEND+")) {
        rc.TEND = rc.T0 + x;
    } else if (w.startsWith(".TEND")) {
        rc.TEND = x;
    } else if (w.startsWith(".DPR")) {
        rc.DPR = x;
    } else if (w.startsWith(".DIL")) {
        if (md.IDIL == 0) {
            listing().writeFree("** DILUTION INPUT ILLEGAL **");
            return badLine();
        }
        md.COEF(md.IDIL) = x;
    } else if (w.startsWith(".LAT")) {
        if (rc.VARYHV) {
            rc.LAT = x;
        } else {
            listing().writeFree(" ** .LAT INPUT IGNORED **");
        }
    } else if (w.startsWith(".DEC")) {
        if (rc.VARYHV) {
            rc.DEC = x;
        } else {
            listing().writeFree(" ** .DEC INPUT IGNORED **");
        }
    } else if (w.startsWith(".O3S")) {
        listing().writeFree(" ** .O3STRAT INPUT IGNORED **");
    } else if (w.startsWith(".TSTART")) {
        rc.TSTART = x;
    } else if (w.startsWith(".UVFAC")) {
        // Accepted for old inputs; no calculation uses the factor, so it is not kept.
    } else {
        listing().writeFree(" ** UNRECOGNIZED \".\" COMMAND **");
        badLine();
    }
}

}  // namespace

void valueLine() {
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    ModelData& md = ps.model;
    ModelNames& nm = ps.names;
    InputLine& in = inputLine();
    const std::string_view text = in.LINE.sub(1, SCAN_COLUMNS);
    std::int16_t length = SCAN_COLUMNS;
    PARSE0(static_cast<std::int16_t>(std::max<int>(5, md.NVTT + 1)), text, length);
    std::int16_t n = 0;
    PARSE1(1, in.WORD, n, 16, text);
    bool error = false;
    PARSER(2, rc.SCRVAL, error, text);
    if (error) return badLine();
    const ValueLine v{text, in.WORD, rc.SCRVAL};
    const Text<16>& w = in.WORD;

    if (w.at(2) == '(') return reactionForm(v);
    if (w.startsWith("KP") && w.at(4) == '(') return rateParameterForm(v);
    if (w.at(1) == '.') return tokenCommand(v);
    for (int i = 1; i <= md.NSPEC; ++i) {
        if (nm.SPNAME(i) == w) {
            md.X(i) = v.value;
            return;
        }
    }
    if (w.at(1) == '+') {
        for (int i = 1; i <= md.NSPEC; ++i) {
            if (nm.SPNAME(i).sub(1, 15) == w.sub(2, 16)) {
                md.X(i) += v.value;
                return;
            }
        }
    }
    if (w.at(1) == '#') {
        for (int c = 1; c <= md.NCOEF; ++c) {
            if (nm.COEFNM(c).view() == w.sub(2, 9)) return setCoefficient(v, c);
        }
    }
    for (int c = 1; c <= md.NCOEF; ++c) {
        if (nm.COEFNM(c).view() == w.sub(1, 8)) return setCoefficient(v, c);
    }
    listing().writeFree(" ** COEFFICIENT OR SPECIES NAME NOT FOUND.");
    badLine();
}

void replayUndoList() {
    ModelData& md = state().model;
    ReactionParameters& rp = state().rates;
    // Backwards, so that an item changed twice ends with the value it had before the block.
    for (int i = md.NSAVE; i >= 1; --i) {
        const int k = rp.SAVIDX(i);
        if (k < 0) {
            rp.RPARM(-k) = rp.SAVVAL(i);
            blockReader().parmsRestored = true;
        } else {
            md.RK(k) = rp.SAVVAL(i);
            rp.RTYPE(k) = rp.SAVTYP(i);
        }
    }
    md.NSAVE = 0;
}

}  // namespace kivo::rdckc
