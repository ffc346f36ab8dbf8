#include "RunSignals.h"

#include <atomic>
#include <csignal>

#include "BatchRun.h"
#include "CommandProcess.h"
#include "FileReplacement.h"

namespace {

std::atomic<BatchRun*>& RunToCancel() {
    static std::atomic<BatchRun*> run{nullptr};
    return run;
}
std::atomic<int>& CameSignal() {
    static std::atomic<int> signal{0};
    return signal;
}

extern "C" void CancelRunOnSignal(int signal) {
    CameSignal().store(signal);
    if (BatchRun* const run = RunToCancel().load()) run->Cancel();
}

}  // namespace

RunSignals::RunSignals(BatchRun& run) {
    // The placements' own handlers first, so that they are the ones put back.
    CleanUpPlacementsOnEndingSignals();
    CameSignal().store(0);
    RunToCancel().store(&run);
    signals_ = std::make_unique<CancelSignals>(CancelRunOnSignal, CancelSignals::Process::kWindow);
}

RunSignals::~RunSignals() { End(); }

void RunSignals::End() {
    if (!signals_) return;
    RunToCancel().store(nullptr);
    signals_.reset();
    if (const int signal = CameSignal().exchange(0); signal != 0) std::raise(signal);
}
