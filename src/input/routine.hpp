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

// Set by the Ctrl-C handler; stopProgram(1) is raised at the next routine entry or keyboard read.
void requestInterrupt() noexcept;
bool interruptPending() noexcept;
// Raises the Ctrl-C stop when one is pending.
void checkInterrupt();

}  // namespace kivo

#define KIVO_ROUTINE(name) ::kivo::RoutineScope kivo_routine_scope_(name)
