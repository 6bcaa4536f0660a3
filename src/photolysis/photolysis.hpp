// Routines of the photolysis subsystem that the kinetic model calls.
#pragma once

#include "input/text.hpp"

namespace kivo {

// Reads the photolysis-set records of the open model file (channel 9) for constant light.
void RDPHK();
// Reads the phot(Z) file of P(Z)= once the model is loaded; a blank name does nothing.
void SETPZ(const Text<60>& name);
// Photolysis rates for the time of day at t (minutes) when the light varies.
void NEWPHK(float t);

}  // namespace kivo
