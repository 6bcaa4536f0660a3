// The plot-specification reader: title, header keywords, data sources, sets, set keywords, TEXT
// items and the GFAC family. Channel lines and their data blocks are in specification_channels.cpp.
#include <cstdint>
#include <string>
#include <string_view>

#include "input/channels.hpp"
#include "input/parse.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "plotter/channel_roles.hpp"
#include "plotter/plotter.hpp"
#include "plotter/specification_private.hpp"

namespace krt {

using kivo::PARSE0;
using kivo::PARSE1;
using kivo::PARSE2;
using kivo::PARSEI;
using kivo::PARSER;
using kivo::StopText;

namespace spec {

namespace {

// More divisions than this make an axis of unreadable numbers; a larger count is lowered to it.
constexpr std::int16_t MAXTICKS = 50;

// Which axis setting a DIG/TIC/LAB value goes to.
enum class AxisSetting { XDIG, YDIG, XTIC, YTIC, LAB };

// The text from column `col` to the line's last non-blank column, as a number; it may be at most
// 16 characters long and nothing may follow the value.
bool realFrom(const Line& line, int col, float& value) {
    bool err = false;
    const float v = kivo::REALV(line.view().substr(static_cast<std::size_t>(col - 1)), line.lenTrim() - col + 1, err);
    if (!err) value = v;
    return !err;
}

bool intFrom(const Line& line, int col, std::int16_t& value) {
    bool err = false;
    const std::int16_t v = kivo::INTV(line.view().substr(static_cast<std::size_t>(col - 1)), line.lenTrim() - col + 1, err);
    if (!err) value = v;
    return !err;
}

bool intWord2(const Line& line, std::int16_t& value) {
    tokenise(2, line.view());
    std::int16_t v = 0;
    bool err = false;
    PARSEI(2, v, err, line.view());
    if (!err) value = v;
    return !err;
}

// Stores a DIG, TIC or LAB value; false when it is not acceptable. Digits below -1 other than the
// automatic -9 mean nothing to the axes and are taken as automatic; division counts below -1 other
// than -9 and legend columns below 1 (the legend divides by them) are refused.
bool setAxisValue(AxisSetting what, std::int16_t v, std::int16_t& target) {
    switch (what) {
        case AxisSetting::XDIG:
        case AxisSetting::YDIG: target = v < -1 ? std::int16_t{-9} : v; return true;
        case AxisSetting::XTIC:
        case AxisSetting::YTIC:
            if (v < -1 && v != -9) return false;
            target = v > MAXTICKS ? MAXTICKS : v;
            return true;
        case AxisSetting::LAB:
            if (v < 1) return false;
            target = v;
            return true;
    }
    return false;
}

PlotState& ps() { return state(); }

// ---- Header ----

void unrecognized(const Line& line) { say("Unrecognized option = ", line.trimmed()); }

// "#XL" or "#YL": the rest of the line from word 2; an empty rest is a blank label of length 1.
void axisLabel(const Line& line, Text<60>& label, std::int16_t& length) {
    tokenise(2, line.view());
    PARSE2(2, label, length, 60, line.view());
    if (length == 0) length = 1;
}

bool axisOption(const Line& line, AxisSetting what, std::int16_t& target) {
    std::int16_t v = 0;
    const int col = what == AxisSetting::LAB ? 5 : 6;
    return intFrom(line, col, v) && setAxisValue(what, v, target);
}

// SYMSIZ, TXTSIZ: word 2; 0 gives 1.
bool sizeOption(const Line& line, float& target) {
    float v = 0.0F;
    if (!realWord2(line, v)) return false;
    target = v == 0.0F ? 1.0F : v;
    return true;
}

bool factorOption(const Line& line, float& target) {
    float v = 0.0F;
    if (!realWord2(line, v) || v == 0.0F) return false;
    target = v;
    return true;
}

// A header keyword line; false when the keyword is unknown or its value is not acceptable.
bool headerKeyword(const Line& line) {
    PlotState& s = ps();
    ReaderSettings& r = s.reader;
    PlotFrame& f = s.frame;
    // The keyword is compared over its own length from column 2, so a longer word that begins
    // with a keyword takes its branch; the order of the tests matters (TITLE-INCHES before TITLE).
    const auto is = [&line](std::string_view key) { return line.sub(2, 1 + static_cast<int>(key.size())) == key; };
    if (is("XL")) {
        axisLabel(line, r.XLABEL, r.LXLABEL);
        return true;
    }
    if (is("YL")) {
        axisLabel(line, r.YLABEL, r.LYLABEL);
        return true;
    }
    if (is("TITLE-INCHES")) return realFrom(line, 14, f.TITLEINCH);
    if (is("HITXT-INCHES")) return realFrom(line, 14, f.HITXTINCH);
    if (is("TITLE")) {
        s.title.assign(line.sub(8, 67));
        f.LTITLE = static_cast<std::int16_t>(s.title.lenTrim());
        return true;
    }
    if (is("XMAX")) return realFrom(line, 6, r.XMAX);
    if (is("YMAX")) return realFrom(line, 6, r.YMAX);
    if (is("XMIN")) return realFrom(line, 6, r.XMIN);
    if (is("YMIN")) return realFrom(line, 6, r.YMIN);
    if (is("XDIG")) return axisOption(line, AxisSetting::XDIG, r.XDIG);
    if (is("YDIG")) return axisOption(line, AxisSetting::YDIG, r.YDIG);
    if (is("XTIC")) return axisOption(line, AxisSetting::XTIC, f.XTIC);
    if (is("YTIC")) return axisOption(line, AxisSetting::YTIC, f.YTIC);
    if (is("LAB")) return axisOption(line, AxisSetting::LAB, f.LAB);
    if (is("SYMSIZ")) return sizeOption(line, f.SYMSIZ);
    if (is("TXTSIZ")) return sizeOption(line, f.TXTSIZ);
    if (is("YFUNCT")) {
        tokenise(2, line.view());
        PARSE2(2, r.YFUNCT, r.LYFUNCT, 60, line.view());
        return true;
    }
    if (is("YFAC")) return factorOption(line, r.YFAC);
    if (is("XFAC")) return factorOption(line, r.XFAC);
    const auto flag = [](auto& target, auto value) {
        target = value;
        return true;
    };
    if (is("YX ")) return flag(r.YX, true);
    if (is("YERR")) return flag(r.ERRMODE, std::int16_t{0});
    if (is("XERR")) return flag(r.ERRMODE, std::int16_t{1});
    if (is("XYERR")) return flag(r.ERRMODE, std::int16_t{2});
    if (is("NOXLIM")) return flag(r.XROUND, false);
    if (is("NOYLIM")) return flag(r.YROUND, false);
    if (is("NOXYLIM")) {
        r.XROUND = false;
        return flag(r.YROUND, false);
    }
    if (is("USE T<T0")) return flag(s.data.T0FLAG, false);
    if (is("USE T>TEND")) return flag(s.data.TENDFLAG, false);
    if (is("NOWARN")) return flag(r.WARN, false);
    return false;
}

// "%" line: id, type and file word of a data source.
void dataSource(const Line& line) {
    DataSourceTable& d = ps().sources;
    if (d.NSRC == MXDRUN) inputStop("INCREASE MXDRUN", StopText::ErrorOutput);
    const std::string_view text = line.sub(2, 80);
    tokenise(3, text);
    Text<8> id;
    Text<80> type;
    Text<40> file;
    std::int16_t nid = 0;
    std::int16_t ntype = 0;
    std::int16_t nfile = 0;
    PARSE1(1, id, nid, 8, text);
    PARSE1(2, type, ntype, 80, text);
    PARSE1(3, file, nfile, 40, text);
    if (nid == 0) {
        unrecognized(line);
        return;
    }
    std::int16_t code = 0;
    if (type.sub(1, 4) == "CALC") code = 1;
    if (type.sub(1, 4) == "TELM") code = 2;
    if (code == 0) {
        say("Unrecognized data type = ", type.trimmed(), " for %", id.trimmed());
        return;
    }
    if (nfile == 0) {
        say("No file id given for ", type.sub(1, 4), " ", id.trimmed());
        return;
    }
    ++d.NSRC;
    d.SRCID(d.NSRC) = id;
    d.SRCTYPE(d.NSRC) = code;
    d.SRCFILE(d.NSRC) = file;
    d.SRCUSED(d.NSRC) = false;
}

// ---- Sets ----

// The header's limits, digits, divisions and legend columns, which every new set starts from.
void headerValuesToSet(int n) {
    PlotState& s = ps();
    const ReaderSettings& r = s.reader;
    SetTable& t = s.sets;
    t.SLIM(1, n) = r.XMIN;
    t.SLIM(2, n) = r.XMAX;
    t.SLIM(3, n) = r.YMIN;
    t.SLIM(4, n) = r.YMAX;
    t.SXDIG(n) = r.XDIG;
    t.SYDIG(n) = r.YDIG;
    t.SXTIC(n) = s.frame.XTIC;
    t.SYTIC(n) = s.frame.YTIC;
    t.SLAB(n) = s.frame.LAB;
}

// The line that ends the header: set 1 takes the header values.
void endHeader() {
    PlotState& s = ps();
    const ReaderSettings& r = s.reader;
    SetTable& t = s.sets;
    t.SLABEL(1) = s.title;
    t.STITLE(1) = s.title;
    t.SYLAB(1) = r.YLABEL;
    t.SXLAB(1) = r.XLABEL;
    headerValuesToSet(1);
    s.reader.FIRSTSET = true;
}

Next setLine(const Line& line) {
    PlotState& s = ps();
    SetTable& t = s.sets;
    if (s.reader.FIRSTSET) {
        if (s.data.NCH > 0 || s.texts.NTXT > 0) {
            say("\"* (label)\" input out of place :", line.trimmed());
            inputStop({}, StopText::None);
        }
        s.reader.FIRSTSET = false;
    } else {
        if (t.NSET == MAXSET) {
            say("INCREASE MAXSET");
            // Before any channel there is no label to name; the limit message stands alone then.
            if (s.data.NCH > 0) say("Channels after ", s.channels.CHLAB(s.data.NCH).trimmed(), " ignored.");
            return Next::End;
        }
        t.SLCH(t.NSET) = s.data.NCH;
        t.SLTXT(t.NSET) = s.texts.NTXT;
        ++t.NSET;
        t.SFCH(t.NSET) = static_cast<std::int16_t>(s.data.NCH + 1);
        t.SFTXT(t.NSET) = static_cast<std::int16_t>(s.texts.NTXT + 1);
        headerValuesToSet(t.NSET);
    }
    const int n = t.NSET;
    const bool reference = line.at(2) == '-';
    if (reference) {
        const auto c = static_cast<unsigned char>(line.at(3));
        int j = 0;  // not a set: refused below
        if (c == ' ') j = n;
        if (c >= '0' && c <= '9') j = n - (c - '0');
        if (j > 0 && j < n) {
            t.SFCH(n) = t.SFCH(j);
        } else {
            say("Bad reference to previous set: ", line.trimmed());
        }
    }
    t.SLABEL(n).assign(reference ? line.sub(5, 64) : line.sub(3, 62));
    t.STITLE(n) = s.frame.LTITLE > 0 ? s.title : t.SLABEL(n);
    t.SYLAB(n) = s.reader.LYLABEL > 0 ? s.reader.YLABEL : t.SLABEL(n);
    t.SXLAB(n) = s.reader.LXLABEL > 0 ? s.reader.XLABEL : Text<60>();
    return Next::Read;
}

void badOption(const Line& line) { say("Bad option : ", line.trimmed()); }

// XMIN, XMAX, YMIN, YMAX of the current set, in the global factor of their axis.
void setLimit(const Line& line, int k) {
    float v = 0.0F;
    if (!realWord2(line, v)) {
        badOption(line);
        return;
    }
    const ReaderSettings& r = ps().reader;
    ps().sets.SLIM(k, ps().sets.NSET) = v * (k <= 2 ? r.XFAC : r.YFAC);
}

// XDIG, YDIG, XTIC, YTIC, LAB of the current set.
void setAxisKeyword(const Line& line) {
    SetTable& t = ps().sets;
    const int n = t.NSET;
    std::int16_t v = 0;
    bool ok = intWord2(line, v);
    if (ok) {
        const std::string_view key = line.sub(1, 4);
        if (key == "XDIG") {
            ok = setAxisValue(AxisSetting::XDIG, v, t.SXDIG(n));
        } else if (key == "YDIG") {
            ok = setAxisValue(AxisSetting::YDIG, v, t.SYDIG(n));
        } else if (key == "XTIC") {
            ok = setAxisValue(AxisSetting::XTIC, v, t.SXTIC(n));
        } else if (key == "YTIC") {
            ok = setAxisValue(AxisSetting::YTIC, v, t.SYTIC(n));
        } else if (line.sub(1, 3) == "LAB") {
            ok = setAxisValue(AxisSetting::LAB, v, t.SLAB(n));
        } else {
            ok = false;
        }
    }
    if (!ok) badOption(line);
}

// A TEXT position word: a real, or one of the position words allowed for that coordinate.
bool textPosition(std::int16_t k, std::string_view text, bool isY, float& value) {
    bool err = false;
    PARSER(k, value, err, text);
    if (!err) return true;
    Text<4> word;
    std::int16_t n = 0;
    PARSE1(k, word, n, 4, text);
    if (word == "MAX ") value = CODE_MAX;
    else if (word == "MIN ") value = CODE_MIN;
    else if (isY && word == "MAX+") value = CODE_MAXP;
    else return false;
    return true;
}

// "TEXT " line and its position line.
Next textItem(const Line& line) {
    PlotState& s = ps();
    TextTable& t = s.texts;
    Line position;
    if (t.NTXT == MAXTXT) {
        if (!s.reader.TXTFULL) {
            say("Input ignored: ", line.trimmed());
            say("INCREASE MAXTXT");
            s.reader.TXTFULL = true;
        }
        return nextLine(position) ? Next::Read : Next::End;
    }
    if (!nextLine(position)) return Next::End;
    tokenise(2, position.view());
    const std::int16_t kx = s.reader.YX ? 2 : 1;
    const std::int16_t ky = s.reader.YX ? 1 : 2;
    float x = 0.0F;
    float y = 0.0F;
    if (!textPosition(kx, position.view(), false, x) || !textPosition(ky, position.view(), true, y)) return Next::Read;
    ++t.NTXT;
    t.TXT(t.NTXT).assign(line.sub(6, 65));
    t.TXTX(t.NTXT) = x;
    t.TXTY(t.NTXT) = y;
    return Next::Read;
}

void globalFactors(const Line& line) {
    ReaderSettings& r = ps().reader;
    float v = 0.0F;
    if (!realWord2(line, v) || v == 0.0F) {
        say("Bad GFAC input: ", line.trimmed());
        return;
    }
    if (line.sub(1, 5) == "GFACS") {
        r.YFAC = v;
        r.XFAC = v;
    } else if (line.sub(1, 5) == "GFACX") {
        r.XFAC = v;
    } else {
        r.YFAC = v;
    }
}

// One line in the set state; `fromSetLine` skips the tests before the set-line test, for the
// line that ended a data block.
Next setStateLine(Line& line, bool fromSetLine) {
    const char c1 = line.at(1);
    if (!fromSetLine) {
        if (c1 == '!' || c1 == ' ') return Next::Read;
        if (isSkipLine(line)) return skipLine(line) ? Next::Read : Next::End;
        if (c1 == '#') {
            say("#(option) input out of place: ", line.trimmed());
            inputStop({}, StopText::None);
        }
    }
    if (c1 == '*') return setLine(line);
    if (line.sub(1, 7) == "YLABEL ") {
        ps().sets.SYLAB(ps().sets.NSET).assign(line.sub(8, 67));
        return Next::Read;
    }
    if (line.sub(1, 7) == "XLABEL ") {
        ps().sets.SXLAB(ps().sets.NSET).assign(line.sub(8, 67));
        return Next::Read;
    }
    if (line.sub(1, 6) == "TITLE ") {
        ps().sets.STITLE(ps().sets.NSET).assign(line.sub(7, 66));
        return Next::Read;
    }
    constexpr std::string_view limits[] = {"XMIN", "XMAX", "YMIN", "YMAX"};
    for (int k = 1; k <= 4; ++k) {
        if (line.sub(1, 4) == limits[k - 1]) {
            setLimit(line, k);
            return Next::Read;
        }
    }
    if (line.sub(2, 4) == "DIG" || line.sub(2, 4) == "TIC" || line.sub(1, 3) == "LAB") {
        setAxisKeyword(line);
        return Next::Read;
    }
    if (line.sub(1, 5) == "TEXT ") return textItem(line);
    if (line.sub(1, 4) == "GFAC") {
        globalFactors(line);
        return Next::Read;
    }
    return channelLine(line);
}

enum class State { FirstLine, Header, Sets };

}  // namespace

bool nextLine(Line& line) {
    std::string record;
    if (kivo::io::text(chan::SPECIFICATION).readRecord(record) != kivo::fmt::ReadStatus::Ok) return false;
    line.assign(record);
    return true;
}

void tokenise(std::int16_t n, std::string_view text) {
    auto len = static_cast<std::int16_t>(text.size());
    PARSE0(n, text, len);
}

bool isSkipLine(const Line& line) { return line.sub(1, 5) == "#SKIP"; }

bool skipLine(const Line& line) {
    std::int16_t status = 0;
    SKIPREC(chan::SPECIFICATION, line.at(7), status);
    return status == 0;
}

bool realWord2(const Line& line, float& value) {
    tokenise(2, line.view());
    float v = 0.0F;
    bool err = false;
    PARSER(2, v, err, line.view());
    if (!err) value = v;
    return !err;
}

}  // namespace spec

void readSpecification() {
    KIVO_ROUTINE("KRT");
    using namespace spec;
    PlotState& s = state();
    State st = State::FirstLine;
    Line line;
    bool pending = false;     // the line in hand is handled again in the state reached
    bool fromSetLine = false; // ... starting at the set-line test
    for (;;) {
        if (!pending && !nextLine(line)) break;
        pending = false;
        const char c1 = line.at(1);
        if (st == State::FirstLine) {
            if (c1 == '!') continue;
            if (isSkipLine(line)) {
                if (!skipLine(line)) break;
                continue;
            }
            st = State::Header;
            if (c1 == '#' || c1 == '%' || c1 == '*') {
                pending = true;
            } else {
                s.title.assign(line.sub(1, 60));
                s.frame.LTITLE = static_cast<std::int16_t>(s.title.lenTrim());
            }
            continue;
        }
        if (st == State::Header) {
            if (c1 == '!' || c1 == ' ') continue;
            if (isSkipLine(line)) {
                if (!skipLine(line)) break;
                continue;
            }
            if (c1 == '#') {
                if (!headerKeyword(line)) unrecognized(line);
                continue;
            }
            if (c1 == '%') {
                dataSource(line);
                continue;
            }
            endHeader();
            st = State::Sets;
        }
        const Next next = setStateLine(line, fromSetLine);
        fromSetLine = false;
        if (next == Next::End) break;
        if (next == Next::Rehandle) pending = fromSetLine = true;
    }
    // The last set ends with the reading, as each earlier one ends at the next set line.
    s.sets.SLCH(s.sets.NSET) = s.data.NCH;
    s.sets.SLTXT(s.sets.NSET) = s.texts.NTXT;
    kivo::io::close(chan::SPECIFICATION);
}

}  // namespace krt
