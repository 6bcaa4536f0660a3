// SYMBOL, SIMPLX and DUPLX: stroke text from the Hershey glyph table, and the centred markers.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "plotter/kit/glyphs.hpp"
#include "plotter/kit/kit.hpp"
#include "plotter/kit/state.hpp"

namespace krt::kit {
namespace {

using Path = std::vector<Point>;

// The advance from one character to the next, in heights: a little under the height, so that a
// number right-justified against a tick or an axis keeps clear of it.
constexpr double kPitch = 0.95;

// Marker outlines in units of the marker's size, centred on (0, 0), keyed by marker number.
std::vector<Path> markerPaths(int number) {
    const auto polygon = [](int corners, double radius, double turn) {
        Path p;
        for (int i = 0; i <= corners; ++i) {
            const double a = turn + 2.0 * std::numbers::pi * i / corners;
            p.push_back({static_cast<float>(radius * std::cos(a)), static_cast<float>(radius * std::sin(a))});
        }
        return p;
    };
    const Path square = {{-0.5F, -0.5F}, {0.5F, -0.5F}, {0.5F, 0.5F}, {-0.5F, 0.5F}, {-0.5F, -0.5F}};
    const Path slash = {{-0.5F, -0.5F}, {0.5F, 0.5F}};
    const Path backslash = {{-0.5F, 0.5F}, {0.5F, -0.5F}};
    const Path across = {{-0.5F, 0.0F}, {0.5F, 0.0F}};
    const Path upright = {{0.0F, -0.5F}, {0.0F, 0.5F}};
    switch (number) {
        case 0: return {square};
        case 1: return {polygon(16, 0.5, 0.0)};
        case 2: return {{{-0.5F, -0.4F}, {0.5F, -0.4F}, {0.0F, 0.5F}, {-0.5F, -0.4F}}};  // triangle
        case 3: return {across, upright};                                               // plus
        case 4: return {slash, backslash};                                              // cross
        case 5: return {polygon(4, 0.5, std::numbers::pi / 2.0)};                        // diamond
        case 7: return {square, slash, backslash};                                      // crossed square
        case 9: {                                                                       // asterisk
            const float d = 0.5F * std::numbers::sqrt2_v<float> / 2.0F;
            return {across, upright, {{-d, -d}, {d, d}}, {{-d, d}, {d, -d}}};
        }
        default: return {};
    }
}

// Draws the paths scaled by `scale` and rotated by the angle about the point `at`, all in page inches.
void drawPaths(const std::vector<Path>& paths, Point at, double scale, double angleDeg) {
    const double a = angleDeg * std::numbers::pi / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    for (const Path& p : paths) {
        Path out;
        for (const Point& q : p) {
            out.push_back({static_cast<float>(at.x + scale * (c * q.x - s * q.y)),
                           static_cast<float>(at.y + scale * (s * q.x + c * q.y))});
        }
        emitStroke(std::move(out));
    }
}

// One glyph's strokes in text units (the text's lower left corner at 0, the baseline at y = 0, the
// capital height 1), the glyph centred in its cell of the pitch's width. A glyph wider than its
// cell (m, W) is narrowed to fit, a font unit clear of each side, so that it keeps apart from its
// neighbours.
std::vector<Path> glyphPaths(const GlyphFont& font, unsigned char code, int cell) {
    std::vector<Path> paths;
    if (code < kFirstGlyph || code > kLastGlyph) return paths;
    const Glyph& g = font.glyphs[code - kFirstGlyph];
    int reach = 0;  // the ink's farthest reach from the centre line
    for (int i = 0; i < g.pairs; ++i) {
        const std::int8_t x = font.coords[2 * (g.first + i)];
        if (x != kPenUp) reach = std::max(reach, std::abs(static_cast<int>(x)));
    }
    const double room = kPitch * kCapHeight / 2.0 - 1.0;
    const double narrow = reach > room ? room / reach : 1.0;
    Path p;
    for (int i = 0; i < g.pairs; ++i) {
        const std::int8_t x = font.coords[2 * (g.first + i)];
        const std::int8_t y = font.coords[2 * (g.first + i) + 1];
        if (x == kPenUp) {
            if (p.size() > 1) paths.push_back(p);
            p.clear();
            continue;
        }
        p.push_back({static_cast<float>((cell + 0.5) * kPitch + narrow * static_cast<double>(x) / kCapHeight),
                     static_cast<float>(static_cast<double>(kBaseline - y) / kCapHeight)});
    }
    if (p.size() > 1) paths.push_back(p);
    return paths;
}

}  // namespace

void SIMPLX() {
    note("SIMPLX");
    kitState().duplex = false;
}

void DUPLX() {
    note("DUPLX");
    kitState().duplex = true;
}

void SYMBOL(float x, float y, float height, std::string_view text, float angle, std::int32_t count) {
    KitState& k = kitState();
    note("SYMBOL " + num(x) + " " + num(y) + " " + num(height) + " '" + std::string(text) + "' " + num(angle) + " " +
         std::to_string(count));
    if (height <= 0.0F || (count != -1 && count <= 0)) return;
    flushLine();
    const Point at{k.origin.x + x, k.origin.y + y};
    if (count == -1) {
        if (!text.empty()) drawPaths(markerPaths(static_cast<unsigned char>(text.front())), at, height, 0.0);
        k.pos = at;
    } else {
        const GlyphFont& font = k.duplex ? duplexGlyphs() : simplexGlyphs();
        const int n = std::min<int>(count, static_cast<int>(text.size()));
        for (int i = 0; i < n; ++i)
            drawPaths(glyphPaths(font, static_cast<unsigned char>(text[static_cast<std::size_t>(i)]), i), at, height, angle);
        // The pen waits where the next character would start.
        const double a = angle * std::numbers::pi / 180.0;
        const double advance = n * kPitch * height;
        k.pos = {static_cast<float>(at.x + advance * std::cos(a)), static_cast<float>(at.y + advance * std::sin(a))};
    }
    k.phase = 0.0;
}

}  // namespace krt::kit
