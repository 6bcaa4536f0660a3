// SETPHK stand-in until the constant-light photolysis rates land: the rates stay as the block set them.
#include "input/routine.hpp"
#include "photolysis/photolysis.hpp"

namespace kivo {

// Without absorption data and spectra the rates are those restored from the defaults or given by
// "K(" lines, so there is nothing to compute.
void SETPHK() { KIVO_ROUTINE("SETPHK"); }

}  // namespace kivo
