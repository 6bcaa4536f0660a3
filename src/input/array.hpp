// Fixed-capacity arrays indexed from 1, as the shared records and the formulas use them.
//
// Every access is bounds-checked: a bad index stops the program with a message that names the
// array, the index and the capacity. Two-index arrays are stored column by column, so A(i,k) and
// A(i+1,k) are neighbours, as in the stored files that copy whole columns.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

namespace kivo {

// An array's name as a template argument, so that a bounds fault can name it at no runtime cost.
template <std::size_t L>
struct ArrayName {
    char s[L];
    constexpr ArrayName(const char (&a)[L]) { std::copy_n(a, L, s); }
};

// Stops the program (exit code 4, with the chain of calling routines): an index outside 1..capacity.
[[noreturn]] void boundsFault(const char* array, long index, long capacity);
[[noreturn]] void boundsFault2(const char* array, long i, long k, long rows, long cols);

template <class T, int N, ArrayName Name>
class Arr1 {
    static_assert(N > 0);

public:
    using value_type = T;
    static constexpr int capacity = N;

    T& operator()(int i) {
        if (i < 1 || i > N) boundsFault(Name.s, i, N);
        return v_[static_cast<std::size_t>(i - 1)];
    }
    const T& operator()(int i) const {
        if (i < 1 || i > N) boundsFault(Name.s, i, N);
        return v_[static_cast<std::size_t>(i - 1)];
    }

    // Elements first..first+count-1, checked as a whole; count 0 gives an empty span.
    std::span<T> slice(int first, int count) {
        check(first, count);
        return std::span<T>(v_.data() + (first - 1), static_cast<std::size_t>(count));
    }
    std::span<const T> slice(int first, int count) const {
        check(first, count);
        return std::span<const T>(v_.data() + (first - 1), static_cast<std::size_t>(count));
    }

    std::span<T> all() { return std::span<T>(v_); }
    std::span<const T> all() const { return std::span<const T>(v_); }
    T* data() { return v_.data(); }
    const T* data() const { return v_.data(); }
    void fill(const T& value) { v_.fill(value); }
    static constexpr const char* name() { return Name.s; }

    bool operator==(const Arr1&) const = default;

private:
    void check(int first, int count) const {
        if (count < 0) boundsFault(Name.s, count, N);
        if (count == 0) {
            if (first < 1 || first > N + 1) boundsFault(Name.s, first, N);
            return;
        }
        if (first < 1) boundsFault(Name.s, first, N);
        if (first + count - 1 > N) boundsFault(Name.s, first + count - 1, N);
    }
    std::array<T, static_cast<std::size_t>(N)> v_{};
};

template <class T, int M, int N, ArrayName Name>
class Arr2 {
    static_assert(M > 0 && N > 0);

public:
    using value_type = T;
    static constexpr int rows = M;
    static constexpr int cols = N;

    T& operator()(int i, int k) {
        if (i < 1 || i > M || k < 1 || k > N) boundsFault2(Name.s, i, k, M, N);
        return v_[index(i, k)];
    }
    const T& operator()(int i, int k) const {
        if (i < 1 || i > M || k < 1 || k > N) boundsFault2(Name.s, i, k, M, N);
        return v_[index(i, k)];
    }

    // Column k (all M rows), contiguous.
    std::span<T> column(int k) {
        if (k < 1 || k > N) boundsFault2(Name.s, 1, k, M, N);
        return std::span<T>(v_.data() + index(1, k), static_cast<std::size_t>(M));
    }
    std::span<const T> column(int k) const {
        if (k < 1 || k > N) boundsFault2(Name.s, 1, k, M, N);
        return std::span<const T>(v_.data() + index(1, k), static_cast<std::size_t>(M));
    }

    std::span<T> all() { return std::span<T>(v_); }
    std::span<const T> all() const { return std::span<const T>(v_); }
    T* data() { return v_.data(); }
    const T* data() const { return v_.data(); }
    void fill(const T& value) { v_.fill(value); }
    static constexpr const char* name() { return Name.s; }

    bool operator==(const Arr2&) const = default;

private:
    static constexpr std::size_t index(int i, int k) {
        return static_cast<std::size_t>(k - 1) * M + static_cast<std::size_t>(i - 1);
    }
    std::array<T, static_cast<std::size_t>(M) * N> v_{};
};

}  // namespace kivo
