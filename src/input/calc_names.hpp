// The names of the stored calc files in a calc directory: the integration program writes them,
// and both programs read them.
#pragma once

#include <string>
#include <string_view>

namespace kivo {

// CALC.PRM, the last calc number given out, in the directory dir (a path prefix without trailing
// blanks).
inline std::string calcPrmName(std::string_view dir) { return std::string(dir) + "CALC.PRM"; }

// The calc files of calc number n (1 to 9999) in the directory dir, without their extension:
// "CALC" and the number in four digits (calc 23 is CALC0023).
inline std::string calcFileBase(std::string_view dir, int n) {
    return std::string(dir) + "CALC" + std::to_string(n + 10000).substr(1);
}

}  // namespace kivo
