// The operating-system services behind the platform layer: clock, date, command tail, Ctrl-C, FPU,
// exclusive file creation.
#include "platform/platform.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace kivo::platform {
namespace {

bool clockFixed_ = false;
Date fixedDate_;
TimeOfDay fixedTime_;
std::string commandTail_;
std::atomic<bool> interrupt_{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the Ctrl-C mark is set from a signal handler");

struct LocalNow {
    std::tm tm{};
    int hundredths = 0;
};

LocalNow localNow() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const auto t = static_cast<std::time_t>(ms / 1000);
    LocalNow r;
    localtime_r(&t, &r.tm);
    r.hundredths = static_cast<int>(ms % 1000 / 10);
    return r;
}

extern "C" void onInterrupt(int) { interrupt_.store(true, std::memory_order_relaxed); }

}  // namespace

Date today() {
    if (clockFixed_) return fixedDate_;
    const LocalNow n = localNow();
    return Date{n.tm.tm_mon + 1, n.tm.tm_mday, n.tm.tm_year + 1900};
}

TimeOfDay timeOfDay() {
    if (clockFixed_) return fixedTime_;
    const LocalNow n = localNow();
    return TimeOfDay{n.tm.tm_hour, n.tm.tm_min, n.tm.tm_sec, n.hundredths};
}

std::int32_t clockHundredths() {
    const TimeOfDay t = timeOfDay();
    return ((t.hours * 60 + t.minutes) * 60 + t.seconds) * 100 + t.hundredths;
}

void fixClockForTest(const Date& date, const TimeOfDay& time) {
    clockFixed_ = true;
    fixedDate_ = date;
    fixedTime_ = time;
}

void releaseClockForTest() { clockFixed_ = false; }

void setCommandTail(int argc, char** argv) {
    commandTail_.clear();
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandTail_ += ' ';
        commandTail_ += argv[i];
    }
}

std::string commandTail() { return commandTail_; }

std::FILE* createNewFile(const std::string& name) {
    // O_EXCL with O_CREAT fails on any existing name, a dangling link included.
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "w+b");
    if (f == nullptr) ::close(fd);
    return f;
}

void flushUnderflowToZero() {
#if defined(__x86_64__)
    // MXCSR bit 15 (FTZ) flushes underflowed results, bit 6 (DAZ) reads denormal operands as zero.
    _mm_setcsr(_mm_getcsr() | 0x8040U);
#else
    // No flush-to-zero control on this architecture: underflows stay gradual, results differ only
    // in values far below any concentration the programs print.
#endif
}

void installInterruptHandler() {
    struct sigaction sa {};
    sa.sa_handler = onInterrupt;
    sigemptyset(&sa.sa_mask);
    // Restarted calls keep a Ctrl-C from turning a slow write into an I/O failure; the keyboard
    // wait uses ppoll, which a signal always interrupts.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
}

void markInterrupt() noexcept { interrupt_.store(true, std::memory_order_relaxed); }
bool interruptMarked() noexcept { return interrupt_.load(std::memory_order_relaxed); }
bool takeInterrupt() noexcept { return interrupt_.exchange(false); }

KeyboardStatus readKeyboard(char* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    sigset_t intOnly;
    sigset_t old;
    sigemptyset(&intOnly);
    sigaddset(&intOnly, SIGINT);
    for (;;) {
        // Ctrl-C is blocked from the check of the mark until ppoll unblocks it atomically, so an
        // interrupt can neither slip in between nor leave the wait hanging.
        pthread_sigmask(SIG_BLOCK, &intOnly, &old);
        if (interruptMarked()) {
            pthread_sigmask(SIG_SETMASK, &old, nullptr);
            return KeyboardStatus::Interrupted;
        }
        pollfd pfd{STDIN_FILENO, POLLIN, 0};
        const int r = ppoll(&pfd, 1, nullptr, &old);
        const int err = errno;
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        if (r < 0) {
            if (err == EINTR) continue;  // the mark, if set, is seen at the top
            return KeyboardStatus::Failed;
        }
        const ssize_t n = ::read(STDIN_FILENO, buffer, size);
        if (n > 0) {
            got = static_cast<std::size_t>(n);
            return KeyboardStatus::Data;
        }
        if (n == 0) return KeyboardStatus::End;
        if (errno == EINTR || errno == EAGAIN) continue;
        return KeyboardStatus::Failed;
    }
}

}  // namespace kivo::platform
