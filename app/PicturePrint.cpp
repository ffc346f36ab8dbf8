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
#include "PictureExport.h"
#include "PictureSave.h"

namespace {

constexpr qreal kTextPoints = 8;

// Where the code and its text go on a printable area of `area` dots at `dpi`
// dots per inch, for a symbol of `modules` modules per side drawn at
// `pixelSize` pixels per module, with `textHeight` dots under it for the text.
struct PrintLayout {
    int dotsPerModule;  // pixelSize / 96 inch in whole dots; when the code does
                        // not fit, the most whole dots that fit; at least 1
    QRect code;         // the symbol and its quiet zone, centred in the area
    QRect text;         // the line under the code, as wide as the area
};
PrintLayout LayOutPrint(int modules, int pixelSize, int dpi, QSize area, int textHeight) {
    const int side = modules + 2 * kQuietZoneModules;
    const int wanted = std::max(1, static_cast<int>(std::lround(pixelSize * dpi / 96.0)));
    // Centred, the code leaves as much room above it as the text takes below.
    const int fits = std::min(area.width() / side, (area.height() - 2 * textHeight) / side);
    const int dots = std::max(1, std::min(wanted, fits));
    const int length = side * dots;
    const QRect code((area.width() - length) / 2, (area.height() - length) / 2, length, length);
    return {dots, code, QRect(0, code.bottom() + 1, area.width(), textHeight)};
}

}  // namespace

void PrintQrCode(QPrinter& printer, const QrModules& modules, int pixelSize, const QString& text) {
    // Within the page's margins, but placed from the paper's corner, so that
    // module edges fall on whole dots of the page.
    const QRect printable = printer.pageLayout().paintRectPixels(printer.resolution());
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
    const QFontMetrics metrics(font, &printer);
    const PrintLayout layout = LayOutPrint(modules.width, pixelSize, printer.resolution(),
                                           printable.size(), metrics.height());
    painter.translate(printable.topLeft());

    const int dots = layout.dotsPerModule;
    const QPoint origin =
        layout.code.topLeft() + QPoint(kQuietZoneModules * dots, kQuietZoneModules * dots);
    painter.fillRect(layout.code, Qt::white);
    modules.ForEachDarkRun([&](int x, int y, int length) {
        painter.fillRect(origin.x() + x * dots, origin.y() + y * dots, length * dots, dots,
                         Qt::black);
    });
    painter.setPen(Qt::black);
    painter.drawText(layout.text, Qt::AlignHCenter | Qt::AlignTop,
                     metrics.elidedText(text, Qt::ElideRight, layout.text.width()));
}

void PrintToPdf(QPrinter& printer, const QString& file) {
    printer.setOutputFileName(file);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

void AskAndPrint(QWidget* parent, const QrModules& modules, int pixelSize, const QString& text) {
    QPrinter printer(QPrinter::HighResolution);
    const QString name = PictureFileName(text, QStringLiteral("pdf"));
    printer.setDocName(name);
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        PrintToPdf(printer, QDir(DocumentsFolder()).filePath(name));
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QCoreApplication::translate("PicturePrint", "Print QR Code"));
    if (dialog.exec() != QDialog::Accepted) return;
    PrintQrCode(printer, modules, pixelSize, text);
}
