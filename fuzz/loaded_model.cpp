// The loaded test model of the fuzz targets: one load, then a fresh copy of its state per input.
#include "loaded_model.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "driver/driver.hpp"
#include "driver/rate_integrals.hpp"
#include "driver/stored_calc.hpp"
#include "fuzz_support.hpp"
#include "input/inbuf.hpp"
#include "input/parse.hpp"
#include "model/channel_roles.hpp"
#include "model/model.hpp"
#include "optimisation/optimisation.hpp"
#include "photolysis/photolysis.hpp"

namespace kivo::fuzzing {
namespace {

std::string fileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

const LoadedModel& loadedModel(const char* modelFile, const char* name, std::string_view header) {
    // The initialiser runs on the first call only. Later calls return the same model whatever
    // their arguments, so one process can fuzz a single model and header.
    static const LoadedModel m = [&] {
        LoadedModel out;
        // This changes directory before the copy below, so a relative modelFile would be looked up
        // in the scratch directory. It also empties that directory, so callers load first and
        // write their own files afterwards.
        const InScratch here;
        const std::string mod = std::string(name) + ".MOD";
        writeFile("RUN.INT", header);
        std::error_code ec;
        fs::copy_file(modelFile, mod, ec);
        resetProgramState();
        resetTokenizer();
        state().files.MODNAM = name;
        state().files.INFILE = "RUN";
        // guarded swallows stops and fault reports, so only this flag, set after MODL returns,
        // tells a finished load from one that broke off.
        bool ok = false;
        guarded([&ok] {
            if (!io::openText(chan::LISTING, "RUN.OUT", io::TextOpen::CreateOrReplace)) return;
            INITIN(3);
            inputLine().LINE = "RUN.INT";
            FILEIN();
            MODL();
            ok = true;
        });
        if (!ok) std::abort();
        // guarded has closed the channels by now, so the files read below are no longer being
        // written.
        out.state = state();
        for (const auto& e : fs::directory_iterator(scratchDir())) {
            const std::string f = e.path().filename().string();
            if (f != mod && f != "RUN.INT" && f != "RUN.OUT") out.files.emplace_back(f, fileBytes(e.path()));
        }
        return out;
    }();
    return m;
}

void startFromLoaded(const LoadedModel& m) {
    // The names are relative, so the caller's InScratch must still be alive.
    for (const auto& [name, bytes] : m.files) writeFile(name, bytes);
    resetProgramState();
    state() = m.state;
    resetTokenizer();
    std::int16_t three = 3;
    // The delimiters are space, tab and equals sign, three characters. They are set after
    // resetTokenizer so that the reset cannot undo them.
    PARSE0(-1, " \t=", three);
    resetCalcFileState();
    resetRateIntegrals();
    resetStoredCalcBuffer();
    resetOptimiser();
    if (!io::openText(chan::LISTING, "RUN.OUT", io::TextOpen::CreateOrReplace)) std::abort();
}

void runInput(std::string_view text) {
    writeFile("IN.INT", text);
    INITIN(3);
    inputLine().LINE = "IN.INT";
    FILEIN();
}

}  // namespace kivo::fuzzing
