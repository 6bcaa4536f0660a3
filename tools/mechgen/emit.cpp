// Writes the generated C++ routines, the main program and the model file of a compiled mechanism.
#include "emit.hpp"

#include <sstream>

#include "columns.hpp"

#include "input/layout.hpp"
#include "input/text.hpp"

namespace mechgen {
namespace {

// An array item or a term longer than this is not split. A term that would overrun goes to a new
// line, and a single overlong term simply stays there whole.
constexpr std::size_t kWidth = 110;  // generated lines are wrapped before this column

// One statement, wrapped between its terms, with the comment after it.
void statement(std::ostringstream& o, const std::string& lhs, const std::vector<std::string>& terms,
               const std::string& comment) {
    const std::string head = "    " + lhs + " = ";
    std::string line = head;
    // The first term always follows the equals sign, whatever its length, so no generated line
    // ends in a bare assignment.
    bool first = true;
    int lines = 0;
    for (const std::string& t : terms) {
        const std::string piece = first ? t : " " + t;
        // The extra 1 keeps room for the semicolon that may follow this term. Continuation lines
        // are indented by the length of the head, so terms line up under the first one.
        if (!first && line.size() + piece.size() + 1 > kWidth) {
            o << line << "\n";
            ++lines;
            line = std::string(head.size(), ' ') + t;
        } else {
            line += piece;
        }
        first = false;
    }
    line += ";";
    // A one-line statement that would grow too wide with its comment gets the comment on the line
    // above. A wrapped statement keeps it after its last line, since a comment above would be
    // separated from the end of the sum.
    if (comment.empty()) {
        o << line << "\n";
    } else if (line.size() + comment.size() + 4 > kWidth && lines == 0) {
        o << "    // " << comment << "\n" << line << "\n";
    } else {
        o << line << "  // " << comment << "\n";
    }
}

// Splits a finished statement into left side and terms so that statement() can wrap it. An entry
// without a statement is written as a comment line of its own.
void codeLine(std::ostringstream& o, const CodeLine& l) {
    if (l.stmt.empty()) {
        o << "    // " << l.comment << "\n";
        return;
    }
    // The statement must contain " = ", because eq is used unchecked. The separator is cut out
    // here and put back by statement().
    const std::size_t eq = l.stmt.find(" = ");
    std::vector<std::string> terms;
    std::string rest = l.stmt.substr(eq + 3);
    // Break long sums before their signs, products (without a sum) before their factors.
    const bool sum = rest.find(" + ") != std::string::npos || rest.find(" - ") != std::string::npos;
    // Only operators with a space on both sides are break points, so the sign in an exponent such
    // as 1.0E-5 is left alone. Each new term starts at its operator: "RK(1) * X(2) * X(3)" becomes
    // "RK(1)", "* X(2)" and "* X(3)", and joining them with single spaces gives the same text
    // again.
    std::size_t start = 0;
    for (std::size_t p = 0; p + 2 < rest.size(); ++p) {
        const char op = rest[p + 1];
        const bool breaks = sum ? (op == '+' || op == '-') : op == '*';
        if (rest[p] == ' ' && breaks && rest[p + 2] == ' ' && p > start) {
            terms.push_back(rest.substr(start, p - start));
            start = p + 1;
        }
    }
    terms.push_back(rest.substr(start));
    statement(o, l.stmt.substr(0, eq), terms, l.comment);
}

// Plain substring search in the statements, not in their comments. The answer decides whether a
// routine's parameter gets a name; the access macros expand to that name, so a missed use would
// give code that does not compile.
bool mentions(const std::vector<CodeLine>& lines, const std::string& what) {
    for (const CodeLine& l : lines)
        if (l.stmt.find(what) != std::string::npos) return true;
    return false;
}

// The same search over the terms of sums; the left-hand sides are not looked at.
bool mentions(const std::vector<Sum>& sums, const std::string& what) {
    for (const Sum& s : sums)
        for (const std::string& t : s.terms)
            if (t.find(what) != std::string::npos) return true;
    return false;
}

// An unused parameter keeps its type but loses its name, so the routine's type is unchanged and
// compilers do not warn about an unused parameter.
std::string param(bool used, const char* name) { return used ? std::string("float* ") + name : "float*"; }

// The routines written with this share one parameter list: seven arrays in fixed order, then two
// unnamed floats. The flags only choose which arrays are named. The text stops at the closing
// parenthesis, and the caller adds the body.
std::string signature(const char* routine, bool x, bool rk, bool rate, bool coef, bool out, bool xa,
                      bool xs) {
    const std::string head = std::string("void ") + routine + "(";
    return head + param(x, "X_") + ", " + param(rk, "RK_") + ", " + param(rate, "RATE_") + ", " +
           param(coef, "COEF_") + ", " + param(out, "OUT_") + ",\n" + std::string(head.size(), ' ') +
           param(xa, "XA_") + ", " + param(xs, "XS_") + ", float, float)";
}

// The derivative sums, DIFUN's part and DIFN1's part when the section is split after c.split terms.
void derivatives(std::ostringstream& o, const Compiled& c, bool continuation) {
    int written = 0;
    for (const Sum& s : c.derivs) {
        const int n = static_cast<int>(s.terms.size());
        // Terms are counted across all sums, and written is the count before this one. With split
        // 5 and sums of 3 and 4 terms, DIFUN writes the first sum whole and terms 0 to 1 of the
        // second; DIFN1 skips the first (from and to are both 3) and writes terms 2 to 3 of the
        // second.
        const int from = std::max(0, std::min(n, (continuation ? c.split : 0) - written));
        const int to = c.split == 0 || continuation ? n : std::max(0, std::min(n, c.split - written));
        written += n;
        if (from >= to) continue;
        std::vector<std::string> terms(s.terms.begin() + from, s.terms.begin() + to);
        // A cut sum is not assigned to its target yet; its first part goes into the local S. There
        // is one split point, so at most one sum is cut and S is declared at most once.
        if (!continuation && to < n) {
            statement(o, "const float S", terms, s.comment + ", continued in DIFN1");
            continue;
        }
        // The remaining terms begin with their sign, so putting S in front gives a valid sum such
        // as S + a - b. A sum that starts exactly at the split has from 0 and needs no S.
        if (continuation && from > 0) terms.insert(terms.begin(), "S");
        statement(o, s.lhs, terms, s.comment);
    }
}

// True when the split falls inside a sum, so that DIFN1 continues a running sum S.
bool splitInsideSum(const Compiled& c) {
    int written = 0;
    for (const Sum& s : c.derivs) {
        const int n = static_cast<int>(s.terms.size());
        // Both comparisons are strict: with sums of 3 and 4 terms, split 5 falls inside the
        // second, while split 3 lies on the boundary and gives false. This must agree with
        // derivatives(), since the answer decides whether S is passed to DIFN1.
        if (c.split > written && c.split < written + n) return true;
        written += n;
    }
    return false;
}

// Writes a constexpr array with its size taken from the list; an empty list gives a valid array of
// size 0. A value that does not fit in 16 bits is a narrowing error when the generated code is
// compiled, so it cannot be cut off silently.
std::string array(const char* name, const std::vector<int>& v) {
    std::string s = "constexpr std::array<std::int16_t, " + std::to_string(v.size()) + "> " + name + "{";
    const std::size_t indent = s.size();
    std::size_t col = s.size();
    for (std::size_t i = 0; i < v.size(); ++i) {
        const std::string item = std::to_string(v[i]) + (i + 1 < v.size() ? "," : "");
        if (i > 0 && col + item.size() + 1 > kWidth) {
            s += "\n" + std::string(indent, ' ');
            col = indent;
        } else if (i > 0) {
            s += " ";
            ++col;
        }
        s += item;
        col += item.size();
    }
    return s + "};\n";
}

}  // namespace

// Builds the whole source text in the order its compiler needs: the index macros before the
// routines, DIFN1 before DIFUN, and the constant arrays before the function that refers to them.
std::string emitRoutines(const Compiled& c, const std::string& descriptionName) {
    std::ostringstream o;
    // The macros turn one-based indices into zero-based ones at compile time, so X(3) becomes
    // X_[2]. Since the index is a template argument, it must be a constant expression; a run-time
    // variable cannot be used.
    o << "// Mechanism routines of model " << c.model << ", generated by mechgen from " << descriptionName
      << ".\n"
      << "// Edit the description, not this file: the build writes it again together with the model file.\n"
      << "#include <array>\n#include <cstdint>\n\n#include \"model/mechanism.hpp\"\n\n"
      << "namespace kivo {\nnamespace {\n\n"
      << "constexpr int kNact = " << c.nact << ";\nconstexpr int kNss = " << c.nss
      << ";\nconstexpr int kNbld = " << c.nbld << ";\n"
      << "static_assert(kNact <= mechcap::ACTIVE && kNbld <= mechcap::BUILDUP && " << c.nspec
      << " <= mechcap::SPECIES);\n\n"
      << "// Element I, counted from 1, of an array of N elements; an index outside it does not compile.\n"
      << "template <int I, int N>\nconsteval int at() {\n"
      << "    static_assert(I >= 1 && I <= N, \"mechanism index outside its array\");\n    return I - "
         "1;\n}\n\n"
      << "}  // namespace\n\n"
      << "#define X(i) X_[at<(i), mechcap::SPECIES>()]\n"
      << "#define RK(i) RK_[at<(i), mechcap::REACTIONS>()]\n"
      << "#define RATE(i) RATE_[at<(i), mechcap::REACTIONS>()]\n"
      << "#define COEF(i) COEF_[at<(i), mechcap::COEFS>()]\n"
      << "#define XA(i) XA_[at<(i), kNact>()]\n"
      << "#define XS(i) XS_[at<(i), kNss>()]\n"
      << "#define OUT(i) OUT_[at<(i), kNact>()]\n\n";

    // CONSTR
    const bool constrX = mentions(c.constr, "X(");
    o << signature("CONSTR", constrX, false, false, mentions(c.constr, "COEF("), false, false, false);
    if (c.constr.empty())
        o << " {}\n\n";
    else
        o << " {\n";
    for (const CodeLine& l : c.constr) codeLine(o, l);
    if (!c.constr.empty()) o << "}\n\n";

    // DIFN1, the continuation of the derivative section
    const bool inside = splitInsideSum(c);
    if (c.split > 0) {
        // DIFN1 receives only these arrays and perhaps S. A derivative term that read X, RK or a
        // local variable of DIFUN would not compile once it fell beyond the split.
        o << "namespace {\n\n// The derivatives from the " << c.split + 1 << "th term on"
          << (inside ? "; S is the running sum DIFUN began" : "") << ".\n"
          << "void DIFN1(" << (inside ? "float S, " : "") << "[[maybe_unused]] float* RATE_,\n"
          << "           [[maybe_unused]] float* COEF_, float* OUT_, [[maybe_unused]] float* XA_) {\n";
        derivatives(o, c, true);
        o << "}\n\n}  // namespace\n\n";
    }

    // DIFUN
    const bool difX = mentions(c.rates, "X(") || mentions(c.steady, "X(");
    const bool difRK = mentions(c.rates, "RK(") || mentions(c.steady, "RK(");
    // X_ and RK_ are named only when the rate or steady-state statements use them. The derivative
    // sums are not searched for them, so terms there must not rely on either.
    o << signature("DIFUN", difX, difRK, !c.rates.empty(), true, true, true, c.nss > 0) << " {\n";
    o << "    // Reaction rates in reaction order; a steady-state reactant is left out until it is known.\n";
    for (const CodeLine& l : c.rates) codeLine(o, l);
    // This order matters: the steady-state section completes rates that the first section left
    // unfinished, and the derivative sums read the finished ones.
    if (!c.steady.empty()) {
        o << "    // Steady-state species, each once the rates that form it are final, then its loss "
             "rates.\n";
        for (const CodeLine& l : c.steady) codeLine(o, l);
    }
    o << "    // Derivatives of the active species: dilution, one loss per reactant, the products.\n";
    derivatives(o, c, false);
    // Called last, when S has its value. DIFN1 then writes the remaining elements of OUT.
    if (c.split > 0) o << "    DIFN1(" << (inside ? "S, " : "") << "RATE_, COEF_, OUT_, XA_);\n";
    o << "}\n\n";

    // BLDUP
    o << "#undef OUT\n#define OUT(i) OUT_[at<(i), kNbld>()]\n\n";
    // From here OUT is checked against the number of buildup species instead of the active ones.
    // The old macro has to be undefined first, as a macro may not be redefined with a different
    // body.
    o << signature("BLDUP", false, false, c.nbld > 0 && mentions(c.bldup, "RATE("),
                   mentions(c.bldup, "COEF("), c.nbld > 0, false, false)
      << (c.bldup.empty() ? " {}\n\n" : " {\n");
    for (const Sum& s : c.bldup) statement(o, s.lhs, s.terms, s.comment);
    if (!c.bldup.empty()) o << "}\n\n";

    o << signature("PEDERV", false, false, false, false, false, false, false) << " {}\n\n";
    o << signature("SXTRA", false, false, false, false, false, false, false) << " {}\n\n";
    // Routines that use the index macros must be emitted above this point.
    o << "#undef X\n#undef RK\n#undef RATE\n#undef COEF\n#undef XA\n#undef XS\n#undef OUT\n\n";

    // The counts and indices the model loader checks.
    std::vector<int> targets, types, refs;
    for (const SetOut& s : c.sets) targets.push_back(s.target);
    for (const ReactionOut& r : c.reactions) {
        types.push_back(r.type);
        // Both lists have one entry per reaction, in the same order. The index is kept only for
        // these four types and is 0 for the others; the model file still gets rpidx for every
        // reaction.
        refs.push_back(r.type == 0 || r.type == 1 || r.type == 7 || r.type == 8 ? r.rpidx : 0);
    }
    o << "namespace {\n\n"
      << array("kConstantSpeciesRead", c.constantSpeciesRead) << array("kPhotolysisTargets", targets)
      << array("kPhotolysisFactorsRead", c.photolysisFactorsRead)
      << array("kYieldCoefficientsRead", c.yieldCoefficientsRead)
      << array("kDerivedCoefficients", c.derivedCoefficients) << array("kDerivedSpecies", c.derivedSpecies)
      << array("kRateTypes", types) << array("kRateRefs", refs);
    // The iteration matrix's pattern and column groups, flattened: offsets (from 0) into the lists.
    const ColumnGroups cg = columnGroups(c);
    // The start lists begin with 0 and have one entry more than there are lists. Rows {1,3} and
    // {2} flatten to 1,3,2 with starts 0,2,3, so column 2 runs from position 2 to before 3. An
    // empty list repeats the previous start.
    std::vector<int> rowStart{0}, rows, groupStart{0}, groupColumns;
    for (const std::vector<int>& r : cg.rows) {
        rows.insert(rows.end(), r.begin(), r.end());
        rowStart.push_back(static_cast<int>(rows.size()));
    }
    for (const std::vector<int>& g : cg.groups) {
        groupColumns.insert(groupColumns.end(), g.begin(), g.end());
        groupStart.push_back(static_cast<int>(groupColumns.size()));
    }
    o << "// The iteration matrix: the derivatives each column reaches (column j's from kColumnRowStart[j - 1] to\n"
      << "// before kColumnRowStart[j]) and the groups of columns that reach no common derivative (group g from\n"
      << "// kGroupStart[g - 1] to before kGroupStart[g]); the last group is the last column alone.\n"
      << array("kColumnRowStart", rowStart) << array("kColumnRows", rows) << array("kGroupStart", groupStart)
      << array("kGroupColumns", groupColumns) << "\n}  // namespace\n\n";
    // Designated initializers must follow the order in which the struct declares its members, so a
    // new entry has to go in at the matching place.
    o << "const CompiledMechanism& compiledMechanism() {\n"
      << "    static const CompiledMechanism m{\n"
      << "        .model = \"" << c.model << "\",\n"
      << "        .description = \"" << descriptionName << "\",\n"
      << "        .nspec = " << c.nspec << ",\n        .nconst = " << c.nconst
      << ",\n        .nbld = " << c.nbld << ",\n        .noth = " << c.noth << ",\n        .nact = " << c.nact
      << ",\n        .nss = " << c.nss << ",\n        .nrxn = " << c.reactions.size()
      << ",\n        .ncoef = " << c.ncoef << ",\n        .icfirst = " << c.icfirst
      << ",\n        .iclast = " << c.iclast << ",\n        .nphotk = " << c.sets.size()
      << ",\n        .idil = " << c.idil << ",\n        .itemp = " << c.itemp << ",\n        .im = " << c.im
      << ",\n        .ncode = " << c.ncode << ",\n        .highestCoefRead = " << c.highestCoefRead << ",\n"
      << "        .constantSpeciesRead = kConstantSpeciesRead,\n"
      << "        .photolysisTargets = kPhotolysisTargets,\n"
      << "        .photolysisFactorsRead = kPhotolysisFactorsRead,\n"
      << "        .yieldCoefficientsRead = kYieldCoefficientsRead,\n"
      << "        .derivedCoefficients = kDerivedCoefficients,\n"
      << "        .derivedSpecies = kDerivedSpecies,\n"
      << "        .rateTypes = kRateTypes,\n"
      << "        .rateRefs = kRateRefs,\n"
      << "        .columnRowStart = kColumnRowStart,\n"
      << "        .columnRows = kColumnRows,\n"
      << "        .groupStart = kGroupStart,\n"
      << "        .groupColumns = kGroupColumns,\n"
      << "    };\n    return m;\n}\n\n}  // namespace kivo\n";
    return o.str();
}

std::string emitMain(const Compiled& c, const std::string& descriptionName, bool test) {
    std::ostringstream o;
    o << "// Main program of model " << c.model << ", generated by mechgen from " << descriptionName << ".\n";
    if (test) {
        o << "// A test program: KIVO_TEST_CLOCK=\"MM/DD/YYYY HH:MM:SS\" fixes the clock and the date, so "
             "that\n"
          << "// listings and stored files are the same byte for byte from run to run.\n"
          << "#include <cstdio>\n#include <cstdlib>\n\n";
    }
    o << "#include \"driver/driver.hpp\"\n#include \"input/stop.hpp\"\n#include \"input/text.hpp\"\n"
      << "#include \"platform/platform.hpp\"\n\n";
    if (test) {
        // With the variable unset the real clock stays in use. The final %c catches trailing text:
        // a well-formed value converts exactly 6 items, one with an extra character converts 7 and
        // is refused, as is a shorter one.
        o << "namespace {\n\nvoid fixTestClock() {\n"
          << "    const char* v = std::getenv(\"KIVO_TEST_CLOCK\");\n"
          << "    if (v == nullptr) return;\n"
          << "    kivo::platform::Date d;\n    kivo::platform::TimeOfDay t;\n    char end = 0;\n"
          << "    if (std::sscanf(v, \"%2d/%2d/%4d %2d:%2d:%2d%c\", &d.month, &d.day, &d.year, &t.hours, "
             "&t.minutes,\n"
          << "                    &t.seconds, &end) != 6)\n"
          << "        kivo::internalFault(\"KIVO_TEST_CLOCK must be MM/DD/YYYY HH:MM:SS\");\n"
          << "    kivo::platform::fixClockForTest(d, t);\n}\n\n}  // namespace\n\n";
    }
    o << "int main(int argc, char** argv) {\n"
      << "    kivo::platform::setCommandTail(argc, argv);\n"
      << "    return kivo::runProgram([] {\n";
    // The clock is fixed inside the function given to runProgram and before INTMAIN, so INTMAIN
    // runs entirely on the fixed time.
    if (test) o << "        fixTestClock();\n";
    o << "        kivo::INTMAIN(kivo::Text<16>(\"" << c.model << "\"));\n"
      << "    });\n}\n";
    return o.str();
}

// Builds the model file as fixed-column records in Fortran format notation. The records carry no
// section names, so their order and the counts at the top are what tell the sections apart; a
// change to either must be matched by the reader.
std::string emitModelFile(const Compiled& c) {
    using kivo::Text;
    using kivo::fmt::format;
    using kivo::fmt::OutList;
    std::vector<std::string> lines;
    auto put = [&](const std::vector<std::string>& v) { lines.insert(lines.end(), v.begin(), v.end()); };
    auto f = [](double v) { return static_cast<float>(v); };

    const int nrxn = static_cast<int>(c.reactions.size());
    const int nphotk = static_cast<int>(c.sets.size());
    const int nvtc = static_cast<int>(c.tableCoefIndex.size());
    // Table temperatures count as 0 when no coefficient uses them, because the table records below
    // are then left out as well.
    const int nvtt = nvtc > 0 ? static_cast<int>(c.tableTemps.size()) : 0;
    put(format("(A8)", OutList(Text<8>("MV:4/89 "))));
    put(format("(A80)", OutList(Text<80>(c.title))));
    put(format("(12I6)",
               OutList(c.nspec, c.nact, c.nconst, c.nbld, c.noth, nrxn, c.ncoef, c.icfirst, c.iclast, nphotk,
                       static_cast<int>(c.rparm.size()), static_cast<int>(c.itab.size()))));
    put(format("(2F10.3,3I6)", OutList(f(c.defaultTemperature), f(c.tref), c.ncode, nvtt, nvtc)));
    put(format("(11I6)", OutList(0, 0, c.idil, c.itemp, c.igrowq, 0, 0, 0, c.igrowr, c.indva, c.im)));

    // Species: the constant ones with their concentrations, then the names of all others.
    std::vector<Text<16>> names;
    for (const SpeciesOut& s : c.species) names.emplace_back(s.name);
    // Relies on the constant species being the first nconst entries of c.species. They are written
    // as name and value pairs, two to a line, and the loop below continues with the names of the
    // rest.
    OutList constants;
    for (std::size_t i = 0; i < static_cast<std::size_t>(c.nconst); ++i) {
        constants.add(names[i]);
        constants.add(f(c.species[i].init));
    }
    if (c.nconst > 0) put(format("(A16,1P,E14.6,2X,A16,E14.6)", constants));
    OutList others;
    for (std::size_t i = static_cast<std::size_t>(c.nconst); i < names.size(); ++i) others.add(names[i]);
    put(format("(5A16)", others));

    // Coefficients: named ones with defaults, constant ones, the temperature table.
    std::vector<Text<8>> coefNames;
    for (const CoefOut& k : c.coefs) coefNames.emplace_back(k.name);
    OutList named;
    for (std::size_t i = 0; i < c.coefs.size(); ++i) {
        named.add(coefNames[i]);
        named.add(f(c.coefs[i].def));
    }
    if (c.ncoef > 0) put(format("(3(A8,1P,E14.6,4X))", named));
    OutList consts;
    for (double v : c.constValues) consts.add(f(v));
    if (!c.constValues.empty()) put(format("(1P,6E13.6)", consts));
    // Temperatures first, then the indices of the coefficients, then the value rows, each row
    // starting on a new line.
    if (nvtc > 0) {
        OutList tt, itv;
        for (double t : c.tableTemps) tt.add(f(t));
        for (int k : c.tableCoefIndex) itv.add(k);
        put(format("(1P,6E13.6)", tt));
        put(format("(16I5)", itv));
        for (const std::vector<double>& row : c.tableValues) {
            OutList r;
            for (double v : row) r.add(f(v));
            put(format("(1P,6E13.6)", r));
        }
    }

    // Photolysis sets.
    std::vector<Text<8>> setNames;
    for (const SetOut& s : c.sets) setNames.emplace_back(s.name);
    for (std::size_t i = 0; i < c.sets.size(); ++i) {
        const SetOut& s = c.sets[i];
        // Each set is a record with coefficient index and name, a record with the number of
        // points, then the wavelength and value pairs. Six numbers fit on a line, so 7 points (14
        // numbers) take 3 lines.
        put(format("(I5,2X,A8)", OutList(s.target, setNames[i])));
        put(format("(16I5)", OutList(static_cast<int>(s.points.size()))));
        OutList pairs;
        for (const PhotPoint& p : s.points) {
            pairs.add(f(p.wavelength));
            pairs.add(f(p.value));
        }
        put(format("(1P,6E13.6)", pairs));
    }

    // Rate tables.
    OutList rparm, rpidx, rtype, itab;
    for (float v : c.rparm) rparm.add(v);
    for (const ReactionOut& r : c.reactions) {
        rpidx.add(r.rpidx);
        rtype.add(r.type);
    }
    for (std::int16_t v : c.itab) itab.add(v);
    // Parameters, then one index and one type per reaction, then the integer table, which is
    // skipped when empty.
    put(format("(1P,6E13.6)", rparm));
    put(format("(16I5)", rpidx));
    put(format("(16I5)", rtype));
    if (!c.itab.empty()) put(format("(16I5)", itab));

    // Reactions: label, constant and text lines.
    for (const ReactionOut& r : c.reactions) {
        const Text<4> label(r.label);
        // Each text line is preceded by a record with its length and a flag that is true on the
        // last one, so two text lines give four file lines. Label and rate constant go out only
        // with the first, so a reaction needs at least one text line to appear here.
        for (std::size_t k = 0; k < r.text.size(); ++k) {
            const bool last = k + 1 == r.text.size();
            const int n = static_cast<int>(r.text[k].size());
            if (k == 0)
                put(format("(A4,E14.6,I5,2X,L1,/,A)", OutList(label, r.rk, n, last, r.text[k])));
            else
                put(format("(2X,I5,2X,L1,/,A)", OutList(n, last, r.text[k])));
        }
    }
    // Every line, the last one included, ends in CR LF. The string already holds these bytes, so
    // it must be written in binary mode where text mode would translate line ends.
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

}  // namespace mechgen
