// Tests of the line-to-fields rearranger, file-name joining, text-end and left-justify helpers,
// the date-time stamp and the seconds clock.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "input/helpers.hpp"
#include "platform/platform.hpp"

namespace kivo {
namespace {

// The expected line: each value right-justified in its 16 columns, then the untouched rest.
std::string fields16(const std::vector<std::string>& values, std::string_view rest) {
    std::string s;
    // A value may have at most 16 characters; with more, the unsigned subtraction would wrap to a
    // huge count and the string constructor would throw.
    for (const auto& v : values) s += std::string(16 - v.size(), ' ') + v;
    s += rest;
    // Brings the line to the full 80 columns, the width of the text it is compared with.
    s.resize(80, ' ');
    return s;
}

TEST(Alin16, LaysOutFreeFormValues) {
    struct Case {
        const char* what;
        std::int16_t n;
        std::string line;
        std::int16_t nAfter;
        std::vector<std::string> fields;
        std::string rest;  // columns after the fields, as expected
    };
    // Blanks, TABs, commas and equals signs separate values, and each value goes to the next
    // 16-column field. In "1.5 ,2" the blank ends field 1 and the comma then ends an empty field
    // 2, so with n = 2 the final 2 has no place. A value that fills 16 columns closes its field by
    // itself. A "!" also discards the value it touches: "12!note" leaves nothing, "12 !note" keeps
    // 12.
    const std::vector<Case> cases = {
        {"comma and blank", 2, "1.5, 2", 2, {"1.5", "2"}, ""},
        {"blank before comma", 2, "1.5 ,2", 2, {"1.5", ""}, ""},
        {"blank before equals", 2, "3 =4", 2, {"3", ""}, ""},
        {"TABs", 2, "\t7\t8", 2, {"7", "8"}, ""},
        {"two commas", 3, "1,,2", 3, {"1", "", "2"}, ""},
        {"n = 0 means 5 on 80 columns", 0, "1 2 3 4 5 6", 5, {"1", "2", "3", "4", "5"}, ""},
        {"n = 6 means 5", 6, "1 2", 5, {"1", "2", "", "", ""}, ""},
        {"20 digits go on in field 2", 2, "12345678901234567890", 2, {"1234567890123456", "7890"}, ""},
        {"a full field uses no separator", 3, "1234567890123456,7", 3, {"1234567890123456", "", "7"}, ""},
        {"comment inside a value", 2, "12!note", 2, {"", ""}, ""},
        {"comment after a value", 2, "12 !note", 2, {"12", ""}, ""},
        {"value at the last column", 1, "              12", 1, {"12"}, ""},
        {"columns after the fields kept", 1, std::string("   9") + std::string(12, ' ') + "ABC 5", 1, {"9"},
         "ABC 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Text<80> line(c.line);
        // A copy, because ALIN16 changes its count: 0 and 6 both come back as 5, the number of
        // 16-column fields in 80 columns.
        std::int16_t n = c.n;
        ALIN16(n, line);
        EXPECT_EQ(n, c.nAfter);
        EXPECT_EQ(line.view(), fields16(c.fields, c.rest));
    }
}

TEST(Filnam, JoinsPiecesUpToTheirFirstBlank) {
    struct Case {
        std::string a, b, c;
        const char* name;
    };
    const std::vector<Case> cases = {
        {std::string(40, ' '), "ABSQY.TMP ", std::string(8, ' '), "ABSQY.TMP"},
        {"/tmp/run/" + std::string(31, ' '), "CALC0023", ".CDT ", "/tmp/run/CALC0023.CDT"},
        {"DIR/", "AB CD", ".X", "DIR/AB.X"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Text<60> name;
        // A length no call returns, so the all-empty case proves that zero is really stored.
        std::int16_t len = -1;
        FILNAM(len, name, c.a, c.b, c.c);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(len, static_cast<std::int16_t>(std::string_view(c.name).size()));
    }

    // Characters after the name are the caller's.
    Text<10> name("##########");
    std::int16_t len = 0;
    // The blank middle piece adds nothing, so "AB" and "C" meet directly. The remaining seven
    // characters are not padded with blanks.
    FILNAM(len, name, "AB", " ", "C");
    EXPECT_EQ(name, "ABC#######");
    EXPECT_EQ(len, 3);
}

TEST(Filnam, NeverWritesPastTheName) {
    std::array<char, 12> buffer{};
    buffer.fill('#');
    std::int16_t len = 0;
    // Only the first 8 of the 12 characters are handed over; the last four stand guard. "DIR/"
    // leaves room for "LONG", and the returned length counts the characters stored, not the length
    // of the full name.
    FILNAM(len, std::span<char>(buffer.data(), 8), "DIR/", "LONGNAME", ".CDT");
    EXPECT_EQ(std::string(buffer.data(), 12), "DIR/LONG####");
    EXPECT_EQ(len, 8);
}

// Only the first n characters are searched: "AB  CD" with n = 4 gives 2. An n beyond the text
// stops at its end, zero or less gives 0, and a TAB counts as nonblank.
TEST(Lenstr, FindsTheLastNonBlank) {
    struct Case {
        std::string text;
        std::int16_t n;
        std::int16_t expected;
    };
    const std::vector<Case> cases = {
        {"ABC  ", 5, 3}, {"    ", 4, 0},  {"AB\t", 3, 3}, {"ABC", 0, 0},
        {"ABC", -1, 0},  {"ABCDEF", 3, 3}, {"AB  CD", 4, 2}, {"AB", 10, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + "/" + std::to_string(c.n));
        EXPECT_EQ(LENSTR(c.text, c.n), c.expected);
    }
}

// Only leading blanks are moved to the end; blanks inside the text keep their place, as in "  A
// B". MOVLFT works on 16 columns and MOVLF8 on 8.
TEST(Movlft, LeftJustifiesInPlace) {
    const std::vector<std::pair<std::string, std::string>> cases16 = {
        {"   ABCDEFGHIJKLM", "ABCDEFGHIJKLM   "},
        {"  A B", "A B"},
        {"", ""},
        {"ABC", "ABC"},
        {"               Z", "Z"},
    };
    for (const auto& [in, out] : cases16) {
        SCOPED_TRACE(in);
        Text<16> f(in);
        MOVLFT(f);
        EXPECT_EQ(f, out);
    }
    Text<8> f8("  AB  CD");
    MOVLF8(f8);
    EXPECT_EQ(f8, "AB  CD  ");
}

class StampAndSeconds : public ::testing::Test {
protected:
    // The fixed clock is shared by the process, so it is released here or later tests would see a
    // frozen time.
    void TearDown() override { platform::releaseClockForTest(); }
};

TEST_F(StampAndSeconds, StampHasDateAndTime) {
    Text<16> stamp("################");
    // Month, day and year, then hour, minute, second and hundredths. The stamp drops the seconds
    // without rounding, so 14:07:33.50 stays 14:07, and its 16 characters fill the text exactly.
    platform::fixClockForTest({3, 5, 2026}, {14, 7, 33, 50});
    TMARK(stamp);
    EXPECT_EQ(stamp, "03/05/26 (14:07)");

    platform::fixClockForTest({12, 31, 1999}, {9, 5, 0, 0});
    TMARK(stamp);
    EXPECT_EQ(stamp, "12/31/99 (09:05)");
}

TEST_F(StampAndSeconds, SecondsSinceMidnight) {
    platform::fixClockForTest({1, 1, 2026}, {10, 20, 30, 45});
    // 10 h 20 min 30.45 s is 36000 + 1200 + 30.45 = 37230.45 seconds, from which the argument is
    // subtracted.
    EXPECT_FLOAT_EQ(SECNDS(0.0F), 37230.45F);
    // A float near 37230 has steps of about 0.004, so the small difference cannot be exact and
    // gets a tolerance of 0.01.
    EXPECT_NEAR(SECNDS(37000.0F), 230.45F, 0.01F);

    // Across midnight the difference comes out negative.
    const float before = 86390.0F;
    platform::fixClockForTest({1, 2, 2026}, {0, 0, 10, 0});
    // The result is -86380: no day of 86400 seconds is added, so a caller timing across midnight
    // has to allow for that.
    EXPECT_FLOAT_EQ(SECNDS(before), 10.0F - 86390.0F);
}

}  // namespace
}  // namespace kivo
