// The generator's one step: description in, routines, main program and model file out.
#include "mechgen.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "compile.hpp"
#include "description.hpp"
#include "emit.hpp"

namespace mechgen {
namespace {

// Reads the arguments, has the description parsed and compiled, and writes the outputs. run keeps
// a list of Output entries whose paths are fixed before the description is read, so that a failure
// at a later step can delete them together. Faults from parsing, compiling and the model name
// check gather in one Diagnostics and are printed in one go, and the contents are composed in
// memory before the first file is opened for writing.
struct Options {
    std::string description;
    std::string name;  // how the outputs' header comments name the description
    std::string model;
    std::string sourceDir;
    std::string modelDir;
    std::string depfile;
    bool test = false;
};

bool parseArgs(const std::vector<std::string>& args, Options& o, std::ostream& err) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after an option and moves i past it; a stays bound to the option
        // itself, so a missing value is reported under the option's name.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        bool ok = true;
        if (a == "--model")
            ok = value(o.model);
        else if (a == "--source-dir")
            ok = value(o.sourceDir);
        else if (a == "--model-dir")
            ok = value(o.modelDir);
        else if (a == "--name")
            ok = value(o.name);
        else if (a == "--depfile")
            ok = value(o.depfile);
        else if (a == "--test")
            o.test = true;
        else if (!a.empty() && a[0] != '-' && o.description.empty())
            o.description = a;
        else
            ok = false;
        if (!ok) {
            err << "mechgen: bad argument \"" << a << "\"\n";
            return false;
        }
    }
    if (o.description.empty() || o.model.empty() || o.sourceDir.empty() || o.modelDir.empty()) {
        err << "usage: mechgen <description> --model <NAME> --source-dir <dir> --model-dir <dir> "
               "[--name <text>] [--depfile <file>] [--test]\n";
        return false;
    }
    if (o.name.empty()) o.name = o.description;
    return true;
}

struct Output {
    std::string path;
    std::string content;
};

// Results of remove are ignored: on a first run some of the paths may not exist yet.
void removeAll(const std::vector<Output>& outs) {
    for (const Output& o : outs) std::remove(o.path.c_str());
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& err) {
    Options o;
    if (!parseArgs(args, o, err)) return 1;
    // The emitted contents are assigned by position: 0 the routines, 1 the main program, 2 the
    // model file, and 3 the dependency file when one is asked for.
    std::vector<Output> outs = {{o.sourceDir + "/mechanism.cpp", {}},
                                {o.sourceDir + "/main.cpp", {}},
                                {o.modelDir + "/" + o.model + ".MOD", {}}};
    if (!o.depfile.empty()) outs.push_back({o.depfile, {}});

    Diagnostics diag;
    const Description d = readDescription(o.description, diag);
    // Checked even after a parse error, so that one run reports every fault it can see.
    const Compiled c = d.opened ? compile(d, diag) : Compiled{};
    if (diag.ok() && d.model != o.model)
        diag.error(d.file, d.modelLine,
                   "the description's MODEL is " + d.model + ", the build expects " + o.model);
    if (!diag.ok()) {
        // In the order of the file, whichever check found them.
        std::vector<Message> errors = diag.errors();
        std::stable_sort(errors.begin(), errors.end(),
                         [](const Message& a, const Message& b) { return a.line < b.line; });
        for (const Message& m : errors)
            err << m.file << (m.line > 0 ? ":" + std::to_string(m.line) : std::string())
                << ": error: " << m.text << "\n";
        err << "mechgen: " << diag.errors().size() << (diag.errors().size() == 1 ? " error" : " errors")
            << "; nothing written\n";
        removeAll(outs);  // a stale set of outputs must not survive a failed generation
        return 1;
    }

    outs[0].content = emitRoutines(c, o.name);
    outs[1].content = emitMain(c, o.name, o.test);
    outs[2].content = emitModelFile(c);
    if (!o.depfile.empty()) {
        // One make rule with the routines as target, such as "gen/mechanism.cpp: a.txt o3.dat", so
        // that a change in a photolysis data file also calls for a new run.
        std::string deps = outs[0].path + ":";
        deps += " " + o.description;
        for (const std::string& f : d.dataFiles) deps += " " + f;
        outs[3].content = deps + "\n";
    }
    for (const Output& out : outs) {
        // Binary mode keeps the model file's CR LF endings as composed, where text mode may
        // translate them on some platforms.
        std::ofstream f(out.path, std::ios::binary);
        f << out.content;
        if (!f) {
            err << "mechgen: cannot write " << out.path << "\n";
            removeAll(outs);
            return 1;
        }
    }
    return 0;
}

}  // namespace mechgen
