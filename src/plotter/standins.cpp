// Stand-ins for the stages of a run that are still to be built, one short function each; each one
// goes when its real routine lands.
#include <string>

#include "input/channels.hpp"
#include "input/parse.hpp"
#include "plotter/plotter.hpp"

namespace krt {

// The measured-run loader leaves its sources' channels without data.
void GETTLM(int, const Text<40>&, bool, float, float) {}

// The command-line choices in order: "ALL", a set number and "+", or set numbers; no dialogue yet.
void selectSets() {
    PlotState& s = state();
    CommandLine& c = s.cmd;
    if (c.DIALOG) return;
    for (int i = 1; i <= c.NCHOICE; ++i) {
        bool bad = false;
        const int n = c.CHOICE(i).lenTrim();
        const bool onwards = n > 1 && c.CHOICE(i).at(n) == '+';
        const int from = c.CHOICE(i) == "ALL" ? 1 : onwards ? kivo::INTV(c.CHOICE(i).view(), n - 1, bad) : 0;
        if (from >= 1 && from <= s.sets.NSET && !bad) {
            for (int J = from; J <= s.sets.NSET; ++J) {
                answerSetNumber(J);
                plotSet(J);
            }
            return;
        }
        const int J = n == 0 || onwards ? 0 : kivo::INTV(c.CHOICE(i).view(), n, bad);
        if (bad || J < 1 || J > s.sets.NSET) continue;
        c.ANSWER = c.CHOICE(i);
        c.LANSWER = static_cast<std::int16_t>(n);
        plotSet(J);
    }
}

}  // namespace krt
