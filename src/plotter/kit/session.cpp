// The layer's own settings and the end of the run: names, routing, finishing every output.
#include <optional>

#include "input/stop.hpp"
#include "plotter/kit/layer.hpp"
#include "plotter/kit/state.hpp"

namespace krt::kit {

void setRunName(std::string_view name) { kitState().runName = std::string(name); }
void setPlotName(std::string_view name) { kitState().plotName = std::string(name); }
const std::string& runName() { return kitState().runName; }
const std::string& plotName() { return kitState().plotName; }

void routeTo(std::shared_ptr<Backend> backend) {
    KitState& k = kitState();
    k.out = nullptr;
    k.route = std::move(backend);
}

void finish() {
    KitState& k = kitState();
    // Every output is finished even when one fails; the first failure is reported.
    std::optional<kivo::FaultReport> failure;
    const auto finishing = [&](Backend& b) {
        try {
            b.finish();
        } catch (const kivo::FaultReport& f) {
            if (!failure) failure = f;
        }
    };
    try {
        if (k.out != nullptr) flushLine();
    } catch (const kivo::FaultReport& f) {
        failure = f;
    }
    k.line.points.clear();
    k.out = nullptr;
    if (k.route) finishing(*k.route);
    for (auto& [kind, b] : k.outputs) finishing(*b);
    k.outputs.clear();
    if (failure) throw *failure;
}

void finishQuietly() noexcept {
    try {
        finish();
    } catch (...) {
        // The run is ending on a failure already; that one is the report.
    }
}

void resetKit() {
    KitState& k = kitState();
    k.outputs.clear();
    k = KitState{};
}

}  // namespace krt::kit
