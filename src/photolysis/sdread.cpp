// SDREAD: a spectral distribution from a ".SDR" file or inline after ".SD-", stored in interval form.
//
// The points are read into a work table; the block's spectrum changes only when the whole read
// succeeds, so a failed ".SD-" leaves the rates of the spectrum before it.
#include <array>
#include <string>

#include "input/channels.hpp"
#include "input/helpers.hpp"
#include "input/inbuf.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "model/channel_roles.hpp"
#include "model/records.hpp"
#include "photolysis/photolysis.hpp"
#include "photolysis/photolysis_private.hpp"

namespace kivo {
namespace {

constexpr std::int16_t FAILED = 2;
constexpr int SDFILE_CHANNEL = 9;

// Response of the instrument that measured uncorrected spectra: factors at 0.25, 0.26, ..., 0.50 um.
constexpr int NCORR = 26;
constexpr std::array<float, NCORR> RESPONSE = {1.5F,   1.1F,  0.86F, 0.67F,  0.625F, 0.59F,  0.533F,
                                               0.5F,   0.487F, 0.475F, 0.464F, 0.495F, 0.505F, 0.5F,
                                               0.46F,  0.485F, 0.495F, 0.52F,  0.565F, 0.61F,  0.655F,
                                               0.735F, 0.81F,  0.855F, 0.88F,  1.0F};
constexpr float CORR_FIRST = 0.25F;
constexpr float CORR_STEP = 0.01F;

SpectralDistribution spectrum_;

struct WorkPoints {
    Arr1<float, MAXSWL, "WLS"> wl;
    Arr1<float, MAXSWL, "SDIST"> value;
};
WorkPoints work_;

io::TextChannel& listing() { return io::text(chan::LISTING); }

// Where the lines come from: the file on channel 9, or the run input.
class Source {
public:
    explicit Source(bool inlineData) : inline_(inlineData) {}
    bool isInline() const { return inline_; }
    // The next line's first 80 columns; false at the end of the file or of the input.
    bool next(Text<80>& line) {
        if (inline_) {
            INBUF("SDIST: ", 7);
            if (inputReader().ISTAT == 2) return false;
            line.assign(inputLine().LINE.sub(1, 80));
            return true;
        }
        return io::text(SDFILE_CHANNEL).read("(A80)", line) == fmt::ReadStatus::Ok;
    }

private:
    bool inline_;
};

bool endsData(const Text<80>& line) { return line.startsWith("#END") || line.sub(1, 8) == "        "; }

void fail() { state().run.IERR = FAILED; }

// Multiplies each point below 0.50 um by the response factor there, interpolated between the table's
// wavelengths (accumulated in single precision, as the table was written).
void correctResponse(int n) {
    std::array<float, NCORR> at{};
    float w = CORR_FIRST;
    for (int t = 0; t < NCORR; ++t) {
        at[static_cast<std::size_t>(t)] = w;
        w += CORR_STEP;
    }
    int t = 0;
    for (int j = 1; j <= n; ++j) {
        const float x = work_.wl(j);
        while (t + 1 < NCORR && at[static_cast<std::size_t>(t + 1)] <= x) ++t;
        if (t + 1 >= NCORR) {
            if (x == at[NCORR - 1]) work_.value(j) *= RESPONSE[NCORR - 1];
            continue;
        }
        const auto u = static_cast<std::size_t>(t);
        const float f = RESPONSE[u] + (RESPONSE[u + 1] - RESPONSE[u]) * (x - at[u]) / (at[u + 1] - at[u]);
        work_.value(j) *= f;
    }
}

void listPoints(int n) {
    fmt::OutList pairs;
    for (int j = 1; j <= n; ++j) {
        pairs.add(work_.wl(j));
        pairs.add(work_.value(j));
    }
    listing().writeLines(fmt::format("(' ',5X,'(WL,SDIST) =',5('  (',0P,F5.3,1P,E11.3,')',:),/,"
                                     "(' ',18X,5('  (',0P,F5.3,1P,E11.3,')',:)))",
                                     pairs));
}

void keep(int n) {
    SpectralDistribution& sd = spectrum_;
    for (int k = 1; k <= n; ++k) {
        sd.WLS(k) = work_.wl(k);
        sd.S1(k) = 0.0F;
        sd.S2(k) = 0.0F;
        if (k == n) {
            sd.S1(k) = work_.value(k);
        } else if (const float d = work_.wl(k + 1) - work_.wl(k); d != 0.0F) {
            sd.S2(k) = (work_.value(k + 1) - work_.value(k)) / d;
            sd.S1(k) = work_.value(k) - sd.S2(k) * work_.wl(k);
        }
    }
    state().run.NSWL = static_cast<std::int16_t>(n);
}

// The points after the label; the count, or -1 after a failure that has been reported.
int readPoints(Source& src, const std::string& what, bool& correct) {
    const RunControl& rc = state().run;
    int n = 0;
    Text<80> line;
    while (src.next(line)) {
        if (endsData(line)) break;
        if (line.at(1) == '!') continue;
        if (line.startsWith("UNCO")) {
            correct = true;
            if (rc.ECHO) listing().writeFree("     RESPONSE CORRECTIONS APPLIED");
            continue;
        }
        if (n == MAXSWL) stopProgram(0, "INCREASE MAXSWL IN SDREAD");
        Text<80> fields = line;
        std::int16_t two = 2;
        ALIN16(two, fields);
        float w = 0.0F;
        float v = 0.0F;
        if (fmt::readLine("(2G16.0)", fields.view(), fmt::InList(w, v)) != fmt::ReadStatus::Ok) {
            listing().write("(/,' UNDECODABLE INPUT LINE = ',A80)", line);
            // The rest of inline data is no block input.
            if (src.isInline()) {
                while (src.next(line) && !endsData(line)) {
                }
            }
            return -1;
        }
        // Equal wavelengths write a step; a falling one has no meaning as a spectrum.
        if (n > 0 && w < work_.wl(n))
            stopProgram(0, "SDREAD: WAVELENGTHS OF SPECTRUM " + what + " DESCEND AT POINT " + std::to_string(n + 1) +
                               ".");
        ++n;
        work_.wl(n) = w;
        work_.value(n) = v;
    }
    return n;
}

}  // namespace

SpectralDistribution& spectrum() { return spectrum_; }

void phot::resetSpectrum() { spectrum_ = SpectralDistribution{}; }

void SDREAD() {
    KIVO_ROUTINE("SDREAD");
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    const Text<12>& sdfile = ps.names.SDFILE;
    rc.IERR = 0;
    bool correct = false;
    Source src(sdfile.isBlank());
    const std::string what = src.isInline() ? std::string("INLINE") : std::string(sdfile.trimmed());
    Text<80> label;
    if (src.isInline()) {
        if (!src.next(label) || label.startsWith("#END")) {
            listing().write("(/,' NO SDIST DATA INPUT AFTER .SD- SPECIFIED')");
            return fail();
        }
    } else {
        Text<60> name;
        std::int16_t length = 0;
        FILNAM(length, name, ps.files.SDRDIR.view(), sdfile.view(), ".SDR");
        if (rc.ECHO) listing().write("(/,' SPECTRAL DISTRIBUTION FILE = ',A12)", sdfile);
        if (!io::openText(SDFILE_CHANNEL, name.view(), io::TextOpen::ReadExisting)) {
            listing().write("(/,' CAN''T OPEN SDIST FILE.  FILENAME = ''',A12,'''')", sdfile);
            return fail();
        }
        if (!src.next(label)) {
            io::close(SDFILE_CHANNEL);
            listing().write("(/,' THIS SDIST FILE IS EMPTY')");
            return fail();
        }
    }
    if (rc.ECHO) listing().write("(/,5X,'LABEL = ',A80)", label);
    const int n = readPoints(src, what, correct);
    if (!src.isInline()) io::close(SDFILE_CHANNEL);
    if (n < 0) return fail();
    if (n < 2) {
        listing().write("(/,' NEED AT LEAST 2 WAVELENGTHS TO DEFINE SDIST.',I3,' INPUT.')", static_cast<std::int16_t>(n));
        return fail();
    }
    if (correct) {
        if (work_.wl(1) < CORR_FIRST) {
            listing().write("(/,' ATTEMPT TO CORRECT SDIST FOR WL<.250')");
            return fail();
        }
        correctResponse(n);
    }
    if (rc.ECHO) listPoints(n);
    keep(n);
}

}  // namespace kivo
