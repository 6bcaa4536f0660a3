// The choice of sets: the command line's choices or the dialogue on the console, each chosen set
// handed to plotSet; and the dump of the plot data table into KRTDUMP.OUT.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "input/channels.hpp"
#include "input/parse.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "plotter/channel_roles.hpp"
#include "plotter/plotter.hpp"

namespace krt {

namespace io = kivo::io;

namespace {

constexpr int PAGE = 26;  // sets listed at once

struct Selection {
    int nextChoice = 1;   // the next entry of the choice list
    int lastTaken = 0;    // the last set taken by number or by "N": the counter of "N"
    int runNext = 0;      // the next set of a run that goes on to the last set; 0 none
    bool runPending = false;  // "ALL" among other choices: every set, after them
    int pageFirst = 1;    // first set of the page on show
    bool followsP = false;  // the answer before asked for the next page
};

bool plainDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void draw(int J, std::string_view typed) {
    CommandLine& c = state().cmd;
    // The plot's file is named by the answer as typed only when that is the number itself:
    // "1 2" reads as 12, but a blank in a file name would cut it to the name of set 1's file.
    if (plainDigits(typed)) {
        c.ANSWER.assign(typed);
        c.LANSWER = static_cast<std::int16_t>(typed.size());
    } else {
        answerSetNumber(J);
    }
    plotSet(J);
}

// A set number, or a number and "+" for a run from that set to the last. Anything else is no
// valid selection.
void numberAnswer(const Text<3>& answer, Selection& sel) {
    const int nset = state().sets.NSET;
    const int L = answer.lenTrim();
    bool bad = false;
    if (L > 1 && answer.at(L) == '+') {
        const int n = kivo::INTV(answer.view(), L - 1, bad);
        if (!bad && n >= 1 && n <= nset) {
            sel.runNext = n;
            sel.runPending = false;
            state().cmd.DIALOG = false;
            return;
        }
    }
    const int n = kivo::INTV(answer.view(), L, bad);
    if (!bad && n >= 1 && n <= nset) {
        draw(n, answer.sub(1, L));
        sel.lastTaken = n;
        return;
    }
    io::console().writeFree("\"", answer.sub(1, std::max(L, 0)), "\" is not a valid selection.");
}

void showPage(const Selection& sel) {
    const SetTable& t = state().sets;
    const int last = std::min<int>(sel.pageFirst + PAGE - 1, t.NSET);
    kivo::fmt::OutList items;
    std::vector<std::string> labels;
    labels.reserve(static_cast<std::size_t>(last - sel.pageFirst + 1));
    for (int J = sel.pageFirst; J <= last; ++J) {
        labels.emplace_back(t.SLABEL(J).trimmed());
        items.add(static_cast<std::int16_t>(J));
        items.add(std::string_view(labels.back()));
    }
    io::console().writeLines(
        kivo::fmt::format("(/,/,3X,'Set  Label',T42,'Set  Label',/,(1X,I5,') ',A,T42,I3,') ',A))", items));
    if (t.NSET > PAGE) io::console().write("(/,1X,'Enter \"P\" for more selections')");
    io::console().write("(/,1X,'Select a set to plot (<CR> to end, ','ALL for all):  ')");
}

// One answer of the dialogue.
void dialogueRound(Selection& sel, bool& done) {
    const int nset = state().sets.NSET;
    if (!sel.followsP) sel.pageFirst = 1;
    sel.followsP = false;
    showPage(sel);
    Text<3> answer;
    if (io::keyboard().read("(A3)", answer) != kivo::fmt::ReadStatus::Ok || answer.at(1) == ' ') {
        done = true;
        return;
    }
    const char first = answer.at(1);
    if ((first == 'P' || first == 'p') && nset > PAGE) {
        const int last = std::min(sel.pageFirst + PAGE - 1, nset);
        sel.pageFirst = last == nset ? 1 : last + 1;
        sel.followsP = true;
    } else if (answer == "ALL") {
        sel.runNext = 1;
        state().cmd.DIALOG = false;
    } else if (first == 'N') {
        if (sel.lastTaken == nset) {
            io::console().writeFree("No more selections");
            sel.lastTaken = 0;
        } else {
            ++sel.lastTaken;
            draw(sel.lastTaken, {});
        }
    } else if (answer == "DUM") {
        dumpData();
    } else {
        numberAnswer(answer, sel);
    }
}

}  // namespace

void selectSets() {
    KIVO_ROUTINE("selectSets");
    PlotState& s = state();
    CommandLine& c = s.cmd;
    Selection sel;
    bool done = false;
    while (!done) {
        if (sel.runNext > 0) {
            if (sel.runNext > s.sets.NSET) return;
            draw(sel.runNext++, {});
        } else if (c.DIALOG) {
            dialogueRound(sel, done);
        } else if (sel.nextChoice <= c.NCHOICE) {
            const Text<3> choice = c.CHOICE(sel.nextChoice++);
            // "ALL" with other choices plots every set once those are done.
            if (choice == "ALL") {
                sel.runPending = true;
            } else {
                numberAnswer(choice, sel);
            }
        } else if (sel.runPending) {
            sel.runPending = false;
            sel.runNext = 1;
        } else {
            done = true;
        }
    }
}

void dumpData() {
    KIVO_ROUTINE("dumpData");
    const PlotState& s = state();
    const PlotDataTable& d = s.data;
    if (!io::openText(chan::DUMP, "KRTDUMP.OUT", io::TextOpen::CreateOrReplace))
        kivo::fileFault("cannot create the dump file", chan::DUMP, "KRTDUMP.OUT", 0, 0);
    io::TextChannel& out = io::text(chan::DUMP);
    out.writeFree(s.cmd.SPEC.sub(1, s.cmd.LSPEC));
    std::vector<float> xy;
    for (int ch = 1; ch <= d.NCH; ++ch) {
        if (d.FIRST(ch) <= 0) continue;
        xy.clear();
        for (int i = d.FIRST(ch); i <= d.LAST(ch); ++i) {
            xy.push_back(d.DATA(i, 1));
            xy.push_back(d.DATA(i, 2));
        }
        const char sym = static_cast<char>(s.channels.SYM(ch));
        out.write("(/,A,1X,A,/,(1P,2E12.4))", std::string_view(&sym, 1), s.channels.CHLAB(ch).trimmed(), xy);
    }
    io::close(chan::DUMP);
    io::console().writeFree("Data dumped in file = KRTDUMP.OUT");
}

}  // namespace krt
