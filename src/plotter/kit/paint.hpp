// Drawing strokes with Cairo, shared by the file back ends and the window.
#pragma once

#include <cairo.h>

#include "plotter/kit/layer.hpp"

namespace krt::kit {

constexpr double kPixelsPerInch = 100.0;
constexpr double kPointsPerInch = 72.0;

int pixels(float inches);
void whitePage(cairo_t* cr);
// A stroke in page inches (y up) onto a surface measured in unitsPerInch (y down).
void paintStroke(cairo_t* cr, const Stroke& s, double unitsPerInch);

}  // namespace krt::kit
