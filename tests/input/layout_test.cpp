// Tests of the layout engine: the gfortran table of written and read texts, and our own choices.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "input/array.hpp"
#include "input/layout.hpp"
#include "input/stop.hpp"
#include "input/text.hpp"

namespace {

using kivo::fmt::format;
using kivo::fmt::formatFree;
using kivo::fmt::InList;
using kivo::fmt::OutList;
using kivo::fmt::ReadStatus;
using Lines = std::vector<std::string>;

// One case of data/layout_cases.txt (written by data/layout_cases.f90 through gfortran).
struct Case {
    // A write case whose layout is the literal "*FREE" goes through formatFree instead of format.
    std::string layout;
    std::vector<std::string> types;   // read cases: the variables' types
    std::vector<std::string> items;   // write cases: items; read cases: values read
    Lines lines;                      // write cases: the lines written
    Lines input;                      // read cases: the lines read
    std::string status;               // read cases: OK, ERROR or END
    // A case becomes a read case with its first '<' line, so loadCases can ask this while the case
    // is still being filled.
    bool isRead() const { return !input.empty(); }
};

// The first character of a line is its tag and the rest is its content. An '@' line opens a case
// and has to come before any other tag, since the other tags write to cases.back(), which is
// undefined on an empty vector. A file that cannot be opened gives an empty list; the counts at
// the end of the two table tests catch that.
std::vector<Case> loadCases() {
    std::ifstream in(std::string(KIVO_TEST_DATA) + "/layout_cases.txt", std::ios::binary);
    std::vector<Case> cases;
    std::string l;
    while (std::getline(in, l)) {
        // An empty line has no tag, and substr(1) on it would throw.
        if (l.empty()) continue;
        const std::string rest = l.substr(1);
        switch (l[0]) {
            case '@': cases.push_back(Case{rest, {}, {}, {}, {}, {}}); break;
            case '=':
                // In a read case the meaning of '=' depends on its place: before the '!' line it
                // gives a variable's type, after it a value read. With the lines "<  12", "=I4",
                // "!OK", "=I4 12" in this order, types holds "I4" and items holds "I4 12". A write
                // case has no '<' line, so each of its '=' lines is an item.
                if (cases.back().isRead() && cases.back().status.empty()) {
                    cases.back().types.push_back(rest);
                } else {
                    cases.back().items.push_back(rest);
                }
                break;
            // The last character only closes the line and is dropped, so trailing blanks survive
            // in the table: "|ab |" gives "ab ". Nothing is trimmed, because blanks at the end are
            // part of what is compared.
            case '|': cases.back().lines.push_back(rest.substr(0, rest.size() - 1)); break;
            case '<': cases.back().input.push_back(rest.substr(0, rest.size() - 1)); break;
            case '!': cases.back().status = rest; break;
            default: break;
        }
    }
    return cases;
}

// The table is loaded on the first call and shared by both table tests; the references stay valid
// until the program ends.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = loadCases();
    return all;
}

// Reals are stored as their bit patterns, so no decimal conversion can blur a comparison:
// "3F800000" gives exactly 1.0F.
float r4(const std::string& hex) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16)));
}
// Needs stoull, as unsigned long may have only 32 bits: "3FF0000000000000" gives 1.0.
double r8(const std::string& hex) {
    return std::bit_cast<double>(static_cast<std::uint64_t>(std::stoull(hex, nullptr, 16)));
}

// The items of a write case; texts stay in the case, which outlives the list.
OutList outItems(const Case& c) {
    OutList out;
    for (const std::string& it : c.items) {
        // The type ends at the first blank or bracket: "I4 12" splits into "I4" and "12", while
        // "A[abc]" gives "A".
        const std::string type = it.substr(0, it.find_first_of(" ["));
        const std::string v = it.substr(type.size() + 1);
        // Each value is cast to the exact type named, because the type picks the overload of add.
        // The last branch handles texts: "A[abc]" has 6 characters, and 3 of them from position 2
        // are "abc". It takes its view from the item and not from v, which dies at the end of each
        // pass and would leave the list with a dangling view.
        if (type == "I2") out.add(static_cast<std::int16_t>(std::stoi(v)));
        else if (type == "I4") out.add(static_cast<std::int32_t>(std::stol(v)));
        else if (type == "R4") out.add(r4(v));
        else if (type == "R8") out.add(r8(v));
        else if (type == "L") out.add(v == "T");
        else out.add(std::string_view(it).substr(2, it.size() - 3));
    }
    return out;
}

TEST(LayoutTable, WritesAsGfortranDoes) {
    int n = 0;
    for (const Case& c : cases()) {
        if (c.isRead()) continue;
        ++n;
        const OutList items = outItems(c);
        // Whole vectors are compared, so a missing line, an extra empty one or a lost trailing
        // blank fails the case.
        const Lines got = c.layout == "*FREE" ? formatFree(items) : format(c.layout, items);
        EXPECT_EQ(got, c.lines) << "layout " << c.layout << " with " << ::testing::PrintToString(c.items);
    }
    EXPECT_GT(n, 150);  // the table was found and read
}

// One variable of a read case, shown in the table's notation after the read.
struct Slot {
    // The type decides which one of the fields below is handed to the reader and shown afterwards.
    // The starting values make a variable that the read never reached stand out, as -99 for
    // instance.
    std::string type;
    std::int16_t i2 = -99;
    std::int32_t i4 = -99;
    float f = -99.0F;
    double d = -99.0;
    bool b = false;
    std::string s;

    // Gives the notation of the table's '=' lines, so that values of different types can be
    // compared as plain strings. Reals appear as bits, which also tells -0 from 0.
    std::string shown() const {
        char hex[20];
        if (type == "I2") return "I2 " + std::to_string(i2);
        if (type == "I4") return "I4 " + std::to_string(i4);
        if (type == "R4") {
            std::snprintf(hex, sizeof hex, "%08X", std::bit_cast<std::uint32_t>(f));
            return std::string("R4 ") + hex;
        }
        if (type == "R8") {
            // Sixteen digits and the terminator take 17 of the 20 characters. The cast is there
            // for %llX, since uint64_t may be a different type from unsigned long long.
            std::snprintf(hex, sizeof hex, "%016llX", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(d)));
            return std::string("R8 ") + hex;
        }
        if (type == "L") return b ? "L T" : "L F";
        return "A[" + s + "]";
    }
};

// The list refers to fields inside the slots, so slots must outlive it. A deque keeps references
// to its elements valid when emplace_back adds another; a vector could move the earlier slots and
// leave the list pointing at freed memory.
InList inVars(std::deque<Slot>& slots, const std::vector<std::string>& types) {
    InList list;
    for (const std::string& t : types) {
        Slot& v = slots.emplace_back();
        v.type = t;
        if (t == "I2") list.add(v.i2);
        else if (t == "I4") list.add(v.i4);
        else if (t == "R4") list.add(v.f);
        else if (t == "R8") list.add(v.d);
        else if (t == "L") list.add(v.b);
        else {
            // The string's length is the variable's width, so it has to be set before the string
            // joins the list: "A8" gives eight '?', which also show up any character the read
            // leaves alone.
            v.s.assign(static_cast<std::size_t>(std::stoi(t.substr(1))), '?');  // A<width>
            list.add(v.s);
        }
    }
    return list;
}

// Makes a source that hands out one line per call and advances next, which the caller can inspect
// or pass on to a later read. Both arguments are captured by reference and must outlive the
// source.
kivo::fmt::LineSource linesOf(const Lines& lines, std::size_t& next) {
    return [&lines, &next](std::string& l) {
        // Once the lines are used up, further calls keep answering End and leave l unchanged.
        if (next >= lines.size()) return ReadStatus::End;
        l = lines[next++];
        return ReadStatus::Ok;
    };
}

TEST(LayoutTable, ReadsAsGfortranDoes) {
    int n = 0;
    for (const Case& c : cases()) {
        if (!c.isRead()) continue;
        ++n;
        std::deque<Slot> slots;
        const InList vars = inVars(slots, c.types);
        std::size_t next = 0;
        const ReadStatus st = kivo::fmt::read(c.layout, linesOf(c.input, next), vars);
        const std::string what = "layout " + c.layout + " on " + ::testing::PrintToString(c.input);
        // A status other than OK or END, a missing one included, counts as ERROR.
        const ReadStatus want =
            c.status == "OK" ? ReadStatus::Ok : c.status == "END" ? ReadStatus::End : ReadStatus::Error;
        EXPECT_EQ(st, want) << what;
        // Values are compared only after a read that was meant to succeed and did; a wrong status
        // has already been reported above.
        if (st != ReadStatus::Ok || want != ReadStatus::Ok) continue;
        std::vector<std::string> got;
        for (const Slot& v : slots) got.push_back(v.shown());
        EXPECT_EQ(got, c.items) << what;
    }
    EXPECT_GT(n, 60);
}

// Where we choose differently from gfortran: a line that receives nothing but nX keeps their blanks,
// for the listings' lines written as (1X); gfortran writes such lines empty. A line with anything on
// it ends with its last character, as in the table.
TEST(LayoutWrite, ALineOfSkipsAloneKeepsItsBlanks) {
    EXPECT_EQ(format("(1X)", OutList()), Lines{" "});
    EXPECT_EQ(format("(/,1X,/,' ',A)", OutList("TITLE")), (Lines{"", " ", " TITLE"}));
    // Each '/' ends a line, so the pair after the second A leaves an empty line before the
    // heading, and the pair after the heading leaves one before the last line, where 1X stands
    // alone and keeps its blank.
    EXPECT_EQ(format("(A1,/,A,/,/,' INITIAL CONDITIONS AND PARAMETERS ','SPECIFIED',/,/,1X)",
                     OutList("\f", "SMOG CHAMBER RUN")),
              (Lines{"\f", "SMOG CHAMBER RUN", "", " INITIAL CONDITIONS AND PARAMETERS SPECIFIED", "", " "}));
    // A Tn alone moves without writing.
    EXPECT_EQ(format("(A,T42)", OutList("ab")), Lines{"ab"});
    EXPECT_EQ(format("(I3,/,T5)", OutList(1)), (Lines{"  1", ""}));
}

TEST(LayoutWrite, OuterBracketsAreOptional) {
    EXPECT_EQ(format("' ',130('*'),/,1X,29X,'V E L'", OutList()), format("(' ',130('*'),/,1X,29X,'V E L')", OutList()));
    // With items left over, the layout resumes at its last inner group, not at its start: I3 and
    // I2 write "  1 2", then (I2) alone writes " 3" on a new line.
    EXPECT_EQ(format("I3,(I2)", OutList(1, 2, 3)), (Lines{"  1 2", " 3"}));
    // Blanks between the characters of a descriptor do not count: "I 5" is I5 and "1 P E 1 0 . 3"
    // is 1PE10.3. The 9 characters of 1.500E+00 sit right-aligned in a field of 10.
    EXPECT_EQ(format(" ( I 5 , 1 P E 1 0 . 3 ) ", OutList(7, 1.5F)), Lines{"    7 1.500E+00"});
    EXPECT_EQ(format("(i3,1pe10.3)", OutList(7, 1.5F)), Lines{"  7 1.500E+00"});
    // Even an empty layout without items produces one line, not zero lines.
    EXPECT_EQ(format("()", OutList()), Lines{""});
}

TEST(LayoutWrite, RangesAndTextsContributeTheirElements) {
    kivo::Arr1<std::int16_t, 6, "NSP"> a;
    for (int i = 1; i <= 6; ++i) a(i) = static_cast<std::int16_t>(10 * i);
    const kivo::Text<8> name("O3");
    // The text fills all 8 of its columns, blanks included, before 2X adds two more. slice(2, 4)
    // starts at element 2 and takes four elements, 20 to 50; the fifth I4 finds no item and writes
    // nothing.
    EXPECT_EQ(format("(A,2X,5I4)", OutList(name, a.slice(2, 4))), Lines{"O3          20  30  40  50"});
    EXPECT_EQ(formatFree(OutList()), Lines{""});
}

// An internal fault names the layout and what is wrong.
void expectFault(const std::function<void()>& f, const std::string& part1, const std::string& part2) {
    try {
        f();
        // Reached only if f returns normally. An exception of another type is not caught here and
        // fails the test through the framework.
        ADD_FAILURE() << "no fault; expected one naming " << part1;
    } catch (const kivo::FaultReport& r) {
        EXPECT_NE(r.text.find(part1), std::string::npos) << r.text;
        EXPECT_NE(r.text.find(part2), std::string::npos) << r.text;
    }
}

TEST(LayoutWrite, UnsuitedItemsAndLayoutsAreFaults) {
    expectFault([] { format("(I5)", OutList(1.5F)); }, "(I5)", "real");
    expectFault([] { format("(I5,F7.2)", OutList(1, "abc")); }, "(I5,F7.2)", "F7.2");
    expectFault([] { format("(A5)", OutList(3)); }, "(A5)", "integer");
    expectFault([] { format("(L2)", OutList(1.0)); }, "(L2)", "double");
    expectFault([] { format("(G12.3)", OutList(true)); }, "(G12.3)", "flag");
    expectFault([] { format("(' x')", OutList(1)); }, "(' x')", "no data descriptor");
    // I3 takes the 1, then the layout would resume at (' x'), which takes no item. The 2 could
    // never be written and the passes would not end, so this has to be a fault.
    expectFault([] { format("(I3,(' x'))", OutList(1, 2)); }, "(I3,(' x'))", "no data descriptor");
    // Fortran asks of Ew.d a scale factor k with -d < k < d + 2. For d = 0 that leaves only 1, so
    // both the default 0 and the 2P below are refused.
    expectFault([] { format("(E12.0)", OutList(1.5F)); }, "(E12.0)", "scale factor");
    expectFault([] { format("(2P,E12.0)", OutList(1.5F)); }, "(2P,E12.0)", "scale factor");
    // Columns are counted from 1 with the opening bracket included, which puts the Q at 5.
    expectFault([] { format("(I5,Q3)", OutList(1)); }, "(I5,Q3)", "column 5");
}

TEST(LayoutParse, RunTimeTextsReportErrors) {
    // A text that arrives at run time may be wrong without the program being at fault, so
    // parseLayout answers with a null pointer and a message, where format throws a FaultReport for
    // a bad layout.
    const char* bad[] = {"(I5",    "I5)",      "(I5,)",    "(Q5)",     "(F7)",       "(E10)",  "(I0)",
                         "(0X)",   "(X)",      "(F7.2 I5)", "('abc)",  "(-1X)",      "(T0)",   "(A0)",
                         "(2'ab')", "(I99999)", "(I5.6)",  "(P,F7.2)", "(I5)(I5)",  "(T)",    "(,I5)",
                         "(2:)",   "(5H)",     "(E10.3E0)", "(I5))",   "((I5)",      "(F7.2.1)"};
    for (const char* t : bad) {
        std::string err;
        EXPECT_EQ(kivo::fmt::parseLayout(t, &err), nullptr) << t;
        EXPECT_NE(err.find("column"), std::string::npos) << t << ": " << err;
    }
    // The 40 levels of brackets match and hold a plain I5, so it is the depth of nesting alone
    // that gets this text refused.
    std::string deep(40, '(');
    deep += "I5" + std::string(40, ')');
    std::string err;
    EXPECT_EQ(kivo::fmt::parseLayout(deep, &err), nullptr);
    // These pin down what must stay accepted: blanks around the brackets, a scale factor with or
    // without a comma after it, signed scale factors, slashes without commas or with a repeat
    // count, and lower case.
    const char* good[] = {"(T11,2F10.0)", "  (T11, 2F10.0)  ", "T11,2F10.0", "(1PE12.3,0P,F7.1)", "(-1P,F8.1)",
                          "(+2P,E12.3)",  "(I3//I3)",          "(2/)",       "(A,:,/,(A))",       "()",
                          "(G12.3E3)",    "(i5,1x,a)"};
    for (const char* t : good) EXPECT_NE(kivo::fmt::parseLayout(t, &err), nullptr) << t << ": " << err;
}

// Items of one pass, repeats counted (nX and Tn are one item each): at most 65536, whatever the
// nesting.
TEST(LayoutParse, RepeatCountsAreBoundedOverTheirNesting) {
    struct Case {
        const char* layout;
        bool valid;
    };
    // A scale factor counts as an item, hence the 3 in the first row, while brackets add nothing
    // of their own. The last row comes to about 2 x 10^12 items, more than 32 bits can hold, so it
    // also checks that the count does not wrap round to a small, acceptable number.
    const Case cases[] = {
        {"(F7.1,540(',',1P,E10.3))", true},        // 1 + 540 x 3
        {"(32767X,32767X)", true},                 // 2
        {"(16(4096(1X)))", true},                  // 65536
        {"(2(2(2(8192(1X)))))", true},             // 65536 through four levels
        {"(16(4096(1X)),F7.2)", false},            // 65537
        {"(3(32767I1))", false},                   // 98301
        {"(9999(9999(9999(1X,T1))),2F10.0)", false},
    };
    for (const Case& c : cases) {
        std::string err;
        const auto l = kivo::fmt::parseLayout(c.layout, &err);
        EXPECT_EQ(l != nullptr, c.valid) << c.layout << ": " << err;
        if (!c.valid) {
            EXPECT_NE(err.find("more than 65536 items in one pass"), std::string::npos) << c.layout << ": " << err;
        }
    }
}

TEST(LayoutRead, RunTimeLayoutsThatCannotServeTheVariablesFail) {
    float a = 0;
    float b = 0;
    // Parses a layout and reads one fixed line into a and b. A text that fails to parse is
    // reported here and not dereferenced.
    const auto twoReals = [&](const char* text) {
        std::string err;
        const auto l = kivo::fmt::parseLayout(text, &err);
        EXPECT_NE(l, nullptr) << text;
        return l ? kivo::fmt::readLine(*l, "      1.5       2.5", InList(a, b)) : ReadStatus::Ok;
    };
    // Columns 1 to 10 hold the first number and a blank; the second field is one column short and
    // still reads as 2.5. The points in the data override the ".0" of the layout.
    EXPECT_EQ(twoReals("(2F10.0)"), ReadStatus::Ok);
    EXPECT_EQ(a, 1.5F);
    EXPECT_EQ(b, 2.5F);
    // From here on a layout that does not suit the variables yields a status, not a fault, because
    // it was parsed at run time.
    EXPECT_EQ(twoReals("(A5,F10.0)"), ReadStatus::Error);
    EXPECT_EQ(twoReals("(I5,F10.0)"), ReadStatus::Error);
    EXPECT_EQ(twoReals("(T11)"), ReadStatus::Error);
    EXPECT_EQ(twoReals("('x',2F10.0)"), ReadStatus::Error);
    // The slash asks for a second record, but readLine has just the one line, so the data end
    // before b is served.
    EXPECT_EQ(twoReals("(F10.0,/,F10.0)"), ReadStatus::End);
    EXPECT_EQ(twoReals("(F10.0)"), ReadStatus::End);  // reversion wants a second record
}

TEST(LayoutRead, UnsuitedLiteralsAreFaults) {
    float x = 0;
    std::int32_t n = 0;
    // The same kinds of mismatch as in the test above, but with the layout passed as a literal:
    // now they throw a FaultReport instead of returning Error.
    expectFault([&] { kivo::fmt::readLine("(I5)", "1", InList(x)); }, "(I5)", "real");
    expectFault([&] { kivo::fmt::readLine("(F5.0)", "1", InList(n)); }, "(F5.0)", "32-bit integer");
    expectFault([&] { kivo::fmt::readLine("('x',I5)", "1", InList(n)); }, "('x',I5)", "quoted text");
}

// The reading rules where they are stricter than gfortran, which reads "." or "E5" as zero and an
// overflowing real as Infinity.
TEST(LayoutRead, NumbersOutsideTheRulesAreErrors) {
    struct Row {
        const char* field;
        ReadStatus real;
        ReadStatus dbl;
    };
    // 1e39 and -3.5E38 lie beyond the largest float, about 3.4E38, but well within a double, so
    // only their real column says Error. 1e400 is too large for both.
    const Row rows[] = {
        {".", ReadStatus::Error, ReadStatus::Error},        {"-", ReadStatus::Error, ReadStatus::Error},
        {"+", ReadStatus::Error, ReadStatus::Error},        {"E5", ReadStatus::Error, ReadStatus::Error},
        {"-.E5", ReadStatus::Error, ReadStatus::Error},     {"1e39", ReadStatus::Error, ReadStatus::Ok},
        {"-3.5E38", ReadStatus::Error, ReadStatus::Ok},     {"1e400", ReadStatus::Error, ReadStatus::Error},
        {"1E99999999999", ReadStatus::Error, ReadStatus::Error}, {"inf", ReadStatus::Error, ReadStatus::Error},
        {"nan", ReadStatus::Error, ReadStatus::Error},      {"0x1p3", ReadStatus::Error, ReadStatus::Error},
        {"1\t5", ReadStatus::Error, ReadStatus::Error},     {"1.5E2.", ReadStatus::Error, ReadStatus::Error},
        {"1.5E+-2", ReadStatus::Error, ReadStatus::Error},  {"1.5++2", ReadStatus::Error, ReadStatus::Error},
    };
    for (const Row& r : rows) {
        float f = 7;
        double d = 7;
        EXPECT_EQ(kivo::fmt::readLine("(F16.0)", r.field, InList(f)), r.real) << r.field;
        EXPECT_EQ(kivo::fmt::readLine("(F16.0)", r.field, InList(d)), r.dbl) << r.field;
    }
    double d = 0;
    ASSERT_EQ(kivo::fmt::readLine("(F16.0)", "1e39", InList(d)), ReadStatus::Ok);
    EXPECT_EQ(d, 1e39);
    float f = 7;
    // Underflow is no error, unlike overflow: 1E-50 is below the smallest float above zero, about
    // 1.4E-45, and reads as 0.
    ASSERT_EQ(kivo::fmt::readLine("(F16.0)", "1E-50", InList(f)), ReadStatus::Ok);
    EXPECT_EQ(f, 0.0F);
    ASSERT_EQ(kivo::fmt::readLine("(F16.0)", "-1E-99999999999", InList(d)), ReadStatus::Ok);
    // -0.0 == 0.0 holds, so signbit is needed to see that the minus sign survived. The exponent in
    // this field does not fit in 32 bits either.
    EXPECT_TRUE(d == 0.0 && std::signbit(d));
    std::int32_t n = 0;
    // Twenty nines exceed even 64 bits, so converting through a wider integer would not be enough
    // to notice the overflow.
    EXPECT_EQ(kivo::fmt::readLine("(I25)", "99999999999999999999", InList(n)), ReadStatus::Error);
    EXPECT_EQ(kivo::fmt::readLine("(I5)", "1E2", InList(n)), ReadStatus::Error);
}

TEST(LayoutRead, RecordsComeFromTheSource) {
    const Lines lines = {"  1  2", "  3", "  4"};
    // Shared by the reads below, which therefore continue where the previous one stopped: it goes
    // from 0 to 1, 2 and 3, and the fourth read finds no line.
    std::size_t next = 0;
    std::int32_t a = 0;
    std::int32_t b = 0;
    // Each read starts a record: the rest of "  1  2" is passed over.
    ASSERT_EQ(kivo::fmt::read("(I3)", linesOf(lines, next), InList(a)), ReadStatus::Ok);
    ASSERT_EQ(kivo::fmt::read("(I3)", linesOf(lines, next), InList(b)), ReadStatus::Ok);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
    // A read without variables takes one record too.
    ASSERT_EQ(kivo::fmt::read("(I3)", linesOf(lines, next), InList()), ReadStatus::Ok);
    EXPECT_EQ(next, 3U);
    EXPECT_EQ(kivo::fmt::read("(I3)", linesOf(lines, next), InList(a)), ReadStatus::End);
    // A failing source is passed on.
    const kivo::fmt::LineSource broken = [](std::string&) { return ReadStatus::Error; };
    EXPECT_EQ(kivo::fmt::read("(I3)", broken, InList(a)), ReadStatus::Error);
    // An internal read has its one line only.
    EXPECT_EQ(kivo::fmt::readLine("(I3,/,I3)", "  1", InList(a, b)), ReadStatus::End);
}

TEST(LayoutRead, TextsFillTheirVariables) {
    kivo::Text<8> name;
    std::string four(4, '?');
    // A without a width takes the length of its variable: 8 columns for name, then 4 for four,
    // where the line has only "abc" left and a blank fills the rest.
    ASSERT_EQ(kivo::fmt::readLine("(A,A)", "NO2     abc", InList(name, four)), ReadStatus::Ok);
    EXPECT_EQ(name, "NO2");
    EXPECT_EQ(four, "abc ");
    // When the field is wider than the variable, its rightmost characters are kept: of 10
    // characters the first two, "01", are dropped.
    ASSERT_EQ(kivo::fmt::readLine("(A10)", "0123456789", InList(name)), ReadStatus::Ok);
    EXPECT_EQ(name, "23456789");
}

}  // namespace
