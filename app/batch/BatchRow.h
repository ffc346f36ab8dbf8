// What a run is asked to do and what it tells of each row and of the whole.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

#include "Picture.h"

struct BatchOptions {
    PictureType format = PictureType::Bmp;
    int pixelSize = 8;  // 1 to 10
    bool quietZone = false;
    // Regular files already in the folder under a row's name are replaced;
    // otherwise the row's name is numbered past them. Anything that is not a
    // regular file is never replaced.
    bool replace = false;
    unsigned threads = 0;  // 0: one per core the process may run on
};

// One row as the run left it: a line of the manifest.
struct BatchRow {
    std::uint64_t line = 0;  // where the row starts in the list, from 1
    QString name;            // the list's name column
    QString text;
    QString encoded;        // the text the code holds, read back from its bytes; empty when skipped
    QString file;           // the file made, its name in the folder; empty when skipped
    std::size_t bytes = 0;  // bytes encoded (the text in the locale's character set)
    int version = 0;        // 1 to 40; 0 when skipped
    int modules = 0;        // modules per side, 21 to 177; 0 when skipped
    int pictureSide = 0;    // pixels per side of the picture, quiet zone included
    QString note;           // why it was skipped, or that characters became '?'
    std::size_t replaced = 0;  // characters the locale's set lacks, made '?'

    bool Made() const { return !file.isEmpty(); }
};

struct BatchSummary {
    std::uint64_t made = 0;
    std::uint64_t skipped = 0;
    std::uint64_t replaced = 0;  // rows made with characters made '?'
    bool cancelled = false;
    bool started = true;    // false: the folder could not be opened or written; no row made
    bool listEnded = true;  // the list was read to its end (or until cancelled)
    QString manifest;       // the manifest's path; empty when it could not be written
    QString error;          // why the list was not read to its end or the manifest not written
};
