// The generator as a callable step: reads a description, checks it and writes its outputs.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace mechgen {

// Arguments as on the command line (without the program name):
//   <description> --model <NAME> --source-dir <dir> --model-dir <dir>
//                 [--name <text>] [--depfile <file>] [--test]
// Writes <source-dir>/mechanism.cpp, <source-dir>/main.cpp and <model-dir>/<NAME>.MOD. Every
// error goes to err as "file:line: text"; then no output is left behind and the result is 1.
int run(const std::vector<std::string>& args, std::ostream& err);

}  // namespace mechgen
