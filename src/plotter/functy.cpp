// FUNCTY: the header's Y function, which turns percentages of a reference into relative errors,
// and its application to the whole plot data table.
#include <algorithm>
#include <cmath>
#include <string>

#include "input/channels.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "plotter/plotter.hpp"

namespace krt {
namespace {

constexpr int MAXNPT = 30000;

using YFunction = float (*)(float);

// A percentage of the reference (100 = equal) as a relative error, positive above the reference;
// below 100 the error is taken relative to the value itself.
float toRelErr(float y) {
    if (y >= 100.0F) return y / 100.0F - 1.0F;
    if (y != 0.0F) return 1.0F - 100.0F / y;
    return -10.0F;
}

float toPercentRelErr(float y) {
    if (y >= 100.0F) return y - 100.0F;
    if (y != 0.0F) return (1.0F - 100.0F / y) * 100.0F;
    return -1000.0F;
}

// The function that the first N characters of NAME name, or null.
YFunction functionNamed(const Text<60>& NAME, int N) {
    const Text<60> name(NAME.sub(1, std::min(N, 60)));
    if (name == "% TO REL-ERR") return toRelErr;
    if (name == "% TO % REL-ERR") return toPercentRelErr;
    return nullptr;
}

// FUNCTY's checks: the function for NPT values that the first N characters of NAME name. Null for
// no name, and with its message for a count out of range or a name of no function.
YFunction chosenFunction(int NPT, const Text<60>& NAME, int N) {
    if (NPT <= 0 || NPT > MAXNPT) {
        kivo::io::console().writeFree("FUNCTY called with bad NPT");
        return nullptr;
    }
    if (N <= 0 || NAME.at(1) == ' ') return nullptr;
    const YFunction f = functionNamed(NAME, N);
    if (f == nullptr) kivo::io::console().writeFree("Unrecognized Y function: ", NAME.sub(1, std::min(N, 60)));
    return f;
}

// f over the first NPT values of Y.
void applyFunction(YFunction f, int NPT, std::span<float> Y) {
    if (static_cast<std::size_t>(NPT) > Y.size()) kivo::boundsFault("Y", NPT, static_cast<long>(Y.size()));
    // Codes stand for words (MAX, the undefined value); a function of them means nothing.
    for (int i = 0; i < NPT; ++i)
        if (isData(Y[static_cast<std::size_t>(i)])) Y[static_cast<std::size_t>(i)] = f(Y[static_cast<std::size_t>(i)]);
}

}  // namespace

void FUNCTY(int NPT, std::span<float> Y, const Text<60>& NAME, int N) {
    KIVO_ROUTINE("FUNCTY");
    const YFunction f = chosenFunction(NPT, NAME, N);
    if (f != nullptr) applyFunction(f, NPT, Y);
}

void applyYFunction() {
    KIVO_ROUTINE("FUNCTY");  // the table's Y values and errors, as FUNCTY treats Y values
    PlotState& s = state();
    PlotDataTable& d = s.data;
    const int n = d.NDAT;
    const YFunction f = chosenFunction(n, s.reader.YFUNCT, s.reader.LYFUNCT);
    if (f == nullptr) return;
    // The error values first, while the Y values are still those they belong to. Bar ends in
    // Y (error mode 0) go through the function; a Y half-width (mode 2) becomes half the length
    // of its transformed bar; X errors (mode 1) stay.
    for (int i = 1; i <= n; ++i) {
        float& e1 = d.DATA(i, 3);
        float& e2 = d.DATA(i, 4);
        if (s.reader.ERRMODE == 0) {
            if (isData(e1)) e1 = f(e1);
            if (isData(e2)) e2 = f(e2);
        } else if (s.reader.ERRMODE == 2 && isData(e2) && isData(d.DATA(i, 2))) {
            const float y = d.DATA(i, 2);
            e2 = std::fabs(f(y + e2) - f(y - e2)) / 2.0F;
        }
    }
    applyFunction(f, n, d.DATA.column(2));
}

}  // namespace krt
