// Printing codes: sheets of cells, each holding one code with its quiet zone
// at the size it has on a 96-dpi screen, in whole printer dots, and its text
// under it on one line. The single print is a sheet of one cell, the page
// within its margins; label sheets (LabelSheet.h) are grids of them.
#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>

#include "Picture.h"

class QPrinter;
class QWidget;

// Whole printer dots per module for a symbol of `modules` modules per side
// (quiet zone not included) drawn at `pixelSize` pixels per module, in a cell
// of `cell` dots at `dpi` whose text takes `textHeight` dots: pixelSize / 96
// inch in whole dots; when the code does not fit, the most whole dots that
// fit. Centred, the code leaves as much room above it as the text takes
// below, so two text heights are kept free. 0 when not one dot fits.
int DotsPerModule(int modules, int pixelSize, int dpi, QSizeF cell, int textHeight);

// Where the code and its text go in `cell` (dots from the page's corner).
struct PrintLayout {
    int dotsPerModule;  // DotsPerModule, at least 1
    QRect code;         // the symbol and its quiet zone, centred in the cell, on whole dots
    QRect text;         // the line under the code, as wide as the cell
};
PrintLayout LayOutPrint(int modules, int pixelSize, int dpi, const QRectF& cell, int textHeight);

// `text` on one line: each line break (CR LF, or any one of the breaks
// Unicode knows) becomes a space.
QString OnOneLine(const QString& text);

// One code to print, and the text printed under it.
struct PrintedCode {
    QrModules modules;
    QString text;
};

// The cells of a sheet, in dots of the printer's resolution from the
// paper's corner: `columns` x `rows`, the first at `origin`, each `cell`
// large with `step` from one to the next, left to right and top to bottom.
struct SheetGrid {
    int columns = 0;
    int rows = 0;
    QPointF origin = QPointF(0, 0);
    QSizeF cell = QSizeF(0, 0);
    QSizeF step = QSizeF(0, 0);
    qreal textPoints = 8;  // the text's font size
    int pixelSize = 8;     // 1 to 10, of the screen size the codes print at
};

// What was printed, and at which module sizes (whole printer dots).
struct PrintedSheets {
    int codes = 0;
    int pages = 0;
    int fewestDots = 0;  // per module, over the codes printed
    int mostDots = 0;
    bool cancelled = false;  // nothing was printed nor written
};

// Prints the codes `next` hands out until it returns none, cell after cell
// of `grid`, on as many pages of `printer` as they take, painted from the
// paper's corner (the printer is set to full page), its page layout as it
// is. When `next` has none to start with, or `cancel` is set before the
// last page is done, nothing is printed or written. Runs on any thread.
//
// A printer set to a file makes the PDF in memory and puts it in place of
// the file as Save does (see FileReplacement.h): only once it is whole, never
// through what is not a regular file. Raises Exception "Could not print to
// FILE: REASON" when that fails; "Could not print on PRINTER" when the
// printer cannot be started, and "Could not print on PRINTER: REASON" when
// the print system refuses the job (a queue that rejects jobs, or one that is
// gone), with the reason and status CUPS gives.
PrintedSheets PrintSheets(QPrinter& printer, const SheetGrid& grid,
                          const std::function<std::optional<PrintedCode>()>& next,
                          const std::atomic<bool>& cancel);

// Prints on `printer` one page: the symbol of `modules` centred within the
// page's margins, and `text` under it in 8 pt, elided where it does not fit.
// Raises Exception as PrintSheets does.
void PrintQrCode(QPrinter& printer, const QrModules& modules, int pixelSize, const QString& text);

// Makes `printer` print to the PDF file `file`, with margins of 10 mm, as
// for a sheet that will be printed later.
void PrintToPdf(QPrinter& printer, const QString& file);

// Asks with the print dialog and prints `picture` there, with its text. With
// no printer installed the dialog proposes a PDF file in the Documents
// folder, named as a saved picture of the text would be ("qr-....pdf").
void AskAndPrint(QWidget* parent, const PictureRecord& picture);
