// State that the photolysis routines keep for the run, shared within the subsystem only.
#pragma once

namespace kivo::phot {

// Each routine family's private state back to its program-start values.
void resetSolarModel();
void resetSpectrum();
void resetZenithFits();

}  // namespace kivo::phot
