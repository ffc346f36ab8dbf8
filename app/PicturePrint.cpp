/*
 * Prints a QR symbol and its text on one page, to a printer or a PDF file. AskAndPrint prepares
 * the printer, lets the dialog change it, then passes it to PrintQrCode, which gets its positions
 * from LayOutPrint and paints in printer dots.
 */
#include "PicturePrint.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>

#include "Exception.h"
#include "PictureNames.h"

namespace {

constexpr qreal kTextPoints = 8;

// `text` on one line: each line break (CR LF, or any one of the breaks
// Unicode knows) becomes a space.
QString OnOneLine(const QString& text) {
    QString line = text;
    // Goes before the single breaks, or a CR LF would become two spaces.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const char16_t lineBreak : {u'\n', u'\r', u'\v', u'\f', u'\u0085', u'\u2028', u'\u2029'})
        line.replace(QChar(lineBreak), u' ');
    return line;
}

}  // namespace

void PrintQrCode(QPrinter& printer, const QrModules& modules, int pixelSize, const QString& text) {
    // Within the page's margins, but placed from the paper's corner, so that
    // module edges fall on whole dots of the page.
    const QRect printable = printer.pageLayout().paintRectPixels(printer.resolution());
    // Has to follow the reading of `printable`: in full page mode the layout reports the whole
    // sheet, without margins.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw Exception((printer.outputFileName().isEmpty()
                             ? QCoreApplication::translate("PicturePrint", "Could not print on %1")
                                   .arg(printer.printerName())
                             : QCoreApplication::translate("PicturePrint", "Could not print to %1")
                                   .arg(QDir::toNativeSeparators(printer.outputFileName())))
                            .toStdString());
    }
    QFont font = painter.font();
    font.setPointSizeF(kTextPoints);
    painter.setFont(font);
    // Measured for the printer, not the screen, as the layout counts in its dots: 8 points are
    // about 67 dots at 600 dpi but 11 at 96.
    const QFontMetrics metrics(font, &printer);
    const PrintLayout layout = LayOutPrint(modules.width, pixelSize, printer.resolution(),
                                           printable.size(), metrics.height());
    // From here on coordinates count from the margins' corner, as the layout's do.
    painter.translate(printable.topLeft());

    const int dots = layout.dotsPerModule;
    // The first module lies inside the quiet zone: with 12 dots per module, 48 dots right of and
    // below the corner of layout.code. A run of 3 at x = 2, y = 1 then starts 72 right and 60 down
    // and is 36 wide and 12 high.
    const QPoint origin =
        layout.code.topLeft() + QPoint(kQuietZoneModules * dots, kQuietZoneModules * dots);
    painter.fillRect(layout.code, Qt::white);
    modules.ForEachDarkRun([&](int x, int y, int length) {
        painter.fillRect(origin.x() + x * dots, origin.y() + y * dots, length * dots, dots,
                         Qt::black);
    });
    painter.setPen(Qt::black);
    painter.drawText(layout.text, Qt::AlignHCenter | Qt::AlignTop,
                     metrics.elidedText(OnOneLine(text), Qt::ElideRight, layout.text.width()));
}

void PrintToPdf(QPrinter& printer, const QString& file) {
    // A name ending in .pdf is what switches QPrinter to PDF output.
    printer.setOutputFileName(file);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

void AskAndPrint(QWidget* parent, const PictureRecord& picture) {
    QPrinter printer(QPrinter::HighResolution);
    const QString name = PictureFileName(picture.text, QStringLiteral("pdf"));
    printer.setDocName(name);
    // Set before the dialog opens, so that it starts out from the PDF file; what the user changes
    // there lands in the same `printer`.
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        PrintToPdf(printer, QDir(DocumentsFolder()).filePath(name));
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QCoreApplication::translate("PicturePrint", "Print QR Code"));
    if (dialog.exec() != QDialog::Accepted) return;
    PrintQrCode(printer, picture.modules, picture.pixelSize, picture.text);
}
