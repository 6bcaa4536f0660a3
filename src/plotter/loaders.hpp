// What the two data loaders share: the directory keys of MODELING.PRM, the source channels'
// factors, the scan of words that ";" also separates and the integers of raw records.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "plotter/records.hpp"

namespace krt::loaders {

// A directory key of MODELING.PRM and the field its value goes to.
struct DirectoryKey {
    std::string_view key;  // "CAL=", "EXT=", "TLM="
    Text<60>* value;
};

// Reads MODELING.PRM of the current directory (created empty when missing): each key's value is
// columns 5-64 of the last line that starts with it, ".\" when none does or the value is blank.
void readDirectoryKeys(std::initializer_list<DirectoryKey> keys);

// Without trailing blanks.
std::string trim(std::string_view s);

// The 16-bit integer at byte offset `at` of a record read raw; 0 where the record is shorter.
std::int16_t int16At(const std::vector<std::uint8_t>& bytes, std::size_t at);

// Scans the first length characters of text for at most n words, with ";" separating as the
// comma and blanks do; the comma alone separates again afterwards, for the other readers.
void scanWords(std::int16_t n, std::string_view text, std::int16_t length);

// A source channel's factor. A relative channel takes its factor from the first value loaded:
// 1 over it, or 1 when it is 0.
struct ChannelFactor {
    float factor = 1.0F;
    bool relative = false;

    ChannelFactor() = default;
    ChannelFactor(float f, bool rel) : factor(f), relative(rel) {}

    // The plotted value of v.
    float scaled(float v, float yfac) {
        if (relative) {
            factor = v == 0.0F ? 1.0F : 1.0F / v;
            relative = false;
        }
        return factor * v * yfac;
    }
};

}  // namespace krt::loaders
