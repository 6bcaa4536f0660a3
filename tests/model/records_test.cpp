// Tests of the shared records: capacities and widths, program-start values, run defaults.
#include <gtest/gtest.h>

#include "input/stop.hpp"
#include "model/records.hpp"

namespace kivo {
namespace {

// Checks the shared records that state(), inputReader() and inputLine() hand out, against literal
// sizes, element addresses and start values. The first three tests work on the one shared program
// state, and the reset test fills it with other values before calling resetProgramState(). The
// last test uses a RunControl of its own, so it leaves the shared state alone.
TEST(Records, CapacitiesAndWidths) {
    ProgramState& ps = state();
    struct Cap {
        const char* name;
        int have;
        int want;
    };
    // The wanted sizes are written out as numbers, so changing a declaration means changing its
    // row here too. Two-index arrays take one row for each dimension.
    const Cap caps[] = {
        {"X", ps.model.X.capacity, 140},          {"COEF", ps.model.COEF.capacity, 1070},
        {"RK", ps.model.RK.capacity, 400},        {"IPHK", ps.model.IPHK.capacity, 24},
        {"IVCO", ps.model.IVCO.capacity, 74},     {"TT", ps.model.TT.capacity, 4},
        {"ITV", ps.model.ITV.capacity, 50},       {"TVC rows", ps.model.TVC.rows, 50},
        {"TVC cols", ps.model.TVC.cols, 4},       {"NCHRUN", ps.model.NCHRUN.capacity, 50},
        {"MAXIDX", ps.model.MAXIDX.capacity, 8},  {"RPARM", ps.rates.RPARM.capacity, 1200},
        {"SAVVAL", ps.rates.SAVVAL.capacity, 100}, {"RTYPE", ps.rates.RTYPE.capacity, 400},
        {"ITAB", ps.rates.ITAB.capacity, 40},     {"AQB rows", ps.rates.AQB.rows, 27},
        {"AQB cols", ps.rates.AQB.cols, 24},      {"DEFCOEF", ps.defaults.DEFCOEF.capacity, 920},
        {"DEFY0", ps.defaults.DEFY0.capacity, 140}, {"COEFNM", ps.names.COEFNM.capacity, 920},
        {"RXLBL", ps.names.RXLBL.capacity, 400},  {"RWORK", ps.integ.RWORK.capacity, 598},
        {"IWORK", ps.integ.IWORK.capacity, 84},   {"YDOT", ps.integ.YDOT.capacity, 94},
        {"ATOL", ps.integ.ATOL.capacity, 64},     {"BCONC", ps.integ.BCONC.capacity, 30},
        {"NDATA", ps.opt.NDATA.capacity, 50},     {"OBSTIM rows", ps.obs.OBSTIM.rows, 80},
        {"OBSTIM cols", ps.obs.OBSTIM.cols, 8},
        {"MODNAM", ps.files.MODNAM.width, 16},    {"MODDIR", ps.files.MODDIR.width, 40},
        {"MAXCAL", ps.files.MAXCAL.width, 80},    {"TITLE", ps.names.TITLE.width, 80},
        {"SDFILE", ps.names.SDFILE.width, 12},    {"PRMNAM", ps.names.PRMNAM.width, 8},
        {"LINE", inputLine().LINE.width, 160},    {"WORD", inputLine().WORD.width, 16},
        {"OPTLOGFN", ps.optlog.OPTLOGFN.width, 80},
    };
    for (const Cap& c : caps) EXPECT_EQ(c.have, c.want) << c.name;
    EXPECT_EQ((decltype(ps.names.SPNAME)::value_type::width), 16);
    EXPECT_EQ((decltype(ps.names.RXLBL)::value_type::width), 4);
    EXPECT_EQ((decltype(ps.names.PHKNAM)::value_type::width), 8);
}

TEST(Records, TwoIndexArraysAreColumnMajorAndChecked) {
    ModelData& m = state().model;
    // The first index runs fastest: with 50 rows TVC(2, 1) is the next element, and TVC(1, 2)
    // starts 50 elements on.
    EXPECT_EQ(&m.TVC(2, 1), &m.TVC(1, 1) + 1);
    EXPECT_EQ(&m.TVC(1, 2), &m.TVC(1, 1) + 50);
    // Row 51 of column 1 would fall on the storage of TVC(1, 2), so each index has to be checked
    // against its own bound, not the combined offset.
    EXPECT_THROW(m.TVC(51, 1), FaultReport);
    // Indices run from 1 to 140, so 141 and 0 are the nearest values outside on either side.
    EXPECT_THROW(m.X(141), FaultReport);
    EXPECT_THROW(m.X(0), FaultReport);
}

TEST(Records, ResetGivesProgramStartValues) {
    ProgramState& ps = state();
    ps.run.NERRT = 3;
    ps.run.ECHO = true;
    // The last element is used so that a reset stopping short of the whole array fails.
    ps.model.X(140) = 1.5F;
    ps.names.SPNAME(1) = "O3";
    ps.integ.NST = 9;
    inputReader().IUNIT = 2;
    inputReader().MAXUNI = 3;
    inputReader().ECHOIN = true;
    inputLine().LINE = "text";
    resetProgramState();
    EXPECT_EQ(ps.run.NERRT, 0);
    EXPECT_FALSE(ps.run.ECHO);
    EXPECT_EQ(ps.model.X(140), 0.0F);
    EXPECT_TRUE(ps.names.SPNAME(1).isBlank());
    EXPECT_EQ(ps.integ.NST, 0);
    // The reader starts from 5 and 4, so a reset that merely zeroed it would fail here.
    EXPECT_EQ(inputReader().IUNIT, 5);
    EXPECT_EQ(inputReader().MAXUNI, 4);
    EXPECT_FALSE(inputReader().ECHOIN);
    EXPECT_TRUE(inputLine().LINE.isBlank());
    EXPECT_EQ(&ProgramState::reader(), &inputReader());
}

TEST(Records, RunDefaultsOfAHeaderSection) {
    RunControl rc;
    // Fields set here differ from their defaults, so an assignment left out of setRunDefaults()
    // shows up. NERR, OPTIMIZE and TREF are the ones it must leave alone.
    rc.NERR = 7;
    rc.OPTIMIZE = true;
    rc.TREF = 298.0F;
    rc.STOPONERR = false;
    rc.SHOWT = false;
    rc.ECHO = false;
    rc.PRMUPDATE = false;
    rc.STOREFLAG = true;
    rc.LASTCALC = 12;
    setRunDefaults(rc);
    EXPECT_EQ(rc.MF, 22);
    EXPECT_EQ(rc.T0, 0.0F);
    EXPECT_EQ(rc.TEND, 360.0F);
    EXPECT_EQ(rc.DPR, 10.0F);
    // The comparison is exact, so the F suffix matters: 1.0E-4 as a double is not equal to the
    // float.
    EXPECT_EQ(rc.EPS, 1.0E-4F);
    EXPECT_EQ(rc.CMIN, 0.01F);
    EXPECT_EQ(rc.CMAX, 1.0F);
    EXPECT_EQ(rc.LAT, 34.06F);
    EXPECT_EQ(rc.DEC, 23.5F);
    EXPECT_EQ(rc.CZMIN, 1.0E-6F);
    EXPECT_EQ(rc.MAXSTP, 500);
    EXPECT_EQ(rc.NSAVSS, -1);
    EXPECT_EQ(rc.LCSAVE, -1);
    EXPECT_EQ(rc.LASTCALC, 0);
    EXPECT_TRUE(rc.SHOWT);
    EXPECT_TRUE(rc.STOPONERR);
    EXPECT_TRUE(rc.PRMUPDATE);
    // The run default is on, whereas resetProgramState() leaves ECHO off.
    EXPECT_TRUE(rc.ECHO);
    EXPECT_FALSE(rc.STOREFLAG);
    // Fields the defaults do not name keep their values.
    EXPECT_EQ(rc.NERR, 7);
    EXPECT_TRUE(rc.OPTIMIZE);
    EXPECT_EQ(rc.TREF, 298.0F);
}

}  // namespace
}  // namespace kivo
