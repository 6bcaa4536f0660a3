// Input through layouts: fields taken from records and converted by the reading rules.
//
// Numbers are converted digit by digit here, never by strtod or strtol, which would accept
// texts such as "inf", "nan" or hex: only the validated decimal digits and their exponent reach
// std::from_chars, which gives the correctly rounded value.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "input/layout_detail.hpp"
#include "input/stop.hpp"

namespace kivo::fmt {

namespace {

using detail::Node;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The field without its blanks, in storage that the next call reuses.
std::string_view packed(std::string_view f) {
    static std::string s;
    if (s.size() < f.size()) s.resize(f.size());
    std::size_t n = 0;
    for (const char c : f) {
        if (c != ' ') s[n++] = c;
    }
    return std::string_view(s.data(), n);
}

// An optional sign and digits; an all-blank field is zero.
bool readInteger(std::string_view field, long long lo, long long hi, long long& v) {
    const std::string_view s = packed(field);
    std::size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    if (s.empty()) {
        v = 0;
        return true;
    }
    if (i == s.size()) return false;
    long long mag = 0;
    for (; i < s.size(); ++i) {
        if (!isDigit(s[i])) return false;
        mag = mag * 10 + (s[i] - '0');
        if (mag > hi + 1) return false;  // out of range long before long long overflows
    }
    v = neg ? -mag : mag;
    return v >= lo && v <= hi;
}

// A real field: optional sign, digits with an optional decimal point, and an optional exponent
// (E, D, e or d and an optionally signed integer, or a sign and an integer). Without a point the
// last d digits are decimals; without an exponent the value is divided by 10^scale.
template <class T>
bool readReal(std::string_view field, int d, int scale, T& v) {
    const std::string_view s = packed(field);
    if (s.empty()) {
        v = 0;
        return true;
    }
    std::size_t i = 0;
    bool neg = false;
    if (s[i] == '+' || s[i] == '-') neg = s[i++] == '-';
    // At most as many digits as the field has characters.
    static std::string buffer;
    if (buffer.size() < s.size()) buffer.resize(s.size());
    std::size_t ndigits = 0;
    long long whole = 0;  // digits before the point
    bool point = false;
    for (; i < s.size() && (isDigit(s[i]) || s[i] == '.'); ++i) {
        if (s[i] == '.') {
            if (point) return false;
            point = true;
        } else {
            buffer[ndigits++] = s[i];
            if (!point) ++whole;
        }
    }
    std::string_view digits(buffer.data(), ndigits);
    if (digits.empty()) return false;
    long long expo = 0;
    bool hasExp = false;
    if (i < s.size()) {
        const char c = s[i];
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd') ++i;
        else if (c != '+' && c != '-') return false;
        bool eneg = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) eneg = s[i++] == '-';
        if (i == s.size()) return false;
        for (; i < s.size(); ++i) {
            if (!isDigit(s[i])) return false;
            expo = std::min<long long>(expo * 10 + (s[i] - '0'), 1'000'000'000);
        }
        if (eneg) expo = -expo;
        hasExp = true;
    }
    const long long pointAt = point ? whole : static_cast<long long>(digits.size()) - d;
    long long e10 = pointAt - static_cast<long long>(digits.size()) + expo - (hasExp ? 0 : scale);
    const std::size_t nz = digits.find_first_not_of('0');
    if (nz == std::string_view::npos) {
        v = neg ? -T(0) : T(0);
        return true;
    }
    digits.remove_prefix(nz);
    // The value is digits x 10^e10, of the order 10^magnitude.
    const long long magnitude = e10 + static_cast<long long>(digits.size());
    if (magnitude > 400) return false;
    if (magnitude < -400) {
        v = neg ? -T(0) : T(0);
        return true;
    }
    static std::string text;
    char e[24];
    text.assign(digits).append(1, 'e').append(e, std::to_chars(e, e + sizeof e, e10).ptr);
    T x{};
    const auto r = std::from_chars(text.data(), text.data() + text.size(), x, std::chars_format::scientific);
    if (r.ec == std::errc::result_out_of_range) {
        if (magnitude > 0) return false;  // overflow
        x = 0;                            // underflow reads as zero
    } else if (r.ec != std::errc() || r.ptr != text.data() + text.size()) {
        return false;
    }
    v = neg ? -x : x;
    return true;
}

// Optional blanks, an optional point, then T or F; the rest of the field is not looked at.
bool readFlag(std::string_view field, bool& v) {
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    if (i < field.size() && field[i] == '.') ++i;
    if (i >= field.size()) return false;
    const char c = field[i];
    if (c == 'T' || c == 't') {
        v = true;
        return true;
    }
    if (c == 'F' || c == 'f') {
        v = false;
        return true;
    }
    return false;
}

const char* kindName(InRef::Kind k) {
    switch (k) {
        case InRef::Kind::I16: return "a 16-bit integer";
        case InRef::Kind::I32: return "a 32-bit integer";
        case InRef::Kind::R4: return "a real";
        case InRef::Kind::R8: return "a double";
        case InRef::Kind::Flag: return "a flag";
        case InRef::Kind::Chars: return "a text";
    }
    return "a variable";
}

class Reader final : public detail::Transfer {
public:
    Reader(const Layout& layout, const LineSource& next, const std::vector<InRef>& vars)
        : layout_(layout), next_(next), vars_(vars) {}

    ReadStatus status() const { return status_; }

    bool itemsLeft() const override { return index_ < vars_.size(); }

    bool data(const Node& n, int scale) override {
        const InRef& v = vars_[index_++];
        switch (n.op) {
            case Node::Op::I: {
                long long x = 0;
                if (v.kind == InRef::Kind::I16) {
                    if (!readInteger(numericField(n.w), INT16_MIN, INT16_MAX, x)) return failed();
                    *static_cast<std::int16_t*>(v.p) = static_cast<std::int16_t>(x);
                } else if (v.kind == InRef::Kind::I32) {
                    if (!readInteger(numericField(n.w), INT32_MIN, INT32_MAX, x)) return failed();
                    *static_cast<std::int32_t*>(v.p) = static_cast<std::int32_t>(x);
                } else {
                    return unsuited(n, v);
                }
                return true;
            }
            case Node::Op::F:
            case Node::Op::E:
            case Node::Op::G:
                if (v.kind == InRef::Kind::R4) {
                    return readReal(numericField(n.w), n.d, scale, *static_cast<float*>(v.p)) || failed();
                }
                if (v.kind == InRef::Kind::R8) {
                    return readReal(numericField(n.w), n.d, scale, *static_cast<double*>(v.p)) || failed();
                }
                return unsuited(n, v);
            case Node::Op::A: {
                if (v.kind != InRef::Kind::Chars) return unsuited(n, v);
                const int w = n.w == 0 ? v.len : n.w;
                const std::string_view f = textField(w);
                // A field wider than the variable gives its rightmost characters, a narrower one
                // is padded with blanks.
                char* out = static_cast<char*>(v.p);
                if (w >= v.len) {
                    std::memcpy(out, f.data() + (w - v.len), static_cast<std::size_t>(v.len));
                } else {
                    std::memcpy(out, f.data(), static_cast<std::size_t>(w));
                    std::memset(out + w, ' ', static_cast<std::size_t>(v.len - w));
                }
                return true;
            }
            default: {
                if (v.kind != InRef::Kind::Flag) return unsuited(n, v);
                bool b = false;
                if (!readFlag(textField(n.w), b)) return failed();
                *static_cast<bool*>(v.p) = b;
                return true;
            }
        }
    }

    bool text(std::string_view) override { return misuse("a quoted text cannot be read"); }
    void skip(int n) override { pos_ += static_cast<std::size_t>(n); }
    void tab(int column) override { pos_ = static_cast<std::size_t>(column) - 1; }

    bool nextRecord() override {
        pos_ = 0;
        line_.clear();
        const ReadStatus s = next_(line_);
        if (s == ReadStatus::Ok) return true;
        status_ = s;
        return false;
    }

    // Program literals that cannot serve their variables are faults; a layout given at run time
    // (from a data file) makes the read fail.
    bool misuse(std::string_view why) override {
        if (layout_.literal) internalFault("layout " + layout_.source + ": " + std::string(why));
        status_ = ReadStatus::Error;
        return false;
    }

private:
    bool failed() {
        status_ = ReadStatus::Error;
        return false;
    }
    bool unsuited(const Node& n, const InRef& v) {
        return misuse("variable " + std::to_string(index_) + " is " + kindName(v.kind) + ", which " +
                      detail::describe(n) + " cannot read");
    }

    // The columns of a numeric field; a comma in them ends the field and the next one starts after it.
    std::string_view numericField(int w) {
        const std::size_t start = pos_;
        pos_ += static_cast<std::size_t>(w);
        if (start >= line_.size()) return {};
        std::string_view f(line_.data() + start, std::min(static_cast<std::size_t>(w), line_.size() - start));
        if (const std::size_t comma = f.find(','); comma != std::string_view::npos) {
            f = f.substr(0, comma);
            pos_ = start + comma + 1;
        }
        return f;
    }

    // The w columns of a text field, blanks past the end of the line; valid until the next field.
    std::string_view textField(int w) {
        field_.assign(static_cast<std::size_t>(w), ' ');
        if (pos_ < line_.size()) {
            const std::size_t n = std::min(field_.size(), line_.size() - pos_);
            std::copy_n(line_.begin() + static_cast<std::ptrdiff_t>(pos_), n, field_.begin());
        }
        pos_ += static_cast<std::size_t>(w);
        return field_;
    }

    const Layout& layout_;
    const LineSource& next_;
    const std::vector<InRef>& vars_;
    std::size_t index_ = 0;
    std::string line_;
    std::string field_;  // the text field being read
    std::size_t pos_ = 0;
    ReadStatus status_ = ReadStatus::Ok;
};

}  // namespace

ReadStatus read(std::string_view layout, const LineSource& next, const InList& vars) {
    return read(detail::literalLayout(layout), next, vars);
}

ReadStatus read(const Layout& layout, const LineSource& next, const InList& vars) {
    Reader r(layout, next, vars.refs());
    if (r.nextRecord()) detail::runLayout(layout, r);
    return r.status();
}

ReadStatus readLine(std::string_view layout, std::string_view line, const InList& vars) {
    return readLine(detail::literalLayout(layout), line, vars);
}

ReadStatus readLine(const Layout& layout, std::string_view line, const InList& vars) {
    bool given = false;
    const LineSource one = [&](std::string& l) {
        if (given) return ReadStatus::End;
        given = true;
        l = std::string(line);
        return ReadStatus::Ok;
    };
    return read(layout, one, vars);
}

}  // namespace kivo::fmt
