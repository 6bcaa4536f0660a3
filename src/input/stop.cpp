// Program stops, the fault report and the top-level runner of both programs.
#include "input/stop.hpp"

#include <cstdio>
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

void ioFault(std::string_view text, int channel) {
    FaultReport r;
    r.text = std::string(text);
    r.channel = channel;
    const io::ChannelInfo info = io::channelInfo(channel);
    r.fileName = info.fileName;
    r.record = info.record;
    r.position = info.position;
    r.chain = callChain();
    throw r;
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

int runProgram(const std::function<void()>& body) {
    platform::installInterruptHandler();
    int code = 0;
    try {
        body();
    } catch (const ProgramStop& stop) {
        code = stop.code;
        io::closeAll();
        if (!stop.text.empty()) {
            if (stop.where == StopText::Console) {
                io::console().writeFree(stop.text);
            } else if (stop.where == StopText::ErrorOutput) {
                io::finishConsoleLine();
                std::fputs((stop.text + "\r\n").c_str(), stderr);
            }
        }
    } catch (const FaultReport& fault) {
        code = kFaultExitCode;
        io::closeAll();
        io::finishConsoleLine();
        std::fputs(fault.render().c_str(), stderr);
    }
    io::closeAll();
    io::finishConsoleLine();
    std::fflush(stdout);
    std::fflush(stderr);
    return code;
}

}  // namespace kivo
