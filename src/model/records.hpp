// The shared records of the integration program, all owned by one ProgramState.
//
// Every record is zeroed at program start (texts blank); only the line reader's record has
// initial values. Field names, widths and capacities are those the routines use by name;
// two-index arrays are column-major, as the stored files copy whole columns.
#pragma once

#include <algorithm>
#include <cstdint>

#include "input/array.hpp"
#include "input/inbuf.hpp"
#include "input/text.hpp"
#include "solver/solver_state.hpp"

namespace kivo {

// Program limits.
constexpr int MAXSPC = 140;   // species
constexpr int MAXACT = 64;    // active species = solver equations
constexpr int MAXBLD = 30;    // buildup species
constexpr int MAXRXN = 400;   // reactions
constexpr int MAXNCF = 920;   // named variable coefficients (the three light coefficients included)
constexpr int MAXCOF = 1070;  // highest COEF index
constexpr int MAXPHK = 24;    // photolysis sets
constexpr int MAXRPM = 1200;  // rate parameters
constexpr int MAXITB = 40;    // integer table of the temperature-table reactions
constexpr int MAXVCO = 74;    // time-varying quantities
constexpr int MAXTTP = 4;     // temperatures of the temperature table
constexpr int MAXTVC = 50;    // temperature-varying coefficients
constexpr int MAXMAX = 8;     // tracked maxima
constexpr int MAXNKP = 100;   // undo list
constexpr int MAXRUN = 50;    // optimisation runs
constexpr int MAXTIM = 80;    // points per observed channel
constexpr int MAXOCH = 8;     // observed channels per run
constexpr int MAXPRM = 20;    // fitted parameters
constexpr int MAXSWL = 1200;  // points of a spectral distribution
constexpr int MAXNWL = 1000;  // wavelengths of one photolysis set in the model file
constexpr int MAXWLB = 27;    // wavelength bins of the solar model
constexpr int LRWORK = 22 + 9 * MAXACT;  // solver real work array
constexpr int LIWORK = 20 + MAXACT;      // solver integer work array

// Run defaults that every header section starts from.
constexpr std::int16_t MF_DEFAULT = 22;
constexpr float T0_DEFAULT = 0.0F;
constexpr float TEND_DEFAULT = 360.0F;
constexpr float DPR_DEFAULT = 10.0F;
constexpr float CMIN_DEFAULT = 0.01F;
constexpr float CMAX_DEFAULT = 1.0F;
constexpr float EPS_DEFAULT = 1.0E-4F;
constexpr float LAT_DEFAULT = 34.06F;
constexpr float DEC_DEFAULT = 23.5F;
constexpr float CZMIN_DEFAULT = 1.0E-6F;
constexpr std::int16_t MAXSTP_DEFAULT = 500;
constexpr std::int16_t NSAVSS_DEFAULT = -1;  // below 0: min(5, steady-state species) once loaded
constexpr std::int16_t LCSAVE_DEFAULT = -1;

// The run's scalars, options and state flags.
struct RunControl {
    std::int16_t IERR = 0;    // last stored-calculation load or photolysis step: 0 ok, 2 failure, 3..6 load faults
    std::int16_t ISTATE = 0;  // solver state argument
    float TEMP = 0.0F;        // temperature, K; 0 after the PARM lines: the model's default
    float T = 0.0F;           // current integration time, min
    float TB = 0.0F;          // time of the last buildup-integration point
    float T0 = 0.0F;          // start time of the calculation, min
    float TEND = 0.0F;        // end time, min
    float DPR = 0.0F;         // output interval, min
    float CMIN = 0.0F;        // concentration scale of the absolute tolerance EPS*CMIN
    float CMAX = 0.0F;        // printed in the header summary only
    float EPS = 0.0F;         // relative tolerance
    std::int16_t MF = 0;      // solver method flag
    std::int16_t CALCNO = 0;  // stored calculation in progress, 0 none
    float LAT = 0.0F;         // latitude, degrees
    float DEC = 0.0F;         // solar declination, degrees
    float TSTART = 0.0F;      // clock time of T = 0, min after midnight
    float TREF = 0.0F;        // reference temperature of the rate-constant temperature factor, K
    std::int16_t NSAVSS = 0;  // steady-state species stored with each calculation
    std::int16_t LCSAVE = 0;  // species index of the last stored species
    std::int16_t NERR = 0;    // input errors of the current header section or block
    std::int16_t IVTEMP = 0;  // slot of the temperature coefficient among the time-varying quantities
    std::int16_t MAXSTP = 0;  // maximum solver steps per call
    std::int16_t IVGROW = 0;  // slot of the IGROWQ coefficient among the time-varying quantities
    std::int16_t NERRT = 0;   // input errors of the whole run
    std::int16_t GETNO = 0;   // calc number of a stored-calculation load line
    float SCRVAL = 0.0F;      // scratch real, meaningful only inside one call
    float SUNRISE = 0.0F;     // sunrise, min after midnight
    float NORMVAL = 0.0F;     // photolysis rate to normalise to, 0 none
    float TLAST = 0.0F;       // time of the last refresh of the time-dependent values
    float TODLAST = 0.0F;     // time of day (0..720 min) of the last light evaluation
    std::int16_t NSWL = 0;    // points of the current spectral distribution (at most MAXSWL)
    std::int16_t LASTCALC = 0;  // last calc number used (-1: MUSTSAVE, undecided)
    bool STOREFLAG = false;   // store calculations
    bool WRITDY = false;      // print the derivatives
    bool WRITR = false;       // print the reaction rates
    bool DEBUG = false;       // per-step debug line
    bool NPMODL = false;      // no model summary
    bool FIRST = false;       // the next per-step call is the first of the calculation
    bool STOPONERR = false;   // a block with input errors ends the run
    bool VARYHV = false;      // light varies with the time of day
    bool PRMUPDATE = false;   // the last calc number may be written back at the end
    bool ENDINP = false;      // the input stream has ended
    bool ABORT = false;       // solver failure in this calculation, or optimisation-section error
    bool WRITCO = false;      // print the coefficients
    bool ENDSET = false;      // a ".END" line was read: a header section follows
    bool APPEND = false;      // append to an existing stored calculation
    bool SHOWT = false;       // console progress line
    bool RDTFILE = false;     // reaction-rate file beside the calc file
    bool NOPRINT = false;     // no concentration tables
    bool OPTIMIZE = false;    // optimisation run
    bool ECHO = false;        // listing output on
    bool NEWVCO = false;      // a time-varying coefficient block waits for conversion
    bool NIGHT1 = false;      // night photolysis rates to be computed once more
    bool PHKNEW = false;      // a new spectral distribution was read
    bool PHKSET = false;      // a photolysis rate was set directly
    float SINLD = 0.0F;       // sin(LAT) * sin(DEC)
    float COSLD = 0.0F;       // cos(LAT) * cos(DEC)
    float COSZ = 0.0F;        // current cosine of the solar zenith angle
    float CZMIN = 0.0F;       // smallest zenith-angle cosine used, also at night
    float CALCSTART = 0.0F;   // clock (s) at the start of a calculation, then its elapsed seconds
    bool INTRATE = false;     // integrate the reaction rates
    bool NOCHEM = false;      // chemistry off: rate constants and photolysis rates zero
    bool SOLAR = false;       // the built-in solar model drives the light
    bool MAXONLY = false;     // only the maxima are tracked; nothing stored or printed
    bool CONTIN = false;      // the calculation continues the previous one
    std::int16_t NORMPHK = 0;  // photolysis set to normalise to, 0 none
    bool ASC = false;         // store as the text calc file
    bool CSV = false;         // store as lines of the run's CSV file
};

// Names of the run and of its directories. Directory prefixes end with their separator.
struct FileNames {
    Text<16> MODNAM;   // compiled model name; base name of the model file
    Text<16> INFILE;   // run name (8 characters used)
    Text<40> MODDIR;   // MOD= prefix
    Text<40> SDRDIR;   // SDR= prefix
    Text<40> CALDIR;   // CAL= prefix
    Text<40> LOGDIR;   // LOG= prefix
    Text<40> TMPDIR;   // TMP= prefix of scratch files
    Text<80> MAXCAL;   // species whose maxima are reported
    Text<40> EXTFILE;  // calc list file (blank: none)
};

// The loaded mechanism and the state it acts on. Species classes lie in X in the order constant,
// buildup, other, active, steady-state; an empty class has its first index one above its last.
struct ModelData {
    std::int16_t NSPEC = 0;
    std::int16_t NCONST = 0;
    std::int16_t NBLD = 0;
    std::int16_t NSS = 0;
    std::int16_t ICON0 = 0, ICON1 = 0, ICONN = 0;
    std::int16_t IBLD0 = 0, IBLD1 = 0, IBLDN = 0;
    std::int16_t IACT0 = 0, IACT1 = 0, IACTN = 0;
    std::int16_t ISS0 = 0, ISS1 = 0, ISSN = 0;
    std::int16_t NRXN = 0;
    std::int16_t NCOEF = 0;   // named variable coefficients, the light coefficients included
    std::int16_t NPHOTK = 0;
    std::int16_t NCODE = 0;   // code length of the generated mechanism; printed only
    float TPRINT = 0.0F;      // next output or observation time
    std::int16_t NOTH = 0;    // species neither listed nor integrated
    std::int16_t NRPAR = 0;
    std::int16_t IDIL = 0;    // dilution coefficient a block may set (0: none)
    std::int16_t ITEMP = 0;   // temperature coefficient (0: the temperature cannot vary)
    std::int16_t IGROWQ = 0;  // coefficient whose relative slope goes to COEF(IGROWR)
    std::int16_t IINTCF = 0;  // coefficient that input may not set
    std::int16_t IGROWR = 0;
    std::int16_t INDVA = 0;   // first of the NACT coefficients holding aloft values (0: none)
    std::int16_t ILIGHT = 0;  // #LIGHT1 (0: constant light); #LIGHT2 and #LIGHTSP follow
    std::int16_t IM = 0;      // species of the third body M (0: none)
    std::int16_t NSAVE = 0;   // entries of the undo list
    std::int16_t NVCO = 0;    // time-varying quantities in use
    std::int16_t ALOFTCALC = 0;  // calc number of the aloft source, -9999 none
    std::int16_t NACT = 0;
    float TNEXT = 0.0F;       // end of the current segment of the time-varying quantities
    Arr1<float, MAXSPC, "X"> X;
    Arr1<float, MAXCOF, "COEF"> COEF;
    Arr1<float, MAXRXN, "RK"> RK;
    Arr1<std::int16_t, MAXPHK, "IPHK"> IPHK;  // COEF index receiving each photolysis set's rate
    Arr1<std::int16_t, MAXVCO, "IVCO"> IVCO;  // up to NCOEF a COEF index, NCOEF+j species j
    std::int16_t NPRINT = 0;  // output points done in the current calculation
    std::int16_t NITAB = 0;
    std::int16_t ICFIRST = 0;  // first constant coefficient in COEF
    std::int16_t NVTC = 0;
    std::int16_t NVTT = 0;
    Arr1<float, MAXTTP, "TT"> TT;
    Arr1<std::int16_t, MAXTVC, "ITV"> ITV;
    Arr2<float, MAXTVC, MAXTTP, "TVC"> TVC;
    Arr1<std::int16_t, MAXRUN, "NCHRUN"> NCHRUN;
    Arr1<std::int16_t, MAXPHK, "PZMETH"> PZMETH;
    std::int16_t NMAX = 0;    // tracked maxima (negative: tracking off)
    Arr1<std::int16_t, MAXMAX, "MAXIDX"> MAXIDX;  // counted from the first active species
    Arr1<float, MAXMAX, "MAXVAL"> MAXVAL;
    Arr1<float, MAXMAX, "TATMAX"> TATMAX;
};

struct ReactionParameters {
    Arr1<float, MAXRPM, "RPARM"> RPARM;
    Arr1<float, MAXNKP, "SAVVAL"> SAVVAL;
    Arr1<std::int16_t, MAXNKP, "SAVIDX"> SAVIDX;  // > 0 a reaction, < 0 minus an RPARM index
    Arr1<std::int16_t, MAXRXN, "RPIDX"> RPIDX;
    Arr1<std::int16_t, MAXNKP, "SAVTYP"> SAVTYP;
    Arr1<std::int16_t, MAXRXN, "RTYPE"> RTYPE;
    Arr1<std::int16_t, MAXITB, "ITAB"> ITAB;
    Arr2<float, MAXWLB, MAXPHK, "AQB"> AQB;
    Arr1<float, MAXPHK, "NIGHTK"> NIGHTK;
};

struct ModelDefaults {
    Arr1<float, MAXNCF, "DEFCOEF"> DEFCOEF;
    Arr1<float, MAXSPC, "DEFY0"> DEFY0;
    Arr1<float, MAXPHK, "DEFPHK"> DEFPHK;
};

struct ModelNames {
    Arr1<Text<16>, MAXSPC, "SPNAME"> SPNAME;
    Arr1<Text<8>, MAXNCF, "COEFNM"> COEFNM;
    Text<12> SDFILE;
    Text<80> MODTITLE;
    Text<80> TITLE;     // columns 1-64 the label, 65-80 the stamp MM/DD/YY (HH:MM)
    Text<80> DEFTITLE;
    Arr1<Text<8>, MAXPHK, "PHKNAM"> PHKNAM;
    Arr1<Text<4>, MAXRXN, "RXLBL"> RXLBL;
    Arr1<Text<8>, MAXRUN, "RUNLAB"> RUNLAB;
    Text<8> PRMNAM;     // command-line word 2
    Text<16> MAXKW;     // command-line word 3
    Text<16> MAXSP;     // command-line word 4
};

// The solver's own record (NEQ, NST, NFE, NJE at its front), then the driver's arrays.
struct IntegrationState : SolverState {
    Arr1<float, MAXVCO, "VCOA"> VCOA;  // value at t = 0 in the current segment
    Arr1<float, MAXVCO, "VCOB"> VCOB;  // slope per minute in the current segment
    Arr1<float, LRWORK, "RWORK"> RWORK;
    Arr1<std::int16_t, LIWORK, "IWORK"> IWORK;
    Arr1<float, MAXACT, "ATOL"> ATOL;
    Arr1<float, MAXACT + MAXBLD, "YDOT"> YDOT;  // active derivatives, then buildup production
    Arr1<float, MAXBLD, "BRATE"> BRATE;
    Arr1<float, MAXBLD, "BCONC"> BCONC;
    Arr1<float, MAXRXN, "RXRATE"> RXRATE;
};

struct OptimizerControl {
    std::int16_t INDOPT = 0;  // 0 before the first pass, -1 base, 1..NPARM derivative, -2 trial, -3 done
    std::int16_t NPARM = 0;
    std::int16_t NRUN = 0;
    std::int16_t ITER = 0;
    std::int16_t MAXITR = 0;
    std::int16_t IRUN = 0;
    float FLAMDA = 0.0F;
    float CHISQR = 0.0F;
    float CHISQ0 = 0.0F;
    float MINCHI = 0.0F;
    float SAVEP = 0.0F;
    float MINFAC = 0.0F;
    Arr1<std::int16_t, MAXRUN, "NDATA"> NDATA;
    std::int16_t TRIES = 0;
    bool SHOWFIT = false;
};

struct OptLogName {
    Text<80> OPTLOGFN;
};

// Point p of observed channel c of one run.
struct ObservationArrays {
    Arr2<float, MAXTIM, MAXOCH, "OBSTIM"> OBSTIM;
    Arr2<float, MAXTIM, MAXOCH, "OBSVAL"> OBSVAL;
    Arr2<float, MAXTIM, MAXOCH, "OBSWT"> OBSWT;
};

// The parameter table of the fit: each parameter's name (the first word of the block line that
// sets it), its values, and the Levenberg-Marquardt arrays (ALPHA lower triangle used).
struct OptimizerArrays {
    Arr1<Text<16>, MAXPRM, "PNAME"> PNAME;
    Arr1<float, MAXPRM, "PARM"> PARM;    // current value
    Arr1<float, MAXPRM, "DPARM"> DPARM;  // step of the derivative passes
    Arr1<float, MAXPRM, "PSAVE"> PSAVE;  // values before a step; after an accepted one the standard errors
    Arr2<float, MAXPRM, MAXPRM, "ALPHA"> ALPHA;  // curvature matrix
    Arr1<float, MAXPRM, "BETA"> BETA;    // gradient
    Arr1<float, MAXPRM, "PMAX"> PMAX;
    Arr1<float, MAXPRM, "PMIN"> PMIN;
    Arr1<float, MAXPRM, "PBEST"> PBEST;  // values of the last evaluated accepted (or base) pass
    Arr1<float, MAXPRM, "SSQD"> SSQD;    // relative sensitivity
    float SUMWY2 = 0.0F;                 // sum of weight x observed value squared, all records
};

// One record of an observation file: an observation and the model values at its time, one per
// pass of the current chain (none in OPTDAT0.TMP).
struct ObservationRecord {
    std::int16_t channel = 0;  // 1..channels of the run, in input order
    std::int16_t species = 0;  // index into X
    float time = 0.0F;         // min
    float observed = 0.0F;
    float weight = 0.0F;
    Arr1<float, MAXPRM + 1, "MODVAL"> model;
};

struct ProgramState {
    RunControl run;
    FileNames files;
    ModelData model;
    ReactionParameters rates;
    ModelDefaults defaults;
    ModelNames names;
    IntegrationState integ;
    OptimizerControl opt;
    OptLogName optlog;
    ObservationArrays obs;
    OptimizerArrays fit;
    // The line reader keeps its own two records (the input library knows nothing of the model).
    static InputReaderState& reader() { return inputReader(); }
    static InputLine& input() { return inputLine(); }
};

ProgramState& state();
// Everything back to its program-start value, the line reader's records included.
void resetProgramState();
// The header section's run defaults; the fields of RunControl it does not name keep their values.
void setRunDefaults(RunControl& rc);

// Input-error counts (NERR, NERRT) stop at the largest 16-bit value: a count that wrapped to 0
// would let a block full of errors run, and end, as one without.
constexpr int MAXERR = 32767;
inline void countInputErrors(std::int16_t& count, int n = 1) {
    count = static_cast<std::int16_t>(std::clamp(count + n, 0, MAXERR));
}

}  // namespace kivo
