/*
 * Lays labels out on a sheet and prints a list of codes on them. Measurements are in millimetres
 * until LayOutSheet turns them into printer dots. PrintLabelSheets calls SheetProblem first, since
 * LayOutSheet checks nothing itself, and then goes through the list twice: once to measure each
 * code, once to print. Each call of `rows` must therefore start again at the first row.
 */
#include "LabelSheet.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPrinter>
#include <algorithm>
#include <cmath>

#include "Exception.h"

namespace {

constexpr qreal kTextPoints = 7;
constexpr double kMmPerInch = 25.4;
constexpr int kMostCells = 50;          // columns, and rows, of a grid
constexpr double kLongestMm = 2000;     // any length of a sheet's
constexpr double kToleranceMm = 0.001;  // makers' measurements fit exactly

QString Tr(const char* text) { return QCoreApplication::translate("LabelSheet", text); }

// The paper's size in millimetres, portrait.
QSizeF PaperMm(QPageSize::PageSizeId paper) { return QPageSize(paper).size(QPageSize::Millimeter); }

// How many of `cell` go into `length` at `step`, the first at 0.
int Fit(double length, double cell, double step) {
    // On A4 with side margins of 7.25 mm, 195.5 mm are left: (195.5 - 63.5) / 66 is exactly 2, so
    // 3 labels fit. The tolerance keeps a rounding error just below 2 from costing a column.
    if (cell > length + kToleranceMm) return 0;
    return 1 + static_cast<int>(std::floor((length - cell) / step + kToleranceMm / step));
}

// Refuses NaN and infinity, which could slip through the comparisons in SheetProblem. Zero and
// negative lengths pass, and are tested there.
bool Usable(double mm) { return std::isfinite(mm) && mm <= kLongestMm; }

}  // namespace

std::span<const SheetPreset> SheetPresets() {
    // Static, so that the span returned stays valid. The measurements fill the paper exactly: for
    // the first, 2 × 12.9 + 8 × 33.9 = 297 mm, the height of A4. The names are only marked for
    // translation here.
    static const SheetPreset presets[] = {
        {QT_TRANSLATE_NOOP("LabelSheet", "A4, 3 × 8 labels of 63.5 × 33.9 mm"),
         {.paper = QPageSize::A4,
          .leftMm = 7.25,
          .topMm = 12.9,
          .labelMm = QSizeF(63.5, 33.9),
          .pitchMm = QSizeF(66, 33.9)}},
        {QT_TRANSLATE_NOOP("LabelSheet", "A4, 3 × 7 labels of 63.5 × 38.1 mm"),
         {.paper = QPageSize::A4,
          .leftMm = 7.25,
          .topMm = 15.15,
          .labelMm = QSizeF(63.5, 38.1),
          .pitchMm = QSizeF(66, 38.1)}},
        {QT_TRANSLATE_NOOP("LabelSheet", "Letter, 3 × 10 labels of 2⅝ × 1 inch"),
         {.paper = QPageSize::Letter,
          .leftMm = 4.7625,
          .topMm = 12.7,
          .labelMm = QSizeF(66.675, 25.4),
          .pitchMm = QSizeF(69.85, 25.4)}},
    };
    return presets;
}

QString SheetProblem(const SheetOptions& options) {
    const QSizeF paper = PaperMm(options.paper);
    // Each margin counts twice, as the right and bottom ones equal the left and top: on A4, 210 mm
    // wide, a left margin of 105 mm is refused.
    if (!Usable(options.leftMm) || !Usable(options.topMm) || options.leftMm < 0 ||
        options.topMm < 0 || 2 * options.leftMm >= paper.width() ||
        2 * options.topMm >= paper.height()) {
        return Tr(QT_TRANSLATE_NOOP("LabelSheet", "The margins leave no room on the paper."));
    }
    // Without a label size the grid divides the room between the margins, so pitch and label size
    // play no part.
    if (!options.labelMm) {
        if (options.columns < 1 || options.rows < 1 || options.columns > kMostCells ||
            options.rows > kMostCells) {
            return Tr(QT_TRANSLATE_NOOP("LabelSheet", "A grid has 1 to %1 columns and rows."))
                .arg(kMostCells);
        }
        return {};
    }
    const QSizeF label = *options.labelMm;
    const QSizeF pitch = options.pitchMm;
    if (!Usable(label.width()) || !Usable(label.height()) || !(label.width() > 0) ||
        !(label.height() > 0)) {
        return Tr(QT_TRANSLATE_NOOP("LabelSheet", "The labels have no size."));
    }
    // A pitch equal to the label is allowed: such labels touch, as the presets' do from row to
    // row.
    if (!Usable(pitch.width()) || !Usable(pitch.height()) ||
        pitch.width() < label.width() - kToleranceMm ||
        pitch.height() < label.height() - kToleranceMm) {
        return Tr(QT_TRANSLATE_NOOP("LabelSheet",
                                    "The pitch, from one label to the next, is less than the "
                                    "label: the labels would overlap."));
    }
    // The same tolerance as in Fit, so a label accepted here is counted at least once there.
    if (label.width() > paper.width() - 2 * options.leftMm + kToleranceMm ||
        label.height() > paper.height() - 2 * options.topMm + kToleranceMm) {
        return Tr(QT_TRANSLATE_NOOP("LabelSheet", "The labels do not fit on the paper."));
    }
    return {};
}

SheetGrid LayOutSheet(const SheetOptions& options, int dpi) {
    // Dots per millimetre: at 300 dpi a label 63.5 mm wide becomes 750 dots.
    const double dots = dpi / kMmPerInch;
    const QSizeF paper = PaperMm(options.paper);
    const QSizeF area(paper.width() - 2 * options.leftMm, paper.height() - 2 * options.topMm);
    SheetGrid grid;
    grid.origin = QPointF(options.leftMm, options.topMm) * dots;
    grid.textPoints = kTextPoints;
    grid.pixelSize = options.pixelSize;
    if (options.labelMm) {
        grid.columns = Fit(area.width(), options.labelMm->width(), options.pitchMm.width());
        grid.rows = Fit(area.height(), options.labelMm->height(), options.pitchMm.height());
        grid.cell = *options.labelMm * dots;
        grid.step = options.pitchMm * dots;
    } else {
        grid.columns = options.columns;
        grid.rows = options.rows;
        // The cells share the room with no gap, so the step from one to the next is the cell
        // itself.
        grid.cell = QSizeF(area.width() / grid.columns, area.height() / grid.rows) * dots;
        grid.step = grid.cell;
    }
    return grid;
}

PrintedLabels PrintLabelSheets(QPrinter& printer, const SheetOptions& options,
                               const std::function<LabelRows()>& rows,
                               const std::atomic<bool>& cancel) {
    // Comes before the printer's settings are touched, so refused options leave them unchanged.
    if (const QString problem = SheetProblem(options); !problem.isEmpty())
        throw Exception(problem.toStdString());
    // Puts the origin at the corner of the paper instead of the printable area; the margins are
    // measured from the paper's edge.
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(options.paper));
    printer.setPageOrientation(QPageLayout::Portrait);
    const int dpi = printer.resolution();
    const SheetGrid grid = LayOutSheet(options, dpi);

    // Every code first, so that none is printed too small to be read.
    QFont font;
    font.setPointSizeF(grid.textPoints);
    // Measured for the printer, not the screen, so the height is in the same dots as the cell.
    const int textHeight = QFontMetrics(font, &printer).height();
    PrintedLabels printed;
    std::uint64_t labels = 0;
    const LabelRows check = rows();
    while (const std::optional<LabelRow> row = check()) {
        // Nothing has been printed yet, so the result says cancelled and drops the count of
        // skipped rows.
        if (cancel.load()) return {.sheets = {.cancelled = true}};
        // A row without a label is counted, not an error. The count is made in this pass only.
        if (!row->label) {
            ++printed.skipped;
            continue;
        }
        ++labels;
        const int dots =
            DotsPerModule(row->label->modules.width, grid.pixelSize, dpi, grid.cell, textHeight);
        // Both limits must hold: enough dots, and enough millimetres at this resolution (3 dots at
        // 300 dpi are 0.254 mm). The 1e-9 keeps a module of exactly the least size from being
        // refused through rounding.
        if (dots < kLeastModuleDots || dots * kMmPerInch / dpi < kLeastModuleMm - 1e-9) {
            throw Exception(
                Tr(QT_TRANSLATE_NOOP("LabelSheet",
                                     "Line %1: its code would print at %2 mm a module on these "
                                     "labels, too small to be read (at least %3 mm and %4 "
                                     "printer dots are needed). Choose larger labels or a "
                                     "shorter text; nothing was printed."))
                    .arg(row->line)
                    .arg(std::max(dots, 0) * kMmPerInch / dpi, 0, 'f', 2)
                    .arg(kLeastModuleMm, 0, 'f', 2)
                    .arg(kLeastModuleDots)
                    .toStdString());
        }
    }
    // A list whose rows were all skipped, or that has none, stops here, before PrintSheets is
    // called.
    if (labels == 0) {
        throw Exception(
            Tr(QT_TRANSLATE_NOOP("LabelSheet",
                                 "No row of the list gives a label: nothing was printed."))
                .toStdString());
    }

    const LabelRows print = rows();
    // Sets only the sheets' part of the result; the skipped count from the first pass stays.
    printed.sheets = PrintSheets(
        printer, grid,
        [&]() -> std::optional<PrintedCode> {
            while (std::optional<LabelRow> row = print()) {
                // Rows without a label are passed over without counting them again. The row is a
                // local copy, so its label can be moved out.
                if (row->label) return std::move(row->label);
            }
            return std::nullopt;
        },
        cancel);
    return printed;
}
