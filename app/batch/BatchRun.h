// Many codes at once: each row of a list becomes one picture file in a
// folder, named from the row, plus a manifest "codes.csv" that lists every
// row with what became of it.
//
// The run reads the list as a stream and keeps a bounded number of rows in
// flight, so that a list of any length takes the same memory. Worker
// threads (one per core) compose each row's picture with the window's own
// composer and write it to a hidden temporary file in the folder; the
// calling thread takes the rows back in list order, gives each its name and
// renames its file to it, so that a name is never half written and names are
// numbered in list order. Nothing here writes the window's output file or
// stops the process: a row that cannot be made is skipped, with the reason.
#pragma once

#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "Picture.h"

class CodeListReader;

struct BatchOptions {
    PictureType format = PictureType::Bmp;
    int pixelSize = 8;  // 1 to 10
    bool quietZone = false;
    // Regular files already in the folder under a row's name are replaced;
    // otherwise the row's name is numbered past them. Anything that is not a
    // regular file is never replaced.
    bool replace = false;
    unsigned threads = 0;  // 0: one per core
};

// One row as the run left it: a line of the manifest.
struct BatchRow {
    std::uint64_t line = 0;  // where the row starts in the list, from 1
    QString name;            // the list's name column
    QString text;
    QString file;           // the file made, its name in the folder; empty when skipped
    std::size_t bytes = 0;  // bytes encoded (the text in the locale's character set)
    int version = 0;        // 1 to 40; 0 when skipped
    int modules = 0;        // modules per side, 21 to 177; 0 when skipped
    int pictureSide = 0;    // pixels per side of the picture, quiet zone included
    QString note;           // why it was skipped, or that characters became '?'

    bool Made() const { return !file.isEmpty(); }
};

struct BatchSummary {
    std::uint64_t made = 0;
    std::uint64_t skipped = 0;
    bool cancelled = false;
    QString manifest;  // the manifest's path; empty when it could not be written
    QString error;     // why the list was not read to its end or the manifest not written
};

// The file name a row gets before numbering: its name column when that holds
// a usable name (characters that no file name may hold made '-', the
// extension added when missing), else the name Save proposes for its text.
QString BaseFileName(const QString& name, const QString& text, PictureType format);

class BatchRun {
public:
    // Makes the files in `folder`, which must exist.
    BatchRun(QString folder, BatchOptions options);

    // Makes every row of `list`; calls `onRow` for each, in list order, on
    // the calling thread; returns when all are done or the run is
    // cancelled. The manifest is written as rows finish and put in place at
    // the end, cancelled or not.
    BatchSummary Run(CodeListReader& list, const std::function<void(const BatchRow&)>& onRow);

    // Stops the run from any thread: no new row is started; the rows being
    // written are finished and kept, those not started are dropped.
    void Cancel() { cancelled_.store(true); }

private:
    QString folder_;
    BatchOptions options_;
    std::atomic<bool> cancelled_{false};
};
