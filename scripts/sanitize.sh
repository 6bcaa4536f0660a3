#!/bin/sh
# The sanitizer build: everything built by clang with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-san/ (any report fails its test), every test run there, then each fuzz target of fuzz/
# for FUZZ_SECONDS (default 30; 0 skips the fuzzing).
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh
seconds=${FUZZ_SECONDS:-30}
jobs=$(nproc)
CC=clang-14 CXX=clang++-14 cmake -S . -B build-san -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIVO_FUZZ=ON \
    -DKIVO_BENCHMARKS=OFF -DKIVO_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build build-san -j "$jobs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
ctest --test-dir build-san --output-on-failure -j "$jobs" -LE fuzz
if [ "$seconds" -gt 0 ]; then
    ctest --test-dir build-san --output-on-failure -j "$jobs" -L fuzz
fi
