// Searches of the lines of a listing or console text that the tests share.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kivo::testing {

inline bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines) {
        if (l == line) return true;
    }
    return false;
}

// Whether `part` occurs in `lines` as consecutive lines.
inline bool hasBlock(const std::vector<std::string>& lines, const std::vector<std::string>& part) {
    if (part.empty()) return true;
    for (std::size_t i = 0; i + part.size() <= lines.size(); ++i) {
        bool all = true;
        for (std::size_t k = 0; k < part.size() && all; ++k) all = lines[i + k] == part[k];
        if (all) return true;
    }
    return false;
}

}  // namespace kivo::testing
