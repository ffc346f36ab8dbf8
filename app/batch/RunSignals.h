// The window's list run, as signals that end the program meet it.
#pragma once

#include <memory>

class BatchRun;
class CancelSignals;

// While one lives, SIGTERM, SIGHUP and SIGINT cancel `run` instead of ending
// the program at once; End then ends the program as that signal would have,
// once the run has put every file it made in place, whole and listed. The
// handlers from before, the file placement's own among them, are put back.
// One at a time.
class RunSignals {
public:
    explicit RunSignals(BatchRun& run);
    ~RunSignals();
    RunSignals(const RunSignals&) = delete;
    RunSignals& operator=(const RunSignals&) = delete;

    // Puts the handlers from before back, then, when a signal came during the
    // run, raises it again; returns when none came.
    void End();

private:
    std::unique_ptr<CancelSignals> signals_;
};
