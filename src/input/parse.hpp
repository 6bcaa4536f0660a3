// The free-field tokeniser of keyword lines and the converters of numbers read from text.
//
// PARSE0 scans a line once into the program's one token table; the accessors then deliver a
// token's text, the rest of the line from a token on, or a token as a number, given the same text
// that was scanned. Conversion failures come back as an error flag, never as a stop.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "input/array.hpp"
#include "input/text.hpp"

namespace kivo {

constexpr int MAXTOK = 26;   // tokens recorded by one scan
constexpr int MAXDEL = 8;    // delimiter characters
constexpr int MAXTXT = 250;  // characters of text scanned

// Where the tokens of the last scan lie, and the delimiter set in force.
struct TokenTable {
    std::int16_t count = 0;  // tokens found
    // Positions in the scanned text, from 1. An empty field has first = last = 0.
    Arr1<std::int16_t, MAXTOK, "TOKFST"> first;
    Arr1<std::int16_t, MAXTOK, "TOKLST"> last;
    Arr1<std::int16_t, MAXTOK, "TOKFLD"> fieldStart;  // where the rest of the line from the token begins
    std::int16_t asked = 0;        // tokens asked for by the last scan
    Text<MAXDEL> delimiters;       // the first delimiterCount characters are in force
    std::int16_t delimiterCount = 0;
    std::int16_t givenLength = 0;  // length given to the last scan, before the cap of MAXTXT
};

const TokenTable& tokenTable();
// Back to the state before the first call: empty table, no delimiters, first use pending.
void resetTokenizer();

// Mode >= 0: scans the first `length` characters for at most `mode` tokens (a length above
// MAXTXT is lowered to it). Mode -1: the delimiters become the text's first characters; -2: the
// comma and the text's first characters; -3: the comma alone.
void PARSE0(std::int16_t mode, std::string_view text, std::int16_t& length);

// The token's characters, at most maxLength of them, blank-padded to maxLength; output
// characters beyond maxLength are left as they were. length 0 means empty.
void PARSE1(std::int16_t token, std::span<char> out, std::int16_t& length, std::int16_t maxLength,
            std::string_view text);
template <int N>
void PARSE1(std::int16_t token, Text<N>& out, std::int16_t& length, std::int16_t maxLength, std::string_view text) {
    PARSE1(token, std::span<char>(out.data(), N), length, maxLength, text);
}

// The text from the token's field start to the end of the scanned text, at most maxLength
// characters, trailing blanks removed; padded and bounded as PARSE1.
void PARSE2(std::int16_t token, std::span<char> out, std::int16_t& length, std::int16_t maxLength,
            std::string_view text);
template <int N>
void PARSE2(std::int16_t token, Text<N>& out, std::int16_t& length, std::int16_t maxLength, std::string_view text) {
    PARSE2(token, std::span<char>(out.data(), N), length, maxLength, text);
}

// A token as a number; an empty field gives 0 without error, an absent token an error.
void PARSEI(std::int16_t token, std::int16_t& value, bool& error, std::string_view text);
void PARSI4(std::int16_t token, std::int32_t& value, bool& error, std::string_view text);
void PARSER(std::int16_t token, float& value, bool& error, std::string_view text);
// The same with a default for an empty field; a failure also returns the default.
void PARSI2(std::int16_t token, std::int16_t& value, std::int16_t deflt, bool& error, std::string_view text);
void PARSR2(std::int16_t token, float& value, float deflt, bool& error, std::string_view text);

// The first n (1..16) characters read as I16 or F16.0 after right-justifying them in 16 columns.
// On an error the value carries no meaning.
std::int16_t INTV(std::string_view text, int n, bool& error);
float REALV(std::string_view text, int n, bool& error);
void INTV4(std::int32_t& value, std::string_view text, int n, bool& error);

}  // namespace kivo
