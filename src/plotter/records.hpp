// The shared records of the plotting program, all owned by one PlotState.
//
// The plotting program has its own namespace: several of its limits and routine names (MXCHAN,
// MAXTXT, GETCAL, PLOT) mean other things in the integration program. Fields start at the values
// their comments give (texts blank, others zero unless stated); resetPlotState() gives a test that
// state again. Records that only one routine family uses are added beside their routines.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "input/array.hpp"
#include "input/text.hpp"

namespace krt {

using kivo::Arr1;
using kivo::Arr2;
using kivo::Text;

// Program limits.
constexpr int MXDRUN = 40;   // data sources
constexpr int MAXCCH = 300;  // channels of one loaded calc or run
constexpr int MAXCHS = 50;   // channels used from one loaded calc or run
constexpr int MAXSET = 99;   // sets
constexpr int MAXTXT = 120;  // TEXT items
constexpr int MXCHAN = 400;  // plot channels
constexpr int MXDCHN = 120;  // source channels
constexpr int MAXDAT = 4000; // points of the plot data table
constexpr int MAXBUF = 2000; // point buffer of one curve (1998 points and an error bar)
constexpr int MXNICE = 18;   // nice mantissas of the axis rounding
constexpr int MXCHOICE = 10; // set choices on the command line

// Codes that stand for words in coordinates; stored values above DATA_THRESHOLD are data.
constexpr float DATA_THRESHOLD = -9.0E9F;
constexpr float UNDEF = -9.9E9F;     // open limit, unset range, missing error value
constexpr float CODE_MAX = -9.8E9F;  // upper limit of the axis of that coordinate
constexpr float CODE_MIN = -9.7E9F;  // lower limit of the axis of that coordinate
constexpr float CODE_MAXP = -9.81E9F;  // TEXT Y only: placed by the frame routine
constexpr float CODE_XMI = -9.1E9F;  // lower X limit
constexpr float CODE_YMI = -9.2E9F;  // lower Y limit
constexpr float CODE_XMA = -9.3E9F;  // upper X limit
constexpr float CODE_YMA = -9.4E9F;  // upper Y limit
constexpr float MISSING = 9.9999E9F; // a missing measured value

// A stored coordinate that is a value, not a code.
inline bool isData(float v) { return v > DATA_THRESHOLD; }

// The frame of the plot being drawn, shared by the main routine and the graph layer.
struct PlotFrame {
    float XHI = 0.0F, XLO = 0.0F, YHI = 0.0F, YLO = 0.0F;  // axis limits of the plot being drawn
    std::int16_t LTITLE = 0;   // trimmed length of PlotTitle (0 = no title while reading)
    std::int16_t LAB = 1;      // legend columns of the set
    std::int16_t NTXTSET = 0;  // TEXT items of the set being plotted
    std::int16_t NPLOT = 0;    // plots finished so far
    float SYMSIZ = 1.0F;       // marker size factor
    float TXTSIZ = 1.0F;       // text size factor
    float TITLEINCH = 1.5F;    // title's distance above the plot area, inches
    float HITXTINCH = 0.08F;   // high texts' distance above the plot area, inches
    std::int16_t DEVICE = 0;   // output device 1..7
    std::int16_t FONT = 0;     // 0 default, 1 simplex, 2 duplex
    std::int16_t THICK = 0;    // line thickness, 0 default
    std::int16_t XTIC = -9;    // X divisions: -9 automatic, 0 no axis
    std::int16_t YTIC = -9;    // Y divisions
};

// The specification reader's header values and global settings.
struct ReaderSettings {
    Text<60> XLABEL, YLABEL;    // header axis labels
    std::int16_t LXLABEL = 0;   // their lengths (0: not given)
    std::int16_t LYLABEL = 0;
    float XMIN = UNDEF, XMAX = UNDEF, YMIN = UNDEF, YMAX = UNDEF;  // header limits
    std::int16_t XDIG = -9;     // decimals of the axis numbers: -9 automatic, -1 whole numbers
    std::int16_t YDIG = -9;
    float YFAC = 1.0F;          // global factors
    float XFAC = 1.0F;
    std::int16_t ERRMODE = 0;   // 0 Y errors, 1 X errors, 2 X and Y half-widths
    bool YX = false;            // positions and inline data lines give Y before X
    bool XROUND = true;         // round the X axis range
    bool YROUND = true;         // round the Y axis range
    bool WARN = true;           // loaders write their warnings
    Text<60> YFUNCT;            // Y function name
    std::int16_t LYFUNCT = 0;   // its trimmed length
    bool FIRSTSET = false;      // the first set line is still to come
    bool TXTFULL = false;       // the TEXT limit has been reported
    // Data-block settings. The channel factors start as YFAC and XFAC at every inline channel;
    // OFFSET, ZERO and the layout keep their values across channels and sets.
    float CHYFAC = 1.0F;        // Y factor of the current inline channel
    float CHXFAC = 1.0F;        // its X factor
    float OFFSET = 0.0F;        // added to the first value of a data line
    float ZERO = 0.0F;          // subtracted from the second value before its factor
    bool USEFMT = false;        // data lines are read with the layout FMTTEXT
    Text<60> FMTTEXT;
};

// Data sources named by "%" lines of the header.
struct DataSourceTable {
    Arr1<Text<8>, MXDRUN, "SRCID"> SRCID;
    Arr1<std::int16_t, MXDRUN, "SRCTYPE"> SRCTYPE;  // 1 calc data, 2 measured run
    Arr1<Text<40>, MXDRUN, "SRCFILE"> SRCFILE;
    Arr1<bool, MXDRUN, "SRCUSED"> SRCUSED;
    std::int16_t NSRC = 0;
};

// Sets: one plot each.
struct SetTable {
    Arr1<Text<60>, MAXSET, "SLABEL"> SLABEL;
    Arr1<Text<60>, MAXSET, "STITLE"> STITLE;
    Arr1<Text<60>, MAXSET, "SXLAB"> SXLAB;
    Arr1<Text<60>, MAXSET, "SYLAB"> SYLAB;
    Arr2<float, 4, MAXSET, "SLIM"> SLIM;  // XMIN, XMAX, YMIN, YMAX; UNDEF where open
    Arr1<std::int16_t, MAXSET, "SXDIG"> SXDIG;
    Arr1<std::int16_t, MAXSET, "SYDIG"> SYDIG;
    Arr1<std::int16_t, MAXSET, "SXTIC"> SXTIC;
    Arr1<std::int16_t, MAXSET, "SYTIC"> SYTIC;
    Arr1<std::int16_t, MAXSET, "SLAB"> SLAB;
    Arr1<std::int16_t, MAXSET, "SFCH"> SFCH;    // channel range
    Arr1<std::int16_t, MAXSET, "SLCH"> SLCH;
    Arr1<std::int16_t, MAXSET, "SFTXT"> SFTXT;  // TEXT range
    Arr1<std::int16_t, MAXSET, "SLTXT"> SLTXT;
    std::int16_t NSET = 1;  // set 1 exists from the start, with SFCH and SFTXT 1
    SetTable() {
        SFCH(1) = 1;
        SFTXT(1) = 1;
    }
};

// Free texts of the sets.
struct TextTable {
    Arr1<Text<60>, MAXTXT, "TXT"> TXT;
    Arr1<float, MAXTXT, "TXTX"> TXTX;  // data coordinates or marker codes
    Arr1<float, MAXTXT, "TXTY"> TXTY;
    Arr1<char, MAXTXT, "TXTJUST"> TXTJUST;  // never set by the reader: zero bytes, left-justified
    std::int16_t NTXT = 0;
};

// Plot channels: marker character and legend label.
struct ChannelTable {
    Arr1<unsigned char, MXCHAN, "SYM"> SYM;
    Arr1<Text<60>, MXCHAN, "CHLAB"> CHLAB;
};

// Channels of data sources that plot channels refer to; the loaders consume them.
struct SourceChannelTable {
    Arr1<std::int16_t, MXDCHN, "DSRC"> DSRC;  // data-source index
    Arr1<std::int16_t, MXDCHN, "DPCH"> DPCH;  // plot channel
    Arr1<float, MXDCHN, "DFAC"> DFAC;         // factor (1.0 unless given; -1 negates)
    Arr1<bool, MXDCHN, "DREL"> DREL;          // values relative to the channel's first value
    Arr1<Text<40>, MXDCHN, "DNAME"> DNAME;    // the channel's name in the source
    std::int16_t NDCHN = 0;
};

// The loaders' work area: one data record, the used channels and the channel names of the file
// being loaded.
struct CalcLoadArea {
    Arr1<float, MAXCCH, "VALUES"> VALUES;         // the values of one data record
    Arr1<std::int16_t, MAXCHS, "USEDCH"> USEDCH;  // per used channel: its index in the file
    Arr1<std::int16_t, MAXCHS, "USEDPCH"> USEDPCH;  // and its plot channel
    Arr1<Text<16>, MAXCCH, "CNAMES"> CNAMES;      // the file's channel names
};

// Every point the program plots.
struct PlotDataTable {
    std::int16_t NDAT = 0;  // points in use
    std::int16_t NCH = 0;   // plot channels
    Arr1<std::int16_t, MXCHAN, "FIRST"> FIRST;  // -1: reference channel not (yet) loaded
    Arr1<std::int16_t, MXCHAN, "LAST"> LAST;    // for a channel not yet loaded: its source's index
    Arr2<float, MAXDAT, 4, "DATA"> DATA;        // X, Y, e1, e2 per point; the Y values contiguous
    bool T0FLAG = true;     // measured points before T0 are plotted
    bool TENDFLAG = true;   // measured points after TEND are plotted
};

// The main routine's point buffers of one curve. Behind its last point (at most MAXBUF - 2) the
// curve routine borrows two elements, and an error bar drawn there takes two more with its own
// two borrowed: room for all of them.
struct PointBuffers {
    Arr1<float, MAXBUF + 2, "XBUF"> XBUF;
    Arr1<float, MAXBUF + 2, "YBUF"> YBUF;
};

// The mantissas an automatic axis limit is made of, ascending; fixed at build time.
struct NiceMantissaTable {
    Arr1<float, MXNICE, "NICE"> NICE;
    NiceMantissaTable() {
        constexpr float values[MXNICE] = {1.0F, 1.1F, 1.2F, 1.3F, 1.5F, 1.75F, 2.0F, 2.25F, 2.5F,
                                          2.75F, 3.0F, 3.5F, 4.0F, 5.0F, 6.0F, 7.0F, 8.0F, 10.0F};
        for (int k = 1; k <= MXNICE; ++k) NICE(k) = values[k - 1];
    }
};

// The graph layer's state, shared by the frame routine with its curves, the axes and the dashed
// lines: its tables, fixed at build time, and the working values of the plot being drawn.
struct GraphState {
    // Symbols 1..24: line styles, kit markers, and markers joined by a line. A symbol's style is
    // its index modulo 8 (8 for 0); the style picks the colour and the dash pattern.
    static constexpr std::string_view SYMCHR = "12345678ABCDEFGHabcdefgh";
    static constexpr int NSTYLE = 8;
    static constexpr std::array<std::int32_t, NSTYLE> MARKNO = {1, 2, 0, 5, 7, 4, 3, 9};    // kit markers of A..H
    static constexpr std::array<std::int32_t, NSTYLE> COLNO = {0, 10, 11, 12, 9, 5, 6, 7};  // colour per style
    // Dash and gap lengths (inches) per style: solid, dashes, dots, and their mixtures.
    static constexpr std::array<float, NSTYLE> DASH = {10.0F, 0.2F, 0.01F, 0.25F, 0.08F, 0.3F, 0.1F, 0.4F};
    static constexpr std::array<float, NSTYLE> GAP = {0.0F, 0.2F, 0.1F, 0.1F, 0.2F, 0.1F, 0.3F, 0.3F};

    float XSCALE = 0.0F, YSCALE = 0.0F;  // data units per inch
    float XDV = 0.0F, YDV = 0.0F;        // data value per axis division
    std::int16_t SAVXTIC = 0, SAVYTIC = 0;  // the frame's division counts as the set gave them
    std::int16_t NLEG = 0;               // legend entries of the plot so far
    // DASH88: the clip box in inches and whether the pen is down on the line being drawn.
    float CXLO = 0.0F, CXHI = 0.0F, CYLO = 0.0F, CYHI = 0.0F;
    bool PENDN = false;
};

// The main routine's command-line state, kept for the whole run.
struct CommandLine {
    Text<60> SPEC;              // the specification name as typed (the file read adds ".KRT")
    std::int16_t LSPEC = 0;     // its length
    Arr1<Text<3>, MXCHOICE, "CHOICE"> CHOICE;  // set choices: numbers, a number and "+", or "ALL"
    std::int16_t NCHOICE = 0;
    bool DIALOG = false;        // the sets are chosen in the dialogue
    Text<3> ANSWER;             // the answer being handled; it also is the suffix of the plot's file name
    std::int16_t LANSWER = 0;   // its length
    Text<80> PLTFILE;           // the plot's file name
};

struct PlotState {
    CommandLine cmd;
    PlotFrame frame;
    Text<60> title;  // PlotTitle
    ReaderSettings reader;
    DataSourceTable sources;
    SetTable sets;
    TextTable texts;
    ChannelTable channels;
    SourceChannelTable sourceChannels;
    PlotDataTable data;
    CalcLoadArea load;
    GraphState graph;
    PointBuffers buffers;
};

PlotState& state();
void resetPlotState();

}  // namespace krt
