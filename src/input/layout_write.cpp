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
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <string>

#include "input/layout_detail.hpp"
#include "input/stop.hpp"

namespace kivo::fmt {

namespace {

using detail::Node;

// The editing routines append a field to `out`, which the caller reuses from field to field, and
// keep their digits in buffers of their own that only grow: a field costs its digits, not the heap.

void appendStars(std::string& out, int w) { out.append(static_cast<std::size_t>(w), '*'); }

// A buffer of at least n characters that keeps its storage from call to call.
char* scratch(std::string& buf, std::size_t n) {
    if (buf.size() < n) buf.resize(n);
    return buf.data();
}

__extension__ typedef unsigned __int128 U128;  // exact products of a float and a power of ten

constexpr int kMaxPow10 = 38;  // 10^38 < 2^128

constexpr std::array<U128, kMaxPow10 + 1> kPow10 = [] {
    std::array<U128, kMaxPow10 + 1> t{};
    t[0] = 1;
    for (std::size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
    return t;
}();

// ax (> 0, a single-precision value) as m x 2^e with m an integer below 2^24.
void floatParts(double ax, std::uint64_t& m, int& e) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(static_cast<float>(ax));
    const int field = static_cast<int>(bits >> 23);
    m = bits & 0x7FFFFFU;
    if (field == 0) {
        e = -149;  // subnormal
    } else {
        m |= 0x800000U;
        e = field - 150;
    }
}

// m x 2^e x 10^s rounded to an integer, ties to even, exactly; false when it would need more
// than 128 bits on the way or more than 64 in the result.
bool scaledRound(std::uint64_t m, int e, int s, std::uint64_t& out) {
    if (s > kMaxPow10 || s < -kMaxPow10) return false;
    U128 num = m;
    U128 den = 1;
    if (s >= 0) {
        if (s > 31) return false;  // m x 10^31 < 2^24 x 2^103 = 2^127
        num *= kPow10[static_cast<std::size_t>(s)];
    } else {
        den = kPow10[static_cast<std::size_t>(-s)];
    }
    U128 q = 0;
    U128 r = 0;
    U128 half = 0;
    if (e < 0 && den == 1) {
        // A power of two below: a shift, and the bits shifted out against the half.
        const int k = -e;
        if (k >= 127) return false;
        q = num >> k;
        r = num & ((U128{1} << k) - 1);
        half = U128{1} << (k - 1);
        if (r > half || (r == half && (q & 1) != 0)) ++q;
    } else {
        if (e >= 0) {
            if (e >= 127 || (num >> (127 - e)) != 0) return false;
            num <<= e;
        } else {
            if (-e >= 127 || (den >> (127 + e)) != 0) return false;
            den <<= -e;
        }
        q = num / den;
        r = num - q * den;
        const U128 rest = den - r;
        if (r > rest || (r == rest && (q & 1) != 0)) ++q;
    }
    if (q > ~std::uint64_t{0}) return false;
    out = static_cast<std::uint64_t>(q);
    return true;
}

// The decimal digits of v.
void appendDigits(std::uint64_t v, std::string& out) {
    char b[24];
    const auto r = std::to_chars(b, b + sizeof b, v);
    out.append(b, r.ptr);
}

bool isSingle(double ax) { return static_cast<double>(static_cast<float>(ax)) == ax; }

constexpr std::array<std::uint64_t, 20> kPow10u = [] {
    std::array<std::uint64_t, 20> t{};
    t[0] = 1;
    for (std::size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
    return t;
}();

// significant() for a single-precision value by exact integer arithmetic; false when it cannot.
bool significantSingle(double ax, int n, std::string& digits, int& p) {
    if (n > 19 || !isSingle(ax)) return false;
    std::uint64_t m = 0;
    int e = 0;
    floatParts(ax, m, e);
    // ax lies in [2^(b-1), 2^b): a first guess of its decimal exponent, floor((b - 1) log10 2) + 1,
    // is at most one too low; the rounding tells.
    const int b = e + static_cast<int>(std::bit_width(m));
    int guess = (((b - 1) * 78913) >> 18) + 1;
    for (int tries = 0; tries < 3; ++tries) {
        std::uint64_t v = 0;
        if (!scaledRound(m, e, n - guess, v)) return false;
        const std::uint64_t top = kPow10u[static_cast<std::size_t>(n)];
        if (v > top) {
            ++guess;
        } else if (v == top) {
            // The guess was low or the rounding carried: 10^n reads the same either way (one and
            // zeros, one place up).
            digits.assign(1, '1').append(static_cast<std::size_t>(n) - 1, '0');
            p = guess + 1;
            return true;
        } else if (v < kPow10u[static_cast<std::size_t>(n) - 1]) {
            --guess;
        } else {
            appendDigits(v, digits);
            p = guess;
            return true;
        }
    }
    return false;
}

// |x| rounded to n >= 1 significant digits: exactly n digits and the exponent p with
// |x| = 0.digits x 10^p. Zero gives n zeros and p = 0.
void significant(double ax, int n, std::string& digits, int& p) {
    digits.clear();
    if (ax == 0.0) {
        digits.append(static_cast<std::size_t>(n), '0');
        p = 0;
        return;
    }
    if (significantSingle(ax, n, digits, p)) return;
    digits.clear();
    static std::string buf;
    char* b = scratch(buf, static_cast<std::size_t>(n) + 16);
    const auto r = std::to_chars(b, b + n + 16, ax, std::chars_format::scientific, n - 1);
    // d.ddde+XX, or d e+XX for one digit.
    const char* c = b + 1;
    digits.assign(b, 1);
    if (*c == '.') {
        const char* e = c + 1;
        while (*e != 'e') ++e;
        digits.append(c + 1, e);
        c = e;
    }
    ++c;
    const bool negative = *c == '-';
    int e = 0;
    for (++c; c != r.ptr; ++c) e = e * 10 + (*c - '0');
    p = (negative ? -e : e) + 1;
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
void fixedDigits(double ax, int q, std::string& out) {
    out.clear();
    std::uint64_t m = 0;
    int e = 0;
    std::uint64_t v = 0;
    if (ax != 0.0 && isSingle(ax)) floatParts(ax, m, e);
    if (m != 0 && scaledRound(m, e, q, v)) {
        if (v != 0) appendDigits(v, out);
    } else if (q >= 0) {
        static std::string buf;
        const std::size_t n = static_cast<std::size_t>(q) + 330;
        char* b = scratch(buf, n);
        const auto r = std::to_chars(b, b + n, ax, std::chars_format::fixed, q);
        const char* c = b;
        while (c != r.ptr && (*c == '0' || *c == '.')) ++c;
        for (; c != r.ptr; ++c) {
            if (*c != '.') out += *c;
        }
    } else {
        // Rounding to tens or coarser: from the exact expansion (a double has at most 1074 decimals).
        std::string buf(1500, '\0');
        const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), ax, std::chars_format::fixed, 1074);
        const std::string_view s(buf.data(), static_cast<std::size_t>(r.ptr - buf.data()));
        const std::size_t dot = s.find('.');
        const bool sticky = s.substr(dot + 1).find_first_not_of('0') != std::string_view::npos;
        const std::string all = roundOff(std::string(s.substr(0, dot)), static_cast<std::size_t>(-q), sticky);
        const std::size_t nz = all.find_first_not_of('0');
        if (nz != std::string::npos) out.assign(all, nz);
    }
    if (out.empty()) out = "0";
}

// Infinity and NaN as gfortran writes them; false when x is finite.
bool nonFinite(double x, int w, std::string& out) {
    if (std::isfinite(x)) return false;
    std::string_view s;
    if (std::isnan(x)) {
        s = w >= 3 ? "NaN" : "";
    } else if (x > 0) {
        s = w >= 8 ? "Infinity" : w >= 3 ? "Inf" : "";
    } else {
        s = w >= 9 ? "-Infinity" : w >= 4 ? "-Inf" : "";
    }
    if (s.empty()) {
        appendStars(out, w);
    } else {
        out.append(static_cast<std::size_t>(w) - s.size(), ' ').append(s);
    }
    return true;
}

// The digits D (no leading zeros, "0" for zero) of a value rounded to d decimals, laid out with
// the sign in w columns; false (out as it was) when they do not fit.
bool fixedLayout(std::string_view all, bool sign, int w, int d, std::string& out) {
    const std::size_t ud = static_cast<std::size_t>(d);
    // The integer part (none when it is 0) and the zeros that pad the decimals on the left.
    std::size_t ipLen = all.size() > ud ? all.size() - ud : 0;
    const std::size_t pad = all.size() > ud ? 0 : ud - all.size();
    if (ipLen == 1 && all[0] == '0') ipLen = 0;
    std::size_t len = (sign ? 1 : 0) + (ipLen == 0 ? 1 : ipLen) + 1 + ud;
    bool leadingZero = ipLen == 0;
    if (len > static_cast<std::size_t>(w) && ipLen == 0 && d > 0) {
        leadingZero = false;
        --len;
    }
    if (len > static_cast<std::size_t>(w)) return false;
    out.append(static_cast<std::size_t>(w) - len, ' ');
    if (sign) out += '-';
    if (leadingZero) out += '0';
    out.append(all.substr(0, ipLen)).append(1, '.').append(pad, '0');
    // What follows the integer part: the decimals (all of them for 0, which has no integer part).
    out.append(all.substr(all.size() > ud ? all.size() - ud : 0));
    return true;
}

// x x 10^k with d decimals in w columns; false (out as it was) when it does not fit.
bool fixedForm(double x, int w, int d, int k, std::string& out) {
    if (w < 1) return false;
    static std::string all;
    fixedDigits(std::fabs(x), d + k, all);
    return fixedLayout(all, std::signbit(x), w, d, out);
}

// Ew.dEe with scale factor k (the caller has checked -d < k < d+2); false (out as it was) when it
// does not fit.
bool expForm(double x, int w, int d, int e, int k, char letter, std::string& out) {
    const double ax = std::fabs(x);
    const int n = k <= 0 ? d + k : d + 1;
    static std::string digits;
    int p = 0;
    significant(ax, n, digits, p);
    const int ex = ax == 0.0 ? 0 : p - k;
    const int aex = std::abs(ex);
    char expo[16];
    std::size_t elen = 0;
    char ed[8];
    const std::size_t edLen = static_cast<std::size_t>(std::to_chars(ed, ed + sizeof ed, aex).ptr - ed);
    if (e > 0) {
        if (edLen > static_cast<std::size_t>(e)) return false;
        expo[elen++] = letter;
        expo[elen++] = ex < 0 ? '-' : '+';
    } else if (aex <= 99) {
        expo[elen++] = letter;
        expo[elen++] = ex < 0 ? '-' : '+';
        if (aex < 10) expo[elen++] = '0';
    } else if (aex <= 999) {
        expo[elen++] = ex < 0 ? '-' : '+';
    } else {
        return false;
    }
    const std::size_t zeros = e > 0 ? static_cast<std::size_t>(e) - edLen : 0;
    // The mantissa: "0." and -k zeros before the digits, or k digits, the point and the rest.
    const std::size_t ud = digits.size();
    const std::size_t mantLen = k <= 0 ? 2 + static_cast<std::size_t>(-k) + ud : ud + 1;
    const bool sign = std::signbit(x);
    std::size_t len = (sign ? 1 : 0) + mantLen + elen + zeros + edLen;
    bool leadingZero = k <= 0;
    if (len > static_cast<std::size_t>(w) && k <= 0) {
        leadingZero = false;
        --len;
    }
    if (len > static_cast<std::size_t>(w)) return false;
    out.append(static_cast<std::size_t>(w) - len, ' ');
    if (sign) out += '-';
    const std::string_view dg(digits);
    if (k <= 0) {
        if (leadingZero) out += '0';
        out.append(1, '.').append(static_cast<std::size_t>(-k), '0').append(dg);
    } else {
        const std::size_t uk = static_cast<std::size_t>(k);
        out.append(dg.substr(0, uk)).append(1, '.').append(dg.substr(uk));
    }
    out.append(expo, elen).append(zeros, '0').append(ed, edLen);
    return true;
}

void editF(double x, int w, int d, int k, std::string& out) {
    if (nonFinite(x, w, out)) return;
    if (!fixedForm(x, w, d, k, out)) appendStars(out, w);
}

void editE(double x, int w, int d, int e, int k, std::string& out, char letter = 'E') {
    if (nonFinite(x, w, out)) return;
    if (!expForm(x, w, d, e, k, letter, out)) appendStars(out, w);
}

// Gw.dEe: the F form (scale factor not applied) followed by e+2 blanks when the value rounded
// to d digits lies in 0.1 .. 10^d or is zero, else the E form.
void editG(double x, int w, int d, int e, int k, std::string& out, char letter = 'E') {
    if (nonFinite(x, w, out)) return;
    const int n = e > 0 ? e + 2 : 4;
    const double ax = std::fabs(x);
    int decimals = d - 1;
    if (ax != 0.0) {
        static std::string digits;
        int p = 0;
        significant(ax, d, digits, p);
        if (p < 0 || p > d) {
            if (!expForm(x, w, d, e, k, letter, out)) appendStars(out, w);
            return;
        }
        // Rounded to d - p decimals, x has the same d digits (a carry to 10^p rounds alike at either
        // place), so they are laid out as they are.
        if (w - n < 1 || !fixedLayout(digits, std::signbit(x), w - n, d - p, out)) {
            appendStars(out, w);
            return;
        }
        out.append(static_cast<std::size_t>(n), ' ');
        return;
    }
    if (!fixedForm(x, w - n, decimals, 0, out)) {
        appendStars(out, w);
        return;
    }
    out.append(static_cast<std::size_t>(n), ' ');
}

void editI(std::int32_t v, int w, int m, std::string& out) {
    const long long mag = std::llabs(static_cast<long long>(v));
    char digits[16];
    std::size_t len = m == 0 && v == 0 ? 0 : static_cast<std::size_t>(std::to_chars(digits, digits + 16, mag).ptr - digits);
    const std::size_t zeros = m > 0 && len < static_cast<std::size_t>(m) ? static_cast<std::size_t>(m) - len : 0;
    const std::size_t total = (v < 0 ? 1 : 0) + zeros + len;
    if (total > static_cast<std::size_t>(w)) {
        appendStars(out, w);
        return;
    }
    out.append(static_cast<std::size_t>(w) - total, ' ');
    if (v < 0) out += '-';
    out.append(zeros, '0').append(digits, len);
}

void editL(bool v, int w, std::string& out) { out.append(static_cast<std::size_t>(w) - 1, ' ').append(1, v ? 'T' : 'F'); }

// Free-format double: gfortran's list-directed form (F form from 0.1 up to the digits shown,
// else one digit before the point and an exponent) with 15 significant digits in 25 columns:
// the F form in 20 columns and 5 blanks, or d.ddddddddddddddD+ddd right-justified.
void editFreeDouble(double x, std::string& out) {
    constexpr int kDigits = 15;
    if (nonFinite(x, 25, out)) return;
    const double ax = std::fabs(x);
    int decimals = kDigits - 1;
    if (ax != 0.0) {
        std::string digits;
        int p = 0;
        significant(ax, kDigits, digits, p);
        if (p < 0 || p > kDigits) {
            expForm(x, 25, kDigits - 1, 3, 1, 'D', out);
            return;
        }
        decimals = kDigits - p;
    }
    fixedForm(x, 20, decimals, 0, out);
    out.append(5, ' ');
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
    Writer(const Layout& layout, const std::vector<OutItem>& items, const LineSink& sink)
        : layout_(layout), items_(items), sink_(sink) {}

    void finish() { endLine(); }

    bool itemsLeft() const override { return next_ < items_.size(); }

    bool data(const Node& n, int scale) override {
        const OutItem& it = items_[next_++];
        field_.clear();
        const bool integer = it.kind == OutItem::Kind::I16 || it.kind == OutItem::Kind::I32;
        const bool real = it.kind == OutItem::Kind::R4 || it.kind == OutItem::Kind::R8;
        const double x = it.kind == OutItem::Kind::R4 ? static_cast<double>(it.r) : it.d;
        switch (n.op) {
            case Node::Op::I:
                if (!integer) unsuited(n, it);
                editI(it.i, n.w, n.m, field_);
                put(field_);
                break;
            case Node::Op::F:
                if (!real) unsuited(n, it);
                editF(x, n.w, n.d, scale, field_);
                put(field_);
                break;
            case Node::Op::E:
            case Node::Op::G:
                if (!real) unsuited(n, it);
                if (scale <= -n.d || scale >= n.d + 2) {
                    fault("the scale factor " + std::to_string(scale) + " does not suit " + detail::describe(n));
                }
                if (n.op == Node::Op::E) {
                    editE(x, n.w, n.d, n.e, scale, field_);
                } else {
                    editG(x, n.w, n.d, n.e, scale, field_);
                }
                put(field_);
                break;
            case Node::Op::A:
                if (it.kind != OutItem::Kind::Chars) unsuited(n, it);
                if (n.w == 0) {
                    put(it.chars);
                } else if (it.chars.size() >= static_cast<std::size_t>(n.w)) {
                    put(it.chars.substr(0, static_cast<std::size_t>(n.w)));
                } else {
                    field_.assign(static_cast<std::size_t>(n.w) - it.chars.size(), ' ').append(it.chars);
                    put(field_);
                }
                break;
            default:
                if (it.kind != OutItem::Kind::Flag) unsuited(n, it);
                editL(it.flag, n.w, field_);
                put(field_);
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
        sink_(line_);
        line_.clear();
        pos_ = 0;
        reach_ = 0;
        written_ = false;
    }

    const Layout& layout_;
    const std::vector<OutItem>& items_;
    std::size_t next_ = 0;
    std::string field_;  // the field being edited, its storage kept from field to field
    std::string line_;
    std::size_t pos_ = 0;    // the next column, from 0
    std::size_t reach_ = 0;  // the furthest column an nX passed
    bool written_ = false;   // a field or text was put on the line
    const LineSink& sink_;
};

void freeField(const OutItem& it, std::string& out) {
    switch (it.kind) {
        case OutItem::Kind::I16: editI(it.i, 7, -1, out); break;
        case OutItem::Kind::I32: editI(it.i, 12, -1, out); break;
        case OutItem::Kind::R4: editG(static_cast<double>(it.r), 15, 6, 0, 0, out); break;
        case OutItem::Kind::R8: editFreeDouble(it.d, out); break;
        case OutItem::Kind::Flag: editL(it.flag, 2, out); break;
        case OutItem::Kind::Chars: out.append(it.chars); break;
    }
}

}  // namespace

void formatTo(const Layout& layout, const OutList& items, const LineSink& sink) {
    Writer w(layout, items.items(), sink);
    detail::runLayout(layout, w);
    w.finish();
}

void formatTo(std::string_view layout, const OutList& items, const LineSink& sink) {
    formatTo(detail::literalLayout(layout), items, sink);
}

std::vector<std::string> format(std::string_view layout, const OutList& items) {
    return format(detail::literalLayout(layout), items);
}

std::vector<std::string> format(const Layout& layout, const OutList& items) {
    std::vector<std::string> lines;
    formatTo(layout, items, [&lines](std::string_view l) { lines.emplace_back(l); });
    return lines;
}

std::vector<std::string> formatFree(const OutList& items) {
    constexpr std::size_t kLineWidth = 80;
    std::vector<std::string> lines;
    std::string line;
    std::string s;
    for (const OutItem& it : items.items()) {
        s.clear();
        freeField(it, s);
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
