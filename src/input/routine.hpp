// The chain of calling routines, kept for the error report of an unchecked failure.
//
// Each named routine opens a RoutineScope on entry; the scope also is where a pending Ctrl-C is
// acted on, so an interrupt ends the program at the next routine boundary with every file closed.
#pragma once

#include <string>
#include <vector>

namespace kivo {

class RoutineScope {
public:
    explicit RoutineScope(const char* name);
    ~RoutineScope();
    RoutineScope(const RoutineScope&) = delete;
    RoutineScope& operator=(const RoutineScope&) = delete;
};

// Innermost routine last.
std::vector<std::string> callChain();

// Raises the Ctrl-C stop (exit code 1) when the handler has marked an interrupt; routine entries
// and keyboard reads call it.
void checkInterrupt();

}  // namespace kivo

#define KIVO_ROUTINE(name) ::kivo::RoutineScope kivo_routine_scope_(name)
