/*
 * Turns a signal that would end the program into a cancelled batch run. The constructor points
 * process-wide atomics at the run and at the input flag, then installs a handler that stores the
 * signal's number and cancels both. Release unhooks all of it and hands the number back, and End
 * raises it again. As the atomics are shared, a second live object would overwrite the first one's
 * pointers.
 */
#include "RunSignals.h"

#include <csignal>

#include "BatchRun.h"
#include "FileReplacement.h"

namespace {

std::atomic<BatchRun*>& RunToCancel() {
    static std::atomic<BatchRun*> run{nullptr};
    return run;
}
std::atomic<std::atomic<bool>*>& InputToCancel() {
    static std::atomic<std::atomic<bool>*> input{nullptr};
    return input;
}
std::atomic<int>& CameSignal() {
    static std::atomic<int> signal{0};
    return signal;
}

extern "C" void CancelRunOnSignal(int signal) {
    CameSignal().store(signal);
    if (std::atomic<bool>* const input = InputToCancel().load()) input->store(true);
    if (BatchRun* const run = RunToCancel().load()) run->Cancel();
}

}  // namespace

RunSignals::RunSignals(BatchRun& run, CancelSignals::Process process,
                       std::atomic<bool>* inputCancelled) {
    // The placements' own handlers first, so that they are the ones put back.
    CleanUpPlacementsOnEndingSignals();
    CameSignal().store(0);
    InputToCancel().store(inputCancelled);
    // Set before the handler goes in, so that a signal arriving right after finds its run.
    RunToCancel().store(&run);
    signals_ = std::make_unique<CancelSignals>(CancelRunOnSignal, process);
}

RunSignals::~RunSignals() { End(); }

int RunSignals::Release() {
    if (!signals_) return 0;
    RunToCancel().store(nullptr);
    InputToCancel().store(nullptr);
    signals_.reset();
    // Taking the number leaves 0, and signals_ is null by now, so the destructor after a Release
    // raises nothing.
    return CameSignal().exchange(0);
}

void RunSignals::End() {
    if (const int signal = Release(); signal != 0) std::raise(signal);
}
