// A list run, as signals that end the program meet it.
#pragma once

#include <atomic>
#include <memory>

#include "CommandProcess.h"

class BatchRun;

// While one lives, the signals CancelSignals names for `process` cancel
// `run` instead of ending the program at once, and set `inputCancelled`
// when given, so that a list waiting for input stops waiting. The window's
// run then ends the program as that signal would have (End), once the run
// has put every file it made in place, whole and listed; the command line
// takes the signal (Release) and reports it in its exit status. The
// handlers from before, the file placement's own among them, are put back.
// One at a time.
class RunSignals {
public:
    explicit RunSignals(BatchRun& run,
                        CancelSignals::Process process = CancelSignals::Process::kWindow,
                        std::atomic<bool>* inputCancelled = nullptr);
    ~RunSignals();
    RunSignals(const RunSignals&) = delete;
    RunSignals& operator=(const RunSignals&) = delete;

    // Puts the handlers from before back; the signal that came during the
    // run, 0 when none came (or when it was taken before).
    int Release();

    // Release, then, when a signal came during the run, raises it again;
    // returns when none came.
    void End();

private:
    std::unique_ptr<CancelSignals> signals_;
};
