// GETTLM: loads the requested channels of one measured-run source, a TELMUSK run file, into the
// plot data table; MINUTS turns a DDHHMM clock time into minutes.
//
// A request is name;instrument;side. Several channels of the run that answer one request are
// told apart by their selection values (the smallest wins; a tie shows none of them); the
// pseudo-channel TEND marks the run's end with a vertical line. Every count and index the file
// gives is checked before anything is stored by it: a run file comes from another program.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "input/channels.hpp"
#include "input/parse.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "plotter/channel_roles.hpp"
#include "plotter/loaders.hpp"
#include "plotter/plotter.hpp"

namespace krt {

using kivo::StopText;
using loaders::int16At;
using loaders::trim;
namespace io = kivo::io;
namespace fmt = kivo::fmt;

namespace {

constexpr int MAXTLM = 400;     // times of one time channel
constexpr int MAXTCH = 40;      // time channels of a run
constexpr int MAXFLG = 4000;    // flag pairs of one data channel
constexpr int MAXENT = MAXCHS;  // entries: the requests, then the duplicates found for them
constexpr std::int16_t NO_NUMBER = -9999;  // an instrument or side word that is missing or no number
constexpr char FLAG_BAD = '?';             // a point flagged as not to be plotted

// Kept for the whole run.
struct LoaderState {
    bool firstCall = true;
    Text<60> runDir{".\\"};  // TLM= of MODELING.PRM
};

LoaderState& loader() {
    static LoaderState s;
    return s;
}

// The counts of record 1 that the loader uses.
struct RunParms {
    std::int16_t formatCode = 0;  // of record group 2
    std::int32_t start = 0;       // DDHHMM
    std::int32_t end = 0;         // DDHHMM, 0 = none
    std::int16_t NF = 0, NSIDES = 0, NT = 0, ND = 0, NP = 0, NI = 0;
};

// Field positions (from 1) in the 15 16-bit integers that open a channel parameter record.
constexpr int CP_INST = 2, CP_SIDE = 3, CP_TIMECH = 4, CP_NFLAG = 6, CP_SELECT = 8, CP_TIMEFORM = 14;
constexpr int CP_INTEGERS = 15;
constexpr int CP_REALS = 6;

struct ChannelParms {
    std::array<std::int16_t, CP_INTEGERS> i{};
    std::array<float, CP_REALS> r{};
    Text<8> name;
    std::int16_t at(int k) const { return i[static_cast<std::size_t>(k - 1)]; }
};

// A request, or a duplicate channel found for one.
struct Entry {
    Text<8> name;               // requests: the channel asked for
    std::int16_t inst = 0;      // requests: the instrument asked for (0 any)
    std::int16_t side = 0;      // requests: the side asked for
    loaders::ChannelFactor given;  // requests: the source channel's factor
    std::int16_t pch = 0;       // plot channel
    int request = 0;            // duplicates: the request they answer
    bool found = false;
    bool tie = false;           // two channels of the same selection value answer the request
    std::int16_t instIndex = 0; // the matched channel's instrument field
    std::int16_t instrument = 0;  // and its instrument number
    std::int16_t selection = 0;
};

// The run's times and the current data channel; static, as large as the limits.
struct WorkTables {
    kivo::Arr2<std::int32_t, MAXTLM, MAXTCH, "TLMTIME"> times;
    kivo::Arr1<std::int16_t, MAXTCH, "NTIMES"> ntimes;  // as the file gives them, also above MAXTLM
    kivo::Arr1<float, MAXTLM, "TLMVAL"> values;
    kivo::Arr1<char, MAXTLM, "TLMFLAG"> flags;
    kivo::Arr1<Entry, MAXENT, "TLMENTRY"> entries;
};

WorkTables& work() {
    static WorkTables w;
    return w;
}

// One call: the source, its entries and the file being read.
struct Load {
    int J = 0;
    std::string fileWord;  // FILE trimmed, for the messages
    std::string path;
    bool warn = true;
    float xfac = 1.0F, yfac = 1.0F;
    int nreq = 0;    // requests: entries 1..nreq
    int nent = 0;    // entries in use
    int lastDupChannel = 0;  // plot channels of duplicates lie beyond the specification's
    RunParms run;
    std::int32_t startMinute = 0;
};

// Reading failures end the load: their message names the file.
void readFailure(const Load& l, std::string_view text, std::string_view name = {}) {
    say(text, name);
    say("TELMUSK FILE = ", l.path);
}

// A count or an index of the file that the tables cannot take.
void cannotProcess(const Load& l, std::string_view text, std::int16_t value, std::string_view channel = {}) {
    say("TELMUSK run ", l.fileWord, " cannot be", " processed.");
    if (channel.empty()) {
        say(text, value);
    } else {
        say(text, value, ".  CHANNEL = ", channel);
    }
}

// ---- Requests ----

// Word k of the scanned request as a number: 0 for an empty word, NO_NUMBER for a missing word
// or one that does not read.
std::int16_t requestNumber(std::int16_t k, std::string_view text) {
    if (k > kivo::tokenTable().count) return NO_NUMBER;
    std::int16_t v = 0;
    bool bad = false;
    kivo::PARSI2(k, v, 0, bad, text);
    return bad ? NO_NUMBER : v;
}

// The source's channels as requests; false when there are none or too many (reported).
bool takeRequests(Load& l) {
    SourceChannelTable& sc = state().sourceChannels;
    WorkTables& w = work();
    l.nreq = 0;
    for (int k = 1; k <= sc.NDCHN; ++k) {
        if (sc.DSRC(k) != l.J) continue;
        sc.DSRC(k) = 0;
        if (l.nreq == MAXCHS) {
            say("Too many TELMUSK channels for run ", l.fileWord);
            say("INCREASE MAXCHS IN GETTLM");
            return false;
        }
        Entry& e = w.entries(++l.nreq);
        e = Entry{};
        const std::string_view dname = sc.DNAME(k).view();
        loaders::scanWords(3, dname, static_cast<std::int16_t>(dname.size()));
        std::int16_t n = 0;
        kivo::PARSE1(1, e.name, n, 8, dname);
        e.inst = requestNumber(2, dname);
        e.side = requestNumber(3, dname);
        e.given = {sc.DFAC(k), sc.DREL(k)};
        e.pch = sc.DPCH(k);
    }
    l.nent = l.nreq;
    if (l.nreq == 0 && l.warn) say("No references to run ", l.fileWord);
    return l.nreq > 0;
}

// A failed load leaves none of its channels with data; the points already stored stay unused.
void emptyChannels(const Load& l) {
    for (int r = 1; r <= l.nreq; ++r) state().data.FIRST(work().entries(r).pch) = 0;
}

// ---- The run file ----

bool readRunParms(RunParms& p) {
    std::int32_t skip4 = 0;
    std::int16_t skip2[6]{};
    Text<72> texts;
    std::array<float, 9> reals{};
    float skipReal = 0.0F;
    const std::span realSpan(reals);
    return io::record(chan::LOADFILE)
               .read(fmt::InList(skip4, p.formatCode, texts, p.start, skip2[0], p.end, skip2[1], skip2[2],
                                 realSpan, p.NF, p.NSIDES, p.NT, p.ND, p.NP, p.NI, skip2[3], skip2[4],
                                 skipReal, skip2[5])) == fmt::ReadStatus::Ok;
}

// The next record's bytes; false when there is none or it cannot be read.
bool rawRecord(std::vector<std::uint8_t>& bytes) {
    return io::record(chan::LOADFILE).readRaw(bytes) == fmt::ReadStatus::Ok;
}

// Record group 2 and record 3 hold nothing the plot needs; they are read past. False when the
// load cannot go on (reported).
bool skipRunTables(const Load& l) {
    const RunParms& p = l.run;
    std::vector<std::uint8_t> bytes;
    if (p.NF != 0) {
        // A file cut short here is no run file this loader can make sense of.
        const auto groupFault = [] { kivo::ioFault("read error in record group 2", chan::LOADFILE); };
        if (p.formatCode == 1) {
            if (!rawRecord(bytes) || bytes.size() < 12U * static_cast<unsigned>(p.NF)) groupFault();
        } else if (p.formatCode == 2) {
            for (int k = 1; k <= p.NF; ++k) {
                if (!rawRecord(bytes) || bytes.size() < 4) groupFault();
                const std::int16_t m = int16At(bytes, 2);
                if (m < 0) {
                    cannotProcess(l, "NEGATIVE COUNT IN RECORD GROUP 2 =", m);
                    return false;
                }
                if (bytes.size() < 4 + 8U * static_cast<unsigned>(m)) groupFault();
            }
        } else {
            say("Unrecognized format code = ", p.formatCode);
            say("TELMUSK FILE = ", l.path);
            return false;
        }
    }
    if (p.NP > 0 && (!rawRecord(bytes) || bytes.size() < 6U * static_cast<unsigned>(p.NP))) {
        readFailure(l, "ERROR IN READING RUN PARMS");
        return false;
    }
    return true;
}

// The NT time records: a count, then that many times, of which the first MAXTLM are kept.
bool readTimes(const Load& l) {
    WorkTables& w = work();
    std::vector<std::uint8_t> bytes;
    for (int k = 1; k <= l.run.NT; ++k) {
        if (!rawRecord(bytes) || bytes.size() < 2) {
            readFailure(l, "ERROR IN READING TIMES");
            return false;
        }
        const std::int16_t n = int16At(bytes, 0);
        if (n < 0) {
            cannotProcess(l, "NEGATIVE TIME COUNT IN TIME CHANNEL", static_cast<std::int16_t>(k));
            return false;
        }
        w.ntimes(k) = n;
        const std::span<std::int32_t> kept(&w.times(1, k), static_cast<std::size_t>(std::min<int>(n, MAXTLM)));
        if (io::RecordFile::decode(bytes, 2, fmt::InList(kept)) != fmt::ReadStatus::Ok) {
            readFailure(l, "ERROR IN READING TIMES");
            return false;
        }
    }
    return true;
}

enum class Channel { Ok, Failed };

// A data channel's parameters and, where it has times, its values and flags.
Channel readChannel(const Load& l, const Text<8>& lastName, ChannelParms& c, int& n) {
    WorkTables& w = work();
    const std::span integers(c.i);
    const std::span reals(c.r);
    if (io::record(chan::LOADFILE).read(fmt::InList(integers, reals, c.name)) != fmt::ReadStatus::Ok) {
        readFailure(l, "ERROR IN READING CHAN PARMS.  LAST CHANNEL =", lastName.view());
        return Channel::Failed;
    }
    const std::int16_t tc = c.at(CP_TIMECH);
    if (tc < 0 || tc > l.run.NT) {
        cannotProcess(l, "BAD TIME CHANNEL =", tc, c.name.view());
        return Channel::Failed;
    }
    n = tc == 0 ? 0 : w.ntimes(tc);
    if (n == 0) return Channel::Ok;
    if (n > MAXTLM) {
        cannotProcess(l, "INCREASE MAXTLM IN GETTLM TO ", static_cast<std::int16_t>(n));
        return Channel::Failed;
    }
    const std::span<float> values(w.values.data(), static_cast<std::size_t>(n));
    if (io::record(chan::LOADFILE).read(fmt::InList(values)) != fmt::ReadStatus::Ok) {
        readFailure(l, "ERROR IN READING CHAN DATA.  CHANNEL = ", c.name.view());
        return Channel::Failed;
    }
    for (int p = 1; p <= n; ++p) w.flags(p) = ' ';
    const std::int16_t nflag = c.at(CP_NFLAG);
    if (nflag == 0) return Channel::Ok;
    if (nflag < 0 || nflag > MAXFLG) {
        cannotProcess(l, "BAD FLAG COUNT =", nflag, c.name.view());
        return Channel::Failed;
    }
    std::vector<std::uint8_t> bytes;
    if (!rawRecord(bytes) || bytes.size() < 4U * static_cast<unsigned>(nflag)) {
        readFailure(l, "ERROR IN READING FLAG DATA.  CHANNEL = ", c.name.view());
        return Channel::Failed;
    }
    // A flag for a point the channel does not have flags nothing.
    for (int k = 0; k < nflag; ++k) {
        const std::int16_t p = int16At(bytes, 4U * static_cast<unsigned>(k));
        if (p >= 1 && p <= n) w.flags(p) = static_cast<char>(bytes[4U * static_cast<unsigned>(k) + 2]);
    }
    return Channel::Ok;
}

void appendPoint(float x, float y) {
    PlotDataTable& d = state().data;
    if (d.NDAT >= MAXDAT) inputStop("INCREASE MAXDAT", StopText::ErrorOutput);
    ++d.NDAT;
    d.DATA(d.NDAT, 1) = x;
    d.DATA(d.NDAT, 2) = y;
    d.DATA(d.NDAT, 3) = UNDEF;
    d.DATA(d.NDAT, 4) = UNDEF;
}

// The channel's points for entry e: flagged and missing values left out, clock times filtered
// by the run's start and end.
void storePoints(const Load& l, const Entry& e, loaders::ChannelFactor factor, const ChannelParms& c, int n) {
    WorkTables& w = work();
    PlotDataTable& d = state().data;
    const std::int16_t tc = c.at(CP_TIMECH);
    const std::int16_t form = c.at(CP_TIMEFORM);
    d.FIRST(e.pch) = static_cast<std::int16_t>(d.NDAT + 1);
    for (int p = 1; p <= n; ++p) {
        const float v = w.values(p);
        if (w.flags(p) == FLAG_BAD || v == MISSING) continue;
        const std::int32_t t = w.times(p, tc);
        float x = 0.0F;
        if (form == -1) {
            x = static_cast<float>(t) * 0.1F * l.xfac;
        } else if (form <= 0) {
            x = static_cast<float>(t) * l.xfac;
        } else {
            if (d.T0FLAG && t < l.run.start) continue;
            if (l.run.end != 0 && d.TENDFLAG && t > l.run.end) break;
            x = static_cast<float>(MINUTS(t) - l.startMinute) * l.xfac;
        }
        appendPoint(x, factor.scaled(v, l.yfac));
    }
    d.LAST(e.pch) = d.NDAT;
}

// Matches the data channel against every request; false when the load cannot go on (reported).
bool matchChannel(Load& l, const ChannelParms& c, int n) {
    WorkTables& w = work();
    const bool sided = l.run.NSIDES > 1;
    for (int r = 1; r <= l.nreq; ++r) {
        const Entry& q = w.entries(r);
        if (q.inst == NO_NUMBER || (sided && q.side == NO_NUMBER)) continue;
        if (q.name != c.name || (sided && q.side != c.at(CP_SIDE))) continue;
        int k = r;
        if (q.found) {
            if (l.nent == MAXENT) {
                say("Too many duplicate TELMUSK channels for run ", l.fileWord);
                inputStop("INCREASE MAXCHS IN GETTLM", StopText::ErrorOutput);
            }
            if (l.lastDupChannel == MXCHAN) {
                say("Can't add duplicate ", "channels in TELMUSK run ", l.fileWord);
                inputStop("INCREASE MXCHAN", StopText::ErrorOutput);
            }
            k = ++l.nent;
            Entry& dup = w.entries(k);
            dup = Entry{};
            dup.request = r;
            dup.pch = static_cast<std::int16_t>(++l.lastDupChannel);
        }
        Entry& e = w.entries(k);
        const std::int16_t inst = c.at(CP_INST);
        if (l.run.NI > 0 && (inst < 0 || inst > l.run.NI)) {
            cannotProcess(l, "BAD INSTRUMENT INDEX =", inst, c.name.view());
            return false;
        }
        e.found = true;
        e.instIndex = inst;
        e.instrument = inst;
        e.selection = c.at(CP_SELECT);
        // Each channel starts from the request's factor: a relative one from its own first value.
        storePoints(l, e, w.entries(r).given, c, n);
    }
    return true;
}

// The instrument records: each entry with an instrument index takes the number of its record.
bool readInstruments(const Load& l) {
    WorkTables& w = work();
    for (int k = 1; k <= l.run.NI; ++k) {
        std::int16_t number = 0;
        if (io::record(chan::LOADFILE).read(fmt::InList(number)) != fmt::ReadStatus::Ok) {
            readFailure(l, "ERROR IN READING INSTR DATA");
            return false;
        }
        for (int e = 1; e <= l.nent; ++e) {
            if (w.entries(e).found && w.entries(e).instIndex == k) w.entries(e).instrument = number;
        }
    }
    return true;
}

// A request for one instrument loses a channel of another.
void keepInstruments(const Load& l) {
    WorkTables& w = work();
    for (int r = 1; r <= l.nreq; ++r) {
        Entry& q = w.entries(r);
        if (q.inst == 0 || !q.found || q.instrument == q.inst) continue;
        state().data.FIRST(q.pch) = 0;
        q.found = false;
    }
}

// Each duplicate of the requested instrument against its request: the smaller selection value
// wins; an equal one leaves the request without data, until a smaller value comes.
void resolveDuplicates(const Load& l) {
    WorkTables& w = work();
    PlotDataTable& d = state().data;
    for (int k = l.nreq + 1; k <= l.nent; ++k) {
        const Entry& dup = w.entries(k);
        Entry& q = w.entries(dup.request);
        if (q.inst != 0 && dup.instrument != q.inst) continue;
        if (!q.found || dup.selection < q.selection) {
            d.FIRST(q.pch) = d.FIRST(dup.pch);
            d.LAST(q.pch) = d.LAST(dup.pch);
            q.selection = dup.selection;
            q.found = true;
            q.tie = false;
        } else if (dup.selection == q.selection) {
            d.FIRST(q.pch) = 0;
            q.tie = true;
        }
    }
    // The duplicates' plot channels were scratch: no set shows them.
    for (int k = l.nreq + 1; k <= l.nent; ++k) {
        d.FIRST(w.entries(k).pch) = 0;
        d.LAST(w.entries(k).pch) = 0;
    }
}

void report(const Load& l) {
    WorkTables& w = work();
    PlotDataTable& d = state().data;
    for (int r = 1; r <= l.nreq; ++r) {
        const Entry& q = w.entries(r);
        if (q.found && q.tie) {
            say("Duplicate ", q.name, " channels in TELMUSK run ", l.fileWord);
        } else if (q.found && d.LAST(q.pch) < d.FIRST(q.pch)) {
            d.FIRST(q.pch) = 0;
            if (l.warn) say("No data for ", q.name, ", instno ", q.inst, ", run ", l.fileWord);
        } else if (!q.found && q.name == "TEND" && l.run.end != 0) {
            // A vertical line at the run's end, from the bottom of the plot to its top.
            if (d.NDAT > MAXDAT - 2) inputStop("INCREASE MAXDAT", StopText::ErrorOutput);
            const float x = static_cast<float>(MINUTS(l.run.end) - l.startMinute) * l.xfac;
            d.FIRST(q.pch) = static_cast<std::int16_t>(d.NDAT + 1);
            appendPoint(x, CODE_MIN);
            appendPoint(x, CODE_MAX);
            d.LAST(q.pch) = d.NDAT;
        } else if (!q.found) {
            d.FIRST(q.pch) = 0;
            if (l.warn) {
                say("Not found:  Name = ", q.name, ", inst = ", q.inst, " side = ", q.side, ", run = ", l.fileWord);
            }
        }
    }
}

}  // namespace

std::int32_t MINUTS(std::int32_t T) {
    const std::int32_t D = T / 10000;
    const std::int32_t H = (T - 10000 * D) / 100;
    const std::int32_t M = T - 10000 * D - 100 * H;
    return 1440 * D + 60 * H + M;
}

void resetGettlm() { loader() = LoaderState{}; }

void GETTLM(int J, const Text<40>& file, bool warn, float xfac, float yfac) {
    KIVO_ROUTINE("GETTLM");
    if (file.at(1) == ' ') return;
    Load l;
    l.J = J;
    l.fileWord = file.trimmed();
    l.warn = warn;
    l.xfac = xfac;
    l.yfac = yfac;
    if (!takeRequests(l)) return;
    LoaderState& s = loader();
    if (s.firstCall) {
        loaders::readDirectoryKeys({{"TLM=", &s.runDir}});
        s.firstCall = false;
    }
    l.path = Text<60>(trim(s.runDir.view()) + l.fileWord + ".TLM").trimmed();
    if (!io::openRecord(chan::LOADFILE, l.path, io::RecordOpen::ReadExisting)) {
        say("File = ", l.path, " does not exist.");
        return;
    }
    // Every way out of the reading closes the file; a failure leaves the channels without data.
    const auto failed = [&l] {
        io::close(chan::LOADFILE);
        emptyChannels(l);
    };
    RunParms& p = l.run;
    if (!readRunParms(p)) {
        readFailure(l, "ERROR IN READING RUN PARMS");
        return failed();
    }
    for (const std::int16_t count : {p.NF, p.NT, p.ND, p.NP, p.NI}) {
        if (count < 0) {
            cannotProcess(l, "NEGATIVE COUNT IN RUN PARMS =", count);
            return failed();
        }
    }
    if (p.NT > MAXTCH) {
        cannotProcess(l, "INCREASE MAXTCH IN GETTLM TO ", p.NT);
        return failed();
    }
    l.startMinute = MINUTS(p.start);
    if (!skipRunTables(l) || !readTimes(l)) return failed();

    l.lastDupChannel = state().data.NCH;
    Text<8> lastName;
    for (int ch = 1; ch <= p.ND; ++ch) {
        ChannelParms c;
        int n = 0;
        if (readChannel(l, lastName, c, n) != Channel::Ok || !matchChannel(l, c, n)) return failed();
        lastName = c.name;
    }
    if (!readInstruments(l)) return failed();
    io::close(chan::LOADFILE);
    keepInstruments(l);
    resolveDuplicates(l);
    report(l);
}

}  // namespace krt
