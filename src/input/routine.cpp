// The chain of calling routines, and the Ctrl-C stop at routine boundaries.
#include "input/routine.hpp"

#include "input/stop.hpp"
#include "platform/platform.hpp"

namespace kivo {
namespace {

constexpr int kMaxDepth = 256;
const char* chain_[kMaxDepth];
int depth_ = 0;

}  // namespace

RoutineScope::RoutineScope(const char* name) {
    // Checked before the push: a constructor that throws gets no destructor call.
    if (platform::interruptMarked()) checkInterrupt();
    if (depth_ < kMaxDepth) chain_[depth_] = name;
    ++depth_;
}

RoutineScope::~RoutineScope() { --depth_; }

std::vector<std::string> callChain() {
    std::vector<std::string> out;
    for (int i = 0; i < depth_ && i < kMaxDepth; ++i) out.emplace_back(chain_[i]);
    return out;
}

// The mark itself lives in the platform layer, where the Ctrl-C handler and the keyboard wait see it.
void checkInterrupt() {
    if (platform::takeInterrupt()) stopProgram(1, {}, StopText::None);
}

}  // namespace kivo
