// SETPZ: the phot(Z) file of P(Z)=, five parameters and a fitted form per photolysis set.
//
// Lines: "!" comments, "JZS LABEL  =" a label, "OPT METHOD =" the default form (AB, ABE, ABEF)
// of the data lines after it, and data lines: set name, P1 to P5, optionally a method number. A
// name that is a named coefficient but no set adds a set for it. The first bad line ends the file.
#include <cstdint>
#include <string>
#include <string_view>

#include "input/channels.hpp"
#include "input/parse.hpp"
#include "input/routine.hpp"
#include "model/channel_roles.hpp"
#include "model/records.hpp"
#include "photolysis/photolysis.hpp"

namespace kivo {
namespace {

constexpr int PHOTZ_CHANNEL = 9;
constexpr std::int16_t AB = 2;
constexpr std::int16_t ABE = 3;
constexpr std::int16_t ABEF = 4;

io::TextChannel& listing() { return io::text(chan::LISTING); }

std::int16_t methodWord(const std::string& line) {
    const std::string w = (line + std::string(20, ' ')).substr(13, 6);
    if (w == "AB    ") return AB;
    if (w == "ABE   ") return ABE;
    if (w.starts_with("ABEF")) return ABEF;
    return 0;
}

// The set a data line names: an existing one, a new one for a named coefficient, or 0 to pass the
// line over; -1 when there is no room for a new set (reported).
int setNamed(const Text<8>& name) {
    ProgramState& ps = state();
    ModelData& md = ps.model;
    for (int i = 1; i <= md.NPHOTK; ++i) {
        if (ps.names.PHKNAM(i) == name) return i;
    }
    for (int c = 1; c <= md.NCOEF; ++c) {
        if (!(ps.names.COEFNM(c) == name)) continue;
        if (md.NPHOTK == MAXPHK) {
            listing().writeFree(" INCREASE MAXPHK");
            return -1;
        }
        ++md.NPHOTK;
        md.IPHK(md.NPHOTK) = static_cast<std::int16_t>(c);
        ps.names.PHKNAM(md.NPHOTK) = name;
        ps.defaults.DEFPHK(md.NPHOTK) = 0.0F;
        md.PZMETH(md.NPHOTK) = 0;
        return md.NPHOTK;
    }
    return 0;
}

// A data line; false when it is a read error (reported by the caller).
bool dataLine(const std::string& line, std::int16_t defaultMethod) {
    ProgramState& ps = state();
    if (defaultMethod == 0) {
        listing().writeFree(" UNDEFNIED OPT METHOD");
        return false;
    }
    const std::string text = (line + std::string(80, ' ')).substr(0, 80);
    std::int16_t length = 80;
    PARSE0(7, text, length);
    Text<8> name;
    std::int16_t n = 0;
    PARSE1(1, name, n, 8, text);
    if (n == 0) return false;
    const int i = setNamed(name);
    if (i < 0) return false;
    if (i == 0) return true;
    float p[5] = {};
    for (int k = 0; k < 5; ++k) {
        bool error = false;
        PARSER(static_cast<std::int16_t>(k + 2), p[k], error, text);
        if (error) return false;
    }
    // A negative P3 or P5 would take a square root or a power of a negative number.
    if (p[2] < 0.0F || p[4] < 0.0F) return false;
    bool error = false;
    std::int16_t m = 0;
    PARSEI(7, m, error, text);
    std::int16_t method = defaultMethod;
    if (!error && m < 0) method = static_cast<std::int16_t>(-m);
    if (!error && m > 0) method = ABEF;
    for (int k = 0; k < 5; ++k) ps.rates.AQB(k + 1, i) = p[k];
    ps.model.PZMETH(i) = method;
    if (ps.run.ECHO) listing().write("(1X,'F(Z) PARMS FOR ',A8,' =',1P,5E12.3)", name, p[0], p[1], p[2], p[3], p[4]);
    return true;
}

}  // namespace

void SETPZ(const Text<60>& name) {
    KIVO_ROUTINE("SETPZ");
    RunControl& rc = state().run;
    if (name.isBlank()) return;
    const std::string_view file = name.trimmed();
    if (!io::openText(PHOTZ_CHANNEL, name.view(), io::TextOpen::ReadExisting)) {
        listing().writeFree(" Specified phot(Z) file does not exist.");
        io::console().writeFree("Phot(Z) file = ", file, " does not exist.");
        countInputErrors(rc.NERR);
        return;
    }
    listing().writeFree(" Phot(Z) values read from file = ", file);
    std::int16_t defaultMethod = 0;
    std::string line;
    while (io::text(PHOTZ_CHANNEL).readRecord(line) == fmt::ReadStatus::Ok) {
        const std::string trimmed = line.substr(0, line.find_last_not_of(' ') + 1);
        bool ok = true;
        if (line.starts_with('!')) continue;
        if (line.starts_with("JZS LABEL  =")) {
            if (rc.ECHO) listing().writeFree(" " + trimmed);
        } else if (line.starts_with("OPT METHOD =")) {
            if (rc.ECHO) listing().writeFree(" " + trimmed);
            defaultMethod = methodWord(line);
            ok = defaultMethod != 0;
        } else {
            ok = dataLine(line, defaultMethod);
        }
        if (!ok) {
            listing().writeFree(" Error reading phot(z) file.", "  Bad line = ", "\"", trimmed, "\"");
            io::console().writeFree("Error reading phot(Z) file = ", file);
            countInputErrors(rc.NERR);
            break;
        }
    }
    io::close(PHOTZ_CHANNEL);
}

}  // namespace kivo
