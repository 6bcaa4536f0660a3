// The parsed form of a layout and the format control shared by writing and reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input/layout.hpp"

namespace kivo::fmt {

namespace detail {

// One field descriptor or control item of a layout.
struct Node {
    enum class Op : std::uint8_t {
        I,      // Iw or Iw.m
        F,      // Fw.d
        E,      // Ew.d or Ew.dEe
        G,      // Gw.d or Gw.dEe
        A,      // A or Aw
        L,      // Lw
        X,      // nX (count in w)
        T,      // Tn (column in w)
        Slash,  // '/'
        Colon,  // ':'
        Text,   // a quoted text
        Scale,  // kP (k in w)
        Group,  // a bracketed group
    };
    Op op = Op::X;
    int repeat = 1;
    int w = 0;   // width; X count; T column; scale factor; 0 for a bare A
    int d = 0;   // decimals (F, E, G)
    int e = 0;   // exponent digits (E, G); 0 = the standard exponent
    int m = -1;  // least digits of I; -1 = none
    std::string text;        // Text
    std::vector<Node> body;  // Group

    bool isData() const { return op <= Op::L; }
};

// The descriptor as it is written in a layout, for fault messages ("F7.2", "A", "I5.3").
std::string describe(const Node& n);

// The two sides of a transfer, driven by runLayout.
class Transfer {
public:
    virtual ~Transfer() = default;
    virtual bool itemsLeft() const = 0;
    // A data descriptor with an item left; false ends the transfer (a read failure).
    virtual bool data(const Node& n, int scale) = 0;
    virtual bool text(std::string_view s) = 0;
    virtual void skip(int n) = 0;
    virtual void tab(int column) = 0;
    // '/' or reversion; false ends the transfer (the input ended).
    virtual bool nextRecord() = 0;
    // The layout cannot serve the items (no data descriptor where items remain).
    virtual bool misuse(std::string_view why) = 0;
};

}  // namespace detail

class Layout {
public:
    std::string source;                // the text as given, for messages
    std::vector<detail::Node> top;     // the items at nesting level 1
    std::size_t reversion = 0;         // index in top where reversion resumes
    bool literal = false;              // written in the program (faults) or given at run time (errors)
};

namespace detail {

// Runs the layout's format control over the transfer: repeat counts, groups, ':' and the end of
// the items, reversion with a new record. False when the transfer ended it early.
bool runLayout(const Layout& layout, Transfer& t);

// A program literal, parsed on first use and kept; an invalid one is an internal fault.
const Layout& literalLayout(std::string_view text);

}  // namespace detail

}  // namespace kivo::fmt
