// 1-based, bounds-checked views of the caller's arrays, which the solver carves into regions.
//
// The solver works in place on storage it does not own (the solution vector, the work arrays,
// the iteration matrix). A view names its region, so a bad index stops the program with the
// region, the index and the size, as the fixed arrays of input/array.hpp do.
#pragma once

#include <cstddef>
#include <span>

#include "input/array.hpp"

namespace kivo::solver {

template <class T>
class Vec1 {
public:
    Vec1() = default;
    Vec1(const char* name, std::span<T> s) : name_(name), s_(s) {}

    T& operator()(int i) const {
        if (i < 1 || i > size()) boundsFault(name_, i, size());
        return s_[static_cast<std::size_t>(i - 1)];
    }
    int size() const { return static_cast<int>(s_.size()); }
    const char* name() const { return name_; }
    std::span<T> span() const { return s_; }

    // Elements first..first+count-1 as a region of their own.
    Vec1 sub(const char* name, int first, int count) const {
        if (count < 0) boundsFault(name_, count, size());
        if (first < 1 || first > size() + 1) boundsFault(name_, first, size());
        if (first + count - 1 > size()) boundsFault(name_, first + count - 1, size());
        return Vec1(name, s_.subspan(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(count)));
    }
    // The first count elements.
    Vec1 head(int count) const { return sub(name_, 1, count); }

private:
    const char* name_ = "";
    std::span<T> s_;
};

// A column-major matrix of a given row count over a Vec1, as YH(i,j) and PMAT(i,j) are stored.
template <class T>
class Mat1 {
public:
    Mat1() = default;
    Mat1(Vec1<T> flat, int rows) : flat_(flat), rows_(rows), cols_(rows > 0 ? flat.size() / rows : 0) {}

    T& operator()(int i, int j) const {
        if (i < 1 || i > rows_ || j < 1 || j > cols_) boundsFault2(flat_.name(), i, j, rows_, cols_);
        return flat_.span()[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(rows_) +
                            static_cast<std::size_t>(i - 1)];
    }
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // The whole storage seen as one vector (YH1 beside YH).
    Vec1<T> flat() const { return flat_; }
    // Rows 1..count of column j.
    Vec1<T> column(int j, int count) const {
        if (j < 1 || j > cols_ || count > rows_) boundsFault2(flat_.name(), count, j, rows_, cols_);
        return flat_.sub(flat_.name(), (j - 1) * rows_ + 1, count);
    }

private:
    Vec1<T> flat_;
    int rows_ = 0;
    int cols_ = 0;
};

}  // namespace kivo::solver
