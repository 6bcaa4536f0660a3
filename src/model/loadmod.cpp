// LOADMOD: MODL's model-file step, from the file's tag to the first rate constants and the model summary.
//
// The model file comes from outside the program, so every count and index it carries is checked
// against the capacity it fills or the table it points into before it is used, and its counts
// and the coefficients the compiled mechanism relies on are compared with what the mechanism was
// compiled for. A file that fails stops the program with a message naming the field: exit code 2
// when it asks for more than a capacity (as the limits table does), 0 for a wrong index or a file
// that belongs to another mechanism.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "input/array.hpp"
#include "input/channels.hpp"
#include "input/inbuf.hpp"
#include "input/numerics.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "model/channel_roles.hpp"
#include "model/mechanism.hpp"
#include "model/model.hpp"
#include "model/records.hpp"
#include "photolysis/photolysis.hpp"

namespace kivo {
namespace {

constexpr std::string_view FORMAT_TAG = "MV:4/89 ";
constexpr int MAXTXL = 80;    // characters of one reaction-text line

// Edges of the solar model's 27 wavelength bins, micrometres.
constexpr std::array<float, MAXWLB + 1> SOLAR_BIN_EDGES = {
    0.295F, 0.300F, 0.305F, 0.310F, 0.315F, 0.320F, 0.325F, 0.330F, 0.335F, 0.340F,
    0.345F, 0.350F, 0.36F,  0.37F,  0.38F,  0.39F,  0.40F,  0.41F,  0.42F,  0.43F,
    0.44F,  0.45F,  0.46F,  0.47F,  0.48F,  0.49F,  0.50F,  1.0F};

// Rate-constant types, as the model file numbers them.
enum RateType : std::int16_t {
    SAME_AS = 0,
    RATE_OF = 1,
    FIXED = 3,
    ARRHENIUS = 4,
    FALLOFF = 5,
    TABLE = 6,
    PHOT = 7,
    COEFF = 8,
};

// One photolysis set's points while the set is averaged over the solar bins.
PhotolysisSetPoints points_;

io::TextChannel& modelFile() { return io::text(chan::MODFILE); }
io::TextChannel& listing() { return io::text(chan::LISTING); }

template <class... A>
void readRecord(std::string_view layout, A&... a) {
    modelFile().readOrFault(layout, a...);
}

void readList(std::string_view layout, const fmt::InList& vars) {
    io::TextChannel& in = modelFile();
    in.checked(fmt::read(layout, [&in](std::string& l) { return in.readRecord(l); }, vars));
}

std::string num(long v) { return std::to_string(v); }

// A field whose value lies outside lo..hi: exit code 2 when the field is a count above its
// capacity, 0 for an index that points outside its table.
void requireRange(const std::string& field, long value, long lo, long hi, int code = 0) {
    if (value >= lo && value <= hi) return;
    stopProgram(code,
                "MODL: MODEL FILE " + field + " = " + num(value) + " OUTSIDE " + num(lo) + " TO " + num(hi) + ".");
}

void requireCount(const std::string& field, long value, long capacity) {
    if (value < 0) requireRange(field, value, 0, capacity);
    requireRange(field, value, 0, capacity, 2);
}

void requireAscending(const std::string& table, float before, float t, int k) {
    if (t > before) return;
    stopProgram(0, "MODL: MODEL FILE " + table + " TEMPERATURES NOT ASCENDING AT POINT " + num(k) + ".");
}

[[noreturn]] void mismatch(const std::string& what, long file, long compiled) {
    stopProgram(0, "MODL: MODEL FILE DOES NOT MATCH THE COMPILED MECHANISM " +
                       std::string(compiledMechanism().model) + ": " + what + " = " + num(file) + ", COMPILED " +
                       num(compiled) + ".");
}

void same(const std::string& what, long file, long compiled) {
    if (file != compiled) mismatch(what, file, compiled);
}

[[noreturn]] void limitsTable(const ModelData& m, std::int16_t iclast) {
    listing().write(
        "(/,' PROGRAM HALTED BECAUSE MODEL EXCEEDS MAXIMUM ','DIMENSIONS FOR THIS VERSION',/,'GIVEN BELOW IS "
        "CURRENT AND',' MAXIMUM VALUES OF RELEVANT PARAMETERS.',/,' TOTAL SPECIES:',2I6,/,' ACTIVE SPECIES:',2I6,/,"
        "' BUILDUP SPECIES:',2I6,/,' STEADY STATE SPECIES:',I6,'  N/A',/,' REACTIONS:',2I6,/,' VARIABLE "
        "COEFFICIENTS:',2I6,/,' HIGHEST INDEX IN COEF ARRAY (CONSTANT COEFS):',2I6,/,' PHOTOLYSIS REACTIONS:',2I6)",
        m.NSPEC, MAXSPC, m.NACT, MAXACT, m.NBLD, MAXBLD, m.NSS, m.NRXN, MAXRXN, m.NCOEF, MAXNCF, iclast, MAXCOF,
        m.NPHOTK, MAXPHK);
    io::console().writeFree("MODEL EXCEEDS PROGRAM LIMITS.  SEE '.OUT' FILE.");
    stopProgram(2, {}, StopText::None);
}

// What the header records give, checked before anything is read into a table (NCOEF is still the
// file's count: the light coefficients come later).
void checkCounts(const ModelData& m) {
    requireCount("NSPEC", m.NSPEC, MAXSPC);
    requireCount("NACT", m.NACT, MAXACT);
    requireCount("NCONST", m.NCONST, MAXSPC);
    requireCount("NBLD", m.NBLD, MAXBLD);
    requireCount("NOTH", m.NOTH, MAXSPC);
    requireCount("NRXN", m.NRXN, MAXRXN);
    requireCount("NCOEF", m.NCOEF, MAXNCF);
    requireCount("NPHOTK", m.NPHOTK, MAXPHK);
    requireCount("NRPAR", m.NRPAR, MAXRPM);
    requireCount("NITAB", m.NITAB, MAXITB);
    requireCount("NVTT", m.NVTT, MAXTTP);
    requireCount("NVTC", m.NVTC, MAXTVC);
    // The classes must fit into the species: the steady-state species are the rest.
    requireRange("NCONST+NBLD+NOTH+NACT", m.IACTN, 0, m.NSPEC);
    if (m.NVTC > 0) requireRange("NVTT", m.NVTT, 1, MAXTTP);
    // The indices of named coefficients and of the third body.
    requireRange("IDIL", m.IDIL, 0, m.NCOEF);
    requireRange("ITEMP", m.ITEMP, 0, m.NCOEF);
    requireRange("IGROWQ", m.IGROWQ, 0, m.NCOEF);
    requireRange("IINTCF", m.IINTCF, 0, m.NCOEF);
    requireRange("IGROWR", m.IGROWR, 0, m.NCOEF);
    if (m.INDVA != 0) requireRange("INDVA", m.INDVA, 1, m.NCOEF - m.NACT + 1);
    requireRange("IM", m.IM, 0, m.NSPEC);
}

// The parameters each reaction's type points to must exist.
void checkReactionReferences(const ModelData& m, const ReactionParameters& rp, std::int16_t fileNcoef) {
    for (int i = 1; i <= m.NRXN; ++i) {
        const std::string field = "RPIDX(" + num(i) + ")";
        const int p = rp.RPIDX(i);
        switch (rp.RTYPE(i)) {
            case SAME_AS:
            case RATE_OF: requireRange(field, p, 1, m.NRXN); break;
            case ARRHENIUS: requireRange(field, p, 1, m.NRPAR - 2); break;
            case FALLOFF: requireRange(field, p, 1, m.NRPAR - 7); break;
            case TABLE: {
                requireRange(field, p, 1, m.NITAB - 1);
                const int M = rp.ITAB(p + 1);
                requireRange("ITAB(" + num(p + 1) + ")", M, 1, m.NITAB - p - 1);
                const int t1 = rp.ITAB(p);
                requireRange("ITAB(" + num(p) + ")", t1, 1, m.NRPAR - M + 1);
                for (int j = 1; j <= M; ++j) {
                    requireRange("ITAB(" + num(p + 1 + j) + ")", rp.ITAB(p + 1 + j), 1, m.NRXN);
                    if (j > 1)
                        requireAscending("TABLE OF REACTION " + num(i), rp.RPARM(t1 + j - 2), rp.RPARM(t1 + j - 1), j);
                }
                break;
            }
            case PHOT: requireRange(field, p, 1, m.NPHOTK); break;
            case COEFF: requireRange(field, p, 1, fileNcoef); break;
            default: break;  // fixed constants need no parameter; other types stop at the summary
        }
    }
}

bool statementFixed(int type) { return type == SAME_AS || type == RATE_OF || type == PHOT || type == COEFF; }

// The classes and counts that the mechanism's statements address.
void compareCounts(const ModelData& m, std::int16_t fileNcoef, std::int16_t iclast) {
    const CompiledMechanism& c = compiledMechanism();
    same("NSPEC", m.NSPEC, c.nspec);
    same("NCONST", m.NCONST, c.nconst);
    same("NBLD", m.NBLD, c.nbld);
    same("NOTH", m.NOTH, c.noth);
    same("NACT", m.NACT, c.nact);
    same("NSS", m.NSS, c.nss);
    same("NRXN", m.NRXN, c.nrxn);
    same("NPHOTK", m.NPHOTK, c.nphotk);
    const int highest = m.ICFIRST <= iclast ? iclast : fileNcoef;
    if (c.highestCoefRead > highest) mismatch("HIGHEST COEF INDEX", highest, c.highestCoefRead);
}

// The photolysis targets and the rate forms whose indices the statements fix.
void compareReferences(const ModelData& m, const ReactionParameters& rp) {
    const CompiledMechanism& c = compiledMechanism();
    same("PHOTOLYSIS TARGETS", m.NPHOTK, static_cast<long>(c.photolysisTargets.size()));
    for (int i = 1; i <= m.NPHOTK; ++i) same("IPHK(" + num(i) + ")", m.IPHK(i), c.photolysisTargets[i - 1U]);
    same("RATE TYPES", m.NRXN, static_cast<long>(c.rateTypes.size()));
    same("RATE REFERENCES", m.NRXN, static_cast<long>(c.rateRefs.size()));
    for (int i = 1; i <= m.NRXN; ++i) {
        const int compiledType = c.rateTypes[i - 1U];
        if (!statementFixed(compiledType) && !statementFixed(rp.RTYPE(i))) continue;
        same("RTYPE(" + num(i) + ")", rp.RTYPE(i), compiledType);
        same("RPIDX(" + num(i) + ")", rp.RPIDX(i), c.rateRefs[i - 1U]);
    }
}

// Constant, buildup, other and active/steady-state species names and initial values.
void readSpecies(ProgramState& ps) {
    ModelData& m = ps.model;
    ModelNames& n = ps.names;
    ModelDefaults& d = ps.defaults;
    if (m.NCONST > 0) {
        fmt::InList v;
        for (int i = 1; i <= m.NCONST; ++i) {
            v.add(n.SPNAME(i));
            v.add(d.DEFY0(i));
        }
        readList("(A16,1P,E14.6,2X,A16,E14.6)", v);
    }
    std::span<Text<16>> names = n.SPNAME.slice(m.IBLD1, m.NSPEC - m.NCONST);
    readRecord("(5A16)", names);
    for (int i = m.IBLD1; i <= m.NSPEC; ++i) d.DEFY0(i) = 0.0F;
    // The third body must be in place for the first rate constants.
    if (m.IM > 0) m.X(m.IM) = d.DEFY0(m.IM);
}

void readCoefficients(ProgramState& ps, std::int16_t iclast) {
    ModelData& m = ps.model;
    if (m.NCOEF > 0) {
        fmt::InList v;
        for (int i = 1; i <= m.NCOEF; ++i) {
            v.add(ps.names.COEFNM(i));
            v.add(ps.defaults.DEFCOEF(i));
        }
        readList("(3(A8,1P,E14.6,4X))", v);
    }
    if (m.ICFIRST <= iclast) {
        requireRange("ICFIRST", m.ICFIRST, 1, iclast);
        std::span<float> constants = m.COEF.slice(m.ICFIRST, iclast - m.ICFIRST + 1);
        readRecord("(1P,6E13.6)", constants);
    }
    if (m.NVTC > 0) {
        std::span<float> tt = m.TT.slice(1, m.NVTT);
        readRecord("(1P,6E13.6)", tt);
        for (int k = 2; k <= m.NVTT; ++k) requireAscending("TT", m.TT(k - 1), m.TT(k), k);
        std::span<std::int16_t> itv = m.ITV.slice(1, m.NVTC);
        readRecord("(16I5)", itv);
        for (int j = 1; j <= m.NVTC; ++j) {
            requireRange("ITV(" + num(j) + ")", m.ITV(j), 1, m.NCOEF);
            fmt::InList v;
            for (int k = 1; k <= m.NVTT; ++k) v.add(m.TVC(j, k));
            readList("(1P,6E13.6)", v);
        }
    }
    if (m.ITEMP > 0) ps.defaults.DEFCOEF(m.ITEMP) = ps.run.TEMP;
}

// Varying light: each set's target, name and points, averaged over the solar bins for the solar
// model; then the three light coefficients.
void readLightSets(ProgramState& ps, std::int16_t iclast) {
    ModelData& m = ps.model;
    ReactionParameters& rp = ps.rates;
    for (int i = 1; i <= m.NPHOTK; ++i) {
        const std::int16_t nwl = readPhotolysisSet(i, "MODL", points_);
        ps.defaults.DEFPHK(i) = 0.0F;
        if (ps.run.SOLAR) {
            PFALIN(rp.AQB.column(i), nwl, points_.wl.slice(1, nwl), points_.aq.slice(1, nwl), MAXWLB, SOLAR_BIN_EDGES);
        } else {
            rp.AQB(1, i) = 0.0F;
        }
        m.PZMETH(i) = 0;
    }
    m.NCOEF = static_cast<std::int16_t>(m.NCOEF + 3);
    if (m.NCOEF > MAXNCF) limitsTable(m, iclast);
    m.ILIGHT = static_cast<std::int16_t>(m.NCOEF - 2);
    const std::array<std::pair<const char*, float>, 3> light = {
        {{"#LIGHT1 ", 1.0F}, {"#LIGHT2 ", 1.0F}, {"#LIGHTSP", 0.0F}}};
    for (int k = 0; k < 3; ++k) {
        ps.names.COEFNM(m.ILIGHT + k) = light[static_cast<std::size_t>(k)].first;
        ps.defaults.DEFCOEF(m.ILIGHT + k) = light[static_cast<std::size_t>(k)].second;
    }
}

void readRateTables(ProgramState& ps) {
    ModelData& m = ps.model;
    ReactionParameters& rp = ps.rates;
    std::span<float> rparm = rp.RPARM.slice(1, m.NRPAR);
    readRecord("(1P,6E13.6)", rparm);
    std::span<std::int16_t> rpidx = rp.RPIDX.slice(1, m.NRXN);
    readRecord("(16I5)", rpidx);
    std::span<std::int16_t> rtype = rp.RTYPE.slice(1, m.NRXN);
    readRecord("(16I5)", rtype);
    if (m.NITAB > 0) {
        std::span<std::int16_t> itab = rp.ITAB.slice(1, m.NITAB);
        readRecord("(16I5)", itab);
    }
}

// One line of a reaction's text: the first comes with the label and the constant, each further
// one with its own length and last-line flag.
struct TextLine {
    std::string text;
    bool last = true;
};

TextLine readTextLine(ProgramState& ps, int i, bool first) {
    std::int16_t n = 0;
    bool last = true;
    if (first) {
        readRecord("(A4,E14.6,I5,2X,L1)", ps.names.RXLBL(i), ps.model.RK(i), n, last);
    } else {
        readRecord("(2X,I5,2X,L1)", n, last);
    }
    requireCount("TEXT LENGTH OF REACTION " + num(i), n, MAXTXL);
    TextLine t{std::string(static_cast<std::size_t>(n), ' '), last};
    readRecord("(A)", t.text);
    return t;
}

void printSpeciesClass(const ProgramState& ps, const char* word, std::int16_t count, int first) {
    if (count <= 0) return;
    fmt::OutList items(word, count);
    for (int i = first; i < first + count; ++i) {
        items.add(static_cast<std::int16_t>(i));
        items.add(ps.names.SPNAME(i));
    }
    listing().writeLines(fmt::format("(/,1X,A8,' SPECIES (',I3,'):',/,/,(' ',5(I7,') ',A16)))", items));
}

// The summary down to the heading of the reaction list.
void printModelHead(const ProgramState& ps) {
    const ModelData& m = ps.model;
    printSpeciesClass(ps, "CONSTANT", m.NCONST, m.ICON1);
    printSpeciesClass(ps, "BUILDUP ", m.NBLD, m.IBLD1);
    printSpeciesClass(ps, "ACTIVE  ", m.NACT, m.IACT1);
    printSpeciesClass(ps, "ST.STATE", m.NSS, m.ISS1);
    if (m.NCOEF != 0) {
        fmt::OutList items(m.NCOEF);
        for (int i = 1; i <= m.NCOEF; ++i) {
            items.add(ps.names.COEFNM(i));
            items.add(ps.defaults.DEFCOEF(i));
        }
        listing().writeLines(
            fmt::format("(/,1X,I3,' VARIABLE COEFFICIENTS USED:',/,/,(' ',5(4X,'#',A8,' =',1P,G10.3)))", items));
    }
    if (m.NVTC > 0) {
        listing().write("(/,1X,I3,' TEMPERATURE VARYING COEFFICIENTS:',/,'    TEMPERATURES: ',8(1P,G12.3),/)", m.NVTC,
                        m.TT.slice(1, m.NVTT));
        for (int j = 1; j <= m.NVTC; ++j) {
            fmt::OutList items(ps.names.COEFNM(m.ITV(j)));
            for (int k = 1; k <= m.NVTT; ++k) items.add(m.TVC(j, k));
            listing().writeLines(fmt::format("(5X,A8,5X,8(1P,G12.3))", items));
        }
    }
    listing().write("(/,1X,I2,' TYPES OF ABSORBTION COEFFICIENTS-QUANTUM YIELDS',' READ IN.')", m.NPHOTK);
    listing().write("(A1,A80,/,/,' REACTIONS:',/,11X,'K',7X,'(     A       EA     B','   )',/,' ')", "\f",
                    ps.names.MODTITLE);
}

// The reaction's line of the summary, by its rate-constant type.
void printReaction(const ProgramState& ps, int i, const std::string& text) {
    const ModelData& m = ps.model;
    const ReactionParameters& rp = ps.rates;
    const Text<4>& label = ps.names.RXLBL(i);
    const int p = rp.RPIDX(i);
    const std::int16_t type = rp.RTYPE(i);
    switch (type) {
        case SAME_AS:
            listing().write("(' ',A4,')',17X,'K SAME AS RXN ',A4,7X,A)", label, ps.names.RXLBL(p), text);
            break;
        case RATE_OF:
            listing().write("(' ',A4,')',16X,'K = RATE OF RXN ',A4,6X,A)", label, ps.names.RXLBL(p), text);
            break;
        case FIXED: listing().write("(' ',A4,')',1P,E12.3,30X,A)", label, m.RK(i), text); break;
        case ARRHENIUS:
            listing().write("(' ',A4,')',1P,E12.3,' (',E11.3,0P,F6.2,F7.3,') ','  ',A)", label, m.RK(i), rp.RPARM(p),
                            rp.RPARM(p + 1), rp.RPARM(p + 2), text);
            break;
        case FALLOFF:
            listing().write(
                "(' ',A4,')',1P,E12.3,' 0(',E10.3,0P,F6.2,F7.3,')',/,19X,'A(',1P,E10.3,0P,F6.2,F7.3,')',/,21X,'F "
                "=',F6.3,4X,'N =',F6.3,5X,A)",
                label, m.RK(i), rp.RPARM.slice(p, 8), text);
            break;
        case TABLE: {
            fmt::OutList items(label, m.RK(i));
            const int t1 = rp.ITAB(p);
            for (int j = 1; j <= rp.ITAB(p + 1); ++j) {
                items.add(rp.ITAB(p + 1 + j));
                items.add(rp.RPARM(t1 + j - 1));
            }
            listing().writeLines(
                fmt::format("(' ',A4,')',1P,E12.3,2X,'LTEMP:',5(I5,0P,F7.1),:,/,' ',25X,5(I5,F7.1))", items));
            listing().write("(48X,A)", text);
            break;
        }
        case PHOT: listing().write("(' ',A4,')',20X,'PHOT=',A8,9X,A)", label, ps.names.PHKNAM(p), text); break;
        case COEFF: listing().write("(' ',A4,')',20X,'COEF=',A8,9X,A)", label, ps.names.COEFNM(p), text); break;
        default:
            listing().write("(' MODEL COMPATIBILITY ERROR.  ILLEGAL IND =',I8)", type);
            stopProgram(0, "MODEL INCOMPATIBLE");
    }
}

// Records 16 and 17 of every reaction; with the summary each line is printed as it is read, the
// computed constants shown for the temperature-dependent types.
void readReactions(ProgramState& ps) {
    const ModelData& m = ps.model;
    const bool summary = !ps.run.NPMODL;
    if (summary) printModelHead(ps);
    for (int i = 1; i <= m.NRXN; ++i) {
        TextLine line = readTextLine(ps, i, true);
        if (summary) {
            const std::int16_t type = ps.rates.RTYPE(i);
            if (type == ARRHENIUS || type == FALLOFF || type == TABLE) NEWRK(static_cast<std::int16_t>(i));
            printReaction(ps, i, line.text);
        }
        while (!line.last) {
            line = readTextLine(ps, i, false);
            if (summary) listing().write("(48X,A)", line.text);
        }
    }
    NEWRK(summary ? std::int16_t{-1} : std::int16_t{0});
}

}  // namespace

void LOADMOD(const Text<60>& photzFile) {
    KIVO_ROUTINE("LOADMOD");
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    ModelData& m = ps.model;
    Text<160>& LINE = inputLine().LINE;

    LINE.assign(std::string(ps.files.MODDIR.trimmed()) + std::string(ps.files.MODNAM.trimmed()) + ".MOD");
    if (!io::openText(chan::MODFILE, LINE.view(), io::TextOpen::ReadExisting))
        stopProgram(0, "MODL: ERROR IN OPENING MODEL FILE.");
    Text<8> tag;
    readRecord("(A8)", tag);
    if (!(tag == FORMAT_TAG)) {
        listing().write("(' WRONG MODEL FILE FORMAT.  FORMAT = ''',A8,''', SHOULD BE ''',A8,'''.')", tag, FORMAT_TAG);
        stopProgram(0, "WRONG MODEL FILE FORMAT");
    }

    std::int16_t iclast = 0;
    float defaultTemp = 0.0F;
    readRecord("(A80)", ps.names.MODTITLE);
    readRecord("(12I6)", m.NSPEC, m.NACT, m.NCONST, m.NBLD, m.NOTH, m.NRXN, m.NCOEF, m.ICFIRST, iclast, m.NPHOTK,
               m.NRPAR, m.NITAB);
    readRecord("(2F10.3,3I6)", defaultTemp, rc.TREF, m.NCODE, m.NVTT, m.NVTC);
    if (rc.TEMP == 0.0F) rc.TEMP = defaultTemp;
    if (m.NPHOTK > MAXPHK) {
        io::console().writeFree("MODL:MAXPHK EXCEEDED. NPHOTK=", m.NPHOTK);
        stopProgram(0, {}, StopText::None);
    }

    std::int16_t unused = 0;
    readRecord("(11I6)", unused, unused, m.IDIL, m.ITEMP, m.IGROWQ, unused, m.IINTCF, unused, m.IGROWR, m.INDVA, m.IM);
    ps.integ.NEQ = m.NACT;
    m.ICON0 = 0;
    m.ICON1 = 1;
    m.ICONN = m.NCONST;
    m.IACT0 = static_cast<std::int16_t>(m.NCONST + m.NBLD + m.NOTH);
    m.IACT1 = static_cast<std::int16_t>(m.IACT0 + 1);
    m.IACTN = static_cast<std::int16_t>(m.IACT0 + m.NACT);
    m.IBLD0 = m.NCONST;
    m.IBLD1 = static_cast<std::int16_t>(m.NCONST + 1);
    m.IBLDN = static_cast<std::int16_t>(m.IBLD0 + m.NBLD);
    m.NSS = static_cast<std::int16_t>(m.NSPEC - m.IACTN);
    m.ISS0 = m.IACTN;
    m.ISS1 = static_cast<std::int16_t>(m.IACTN + 1);
    m.ISSN = m.NSPEC;

    if (m.NSPEC > MAXSPC || m.NACT > MAXACT || m.NBLD > MAXBLD || m.NRXN > MAXRXN || m.NCOEF > MAXNCF ||
        iclast > MAXCOF || m.NPHOTK > MAXPHK)
        limitsTable(m, iclast);
    checkCounts(m);
    const std::int16_t fileNcoef = m.NCOEF;
    compareCounts(m, fileNcoef, iclast);

    if (rc.NSAVSS < 0) rc.NSAVSS = std::min<std::int16_t>(5, m.NSS);

    readSpecies(ps);
    readCoefficients(ps, iclast);

    m.ILIGHT = 0;
    if (m.NPHOTK > 0) {
        if (rc.VARYHV) {
            readLightSets(ps, iclast);
        } else {
            RDPHK();
            rc.NSWL = 0;
        }
        for (int i = 1; i <= m.NPHOTK; ++i) requireRange("IPHK(" + num(i) + ")", m.IPHK(i), 1, fileNcoef);
    }
    // The constant coefficients lie above every named one, the light coefficients included.
    if (m.ICFIRST <= iclast) requireRange("ICFIRST", m.ICFIRST, m.NCOEF + 1, iclast);

    readRateTables(ps);
    checkReactionReferences(m, ps.rates, fileNcoef);
    compareReferences(m, ps.rates);

    readReactions(ps);

    for (int j = 1; j <= m.NVTC; ++j) ps.defaults.DEFCOEF(m.ITV(j)) = m.COEF(m.ITV(j));

    if (rc.ECHO) {
        listing().write("(/,' CODE LENGTH =',I5,' STATEMENTS.')", m.NCODE);
        if (m.ITEMP != 0) listing().write("(/,' DEFAULT TEMPERATURE =',F7.1,' DEG K.')", rc.TEMP);
    }
    io::close(chan::MODFILE);
    if (photzFile.at(1) != ' ') SETPZ(photzFile);
}

}  // namespace kivo
