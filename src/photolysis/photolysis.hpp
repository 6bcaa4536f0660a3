// Routines of the photolysis subsystem that the kinetic model calls.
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

// Reads photolysis set i from the open model file (channel 9): its target into IPHK(i), its name
// into PHKNAM(i), its points into pts; returns the number of points. `who` ("MODL" or "RDPHK")
// names the reader in the stops for a count beyond MAXNWL or below 0.
std::int16_t readPhotolysisSet(int i, const char* who, PhotolysisSetPoints& pts);

// Reads the photolysis-set records of the open model file (channel 9) for constant light.
void RDPHK();
// Reads the phot(Z) file of P(Z)= once the model is loaded; a blank name does nothing.
void SETPZ(const Text<60>& name);
// Photolysis rates for the time of day at t (minutes) when the light varies.
void NEWPHK(float t);
// Makes a block's constant-light photolysis rates current before it is integrated.
void SETPHK();

}  // namespace kivo
