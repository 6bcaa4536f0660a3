// Tokens of equations and LET expressions: names, numbers, + - = *.
#pragma once

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace mechgen {

enum class TokenKind { Name, Number, Plus, Minus, Star };

struct Token {
    TokenKind kind;
    std::string text;
};

inline bool isExponentLetter(char c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; }

// A number as written with its exponent letter E: chemists' tables also write D (0.266D+02), as
// the run input accepts.
inline std::string numberText(std::string s) {
    for (char& c : s)
        if (c == 'd' || c == 'D') c = 'E';
    return s;
}

// A decimal number as written in a description: digits, a point, an exponent; nothing else. A value
// beyond what a double holds reads as infinite, or as the smallest double of its sign, so that the
// range checks report it rather than a zero.
inline bool parseNumber(const std::string& s, double& v) {
    if (s.empty()) return false;
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || isExponentLetter(c) || c == '+' ||
              c == '-'))
            return false;
    const std::string e = numberText(s);
    errno = 0;
    char* end = nullptr;
    v = std::strtod(e.c_str(), &end);
    if (end != e.c_str() + e.size()) return false;
    if (errno == ERANGE && std::fabs(v) < 1.0)
        v = std::copysign(std::numeric_limits<double>::denorm_min(), e[0] == '-' ? -1.0 : 1.0);
    return true;
}

// Names start with a letter or "_"; numbers may carry an exponent ("1.5E-3" stays one token).
inline bool tokenize(const std::string& s, std::vector<Token>& out, std::string& bad) {
    std::size_t i = 0;
    auto digit = [&](std::size_t k) {
        return k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]));
    };
    while (i < s.size()) {
        const char c = s[i];
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t j = i;
            while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
            out.push_back({TokenKind::Name, s.substr(i, j - i)});
            i = j;
        } else if (digit(i) || (c == '.' && digit(i + 1))) {
            std::size_t j = i;
            while (digit(j)) ++j;
            if (j < s.size() && s[j] == '.') ++j;
            while (digit(j)) ++j;
            if (j < s.size() && isExponentLetter(s[j])) {
                std::size_t k = j + 1;
                if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
                if (digit(k)) {
                    j = k;
                    while (digit(j)) ++j;
                }
            }
            out.push_back({TokenKind::Number, s.substr(i, j - i)});
            i = j;
        } else if (c == '+' || c == '-' || c == '*') {
            out.push_back({c == '+'   ? TokenKind::Plus
                           : c == '-' ? TokenKind::Minus
                                      : TokenKind::Star,
                           std::string(1, c)});
            ++i;
        } else {
            bad = std::string(1, c);
            return false;
        }
    }
    return true;
}

}  // namespace mechgen
