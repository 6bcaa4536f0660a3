// Tests of the tokeniser: scans, delimiter sets, token and rest-of-line accessors, and the converters.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "input/parse.hpp"
#include "input/stop.hpp"

namespace kivo {
namespace {

// Keyword lines come as 80 columns whose unused part is blank.
std::string line80(std::string_view s) {
    std::string t(s);
    // Padding turns a case such as "A," into a comma followed by 78 blanks, not a comma at the
    // very end of the text. The same call would cut anything beyond 80 columns, so a longer case
    // would lose its tail without notice.
    t.resize(80, ' ');
    return t;
}

// The delimiter set and the token table are global, so they are reset around each test; otherwise
// the first-use comma would depend on which test ran before. PARSE1 and PARSE2 take the text
// again, so a test has to hand them the same string it scanned.
class Tokeniser : public ::testing::Test {
protected:
    void SetUp() override { resetTokenizer(); }
    void TearDown() override { resetTokenizer(); }

    static void delimiters(std::int16_t mode, std::string_view chars) {
        // PARSE0 writes through its length argument (a length of 300 comes back as 250), so a
        // named variable is passed and its final value is dropped here.
        std::int16_t n = static_cast<std::int16_t>(chars.size());
        PARSE0(mode, chars, n);
    }
    static void scan(std::int16_t asked, const std::string& text) {
        std::int16_t n = static_cast<std::int16_t>(text.size());
        // The first argument selects the job: a positive number scans for that many tokens, while
        // -1 to -3 change the delimiter set instead.
        PARSE0(asked, text, n);
    }
    // Every token found by the last scan, as PARSE1 delivers it.
    static std::vector<std::string> tokens(const std::string& text) {
        std::vector<std::string> r;
        // Tokens are numbered from 1, and the count comes from the global table. It therefore
        // describes the last scan, whatever text is passed in here.
        for (int k = 1; k <= tokenTable().count; ++k) r.push_back(token(static_cast<std::int16_t>(k), text));
        return r;
    }
    static std::string token(std::int16_t k, const std::string& text) {
        Text<40> out;
        // -1 is a length no test here expects, so it has to be overwritten by the call.
        std::int16_t len = -1;
        // The maximum of 40 equals the size of out; a larger one would be a fault. A token longer
        // than 40 characters would come back cut.
        PARSE1(k, out, len, 40, text);
        return std::string(out.sub(1, len));
    }
    static std::string rest(std::int16_t k, const std::string& text, std::int16_t maxLength = 80) {
        Text<80> out;
        std::int16_t len = -1;
        PARSE2(k, out, len, maxLength, text);
        // The reported length leaves out trailing blanks, and the part of out behind it must be
        // blank too. For the padded "A,B" from token 1 the length is 3, not 80.
        EXPECT_EQ(out.lenTrim(), len);
        return std::string(out.sub(1, len));
    }
};

// One scan: the delimiters to install, the text, the number of tokens asked for and the tokens
// that must come out.
struct ScanCase {
    const char* what;
    const char* delims;  // set with mode -1; empty: the comma of first use
    const char* text;
    std::int16_t asked;
    std::vector<std::string> expected;
};

TEST_F(Tokeniser, ScansIntoTokens) {
    // A blank next to a comma merges with it, so "A ,B" gives two tokens, but two commas enclose
    // an empty one. Blanks at the start or end of a line make no token, while a comma there does:
    // ",A" gives an empty token and then A.
    const std::vector<ScanCase> cases = {
        {"blank separates", "", "A B", 10, {"A", "B"}},
        {"comma separates", "", "A,B", 10, {"A", "B"}},
        {"comma then blank", "", "A, B", 10, {"A", "B"}},
        {"blank then comma", "", "A ,B", 10, {"A", "B"}},
        {"TAB separates", "", "A\tB", 10, {"A", "B"}},
        {"leading blanks", "", "   A", 10, {"A"}},
        {"consecutive commas", "", "A,,B", 10, {"A", "", "B"}},
        {"leading comma", "", ",A", 10, {"", "A"}},
        {"trailing comma", "", "A,", 10, {"A", ""}},
        {"blank ends a field", "", "A,B C", 10, {"A", "B", "C"}},
        {"quoted blank", "", "'A B'", 10, {"A B"}},
        {"two apostrophes", "", "''", 10, {""}},
        {"quote after AB", "", "AB'CD'", 10, {"AB", "CD"}},
        {"quote fills an open field", "", "A,'B,C'", 10, {"A", "B,C"}},
        {"other quote inside", "", "\"A 'B\" C", 10, {"A 'B", "C"}},
        {"comment", "", "A ! B,C", 10, {"A"}},
        {"comment inside quotes", "", "'A!B' C", 10, {"A!B", "C"}},
        {"comment right after a token", "", "A!B", 10, {"A"}},
        {"equals acts", " \t=", "A=B", 10, {"A", "B"}},
        {"comma is text", " \t=", "A,B", 10, {"A,B"}},
        {"double equals", " \t=", "A==B", 10, {"A", "", "B"}},
        {"blanks around equals", " \t=", "A = B", 10, {"A", "B"}},
        {"asked two of three", "", "A B C", 2, {"A", "B"}},
        {"asked two, commas", "", "A,B,C", 2, {"A", "B"}},
        {"asked one, leading comma", "", ",B", 1, {""}},
        {"asked above the limit", "", "A B", 30, {"A", "B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetTokenizer();
        // With an empty delims no delimiter call is made, so the scan below is the first use after
        // the reset and brings in the comma itself.
        if (*c.delims != '\0') delimiters(-1, c.delims);
        const std::string text = line80(c.text);
        scan(c.asked, text);
        EXPECT_EQ(tokens(text), c.expected);
        // The table keeps the number asked for, not the number found, limited to MAXTOK. Asking 10
        // for "A B" stores 10 while the count is 2.
        EXPECT_EQ(tokenTable().asked, std::min<int>(c.asked, MAXTOK));
    }
}

TEST_F(Tokeniser, RestOfLineStartsAtTheField) {
    struct Case {
        const char* text;
        std::int16_t token;
        std::int16_t maxLength;
        const char* expected;
    };
    // The rest starts where the field starts, not at its first visible character. In "A, B C" the
    // comma is column 2, so token 2 starts at column 3 and its blank is kept: " B C", or " B" with
    // a maximum of 2.
    const std::vector<Case> cases = {
        {"A, B C", 2, 80, " B C"},      // right after the comma
        {"A,,B", 2, 80, ",B"},          // an empty field in the middle
        {",A", 1, 80, ",A"},            // the leading empty field starts at its delimiter
        {"A,B", 1, 80, "A,B"},
        {"x 'A B' C", 2, 80, "A B' C"},  // right after the opening quote
        {"x,'A B' C", 2, 80, "'A B' C"},  // a quote after a delimiter is kept
        {"A, B C", 2, 2, " B"},         // cut at the maximum length
        {"A,\t", 2, 80, ""},            // a lone TAB is empty
        {"A,", 2, 80, ""},
        {"A B", 3, 80, ""},             // above the count
        {"A B", 0, 80, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = line80(c.text);
        scan(10, text);
        EXPECT_EQ(rest(c.token, text, c.maxLength), c.expected);
    }
    // A delimiter as the last scanned character leaves the last field beyond the text.
    const std::string text = "A,";
    scan(10, text);
    // The empty field after the comma still counts as token 2, although it would start at column 3
    // of a two-character text. Asking for it must give an empty result rather than read past the
    // end.
    EXPECT_EQ(tokenTable().count, 2);
    EXPECT_EQ(rest(2, text), "");
}

TEST_F(Tokeniser, TokenOutputIsBoundedByTheMaximumLength) {
    const std::string text = line80("ABCDEF ' ' ,");
    scan(10, text);
    // The Z filling shows exactly which characters PARSE1 writes: those up to the maximum length
    // and none behind them.
    Text<8> out("ZZZZZZZZ");
    std::int16_t len = -1;
    PARSE1(1, out, len, 3, text);
    EXPECT_EQ(out, "ABCZZZZZ");
    // The length is that of the delivered piece, 3, not the 6 characters of the whole token
    // ABCDEF.
    EXPECT_EQ(len, 3);

    out = "ZZZZZZZZ";
    PARSE1(2, out, len, 4, text);  // a quoted lone blank is empty
    EXPECT_EQ(out, "    ZZZZ");
    EXPECT_EQ(len, 0);

    out = "ZZZZZZZZ";
    PARSE1(9, out, len, 4, text);  // no such token
    EXPECT_EQ(out, "    ZZZZ");
    EXPECT_EQ(len, 0);

    out = "ZZZZZZZZ";
    // With a maximum of 0 not even blanks are written, but the length is still set to 0.
    PARSE1(1, out, len, 0, text);
    EXPECT_EQ(out, "ZZZZZZZZ");
    EXPECT_EQ(len, 0);

    // A maximum length beyond the caller's variable would write past it.
    EXPECT_THROW(PARSE1(1, out, len, 9, text), FaultReport);
    EXPECT_THROW(PARSE2(1, out, len, 9, text), FaultReport);
}

TEST_F(Tokeniser, DelimiterSetIsGlobalAndPersists) {
    // The first scan brings in the comma.
    std::string text = line80("A=B,C");
    scan(10, text);
    EXPECT_EQ(tokens(text), (std::vector<std::string>{"A=B", "C"}));

    // A negative length does nothing at all, not even the first-use comma.
    resetTokenizer();
    // PARSE0 takes the length from this variable, not from the size of the string, so "=" with -1
    // must be ignored although it holds a character.
    std::int16_t n = -1;
    PARSE0(-1, "=", n);
    scan(10, text);
    EXPECT_EQ(tokens(text), (std::vector<std::string>{"A=B", "C"}));

    // Mode -1 as the first call: no comma comes in later.
    resetTokenizer();
    delimiters(-1, "=");
    scan(10, text);
    EXPECT_EQ(tokens(text), (std::vector<std::string>{"A", "B,C"}));
    // Mode -1 with length 0 keeps the set.
    delimiters(-1, "");
    scan(10, text);
    EXPECT_EQ(tokens(text), (std::vector<std::string>{"A", "B,C"}));

    // Mode -2 adds to the comma; mode -3 goes back to the comma alone.
    delimiters(-2, ";");
    text = line80("A;B,C=D");
    scan(10, text);
    // Mode -2 builds on the comma alone, not on the set in force. The "=" installed before is
    // gone, so C=D stays whole while ";" and "," both split.
    EXPECT_EQ(tokens(text), (std::vector<std::string>{"A", "B", "C=D"}));
    delimiters(-3, "");
    scan(10, text);
    EXPECT_EQ(tokens(text), (std::vector<std::string>{"A;B", "C=D"}));

    // At most 8 delimiters, 7 after the comma.
    delimiters(-1, "ABCDEFGHIJ");
    // Ten characters are offered and the first eight are kept; the surplus is dropped without a
    // fault.
    EXPECT_EQ(tokenTable().delimiterCount, 8);
    EXPECT_EQ(tokenTable().delimiters, "ABCDEFGH");
    delimiters(-2, "ABCDEFGHIJ");
    // The comma takes the first of the eight places, so A to G fit and H is already dropped.
    EXPECT_EQ(tokenTable().delimiters, ",ABCDEFG");

    // Zero rather than a negative length, because a negative one was shown above to make a call do
    // nothing.
    std::int16_t len = 0;
    EXPECT_THROW(PARSE0(-4, "", len), FaultReport);
}

TEST_F(Tokeniser, LongTextIsCappedAt250) {
    // There is no delimiter in the text, so a single token runs right up to the cap.
    const std::string text(300, 'A');
    std::int16_t len = 300;
    PARSE0(5, text, len);
    // The cap is written back to the caller's variable, while the table keeps the 300 that was
    // passed in.
    EXPECT_EQ(len, 250);
    EXPECT_EQ(tokenTable().givenLength, 300);
    EXPECT_EQ(tokenTable().count, 1);
    Text<250> out;
    std::int16_t n = 0;
    PARSE1(1, out, n, 250, text);
    EXPECT_EQ(n, 250);
    PARSE2(1, out, n, 250, text);
    EXPECT_EQ(n, 250);
}

// One conversion, shared by the integer, default and real tests. The value is compared after an
// error too, so it must hold what the converter leaves then: 0, or the default where one is given.
// Float holds the integers used here exactly, including -32768.
struct NumberCase {
    const char* text;
    std::int16_t asked;
    std::int16_t token;
    float value;
    bool error;
};

TEST_F(Tokeniser, IntegerTokens) {
    // A leading "#" is skipped, but needs a number behind it. An empty field that exists reads as
    // 0 without error, whereas a token number of 0 or above the count is an error.
    const std::vector<NumberCase> cases = {
        {"#12", 10, 1, 12, false},
        {"#", 10, 1, 0, true},
        {"A,,B", 10, 2, 0, false},  // empty field
        {"12", 10, 2, 0, true},     // above the count
        {"12", 10, 0, 0, true},
        {"X", 10, 1, 0, true},
        {"-32768", 10, 1, -32768, false},
        {"' 12'", 10, 1, 12, false},  // blanks in a numeric field are ignored
        {"12345678901234567", 10, 1, 0, true},  // more than 16 characters
        {"1.5", 10, 1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = line80(c.text);
        scan(c.asked, text);
        std::int16_t v = 99;
        // The flag starts opposite to the expected result and the value at 99, which no case
        // expects, so a converter that leaves either untouched fails the test.
        bool error = !c.error;
        PARSEI(c.token, v, error, text);
        EXPECT_EQ(v, static_cast<std::int16_t>(c.value));
        EXPECT_EQ(error, c.error);
        std::int32_t v4 = 99;
        error = !c.error;
        PARSI4(c.token, v4, error, text);
        EXPECT_EQ(v4, static_cast<std::int32_t>(c.value));
        EXPECT_EQ(error, c.error);
    }
    // These values stand outside the table because its loop also runs the 16-bit converter, for
    // which they are too large.
    const std::string text = line80("100000 -2147483648");
    scan(10, text);
    std::int32_t v4 = 0;
    bool error = true;
    PARSI4(1, v4, error, text);
    EXPECT_EQ(v4, 100000);
    EXPECT_FALSE(error);
    PARSI4(2, v4, error, text);
    EXPECT_EQ(v4, INT32_MIN);
    EXPECT_FALSE(error);
    std::int16_t v = 0;
    PARSEI(1, v, error, text);  // does not fit 16 bits
    EXPECT_TRUE(error);
}

TEST_F(Tokeniser, TokensWithDefaults) {
    // The number asked for separates a wrong call from an omitted value. Token 3 after asking for
    // 2 is an error; token 3 after asking for 4 with only two present quietly gives the default.
    // Unlike with PARSEI, a quoted text that begins with a blank counts as not given.
    const std::vector<NumberCase> cases = {
        {"A B C", 2, 3, -5, true},    // above the number asked for
        {"A B", 4, 3, -5, false},     // asked but not found
        {"A,,B", 10, 2, -5, false},   // empty field
        {"X", 10, 1, -5, true},       // unreadable
        {"#5", 10, 1, 5, false},
        {"#", 10, 1, -5, true},
        {"' 7'", 10, 1, -5, false},   // quoted text beginning with a blank
        {"7", 10, 0, -5, true},
        {"7", 10, 1, 7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = line80(c.text);
        scan(c.asked, text);
        std::int16_t v = 99;
        bool error = !c.error;
        PARSI2(c.token, v, -5, error, text);
        EXPECT_EQ(v, static_cast<std::int16_t>(c.value));
        EXPECT_EQ(error, c.error);
        float r = 99.0F;
        error = !c.error;
        // The same default of -5 is passed as a real, so one table serves both converters.
        PARSR2(c.token, r, -5.0F, error, text);
        EXPECT_EQ(r, c.value);
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(Tokeniser, RealTokens) {
    // An exponent may follow E, D, e or just a sign: "1.5+2" is 1.5 times 10 squared, 150. The C
    // library's strtof would accept inf, nan and 0x10, but here they must be errors.
    const std::vector<NumberCase> cases = {
        {"1.5E2", 10, 1, 150.0F, false}, {"1.5D2", 10, 1, 150.0F, false}, {"1.5e2", 10, 1, 150.0F, false},
        {"1.5+2", 10, 1, 150.0F, false}, {"150", 10, 1, 150.0F, false},   {"-.5", 10, 1, -0.5F, false},
        {".", 10, 1, 0.0F, false},       {"#2.5", 10, 1, 2.5F, false},    {"A,,B", 10, 2, 0.0F, false},
        {"inf", 10, 1, 0.0F, true},      {"nan", 10, 1, 0.0F, true},      {"0x10", 10, 1, 0.0F, true},
        {"1.5Q", 10, 1, 0.0F, true},     {"B", 10, 2, 0.0F, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = line80(c.text);
        scan(c.asked, text);
        float v = 99.0F;
        bool error = !c.error;
        PARSER(c.token, v, error, text);
        // Exact comparison works because the expected values, such as 2.5 and -0.5, have exact
        // binary forms.
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(error, c.error);
    }
}

TEST(Converters, ReadTheFirstNCharacters) {
    struct Case {
        const char* text;
        int n;
        float value;  // compared only without error
        bool error;
    };
    // Only the first n characters count, so "12345" with 2 reads as 12. Blanks are dropped
    // wherever they stand, so "1 2" is 12 and an all-blank field is 0, but a length of 0 is an
    // error. The limit is on characters, not on size: 16 are accepted even when 14 are leading
    // zeros, and 17 are refused.
    const std::vector<Case> ints = {
        {"  12", 4, 12, false}, {"1 2", 3, 12, false}, {"12345", 2, 12, false}, {"   ", 3, 0, false},
        {"-7", 2, -7, false},   {"+", 1, 0, true},     {"1.5", 3, 0, true},     {"12", 0, 0, true},
        {"12345678901234567", 17, 0, true},            {"0000000000000012", 16, 12, false},
    };
    for (const auto& c : ints) {
        SCOPED_TRACE(c.text);
        bool error = !c.error;
        const std::int16_t v = INTV(c.text, c.n, error);
        EXPECT_EQ(error, c.error);
        if (!c.error) {
            EXPECT_EQ(v, static_cast<std::int16_t>(c.value));
        }
        std::int32_t v4 = 0;
        error = !c.error;
        // INTV returns its value while INTV4 stores it through the first argument; the same cases
        // must hold for both.
        INTV4(v4, c.text, c.n, error);
        EXPECT_EQ(error, c.error);
        if (!c.error) {
            EXPECT_EQ(v4, static_cast<std::int32_t>(c.value));
        }
    }
    bool error = false;
    INTV("32768", 5, error);  // a 16-bit value must not wrap
    EXPECT_TRUE(error);
    std::int32_t v4 = 0;
    // The text just refused for 16 bits fits in 32, so the limit belongs to the result type and
    // not to the reading of digits.
    INTV4(v4, "32768", 5, error);
    EXPECT_FALSE(error);
    EXPECT_EQ(v4, 32768);

    // A lone point reads as 0, but a lone sign or an exponent without digits before it is an
    // error. With n = 1, "1.5" stops before the point and gives 1.
    const std::vector<Case> reals = {
        {".", 1, 0.0F, false},         {".5", 2, 0.5F, false},   {"1.5E2", 5, 150.0F, false},
        {"1.5", 1, 1.0F, false},       {"  ", 2, 0.0F, false},   {"1 . 5", 5, 1.5F, false},
        {"-", 1, 0.0F, true},          {"E2", 2, 0.0F, true},    {"1.5", 0, 0.0F, true},
        {"12345678901234567", 17, 0.0F, true},
    };
    for (const auto& c : reals) {
        SCOPED_TRACE(c.text);
        error = !c.error;
        const float v = REALV(c.text, c.n, error);
        EXPECT_EQ(error, c.error);
        if (!c.error) {
            EXPECT_EQ(v, c.value);
        }
    }
}

}  // namespace
}  // namespace kivo
