// The graphics kit's operations, the only way the plotting program draws.
//
// Positions, lengths and heights are inches; integer arguments are 32-bit. PLOT's pen codes: 3
// moves with the pen up, 2 draws a straight line, -3 moves and makes the point the origin of all
// later coordinates (origins add up), 999 ends the plot and the use of the device (PLOTS opens it
// again), -999 finishes the page and goes on with a new one. Every plot starts with its origin at
// the page corner. What the port and model codes of PLOTS select is in layer.hpp.
#pragma once

#include <cstdint>
#include <string_view>

namespace krt::kit {

void PLOTS(std::int32_t buffer, std::int32_t port, std::int32_t model);
void PLOT(float x, float y, std::int32_t pen);
// Draws to the point with the dash pattern of STDASH (pen code 2; 3 moves as PLOT does). The
// pattern's phase runs on over consecutive calls and starts again after a pen-up move.
void PLOTD(float x, float y, std::int32_t pen);
// Dash and gap lengths; a gap of 0 draws solid lines, a dash of 0 (or below) draws nothing.
void STDASH(float dash, float gap);
// count > 0: that many characters of the text, lower left corner at (x, y), rotated by the angle
// (degrees), capitals `height` tall on a fixed pitch of 0.95 `height`; bytes outside ASCII 32..126
// leave their place blank. count -1: the centred marker whose number is the code of the text's
// first character (markers 0, 1, 2, 3, 4, 5, 7 and 9), `height` across.
void SYMBOL(float x, float y, float height, std::string_view text, float angle, std::int32_t count);
// Line thickness 1 (about 0.01 inch) or 2 (about 0.02 inch); other values are taken as the nearer one.
void NEWPEN(std::int32_t thickness);
// Colour 0..15 (0 black, all of them readable on white); error 1 for any other number.
void COLOR(std::int32_t colour, std::int32_t& error);
void SIMPLX();
void DUPLX();
// Prepares the LaserJet; nothing to do for the files this kit writes.
void LJ0ESC(std::int32_t setting);

}  // namespace krt::kit
