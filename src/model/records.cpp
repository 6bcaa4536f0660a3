// The one instance of the shared records, its reset, and the header section's run defaults.
#include "model/records.hpp"

#include "model/mechanism.hpp"
#include "photolysis/photolysis.hpp"

namespace kivo {

// The generator checks every mechanism against its own copy of the capacities; they must be these.
static_assert(mechcap::SPECIES == MAXSPC && mechcap::ACTIVE == MAXACT && mechcap::BUILDUP == MAXBLD &&
              mechcap::REACTIONS == MAXRXN && mechcap::NAMED == MAXNCF && mechcap::COEFS == MAXCOF &&
              mechcap::PHOTSETS == MAXPHK && mechcap::RPARMS == MAXRPM && mechcap::ITABLE == MAXITB &&
              mechcap::TTEMPS == MAXTTP && mechcap::TCOEFS == MAXTVC && mechcap::WAVELENGTHS == MAXNWL);

namespace {

ProgramState state_;

}  // namespace

ProgramState& state() { return state_; }

void resetProgramState() {
    state_ = ProgramState{};
    resetLineReader();
    resetPhotolysisState();
}

void setRunDefaults(RunControl& rc) {
    rc.MF = MF_DEFAULT;
    rc.SHOWT = true;
    rc.STOPONERR = true;
    rc.NORMPHK = 0;
    rc.NORMVAL = 0.0F;
    rc.STOREFLAG = false;
    rc.LASTCALC = 0;
    rc.PRMUPDATE = true;
    rc.RDTFILE = false;
    rc.ASC = false;
    rc.CSV = false;
    rc.LCSAVE = LCSAVE_DEFAULT;
    rc.NSAVSS = NSAVSS_DEFAULT;
    rc.WRITDY = false;
    rc.WRITR = false;
    rc.WRITCO = false;
    rc.INTRATE = false;
    rc.DEBUG = false;
    rc.NPMODL = false;
    rc.NOPRINT = false;
    rc.MAXSTP = MAXSTP_DEFAULT;
    rc.ECHO = true;
    rc.T0 = T0_DEFAULT;
    rc.TEND = TEND_DEFAULT;
    rc.DPR = DPR_DEFAULT;
    rc.EPS = EPS_DEFAULT;
    rc.CMIN = CMIN_DEFAULT;
    rc.CMAX = CMAX_DEFAULT;
    rc.TEMP = 0.0F;
    rc.CALCNO = 0;
    rc.IVTEMP = 0;
    rc.IVGROW = 0;
    rc.VARYHV = false;
    rc.SOLAR = false;
    rc.LAT = LAT_DEFAULT;
    rc.DEC = DEC_DEFAULT;
    rc.CZMIN = CZMIN_DEFAULT;
    rc.TSTART = 0.0F;
    rc.NOCHEM = false;
}

}  // namespace kivo
