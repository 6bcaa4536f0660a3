// Drawing strokes with Cairo, and the file particulars of the file back ends.
#include "plotter/kit/paint.hpp"

#include <utility>

#include "input/channels.hpp"
#include "input/stop.hpp"

namespace krt::kit {

// Turns strokes in page inches into Cairo drawing and handles the names and faults of the plot
// files. paintStroke looks up a stroke's colour through paletteColour and draws on whatever
// surface the caller's context has, scaled by unitsPerInch. whitePage has to run before the
// strokes, because its opaque paint would cover them.
int pixels(float inches) { return static_cast<int>(inches * kPixelsPerInch + 0.5); }

void announce(const char* kind, const std::string& name) { kivo::io::console().writeFree(kind, " file: ", name); }

void fileFailure(const char* text, const std::string& name) { kivo::fileFault(text, 0, name, 0, 0); }

std::string pathOf(const std::string& name) {
    const std::string p = kivo::io::fileName(name);
    if (p.empty()) fileFailure("cannot create the plot file", name);
    return p;
}

void whitePage(cairo_t* cr) {
    // Save and restore keep the white source from staying set in the caller's context.
    cairo_save(cr);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_paint(cr);
    cairo_restore(cr);
}

void paintStroke(cairo_t* cr, const Stroke& s, double unitsPerInch) {
    if (s.points.empty()) return;
    const Rgb c = paletteColour(s.colour);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_set_line_width(cr, s.width * unitsPerInch);
    // Round caps make the zero-length dashes of a dotted line show as dots.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const auto at = [&](const Point& p) {
        // Page y grows upwards and Cairo's downwards, so a point at y = kPageHeight lands on row
        // 0.
        return std::pair<double, double>{p.x * unitsPerInch, (kPageHeight - p.y) * unitsPerInch};
    };
    const auto [x0, y0] = at(s.points.front());
    cairo_move_to(cr, x0, y0);
    // A lone point needs this zero-length segment to leave a round dot.
    if (s.points.size() == 1) cairo_line_to(cr, x0, y0);
    for (std::size_t i = 1; i < s.points.size(); ++i) {
        const auto [x, y] = at(s.points[i]);
        cairo_line_to(cr, x, y);
    }
    cairo_stroke(cr);
}

}  // namespace krt::kit
