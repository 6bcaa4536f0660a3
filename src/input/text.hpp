// Fixed-width, blank-padded text fields, compared over their full width and case-sensitively.
//
// Positions are counted from 1, as the record descriptions count columns; every access is checked.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace kivo {

[[noreturn]] void textRangeFault(int width, int first, int last);

template <int N>
class Text {
    static_assert(N > 0);

public:
    static constexpr int width = N;

    Text() { c_.fill(' '); }
    // A longer text is cut to its first N characters, a shorter one padded with blanks.
    Text(std::string_view s) { assign(s); }  // NOLINT(google-explicit-constructor)
    Text(const char* s) : Text(std::string_view(s)) {}  // NOLINT(google-explicit-constructor)
    template <int M>
    explicit Text(const Text<M>& o) : Text(o.view()) {}

    void assign(std::string_view s) {
        c_.fill(' ');
        std::copy_n(s.begin(), std::min<std::size_t>(s.size(), N), c_.begin());
    }
    void clear() { c_.fill(' '); }

    // All N characters.
    std::string_view view() const { return std::string_view(c_.data(), N); }
    std::string str() const { return std::string(view()); }
    // Without trailing blanks (only the blank counts as empty).
    std::string_view trimmed() const { return view().substr(0, static_cast<std::size_t>(lenTrim())); }
    int lenTrim() const {
        int n = N;
        while (n > 0 && c_[static_cast<std::size_t>(n - 1)] == ' ') --n;
        return n;
    }
    bool isBlank() const { return lenTrim() == 0; }

    char& at(int i) {
        if (i < 1 || i > N) textRangeFault(N, i, i);
        return c_[static_cast<std::size_t>(i - 1)];
    }
    char at(int i) const {
        if (i < 1 || i > N) textRangeFault(N, i, i);
        return c_[static_cast<std::size_t>(i - 1)];
    }
    // Columns first..last (inclusive), as a view.
    std::string_view sub(int first, int last) const {
        if (first < 1 || last > N || last < first - 1) textRangeFault(N, first, last);
        return view().substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
    }
    // Replaces columns first..last by s, cut or blank-padded to that width.
    void setSub(int first, int last, std::string_view s) {
        if (first < 1 || last > N || last < first - 1) textRangeFault(N, first, last);
        const auto w = static_cast<std::size_t>(last - first + 1);
        for (std::size_t j = 0; j < w; ++j) c_[static_cast<std::size_t>(first - 1) + j] = j < s.size() ? s[j] : ' ';
    }
    bool startsWith(std::string_view s) const { return view().starts_with(s); }

    char* data() { return c_.data(); }
    const char* data() const { return c_.data(); }

    bool operator==(const Text&) const = default;
    // Equal to s blank-padded to N; a text longer than N is never equal.
    bool operator==(std::string_view s) const {
        if (s.size() > static_cast<std::size_t>(N)) return false;
        return view().substr(0, s.size()) == s &&
               std::all_of(c_.begin() + static_cast<std::ptrdiff_t>(s.size()), c_.end(),
                           [](char ch) { return ch == ' '; });
    }
    bool operator==(const char* s) const { return *this == std::string_view(s); }

private:
    std::array<char, static_cast<std::size_t>(N)> c_;
};

}  // namespace kivo
