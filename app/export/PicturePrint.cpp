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

#include "Exception.h"
#include "FileReplacement.h"
#include "PictureNames.h"
#include "PrintSystem.h"

namespace {

constexpr qreal kTextPoints = 8;

// `text` on one line: each line break (CR LF, or any one of the breaks
// Unicode knows) becomes a space.
QString OnOneLine(const QString& text) {
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const char16_t lineBreak : {u'\n', u'\r', u'\v', u'\f', u'\u0085', u'\u2028', u'\u2029'})
        line.replace(QChar(lineBreak), u' ');
    return line;
}

}  // namespace

namespace {

// Draws the page with `painter`, begun on a device of `resolution` dots per
// inch whose origin is the paper's corner, the printable area being `printable`.
void DrawPage(QPainter& painter, int resolution, const QRect& printable, const QrModules& modules,
              int pixelSize, const QString& text) {
    QFont font = painter.font();
    font.setPointSizeF(kTextPoints);
    painter.setFont(font);
    const QFontMetrics metrics(font, painter.device());
    const PrintLayout layout =
        LayOutPrint(modules.width, pixelSize, resolution, printable.size(), metrics.height());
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
                     metrics.elidedText(OnOneLine(text), Qt::ElideRight, layout.text.width()));
}

Exception PrintFailed(const QString& file, const QString& reason) {
    return Exception(QCoreApplication::translate("PicturePrint", "Could not print to %1: %2")
                         .arg(QDir::toNativeSeparators(file), reason)
                         .toStdString());
}

// Prints the page as a PDF into memory, as `printer` is set up, and puts it
// in place of `file` only once it is whole: a failure leaves an old file as it
// was, and nothing here opens what is not a regular file.
void PrintPdfFile(QPrinter& printer, const QString& file, const QRect& printable,
                  const QrModules& modules, int pixelSize, const QString& text) {
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPdfVersion(static_cast<QPagedPaintDevice::PdfVersion>(printer.pdfVersion()));
        writer.setResolution(printer.resolution());
        writer.setPageLayout(printer.pageLayout());
        writer.setTitle(printer.docName());
        writer.setCreator(printer.creator());
        QPainter painter;
        if (!painter.begin(&writer)) {
            throw PrintFailed(
                file, QCoreApplication::translate("PicturePrint", "The page could not be started"));
        }
        DrawPage(painter, printer.resolution(), printable, modules, pixelSize, text);
        painter.end();
    }
    const ReplaceFailure failure =
        ReplaceFile(QFile::encodeName(file).toStdString(), std::span(pdf.constData(), pdf.size()));
    if (!failure.empty()) throw PrintFailed(file, QString::fromStdString(failure));
}

}  // namespace

void PrintQrCode(QPrinter& printer, const QrModules& modules, int pixelSize, const QString& text) {
    // Within the page's margins, but placed from the paper's corner, so that
    // module edges fall on whole dots of the page.
    const QRect printable = printer.pageLayout().paintRectPixels(printer.resolution());
    printer.setFullPage(true);
    if (!printer.outputFileName().isEmpty()) {
        PrintPdfFile(printer, printer.outputFileName(), printable, modules, pixelSize, text);
        return;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw Exception(QCoreApplication::translate("PicturePrint", "Could not print on %1")
                            .arg(printer.printerName())
                            .toStdString());
    }
    DrawPage(painter, printer.resolution(), printable, modules, pixelSize, text);
    painter.end();
    if (const QString refused = QString::fromStdString(RefusedPrintJob()); !refused.isEmpty()) {
        throw Exception(QCoreApplication::translate("PicturePrint", "Could not print on %1: %2")
                            .arg(printer.printerName(), refused)
                            .toStdString());
    }
}

void PrintToPdf(QPrinter& printer, const QString& file) {
    printer.setOutputFileName(file);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

void AskAndPrint(QWidget* parent, const PictureRecord& picture) {
    QPrinter printer(QPrinter::HighResolution);
    const QString name = PictureFileName(picture.text, QStringLiteral("pdf"));
    printer.setDocName(name);
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        PrintToPdf(printer, QDir(DocumentsFolder()).filePath(name));
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QCoreApplication::translate("PicturePrint", "Print QR Code"));
    if (dialog.exec() != QDialog::Accepted) return;
    PrintQrCode(printer, picture.modules, picture.pixelSize, picture.text);
}
