// The layout engine: text lines written and read through Fortran-style field descriptors.
//
// A layout is written as the listings give it, with or without its outer brackets:
//   format("(/,' CALC NO.',I5,' STORED.')", OutList(calcNo))
// Supported: In, Fw.d, Ew.d, Gw.d, kP, An/A, Ln, nX, Tn, '/', ':', quoted texts, repeat counts,
// bracketed groups, and reversion to the last bracketed group when items remain.
// Free-format output (a line written without a layout) lives beside it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "input/text.hpp"

namespace kivo::fmt {

// One value to write. Texts are held by view: the list must not outlive the values it was built from.
struct OutItem {
    enum class Kind : std::uint8_t { I16, I32, R4, R8, Flag, Chars };
    Kind kind = Kind::I32;
    std::int32_t i = 0;
    float r = 0.0F;
    double d = 0.0;
    bool flag = false;
    std::string_view chars;
};

// The values of one write, in order. Ranges (spans, array slices) contribute each element.
// A 16-bit integer is int16_t, a 32-bit one int; mind promotion: n + 1 of an int16_t is an int.
class OutList {
public:
    OutList() = default;
    template <class... A>
    explicit OutList(const A&... a) {
        items_.reserve((count(a) + ... + 0));
        (add(a), ...);
    }

    void add(std::int16_t v) { items_.push_back({OutItem::Kind::I16, v, 0.0F, 0.0, false, {}}); }
    void add(std::int32_t v) { items_.push_back({OutItem::Kind::I32, v, 0.0F, 0.0, false, {}}); }
    void add(float v) { items_.push_back({OutItem::Kind::R4, 0, v, 0.0, false, {}}); }
    void add(double v) { items_.push_back({OutItem::Kind::R8, 0, 0.0F, v, false, {}}); }
    void add(bool v) { items_.push_back({OutItem::Kind::Flag, 0, 0.0F, 0.0, v, {}}); }
    void add(std::string_view v) { items_.push_back({OutItem::Kind::Chars, 0, 0.0F, 0.0, false, v}); }
    void add(const char* v) { add(std::string_view(v)); }
    void add(const std::string& v) { add(std::string_view(v)); }
    template <int N>
    void add(const Text<N>& v) {
        add(v.view());
    }
    template <class R>
        requires(std::ranges::input_range<R> && !std::is_convertible_v<const R&, std::string_view>)
    void add(const R& range) {
        if constexpr (std::ranges::sized_range<const R>) items_.reserve(items_.size() + std::ranges::size(range));
        for (const auto& e : range) add(e);
    }

    const std::vector<OutItem>& items() const { return items_; }

private:
    // How many items a value contributes, as far as is known before adding it.
    template <class V>
    static std::size_t count(const V& v) {
        if constexpr (std::ranges::sized_range<const V> && !std::is_convertible_v<const V&, std::string_view>) {
            return std::ranges::size(v);
        } else {
            return 1;
        }
    }

    std::vector<OutItem> items_;
};

// One variable to read into. Texts take their full width (a Text<N> or a std::string of set size).
struct InRef {
    enum class Kind : std::uint8_t { I16, I32, R4, R8, Flag, Chars };
    Kind kind = Kind::I32;
    void* p = nullptr;
    int len = 0;  // Chars only: the variable's width
};

class InList {
public:
    InList() = default;
    template <class... A>
    explicit InList(A&... a) {
        (add(a), ...);
    }

    void add(std::int16_t& v) { refs_.push_back({InRef::Kind::I16, &v, 0}); }
    void add(std::int32_t& v) { refs_.push_back({InRef::Kind::I32, &v, 0}); }
    void add(float& v) { refs_.push_back({InRef::Kind::R4, &v, 0}); }
    void add(double& v) { refs_.push_back({InRef::Kind::R8, &v, 0}); }
    void add(bool& v) { refs_.push_back({InRef::Kind::Flag, &v, 0}); }
    void add(std::string& v) { refs_.push_back({InRef::Kind::Chars, v.data(), static_cast<int>(v.size())}); }
    template <int N>
    void add(Text<N>& v) {
        refs_.push_back({InRef::Kind::Chars, v.data(), N});
    }
    template <class T, std::size_t E>
    void add(std::span<T, E> s) {
        for (auto& e : s) add(e);
    }

    const std::vector<InRef>& refs() const { return refs_; }

private:
    std::vector<InRef> refs_;
};

class Layout;  // a parsed layout

// Parses a layout given at run time (for instance one read from a data file). Returns null and
// sets *error when the text is not a valid layout. Layouts written in the program are parsed on
// first use and cached; an invalid one there is an internal fault.
std::shared_ptr<const Layout> parseLayout(std::string_view text, std::string* error);

// Formats the items through the layout; one string per line written ('/' and reversion start lines).
std::vector<std::string> format(std::string_view layout, const OutList& items);
std::vector<std::string> format(const Layout& layout, const OutList& items);
// The same, each line handed to the sink as it is finished (the view lasts until the sink returns).
using LineSink = std::function<void(std::string_view line)>;
void formatTo(std::string_view layout, const OutList& items, const LineSink& sink);
void formatTo(const Layout& layout, const OutList& items, const LineSink& sink);

// Free-format output: I7 for 16-bit, I12 for 32-bit integers, G15.6 for reals, 25 columns with 15
// significant digits and a D exponent for doubles, L2 for flags, texts as they stand; a new line
// before an item that would pass column 80. The lines carry no carriage-control character.
std::vector<std::string> formatFree(const OutList& items);

enum class ReadStatus { Ok, End, Error };

// Supplies the next record (line, without its line end) of the file being read.
using LineSource = std::function<ReadStatus(std::string& line)>;

// Reads the variables through the layout; each READ starts a new record, '/' and reversion take
// further records from the source. End: the source ended before the first record or mid-read.
// Error: a field that does not read, or a layout given at run time that cannot serve the
// variables (a program literal that cannot is an internal fault).
ReadStatus read(std::string_view layout, const LineSource& next, const InList& vars);
ReadStatus read(const Layout& layout, const LineSource& next, const InList& vars);
// Reads from one given line (an internal read); a layout that needs a further record gives End.
ReadStatus readLine(std::string_view layout, std::string_view line, const InList& vars);
ReadStatus readLine(const Layout& layout, std::string_view line, const InList& vars);

}  // namespace kivo::fmt
