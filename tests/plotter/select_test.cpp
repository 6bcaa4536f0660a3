// The choice of sets: dialogue transcripts with a scripted keyboard, the command line's choices,
// the plot files' names, and KRTDUMP.OUT byte for byte. Each set drawn on the HP-GL file device
// names its file on the console, so the transcript shows which sets were drawn and in what order.
#include "krt_run.hpp"

#include <string>
#include <vector>

namespace krt {
namespace {

using testing::KrtRun;
using testing::Lines;

std::string padTo(std::string s, std::size_t width) {
    s.resize(std::max(s.size(), width), ' ');
    return s;
}

std::string right(int n, std::size_t width) {
    const std::string s = std::to_string(n);
    return std::string(width - s.size(), ' ') + s;
}

// A specification of n sets labelled "set 1", "set 2", ..., each with a curve of two points.
std::string sets(int n) {
    std::string spec = "MANY SETS\r\n";
    for (int k = 1; k <= n; ++k) spec += "* set " + std::to_string(k) + "\r\n1 curve\r\n0 0\r\n1 1\r\n\r\n";
    return spec;
}

// What the screen shows before an answer: two empty lines, the heading, two sets a line (the
// second from column 42 of the line, the carriage control taking column 1), the note on more
// pages, and the prompt after an empty line.
Lines ask(int nset, int first = 1) {
    Lines out{"", "", padTo("  Set  Label", 40) + "Set  Label"};
    const int last = std::min(first + 25, nset);
    for (int j = first; j <= last; j += 2) {
        std::string line = right(j, 5) + ") set " + std::to_string(j);
        if (j + 1 <= last) line = padTo(line, 40) + right(j + 1, 3) + ") set " + std::to_string(j + 1);
        out.push_back(line);
    }
    if (nset > 26) {
        out.push_back("");
        out.push_back("Enter \"P\" for more selections");
    }
    out.push_back("");
    out.push_back("Select a set to plot (<CR> to end, ALL for all):  ");
    return out;
}

Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Lines file(const std::string& suffix) { return {"HPGL file: FIG.S" + suffix}; }
Lines invalid(const std::string& answer) { return {"\"" + answer + "\" is not a valid selection."}; }
// The end of the program finishes the screen line it leaves.
const Lines kEnd{""};

class Selection : public KrtRun {
protected:
    void spec(int nset) { kivo::testing::writeBytes("FIG.KRT", bytes(sets(nset))); }
};

TEST_F(Selection, DialogueTranscripts) {
    const struct {
        const char* what;
        int nset;
        std::vector<std::string> answers;
        Lines screen;
    } cases[] = {
        {"N after a number, and after the last set", 3, {"2", "N", "N", "N", ""},
         ask(3) + file("2") + ask(3) + file("3") + ask(3) + Lines{"No more selections"} + ask(3) + file("1") + ask(3)},
        {"the first N is set 1; a word starting with N is N", 3, {"N", "NO"}, ask(3) + file("1") + ask(3) + file("2") + ask(3)},
        {"the end of the input ends the selection", 3, {}, ask(3)},
        {"a blank first character ends it", 3, {" 2", "1"}, ask(3)},
        {"ALL draws every set without asking again", 3, {"ALL", "1"}, ask(3) + file("1") + file("2") + file("3")},
        {"only three characters count", 3, {"ALLOW"}, ask(3) + file("1") + file("2") + file("3")},
        {"a number and + draws on to the last set", 5, {"2+", "1"}, ask(5) + file("2") + file("3") + file("4") + file("5")},
        {"answers that are no selection", 20, {"0", "21", "abc", "n", "all", "P", "1234", "29+", "+", "-1", ""},
         ask(20) + invalid("0") + ask(20) + invalid("21") + ask(20) + invalid("abc") + ask(20) + invalid("n") +
             ask(20) + invalid("all") + ask(20) + invalid("P") + ask(20) + invalid("123") + ask(20) + invalid("29+") +
             ask(20) + invalid("+") + ask(20) + invalid("-1") + ask(20)},
        {"an invalid answer leaves the counter of N", 3, {"2", "x", "N"},
         ask(3) + file("2") + ask(3) + invalid("x") + ask(3) + file("3") + ask(3)},
        {"pages of 26 sets", 30, {"P", "p", "28", "P", "N"},
         ask(30) + ask(30, 27) + ask(30) + file("28") + ask(30) + ask(30, 27) + file("29") + ask(30)},
        {"one page: the last line holds one set", 25, {}, ask(25)},
        // The file takes the answer as typed when it is the number, else the number.
        {"the plot file's suffix", 12, {"1 2", "02", "+3", "12"},
         ask(12) + file("12") + ask(12) + file("02") + ask(12) + file("3") + ask(12) + file("12") + ask(12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        spec(c.nset);
        type(c.answers);
        ASSERT_EQ(run({"FIG", "HPGL"}), 0);
        EXPECT_EQ(screen(), c.screen + kEnd);
    }
}

TEST_F(Selection, ChoicesFromTheCommandLine) {
    const struct {
        std::vector<std::string> args;
        Lines screen;
    } cases[] = {
        {{"3", "1"}, file("3") + file("1")},
        {{"02", "2"}, file("02") + file("2")},
        // The words of the dialogue are no choices here.
        {{"N", "all", "DUM", "P", "2"}, invalid("N") + invalid("all") + invalid("DUM") + invalid("P") + file("2")},
        {{"2+", "1"}, file("2") + file("3")},
        {{"9+", "3+"}, invalid("9+") + file("3")},
        // "ALL" among numbers: the numbers first, then every set once.
        {{"3", "ALL", "1"}, file("3") + file("1") + file("1") + file("2") + file("3")},
        {{"ALL", "ALL"}, file("1") + file("2") + file("3")},
    };
    spec(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        std::vector<std::string> args{"FIG", "HPGL"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ASSERT_EQ(run(args), 0);
        EXPECT_EQ(screen(), c.screen + kEnd);
    }
}

// Channels of two sets: one with points (one of them the MAX code), a legend entry without
// points, a channel of a run that cannot be loaded, and a channel of the second set.
const char* const kDumpSpec =
    "DUMPED\r\n%R TELM NORUN\r\n* first set\r\na first channel\r\n1 2\r\n3 MAX\r\n\r\nB +legend\r\n"
    "c %R O3;0 not loaded\r\n* second set\r\nd second\r\n0.5 -1.25E-3\r\n12345.678 0\r\n";

const char* const kDump =
    "FIG\r\n"
    "\r\n"
    "a first channel\r\n"
    "  1.0000E+00  2.0000E+00\r\n"
    "  3.0000E+00 -9.8000E+09\r\n"
    "\r\n"
    "B legend\r\n"
    "\r\n"
    "\r\n"
    "d second\r\n"
    "  5.0000E-01 -1.2500E-03\r\n"
    "  1.2346E+04  0.0000E+00\r\n";

TEST_F(Selection, TheDataDump) {
    kivo::testing::writeBytes("FIG.KRT", bytes(kDumpSpec));
    kivo::testing::writeBytes("KRTDUMP.OUT", bytes(std::string(2000, 'x')));  // replaced
    type({"DUM", "DUM", ""});
    ASSERT_EQ(run({"FIG", "HPGL"}), 0);
    const Lines page = {"", "", padTo("  Set  Label", 40) + "Set  Label", padTo("    1) first set", 40) + "  2) second set",
                        "", "Select a set to plot (<CR> to end, ALL for all):  "};
    const Lines dumped{"Data dumped in file = KRTDUMP.OUT"};
    const Lines loading{"File = .\\NORUN.TLM does not exist."};
    EXPECT_EQ(screen(), loading + page + dumped + page + dumped + page + kEnd);
    EXPECT_EQ(kivo::testing::fileText("KRTDUMP.OUT"), kDump);
}

}  // namespace
}  // namespace krt
