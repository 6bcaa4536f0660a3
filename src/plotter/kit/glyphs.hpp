// The kit's stroke fonts: Roman simplex and Roman duplex of the Hershey fonts, for ASCII 32..126.
//
// The table is generated at build time from Debian's hershey-fonts-data (glyphgen), so the program
// needs no data file when it runs. Coordinates are font units with y down: the capitals stand from
// y = -12 to the baseline at y = 9, 21 units; x is measured from the glyph's centre line.
#pragma once

#include <cstdint>

namespace krt::kit {

constexpr int kFirstGlyph = 32;
constexpr int kLastGlyph = 126;
constexpr int kCapTop = -12;
constexpr int kBaseline = 9;
constexpr int kCapHeight = kBaseline - kCapTop;
constexpr std::int8_t kPenUp = -128;  // an (x, y) pair of kPenUp lifts the pen

struct Glyph {
    std::int8_t left, right;  // edges of the glyph's cell
    std::uint16_t first;      // its first (x, y) pair in the font's coordinates
    std::uint16_t pairs;      // number of pairs
};

struct GlyphFont {
    const Glyph* glyphs;        // kLastGlyph - kFirstGlyph + 1 of them
    const std::int8_t* coords;  // x, y, x, y, ...
};

const GlyphFont& simplexGlyphs();
const GlyphFont& duplexGlyphs();

}  // namespace krt::kit
