#include "LabelSheet.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <algorithm>
#include <cmath>

#include "Exception.h"
#include "FileReplacement.h"

namespace {

constexpr qreal kTextPoints = 7;
constexpr qreal kMarginMm = 10;
constexpr double kMmPerInch = 25.4;

QString Tr(const char* text) { return QCoreApplication::translate("LabelSheet", text); }

}  // namespace

SheetGrid LayOutSheet(const SheetOptions& options, QSizeF area, int dpi) {
    SheetGrid grid;
    if (options.labelMm) {
        const double dots = dpi / kMmPerInch;
        grid.cell = *options.labelMm * dots;
        grid.step = grid.cell + QSizeF(options.gapMm, options.gapMm) * dots;
        const auto fit = [](double length, double cell, double step) {
            return cell > length ? 0 : 1 + static_cast<int>((length - cell) / step);
        };
        grid.columns = fit(area.width(), grid.cell.width(), grid.step.width());
        grid.rows = fit(area.height(), grid.cell.height(), grid.step.height());
    } else {
        grid.columns = std::max(1, options.columns);
        grid.rows = std::max(1, options.rows);
        grid.cell = QSizeF(area.width() / grid.columns, area.height() / grid.rows);
        grid.step = grid.cell;
    }
    return grid;
}

int DotsPerModule(int modules, int pixelSize, int dpi, QSizeF cell, int textHeight) {
    const int side = modules + 2 * kQuietZoneModules;
    const int wanted = std::max(1, static_cast<int>(std::lround(pixelSize * dpi / 96.0)));
    const int fits =
        static_cast<int>(std::floor(std::min(cell.width(), cell.height() - textHeight) / side));
    return std::max(1, std::min(wanted, fits));
}

namespace {

// Draws the labels `next` hands out on `device`, already begun on `painter`,
// within `printable` (dots from the paper's corner), a new page each time one
// is full.
PrintedSheets DrawSheets(QPainter& painter, QPagedPaintDevice& device, int dpi,
                         const QRect& printable, const SheetOptions& options,
                         const std::function<std::optional<Label>()>& next) {
    const SheetGrid grid = LayOutSheet(options, printable.size(), dpi);
    QFont font = painter.font();
    font.setPointSizeF(kTextPoints);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(font, &device);
    const int perPage = grid.columns * grid.rows;
    PrintedSheets printed;
    for (std::optional<Label> label = next(); label; label = next(), ++printed.labels) {
        const int onPage = printed.labels % perPage;
        if (onPage == 0) {
            if (printed.labels > 0) device.newPage();
            ++printed.pages;
        }
        const QPointF corner =
            QPointF(printable.topLeft()) + QPointF((onPage % grid.columns) * grid.step.width(),
                                                   (onPage / grid.columns) * grid.step.height());
        const int dots = DotsPerModule(label->modules.width, options.pixelSize, dpi, grid.cell,
                                       metrics.height());
        printed.fewestDots = printed.labels == 0 ? dots : std::min(printed.fewestDots, dots);
        printed.mostDots = std::max(printed.mostDots, dots);
        const int length = (label->modules.width + 2 * kQuietZoneModules) * dots;
        // The code and its caption, centred together in the cell, on whole dots.
        const QPoint code(
            static_cast<int>(corner.x() + (grid.cell.width() - length) / 2),
            static_cast<int>(corner.y() + (grid.cell.height() - length - metrics.height()) / 2));
        painter.fillRect(QRect(code, QSize(length, length)), Qt::white);
        const QPoint origin = code + QPoint(kQuietZoneModules * dots, kQuietZoneModules * dots);
        label->modules.ForEachDarkRun([&](int x, int y, int run) {
            painter.fillRect(origin.x() + x * dots, origin.y() + y * dots, run * dots, dots,
                             Qt::black);
        });
        const QRect text(static_cast<int>(corner.x()), code.y() + length,
                         static_cast<int>(grid.cell.width()), metrics.height());
        painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop,
                         metrics.elidedText(label->caption, Qt::ElideRight, text.width()));
    }
    return printed;
}

Exception DoNotFit() {
    return Exception(
        Tr(QT_TRANSLATE_NOOP("LabelSheet", "The labels do not fit on the paper")).toStdString());
}

}  // namespace

PrintedSheets PrintLabelSheets(QPrinter& printer, const SheetOptions& options,
                               const std::function<std::optional<Label>()>& next) {
    printer.setPageSize(QPageSize(options.paper));
    printer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                           QPageLayout::Millimeter);
    const int dpi = printer.resolution();
    const QRect printable = printer.pageLayout().paintRectPixels(dpi);
    // Placed from the paper's corner, so that module edges fall on whole dots.
    printer.setFullPage(true);
    const SheetGrid grid = LayOutSheet(options, printable.size(), dpi);
    if (grid.columns == 0 || grid.rows == 0) throw DoNotFit();
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw Exception(Tr(QT_TRANSLATE_NOOP("LabelSheet", "Could not print on %1"))
                            .arg(printer.printerName())
                            .toStdString());
    }
    return DrawSheets(painter, printer, dpi, printable, options, next);
}

PrintedSheets PrintLabelSheetsToPdf(const QString& file, int dpi, const SheetOptions& options,
                                    const std::function<std::optional<Label>()>& next) {
    const auto failed = [&](const QString& reason) {
        return Exception(Tr(QT_TRANSLATE_NOOP("LabelSheet", "Could not print to %1: %2"))
                             .arg(QDir::toNativeSeparators(file), reason)
                             .toStdString());
    };
    // The PDF in memory, the whole page painted from the paper's corner.
    QByteArray pdf;
    PrintedSheets printed;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(dpi);
        writer.setPageLayout(QPageLayout(QPageSize(options.paper), QPageLayout::Portrait,
                                         QMarginsF(), QPageLayout::Millimeter));
        const QRect paper = writer.pageLayout().fullRectPixels(dpi);
        const int margin = static_cast<int>(std::lround(kMarginMm / kMmPerInch * dpi));
        const QRect printable = paper.adjusted(margin, margin, -margin, -margin);
        if (const SheetGrid grid = LayOutSheet(options, printable.size(), dpi);
            grid.columns == 0 || grid.rows == 0) {
            throw DoNotFit();
        }
        QPainter painter;
        if (!painter.begin(&writer)) {
            throw failed(Tr(QT_TRANSLATE_NOOP("LabelSheet", "The page could not be started")));
        }
        printed = DrawSheets(painter, writer, dpi, printable, options, next);
        painter.end();
    }
    // In place of the file only once whole, as Save replaces files.
    const ReplaceFailure failure = ReplaceFile(std::filesystem::path(file.toStdU16String()),
                                               std::span(pdf.constData(), pdf.size()));
    if (!failure.empty()) throw failed(QString::fromStdString(failure));
    return printed;
}
