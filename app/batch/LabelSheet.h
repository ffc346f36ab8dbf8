// Sheets of labels: the codes of a list laid out in a grid on pages (A4,
// Letter, ...), each code with its quiet zone at the true module size of
// the single print (pixel size / 96 inch in whole printer dots) where it
// fits its label, else the most whole dots that fit, and its caption under
// it on one line; painted by the single print's painter (PicturePrint.h).
// A code that would print too small to be read is refused before anything
// is printed.
#pragma once

#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "PicturePrint.h"

class QPrinter;

struct SheetOptions {
    QPageSize::PageSizeId paper = QPageSize::A4;  // portrait
    // From the paper's left and top edges to the first label; the same
    // margins are kept free at the right and the bottom.
    double leftMm = 10;
    double topMm = 10;
    // The grid: columns x rows filling the paper within its margins; or,
    // when `labelMm` is set, labels of that size, `pitchMm` from one label's
    // corner to the next's (across, down), as many as fit.
    int columns = 3;
    int rows = 8;
    std::optional<QSizeF> labelMm = std::nullopt;
    QSizeF pitchMm = QSizeF(0, 0);
    int pixelSize = 8;  // 1 to 10
};

// Sheets sold ready cut, with their makers' measurements.
struct SheetPreset {
    const char* name;  // translated in the context "LabelSheet"
    SheetOptions options;
};
std::span<const SheetPreset> SheetPresets();

// The least module size a code is printed at: below it, phones and
// scanners read it badly or not at all.
constexpr double kLeastModuleMm = 0.25;
constexpr int kLeastModuleDots = 2;

// Why `options` lay out no label (no size, a pitch smaller than the label,
// margins or labels larger than the paper, ...), in words for the user;
// empty when they are usable. Checked before any other arithmetic.
QString SheetProblem(const SheetOptions& options);

// The cells of a sheet of `options` at `dpi` dots per inch, from the paper's
// corner, for usable options (SheetProblem empty).
SheetGrid LayOutSheet(const SheetOptions& options, int dpi);

// One row of a list, as a label: its code and caption, or none when the row
// is skipped.
struct LabelRow {
    std::uint64_t line = 0;  // where the row starts in the list, from 1
    std::optional<PrintedCode> label;
};
// The rows of a list from its start, one at a time; none at its end.
using LabelRows = std::function<std::optional<LabelRow>()>;

struct PrintedLabels {
    PrintedSheets sheets;
    std::uint64_t skipped = 0;  // rows with no label
};

// Prints the labels of the rows `rows()` reads on `printer`, set here to the
// paper of `options` (portrait) and painted from the paper's corner. The list
// is read twice: first every code is checked to print at least
// kLeastModuleMm and kLeastModuleDots a module on the labels at the printer's
// resolution, then it is printed. Raises Exception with the reason before
// anything is printed when the options are not usable, a code would print too
// small (naming its line), or no row gives a label; and as PrintSheets does.
// `cancel` stops it, nothing printed. Runs on any thread.
PrintedLabels PrintLabelSheets(QPrinter& printer, const SheetOptions& options,
                               const std::function<LabelRows()>& rows,
                               const std::atomic<bool>& cancel);
