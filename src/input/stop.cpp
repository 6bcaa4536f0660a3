// Program stops, the fault report and the top-level runner of both programs.
#include "input/stop.hpp"

#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "input/array.hpp"
#include "input/channels.hpp"
#include "input/routine.hpp"
#include "input/text.hpp"
#include "platform/platform.hpp"

namespace kivo {

void stopProgram(int code, std::string_view text, StopText where) {
    throw ProgramStop{code, std::string(text), where};
}

std::string FaultReport::render() const {
    std::string s = "Run-time error: " + text + "\r\n";
    if (channel != 0 || !fileName.empty()) {
        s += "  File = " + (fileName.empty() ? std::string("(none)") : fileName) +
             ", channel " + std::to_string(channel) + ", record " + std::to_string(record) +
             ", position " + std::to_string(position) + "\r\n";
    }
    if (!chain.empty()) {
        s += "  Called from:";
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) s += " " + *it;
        s += "\r\n";
    }
    return s;
}

void fileFault(std::string_view text, int channel, std::string_view fileName, long record, long position) {
    FaultReport r;
    r.text = std::string(text);
    r.fileName = std::string(fileName);
    r.channel = channel;
    r.record = record;
    r.position = position;
    r.chain = callChain();
    throw r;
}

void ioFault(std::string_view text, int channel) {
    const io::ChannelInfo info = io::channelInfo(channel);
    fileFault(text, channel, info.fileName, info.record, info.position);
}

void internalFault(std::string_view text) {
    FaultReport r;
    r.text = std::string(text);
    r.chain = callChain();
    throw r;
}

void boundsFault(const char* array, long index, long capacity) {
    internalFault("index " + std::to_string(index) + " of array " + array + " outside 1.." +
                  std::to_string(capacity));
}

void boundsFault2(const char* array, long i, long k, long rows, long cols) {
    internalFault("index (" + std::to_string(i) + "," + std::to_string(k) + ") of array " + array +
                  " outside (1.." + std::to_string(rows) + ",1.." + std::to_string(cols) + ")");
}

void textRangeFault(int width, int first, int last) {
    internalFault("columns " + std::to_string(first) + ".." + std::to_string(last) +
                  " outside a text of " + std::to_string(width));
}

namespace {

// Console output at the very end: a console that cannot be written to must not hide the exit code.
bool consoleQuietly(const std::function<void()>& write) {
    try {
        write();
        return true;
    } catch (const FaultReport&) {
        return false;
    }
}

// Written whole: a NUL (in a file name taken from the input) must not cut off the rest of the report.
void toErrorOutput(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stderr); }

}  // namespace

int runProgram(const std::function<void()>& body) {
    platform::installInterruptHandler();
    int code = 0;
    std::optional<ProgramStop> stop;
    std::optional<FaultReport> fault;
    try {
        body();
    } catch (const ProgramStop& s) {
        stop = s;
        code = s.code;
    } catch (const FaultReport& f) {
        fault = f;
    } catch (const std::exception& e) {
        // Nothing the programs throw themselves, but the files still get closed and the run reported.
        FaultReport f;
        f.text = e.what();
        fault = f;
    }
    // The files are closed first, so that they are complete whatever the end looks like; data
    // that cannot be written out then is a fault of its own.
    try {
        io::closeAll();
    } catch (const FaultReport& f) {
        if (!fault) fault = f;
    }
    if (stop && !stop->text.empty()) {
        if (stop->where == StopText::Console) {
            if (!consoleQuietly([&] { io::console().writeFree(stop->text); })) toErrorOutput(stop->text + "\r\n");
        } else if (stop->where == StopText::ErrorOutput) {
            consoleQuietly([] { io::finishConsoleLine(); });
            toErrorOutput(stop->text + "\r\n");
        }
    }
    if (fault) {
        code = kFaultExitCode;
        consoleQuietly([] { io::finishConsoleLine(); });
        toErrorOutput(fault->render());
    }
    consoleQuietly([] { io::finishConsoleLine(); });
    std::fflush(stdout);
    std::fflush(stderr);
    return code;
}

}  // namespace kivo
