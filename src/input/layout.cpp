// Parsing of layouts, the cache of program literals and the format control they share.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "input/layout_detail.hpp"
#include "input/stop.hpp"

namespace kivo::fmt {

namespace {

using detail::Node;

constexpr int kMaxNumber = 32767;  // counts, widths, columns and scale factors
constexpr int kMaxDepth = 32;      // bracket nesting
// Items that one pass through a layout may work through, repeats counted: nested repeat counts
// could otherwise ask for billions of skips on a line of at most kMaxRecord columns.
constexpr long long kMaxPassItems = 65536;

// The items of one pass through the nodes, repeats counted; anything above kMaxPassItems is
// kMaxPassItems + 1.
long long passItems(const std::vector<Node>& nodes) {
    // Works bottom up: a group counts as its body times its repeat, so 300(300(/)) gives 90000 and
    // is reported as 65537. The capped result times a repeat of at most 32767 still needs more
    // than 32 bits, hence long long. 5X counts as one item, since its count is held as a width.
    long long total = 0;
    for (const Node& n : nodes) {
        const long long one = n.op == Node::Op::Group ? passItems(n.body) : 1;
        total += one * n.repeat;
        if (total > kMaxPassItems) return kMaxPassItems + 1;
    }
    return total;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Recursive descent over s_ with i_ as the single cursor: list() calls item(), which handles a
// descriptor, a quoted text or, through list() again, a bracketed group. False means failure and
// is passed straight up. The parser holds only a view, so the text must outlive it.
class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}

    bool parse(Layout& out) {
        // The copy lets literalLayout() compare a remembered layout with the text it is asked for.
        out.source = std::string(s_);
        const std::size_t close = outerClose();
        if (close != std::string_view::npos) {
            ++i_;  // the outer brackets enclose the list; nothing but blanks follows them
            // list() stops on the closing bracket without stepping over it. Nothing needs to check
            // the rest, because outerClose() has already found only blanks there.
            if (!list(out.top, 1, true)) return false;
        } else if (!list(out.top, 1, false)) {
            return false;
        }
        if (passItems(out.top) > kMaxPassItems) {
            error_ = "the repeat counts ask for more than " + std::to_string(kMaxPassItems) + " items in one pass";
            return false;
        }
        // Where Control resumes when items remain: the last group at the top level, or the start
        // if there is none. In (I5,2(F8.2),A) the outer brackets are gone, so the group is node 1
        // and reversion is 1. Groups inside other groups are not considered.
        out.reversion = 0;
        for (std::size_t k = 0; k < out.top.size(); ++k) {
            if (out.top[k].op == Node::Op::Group) out.reversion = k;
        }
        return true;
    }

    const std::string& error() const { return error_; }

private:
    // The index of the ')' matching a leading '(' when it is the text's last character but blanks.
    std::size_t outerClose() {
        // For (I5),(I3) the level returns to 0 at the first ')' but a comma follows, so the result
        // is npos and both brackets are parsed as groups. An unclosed '(' also gives npos and is
        // then reported by list(). Quoted brackets do not count.
        blanks();
        if (i_ >= s_.size() || s_[i_] != '(') return std::string_view::npos;
        int level = 0;
        bool quoted = false;
        for (std::size_t k = i_; k < s_.size(); ++k) {
            const char c = s_[k];
            if (quoted) {
                if (c == '\'') quoted = false;  // a doubled quote re-opens at once
                continue;
            }
            if (c == '\'') {
                quoted = true;
            } else if (c == '(') {
                ++level;
            } else if (c == ')' && --level == 0) {
                std::size_t j = k + 1;
                while (j < s_.size() && s_[j] == ' ') ++j;
                return j == s_.size() ? k : std::string_view::npos;
            }
        }
        return std::string_view::npos;
    }

    bool fail(std::string_view why) {
        // Keeps the first message only, with a column counted from 1. Returning false lets callers
        // write "return fail(...)" or "condition || fail(...)".
        if (error_.empty()) error_ = "column " + std::to_string(i_ + 1) + ": " + std::string(why);
        return false;
    }
    void blanks() {
        while (i_ < s_.size() && s_[i_] == ' ') ++i_;
    }
    // Gives letters in upper case, so descriptors may be written in either case, and '\0' at the
    // end of the text. Quoted texts read s_ directly and keep their case and blanks.
    char peek() const { return i_ < s_.size() ? upper(s_[i_]) : '\0'; }

    // Digits (blanks between them are ignored, as everywhere in a layout).
    bool number(int& v) {
        blanks();
        if (!isDigit(peek())) return fail("a number is missing");
        long long acc = 0;
        while (isDigit(peek())) {
            acc = acc * 10 + (s_[i_] - '0');
            // Tested after each digit, so acc cannot overflow however long the digit string is:
            // 32767 passes, 32768 stops here.
            if (acc > kMaxNumber) return fail("number too large");
            ++i_;
            blanks();
        }
        v = static_cast<int>(acc);
        return true;
    }

    bool closes(bool inner) {
        blanks();
        // Inside brackets the end of the text also counts as closing. The caller then looks for
        // the ')' to tell a proper end from a missing bracket.
        return inner ? peek() == ')' || i_ >= s_.size() : i_ >= s_.size();
    }

    bool list(std::vector<Node>& out, int depth, bool inner) {
        if (closes(inner)) return !inner || peek() == ')' || fail("a closing bracket is missing");
        for (;;) {
            Node n;
            if (!item(n, depth)) return false;
            // No comma is needed after '/', ':' or a scale factor, nor before '/' or ':'. So
            // 1PE12.4 and I5/I3 are accepted, while I5 I3 fails for want of a comma.
            const bool separates = n.op == Node::Op::Slash || n.op == Node::Op::Colon || n.op == Node::Op::Scale;
            out.push_back(std::move(n));
            if (closes(inner)) return !inner || peek() == ')' || fail("a closing bracket is missing");
            const char c = peek();
            if (c == ',') {
                ++i_;
                // A comma promises another item, so "I5," is refused here rather than taken as a
                // finished list.
                if (closes(inner)) return fail("a descriptor is missing after the comma");
                continue;
            }
            if (separates || c == '/' || c == ':') continue;
            return fail(c == ')' ? "unbalanced closing bracket" : "a comma is missing");
        }
    }

    bool item(Node& n, int depth) {
        blanks();
        // -1 stands for "no number given", which keeps it apart from a written 0: 0P is a valid
        // scale factor, while 0X is refused further down.
        int count = -1;
        int sign = 0;
        if (peek() == '+' || peek() == '-') {
            sign = peek() == '-' ? -1 : 1;
            ++i_;
            blanks();
            if (!isDigit(peek())) return fail("a sign must be followed by a scale factor");
        }
        if (isDigit(peek()) && !number(count)) return false;
        blanks();
        const char c = peek();
        if (c == 'P') {
            if (count < 0) return fail("P needs a scale factor before it");
            ++i_;
            n.op = Node::Op::Scale;
            // The signed factor is kept in w, so -2P stores -2.
            n.w = sign < 0 ? -count : count;
            return true;
        }
        if (sign != 0) return fail("only a scale factor may be signed");
        if (count == 0) return fail("a count must be at least 1");
        const bool counted = count > 0;
        n.repeat = counted ? count : 1;
        switch (c) {
            case 'X':
                if (!counted) return fail("X needs a count before it");
                ++i_;
                n.op = Node::Op::X;
                // The count becomes the distance of one skip instead of a repeat, so Control makes
                // a single skip(5) for 5X.
                n.w = count;
                n.repeat = 1;
                return true;
            case '/':
                ++i_;
                n.op = Node::Op::Slash;
                return true;
            case ':':
                if (counted) return fail("':' takes no count");
                ++i_;
                n.op = Node::Op::Colon;
                return true;
            case '\'':
                if (counted) return fail("a quoted text takes no count; bracket it");
                return quoted(n);
            case '(':
                // The top list has depth 1. The limit also bounds the recursion of passItems() and
                // Control, which follow the same nesting.
                if (depth >= kMaxDepth) return fail("brackets nested too deeply");
                ++i_;
                n.op = Node::Op::Group;
                if (!list(n.body, depth + 1, true)) return false;
                // list() succeeds on an inner list only when the cursor stands on the ')', so no
                // test is needed before stepping over it.
                ++i_;  // the ')'
                return true;
            case 'T':
                if (counted) return fail("T takes no count");
                ++i_;
                n.op = Node::Op::T;
                if (!number(n.w)) return false;
                return n.w >= 1 || fail("a column must be at least 1");
            case 'I':
            case 'F':
            case 'E':
            case 'G':
            case 'A':
            case 'L':
                ++i_;
                return descriptor(n, c);
            default:
                return fail(i_ >= s_.size() ? "the layout ends too early" : "unexpected character");
        }
    }

    bool quoted(Node& n) {
        ++i_;
        for (;;) {
            if (i_ >= s_.size()) return fail("a quoted text is not closed");
            if (s_[i_] == '\'') {
                // A doubled quote stands for one quote character: 'IT''S' yields IT'S. The pair
                // must be tested before a single quote is taken as the end.
                if (i_ + 1 < s_.size() && s_[i_ + 1] == '\'') {
                    n.text += '\'';
                    i_ += 2;
                    continue;
                }
                ++i_;
                break;
            }
            n.text += s_[i_++];
        }
        n.op = Node::Op::Text;
        return true;
    }

    bool width(int& w) {
        if (!number(w)) return false;
        return w >= 1 || fail("a width must be at least 1");
    }

    bool decimals(Node& n) {
        blanks();
        if (peek() != '.') return fail("a decimal count (.d) is missing");
        ++i_;
        return number(n.d);
    }

    bool descriptor(Node& n, char c) {
        switch (c) {
            case 'I':
                n.op = Node::Op::I;
                if (!width(n.w)) return false;
                blanks();
                // The least digit count is optional and may be 0, but not above the width: I5.3 is
                // accepted, I3.5 is refused.
                if (peek() == '.') {
                    ++i_;
                    if (!number(n.m)) return false;
                    if (n.m > n.w) return fail("more least digits than the width");
                }
                return true;
            case 'F':
                n.op = Node::Op::F;
                return width(n.w) && decimals(n);
            case 'E':
            case 'G':
                n.op = c == 'E' ? Node::Op::E : Node::Op::G;
                if (!width(n.w) || !decimals(n)) return false;
                blanks();
                // An E straight after the decimals is taken as the exponent width, even across
                // blanks. E12.4 E10.3 without its comma therefore reads 10 as that width and then
                // fails at the point.
                if (peek() == 'E') {
                    ++i_;
                    if (!number(n.e)) return false;
                    if (n.e < 1) return fail("an exponent width must be at least 1");
                }
                return true;
            case 'A':
                n.op = Node::Op::A;
                blanks();
                if (isDigit(peek())) return width(n.w);
                // Width 0 records that A was written without one; a written width is at least 1,
                // so the two cannot be confused.
                n.w = 0;
                return true;
            default:
                n.op = Node::Op::L;
                return width(n.w);
        }
    }

    std::string_view s_;
    std::size_t i_ = 0;
    std::string error_;
};

// The format control of one transfer.
class Control {
public:
    Control(const Layout& layout, detail::Transfer& t) : layout_(layout), t_(t) {}

    // Each turn of the loop is one pass through the layout. With I5,2(F8.2) and 7 items, the first
    // pass takes 3 and the later ones, starting at the group, take 2 each, giving three records.
    // False means the transfer stopped on a failure.
    bool run() {
        std::size_t from = 0;
        for (;;) {
            used_ = false;
            const Outcome r = list(layout_.top, from);
            if (r == Outcome::Stopped) return false;
            // Tested before nextRecord(), so items that run out exactly at the end of a pass do
            // not start an extra record.
            if (r == Outcome::Finished || !t_.itemsLeft()) return true;
            // A pass that took no item would be followed by others just like it, without end, so
            // it is reported as misuse.
            if (!used_) return t_.misuse("no data descriptor for the items left");
            if (!t_.nextRecord()) return false;
            from = layout_.reversion;
        }
    }

private:
    // Going continues with the next node, Finished ends the transfer normally for want of items,
    // Stopped ends it on a failure. The last two leave all nested groups at once.
    enum class Outcome { Going, Finished, Stopped };

    Outcome list(const std::vector<Node>& nodes, std::size_t from) {
        for (std::size_t k = from; k < nodes.size(); ++k) {
            const Outcome r = node(nodes[k]);
            if (r != Outcome::Going) return r;
        }
        return Outcome::Going;
    }

    Outcome node(const Node& n) {
        for (int rep = 0; rep < n.repeat; ++rep) {
            if (n.isData()) {
                // Only a data descriptor or a colon notices that the items have run out. With '
                // A=',I5,' B=',I5 and one item, ' B=' is still written; a colon before it would
                // end the transfer first.
                if (!t_.itemsLeft()) return Outcome::Finished;
                used_ = true;
                if (!t_.data(n, scale_)) return Outcome::Stopped;
                continue;
            }
            switch (n.op) {
                case Node::Op::Colon:
                    if (!t_.itemsLeft()) return Outcome::Finished;
                    break;
                case Node::Op::Slash:
                    if (!t_.nextRecord()) return Outcome::Stopped;
                    break;
                case Node::Op::Text:
                    if (!t_.text(n.text)) return Outcome::Stopped;
                    break;
                case Node::Op::X:
                    t_.skip(n.w);
                    break;
                case Node::Op::T:
                    t_.tab(n.w);
                    break;
                case Node::Op::Scale:
                    scale_ = n.w;
                    break;
                case Node::Op::Group: {
                    // A group's body starts at its first node on each repeat; only the top list is
                    // ever entered part way, on reversion.
                    const Outcome r = list(n.body, 0);
                    if (r != Outcome::Going) return r;
                    break;
                }
                default:
                    break;
            }
        }
        return Outcome::Going;
    }

    const Layout& layout_;
    detail::Transfer& t_;
    int scale_ = 0;  // the scale factor holds for the rest of the layout, reversion included
    bool used_ = false;
};

}  // namespace

namespace detail {

// Rebuilds the text of one descriptor from its fields, such as E12.4E3, without its repeat count.
// A negative m or an e of 0 means that part was not given and is left out.
std::string describe(const Node& n) {
    const std::string w = std::to_string(n.w);
    const std::string wd = w + "." + std::to_string(n.d);
    const std::string ee = n.e > 0 ? "E" + std::to_string(n.e) : "";
    switch (n.op) {
        case Node::Op::I: return "I" + w + (n.m >= 0 ? "." + std::to_string(n.m) : "");
        case Node::Op::F: return "F" + wd;
        case Node::Op::E: return "E" + wd + ee;
        case Node::Op::G: return "G" + wd + ee;
        case Node::Op::A: return n.w > 0 ? "A" + w : "A";
        case Node::Op::L: return "L" + w;
        case Node::Op::X: return w + "X";
        case Node::Op::T: return "T" + w;
        case Node::Op::Slash: return "/";
        case Node::Op::Colon: return ":";
        case Node::Op::Text: return "'" + n.text + "'";
        case Node::Op::Scale: return w + "P";
        case Node::Op::Group: return "(...)";
    }
    return "?";
}

// A fresh Control per transfer starts with scale factor 0 and leaves the layout unchanged, so one
// parsed layout can serve many transfers.
bool runLayout(const Layout& layout, Transfer& t) { return Control(layout, t).run(); }

const Layout& literalLayout(std::string_view text) {
    // Map entries do not move when others are added, so the returned references and the pointers
    // in recent stay valid. std::less<> allows a search by view without building a string.
    static std::map<std::string, Layout, std::less<>> cache;
    // A literal keeps its address, so the last layout seen at an address is found without a search;
    // its text is still compared, for a layout built at run time in storage used before.
    struct Recent {
        const char* at = nullptr;
        const Layout* layout = nullptr;
    };
    static std::array<Recent, 64> recent;
    // Addresses 512 bytes apart share a slot, as do those within the same 8 bytes. The later one
    // replaces the earlier, which costs only a search of the map next time.
    Recent& r = recent[(reinterpret_cast<std::uintptr_t>(text.data()) >> 3) % recent.size()];
    if (r.at == text.data() && r.layout->source == text) return *r.layout;
    auto it = cache.find(text);
    if (it == cache.end()) {
        Layout layout;
        Parser p(text);
        if (!p.parse(layout)) internalFault("invalid layout " + std::string(text) + ": " + p.error());
        // Set only here; a layout from parseLayout() keeps the default, which is how the two
        // origins are told apart.
        layout.literal = true;
        it = cache.emplace(std::string(text), std::move(layout)).first;
    }
    r = {text.data(), &it->second};
    return it->second;
}

}  // namespace detail

// Parses afresh on each call and bypasses the cache; the caller shares ownership of the result.
// *error is written only on failure, and error may be null.
std::shared_ptr<const Layout> parseLayout(std::string_view text, std::string* error) {
    auto layout = std::make_shared<Layout>();
    Parser p(text);
    if (!p.parse(*layout)) {
        if (error != nullptr) *error = p.error();
        return nullptr;
    }
    return layout;
}

}  // namespace kivo::fmt
