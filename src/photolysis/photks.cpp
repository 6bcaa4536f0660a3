// PHOTKS: constant-light photolysis rates, the exact integral of absorption data times spectrum.
//
// Both functions are piecewise linear, so the integral over each piece between merged breakpoints
// is that of a quadratic, evaluated exactly; each piece is computed in double precision from the
// single-precision lines and added to a single-precision sum.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "input/channels.hpp"
#include "input/helpers.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "model/channel_roles.hpp"
#include "model/records.hpp"
#include "photolysis/photolysis.hpp"

namespace kivo {
namespace {

constexpr std::int16_t FAILED = 2;

// One set's record of ABSQY.TMP: wavelengths, intercepts and slopes of its intervals.
struct SetIntervals {
    std::int16_t n = 0;
    Arr1<float, MAXNWL, "WL"> w;
    Arr1<float, MAXNWL, "A"> a;
    Arr1<float, MAXNWL, "B"> b;
};

SetIntervals set_;

io::TextChannel& listing() { return io::text(chan::LISTING); }

std::uint32_t le(const std::vector<std::uint8_t>& bytes, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int k = 0; k < n; ++k) v |= static_cast<std::uint32_t>(bytes[at + static_cast<std::size_t>(k)]) << (8 * k);
    return v;
}

float realAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    const std::uint32_t u = le(bytes, at, 4);
    float f = 0.0F;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// The next set's record; its length tells the count, which must agree with the record's first field.
void readSet(const std::string& name) {
    std::vector<std::uint8_t> bytes;
    if (io::record(chan::ABSQY).readRaw(bytes) != fmt::ReadStatus::Ok || bytes.size() < 2)
        ioFault("ABSQY.TMP ends before the last photolysis set", chan::ABSQY);
    set_.n = static_cast<std::int16_t>(le(bytes, 0, 2));
    if (set_.n < 0 || set_.n > MAXNWL || bytes.size() != 2 + 12 * static_cast<std::size_t>(set_.n))
        fileFault("ABSQY.TMP record does not match its wavelength count", chan::ABSQY, name, 0, 0);
    for (int j = 1; j <= set_.n; ++j) {
        const std::size_t at = 2 + 12 * static_cast<std::size_t>(j - 1);
        set_.w(j) = realAt(bytes, at);
        set_.a(j) = realAt(bytes, at + 4);
        set_.b(j) = realAt(bytes, at + 8);
    }
}

// The last index i below n with x(i) <= v: the interval that holds v (a step's zero-width
// interval is passed over).
template <class X>
int intervalAt(const X& x, int n, float v) {
    int i = 1;
    while (i + 1 < n && x(i + 1) <= v) ++i;
    return i;
}

// The integral over the overlap of the set's and the spectrum's ranges of their product.
float rateOfSet() {
    const SpectralDistribution& sd = spectrum();
    const int m = state().run.NSWL;
    const int n = set_.n;
    if (n <= 1) return 0.0F;
    const float start = std::max(set_.w(1), sd.WLS(1));
    if (start >= std::min(set_.w(n), sd.WLS(m))) return 0.0F;
    int i = intervalAt([](int j) { return set_.w(j); }, n, start);
    int k = intervalAt([&sd](int j) { return sd.WLS(j); }, m, start);
    float sum = 0.0F;
    float x1 = start;
    while (i < n && k < m) {
        const float x2 = std::min(set_.w(i + 1), sd.WLS(k + 1));
        if (x2 > x1) {
            const double a = set_.a(i);
            const double b = set_.b(i);
            const double c = sd.S1(k);
            const double d = sd.S2(k);
            const double u = x1;
            const double v = x2;
            const double piece =
                a * c * (v - u) + 0.5 * (a * d + b * c) * (v * v - u * u) + b * d * (v * v * v - u * u * u) / 3.0;
            sum += static_cast<float>(piece);
            x1 = x2;
        }
        if (set_.w(i + 1) == x2) ++i;
        if (sd.WLS(k + 1) == x2) ++k;
    }
    return sum;
}

}  // namespace

void PHOTKS(std::int16_t mode) {
    KIVO_ROUTINE("PHOTKS");
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    ModelData& md = ps.model;
    if (rc.VARYHV) {
        listing().writeFree("ERROR: ILLEGAL RDCKC PHOTKS CALL WITH VARYHV=T");
        rc.IERR = FAILED;
        return;
    }
    rc.IERR = 0;
    const bool normalise = rc.NORMPHK > 0;
    if (mode != 2 || normalise) {
        // A normalisation needs rates from a spectrum as much as a new computation does.
        if (rc.NSWL <= 1) {
            listing().writeFree("ERROR:  ATTEMPT TO CALC. PHOTKS W/O SDIST");
            rc.IERR = FAILED;
            return;
        }
    }
    if (mode != 2) {
        Text<60> name;
        std::int16_t length = 0;
        FILNAM(length, name, ps.files.TMPDIR.view(), "ABSQY.TMP", "");
        if (!io::openRecord(chan::ABSQY, name.view(), io::RecordOpen::ReadExisting))
            fileFault("cannot open the scratch file", chan::ABSQY, name.trimmed(), 0, 0);
        for (int i = 1; i <= md.NPHOTK; ++i) {
            readSet(std::string(name.trimmed()));
            md.COEF(md.IPHK(i)) = rateOfSet();
        }
        io::close(chan::ABSQY);
    }
    // Without a spectrum there is nothing to normalise or list (mode 2 alone gets here so).
    if (rc.NSWL > 1 && normalise) {
        const Text<8>& target = ps.names.COEFNM(md.IPHK(rc.NORMPHK));
        const float r = md.COEF(md.IPHK(rc.NORMPHK));
        if (r == 0.0F) {
            listing().write("(/,' ATTEMPT TO NORMALIZE PHOTKS USING PHOT ',A4,/,' WHOSE RATE IS ZERO WITH THIS SDIST.')",
                            target);
            rc.IERR = FAILED;
            return;
        }
        rc.SCRVAL = rc.NORMVAL / r;
        if (rc.ECHO)
            listing().write("('0PHOTOLYSIS RATES NORMALIZED TO GIVE PHOT(',A8,') =',1P,G11.3,'.  FACTOR =',G11.3)",
                            target, rc.NORMVAL, rc.SCRVAL);
        for (int i = 1; i <= md.NPHOTK; ++i) md.COEF(md.IPHK(i)) *= rc.SCRVAL;
        rc.NORMPHK = 0;
        rc.NORMVAL = 0.0F;
    }
    if (rc.NSWL > 1 && rc.ECHO) {
        listing().writeFree();
        for (int i = 1; i <= md.NPHOTK; ++i)
            listing().write("(' ',5X,'PHOT (',A8,') =',1P,E11.3)", ps.names.PHKNAM(i), md.COEF(md.IPHK(i)));
    }
    if (rc.NOCHEM) {
        for (int i = 1; i <= md.NPHOTK; ++i) md.COEF(md.IPHK(i)) = 0.0F;
        if (rc.ECHO) listing().writeFree(" ALL PHOTKS SET TO ZERO.");
    }
}

}  // namespace kivo
