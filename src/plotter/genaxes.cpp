// GENAXES: the X and Y axes of a plot, with ticks, tick numbers and labels.
#include <algorithm>
#include <cmath>
#include <string>

#include "input/layout.hpp"
#include "input/routine.hpp"
#include "plotter/kit/kit.hpp"
#include "plotter/plotter.hpp"

namespace krt {
namespace {

constexpr float HNUM = 0.13F;   // height of tick numbers and labels
constexpr float TICK = 0.04F;   // tick length, outward
constexpr std::int16_t MAXDIG = 4;
constexpr int NUMWIDTH = 9;     // columns of a tick number
constexpr char DIGITS[] = "01234";

// A value in E form with 3 significant digits and the exponent's digits alone ("3.50E9",
// "-1.25E-5"), right-justified in 9 columns: short enough that the number stays on the page and
// clear of the axis label.
std::string shortE(float value) {
    const std::string e = kivo::fmt::format("(1P,E12.2)", kivo::fmt::OutList(value))[0];
    const std::size_t at = e.find('E');
    std::string text = e.substr(e.find_first_not_of(' '), at - e.find_first_not_of(' ')) + "E";
    if (e[at + 1] == '-') text += '-';
    const std::size_t digits = e.find_first_not_of('0', at + 2);
    text += digits == std::string::npos ? "0" : e.substr(digits);
    return std::string(NUMWIDTH - std::min<std::size_t>(text.size(), NUMWIDTH), ' ') + text;
}

// A tick value in 9 columns: whole numbers rounded to the nearest, others with `dig` decimals.
// A value too wide for the columns is written in E form rather than as asterisks.
std::string tickText(float value, std::int16_t dig) {
    std::string text;
    if (dig < 0) {
        if (value > -99999999.5F && value < 999999999.5F)
            text = kivo::fmt::format("(I9)", kivo::fmt::OutList(static_cast<std::int32_t>(std::lround(value))))[0];
    } else {
        std::string layout = "(f9.0)";
        layout[4] = DIGITS[dig];
        text = kivo::fmt::format(layout, kivo::fmt::OutList(value))[0];
    }
    if (text.empty() || text.find('*') != std::string::npos) text = shortE(value);
    return text;
}

// The value of tick i. One that single-precision sums leave a hair away from zero is zero, so that
// the tick at the origin of the data does not read "-0.00".
float tickValue(float v0, float dv, int i) {
    const float v = v0 + static_cast<float>(i) * dv;
    return std::fabs(v) < 1.0E-4F * std::fabs(dv) ? 0.0F : v;
}

void label(float x, float y, const Text<60>& text, std::int16_t n, float angle) {
    if (n > 0) kit::SYMBOL(x, y, HNUM, text.sub(1, n), angle, n);
}

}  // namespace

void GENAXES(float X0, float Y0, const Text<60>& XLAB, std::int16_t NXL, float XLEN, float XV0, float XDV,
             std::int16_t NXTIC, std::int16_t& XDIG, const Text<60>& YLAB, std::int16_t NYL, float YLEN, float YV0,
             float YDV, std::int16_t NYTIC, std::int16_t& YDIG) {
    KIVO_ROUTINE("GENAXES");
    if (XDIG > MAXDIG) XDIG = MAXDIG;
    if (YDIG > MAXDIG) YDIG = MAXDIG;
    NXL = std::min<std::int16_t>(NXL, 60);
    NYL = std::min<std::int16_t>(NYL, 60);
    kit::PLOT(X0, Y0, -3);
    if (NXTIC != 0) {
        const float step = XLEN / static_cast<float>(NXTIC);
        for (int i = 0; i <= NXTIC; ++i) {
            const float x = static_cast<float>(i) * step;
            kit::PLOT(x, 0.0F, 2);
            kit::PLOT(x, -TICK, 2);
            const std::string text = tickText(tickValue(XV0, XDV, i), XDIG);
            const std::size_t from = text.find_first_not_of(' ');
            const std::string number = from == std::string::npos ? std::string() : text.substr(from);
            const auto n = static_cast<std::int32_t>(number.size());
            kit::SYMBOL(x - 0.039F * static_cast<float>(n) - 0.1F, -0.3F, HNUM, number, 0.0F, n);
            kit::PLOT(x, 0.0F, 3);
        }
        label(XLEN / 2.0F - 0.052F * static_cast<float>(NXL), -0.55F, XLAB, NXL, 0.0F);
        kit::PLOT(0.0F, 0.0F, 3);
    }
    if (NYTIC == 0) return;
    const float step = YLEN / static_cast<float>(NYTIC);
    for (int j = 0; j <= NYTIC; ++j) {
        const float y = static_cast<float>(j) * step;
        kit::PLOT(0.0F, y, 2);
        kit::PLOT(-TICK, y, 2);
        kit::SYMBOL(-1.18F, y - 0.05F, HNUM, tickText(tickValue(YV0, YDV, j), YDIG), 0.0F, NUMWIDTH);
        kit::PLOT(0.0F, y, 3);
    }
    label(-0.8F, YLEN / 2.0F - 0.052F * static_cast<float>(NYL), YLAB, NYL, 90.0F);
}

}  // namespace krt
