// Sheets of labels: the codes of a list laid out in a grid on pages (A4,
// Letter, ...), each code with its quiet zone at the true module size of
// the single print (pixel size / 96 inch in whole printer dots) where it
// fits its label, else the most whole dots that fit, and its caption under
// it.
#pragma once

#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

#include "Picture.h"

class QPrinter;

struct SheetOptions {
    QPageSize::PageSizeId paper = QPageSize::A4;
    // The grid: columns x rows filling the page within its margins; or,
    // when `labelMm` is set, labels of that size with `gapMm` between them,
    // as many as fit.
    int columns = 3;
    int rows = 8;
    std::optional<QSizeF> labelMm;
    double gapMm = 0;
    int pixelSize = 8;
};

// One label: the symbol and the line under it.
struct Label {
    QrModules modules;
    QString caption;
};

// Where the labels go on a printable area of `area` dots at `dpi`: the
// cells, left to right and top to bottom, each `cell` dots with `step`
// dots from one to the next.
struct SheetGrid {
    int columns = 0;
    int rows = 0;
    QSizeF cell;
    QSizeF step;
};
SheetGrid LayOutSheet(const SheetOptions& options, QSizeF area, int dpi);

// Whole printer dots per module for a code of `modules` modules (quiet zone
// not included) in a cell of `cell` dots with `textHeight` dots for its
// caption: pixelSize / 96 inch when that fits, else the most that fit; at
// least 1.
int DotsPerModule(int modules, int pixelSize, int dpi, QSizeF cell, int textHeight);

// What was printed, and at which module sizes (whole printer dots).
struct PrintedSheets {
    int labels = 0;
    int pages = 0;
    int fewestDots = 0;  // per module, over the labels printed
    int mostDots = 0;
};

// Prints the labels `next` hands out until it returns none, on as many
// pages of `printer` as they take. Paper and margins (10 mm) are set here.
// Raises Exception when the printer (or the PDF file) cannot be started.
PrintedSheets PrintLabelSheets(QPrinter& printer, const SheetOptions& options,
                               const std::function<std::optional<Label>()>& next);

// Prints to the PDF file `file` at `dpi`: the PDF is made in memory and put
// in place of the file as Save replaces files (FileReplacement.h), only once
// whole and never through what is not a regular file. Raises Exception
// "Could not print to FILE: REASON" on failure.
PrintedSheets PrintLabelSheetsToPdf(const QString& file, int dpi, const SheetOptions& options,
                                    const std::function<std::optional<Label>()>& next);
