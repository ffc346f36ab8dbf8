// Many codes at once: each row of a list becomes one picture file in a
// folder, named from the row, plus a manifest "codes.csv" that lists every
// row with what became of it.
//
// The run reads the list as a stream on a thread of its own and keeps a
// bounded number of rows in flight (BatchWorkers), so that a list of any
// length takes the same memory. Worker threads (one per core the process
// may run on) compose each row's picture with the window's own composer and
// place its file in the folder through the one placement routine
// (BatchNamer over OutputFolder): written whole first, never through a link,
// numbered when its name is taken, in list order among rows of the same
// name. The calling thread takes the rows back in list order as soon as each
// is made and writes its line of the manifest (BatchManifest). Nothing here
// writes the window's output file or stops the process: a row that cannot be
// made is skipped, with the reason. On one core there are no workers: the
// calling thread reads, makes, places and reports each row in turn.
#pragma once

#include <QString>
#include <atomic>
#include <functional>

#include "BatchNamer.h"
#include "BatchRow.h"

class CodeListReader;

class BatchRun {
public:
    // Makes the files in `folder`, which must exist.
    BatchRun(QString folder, BatchOptions options);

    // Makes every row of `list`; calls `onRow` for each, in list order, on
    // the calling thread; returns when all are done or the run is
    // cancelled. The manifest is written as rows finish and put in place at
    // the end, cancelled or not.
    BatchSummary Run(CodeListReader& list, const std::function<void(const BatchRow&)>& onRow);

    // Stops the run from any thread, a signal handler included: no new row
    // is started; the rows being written are finished and kept, those not
    // started are dropped.
    void Cancel() { cancelled_.store(true); }

private:
    QString folder_;
    BatchOptions options_;
    std::atomic<bool> cancelled_{false};
};
