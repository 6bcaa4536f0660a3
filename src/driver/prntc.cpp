// PRNTC and INTPRP: the listing's legend and tables, and the stored records of each output time.
#include <cmath>
#include <cstdint>

#include "driver/calc_files.hpp"
#include "driver/driver.hpp"
#include "driver/rate_integrals.hpp"
#include "input/channels.hpp"
#include "input/routine.hpp"
#include "model/channel_roles.hpp"
#include "model/records.hpp"
#include "solver/solver.hpp"

namespace kivo {
namespace {

// The number tables: five entries to a line, the first line opened by " .".
constexpr const char* CONC_LAYOUT = "(' .',I3,'C',1P,E10.3,4(I5,'C',E10.3),/,(5(I5,'C',E10.3)))";
// Five derivatives to a line with no index: each is matched by position to the concentrations of
// the table printed just above it.
constexpr const char* DERIV_LAYOUT = "(5(5X,'D',1P,E10.3))";
constexpr const char* RATE_LAYOUT = "(' .',I3,'R',1P,E10.3,4(I5,'R',E10.3),/,(5(I5,'R',E10.3)))";
constexpr const char* NAME_LAYOUT = "(' .',I3,') ',A9,4(I5,') ',A9),/,(5(I5,') ',A9)))";
constexpr const char* LABEL_LAYOUT = "(' .',I3,') R(',A4,')  ',4(I5,') R(',A4,')  '),/,(5(I5,') R(',A4,')  ')))";

io::TextChannel& listing() { return io::text(chan::LISTING); }

// When the items outnumber the fields, Fortran format rules go back to the last parenthesised
// group, so an opening such as " ." or a heading appears once. Twelve entries under CONC_LAYOUT
// give lines of 5, 5 and 2.
void writeItems(const char* layout, const fmt::OutList& items) {
    fmt::formatTo(layout, items, [](std::string_view line) { listing().writeRecord(line); });
}

// Entries (index, value) for indices first..last: numbers, names or labels.
template <class A>
void entryTable(const char* layout, int first, int last, const A& values) {
    // Index and value alternate in the list because the layouts take them in pairs. An empty range
    // still reaches writeItems, so callers test optional groups first.
    fmt::OutList items;
    for (int i = first; i <= last; ++i) {
        items.add(static_cast<std::int16_t>(i));
        items.add(values(i));
    }
    writeItems(layout, items);
}

// YDOT is packed from 1, unlike X: the active species fill 1..NEQ and the buildup species follow
// from NEQ + 1, so first is a YDOT position and not a species number.
void derivativeLines(const IntegrationState& in, int first, int count) {
    fmt::OutList items;
    items.add(in.YDOT.slice(first, count));
    writeItems(DERIV_LAYOUT, items);
}

void listingTables(const ProgramState& ps) {
    const RunControl& rc = ps.run;
    const ModelData& md = ps.model;
    const IntegrationState& in = ps.integ;
    const bool derivatives = rc.WRITDY || rc.ABORT;

    // The two times can differ, as the solver may step past the output time and interpolate back
    // to it.
    listing().write("(/,' T =',1P,G11.4,4X,'SOLVER T =',G11.4,I10,' STEPS, AND',I5,' INVERSIONS',/,' ')", rc.T,
                    in.RWORK(RW_TN), in.IWORK(IW_NST), in.IWORK(IW_NJE));
    entryTable(CONC_LAYOUT, md.IACT1, md.IACTN, md.X);
    if (derivatives) derivativeLines(in, 1, in.NEQ);
    // The buildup species occupy IBLD1..IACT0, a range that is empty when IACT0 is the smaller.
    if (md.IACT0 >= md.IBLD1) {
        entryTable(CONC_LAYOUT, md.IBLD1, md.IACT0, md.X);
        if (derivatives) derivativeLines(in, in.NEQ + 1, md.NBLD);
    }
    if (md.NSS > 0) entryTable(CONC_LAYOUT, md.ISS1, md.ISSN, md.X);
    if (rc.WRITCO) {
        fmt::OutList items;
        for (int i = 1; i <= md.NCOEF; ++i) {
            items.add(ps.names.COEFNM(i));
            items.add(md.COEF(i));
        }
        writeItems("(/,(3(4X,A8,1P,G12.4)))", items);
        listing().writeRecord("");
    }
    if (rc.WRITR || rc.ABORT) entryTable(RATE_LAYOUT, 1, md.NRXN, in.RXRATE);
}

// Column order is time, active, buildup, steady-state, then integrated rates. The calc file
// differs: it takes X as one block starting at the buildup species.
void csvRecord(const ProgramState& ps) {
    const RunControl& rc = ps.run;
    const ModelData& md = ps.model;
    fmt::OutList items;
    items.add(rc.T);
    items.add(md.X.slice(md.IACT1, md.IACTN - md.IACT1 + 1));
    items.add(md.X.slice(md.IBLD1, md.NBLD));
    items.add(md.X.slice(md.ISS1, csvSteadyStateColumns(rc, md)));
    // RINTOUT and not RSUM, which may already belong to a solver step beyond this output time.
    if (rc.INTRATE) items.add(rateIntegrals().RINTOUT.slice(1, md.NRXN));
    fmt::formatTo(CSV_DATA_LAYOUT, items, [](std::string_view line) { io::text(chan::CALCFILE).writeRecord(line); });
}

void calcRecord(const ProgramState& ps) {
    const RunControl& rc = ps.run;
    const ModelData& md = ps.model;
    // The steps channel plots the solver's effort on a scale that suits the concentrations.
    const float steps = std::log10(static_cast<float>(ps.integ.IWORK(IW_NST) + 1));
    fmt::OutList items;
    items.add(rc.T);
    // Both ends are included: IBLD1 = 1 and LCSAVE = 12 store 12 concentrations. storedRecords
    // checks LCSAVE before this slice is taken.
    items.add(md.X.slice(md.IBLD1, rc.LCSAVE - md.IBLD1 + 1));
    if (rc.INTRATE) items.add(rateIntegrals().RINTOUT.slice(1, md.NRXN));
    // The added 1 keeps the logarithm defined before the first step: 0 steps give 0, 99 steps give
    // 2.
    items.add(steps);
    // COSZ lengthens the record only under variable light, so a record's length depends on the
    // run's flags.
    if (rc.VARYHV) items.add(rc.COSZ);
    if (rc.ASC) {
        fmt::formatTo("(/,'T=',F10.1,/,(1P,6E13.4))", items,
                      [](std::string_view line) { io::text(chan::CALCFILE).writeRecord(line); });
    } else {
        io::record(chan::CALCFILE).write(items);
    }
}

void storedRecords(const ProgramState& ps) {
    const RunControl& rc = ps.run;
    const ModelData& md = ps.model;
    // A CSV run ends here, needing neither LCSAVE nor a rate file record.
    if (rc.CSV) {
        csvRecord(ps);
        return;
    }
    // Only a new calc file of this header section fixes the layout that records follow.
    if (rc.LCSAVE < md.IBLD1 || rc.LCSAVE > md.NSPEC) {
        listing().writeFree("PRNTC:  ILLEGAL LCSAVE WHEN PASS=T");
        return;
    }
    calcRecord(ps);
    if (rc.RDTFILE) {
        fmt::OutList items;
        items.add(rc.T);
        // These are the momentary rates at T; their integrals go to the calc file.
        items.add(ps.integ.RXRATE.slice(1, md.NRXN));
        io::record(chan::RATEFILE).write(items);
    }
}

}  // namespace

void PRNTC() {
    KIVO_ROUTINE("PRNTC");
    const ProgramState& ps = state();
    // A solver failure shows its state in full even in a run that prints nothing else.
    if (!ps.run.NOPRINT || ps.run.ABORT) listingTables(ps);
    if (ps.run.STOREFLAG) storedRecords(ps);
}

// INTMAIN calls this after the block is read and before INT, so the numbers beside the names serve
// as the key to the tables that PRNTC prints later.
void INTPRP() {
    KIVO_ROUTINE("INTPRP");
    const ProgramState& ps = state();
    const RunControl& rc = ps.run;
    const ModelData& md = ps.model;
    const ModelNames& nm = ps.names;
    if (rc.NOPRINT || rc.OPTIMIZE) return;
    if (md.NCONST > 0) {
        fmt::OutList items;
        // The count fills the I3 of the heading, so it must come before the triples of index, name
        // and concentration.
        items.add(md.NCONST);
        for (int i = md.ICON1; i <= md.ICONN; ++i) {
            items.add(static_cast<std::int16_t>(i));
            items.add(nm.SPNAME(i));
            items.add(md.X(i));
        }
        writeItems("(/,I3,' CONSTANT SPECIES:',/,(3(I5,A8,1P,E10.3)))", items);
    }
    listing().writeRecord("");
    // Same groups and index ranges as in listingTables; a change to one must be made in the other.
    entryTable(NAME_LAYOUT, md.IACT1, md.IACTN, nm.SPNAME);
    if (md.IACT0 >= md.IBLD1) entryTable(NAME_LAYOUT, md.IBLD1, md.IACT0, nm.SPNAME);
    if (md.NSS > 0) entryTable(NAME_LAYOUT, md.ISS1, md.ISSN, nm.SPNAME);
    if (rc.WRITR) entryTable(LABEL_LAYOUT, 1, md.NRXN, nm.RXLBL);
}

}  // namespace kivo
