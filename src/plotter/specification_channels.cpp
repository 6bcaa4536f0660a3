// Channel lines of the specification: references to data-source channels, inline channels with
// their data blocks, legend-only entries and "$" markers.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "input/layout.hpp"
#include "input/parse.hpp"
#include "input/stop.hpp"
#include "plotter/plotter.hpp"
#include "plotter/specification_private.hpp"

namespace krt::spec {

using kivo::PARSE1;
using kivo::PARSE2;
using kivo::PARSER;
using kivo::StopText;

namespace {

PlotState& ps() { return state(); }

bool realWord(std::int16_t k, std::string_view text, float& value) {
    bool err = false;
    PARSER(k, value, err, text);
    return !err;
}

// ---- Reference lines ----

void referenceLine(const Line& line) {
    PlotState& s = ps();
    SourceChannelTable& sc = s.sourceChannels;
    const int ch = s.data.NCH;
    if (sc.NDCHN == MXDCHN) inputStop("INCREASE MXDCHN", StopText::ErrorOutput);
    const std::string_view text = line.sub(4, 79);
    tokenise(5, text);
    Text<8> id;
    std::int16_t n = 0;
    PARSE1(1, id, n, 8, text);
    int src = 0;
    for (int i = 1; n > 0 && i <= s.sources.NSRC && src == 0; ++i) {
        if (s.sources.SRCID(i) == id) src = i;
    }
    if (src == 0) {
        // The channel stays counted, without data: it is never drawn.
        say("Unrecognized \"%label\": ", line.trimmed());
        return;
    }
    const int k = ++sc.NDCHN;
    s.sources.SRCUSED(src) = true;
    sc.DSRC(k) = static_cast<std::int16_t>(src);
    sc.DPCH(k) = static_cast<std::int16_t>(ch);
    PARSE1(2, sc.DNAME(k), n, 40, text);
    Text<60> label;
    PARSE2(3, label, n, 60, text);
    sc.DFAC(k) = 1.0F;
    sc.DREL(k) = false;
    if (label.startsWith("#FAC")) {
        float f = 0.0F;
        if (realWord(4, text, f) && f != 0.0F) sc.DFAC(k) = f;
        PARSE2(5, label, n, 60, text);
    } else if (label.startsWith("#REL")) {
        sc.DREL(k) = true;
        PARSE2(4, label, n, 60, text);
    }
    s.channels.SYM(ch) = static_cast<unsigned char>(line.at(1));
    s.channels.CHLAB(ch) = label;
    s.data.FIRST(ch) = -1;
    s.data.LAST(ch) = static_cast<std::int16_t>(src);
}

// ---- Data blocks ----

enum class DataLine { Done, EndBlock, EndBlockAtStar };

void storePoint(float x, float y, float e1, float e2) {
    PlotDataTable& d = ps().data;
    if (d.NDAT == MAXDAT) {
        say("INCREASE MAXDAT");
        inputStop({}, StopText::None);
    }
    ++d.NDAT;
    d.DATA(d.NDAT, 1) = x;
    d.DATA(d.NDAT, 2) = y;
    d.DATA(d.NDAT, 3) = e1;
    d.DATA(d.NDAT, 4) = e2;
}

// FAC, FACS, FACX, XFAC: the factors of the channel being read.
void channelFactors(const Line& line) {
    ReaderSettings& r = ps().reader;
    float v = 0.0F;
    const std::string_view key = line.sub(1, 4);
    if (!realWord2(line, v) || v == 0.0F) {
        say("Bad FAC input: ", line.trimmed());
        r.CHYFAC = r.YFAC;
        r.CHXFAC = r.XFAC;
    } else if (key == "FACS") {
        r.CHYFAC = v;
        r.CHXFAC = v;
    } else if (key == "FACX" || key == "XFAC") {
        r.CHXFAC = v;
        r.CHYFAC = r.YFAC;
    } else {
        r.CHYFAC = v;
        r.CHXFAC = r.XFAC;
    }
}

// A data-block keyword line; false for a data line.
bool blockKeyword(const Line& line) {
    ReaderSettings& r = ps().reader;
    if (line.sub(1, 3) == "FAC" || line.sub(1, 4) == "XFAC") {
        channelFactors(line);
    } else if (line.sub(1, 6) == "OFFSET") {
        if (!realWord2(line, r.OFFSET)) say("Bad OFFSET input: ", line.trimmed());
    } else if (line.sub(1, 5) == "ZERO ") {
        if (!realWord2(line, r.ZERO)) say("Bad ZERO input: ", line.trimmed());
    } else if (line.sub(1, 4) == "FMT=") {
        r.USEFMT = true;
        r.FMTTEXT.assign(line.sub(5, 64));
    } else if (line.sub(1, 5) == "NOFMT") {
        r.USEFMT = false;
    } else {
        return false;
    }
    return true;
}

// Two values read with the layout in force; a layout that is not valid or a line it cannot read
// adds nothing.
DataLine layoutLine(const Line& line) {
    if (line.at(1) == '*') return DataLine::EndBlockAtStar;
    if (line.at(1) == '.' && line.at(2) == ' ') return DataLine::EndBlock;
    const ReaderSettings& r = ps().reader;
    const auto layout = kivo::fmt::parseLayout(r.FMTTEXT.view(), nullptr);
    float a = 0.0F;
    float b = 0.0F;
    if (!layout || kivo::fmt::readLine(*layout, line.view(), kivo::fmt::InList(a, b)) != kivo::fmt::ReadStatus::Ok)
        return DataLine::Done;
    // The factors go by the position on the line, whichever coordinate it gives.
    const float first = a * r.CHXFAC + r.OFFSET;
    const float second = b * r.CHYFAC;
    if (r.YX) {
        storePoint(second, first, UNDEF, UNDEF);
    } else {
        storePoint(first, second, UNDEF, UNDEF);
    }
    return DataLine::Done;
}

enum class Value { Real, Code, Other };

// A value of a free data line: a real, or a marker word (its first 3 characters) as its code.
Value valueWord(std::int16_t k, std::string_view text, float& v) {
    if (realWord(k, text, v)) return Value::Real;
    struct Marker {
        const char* word;
        float code;
    };
    static constexpr Marker markers[] = {{"MAX", CODE_MAX}, {"MIN", CODE_MIN}, {"XMI", CODE_XMI},
                                         {"XMA", CODE_XMA}, {"YMI", CODE_YMI}, {"YMA", CODE_YMA}};
    Text<3> word;
    std::int16_t n = 0;
    PARSE1(k, word, n, 3, text);
    for (const Marker& m : markers) {
        if (word == m.word) {
            v = m.code;
            return Value::Code;
        }
    }
    return Value::Other;
}

// The error values of a free data line from its words 3 and 4, by the error mode. A value given
// alone and both values of mode 2 are half-widths, which only their factor scales; two values in
// modes 0 and 1 are the ends of the bar, positions that ZERO and OFFSET move as they move points.
void errorValues(std::string_view text, float x, float y, float& e1, float& e2) {
    const ReaderSettings& r = ps().reader;
    float u = 0.0F;
    float t = 0.0F;
    const bool has3 = realWord(3, text, u);
    const bool has4 = realWord(4, text, t);
    e1 = UNDEF;
    e2 = UNDEF;
    if (r.ERRMODE == 2) {
        if (has3) e1 = u * r.CHXFAC;
        if (has4) e2 = t * r.CHYFAC;
        return;
    }
    if (!has3) return;
    const bool yErrors = r.ERRMODE == 0;
    if (!has4) {
        const float half = std::fabs(u * (yErrors ? r.CHYFAC : r.CHXFAC));
        const float centre = yErrors ? y : x;
        e1 = centre - half;
        e2 = centre + half;
        return;
    }
    const float a = yErrors ? (u - r.ZERO) * r.CHYFAC : u * r.CHXFAC + r.OFFSET;
    const float b = yErrors ? (t - r.ZERO) * r.CHYFAC : t * r.CHXFAC + r.OFFSET;
    e1 = std::min(a, b);
    e2 = std::max(a, b);
}

DataLine freeLine(const Line& line) {
    const ReaderSettings& r = ps().reader;
    const std::string_view text = line.view();
    tokenise(4, text);
    Text<1> lead;
    std::int16_t n = 0;
    PARSE1(1, lead, n, 1, text);
    if (n == 0) return DataLine::EndBlock;
    if (lead.at(1) == '*') return DataLine::EndBlockAtStar;
    float v1 = 0.0F;
    float v2 = 0.0F;
    const Value w1 = valueWord(1, text, v1);
    if (w1 == Value::Other) return DataLine::Done;
    const Value w2 = valueWord(2, text, v2);
    if (w2 == Value::Other) return DataLine::Done;
    const float first = w1 == Value::Real ? v1 * r.CHXFAC + r.OFFSET : v1;
    const float second = w2 == Value::Real ? (v2 - r.ZERO) * r.CHYFAC : v2;
    const float x = r.YX ? second : first;
    const float y = r.YX ? first : second;
    float e1 = UNDEF;
    float e2 = UNDEF;
    if (w2 == Value::Real) errorValues(text, x, y, e1, e2);
    storePoint(x, y, e1, e2);
    return DataLine::Done;
}

// The data block of inline channel ch, up to its ending line.
Next dataBlock(Line& line, int ch) {
    Next next = Next::Read;
    for (;;) {
        if (!nextLine(line)) {
            next = Next::End;
            break;
        }
        if (line.at(1) == '!') continue;
        if (isSkipLine(line)) {
            if (!skipLine(line)) {
                next = Next::End;
                break;
            }
            continue;
        }
        if (blockKeyword(line)) continue;
        const DataLine d = ps().reader.USEFMT ? layoutLine(line) : freeLine(line);
        if (d == DataLine::Done) continue;
        if (d == DataLine::EndBlockAtStar) next = Next::Rehandle;
        break;
    }
    ps().data.LAST(ch) = ps().data.NDAT;
    return next;
}

Next inlineChannel(Line& line) {
    PlotState& s = ps();
    const int ch = s.data.NCH;
    s.data.FIRST(ch) = static_cast<std::int16_t>(s.data.NDAT + 1);
    s.channels.SYM(ch) = static_cast<unsigned char>(line.at(1));
    Text<60> label(line.sub(3, 62));
    if (label.at(1) == '+') {
        // A legend entry without points; "+ " keeps its plus sign, so that the row stays blank.
        if (label.at(2) != ' ') label = Text<60>(label.sub(2, 60));
        s.channels.CHLAB(ch) = label;
        s.data.LAST(ch) = s.data.NDAT;
        return Next::Read;
    }
    s.channels.CHLAB(ch) = label;
    s.reader.CHYFAC = s.reader.YFAC;
    s.reader.CHXFAC = s.reader.XFAC;
    return dataBlock(line, ch);
}

}  // namespace

Next channelLine(Line& line) {
    PlotDataTable& d = ps().data;
    if (d.NCH == MXCHAN) {
        say("INCREASE MXCHAN");
        inputStop({}, StopText::None);
    }
    if (line.at(1) == '$') {
        // The marker of column 2 is drawn as that character itself: its code moves up by 128.
        // Only a printable character can be shifted so; any other makes no channel.
        const auto c = static_cast<unsigned char>(line.at(2));
        if (c < 32 || c > 126) {
            say("Unrecognized option = ", line.trimmed());
            return Next::Read;
        }
        Line shifted;
        shifted.at(1) = static_cast<char>(c + 128);
        shifted.setSub(2, 79, line.sub(3, 80));
        line = shifted;
    }
    ++d.NCH;
    if (line.at(3) == '%') {
        referenceLine(line);
        return Next::Read;
    }
    return inlineChannel(line);
}

}  // namespace krt::spec
