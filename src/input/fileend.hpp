// Ending a sequential file at its current position, as the first write after reading requires.
#pragma once

#include <cstdio>
#include <string>

namespace kivo::io {

// Makes the current position of f (open for update on the file `name`) the end of the file and
// leaves f there, ready for writing. False when the file cannot be positioned or shortened.
bool endFileHere(std::FILE* f, const std::string& name);

}  // namespace kivo::io
