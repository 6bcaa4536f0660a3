// Routines of the kinetic model that the driver calls: the header section reader.
#pragma once

namespace kivo {

// Reads one header section: header line, PARM option lines, model file, MAX option. Ends the
// program with exit code 2 when the input ends inside the section.
void MODL();

}  // namespace kivo
