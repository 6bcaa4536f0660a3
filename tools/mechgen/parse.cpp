// Reads a mechanism description line by line into a Description, reporting errors by line.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "description.hpp"
#include "lexer.hpp"

namespace mechgen {
namespace {

// Turns the text of a description into a Description, one line at a time. Parser::run strips
// comments and blanks, then hands the line either to statement, which picks a keyword handler or
// reaction, or, while an inline photolysis table is open, to inlineData. Handlers append
// declarations to d_ and report faults through err, which also marks the line so that run can
// record its names as unread. UNITS takes effect from its line on, so the order of lines matters
// for rate forms. Names are stored as written, without being looked up here.
std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> w;
    for (std::string t; in >> t;) w.push_back(t);
    return w;
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// " (keywords are upper case: FIX)" when the word is one of the keywords written in another case.
std::string caseHint(const std::string& word, std::initializer_list<const char*> keys) {
    const std::string u = upper(word);
    if (u == word) return {};
    for (const char* k : keys)
        if (u == k) return std::string(" (keywords are upper case: ") + k + ")";
    return {};
}

// The range is tested along with wholeness, so with the bounds used here a value that passes can
// be cast to int: 2.5 fails on the floor, and a number read as infinite fails on the upper bound.
bool whole(double v, double lo, double hi) { return v >= lo && v <= hi && v == std::floor(v); }

// The names and labels a line mentions: its runs of letters, digits and "_".
std::vector<std::string> nameTokens(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            cur += c;
        } else if (!cur.empty()) {
            out.push_back(cur);
            cur.clear();
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// Keeps the final slash so that a file name can be appended directly: "mech/a.txt" gives "mech/",
// and "a.txt" gives an empty string, meaning the current directory.
std::string dirOf(const std::string& path) {
    const auto p = path.find_last_of('/');
    return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

class Parser {
public:
    Parser(const std::string& path, Diagnostics& diag) : diag_(diag) { d_.file = path; }

    Description run() {
        std::ifstream in(d_.file);
        if (!in) {
            diag_.error(d_.file, 0, "cannot open the description");
            return d_;
        }
        d_.opened = true;
        std::string raw;
        for (int no = 1; std::getline(in, raw); ++no) {
            line_ = no;
            // trim leaves a carriage return in place; without this step a blank CR LF line would
            // not count as empty, and the comparison with "END" in inlineData would fail.
            if (!raw.empty() && raw.back() == '\r') raw.pop_back();
            // A "#" ends the line wherever it stands, in a title too.
            const auto hash = raw.find('#');
            const std::string text = trim(hash == std::string::npos ? raw : raw.substr(0, hash));
            if (text.empty()) continue;
            lineFailed_ = false;
            // An open inline table takes the line before any keyword is looked at; blank and
            // comment lines have already been dropped, so they may stand between data points.
            if (inlineSet_ != nullptr) {
                inlineData(text);
                continue;
            }
            statement(text);
            // What an unreadable line would have declared is unknown: later uses of its names are
            // not reported as errors of their own.
            if (lineFailed_)
                for (const std::string& n : nameTokens(text)) d_.unread.insert(n);
        }
        // The line number is passed explicitly because line_ now stands at the end of the file,
        // while the fault belongs to the PHOTOLYSIS line that opened the table.
        if (inlineSet_ != nullptr)
            err("PHOTOLYSIS " + inlineSet_->name + " DATA has no END line", inlineLine_);
        if (d_.model.empty()) err("no MODEL line", 0);
        return d_;
    }

private:
    // Called without a line, it reports the current one and marks it as failed; with an explicit
    // line, 0 standing for the whole file, the mark is left alone. Handlers that return void can
    // leave with "return err(...)".
    void err(const std::string& text, int line = -1) {
        if (line < 0) lineFailed_ = true;
        diag_.error(d_.file, line < 0 ? line_ : line, text);
    }

    // Keeps both the value, for checks, and the text with exponent letter E: 0.266D+02 is stored
    // as 26.6 and "0.266E+02". On failure the error is already reported, so a caller need not add
    // one.
    bool number(const std::string& s, Number& n, const std::string& what) {
        if (!parseNumber(s, n.value)) {
            err(what + ": \"" + s + "\" is not a number");
            return false;
        }
        n.text = numberText(s);
        return true;
    }

    void statement(const std::string& text) {
        const std::vector<std::string> w = words(text);
        const std::string& key = w[0];
        // "!" has no meaning in a description but in a title.
        if (key != "TITLE" && text.find('!') != std::string::npos)
            return err("a comment begins with \"#\" in a description (\"!\" is the comment mark of a run input)");
        // The order of these tests matters. A one-word label before a colon is tried before the
        // case check, so "model: A = B : FIX 1" is a reaction labelled model, while "model X" gets
        // the advice to write MODEL. The word count keeps a title such as "TITLE Case A: summer"
        // out of this branch.
        const std::size_t colon = text.find(':');
        if (colon != std::string::npos && words(text.substr(0, colon)).size() == 1 && !isKeyword(key)) {
            reaction(text, colon);
            return;
        }
        if (!isKeyword(key) && isKeyword(upper(key)))
            return err("keywords are upper case: write " + upper(key) + ", not " + key);
        if (key == "MODEL") {
            if (w.size() != 2) return err("MODEL takes one name");
            d_.model = w[1];
            d_.modelLine = line_;
        } else if (key == "TITLE") {
            // text is trimmed and starts with the key, so dropping its five letters leaves the
            // title with its inner spacing intact, which joining w again would lose.
            d_.title = trim(text.substr(5));
            d_.titleLine = line_;
        } else if (key == "TEMPERATURE" || key == "TREF") {
            Number n;
            if (w.size() != 2) return err(key + " takes one temperature (K)");
            if (!number(w[1], n, key)) return;
            // Both ends are checked: zero and below here, and next from 999999.9995 up, where
            // rounding to three decimals would give 1000000.000, eleven characters in a field of
            // ten.
            if (n.value <= 0.0) return err(key + " must be positive");
            // The model file holds it as F10.3.
            if (n.value >= 999999.9995) return err(key + " " + n.text + " is more than the model file holds (999999.999)");
            (key == "TREF" ? d_.tref : d_.defaultTemperature) = n.value;
        } else if (key == "UNITS") {
            if (w.size() != 2 || (w[1] != "PPM-MIN" && w[1] != "CGS"))
                return err("UNITS is PPM-MIN or CGS" + (w.size() == 2 ? caseHint(w[1], {"PPM-MIN", "CGS"}) : ""));
            // Applies to the reactions that follow: each rate form copies cgs_ when it is read, so
            // a later UNITS line leaves earlier reactions as they were. Without a UNITS line
            // PPM-MIN holds.
            cgs_ = w[1] == "CGS";
        } else if (key == "SPLIT") {
            Number n;
            if (w.size() != 2 || !number(w[1], n, "SPLIT"))
                return err("SPLIT takes a count of derivative terms");
            // The bound of one million also keeps the cast to int in range.
            if (!whole(n.value, 1.0, 1.0e6)) return err("SPLIT takes a positive whole count");
            d_.split = static_cast<int>(n.value);
        } else if (key == "CONSTANT") {
            if (w.size() != 3) return err("CONSTANT takes a species name and its initial concentration");
            Number n;
            if (!number(w[2], n, "CONSTANT " + w[1])) return;
            d_.species.push_back({w[1], SpeciesClass::Constant, n.value, line_});
        } else if (key == "BUILDUP" || key == "OTHER" || key == "ACTIVE" || key == "STEADY") {
            const SpeciesClass c = key == "BUILDUP"  ? SpeciesClass::Buildup
                                   : key == "OTHER"  ? SpeciesClass::Other
                                   : key == "ACTIVE" ? SpeciesClass::Active
                                                     : SpeciesClass::Steady;
            if (w.size() < 2) return err(key + " needs at least one species name");
            for (std::size_t i = 1; i < w.size(); ++i) d_.species.push_back({w[i], c, 0.0, line_});
        } else if (key == "THIRDBODY") {
            if (w.size() != 2) return err("THIRDBODY takes one constant species");
            d_.thirdBody = w[1];
            d_.thirdBodyLine = line_;
        } else if (key == "COEF") {
            coef(w);
        } else if (key == "DERIVED") {
            if (w.size() < 2) return err("DERIVED needs at least one coefficient name");
            for (std::size_t i = 1; i < w.size(); ++i)
                d_.coefs.push_back({w[i], 0.0, CoefRole::Derived, line_});
        } else if (key == "ALOFT") {
            if (aloftLine_ != 0) return err("ALOFT given twice");
            if (w.size() < 2) return err("ALOFT names one coefficient per active species");
            aloftLine_ = line_;
            for (std::size_t i = 1; i < w.size(); ++i) d_.coefs.push_back({w[i], 0.0, CoefRole::Aloft, line_});
        } else if (key == "CONST") {
            if (w.size() != 3) return err("CONST takes a name and a value");
            Number n;
            if (!number(w[2], n, "CONST " + w[1])) return;
            d_.consts.push_back({w[1], n.text, n.value, line_});
        } else if (key == "PHOTOLYSIS") {
            photolysis(w);
        } else if (key == "TEMPS") {
            if (!d_.tableTemps.empty()) return err("TEMPS given twice");
            if (w.size() < 2) return err("TEMPS needs at least one temperature");
            d_.tableTempsLine = line_;
            for (std::size_t i = 1; i < w.size(); ++i) {
                Number n;
                if (number(w[i], n, "TEMPS")) d_.tableTemps.push_back(n.value);
            }
        } else if (key == "TCOEF") {
            if (w.size() < 3) return err("TCOEF takes a coefficient and one value per table temperature");
            TableCoefDecl t{w[1], {}, line_};
            for (std::size_t i = 2; i < w.size(); ++i) {
                Number n;
                if (number(w[i], n, "TCOEF " + w[1])) t.values.push_back(n.value);
            }
            // Stored even when some values were refused, leaving the list short; in that case the
            // line counts as failed and run adds its names to unread.
            d_.tableCoefs.push_back(t);
        } else if (key == "LET") {
            let(text.substr(3));
        } else {
            err("unknown line: it is neither a keyword line nor a reaction (\"LABEL: equation : rate\")");
        }
    }

    // A new keyword belongs both here and in statement: listed here alone it ends as an unknown
    // line, and handled there alone it would lose the case advice, and a colon after it could turn
    // the line into a reaction.
    static bool isKeyword(const std::string& k) {
        static const char* const keys[] = {"MODEL",      "TITLE",     "TEMPERATURE", "TREF",    "UNITS",
                                           "SPLIT",      "CONSTANT",  "BUILDUP",     "OTHER",   "ACTIVE",
                                           "STEADY",     "THIRDBODY", "COEF",        "DERIVED", "CONST",
                                           "PHOTOLYSIS", "TEMPS",     "TCOEF",       "LET",     "ALOFT"};
        for (const char* key : keys)
            if (k == key) return true;
        return false;
    }

    void coef(const std::vector<std::string>& w) {
        if (w.size() != 3 && w.size() != 4) return err("COEF takes a name, a default and an optional role");
        Number n;
        if (!number(w[2], n, "COEF " + w[1])) return;
        CoefRole role = CoefRole::None;
        if (w.size() == 4) {
            if (w[3] == "DILUTION")
                role = CoefRole::Dilution;
            else if (w[3] == "SSLOSS")
                role = CoefRole::SsLoss;
            else if (w[3] == "TEMPERATURE")
                role = CoefRole::Temperature;
            else if (w[3] == "LIGHT")
                role = CoefRole::Light;
            else if (w[3] == "GROWTH")
                role = CoefRole::Growth;
            else if (w[3] == "GROWTHRATE")
                role = CoefRole::GrowthRate;
            else
                return err("COEF role \"" + w[3] +
                           "\" is not DILUTION, SSLOSS, TEMPERATURE, LIGHT, GROWTH or GROWTHRATE" +
                           caseHint(w[3], {"DILUTION", "SSLOSS", "TEMPERATURE", "LIGHT", "GROWTH", "GROWTHRATE"}));
        }
        d_.coefs.push_back({w[1], n.value, role, line_});
    }

    // FILE needs a path as fifth word and DATA must be the last of four; the length test comes
    // first so that w[3] exists when it is compared. The set's coefficient is declared by the same
    // line, with value 0.0.
    void photolysis(const std::vector<std::string>& w) {
        if (w.size() < 4 || (w[3] == "FILE" && w.size() != 5) || (w[3] == "DATA" && w.size() != 4) ||
            (w[3] != "FILE" && w[3] != "DATA"))
            return err("PHOTOLYSIS takes a set name, its coefficient and FILE <path> or DATA");
        d_.coefs.push_back({w[2], 0.0, CoefRole::PhotTarget, line_});
        d_.sets.push_back({w[1], w[2], w[3] == "FILE" ? w[4] : std::string(), {}, line_});
        if (w[3] == "DATA") {
            // The pointer stays valid because, while it is set, run sends each line to inlineData,
            // which adds points to this set but no new set that could move the vector's storage.
            inlineSet_ = &d_.sets.back();
            inlineLine_ = line_;
        } else {
            readDataFile(d_.sets.back());
        }
    }

    void inlineData(const std::string& text) {
        if (text == "END") {
            inlineSet_ = nullptr;
            return;
        }
        const std::vector<std::string> w = words(text);
        PhotPoint p;
        if (w.size() != 2 || !parseNumber(w[0], p.wavelength) || !parseNumber(w[1], p.value)) {
            // For data lines run skips its own step of recording unread names, so the set is
            // marked here.
            d_.unread.insert(inlineSet_->name);
            return err("photolysis data line must be a wavelength (micrometres) and a value (cm2)");
        }
        inlineSet_->points.push_back(p);
    }

    // A path is taken relative to the description's directory, not the working directory:
    // "mech/a.txt" naming "o3.dat" opens "mech/o3.dat". Reading stops at the first bad line, whose
    // number goes into the message text, since err itself reports the PHOTOLYSIS line.
    void readDataFile(PhotSetDecl& set) {
        const std::string path = dirOf(d_.file) + set.file;
        std::ifstream in(path);
        if (!in) {
            // The name is added whole: run's own pass splits at characters such as "-", so a set
            // called "A-1" would otherwise be recorded just as "A" and "1".
            d_.unread.insert(set.name);
            return err("cannot open photolysis data file " + path);
        }
        // Listed once opened, so that the generator can name it in the dependency file.
        d_.dataFiles.push_back(path);
        std::string raw;
        for (int no = 1; std::getline(in, raw); ++no) {
            const auto hash = raw.find('#');
            // Splitting at white space also drops the carriage return of a CR LF file, so it is
            // not removed separately as in run.
            const std::vector<std::string> w = words(hash == std::string::npos ? raw : raw.substr(0, hash));
            if (w.empty()) continue;
            PhotPoint p;
            if (w.size() != 2 || !parseNumber(w[0], p.wavelength) || !parseNumber(w[1], p.value)) {
                err(path + " line " + std::to_string(no) +
                    ": expected a wavelength (micrometres) and a value (cm2)");
                d_.unread.insert(set.name);
                return;
            }
            set.points.push_back(p);
        }
    }

    // LABEL: reactants = products : rate
    void reaction(const std::string& text, std::size_t colon) {
        ReactionDecl r;
        r.line = line_;
        r.label = trim(text.substr(0, colon));
        const std::string rest = text.substr(colon + 1);
        // The label's colon is already behind, so exactly one more must follow, between equation
        // and rate.
        const std::size_t colon2 = rest.find(':');
        if (colon2 == std::string::npos || rest.find(':', colon2 + 1) != std::string::npos)
            return err("reaction " + r.label + ": expected \"LABEL: equation : rate\"");
        const std::string eq = trim(rest.substr(0, colon2));
        const std::string rate = trim(rest.substr(colon2 + 1));
        const std::size_t eqs = eq.find('=');
        if (eqs == std::string::npos || eq.find('=', eqs + 1) != std::string::npos)
            return err("reaction " + r.label + ": the equation needs exactly one \"=\"");
        // Each part fills its share of r, and && stops at the first that fails, so a faulty
        // reaction gives one message and is then dropped as a whole.
        bool ok = reactants(eq.substr(0, eqs), r) && products(eq.substr(eqs + 1), r) && rateForm(rate, r);
        if (!ok) return;
        r.text = equationText(r);
        d_.reactions.push_back(std::move(r));
    }

    // Reads names with an optional count, joined by "+". An empty side is accepted and leaves the
    // list empty; a "+" at the end is refused, since no name follows it. "2NO" and "2 NO" give the
    // same two tokens, thus count 2.
    bool reactants(const std::string& side, ReactionDecl& r) {
        std::vector<Token> t;
        std::string bad;
        if (!tokenize(side, t, bad)) {
            err("reaction " + r.label + ": unexpected \"" + bad + "\" among the reactants");
            return false;
        }
        std::size_t i = 0;
        while (i < t.size()) {
            Reactant re;
            if (t[i].kind == TokenKind::Number) {
                double v = 0;
                parseNumber(t[i].text, v);
                if (!whole(v, 1.0, 9.0)) {
                    err("reaction " + r.label + ": a reactant count must be a whole number from 1 to 9");
                    return false;
                }
                re.count = static_cast<int>(v);
                ++i;
            }
            if (i >= t.size() || t[i].kind != TokenKind::Name) {
                err("reaction " + r.label + ": a reactant name is missing");
                return false;
            }
            re.name = t[i++].text;
            r.reactants.push_back(re);
            if (i < t.size()) {
                if (t[i].kind != TokenKind::Plus || i + 1 == t.size()) {
                    err("reaction " + r.label + ": reactants are joined by \"+\"");
                    return false;
                }
                ++i;
            }
        }
        return true;
    }

    // Reads terms of an optional number or coefficient, an optional "*" and a species, joined by
    // "+" or "-". For "0.5 A - B + C1*D" it stores a yield of 0.5 for A, -1 for B and the
    // coefficient C1 for D.
    bool products(const std::string& side, ReactionDecl& r) {
        std::vector<Token> t;
        std::string bad;
        if (!tokenize(side, t, bad)) {
            err("reaction " + r.label + ": unexpected \"" + bad + "\" among the products");
            return false;
        }
        std::size_t i = 0;
        bool negative = false;
        if (!t.empty() && t[0].kind == TokenKind::Minus) {
            negative = true;
            ++i;
        }
        while (i < t.size()) {
            Product p;
            if (t[i].kind == TokenKind::Number) {
                p.plain = false;
                p.numeric = true;
                number(t[i].text, p.yield, "reaction " + r.label);
                ++i;
            } else if (t[i].kind == TokenKind::Name && i + 1 < t.size() &&
                       (t[i + 1].kind == TokenKind::Name || t[i + 1].kind == TokenKind::Star)) {
                // Two names in a row, or a name before "*", make the first a coefficient; a name
                // followed by "+", "-" or the end is the species itself.
                p.plain = false;
                p.yieldCoef = t[i++].text;
            }
            if (i < t.size() && t[i].kind == TokenKind::Star) ++i;
            if (i >= t.size() || t[i].kind != TokenKind::Name) {
                err("reaction " + r.label + ": a product name is missing");
                return false;
            }
            p.species = t[i++].text;
            if (negative) {
                if (!p.yieldCoef.empty()) {
                    err("reaction " + r.label +
                        ": a yield coefficient cannot be subtracted; give it a negative "
                        "value instead");
                    return false;
                }
                // A bare species has no number to negate, so it is given an explicit 1 first; "-
                // B" ends with value -1 and text "-1".
                if (p.plain) {
                    p.plain = false;
                    p.numeric = true;
                    p.yield = {"1", 1.0};
                }
                p.yield.value = -p.yield.value;
                p.yield.text = "-" + p.yield.text;
            }
            // A written yield of 1 counts as plain, so "1.0 A" is treated as "A". The test comes
            // after the sign is applied, so "- 1.0 A" holds -1 by now and keeps its number.
            if (p.numeric && p.yield.value == 1.0) p.plain = true;
            r.products.push_back(p);
            negative = false;
            if (i < t.size()) {
                if ((t[i].kind != TokenKind::Plus && t[i].kind != TokenKind::Minus) || i + 1 == t.size()) {
                    err("reaction " + r.label + ": products are joined by \"+\" or \"-\"");
                    return false;
                }
                negative = t[i].kind == TokenKind::Minus;
                ++i;
            }
        }
        return true;
    }

    // Splits at "*": the first group is the form with its arguments, the rest are modifiers. "PHOT
    // S * A * B" gives ref S and the factors A and B; "FIX 3 * LIGHT S" gives the number 3 and
    // lightSet S. Numbers are taken from blank-separated words and not from tokens, so signed ones
    // such as -1.5 are accepted.
    bool rateForm(const std::string& text, ReactionDecl& r) {
        RateForm& f = r.rate;
        f.cgs = cgs_;
        std::vector<std::string> groups;
        std::size_t start = 0;
        // An empty piece between or after stars is kept as an empty group, so that the checks
        // below can report it.
        for (std::size_t p; (p = text.find('*', start)) != std::string::npos; start = p + 1)
            groups.push_back(trim(text.substr(start, p - start)));
        groups.push_back(trim(text.substr(start)));
        const std::string where = "reaction " + r.label + ": ";
        const std::vector<std::string> w = words(groups[0]);
        if (w.empty()) {
            err(where + "the rate form is missing");
            return false;
        }
        const std::string& k = w[0];
        // The counts exclude the keyword in w[0]. Numbers are appended in the order written, so a
        // number's place in f.numbers tells which parameter it is.
        auto nums = [&](std::size_t lo, std::size_t hi, const char* which) {
            if (w.size() - 1 < lo || w.size() - 1 > hi) {
                err(where + k + " takes " + which + "; " + std::to_string(w.size() - 1) +
                    (w.size() == 2 ? " number is" : " numbers are") + " given");
                return false;
            }
            for (std::size_t i = 1; i < w.size(); ++i) {
                Number n;
                if (!number(w[i], n, where + k)) return false;
                f.numbers.push_back(n);
            }
            return true;
        };
        auto oneName = [&]() {
            if (w.size() != 2) {
                err(where + k + " takes one name");
                return false;
            }
            f.ref = w[1];
            return true;
        };
        bool ok = true;
        if (k == "FIX") {
            f.kind = RateKind::Fix;
            ok = nums(1, 1, "one number, the rate constant");
        } else if (k == "ARR") {
            f.kind = RateKind::Arr;
            ok = cgs_ ? nums(2, 2, "A and E/R (K) under UNITS CGS")
                      : nums(2, 3, "A, EA (kcal/mol) and an optional B");
            // An ARR form outside CGS thus holds three numbers, "ARR 1.0 0.5" being stored as 1.0,
            // 0.5 and 0; under CGS it keeps two.
            if (ok && f.numbers.size() == 2 && !cgs_) f.numbers.push_back({"0", 0.0});
        } else if (k == "FALLOFF") {
            f.kind = RateKind::Falloff;
            if (cgs_) {
                err(where + "FALLOFF needs UNITS PPM-MIN");
                return false;
            }
            ok = nums(8, 8, "8 numbers: A0 EA0 B0 AINF EAINF BINF F N");
        } else if (k == "SAME") {
            f.kind = RateKind::Same;
            ok = oneName();
        } else if (k == "RATEOF") {
            f.kind = RateKind::RateOf;
            if (w.size() != 3) {
                err(where + "RATEOF takes a reaction label and a factor");
                return false;
            }
            f.ref = w[1];
            Number n;
            ok = number(w[2], n, where + "RATEOF");
            f.numbers.push_back(n);
        } else if (k == "TABLE") {
            f.kind = RateKind::Table;
            // The keyword plus whole pairs gives an odd word count of at least 3: "TABLE 280 R1
            // 300 R2" has 5. An even count means that half a pair is missing.
            if (w.size() < 3 || w.size() % 2 == 0) {
                err(where + "TABLE takes pairs of a temperature and a reaction label");
                return false;
            }
            for (std::size_t i = 1; i + 1 < w.size(); i += 2) {
                Number n;
                if (!number(w[i], n, where + "TABLE")) return false;
                f.table.push_back({n, w[i + 1]});
            }
        } else if (k == "PHOT") {
            f.kind = RateKind::Phot;
            ok = oneName();
        } else if (k == "COEF") {
            f.kind = RateKind::Coef;
            ok = oneName();
        } else {
            err(where + "unknown rate form \"" + k + "\" (FIX, ARR, FALLOFF, SAME, RATEOF, TABLE, PHOT, COEF)" +
                caseHint(k, {"FIX", "ARR", "FALLOFF", "SAME", "RATEOF", "TABLE", "PHOT", "COEF"}));
            return false;
        }
        if (!ok) return false;
        // What may follow depends on the form: PHOT accepts coefficient names, one per group, and
        // refuses LIGHT; the other forms accept one LIGHT and nothing else.
        for (std::size_t g = 1; g < groups.size(); ++g) {
            const std::vector<std::string> fw = words(groups[g]);
            if (fw.size() == 2 && fw[0] == "LIGHT") {
                if (f.kind == RateKind::Phot) {
                    err(where + "a photolysis rate is light-driven already; LIGHT is for thermal forms");
                    return false;
                }
                if (!f.lightSet.empty()) {
                    err(where + "LIGHT given twice");
                    return false;
                }
                f.lightSet = fw[1];
            } else if (fw.size() == 1 && f.kind == RateKind::Phot) {
                f.factors.push_back(fw[0]);
            } else {
                err(where + "after \"*\" comes LIGHT <set>, or a coefficient factor of a PHOT form" +
                    (fw.empty() ? std::string() : caseHint(fw[0], {"LIGHT"})));
                return false;
            }
        }
        return true;
    }

    void let(const std::string& body) {
        LetDecl l;
        l.line = line_;
        // Splits at the first "="; a second one lands in the expression and is refused there by
        // tokenize, which has no such token.
        const std::size_t eq = body.find('=');
        if (eq == std::string::npos) return err("LET needs \"target = expression\"");
        l.target = trim(body.substr(0, eq));
        std::vector<Token> t;
        std::string bad;
        if (l.target.empty() || words(l.target).size() != 1) return err("LET needs one target name");
        if (!tokenize(body.substr(eq + 1), t, bad)) return err("LET: unexpected \"" + bad + "\"");
        if (!classifyLet(t, l))
            return err("LET " + l.target +
                       ": the expression must be one of: c, A, A * c, A * B [* ...], "
                       "A + B [+ ...], c - A, A - [n] B [- [n] C ...], S + T * A (species), 0 (species)");
        d_.lets.push_back(l);
    }

    // Matches the expression against the statement kinds CONSTR knows.
    bool classifyLet(const std::vector<Token>& t, LetDecl& l) {
        auto kindsAre = [&](std::initializer_list<TokenKind> ks) {
            if (t.size() != ks.size()) return false;
            std::size_t i = 0;
            for (TokenKind k : ks)
                if (t[i++].kind != k) return false;
            return true;
        };
        auto num = [&](const Token& tok) {
            Number n;
            n.text = numberText(tok.text);
            parseNumber(tok.text, n.value);
            return n;
        };
        using K = TokenKind;
        // Signs are separate tokens, so a lone negative number such as -1 matches none of the
        // shapes tested here.
        if (kindsAre({K::Number})) {
            l.kind = LetKind::Constant;
            l.numbers.push_back(num(t[0]));
            return true;
        }
        if (kindsAre({K::Name})) {
            l.kind = LetKind::Copy;
            l.names.push_back(t[0].text);
            return true;
        }
        // The name comes first: "A * 0.5" matches, while "0.5 * A" fits no shape and is refused.
        if (kindsAre({K::Name, K::Star, K::Number})) {
            l.kind = LetKind::Fraction;
            l.names.push_back(t[0].text);
            l.numbers.push_back(num(t[2]));
            return true;
        }
        if (kindsAre({K::Number, K::Minus, K::Name})) {
            l.kind = LetKind::Complement;
            l.numbers.push_back(num(t[0]));
            l.names.push_back(t[2].text);
            return true;
        }
        // Tested before the chains below, which would refuse the mix of "+" and "*". The first
        // name must be the target, so the form adds to a running value: "LET S = S + T * A" stores
        // the names T and A.
        if (kindsAre({K::Name, K::Plus, K::Name, K::Star, K::Name})) {
            l.kind = LetKind::Increment;
            if (t[0].text != l.target) return false;
            l.names = {t[2].text, t[4].text};
            return true;
        }
        // A chain of names with one operator throughout has odd length and its names at even
        // positions. "A * B * C" is a Product of three names, "A * B + C" is refused, and a minus
        // falls through to the balance case.
        if (t.size() >= 3 && t.size() % 2 == 1 && t[0].kind == K::Name) {
            const K op = t[1].kind;
            if (op == K::Star || op == K::Plus) {
                for (std::size_t i = 0; i < t.size(); ++i)
                    if (t[i].kind != (i % 2 == 0 ? K::Name : op)) return false;
                l.kind = op == K::Star ? LetKind::Product : LetKind::Sum;
                for (std::size_t i = 0; i < t.size(); i += 2) l.names.push_back(t[i].text);
                return true;
            }
        }
        // Each subtracted name gets a weight, 1 when none is written, so names is one longer than
        // numbers: "A - 2 B - C" gives names A, B, C and numbers 2, 1, with numbers[i] belonging
        // to names[i + 1].
        if (t.size() >= 3 && t[0].kind == K::Name && t[1].kind == K::Minus) {
            l.kind = LetKind::Balance;
            l.names.push_back(t[0].text);
            std::size_t i = 1;
            while (i < t.size()) {
                if (t[i++].kind != K::Minus || i >= t.size()) return false;
                Number w{"1", 1.0};
                if (t[i].kind == K::Number) {
                    w = num(t[i++]);
                    if (!whole(w.value, 1.0, 1.0e6)) return false;
                }
                if (i >= t.size() || t[i].kind != K::Name) return false;
                l.names.push_back(t[i++].text);
                l.numbers.push_back(w);
            }
            return true;
        }
        return false;
    }

    // Rebuilds the equation from its parsed parts, so spacing is even whatever the input had: "A+B
    // = 0.5C - D + E1*F" gives "A + B = 0.5 C - 1 D + E1*F". With no reactants the text starts at
    // the "=".
    static std::string equationText(const ReactionDecl& r) {
        std::string s;
        for (const Reactant& re : r.reactants) {
            if (!s.empty()) s += " + ";
            if (re.count > 1) s += std::to_string(re.count) + " ";
            s += re.name;
        }
        s += s.empty() ? "=" : " =";
        bool first = true;
        for (const Product& p : r.products) {
            // The sign is printed as the joining mark, so the minus that products put at the front
            // of the yield text is cut off again by substr(1).
            const bool neg = p.numeric && p.yield.value < 0.0;
            s += first ? (neg ? " -" : "") : (neg ? " -" : " +");
            s += " ";
            if (p.numeric && !p.plain)
                s += (neg ? p.yield.text.substr(1) : p.yield.text) + " ";
            else if (!p.yieldCoef.empty())
                s += p.yieldCoef + "*";
            s += p.species;
            first = false;
        }
        return s;
    }

    Diagnostics& diag_;
    Description d_;
    int line_ = 0;
    bool cgs_ = false;
    // Set from a PHOTOLYSIS DATA line until its END, null otherwise.
    PhotSetDecl* inlineSet_ = nullptr;
    int inlineLine_ = 0;
    // 0 until an ALOFT line is met, as line numbers start at 1.
    int aloftLine_ = 0;
    // Cleared by run before each line that has content, and set by err.
    bool lineFailed_ = false;
};

}  // namespace

// A fresh Parser per call, so no state passes from one description to the next.
Description readDescription(const std::string& path, Diagnostics& diag) { return Parser(path, diag).run(); }

}  // namespace mechgen
