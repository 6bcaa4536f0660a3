// Output through layouts: the editing of numbers, flags and texts into fields, and free format.
//
// Numbers are edited from their exact binary value, rounded to nearest (ties to even). Where the
// Fortran standards leave a choice or differ, we do as gfortran does: G editing picks the F or the
// E form from the value rounded to d digits, and writes zero in the F form (Fortran 90 onward; a
// Fortran 77 G field shows zero as 0.000E+00); the optional zero before the decimal point of F and
// E fields is written when the width leaves room for it; an exponent beyond 99 without an Ee
// width drops its letter (0.123+100); negative zero, and a negative value that rounds to zero,
// keep their minus sign; infinities and NaN appear as Infinity, Inf or NaN. An nX or Tn only moves
// the position, so a line ends with the last character written to it; but a line that receives
// nothing except nX keeps their blanks, as the listings' (1X) lines hold one blank (gfortran writes
// those lines empty).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "input/layout_detail.hpp"
#include "input/stop.hpp"

namespace kivo::fmt {

namespace {

using detail::Node;

std::string stars(int w) { return std::string(static_cast<std::size_t>(w), '*'); }

std::string rightJustified(const std::string& s, int w) {
    return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// |x| rounded to n >= 1 significant digits: exactly n digits and the exponent p with
// |x| = 0.digits x 10^p. Zero gives n zeros and p = 0.
void significant(double ax, int n, std::string& digits, int& p) {
    if (ax == 0.0) {
        digits.assign(static_cast<std::size_t>(n), '0');
        p = 0;
        return;
    }
    std::string buf(static_cast<std::size_t>(n) + 16, '\0');
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), ax, std::chars_format::scientific, n - 1);
    const std::string_view s(buf.data(), static_cast<std::size_t>(r.ptr - buf.data()));
    const std::size_t epos = s.find('e');
    digits.clear();
    for (std::size_t k = 0; k < epos; ++k) {
        if (s[k] != '.') digits += s[k];
    }
    p = std::atoi(std::string(s.substr(epos + 1)).c_str()) + 1;
}

// Rounds the digit string of an integer at `drop` digits from its right, ties to even, knowing
// whether anything non-zero follows the string (`sticky`): the digits kept, "0" when none.
std::string roundOff(const std::string& all, std::size_t drop, bool sticky) {
    if (drop >= all.size() + 1) return "0";
    std::string keep = all.substr(0, all.size() - drop);
    const std::string rest = all.substr(all.size() - drop);
    bool up = false;
    if (!rest.empty()) {
        const bool restZeros = rest.find_first_not_of('0', 1) == std::string::npos;
        if (rest[0] > '5' || (rest[0] == '5' && (!restZeros || sticky))) {
            up = true;
        } else if (rest[0] == '5') {
            up = !keep.empty() && (keep.back() - '0') % 2 == 1;
        }
    }
    if (keep.empty()) keep = "0";
    if (up) {
        int k = static_cast<int>(keep.size()) - 1;
        while (k >= 0 && keep[static_cast<std::size_t>(k)] == '9') keep[static_cast<std::size_t>(k--)] = '0';
        if (k < 0) {
            keep.insert(keep.begin(), '1');
        } else {
            ++keep[static_cast<std::size_t>(k)];
        }
    }
    return keep;
}

// |x| rounded to q decimals (q may be negative): the digits D of the rounded value D x 10^-q,
// without leading zeros ("0" for zero).
std::string fixedDigits(double ax, int q) {
    std::string out;
    if (q >= 0) {
        std::string buf(static_cast<std::size_t>(q) + 330, '\0');
        const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), ax, std::chars_format::fixed, q);
        for (const char* c = buf.data(); c != r.ptr; ++c) {
            if (*c != '.') out += *c;
        }
    } else {
        // Rounding to tens or coarser: from the exact expansion (a double has at most 1074 decimals).
        std::string buf(1500, '\0');
        const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), ax, std::chars_format::fixed, 1074);
        const std::string_view s(buf.data(), static_cast<std::size_t>(r.ptr - buf.data()));
        const std::size_t dot = s.find('.');
        const bool sticky = s.substr(dot + 1).find_first_not_of('0') != std::string_view::npos;
        out = roundOff(std::string(s.substr(0, dot)), static_cast<std::size_t>(-q), sticky);
    }
    const std::size_t nz = out.find_first_not_of('0');
    return nz == std::string::npos ? "0" : out.substr(nz);
}

// Infinity and NaN as gfortran writes them; false when x is finite.
bool nonFinite(double x, int w, std::string& out) {
    if (std::isfinite(x)) return false;
    std::string s;
    if (std::isnan(x)) {
        s = w >= 3 ? "NaN" : "";
    } else if (x > 0) {
        s = w >= 8 ? "Infinity" : w >= 3 ? "Inf" : "";
    } else {
        s = w >= 9 ? "-Infinity" : w >= 4 ? "-Inf" : "";
    }
    out = s.empty() ? stars(w) : rightJustified(s, w);
    return true;
}

// x x 10^k with d decimals in w columns; false when it does not fit.
bool fixedForm(double x, int w, int d, int k, std::string& out) {
    if (w < 1) return false;
    const std::string all = fixedDigits(std::fabs(x), d + k);
    std::string ip;
    std::string frac;
    if (all.size() > static_cast<std::size_t>(d)) {
        ip = all.substr(0, all.size() - static_cast<std::size_t>(d));
        frac = all.substr(ip.size());
    } else {
        frac = std::string(static_cast<std::size_t>(d) - all.size(), '0') + all;
    }
    if (ip == "0") ip.clear();
    const std::string sign = std::signbit(x) ? "-" : "";
    std::string s = sign + (ip.empty() ? "0" : ip) + "." + frac;
    if (s.size() > static_cast<std::size_t>(w) && ip.empty() && d > 0) s = sign + "." + frac;
    if (s.size() > static_cast<std::size_t>(w)) return false;
    out = rightJustified(s, w);
    return true;
}

// Ew.dEe with scale factor k (the caller has checked -d < k < d+2); false when it does not fit.
bool expForm(double x, int w, int d, int e, int k, char letter, std::string& out) {
    const double ax = std::fabs(x);
    const int n = k <= 0 ? d + k : d + 1;
    std::string digits;
    int p = 0;
    significant(ax, n, digits, p);
    const int ex = ax == 0.0 ? 0 : p - k;
    std::string mant;
    if (k <= 0) {
        mant = "0." + std::string(static_cast<std::size_t>(-k), '0') + digits;
    } else {
        mant = digits.substr(0, static_cast<std::size_t>(k)) + "." + digits.substr(static_cast<std::size_t>(k));
    }
    const int aex = std::abs(ex);
    const std::string esign = ex < 0 ? "-" : "+";
    std::string expo;
    if (e > 0) {
        std::string ed = std::to_string(aex);
        if (ed.size() > static_cast<std::size_t>(e)) return false;
        expo = std::string(1, letter) + esign + std::string(static_cast<std::size_t>(e) - ed.size(), '0') + ed;
    } else if (aex <= 99) {
        expo = std::string(1, letter) + esign + (aex < 10 ? "0" : "") + std::to_string(aex);
    } else if (aex <= 999) {
        expo = esign + std::to_string(aex);
    } else {
        return false;
    }
    const std::string sign = std::signbit(x) ? "-" : "";
    std::string s = sign + mant + expo;
    if (s.size() > static_cast<std::size_t>(w) && k <= 0) s = sign + mant.substr(1) + expo;
    if (s.size() > static_cast<std::size_t>(w)) return false;
    out = rightJustified(s, w);
    return true;
}

std::string editF(double x, int w, int d, int k) {
    std::string out;
    if (nonFinite(x, w, out)) return out;
    return fixedForm(x, w, d, k, out) ? out : stars(w);
}

std::string editE(double x, int w, int d, int e, int k, char letter = 'E') {
    std::string out;
    if (nonFinite(x, w, out)) return out;
    return expForm(x, w, d, e, k, letter, out) ? out : stars(w);
}

// Gw.dEe: the F form (scale factor not applied) followed by e+2 blanks when the value rounded
// to d digits lies in 0.1 .. 10^d or is zero, else the E form.
std::string editG(double x, int w, int d, int e, int k, char letter = 'E') {
    std::string out;
    if (nonFinite(x, w, out)) return out;
    const int n = e > 0 ? e + 2 : 4;
    const double ax = std::fabs(x);
    int decimals = d - 1;
    if (ax != 0.0) {
        std::string digits;
        int p = 0;
        significant(ax, d, digits, p);
        if (p < 0 || p > d) return expForm(x, w, d, e, k, letter, out) ? out : stars(w);
        decimals = d - p;
    }
    if (!fixedForm(x, w - n, decimals, 0, out)) return stars(w);
    return out + std::string(static_cast<std::size_t>(n), ' ');
}

std::string editI(std::int32_t v, int w, int m) {
    const long long mag = std::llabs(static_cast<long long>(v));
    std::string digits = m == 0 && v == 0 ? "" : std::to_string(mag);
    if (m > 0 && digits.size() < static_cast<std::size_t>(m)) {
        digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
    }
    const std::string s = (v < 0 ? "-" : "") + digits;
    return s.size() > static_cast<std::size_t>(w) ? stars(w) : rightJustified(s, w);
}

std::string editL(bool v, int w) { return std::string(static_cast<std::size_t>(w) - 1, ' ') + (v ? "T" : "F"); }

// Free-format double: gfortran's list-directed form (F form from 0.1 up to the digits shown,
// else one digit before the point and an exponent) with 15 significant digits in 25 columns:
// the F form in 20 columns and 5 blanks, or d.ddddddddddddddD+ddd right-justified.
std::string editFreeDouble(double x) {
    constexpr int kDigits = 15;
    std::string out;
    if (nonFinite(x, 25, out)) return out;
    const double ax = std::fabs(x);
    int decimals = kDigits - 1;
    if (ax != 0.0) {
        std::string digits;
        int p = 0;
        significant(ax, kDigits, digits, p);
        if (p < 0 || p > kDigits) {
            expForm(x, 25, kDigits - 1, 3, 1, 'D', out);
            return out;
        }
        decimals = kDigits - p;
    }
    fixedForm(x, 20, decimals, 0, out);
    return out + "     ";
}

const char* kindName(OutItem::Kind k) {
    switch (k) {
        case OutItem::Kind::I16: return "a 16-bit integer";
        case OutItem::Kind::I32: return "a 32-bit integer";
        case OutItem::Kind::R4: return "a real";
        case OutItem::Kind::R8: return "a double";
        case OutItem::Kind::Flag: return "a flag";
        case OutItem::Kind::Chars: return "a text";
    }
    return "an item";
}

class Writer final : public detail::Transfer {
public:
    Writer(const Layout& layout, const std::vector<OutItem>& items) : layout_(layout), items_(items) {}

    std::vector<std::string> finish() {
        endLine();
        return std::move(lines_);
    }

    bool itemsLeft() const override { return next_ < items_.size(); }

    bool data(const Node& n, int scale) override {
        const OutItem& it = items_[next_++];
        const bool integer = it.kind == OutItem::Kind::I16 || it.kind == OutItem::Kind::I32;
        const bool real = it.kind == OutItem::Kind::R4 || it.kind == OutItem::Kind::R8;
        const double x = it.kind == OutItem::Kind::R4 ? static_cast<double>(it.r) : it.d;
        switch (n.op) {
            case Node::Op::I:
                if (!integer) unsuited(n, it);
                put(editI(it.i, n.w, n.m));
                break;
            case Node::Op::F:
                if (!real) unsuited(n, it);
                put(editF(x, n.w, n.d, scale));
                break;
            case Node::Op::E:
            case Node::Op::G:
                if (!real) unsuited(n, it);
                if (scale <= -n.d || scale >= n.d + 2) {
                    fault("the scale factor " + std::to_string(scale) + " does not suit " + detail::describe(n));
                }
                put(n.op == Node::Op::E ? editE(x, n.w, n.d, n.e, scale) : editG(x, n.w, n.d, n.e, scale));
                break;
            case Node::Op::A:
                if (it.kind != OutItem::Kind::Chars) unsuited(n, it);
                if (n.w == 0) {
                    put(it.chars);
                } else if (it.chars.size() >= static_cast<std::size_t>(n.w)) {
                    put(it.chars.substr(0, static_cast<std::size_t>(n.w)));
                } else {
                    put(rightJustified(std::string(it.chars), n.w));
                }
                break;
            default:
                if (it.kind != OutItem::Kind::Flag) unsuited(n, it);
                put(editL(it.flag, n.w));
                break;
        }
        return true;
    }

    bool text(std::string_view s) override {
        put(s);
        return true;
    }
    void skip(int n) override {
        pos_ += static_cast<std::size_t>(n);
        reach_ = std::max(reach_, pos_);
    }
    void tab(int column) override { pos_ = static_cast<std::size_t>(column) - 1; }
    bool nextRecord() override {
        endLine();
        return true;
    }
    bool misuse(std::string_view why) override { fault(why); }

private:
    [[noreturn]] void fault(std::string_view why) const {
        internalFault("layout " + layout_.source + ": " + std::string(why));
    }
    [[noreturn]] void unsuited(const Node& n, const OutItem& it) const {
        fault("item " + std::to_string(next_) + " is " + kindName(it.kind) + ", which " + detail::describe(n) +
              " cannot write");
    }

    void put(std::string_view s) {
        written_ = true;
        if (line_.size() < pos_ + s.size()) line_.resize(pos_ + s.size(), ' ');
        std::copy(s.begin(), s.end(), line_.begin() + static_cast<std::ptrdiff_t>(pos_));
        pos_ += s.size();
    }
    void endLine() {
        if (!written_) line_.assign(reach_, ' ');
        lines_.push_back(std::move(line_));
        line_.clear();
        pos_ = 0;
        reach_ = 0;
        written_ = false;
    }

    const Layout& layout_;
    const std::vector<OutItem>& items_;
    std::size_t next_ = 0;
    std::string line_;
    std::size_t pos_ = 0;    // the next column, from 0
    std::size_t reach_ = 0;  // the furthest column an nX passed
    bool written_ = false;   // a field or text was put on the line
    std::vector<std::string> lines_;
};

std::string freeField(const OutItem& it) {
    switch (it.kind) {
        case OutItem::Kind::I16: return editI(it.i, 7, -1);
        case OutItem::Kind::I32: return editI(it.i, 12, -1);
        case OutItem::Kind::R4: return editG(static_cast<double>(it.r), 15, 6, 0, 0);
        case OutItem::Kind::R8: return editFreeDouble(it.d);
        case OutItem::Kind::Flag: return editL(it.flag, 2);
        case OutItem::Kind::Chars: return std::string(it.chars);
    }
    return {};
}

}  // namespace

std::vector<std::string> format(std::string_view layout, const OutList& items) {
    return format(detail::literalLayout(layout), items);
}

std::vector<std::string> format(const Layout& layout, const OutList& items) {
    Writer w(layout, items.items());
    detail::runLayout(layout, w);
    return w.finish();
}

std::vector<std::string> formatFree(const OutList& items) {
    constexpr std::size_t kLineWidth = 80;
    std::vector<std::string> lines;
    std::string line;
    for (const OutItem& it : items.items()) {
        const std::string s = freeField(it);
        if (!line.empty() && line.size() + s.size() > kLineWidth) {
            lines.push_back(line);
            line.clear();
        }
        line += s;
    }
    lines.push_back(std::move(line));
    return lines;
}

}  // namespace kivo::fmt
