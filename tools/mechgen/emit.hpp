// Writers of the generator's outputs: the mechanism routines, the main program and the model file.
#pragma once

#include <string>

#include "compile.hpp"

namespace mechgen {

// The routines CONSTR, DIFUN (with DIFN1 when split), BLDUP, PEDERV, SXTRA and compiledMechanism().
std::string emitRoutines(const Compiled& c, const std::string& descriptionName);
// The program's main; a test program first fixes the clock from KIVO_TEST_CLOCK.
std::string emitMain(const Compiled& c, const std::string& descriptionName, bool test);
// The model file, records in the order and layouts the model loader reads; lines end CR LF.
std::string emitModelFile(const Compiled& c);

}  // namespace mechgen
