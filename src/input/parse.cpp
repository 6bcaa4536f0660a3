// The tokeniser's scan and accessors over the program's one token table, and the converters.
#include "input/parse.hpp"

#include <algorithm>
#include <string>

#include "input/layout.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"

namespace kivo {

namespace {

// Splits a line into tokens held as positions, not characters, then hands them out as text or
// numbers. A scan through PARSE0 fills table_; the accessors look positions up there and fetch the
// characters from the text passed to them, so they need the same text again and see only the
// latest scan. The number accessors share two templates, which strip a leading # and pass the rest
// to INTV, INTV4 or REALV. Those right-justify it in 16 columns for a formatted read.
constexpr char kBlank = ' ';
constexpr char kTab = '\t';

TokenTable table_;
// True until a mode call or a scan has settled the delimiters; while it holds, the first scan
// installs the comma by itself.
bool firstUse_ = true;

// Position pos (from 1) of the text; a caller's text shorter than the length it gives reads as
// blank-padded, as every short line does.
char charAt(std::string_view text, int pos) {
    return pos >= 1 && static_cast<std::size_t>(pos) <= text.size() ? text[static_cast<std::size_t>(pos - 1)] : kBlank;
}

bool isBlankOrTab(char c) { return c == kBlank || c == kTab; }

// Only the first delimiterCount places are compared, so the unused rest of the set never matches.
// scan tests blanks and TABs earlier, so those two keep their own meaning even when listed here.
bool isDelimiter(char c) {
    for (int i = 1; i <= table_.delimiterCount; ++i) {
        if (table_.delimiters.at(i) == c) return true;
    }
    return false;
}

// lead and n together must fit in MAXDEL, which the callers ensure by capping n. With the comma as
// lead and the text ;/ the set becomes ,;/ and the count 3.
void setDelimiters(std::string_view lead, std::string_view text, int n) {
    table_.delimiters.clear();
    int k = 0;
    for (const char c : lead) table_.delimiters.at(++k) = c;
    for (int i = 1; i <= n; ++i) table_.delimiters.at(++k) = charAt(text, i);
    table_.delimiterCount = static_cast<std::int16_t>(k);
}

int scannedLength() { return std::min<int>(table_.givenLength, MAXTXT); }

bool isEmptyField(int token) { return table_.first(token) == 0; }

std::string tokenChars(int token, std::string_view text) {
    std::string s;
    if (isEmptyField(token)) return s;
    for (int i = table_.first(token); i <= table_.last(token); ++i) s += charAt(text, i);
    return s;
}

// Walks the text once, with n as the current field and open telling whether it may still grow. For
// A,,B C with the comma in force the fields are A, an empty one, B and C: a comma opens the next
// field, while a blank only closes one that already has characters. Once asked fields exist, the
// scan ends at whatever would start another.
void scan(std::int16_t mode, std::string_view text, std::int16_t& length) {
    const int asked = std::min<int>(mode, MAXTOK);
    table_.asked = static_cast<std::int16_t>(asked);
    table_.givenLength = length;
    if (length > MAXTXT) length = MAXTXT;
    const int len = length;

    int n = 0;
    bool open = false;  // a field is receiving characters
    auto newField = [&n](int start) {
        ++n;
        table_.first(n) = 0;
        table_.last(n) = 0;
        table_.fieldStart(n) = static_cast<std::int16_t>(start);
    };
    auto extend = [&n](int pos) {
        if (table_.first(n) == 0) table_.first(n) = static_cast<std::int16_t>(pos);
        table_.last(n) = static_cast<std::int16_t>(pos);
    };

    int i = 1;
    while (i <= len) {
        const char c = charAt(text, i);
        if (isBlankOrTab(c)) {
            // Blanks after a delimiter belong to the field still waiting for its first character.
            if (open && !isEmptyField(n)) open = false;
        } else if (isDelimiter(c)) {
            // A delimiter before any token means an empty first field, so ,A gives an empty field
            // and then A.
            if (n == 0) newField(i);
            if (n >= asked) break;
            newField(i + 1);
            open = true;
        } else if (c == '!') {
            break;
        } else if (c == '\'' || c == '"') {
            // A field just opened by a delimiter takes the quoted text itself; otherwise the quote
            // begins a field of its own, so AB'CD' is two tokens.
            if (!(open && isEmptyField(n))) {
                if (n >= asked) break;
                newField(i + 1);
            }
            // Jumping to the closing quote keeps blanks, delimiters and ! inside it as plain
            // characters. Without a closing quote e becomes len + 1, so the field runs to the end
            // and the loop stops.
            int e = i + 1;
            while (e <= len && charAt(text, e) != c) ++e;
            for (int k = i + 1; k < e; ++k) extend(k);
            open = false;
            i = e;
        } else if (open) {
            extend(i);
        } else {
            if (n >= asked) break;
            newField(i);
            extend(i);
            open = true;
        }
        ++i;
    }
    table_.count = static_cast<std::int16_t>(n);
    // Clears the slots asked for but not found, so positions from an earlier, longer scan do not
    // linger there.
    for (int k = n + 1; k <= asked; ++k) {
        table_.first(k) = 0;
        table_.last(k) = 0;
        table_.fieldStart(k) = static_cast<std::int16_t>(len + 1);
    }
}

// Blanks the first maxLength characters of out; false when nothing may be written at all.
bool clearOutput(std::span<char> out, std::int16_t& length, std::int16_t maxLength) {
    length = 0;
    if (maxLength <= 0) return false;
    if (static_cast<std::size_t>(maxLength) > out.size()) {
        internalFault("maximum length " + std::to_string(maxLength) + " beyond an output of " +
                      std::to_string(out.size()) + " characters");
    }
    std::fill_n(out.begin(), maxLength, kBlank);
    return true;
}

bool tokenExists(std::int16_t token) { return token >= 1 && token <= table_.count; }

// Converts the token's characters (the "#" already gone); value and error change only on success.
template <class T, class Convert>
void convertInto(const std::string& s, T& value, bool& error, Convert convert) {
    // A token that was only # ends here, with the caller's preset value and error = true still in
    // place.
    if (s.empty()) return;
    bool bad = true;
    const T v = convert(s, bad);
    if (bad) return;
    value = v;
    error = false;
}

// Steps 3 and 4 shared by PARSEI, PARSI4 and PARSER; value and error as those routines leave them.
template <class T, class Convert>
void tokenValue(std::int16_t token, T& value, bool& error, std::string_view text, Convert convert) {
    value = 0;
    error = true;
    if (!tokenExists(token)) return;
    if (isEmptyField(token)) {
        error = false;
        return;
    }
    std::string s = tokenChars(token, text);
    if (s.front() == '#') s.erase(0, 1);
    convertInto(s, value, error, convert);
}

// The common path of PARSI2 and PARSR2.
template <class T, class Convert>
void tokenValueOr(std::int16_t token, T& value, T deflt, bool& error, std::string_view text, Convert convert) {
    value = deflt;
    error = true;
    // A number beyond what the last scan asked for is an error, but one within it that was not
    // found counts as left out and takes the default. After asking for 4 and finding 2, token 3
    // gives the default and token 5 fails.
    if (token < 1 || token > table_.asked) return;
    if (!tokenExists(token) || isEmptyField(token)) {
        error = false;
        return;
    }
    std::string s = tokenChars(token, text);
    if (s.front() == '#') {
        s.erase(0, 1);
    } else if (s.front() == kBlank) {
        // Such a blank was quoted, and is taken as no value given.
        error = false;
        return;
    }
    convertInto(s, value, error, convert);
}

// The first n characters right-justified in 16 blanks, ready for I16 or F16.0.
std::string rightJustified16(std::string_view text, int n) {
    std::string field(16, kBlank);
    // n must be 1..16, which the converters check first; for n = 3 the characters land at indexes
    // 13, 14 and 15.
    for (int i = 1; i <= n; ++i) field[static_cast<std::size_t>(16 - n + i - 1)] = charAt(text, i);
    return field;
}

}  // namespace

const TokenTable& tokenTable() { return table_; }

void resetTokenizer() {
    table_ = TokenTable{};
    firstUse_ = true;
}

void PARSE0(std::int16_t mode, std::string_view text, std::int16_t& length) {
    KIVO_ROUTINE("PARSE0");
    if (length < 0) return;
    if (mode == -1) {
        // With length 0 the present set stays, yet the call still counts as first use, so a later
        // scan will not add the comma.
        if (length > 0) setDelimiters({}, text, std::min<int>(length, MAXDEL));
        firstUse_ = false;
        return;
    }
    if (mode == -2) {
        // One place fewer than MAXDEL, because the comma takes the first.
        setDelimiters(",", text, std::min<int>(length, MAXDEL - 1));
        firstUse_ = false;
        return;
    }
    if (mode < -3) internalFault("PARSE0 called with mode " + std::to_string(mode));
    if (firstUse_ || mode == -3) {
        firstUse_ = false;
        setDelimiters(",", text, 0);
        if (mode == -3) return;
    }
    scan(mode, text, length);
}

void PARSE1(std::int16_t token, std::span<char> out, std::int16_t& length, std::int16_t maxLength,
            std::string_view text) {
    KIVO_ROUTINE("PARSE1");
    if (!clearOutput(out, length, maxLength)) return;
    if (!tokenExists(token) || isEmptyField(token)) return;
    const int first = table_.first(token);
    const int n = std::min<int>(table_.last(token) - first + 1, maxLength);
    // A lone blank or TAB can only come from quotes, and means nothing was given.
    if (n == 1 && isBlankOrTab(charAt(text, first))) return;
    for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = charAt(text, first + i);
    length = static_cast<std::int16_t>(n);
}

void PARSE2(std::int16_t token, std::span<char> out, std::int16_t& length, std::int16_t maxLength,
            std::string_view text) {
    KIVO_ROUTINE("PARSE2");
    if (!clearOutput(out, length, maxLength)) return;
    if (!tokenExists(token)) return;
    const int start = table_.fieldStart(token);
    const int end = scannedLength();
    // A delimiter at the very end puts the field start at length + 1, where no text is left.
    if (start > end) return;
    const int n = std::min<int>(end - start + 1, maxLength);
    for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = charAt(text, start + i);
    int t = n;
    while (t > 0 && out[static_cast<std::size_t>(t - 1)] == kBlank) --t;
    // A remaining lone TAB counts as nothing, so it is blanked to keep the padding uniform.
    if (t == 1 && out[0] == kTab) {
        out[0] = kBlank;
        t = 0;
    }
    length = static_cast<std::int16_t>(t);
}

void PARSEI(std::int16_t token, std::int16_t& value, bool& error, std::string_view text) {
    KIVO_ROUTINE("PARSEI");
    tokenValue(token, value, error, text, [](const std::string& s, bool& bad) {
        return INTV(s, static_cast<int>(s.size()), bad);
    });
}

void PARSI4(std::int16_t token, std::int32_t& value, bool& error, std::string_view text) {
    KIVO_ROUTINE("PARSI4");
    tokenValue(token, value, error, text, [](const std::string& s, bool& bad) {
        std::int32_t v = 0;
        INTV4(v, s, static_cast<int>(s.size()), bad);
        return v;
    });
}

void PARSER(std::int16_t token, float& value, bool& error, std::string_view text) {
    KIVO_ROUTINE("PARSER");
    tokenValue(token, value, error, text, [](const std::string& s, bool& bad) {
        return REALV(s, static_cast<int>(s.size()), bad);
    });
}

void PARSI2(std::int16_t token, std::int16_t& value, std::int16_t deflt, bool& error, std::string_view text) {
    KIVO_ROUTINE("PARSI2");
    tokenValueOr(token, value, deflt, error, text, [](const std::string& s, bool& bad) {
        return INTV(s, static_cast<int>(s.size()), bad);
    });
}

void PARSR2(std::int16_t token, float& value, float deflt, bool& error, std::string_view text) {
    KIVO_ROUTINE("PARSR2");
    tokenValueOr(token, value, deflt, error, text, [](const std::string& s, bool& bad) {
        return REALV(s, static_cast<int>(s.size()), bad);
    });
}

std::int16_t INTV(std::string_view text, int n, bool& error) {
    KIVO_ROUTINE("INTV");
    error = true;
    if (n < 1 || n > 16) return 0;
    std::int16_t v = 0;
    // The caller's flag was set on entry and is cleared only after the read succeeds, so each
    // early return reports a failure.
    if (fmt::readLine("(I16)", rightJustified16(text, n), fmt::InList(v)) != fmt::ReadStatus::Ok) return 0;
    error = false;
    return v;
}

float REALV(std::string_view text, int n, bool& error) {
    KIVO_ROUTINE("REALV");
    error = true;
    if (n < 1 || n > 16) return 0.0F;
    // A lone point is zero here, though F16.0 alone would reject it for having no digits.
    if (n == 1 && charAt(text, 1) == '.') {
        error = false;
        return 0.0F;
    }
    float v = 0.0F;
    if (fmt::readLine("(F16.0)", rightJustified16(text, n), fmt::InList(v)) != fmt::ReadStatus::Ok) return 0.0F;
    error = false;
    return v;
}

void INTV4(std::int32_t& value, std::string_view text, int n, bool& error) {
    KIVO_ROUTINE("INTV4");
    error = true;
    value = 0;
    if (n < 1 || n > 16) return;
    std::int32_t v = 0;
    if (fmt::readLine("(I16)", rightJustified16(text, n), fmt::InList(v)) != fmt::ReadStatus::Ok) return;
    value = v;
    error = false;
}

}  // namespace kivo
