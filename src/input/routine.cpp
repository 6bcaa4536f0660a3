// The chain of calling routines and the pending-interrupt flag.
#include "input/routine.hpp"

#include <atomic>

#include "input/stop.hpp"

namespace kivo {
namespace {

constexpr int kMaxDepth = 256;
const char* chain_[kMaxDepth];
int depth_ = 0;
std::atomic<bool> interrupt_{false};

}  // namespace

RoutineScope::RoutineScope(const char* name) {
    // Checked before the push: a constructor that throws gets no destructor call.
    if (interrupt_.load(std::memory_order_relaxed)) checkInterrupt();
    if (depth_ < kMaxDepth) chain_[depth_] = name;
    ++depth_;
}

RoutineScope::~RoutineScope() { --depth_; }

std::vector<std::string> callChain() {
    std::vector<std::string> out;
    for (int i = 0; i < depth_ && i < kMaxDepth; ++i) out.emplace_back(chain_[i]);
    return out;
}

void requestInterrupt() noexcept { interrupt_.store(true, std::memory_order_relaxed); }
bool interruptPending() noexcept { return interrupt_.load(std::memory_order_relaxed); }

void checkInterrupt() {
    if (interrupt_.exchange(false)) stopProgram(1, {}, StopText::None);
}

}  // namespace kivo
