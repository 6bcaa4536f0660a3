// Small text, file-name and clock helpers shared by the readers and writers of the run input.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "input/text.hpp"

namespace kivo {

// Rewrites the line's first 16·n columns as n right-justified 16-column fields holding the
// free-form values found there (separated by blanks, commas, "=" or TABs; "!" ends them).
// n outside 1..5 becomes 5 in the caller's variable.
void ALIN16(std::int16_t& n, std::span<char, 80> line);
inline void ALIN16(std::int16_t& n, Text<80>& line) { ALIN16(n, std::span<char, 80>(line.data(), 80)); }

// Joins the pieces a, b and c, each up to its first blank, into name; length = characters
// written. Filling stops at the name's capacity; characters after position length are untouched.
void FILNAM(std::int16_t& length, std::span<char> name, std::string_view a, std::string_view b,
            std::string_view c);
template <int N>
void FILNAM(std::int16_t& length, Text<N>& name, std::string_view a, std::string_view b, std::string_view c) {
    FILNAM(length, std::span<char>(name.data(), N), a, b, c);
}

// Position of the last non-blank among the first n characters; 0 when none or n <= 0.
std::int16_t LENSTR(std::string_view text, std::int16_t n);

// Left-justify a field in place, blanks filling the right.
void MOVLFT(Text<16>& field);
void MOVLF8(Text<8>& field);

// The date-time stamp MM/DD/YY (HH:MM).
void TMARK(Text<16>& stamp);

// Seconds since midnight minus t0.
float SECNDS(float t0);

}  // namespace kivo
