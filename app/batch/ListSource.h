// The list the dialog makes codes of: a file the user chose, or the lines
// pasted into it; opened afresh for each pass (preview, count, run, labels),
// always beside the GUI thread.
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <vector>

#include "BatchRun.h"
#include "CodeList.h"
#include "LabelSheet.h"

struct ListSource {
    QString file;    // when set
    QString pasted;  // else

    bool Empty() const { return file.isEmpty() && pasted.isEmpty(); }
};

struct OpenedList {
    std::unique_ptr<std::istream> in;  // none when it cannot be read
    ListFormat format = ListFormat::kLines;
    QString problem;  // why not, for the user
};

// Opens `source`. A file that is not a regular file (a FIFO, a device, a
// folder), or one of the kernel's own (/proc, /sys), is refused without
// being opened: "not a regular file". May block on a slow file system: call
// it beside the GUI thread.
OpenedList OpenList(const ListSource& source);

// The rows of `source` as labels, from its start: each row's code, with its
// text, or with `byName` its name where it has one, under it; rows that
// cannot be made are skipped. Raises Exception when the list cannot be
// opened.
LabelRows LabelRowsOf(const ListSource& source, bool byName);

// The first rows of the list, as `options` will make them (file, text,
// version, picture size: the file empty and the reason as version for a row
// skipped), handed to `firstRows` as soon as they are read; returns the
// count of rows ("3 rows") once the list is read to its end, or why it could
// not be read. `stop` ends it early.
constexpr int kPreviewRows = 10;
QString PreviewList(const ListSource& source, const BatchOptions& options,
                    const std::atomic<bool>& stop,
                    const std::function<void(const std::vector<QStringList>&)>& firstRows);

// Makes `folder` when missing and counts the rows of `source` and those whose
// names are taken in it; `problem` says why not when that fails.
struct ListCount {
    std::uint64_t rows = 0;
    std::uint64_t taken = 0;
};
ListCount CountList(const ListSource& source, const QString& folder, PictureType format,
                    const std::atomic<bool>& stop, QString& problem);

// Runs `run` over the rows of `source`, calling `advanced` now and then (at
// least every 50 ms, and for each row skipped) with the rows done and the
// lines of rows skipped since the last call ("line 3: empty text\n").
// A list that cannot be opened or read is the summary's error.
BatchSummary RunList(
    const ListSource& source, BatchRun& run,
    const std::function<void(std::uint64_t done, const QString& skipped)>& advanced);
