// Routines of the photolysis subsystem: absorption data, spectra, the solar model and zenith-angle fits.
//
// Every reader here works on the shared records and a named file (the model file on channel 9,
// a spectrum named by SDFILE, a phot(Z) file), so a test or a fuzz driver can call it in process
// on a file it has written.
#pragma once

#include <cstdint>

#include "input/array.hpp"
#include "input/text.hpp"
#include "model/records.hpp"

namespace kivo {

// One photolysis set's points as the model file holds them: wavelength (micrometres) and
// absorption cross-section x quantum yield.
struct PhotolysisSetPoints {
    Arr1<float, MAXNWL, "WL"> wl;
    Arr1<float, MAXNWL, "AQ"> aq;
};

// The light source of constant-light calculations in interval form: on interval k, from WLS(k) to
// WLS(k + 1), the intensity is S1(k) + S2(k) * w. A zero-width interval has S1 = S2 = 0; the last
// point carries its intensity in S1. The count is NSWL of RunControl.
struct SpectralDistribution {
    Arr1<float, MAXSWL, "WLS"> WLS;
    Arr1<float, MAXSWL, "S1"> S1;
    Arr1<float, MAXSWL, "S2"> S2;
};

SpectralDistribution& spectrum();

// The subsystem's private state (solar model, night and message flags, the current spectrum) back
// to its program-start values.
void resetPhotolysisState();

// Reads photolysis set i from the open model file (channel 9): its target into IPHK(i), its name
// into PHKNAM(i), its points into pts; returns the number of points. `who` ("MODL" or "RDPHK")
// names the reader in the stops for a count beyond MAXNWL or below 0 and for descending wavelengths.
std::int16_t readPhotolysisSet(int i, const char* who, PhotolysisSetPoints& pts);

// Reads the photolysis-set records of the open model file (channel 9) for constant light and
// writes them in interval form to the scratch file ABSQY.TMP.
void RDPHK();
// Constant-light rates: mode 1 computes them from ABSQY.TMP and the spectrum, mode 2 keeps those in
// COEF; both then normalise (P( lines) and list them. IERR 2 on failure.
void PHOTKS(std::int16_t mode);
// Makes a block's constant-light photolysis rates current before it is integrated.
void SETPHK();
// Reads the spectrum of a ".SD-" line: the file SDRDIR + SDFILE + ".SDR", or inline data when
// SDFILE is blank. IERR 2 on failure; the previous spectrum then stays.
void SDREAD();

// Photolysis rates for the time of day at t (minutes) when the light varies; t < 0 reads new
// solar-model coefficients from the run input.
void NEWPHK(float t);
// The solar model's rates at the current COSZ.
void NWSDST();
// Reads the 35 solar-model coefficient lines of a ".SOLPARM" block.
void NEWSOL();
// The zenith-angle fits' rates at the current COSZ.
void PZCALC();
// Reads the phot(Z) file of P(Z)= once the model is loaded; a blank name does nothing.
void SETPZ(const Text<60>& name);

}  // namespace kivo
