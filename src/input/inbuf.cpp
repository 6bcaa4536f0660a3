// The line reader INBUF and its entry points INITIN, FILEIN, FILNXT and ADDPRE.
#include "input/inbuf.hpp"

#include <algorithm>
#include <string>

#include "input/array.hpp"
#include "input/channels.hpp"
#include "input/parse.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"

namespace kivo {
namespace {

constexpr std::int16_t KBD = 5;
constexpr int LINLEN = 160;

struct PrefixTable {
    Arr1<Text<8>, MAXPRE, "PREFIX"> PREFIX;
    Arr1<std::int16_t, MAXPRE, "LPREFX"> LPREFX;
    Arr1<Text<40>, MAXPRE, "REPLAC"> REPLAC;
    Arr1<std::int16_t, MAXPRE, "LREPLC"> LREPLC;
    std::int16_t NPRE = 0;
};

InputReaderState reader_;
InputLine line_;
PrefixTable prefixes_;
// A lone "@" closed include levels that still held data lines: the keyboard's end then cuts the
// run input short.
bool linesLeftAtKeyboard_ = false;

io::TextChannel& con() { return io::console(); }

void closingMessage(int ch) { con().write("(' ',11X,'UNIT =',I2,' CLOSED.',/,' ')", static_cast<std::int16_t>(ch)); }

// Closes include levels 1..IUNIT in turn (a level is current whenever IUNIT is not the keyboard).
void closeLevels(bool withMessages) {
    if (reader_.IUNIT == KBD) return;
    for (int k = 1; k <= reader_.IUNIT; ++k) {
        if (!io::isOpen(k)) continue;
        if (withMessages && reader_.ECHOIN) closingMessage(k);
        io::close(k);
    }
}

// Nesting beyond MAXUNI ends the input. Also taken when the reader has no channel left, so that
// a limit below 1 can never push an include level onto the keyboard's or the console's channel.
bool nestingExceeded() {
    if (reader_.IUNIT == KBD) return false;
    return reader_.IUNIT == reader_.MAXUNI || reader_.IUNIT >= MAXLVL;
}

void endByNesting() {
    con().write("(' INDIRECT NESTING OF MORE THAN',I2,' NOT ALLOWED')", reader_.MAXUNI);
    closeLevels(false);
    reader_.IUNIT = KBD;
    reader_.ISTAT = 2;
    ++reader_.INCERR;
}

std::int16_t nextLevel() { return reader_.IUNIT == KBD ? std::int16_t{1} : static_cast<std::int16_t>(reader_.IUNIT + 1); }

// A failed open of an include level: at level 1 (typed at the keyboard) the user may try again;
// deeper, the input ends. Returns true when the input ended.
bool includeOpenFailed() {
    con().write("(' INBUF:  Error opening @file = ',A)", line_.LINE.sub(1, reader_.LENLIN));
    if (reader_.IUNIT == 1) {
        reader_.IUNIT = KBD;
        con().write("(' Try again. ')");
        return false;
    }
    reader_.IUNIT = static_cast<std::int16_t>(reader_.IUNIT - 1);
    closeLevels(false);
    reader_.IUNIT = KBD;
    reader_.ISTAT = 2;
    ++reader_.INCERR;
    return true;
}

enum class Got { Line, EndOfFile };

// One record of the current channel into `s`; a channel with no file behind it (after a failed
// FILEIN) reads as an empty file.
Got readRaw(std::string& s) {
    s.clear();
    const int ch = reader_.IUNIT;
    if (ch != KBD && !io::isOpen(ch)) return Got::EndOfFile;
    io::TextChannel& in = ch == KBD ? io::keyboard() : io::text(ch);
    const fmt::ReadStatus st = in.readRecord(s);
    if (st == fmt::ReadStatus::End) return Got::EndOfFile;
    if (st == fmt::ReadStatus::Error) ioFault("read error on the run input", ch);
    return Got::Line;
}

void takeLine(const std::string& s) {
    line_.LINE.assign(s);
    reader_.LENLIN = static_cast<std::int16_t>(line_.LINE.lenTrim());
}

// True when an open include level still holds a line that would be delivered (not a comment, not
// blank). Only called on levels about to be closed, so the lines read here are not missed.
bool dataLinesLeft() {
    std::string s;
    for (int k = 1; k <= reader_.IUNIT && reader_.IUNIT != KBD; ++k) {
        if (!io::isOpen(k)) continue;
        while (io::text(k).readRecord(s) == fmt::ReadStatus::Ok) {
            if (!s.empty() && s.front() != '!' && s.find_first_not_of(' ') != std::string::npos) return true;
        }
    }
    return false;
}

// End of file on the current channel. True when the input has ended (ISTAT 2 set).
bool endOfFile() {
    if (reader_.IUNIT == KBD) {
        if (linesLeftAtKeyboard_) {
            // A batch run has no keyboard input: what followed the "@" would be lost unseen.
            con().writeFree("INBUF:  End of keyboard input: the run input after \"@\" was not read.");
            linesLeftAtKeyboard_ = false;
            ++reader_.INCERR;
        }
        reader_.ISTAT = 2;
        return true;
    }
    const int ch = reader_.IUNIT;
    if (io::isOpen(ch)) {
        if (reader_.ECHOIN) closingMessage(ch);
        io::close(ch);
    }
    if (ch == 1) {
        reader_.IUNIT = KBD;
        if (reader_.FROMFI) {
            reader_.ISTAT = 2;
            return true;
        }
        return false;
    }
    reader_.IUNIT = static_cast<std::int16_t>(ch - 1);
    return false;
}

// "@#SK": lines are dropped up to and including the next one that begins "@#". True when the
// input ended (a keyboard end of file while skipping).
bool skipLines() {
    std::string s;
    for (;;) {
        if (readRaw(s) == Got::EndOfFile) return endOfFile();
        const Text<LINLEN> t(s);
        if (reader_.ECHOIN && reader_.IUNIT != KBD)
            con().write("(' ',A,1X,A)", "(SKIP)", t.sub(1, std::max(1, t.lenTrim())));
        if (t.startsWith("@#")) return false;
    }
}

// The "@" of an include line goes, then the first matching prefix substitution applies.
void includeName() {
    Text<LINLEN>& L = line_.LINE;
    const std::string rest(L.sub(2, LINLEN));
    L.assign(rest);
    reader_.LENLIN = static_cast<std::int16_t>(reader_.LENLIN - 1);
    for (int i = 1; i <= prefixes_.NPRE; ++i) {
        const int lp = prefixes_.LPREFX(i);
        if (lp < 1 || L.sub(1, lp) != prefixes_.PREFIX(i).sub(1, lp)) continue;
        const int lr = prefixes_.LREPLC(i);
        const std::string name = std::string(prefixes_.REPLAC(i).sub(1, lr)) + std::string(L.sub(lp + 1, 80));
        L.assign(name);
        reader_.LENLIN = static_cast<std::int16_t>(reader_.LENLIN + lr - lp);
        break;
    }
}

bool openLevel(std::int16_t level) { return io::openText(level, line_.LINE.view(), io::TextOpen::ReadExisting); }

}  // namespace

InputReaderState& inputReader() { return reader_; }
InputLine& inputLine() { return line_; }

void resetLineReader() {
    reader_ = InputReaderState{};
    line_ = InputLine{};
    prefixes_ = PrefixTable{};
    linesLeftAtKeyboard_ = false;
}

void INBUF(std::string_view prompt, std::int16_t length) {
    KIVO_ROUTINE("INBUF");
    const int np = std::clamp<int>(length, 0, 80);
    const std::string shown = Text<80>(prompt).str().substr(0, static_cast<std::size_t>(np));
    reader_.ISTAT = 0;
    std::string s;
    for (;;) {
        if (np > 0 && reader_.IUNIT == KBD) con().writeFree(shown);
        // Blanked before every read: a reader that does not test ISTAT sees a line missing at
        // the end of the input as blanks, not as the line before.
        line_.LINE.clear();
        if (readRaw(s) == Got::EndOfFile) {
            if (endOfFile()) return;
            continue;
        }
        takeLine(s);
        Text<LINLEN>& L = line_.LINE;
        if (reader_.ECHOIN && reader_.IUNIT != KBD) con().write("(' ',A,1X,A)", shown, L.sub(1, reader_.LENLIN));
        if (L.at(1) == '!') continue;
        if (L.at(1) != '@') return;
        if (L.at(2) == '@') {
            const std::string rest(L.sub(2, LINLEN));
            L.assign(rest);
            reader_.LENLIN = static_cast<std::int16_t>(reader_.LENLIN - 1);
            return;
        }
        if (L.at(2) == '#') {
            if (L.startsWith("@#END")) {
                closeLevels(true);
                reader_.IUNIT = KBD;
                reader_.ISTAT = 2;
                return;
            }
            if (L.startsWith("@#SH")) {
                reader_.ECHOIN = true;
            } else if (L.startsWith("@#NS")) {
                reader_.ECHOIN = false;
            } else if (L.startsWith("@#SK")) {
                if (skipLines()) return;
            }
            // Any other "@#" line is passed over: such lines are left free for notes to the reader.
            continue;
        }
        if (nestingExceeded()) {
            endByNesting();
            return;
        }
        if (reader_.LENLIN == 1) {
            linesLeftAtKeyboard_ = linesLeftAtKeyboard_ || dataLinesLeft();
            closeLevels(true);
            reader_.IUNIT = KBD;
            continue;
        }
        includeName();
        reader_.IUNIT = nextLevel();
        if (!openLevel(reader_.IUNIT)) {
            if (includeOpenFailed()) return;
            continue;
        }
        if (reader_.ECHOIN)
            con().write("(' ---------- INPUT FROM FILE = ',A,',  UNIT =',I3,' ----------',/,' ')",
                        L.sub(1, reader_.LENLIN), reader_.IUNIT);
    }
}

void INITIN(std::int16_t n) {
    KIVO_ROUTINE("INITIN");
    reader_.MAXUNI = std::min<std::int16_t>(n, MAXLVL);
    reader_.ECHOIN = false;
    reader_.FROMFI = false;
    prefixes_.NPRE = 0;
    closeLevels(false);
    reader_.IUNIT = KBD;
    linesLeftAtKeyboard_ = false;
}

void FILEIN() {
    KIVO_ROUTINE("FILEIN");
    reader_.ISTAT = 0;
    closeLevels(true);
    reader_.IUNIT = 1;
    reader_.FROMFI = true;
    linesLeftAtKeyboard_ = false;
    if (!openLevel(1)) {
        reader_.ISTAT = 1;
        return;
    }
    if (reader_.ECHOIN) con().write("(' ---------- INPUT FROM FILE GIVEN AT CALL TO FILEIN',' ----------')");
}

void FILNXT() {
    KIVO_ROUTINE("FILNXT");
    if (nestingExceeded()) {
        endByNesting();
        return;
    }
    reader_.ISTAT = 0;
    reader_.IUNIT = nextLevel();
    reader_.LENLIN = static_cast<std::int16_t>(line_.LINE.lenTrim());
    if (!openLevel(reader_.IUNIT)) {
        // Refused at level 1: the caller has no prompt of its own to try again with.
        if (!includeOpenFailed()) reader_.ISTAT = 1;
        return;
    }
    if (reader_.ECHOIN)
        con().write("(/,' ----- INPUT FROM FILE = ',A,' AT CALL TO ','FILNXT',', UNIT=',I2,' -----')",
                    line_.LINE.sub(1, reader_.LENLIN), reader_.IUNIT);
}

void ADDPRE(std::string_view text, std::int16_t length) {
    KIVO_ROUTINE("ADDPRE");
    const Text<80> arg(text);
    const int n = std::clamp<int>(length, 0, 80);
    if (n == 0) {
        con().writeFree("Bad call to ADDPRE.  L=0.");
        reader_.ISTAT = 1;
        return;
    }
    if (!arg.startsWith("@=") || arg.at(3) == ' ') {
        con().writeFree("Bad call to ADDPRE.  Arg = ", "\"", arg.sub(1, n), "\"");
        reader_.ISTAT = 1;
        return;
    }
    if (prefixes_.NPRE >= MAXPRE) {
        con().writeFree("TOO MANY ", "\"@\"", " SUBSTITUTIONS.  ", "INCREASE MAXPRE IN NEWINBUF");
        con().writeFree(arg.sub(1, n), " IGNORED.");
        reader_.ISTAT = 1;
        return;
    }
    const std::string body(arg.sub(3, 80));
    std::int16_t len = static_cast<std::int16_t>(body.size());
    PARSE0(2, body, len);
    const std::int16_t k = static_cast<std::int16_t>(prefixes_.NPRE + 1);
    std::int16_t lp = 0;
    std::int16_t lr = 0;
    PARSE1(1, prefixes_.PREFIX(k), lp, 8, body);
    PARSE1(2, prefixes_.REPLAC(k), lr, 40, body);
    prefixes_.LPREFX(k) = lp;
    prefixes_.LREPLC(k) = lr;
    reader_.ISTAT = 0;
    for (int i = 1; i < k; ++i) {
        if (prefixes_.PREFIX(i) == prefixes_.PREFIX(k)) {
            prefixes_.REPLAC(i) = prefixes_.REPLAC(k);
            prefixes_.LREPLC(i) = lr;
            return;
        }
    }
    prefixes_.NPRE = k;
}

}  // namespace kivo
