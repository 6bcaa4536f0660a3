// NWSDST and NEWSOL: the built-in solar model (photon flux in 48 wavelength intervals as a function
// of the zenith angle) and the reader of new model coefficients from a ".SOLPARM" block.
//
// Flux of interval j at cos Z >= CZ0: A(j) exp(-B(j) sqrt((1 + E(j)) / (cos^2 Z + E(j)))); below
// CZ0 the flux at CZ0 times (cos Z / CZ0)^F(j). The flux is summed into the 27 bins over which the
// model loader averaged each photolysis set's absorption data.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "input/channels.hpp"
#include "input/inbuf.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "model/channel_roles.hpp"
#include "model/records.hpp"
#include "photolysis/photolysis.hpp"
#include "photolysis/photolysis_private.hpp"

namespace kivo {
namespace {

constexpr int NINT = 48;  // model intervals
constexpr float CZ0 = 0.207812F;

struct Coefficients {
    std::array<float, NINT + 1> wl;  // interval edges, micrometres
    std::array<float, NINT> a, b, e, f;
};

// The built-in model: edges, A (photons cm-2 min-1 per interval), B, E, F.
constexpr Coefficients BUILT_IN = {
    {0.295F, 0.300F, 0.305F, 0.310F, 0.315F, 0.320F, 0.325F, 0.330F, 0.335F, 0.340F, 0.345F, 0.350F, 0.355F,
     0.360F, 0.365F, 0.370F, 0.375F, 0.380F, 0.385F, 0.390F, 0.395F, 0.400F, 0.405F, 0.410F, 0.415F, 0.420F,
     0.430F, 0.440F, 0.450F, 0.460F, 0.470F, 0.480F, 0.490F, 0.500F, 0.510F, 0.520F, 0.530F, 0.540F, 0.550F,
     0.560F, 0.570F, 0.580F, 0.600F, 0.620F, 0.640F, 0.660F, 0.680F, 0.700F, 1.000F},
    {4.71E16F, 4.98E16F, 6.13E16F, 7.33E16F, 7.54E16F, 8.06E16F, 1.04E17F, 1.03E17F, 9.68E16F, 1E17F,
     9.75E16F, 1.08E17F, 9.69E16F, 1.05E17F, 1.26E17F, 1.12E17F, 1.22E17F, 9.96E16F, 1.08E17F, 1.1E17F,
     1.31E17F, 1.56E17F, 1.73E17F, 1.81E17F, 1.81E17F, 3.5E17F,  3.54E17F, 4.06E17F, 4.6E17F,  4.66E17F,
     4.72E17F, 4.64E17F, 4.62E17F, 4.8E17F,  4.69E17F, 4.75E17F, 4.75E17F, 4.66E17F, 4.71E17F, 4.75E17F,
     4.85E17F, 9.8E17F,  9.94E17F, 9.83E17F, 1E18F,    1.02E18F, 1E18F,    1.51E19F},
    {5.253F, 3.037F, 1.981F, 1.354F, 1.057F, 0.896F, 0.791F, 0.722F, 0.671F, 0.634F, 0.605F, 0.578F,
     0.556F, 0.533F, 0.513F, 0.495F, 0.476F, 0.458F, 0.443F, 0.429F, 0.414F, 0.409F, 0.394F, 0.384F,
     0.372F, 0.357F, 0.339F, 0.326F, 0.324F, 0.312F, 0.301F, 0.292F, 0.285F, 0.290F, 0.285F, 0.282F,
     0.281F, 0.278F, 0.280F, 0.279F, 0.280F, 0.273F, 0.273F, 0.258F, 0.251F, 0.245F, 0.236F, 0.236F},
    {0.046F, 0.044F, 0.043F, 0.035F, 0.034F, 0.034F, 0.032F, 0.030F, 0.027F, 0.025F, 0.023F, 0.020F,
     0.018F, 0.016F, 0.015F, 0.013F, 0.011F, 0.010F, 0.009F, 0.008F, 0.007F, 0.007F, 0.005F, 0.005F,
     0.004F, 0.003F, 0.002F, 0.002F, 0.002F, 0.001F, 0.001F, 0.000F, 0.000F, 0.000F, 0.000F, 0.000F,
     0.000F, 0.000F, 0.000F, 0.000F, 0.000F, 0.000F, 0.000F, 0.000F, 0.000F, 0.000F, 0.000F, 0.000F},
    {2.0F, 2.0F, 2.0F, 2.0F, 2.0F, 1.8F, 1.6F, 1.5F, 1.5F, 1.5F, 1.5F, 1.5F, 1.5F, 1.5F, 1.5F, 1.5F,
     1.5F, 1.5F, 1.5F, 1.5F, 1.5F, 1.5F, 1.5F, 1.5F, 1.5F, 1.5F, 1.5F, 1.5F, 1.5F, 1.5F, 1.5F, 1.5F,
     1.5F, 1.5F, 1.5F, 1.5F, 1.5F, 1.5F, 1.5F, 1.5F, 1.5F, 1.5F, 1.5F, 1.5F, 1.5F, 1.5F, 1.5F, 1.5F}};

// The solar bin (1 to 27) of each model interval.
constexpr std::array<int, NINT> BIN = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 12, 13, 13, 14,
                                       14, 15, 15, 16, 16, 17, 17, 18, 18, 19, 20, 21, 22, 23, 24, 25,
                                       26, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27};

struct SolarModel {
    Coefficients c = BUILT_IN;
    std::array<float, NINT> s0{};  // flux at cos Z = CZ0
    bool s0Stale = true;
    std::array<float, MAXWLB> binFlux{};
};

SolarModel model_;

Coefficients incoming_;  // a ".SOLPARM" block's values until all of them have been read

float highSunFlux(const Coefficients& c, std::size_t j, float cosz) {
    const float c2 = cosz * cosz;
    return c.a[j] * std::exp(-c.b[j] * std::sqrt((1.0F + c.e[j]) / (c2 + c.e[j])));
}

// The five groups of a ".SOLPARM" block: prompt, layout, values.
struct Group {
    const char* prompt;
    std::int16_t promptLength;
    const char* layout;
    float* values;
    int count;
};

void reportSolparm(const std::string& what) {
    io::TextChannel& listing = io::text(chan::LISTING);
    listing.writeRecord(" ** .SOLPARM " + what + " **");
    listing.writeRecord(" ** SOLAR-MODEL COEFFICIENTS UNCHANGED **");
    io::console().writeFree("INPUT ERROR.  .SOLPARM " + what);
    countInputErrors(state().run.NERR);
}

}  // namespace

void phot::resetSolarModel() { model_ = SolarModel{}; }

void NWSDST() {
    KIVO_ROUTINE("NWSDST");
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    ModelData& md = ps.model;
    const Coefficients& c = model_.c;
    if (model_.s0Stale) {
        for (std::size_t j = 0; j < NINT; ++j) model_.s0[j] = highSunFlux(c, j, CZ0);
        model_.s0Stale = false;
    }
    model_.binFlux.fill(0.0F);
    for (std::size_t j = 0; j < NINT; ++j) {
        const float flux =
            rc.COSZ >= CZ0 ? highSunFlux(c, j, rc.COSZ) : model_.s0[j] * std::pow(rc.COSZ / CZ0, c.f[j]);
        model_.binFlux[static_cast<std::size_t>(BIN[j] - 1)] += flux;
    }
    rc.SCRVAL = md.ILIGHT > 0 ? md.COEF(md.ILIGHT) * md.COEF(md.ILIGHT + 1) : 1.0F;
    for (int i = 1; i <= md.NPHOTK; ++i) {
        float sum = 0.0F;
        for (int k = 1; k <= MAXWLB; ++k) sum += model_.binFlux[static_cast<std::size_t>(k - 1)] * ps.rates.AQB(k, i);
        md.COEF(md.IPHK(i)) = rc.SCRVAL * sum;
    }
}

void NEWSOL() {
    KIVO_ROUTINE("NEWSOL");
    const Group groups[] = {{"NEWSOL(WL): ", 12, "(7F11.3)", incoming_.wl.data(), NINT + 1},
                            {"NEWSOL(A): ", 11, "(7E11.3)", incoming_.a.data(), NINT},
                            {"NEWSOL(B): ", 11, "(7F11.3)", incoming_.b.data(), NINT},
                            {"NEWSOL(E): ", 11, "(7F11.5)", incoming_.e.data(), NINT},
                            {"NEWSOL(F): ", 11, "(7F11.5)", incoming_.f.data(), NINT}};
    constexpr int LINES = 7;  // of each group; the first six hold 7 values each
    int read = 0;
    std::string unreadable;
    for (const Group& g : groups) {
        for (int k = 0; k < LINES; ++k) {
            INBUF(g.prompt, g.promptLength);
            if (inputReader().ISTAT == 2) {
                reportSolparm("INPUT ENDED AFTER " + std::to_string(read) + " OF 35 LINES");
                return;
            }
            ++read;
            fmt::InList values;
            for (int v = 7 * k; v < std::min(7 * (k + 1), g.count); ++v) values.add(g.values[v]);
            const std::string_view text = inputLine().LINE.sub(1, 80);
            if (unreadable.empty() && fmt::readLine(g.layout, text, values) != fmt::ReadStatus::Ok)
                unreadable = "LINE " + std::to_string(read) + " (" + std::string(g.prompt, g.promptLength - 2) +
                             ") UNREADABLE: \"" + std::string(inputLine().LINE.trimmed()) + "\"";
        }
    }
    // All 35 lines are read before any is judged, so none of them is taken as a block line.
    if (!unreadable.empty()) return reportSolparm(unreadable);
    for (std::size_t j = 0; j <= NINT; ++j) {
        if (incoming_.wl[j] != BUILT_IN.wl[j]) {
            io::console().write("('WL FROM .INT(',F6.3,') DOES NOT MATCH WL FROM PROG(',F6.3,')')", incoming_.wl[j],
                                BUILT_IN.wl[j]);
            stopProgram(0, {}, StopText::None);
        }
    }
    model_.c = incoming_;
    model_.s0Stale = true;
    state().run.NIGHT1 = true;
}

}  // namespace kivo
