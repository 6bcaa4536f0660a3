// GETCAL: loads the channels of one calc data source of the specification into the plot data
// table, from a calc data file or an entry of a calc collection file, found by calc number, relative
// to CALC.PRM, or by run name through a calc list file.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "input/calc_names.hpp"
#include "input/channels.hpp"
#include "input/layout.hpp"
#include "input/parse.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "plotter/channel_roles.hpp"
#include "plotter/loaders.hpp"
#include "plotter/plotter.hpp"

namespace krt {

using kivo::PARSE0;
using kivo::PARSE1;
using kivo::PARSI4;
using kivo::StopText;
namespace io = kivo::io;
namespace fmt = kivo::fmt;
using loaders::int16At;
using loaders::trim;

namespace {

constexpr std::int32_t MAXCALCNO = 9999;
constexpr std::int32_t FOUND_IN_COLLECTION = 10000;  // calc number of a run found in a collection
constexpr float END_TIME = -1.0E10F;                 // a record with a time below this ends the data
constexpr int LABEL_BYTES = 96;                      // title and model name of a calc
constexpr int HEAD_BYTES = 8;                        // an entry's head in a collection file
constexpr int NAME_BYTES = 16;

// Kept for the whole run.
struct LoaderState {
    bool firstCall = true;
    Text<60> calcDir{".\\"};  // CAL= of MODELING.PRM
    Text<60> listDir{".\\"};  // EXT=
    Text<8> listName{"CALCS"};
};

LoaderState& loader() {
    static LoaderState s;
    return s;
}

// MODELING.PRM's keys of this loader.
void readDirectoryKeys() {
    LoaderState& s = loader();
    loaders::readDirectoryKeys({{"CAL=", &s.calcDir}, {"EXT=", &s.listDir}});
    s.firstCall = false;
}

// One call's request and what the calc list made of it.
struct Request {
    Text<40> file;             // the source's file word
    int length = 0;            // its trimmed length
    bool byNumber = false;     // a calc number, not a run name
    bool defaultList = false;  // the run is looked up in CALCS.EXT
    std::int32_t calcNo = 0;
    Text<60> currentDir;       // where the calc data file is
    bool inCollection = false; // the calc is an entry of a collection file
    Text<40> collection;       // that file (blank: the list's own)
    std::int32_t position = 0; // the entry's first byte, counted from 1
    std::string path;          // the file being read, for the messages
};

std::string_view fileWord(const Request& r) { return r.file.sub(1, r.length); }

void openFailure(const Request& r, bool warn, const std::string& path) {
    if (!warn) return;
    say("Error opening file = ", path, " for Calc ", fileWord(r));
    say("Calc file = ", path, "; Calc ID = ", fileWord(r));
}

void readFailure(const Request& r, const char* text) {
    say(text);
    say("Calc file = ", r.path, "; Calc ID = ", fileWord(r));
}

// The digits after a "#" as a calc number; false when they do not read or name no calc.
bool calcNumber(std::string_view digits, std::int32_t& n) {
    bool err = false;
    kivo::INTV4(n, digits, static_cast<int>(digits.size()), err);
    return !err && n >= -MAXCALCNO && n <= MAXCALCNO;
}

// ---- The calc list file ----

// The number on a run line: word 2, or, where the name fills all 8 columns, the first word after
// them, since a calc list line is written as (A8,I4) and a number from 1000 on follows the name
// without a blank.
bool runLineNumber(const Text<80>& line, bool fullName, std::int32_t& n, Text<16>& word) {
    const std::string_view text = fullName ? line.sub(9, 80) : line.view();
    const std::int16_t k = fullName ? 1 : 2;
    auto len = static_cast<std::int16_t>(text.size());
    PARSE0(k, text, len);
    std::int16_t wordLength = 0;
    PARSE1(k, word, wordLength, 16, text);
    bool err = false;
    PARSI4(k, n, err, text);
    return !err;
}

enum class ListResult { Found, NotFound, BadNumber };

// Reads the calc list file open on the loader's channel: what the last run line of the run says.

ListResult readCalcList(Request& r, const Text<8>& runName, int nameLength, Text<16>& badWord) {
    const LoaderState& s = loader();
    const int compared = nameLength < 8 ? nameLength + 1 : 8;
    const std::string_view key = runName.sub(1, compared);
    Text<60> pending = s.calcDir;
    bool collectionMode = false;
    Text<40> inForce;
    ListResult result = ListResult::NotFound;
    bool body = false;
    std::string record;
    while (io::text(chan::LOADFILE).readRecord(record) == fmt::ReadStatus::Ok) {
        const Text<80> line(record);
        if (!body) {
            body = line.at(1) == '.';
            continue;
        }
        if (line.sub(1, compared) == key) {
            std::int32_t n = 0;
            Text<16> word;
            const bool ok = runLineNumber(line, compared == 8, n, word);
            if (collectionMode) {
                if (!ok || n <= 0) continue;
                r.calcNo = FOUND_IN_COLLECTION;
                r.inCollection = true;
                r.collection = inForce;
                r.position = n;
                result = ListResult::Found;
            } else if (ok && (n < -MAXCALCNO || n > MAXCALCNO)) {
                r.inCollection = false;
                result = ListResult::BadNumber;
                badWord = word;
            } else {
                r.inCollection = false;
                r.calcNo = ok ? n : 0;
                if (ok) r.currentDir = pending;
                result = r.calcNo == 0 ? ListResult::NotFound : ListResult::Found;
            }
        } else if (line.startsWith("LOC=")) {
            if (line.at(5) == '*') {
                pending.assign(trim(s.calcDir.view()) + std::string(line.sub(6, 80)));
            } else {
                pending.assign(line.sub(5, 64));
            }
        } else if (line.startsWith("CDL=")) {
            collectionMode = true;
            inForce.assign(trim(line.sub(5, 80)) + ".CDL");
        } else if (line.startsWith("CDL ")) {
            collectionMode = true;
            inForce.clear();
        } else if (line.startsWith("NOCDL ")) {
            collectionMode = false;
        }
    }
    return result;
}

// ---- The calc's header ----

enum class Header { Ok, HeadError, LabelError, NamesError, TooMany };

// The channel count and the names from byte `at` of bytes on; a negative count is no count.
Header takeNames(const std::vector<std::uint8_t>& bytes, std::size_t at, std::int16_t count, std::int16_t& nch) {
    if (count < 0) return Header::NamesError;
    if (count > MAXCCH) return Header::TooMany;
    if (bytes.size() - at < static_cast<std::size_t>(count) * NAME_BYTES) return Header::NamesError;
    fmt::InList names;
    names.add(state().load.CNAMES.slice(1, count));
    io::RecordFile::decode(bytes, at, names);
    nch = count;
    return Header::Ok;
}

Header calcFileHeader(std::int16_t& nch) {
    io::RecordFile& f = io::record(chan::LOADFILE);
    std::int16_t one = 0;
    std::int16_t number = 0;
    if (f.read(fmt::InList(one, number)) != fmt::ReadStatus::Ok) return Header::HeadError;
    Text<LABEL_BYTES> label;
    if (f.read(fmt::InList(label)) != fmt::ReadStatus::Ok) return Header::LabelError;
    std::vector<std::uint8_t> bytes;
    if (f.readRaw(bytes) != fmt::ReadStatus::Ok || bytes.size() < 2) return Header::NamesError;
    return takeNames(bytes, 2, int16At(bytes, 0), nch);
}

// All of bytes from the stream; false at the end of the file.
bool readAll(io::ByteStream& f, std::span<std::uint8_t> bytes) { return f.read(bytes) == bytes.size(); }

// Positions in a collection file count from 1.
Header entryHeader(io::ByteStream& f, std::int32_t position, std::int16_t& nch) {
    std::vector<std::uint8_t> bytes(LABEL_BYTES);
    if (position < 1 || !f.seek(position - 1L) || !readAll(f, std::span(bytes.data(), HEAD_BYTES)))
        return Header::HeadError;
    if (!readAll(f, bytes)) return Header::LabelError;
    bytes.resize(2);
    if (!readAll(f, bytes)) return Header::NamesError;
    const std::int16_t n = int16At(bytes, 0);
    if (n < 0 || n > MAXCCH) return takeNames({}, 0, n, nch);
    bytes.resize(static_cast<std::size_t>(n) * NAME_BYTES);
    if (!readAll(f, bytes)) return Header::NamesError;
    return takeNames(bytes, 0, n, nch);
}

// ---- Loading ----

using UsedChannels = kivo::Arr1<loaders::ChannelFactor, MAXCHS, "USEDFAC">;

// Matches the source's channels to the calc's names; the count of used channels, or -1 when more
// than MAXCHS are asked for (reported).
int matchChannels(int J, std::int16_t nch, const Request& r, bool warn, UsedChannels& used) {
    PlotState& s = state();
    SourceChannelTable& sc = s.sourceChannels;
    CalcLoadArea& a = s.load;
    int n = 0;
    for (int k = 1; k <= sc.NDCHN; ++k) {
        if (sc.DSRC(k) != J) continue;
        sc.DSRC(k) = 0;
        const std::string_view name = sc.DNAME(k).sub(1, NAME_BYTES);
        int found = 0;
        for (int i = 1; i <= nch && found == 0; ++i) {
            if (a.CNAMES(i).view() == name) found = i;
        }
        if (found == 0) {
            if (warn) say("Name = ", trim(name), " not on calc ", fileWord(r));
            continue;
        }
        if (++n > MAXCHS) {
            say("Too many calc channels to", " use from calc ", fileWord(r));
            say("INCREASE MAXCHS IN GETCAL");
            return -1;
        }
        a.USEDCH(n) = static_cast<std::int16_t>(found);
        a.USEDPCH(n) = sc.DPCH(k);
        used(n) = {sc.DFAC(k), sc.DREL(k)};
    }
    return n;
}

// Reads the data records into spaced blocks of the plot data table and appends them. `next`
// reads one record's time and nch values into the work area; false at the end of the data.
void loadRecords(const Request& r, int nch, int nused, UsedChannels& used, float xfac, float yfac,
                 const std::function<bool(float&, int)>& next) {
    PlotState& s = state();
    PlotDataTable& d = s.data;
    const CalcLoadArea& a = s.load;
    const int room = (MAXDAT - d.NDAT) / nused;
    int n = 0;
    float time = 0.0F;
    while (next(time, nch) && time >= END_TIME) {
        const int p = n + 1;
        if (p > room) {
            io::close(chan::LOADFILE);
            say("Can't read all time data for calc ", fileWord(r));
            say("INCREASE MAXDAT");
            inputStop({}, StopText::None);
        }
        for (int m = 1; m <= nused; ++m) {
            const int at = d.NDAT + (m - 1) * room + p;
            if (m == 1) {
                d.DATA(at, 1) = time * xfac;
                d.DATA(at, 3) = UNDEF;
                d.DATA(at, 4) = UNDEF;
            }
            d.DATA(at, 2) = used(m).scaled(a.VALUES(a.USEDCH(m)), yfac);
        }
        n = p;
    }
    io::close(chan::LOADFILE);
    if (n == 0) {
        say("No data in file for calc ", fileWord(r));
        return;
    }
    // Channel 1 lies in place; each further block moves down behind the one before it.
    const int base = d.NDAT;
    for (int m = 1; m <= nused; ++m) {
        const int ch = a.USEDPCH(m);
        d.FIRST(ch) = static_cast<std::int16_t>(d.NDAT + 1);
        if (m > 1) {
            for (int p = 1; p <= n; ++p) {
                const int to = d.NDAT + p;
                d.DATA(to, 1) = d.DATA(to - n, 1);
                d.DATA(to, 2) = d.DATA(base + (m - 1) * room + p, 2);
                d.DATA(to, 3) = UNDEF;
                d.DATA(to, 4) = UNDEF;
            }
        }
        d.NDAT = static_cast<std::int16_t>(d.NDAT + n);
        d.LAST(ch) = d.NDAT;
    }
}

// Header, channel matching and data of the opened calc; the file is closed on every way out.
void loadCalc(int J, const Request& r, bool warn, float xfac, float yfac, const std::function<Header(std::int16_t&)>& header,
              const std::function<bool(float&, int)>& next) {
    std::int16_t nch = 0;
    switch (header(nch)) {
        case Header::Ok: break;
        case Header::HeadError: io::close(chan::LOADFILE); return readFailure(r, "ERROR IN READING HEADER DATA");
        case Header::LabelError: io::close(chan::LOADFILE); return readFailure(r, "ERROR IN READING LABEL");
        case Header::NamesError: io::close(chan::LOADFILE); return readFailure(r, "ERROR IN READING NAMES");
        case Header::TooMany:
            // Files with the integrated rates can hold more channels than a plot takes: this
            // source is skipped, the rest of the plot goes on.
            io::close(chan::LOADFILE);
            say("Too many channels for calc ", fileWord(r));
            say("INCREASE MAXCCH IN GETCAL");
            return;
    }
    UsedChannels used;
    const int nused = matchChannels(J, nch, r, warn, used);
    if (nused <= 0) {
        io::close(chan::LOADFILE);
        if (nused == 0 && warn) say("No references to calc ", fileWord(r));
        return;
    }
    loadRecords(r, nch, nused, used, xfac, yfac, next);
}

void loadFromCalcFile(int J, Request& r, bool warn, float xfac, float yfac) {
    // Only calc numbers 1 to 9999 come this far: GETCAL refuses the others.
    const std::string dir(r.currentDir.trimmed());
    bool opened = false;
    // A list of its own may keep its calcs in a folder of its name.
    if (!r.byNumber && !r.defaultList) {
        r.path = kivo::calcFileBase(dir + trim(loader().listName.view()) + "\\", r.calcNo) + ".CDT";
        opened = io::openRecord(chan::LOADFILE, r.path, io::RecordOpen::ReadExisting);
    }
    if (!opened) {
        r.path = kivo::calcFileBase(dir, r.calcNo) + ".CDT";
        opened = io::openRecord(chan::LOADFILE, r.path, io::RecordOpen::ReadExisting);
    }
    if (!opened) return openFailure(r, warn, r.path);
    const auto next = [](float& time, int nch) {
        const std::span<float> values(state().load.VALUES.data(), static_cast<std::size_t>(nch));
        return io::record(chan::LOADFILE).read(fmt::InList(time, values)) == fmt::ReadStatus::Ok;
    };
    loadCalc(J, r, warn, xfac, yfac, calcFileHeader, next);
}

void loadFromCollection(int J, Request& r, bool warn, float xfac, float yfac) {
    r.path = r.collection.isBlank() ? trim(loader().calcDir.view()) + trim(loader().listName.view()) + ".CDL"
                                    : trim(r.collection.view());
    if (!io::fileExists(r.path) || !io::openStream(chan::LOADFILE, r.path, io::StreamOpen::ReadExisting))
        return openFailure(r, warn, r.path);
    io::ByteStream& f = io::stream(chan::LOADFILE);
    std::vector<std::uint8_t> bytes;
    const auto header = [&](std::int16_t& nch) { return entryHeader(f, r.position, nch); };
    // The end of the file or a short record ends an entry, so the last one needs no end record.
    const auto next = [&](float& time, int nch) {
        bytes.resize(4 + 4 * static_cast<std::size_t>(nch));
        if (!readAll(f, bytes)) return false;
        fmt::InList record(time);
        record.add(state().load.VALUES.slice(1, nch));
        io::RecordFile::decode(bytes, 0, record);
        return true;
    };
    loadCalc(J, r, warn, xfac, yfac, header, next);
}

// The calc number of CALC.PRM added to a relative one; false when there is none (reported).
bool addLastCalc(Request& r, bool warn) {
    const std::string path = kivo::calcPrmName(loader().calcDir.trimmed());
    if (!io::fileExists(path) || !io::openText(chan::LOADFILE, path, io::TextOpen::ReadExisting)) {
        openFailure(r, warn, path);
        return false;
    }
    std::int16_t last = 0;
    const bool found = io::readFirstInteger(chan::LOADFILE, last);
    io::close(chan::LOADFILE);
    if (!found) {
        // A calc directory that has not stored any calc yet.
        say("No calc number in file = ", path, " for Calc ", fileWord(r));
        return false;
    }
    r.calcNo += last;
    return true;
}

void badCalcNumber(std::string_view text) { say("Bad calc no = ", text); }

}  // namespace

void resetGetcal() { loader() = LoaderState{}; }

void GETCAL(int J, const Text<40>& file, bool warn, float xfac, float yfac) {
    KIVO_ROUTINE("GETCAL");
    if (file.at(1) == ' ') return;
    LoaderState& s = loader();
    if (s.firstCall) readDirectoryKeys();
    Request r;
    r.file = file;
    r.length = file.lenTrim();
    r.currentDir = s.calcDir;

    // The request: "#n", "run;#n", "run;list" or "run" (in the default list).
    Text<8> runName;
    std::int16_t nameLength = 0;
    Text<8> word2;
    std::int16_t word2Length = 0;
    std::string digits;
    if (file.at(1) == '#') {
        r.byNumber = true;
        digits = file.sub(2, r.length);
    } else {
        loaders::scanWords(2, file.view(), static_cast<std::int16_t>(r.length));
        PARSE1(1, runName, nameLength, 8, file.view());
        PARSE1(2, word2, word2Length, 8, file.view());
        r.byNumber = word2.at(1) == '#';
        r.defaultList = word2Length == 0;
        s.listName = r.defaultList ? Text<8>("CALCS") : word2;
        if (r.byNumber) digits = word2.sub(2, word2Length);
    }

    if (r.byNumber) {
        // Calc numbers have four digits: a longer number names no calc, rather than its first four.
        if (!calcNumber(digits, r.calcNo)) return badCalcNumber(file.sub(2, std::max(r.length, 1)));
        if (r.calcNo <= 0 && !addLastCalc(r, warn)) return;
        if (r.calcNo > MAXCALCNO) return badCalcNumber(file.sub(2, std::max(r.length, 1)));
    } else {
        const std::string listPath = trim(s.listDir.view()) + trim(s.listName.view()) + ".EXT";
        if (!io::fileExists(listPath) || !io::openText(chan::LOADFILE, listPath, io::TextOpen::ReadExisting))
            return openFailure(r, warn, listPath);
        Text<16> badWord;
        const ListResult found = readCalcList(r, runName, nameLength, badWord);
        io::close(chan::LOADFILE);
        if (found == ListResult::BadNumber) return badCalcNumber(badWord.trimmed());
        if (found == ListResult::NotFound) {
            if (warn) say("Run ", runName.sub(1, nameLength < 8 ? nameLength + 1 : 8), " not found in file = ", listPath);
            return;
        }
    }
    if (r.calcNo <= 0) {
        if (warn) say("No such calc# (", static_cast<std::int16_t>(r.calcNo), ") for calc ", fileWord(r));
        return;
    }
    if (r.inCollection) {
        loadFromCollection(J, r, warn, xfac, yfac);
    } else {
        loadFromCalcFile(J, r, warn, xfac, yfac);
    }
}

}  // namespace krt
