// KRT: the plotting program's main routine, its command line, device table and plot file names.
#include <algorithm>
#include <string>

#include "input/channels.hpp"
#include "input/parse.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "platform/platform.hpp"
#include "plotter/kit/kit.hpp"
#include "plotter/channel_roles.hpp"
#include "plotter/kit/layer.hpp"
#include "plotter/plotter.hpp"

namespace krt {
namespace {

// The device words, compared over their first four characters after upper-casing; the short
// words must end within them (so VGA1 and P24X are no device words).
struct DeviceWord {
    const char* word;
    Device device;
};
// The blank word has the same codes as VGA, so a command line without a device group gets that
// device. P24 and PRIN share number 4.
constexpr DeviceWord kDeviceWords[] = {
    {"    ", {1, 91, 91, 1, 1}},     {"VGA ", {1, 91, 91, 1, 1}},   {"EGA ", {2, 97, 97, 1, 1}},
    {"P9  ", {3, 0, 5, 2, 2}},       {"P24 ", {4, 0, 40, 2, 2}},    {"PRIN", {4, 0, 40, 2, 2}},
    {"HPLA", {5, 0, 60, 2, 2}},      {"HPPL", {6, 9600, 30, 2, 2}}, {"HPGL", {7, 10, 30, 2, 2}},
};

// Must not return: readDeviceGroup uses the table entry it found straight after this call would
// have been made.
[[noreturn]] void usage() {
    kivo::io::TextChannel& con = kivo::io::console();
    for (const char* line : {
             "Usage:  KRT KRTfile '[outcode [font thickness]' choice(s)",
             "Where \"outcode\" can be:",
             "      VGA       VGA display",
             "      EGA       EGA display",
             "      P24       24-pin printer",
             "      PRINter   24-pin printer",
             "      P9        9-pin printer",
             "      HPLAser   HP Laser (150 dpi)",
             "      HPPLotter HP Plotter (COM1)",
             "      HPGL      HPGL file",
             "",
             "\"font\" can be:",
             "      S         SIMPLEX (default for CRT)",
             "      D         DUPLEX  (default otherwise)",
             "",
             "\"thickness\" can be 1 (default) or 2",
             "",
             "\"Choices\" can be set numbers to plot, or \"ALL\" to plot all sets.",
         })
        con.writeFree(line);
    kivo::stopProgram(kExitUsage, {}, kivo::StopText::None);
}

// The device group: device word, font letter and thickness.
void readDeviceGroup(const Text<60>& group) {
    PlotFrame& f = state().frame;
    Text<8> word;
    Text<1> letter;
    // Thickness 0 stands when the group is blank or its third word is no number.
    f.THICK = 0;
    if (!group.isBlank()) {
        const std::string g(group.view());
        std::int16_t len = 60;
        std::int16_t n = 0;
        kivo::PARSE0(3, g, len);
        kivo::PARSE1(1, word, n, 8, g);
        // Four characters are enough, since only those are compared: "hplaser" becomes "HPLAser"
        // and matches HPLA.
        for (int k = 1; k <= 4; ++k) {
            std::int16_t code = static_cast<unsigned char>(word.at(k));
            word.at(k) = UPPER(code);
        }
        kivo::PARSE1(2, letter, n, 1, g);
        std::int16_t code = static_cast<unsigned char>(letter.at(1));
        letter.at(1) = UPPER(code);
        std::int16_t thick = 0;
        bool bad = false;
        kivo::PARSEI(3, thick, bad, g);
        f.THICK = bad ? std::int16_t{0} : thick;
    }
    const DeviceWord* found = nullptr;
    for (const DeviceWord& d : kDeviceWords)
        if (word.sub(1, 4) == d.word) found = &d;
    // An unknown device word ends the run with the usage text, whereas an unknown font letter just
    // gives font 0 below.
    if (found == nullptr) usage();
    f.DEVICE = found->device.DEVICE;
    f.FONT = letter.at(1) == 'S' ? 1 : letter.at(1) == 'D' ? 2 : 0;
}

// The set choices: "ALL", up to ten words, or none (the dialogue).
void readChoices(const Text<80>& text) {
    CommandLine& c = state().cmd;
    c.NCHOICE = 0;
    c.DIALOG = false;
    if (text.isBlank()) {
        c.DIALOG = true;
        return;
    }
    // ALL is a keyword here only when it stands alone; "ALL 3" is split into two words like other
    // choices.
    if (text.trimmed() == "ALL") {
        c.CHOICE(1) = "ALL";
        c.NCHOICE = 1;
        return;
    }
    const std::string t(text.view());
    std::int16_t len = 80;
    kivo::PARSE0(MXCHOICE, t, len);
    for (int i = 1; i <= MXCHOICE; ++i) {
        std::int16_t n = 0;
        kivo::PARSE1(static_cast<std::int16_t>(i), c.CHOICE(i), n, 3, t);
        // The first empty word ends the list, so NCHOICE is the number of the last word found: "1
        // 4 7" gives 3.
        if (n == 0) break;
        c.NCHOICE = static_cast<std::int16_t>(i);
    }
    // Text that yields no words is treated like no choices at all.
    if (c.NCHOICE == 0) c.DIALOG = true;
}

void readCommandLine() {
    PlotState& s = state();
    CommandLine& c = s.cmd;
    std::int16_t none = 0;
    kivo::PARSE0(-3, "", none);  // the comma and blanks separate, quotes group
    const Text<80> tail(kivo::platform::commandTail());
    const std::string line(tail.view());
    std::int16_t len = 80;
    kivo::PARSE0(3, line, len);
    kivo::PARSE1(1, c.SPEC, c.LSPEC, 60, line);
    if (c.SPEC.at(1) == ' ' || c.SPEC.at(1) == '?') usage();
    // The title's field holds the device group until the specification is read.
    std::int16_t n = 0;
    // The device group arrives as one word only because quotes group it; unquoted, its second word
    // would be taken as a choice.
    kivo::PARSE1(2, s.title, n, 60, line);
    Text<80> choices;
    // The choices are fetched before the two readers below run, because each of those scans a text
    // of its own with PARSE0.
    kivo::PARSE2(3, choices, n, 80, line);
    readChoices(choices);
    readDeviceGroup(s.title);
    s.title.clear();
}

}  // namespace

char UPPER(std::int16_t& I) {
    // Changes the caller's variable as well as returning the character, which is why callers pass
    // a local copy. Code 118, 'v', becomes 86, 'V'; digits and capitals lie below 97 and stay as
    // they are.
    if (I >= 97) I = static_cast<std::int16_t>(I - 32);
    return static_cast<char>(I);
}

// The reference points into the constant table, so it stays valid for the whole run. For a number
// listed twice, the first row is returned.
const Device& deviceCodes(int DEVICE) {
    for (const DeviceWord& d : kDeviceWords)
        if (d.device.DEVICE == DEVICE) return d.device;
    kivo::internalFault("no device number " + std::to_string(DEVICE));
}

void loadSources() {
    PlotState& s = state();
    for (int J = 1; J <= s.sources.NSRC; ++J) {
        // Sources that are not marked as used are never loaded, and a type other than 1 or 2 is
        // passed over without a fault.
        if (!s.sources.SRCUSED(J)) continue;
        if (s.sources.SRCTYPE(J) == 1) {
            GETCAL(J, s.sources.SRCFILE(J), s.reader.WARN, s.reader.XFAC, s.reader.YFAC);
        } else if (s.sources.SRCTYPE(J) == 2) {
            GETTLM(J, s.sources.SRCFILE(J), s.reader.WARN, s.reader.XFAC, s.reader.YFAC);
        }
    }
}

void inputStop(std::string_view text, kivo::StopText where) { kivo::stopProgram(kExitInputStop, text, where); }

// Stores a set number in the answer fields, from which openPlotFile takes its suffix.
void answerSetNumber(int J) {
    CommandLine& c = state().cmd;
    const std::string digits = std::to_string(J);
    c.ANSWER.assign(digits);
    // The length is capped at 3 whatever the number of digits.
    c.LANSWER = static_cast<std::int16_t>(std::min<std::size_t>(digits.size(), 3));
}

void openPlotFile() {
    PlotState& s = state();
    CommandLine& c = s.cmd;
    // A single set is named S1 whatever the answer holds. Otherwise specification TEST with answer
    // 12 gives TEST.S12.
    const std::string suffix = s.sets.NSET == 1 ? "1" : std::string(c.ANSWER.sub(1, std::max<int>(c.LANSWER, 0)));
    c.PLTFILE.assign(std::string(c.SPEC.sub(1, c.LSPEC)) + ".S" + suffix);
    const std::string name(c.PLTFILE.trimmed());
    // Set for every device, before the early return, because the screen window also shows this
    // name in its title.
    kit::setPlotName(name);
    if (s.frame.DEVICE != 7) return;
    // All HPGL plots use the same channel, so the previous plot's file is closed before the next
    // is opened.
    kivo::io::close(chan::PLOTFILE);
    if (!kivo::io::openStream(chan::PLOTFILE, name, kivo::io::StreamOpen::CreateOrReplace))
        kivo::fileFault("cannot create the plot file", chan::PLOTFILE, name, 0, 0);
    kivo::io::console().writeFree("HPGL file: ", name);
}

// Runs the whole job in a fixed order: state is reset before the command line fills it, the
// specification is read before the sources it lists are loaded, and sets are chosen once the data
// is in place. Ending the outputs is left to runKRT.
void KRT() {
    KIVO_ROUTINE("KRT");
    resetPlotState();
    readCommandLine();
    PlotState& s = state();
    CommandLine& c = s.cmd;
    const std::string spec(c.SPEC.sub(1, c.LSPEC));
    // The PDF and plotter files are named after the run, so this has to come before the first
    // PLOTS. The plot name is a starting value that openPlotFile replaces.
    kit::setRunName(spec);
    kit::setPlotName(spec);

    const std::string file = spec + ".KRT";
    if (!kivo::io::openText(chan::SPECIFICATION, file, kivo::io::TextOpen::ReadExisting)) {
        kivo::io::console().writeFree("File = ", file, " does not exist.");
        kivo::stopProgram(kExitNoSpecification, {}, kivo::StopText::None);
    }
    readSpecification();
    loadSources();
    if (s.data.NCH == 0) kivo::stopProgram(kExitNoData, "No data to plot.", kivo::StopText::Console);
    if (s.reader.LYFUNCT > 0) applyYFunction();
    // With a single set there is nothing to choose, so ALL overrides the choices given and turns
    // the dialogue off.
    if (s.sets.NSET == 1) {
        c.CHOICE(1) = "ALL";
        c.NCHOICE = 1;
        c.DIALOG = false;
    }
    selectSets();
    // Ends the plot still open after the last set; in a screen window this is where the program
    // waits for the user.
    if (s.frame.NPLOT > 0) kit::PLOT(0.0F, 0.0F, 999);
}

int runKRT() {
    return kivo::runProgram([] {
        try {
            KRT();
        } catch (...) {
            // The outputs are ended without letting a second failure replace the first, which is
            // then thrown on.
            kit::finishQuietly();
            throw;
        }
        // Stands outside the try block so that a failure in finish reaches runProgram without
        // finishing the outputs twice.
        kit::finish();
    });
}

// Puts back the quotes so that the joined line splits into the same words again: the argument P24
// D 2 becomes 'P24 D 2'.
std::vector<std::string> regroupArguments(int argc, const char* const* argv) {
    std::vector<std::string> out;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Only quotes that the shell took away can have put a blank inside one argument.
        const bool grouped = a.empty() || a.find_first_of(" \t") != std::string::npos;
        if (grouped) {
            // An argument that contains an apostrophe gets double quotes, so that the apostrophe
            // does not end the group early.
            const char q = a.find('\'') == std::string::npos ? '\'' : '"';
            a = q + a + q;
        }
        out.push_back(a);
    }
    return out;
}

void takeArguments(int argc, const char* const* argv) {
    std::vector<std::string> words = regroupArguments(argc, argv);
    std::vector<char*> tail{const_cast<char*>(argv[0])};  // the program's name, which the tail leaves out
    // The pointers lead into the strings of words, which must stay unchanged until setCommandTail
    // has returned.
    for (std::string& w : words) tail.push_back(w.data());
    kivo::platform::setCommandTail(static_cast<int>(tail.size()), tail.data());
}

}  // namespace krt
