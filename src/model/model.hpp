// Routines of the kinetic model: the header section, the model file, rate constants and the layer
// through which the rest of the program evaluates the compiled mechanism.
#pragma once

#include <cstdint>
#include <span>

#include "input/text.hpp"

namespace kivo {

// Reads one header section: header line, optimisation log, PARM option lines, model file, MAX
// option. Ends the program with exit code 2 when the input ends inside the section.
void MODL();

// MODL's model-file step: loads the model file named after MODNAM into the model tables, checks it
// against the program limits and the compiled mechanism, prints the model summary and computes the
// first rate constants. photzFile is the phot(Z) file named by P(Z)= (blank: none).
void LOADMOD(const Text<60>& photzFile);

// Rate constants for the current TEMP: I = 0 every reaction and then the temperature-varying
// coefficients, I = -1 only those coefficients, I > 0 reaction I only.
void NEWRK(std::int16_t I);

// Time-varying values at T0 and the mechanism's derived coefficients, once per calculation.
void KCONST();
// Right-hand side: the derivatives of the active species at time T into YDOT (at least NACT
// elements), after refreshing the time-, temperature- and light-dependent values when T is new.
void DIFFUN(float T, std::span<float> YDOT);
// Production rates of the buildup species (at least NBLD elements) from the last DIFFUN's rates.
void KBLDUP(float T, std::span<float> OUT);
// The mechanism's extra output at an output time.
void KSXTRA(float T);

}  // namespace kivo
