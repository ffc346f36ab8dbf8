/*
 * Paints QR Codes in the cells of a grid, on a printer or into a PDF. PrintSheets pulls the codes
 * one at a time from a function and picks the way: with an output file name set, the sheets become
 * a PDF in memory that then replaces the file, otherwise they go straight to the printer. Both
 * ways share one painting loop, which polls the cancel flag before each code and once at the end.
 * Modules measure whole device dots, so their edges stay sharp. A single picture is the same job
 * with a grid of one cell.
 */
#include "PicturePrint.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "Exception.h"
#include "FileReplacement.h"
#include "PictureNames.h"
#include "PrintSystem.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("PicturePrint", text); }

// Paints `code` in `cell` with `painter`, whose font is the text's, on a
// device of `dpi` dots per inch: the symbol and its quiet zone as
// LayOutPrint places them, and the text on one line under it, elided where
// it is too long. Returns the dots per module painted.
int PaintCode(QPainter& painter, const QFontMetrics& metrics, int dpi, int pixelSize,
              const QRectF& cell, const PrintedCode& code) {
    const PrintLayout layout =
        LayOutPrint(code.modules.width, pixelSize, dpi, cell, metrics.height());
    const int dots = layout.dotsPerModule;
    // White covers the quiet zone too, so only the dark runs are left to paint; a run of 7 modules
    // at 5 dots is one rectangle of 35 by 5.
    painter.fillRect(layout.code, Qt::white);
    const QPoint origin =
        layout.code.topLeft() + QPoint(kQuietZoneModules * dots, kQuietZoneModules * dots);
    code.modules.ForEachDarkRun([&](int x, int y, int length) {
        painter.fillRect(origin.x() + x * dots, origin.y() + y * dots, length * dots, dots,
                         Qt::black);
    });
    painter.drawText(layout.text, Qt::AlignHCenter | Qt::AlignTop,
                     metrics.elidedText(OnOneLine(code.text), Qt::ElideRight, layout.text.width()));
    return dots;
}

// Paints the codes `next` hands out on `device`, begun on `painter`, cell
// after cell of `grid`, a new page each time one is full; `first` is the
// first of them.
PrintedSheets PaintSheets(QPainter& painter, QPagedPaintDevice& device, int dpi,
                          const SheetGrid& grid, PrintedCode first,
                          const std::function<std::optional<PrintedCode>()>& next,
                          const std::atomic<bool>& cancel) {
    QFont font = painter.font();
    font.setPointSizeF(grid.textPoints);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Measured for the device: 8 points are about 133 dots at 1200 dpi, but 11 at 96 dpi.
    const QFontMetrics metrics(font, &device);
    const int perPage = grid.columns * grid.rows;
    PrintedSheets printed;
    for (std::optional<PrintedCode> code = std::move(first); code; code = next()) {
        if (cancel.load()) return {.cancelled = true};
        const int onPage = printed.codes % perPage;
        if (onPage == 0) {
            // Beginning the painter has already started the first page. A page is added only once
            // there is a code for it, so 12 codes at 12 to a page leave no blank sheet behind.
            if (printed.codes > 0) device.newPage();
            ++printed.pages;
        }
        // Rows fill from left to right: with 3 columns and 4 rows, the 17th code has onPage 4 and
        // lands in the second column of the second row, on page 2.
        const QRectF cell(grid.origin + QPointF((onPage % grid.columns) * grid.step.width(),
                                                (onPage / grid.columns) * grid.step.height()),
                          grid.cell);
        const int dots = PaintCode(painter, metrics, dpi, grid.pixelSize, cell, *code);
        // The first code sets the minimum outright, so the value it started with cannot win.
        printed.fewestDots = printed.codes == 0 ? dots : std::min(printed.fewestDots, dots);
        printed.mostDots = std::max(printed.mostDots, dots);
        ++printed.codes;
    }
    if (cancel.load()) return {.cancelled = true};
    return printed;
}

// Prints the sheets as a PDF into memory, as `printer` is set up, and puts it
// in place of its file only once it is whole: a failure or a cancel leaves an
// old file as it was, and nothing here opens what is not a regular file.
PrintedSheets PrintPdfFile(QPrinter& printer, const SheetGrid& grid, PrintedCode first,
                           const std::function<std::optional<PrintedCode>()>& next,
                           const std::atomic<bool>& cancel) {
    const QString file = printer.outputFileName();
    const auto failed = [&](const QString& reason) {
        return Exception(Tr(QT_TRANSLATE_NOOP("PicturePrint", "Could not print to %1: %2"))
                             .arg(QDir::toNativeSeparators(file), reason)
                             .toStdString());
    };
    QByteArray pdf;
    PrintedSheets printed;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPdfVersion(static_cast<QPagedPaintDevice::PdfVersion>(printer.pdfVersion()));
        // The grid is in dots at the printer's resolution, so the writer has to match it or the
        // cells would land elsewhere.
        writer.setResolution(printer.resolution());
        writer.setPageLayout(printer.pageLayout());
        writer.setTitle(printer.docName());
        writer.setCreator(printer.creator());
        QPainter painter;
        if (!painter.begin(&writer))
            throw failed(Tr(QT_TRANSLATE_NOOP("PicturePrint", "The page could not be started")));
        printed = PaintSheets(painter, writer, printer.resolution(), grid, std::move(first), next,
                              cancel);
        // Ending the painter completes the document; only then may pdf be read.
        painter.end();
    }
    if (printed.cancelled) return printed;
    const ReplaceFailure failure = ReplaceFile(std::filesystem::path(file.toStdU16String()),
                                               std::span(pdf.constData(), pdf.size()));
    if (!failure.empty()) throw failed(QString::fromStdString(failure));
    return printed;
}

}  // namespace

// The dots per module that fit, at most what pixelSize asks for at 96 dpi; 0 when not even one
// fits. Example: pixelSize 4 at 600 dpi wants 25 dots; a cell of 1000 by 900 with text 70 high has
// room for 760, which over a side of 33 modules gives 23.
int DotsPerModule(int modules, int pixelSize, int dpi, QSizeF cell, int textHeight) {
    const int side = modules + 2 * kQuietZoneModules;
    const int wanted = std::max(1, static_cast<int>(std::lround(pixelSize * dpi / 96.0)));
    // The text's height counts twice because LayOutPrint centres the code in the cell: the strip
    // below is then high enough for the text, and an equal one above stays empty.
    const double room = std::min(cell.width(), cell.height() - 2.0 * textHeight);
    const int fits = room <= 0 ? 0 : static_cast<int>(std::floor(room / side));
    return std::min(wanted, fits);
}

PrintLayout LayOutPrint(int modules, int pixelSize, int dpi, const QRectF& cell, int textHeight) {
    // A cell with no room still gets one dot per module and may be overrun; a caller that must
    // know asks DotsPerModule, which gives 0.
    const int dots = std::max(1, DotsPerModule(modules, pixelSize, dpi, cell.size(), textHeight));
    const int length = (modules + 2 * kQuietZoneModules) * dots;
    const QRect code(static_cast<int>(std::floor(cell.x() + (cell.width() - length) / 2)),
                     static_cast<int>(std::floor(cell.y() + (cell.height() - length) / 2)), length,
                     length);
    return {dots, code,
            QRect(static_cast<int>(std::floor(cell.x())), code.bottom() + 1,
                  static_cast<int>(std::floor(cell.width())), textHeight)};
}

QString OnOneLine(const QString& text) {
    QString line = text;
    // Before the single characters, or a CR LF pair would become two spaces.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const char16_t lineBreak : {u'\n', u'\r', u'\v', u'\f', u'\u0085', u'\u2028', u'\u2029'})
        line.replace(QChar(lineBreak), u' ');
    return line;
}

PrintedSheets PrintSheets(QPrinter& printer, const SheetGrid& grid,
                          const std::function<std::optional<PrintedCode>()>& next,
                          const std::atomic<bool>& cancel) {
    // Fetched before anything is opened, so an empty or cancelled run starts no print job and
    // touches no file.
    std::optional<PrintedCode> first = next();
    if (!first || cancel.load()) return {.cancelled = cancel.load()};
    // From here positions count from the paper's corner and the margins drop out of the layout's
    // paint rectangle, so PrintQrCode has to read that rectangle before it calls this.
    printer.setFullPage(true);
    if (!printer.outputFileName().isEmpty())
        return PrintPdfFile(printer, grid, std::move(*first), next, cancel);
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw Exception(Tr(QT_TRANSLATE_NOOP("PicturePrint", "Could not print on %1"))
                            .arg(printer.printerName())
                            .toStdString());
    }
    const PrintedSheets printed =
        PaintSheets(painter, printer, printer.resolution(), grid, std::move(*first), next, cancel);
    if (printed.cancelled) {
        // Before the painter ends, since ending it would finish the job.
        printer.abort();
        return printed;
    }
    // Ended by hand, not by its destructor, so that the job is finished before the check below.
    painter.end();
    if (const QString refused = QString::fromStdString(RefusedPrintJob()); !refused.isEmpty()) {
        throw Exception(Tr(QT_TRANSLATE_NOOP("PicturePrint", "Could not print on %1: %2"))
                            .arg(printer.printerName(), refused)
                            .toStdString());
    }
    return printed;
}

void PrintQrCode(QPrinter& printer, const QrModules& modules, int pixelSize, const QString& text) {
    // The page within its margins, placed from the paper's corner so that
    // module edges fall on whole dots of the page.
    const QRect printable = printer.pageLayout().paintRectPixels(printer.resolution());
    const SheetGrid page = {.columns = 1,
                            .rows = 1,
                            .origin = printable.topLeft(),
                            .cell = printable.size(),
                            .step = printable.size(),
                            .textPoints = 8,
                            .pixelSize = pixelSize};
    std::optional<PrintedCode> code = PrintedCode{modules, text};
    // Hands out the one code, then nothing, which ends the loop in PaintSheets.
    const auto next = [&] { return std::exchange(code, std::nullopt); };
    const std::atomic<bool> never{false};
    PrintSheets(printer, page, next, never);
}

void PrintToPdf(QPrinter& printer, const QString& file) {
    printer.setOutputFileName(file);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

void AskAndPrint(QWidget* parent, const PictureRecord& picture) {
    QPrinter printer(QPrinter::HighResolution);
    const QString name = PictureFileName(picture.text, QStringLiteral("pdf"));
    printer.setDocName(name);
    // With no printer installed, the dialog starts out set to a PDF in the documents folder.
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        PrintToPdf(printer, QDir(DocumentsFolder()).filePath(name));
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QCoreApplication::translate("PicturePrint", "Print QR Code"));
    if (dialog.exec() != QDialog::Accepted) return;
    PrintQrCode(printer, picture.modules, picture.pixelSize, picture.text);
}
