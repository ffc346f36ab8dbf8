// Label sheets printed to PDF and read back with poppler: every code
// decodes, at the module size stated, page after page.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "AnsiText.h"
#include "Exception.h"
#include "LabelPrintPlugin.h"
#include "LabelSheet.h"
#include "QrDecode.h"
#include "QrModules.h"

// Test messages show texts as text.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

constexpr int kDpi = 300;

// Page `page` of `pdf` rendered by poppler at kDpi, in grey; null when none.
QImage RenderPage(const QString& pdf, int page) {
    const QString png = pdf + ".png";
    QProcess poppler;
    poppler.start("pdftoppm", {"-r", QString::number(kDpi), "-gray", "-png", "-singlefile", "-f",
                               QString::number(page), "-l", QString::number(page), pdf, pdf});
    if (!poppler.waitForFinished(60'000) || poppler.exitCode() != 0) return {};
    QImageReader::setAllocationLimit(0);
    return QImage(png).convertToFormat(QImage::Format_Grayscale8);
}

// The width of the first run of dark dots in the first row that has one,
// within `cell`: the top-left finder pattern, 7 modules wide.
double FinderDotsPerModule(const QImage& page, const QRect& cell) {
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        const std::span<const uchar> row(page.constScanLine(y) + cell.left(),
                                         static_cast<std::size_t>(cell.width()));
        const auto dark = [](uchar dot) { return dot < 128; };
        const auto first = std::ranges::find_if(row, dark);
        if (first == row.end()) continue;
        return static_cast<double>(std::find_if_not(first, row.end(), dark) - first) / 7;
    }
    return 0;
}

using PrintFunction = PrintedLabels (*)(QPrinter&, const SheetOptions&,
                                        const std::function<LabelRows()>&,
                                        const std::atomic<bool>&);

// Prints labels of `texts` with `options` into the PDF file `pdf` at kDpi,
// with `print`: here, or through the print module as the program does.
PrintedLabels PrintToPdfFile(const QString& pdf, const SheetOptions& options,
                             const std::vector<std::string>& texts,
                             PrintFunction print = &PrintLabelSheets) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFileName(pdf);
    printer.setResolution(kDpi);
    const std::atomic<bool> never{false};
    return print(
        printer, options,
        [&]() -> LabelRows {
            return [&, handed = std::size_t{0}]() mutable -> std::optional<LabelRow> {
                if (handed == texts.size()) return std::nullopt;
                const std::string& text = texts[handed++];
                return LabelRow{.line = handed,
                                .label = PrintedCode{*EncodeQrModules(text.c_str()),
                                                     QString::fromStdString(text)}};
            };
        },
        never);
}

TEST(LabelSheet, EveryCodeReadsBackAtTheStatedModuleSize) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        SheetOptions options;
        int labels;
        int pages;
        int dots;  // per module
    };
    // 8 px is 25 dots at 300 dpi.
    const std::vector<Case> cases = {
        {"a 2 x 2 grid on A4",
         {.paper = QPageSize::A4, .columns = 2, .rows = 2, .labelMm = {}},
         5,
         2,
         25},
        // 40 mm labels hold fewer dots per module than the 8 px want: 472
        // dots, less the caption's room above and below, over 29 modules.
        {"40 mm labels on Letter",
         {.paper = QPageSize::Letter, .labelMm = QSizeF(40, 40), .pitchMm = QSizeF(45, 45)},
         3,
         1,
         13},
        // A full sheet of stock, 3 x 7 labels 38.1 mm high, and one label
        // on a second sheet.
        {"A4 3 x 7 stock", SheetPresets()[1].options, 22, 2, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> texts;
        // Of one version (at most 7 bytes), so of one size.
        for (int i = 0; i < c.labels; ++i) texts.push_back("lbl " + std::to_string(100 + i));
        const QString pdf = dir.filePath("sheet.pdf");
        const PrintedSheets printed = PrintToPdfFile(pdf, c.options, texts).sheets;
        ASSERT_EQ(printed.codes, c.labels);
        EXPECT_EQ(printed.pages, c.pages);
        // The labels' codes are all of one version here, so of one size.
        EXPECT_EQ(printed.fewestDots, c.dots);
        EXPECT_EQ(printed.mostDots, c.dots);
        EXPECT_EQ(QDir(dir.path()).entryList({"*.part"}, QDir::Hidden | QDir::Files),
                  QStringList());

        // Laid out as the printer laid it out, at the same resolution.
        const SheetGrid grid = LayOutSheet(c.options, kDpi);
        const int perPage = grid.columns * grid.rows;
        ASSERT_GT(perPage, 0);
        QImage page;
        for (int i = 0; i < c.labels; ++i) {
            SCOPED_TRACE(i);
            if (i % perPage == 0) page = RenderPage(pdf, i / perPage + 1);
            ASSERT_FALSE(page.isNull());
            const int onPage = i % perPage;
            const QRect cell(
                static_cast<int>(grid.origin.x() + (onPage % grid.columns) * grid.step.width()),
                static_cast<int>(grid.origin.y() + (onPage / grid.columns) * grid.step.height()),
                static_cast<int>(grid.cell.width()), static_cast<int>(grid.cell.height()));
            const QImage cut = page.copy(cell);
            EXPECT_EQ(DecodeQrLuminance(cut.constBits(), cut.width(), cut.height(),
                                        static_cast<int>(cut.bytesPerLine())),
                      texts[static_cast<std::size_t>(i)]);
            EXPECT_EQ(FinderDotsPerModule(page, cell), printed.mostDots);
        }
    }
}

// Options that lay out no label are refused with the reason before any
// arithmetic (a zero size once overflowed an int), and nothing is written.
TEST(LabelSheet, OptionsThatLayOutNoLabelAreRefused) {
    const struct {
        const char* name;
        SheetOptions options;
        const char* reason;
    } cases[] = {
        {"0 x 0 mm, no gap", {.labelMm = QSizeF(0, 0), .pitchMm = QSizeF(0, 0)}, "no size"},
        {"0 x 50 mm", {.labelMm = QSizeF(0, 50), .pitchMm = QSizeF(3, 53)}, "no size"},
        {"a pitch less than the label",
         {.labelMm = QSizeF(50, 50), .pitchMm = QSizeF(40, 53)},
         "overlap"},
        {"larger than the paper",
         {.labelMm = QSizeF(300, 50), .pitchMm = QSizeF(300, 50)},
         "do not fit"},
        {"margins past the middle", {.leftMm = 120}, "margins"},
        {"no columns", {.columns = 0}, "columns"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(SheetProblem(c.options).contains(c.reason))
            << SheetProblem(c.options).toStdString();
        const QString pdf = dir.filePath("refused.pdf");
        try {
            PrintToPdfFile(pdf, c.options, {"label"});
            ADD_FAILURE() << "printed";
        } catch (const Exception& e) {
            EXPECT_EQ(QString::fromStdString(e.Message()), SheetProblem(c.options));
        }
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

// A code that would print under 0.25 mm or 2 dots a module is refused before
// anything is printed, naming its line, and an older PDF stays as it was; so
// does a list with no label at all. Printed, the status gives the smallest
// module size, not the largest.
TEST(LabelSheet, CodesTooSmallToReadAreRefusedAndTheSmallestSizeIsStated) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("qr-labels.pdf");
    const std::string old = "%PDF-1.4 an older sheet";
    const std::string thousand(1000, 'x');
    const struct {
        const char* name;
        SheetOptions options;
        std::vector<std::string> texts;
        const char* reason;
    } cases[] = {
        {"1 x 1 mm labels", {.labelMm = QSizeF(1, 1), .pitchMm = QSizeF(1, 1)}, {"a"}, "Line 1:"},
        {"1,000 bytes on 40 x 30 mm Letter labels",
         {.paper = QPageSize::Letter, .labelMm = QSizeF(40, 30), .pitchMm = QSizeF(45, 35)},
         {"short", thousand},
         "Line 2: its code would print at 0."},
        {"no row gives a label", {}, {}, "No row"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(pdf.toStdString(), std::ios::binary) << old;
        try {
            PrintToPdfFile(pdf, c.options, c.texts);
            ADD_FAILURE() << "printed";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().starts_with(c.reason)) << e.Message();
        }
        std::ifstream in(pdf.toStdString(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
    }
    // 80 mm labels hold both; the long one prints smaller.
    const PrintedSheets printed =
        PrintToPdfFile(pdf, {.labelMm = QSizeF(80, 80), .pitchMm = QSizeF(80, 80)},
                       {"short", thousand})
            .sheets;
    EXPECT_EQ(printed.codes, 2);
    EXPECT_LT(printed.fewestDots, printed.mostDots);
    EXPECT_GE(printed.fewestDots * 25.4 / kDpi, kLeastModuleMm);
}

// The sheets sold ready cut lay out as their makers measure them: columns x
// rows, the first label at the margins, the last as far from the far edges.
TEST(LabelSheet, PresetsMatchTheirStock) {
    const int expected[][2] = {{3, 8}, {3, 7}, {3, 10}};
    ASSERT_EQ(SheetPresets().size(), std::size(expected));
    for (std::size_t i = 0; i < SheetPresets().size(); ++i) {
        const SheetOptions& options = SheetPresets()[i].options;
        SCOPED_TRACE(SheetPresets()[i].name);
        EXPECT_EQ(SheetProblem(options), "");
        const SheetGrid grid = LayOutSheet(options, kDpi);
        EXPECT_EQ(grid.columns, expected[i][0]);
        EXPECT_EQ(grid.rows, expected[i][1]);
        const QSizeF paper = QPageSize(options.paper).size(QPageSize::Millimeter) * kDpi / 25.4;
        const double right =
            paper.width() -
            (grid.origin.x() + (grid.columns - 1) * grid.step.width() + grid.cell.width());
        const double bottom =
            paper.height() -
            (grid.origin.y() + (grid.rows - 1) * grid.step.height() + grid.cell.height());
        EXPECT_NEAR(right, grid.origin.x(), 1);
        EXPECT_NEAR(bottom, grid.origin.y(), 1);
    }
}

// A caption of several lines prints on one, each line break a space, as the
// single print's text does.
TEST(LabelSheet, CaptionsPrintOnOneLine) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("sheet.pdf");
    PrintToPdfFile(pdf, {.columns = 1, .rows = 1}, {"one\ntwo\r\nthree"});
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(60'000));
    EXPECT_EQ(text.readAllStandardOutput().trimmed().toStdString(), "one two three");
}

// The program prints through the print module, which it loads at the first
// print: the same pages, the same report and the same refusal as printing
// here, and the file put in place by the program's own placement.
TEST(LabelSheet, ThroughTheModuleAsHere) {
    QTemporaryDir dir;
    const SheetOptions options{.columns = 2, .rows = 1};
    const std::vector<std::string> texts{"one", "two", "three"};
    const QString here = dir.filePath("here.pdf");
    const QString there = dir.filePath("there.pdf");
    const PrintedLabels direct = PrintToPdfFile(here, options, texts);
    const PrintedLabels module = PrintToPdfFile(there, options, texts, &PrintListLabels);
    EXPECT_EQ(module.sheets.codes, 3);
    EXPECT_EQ(module.sheets.pages, 2);
    EXPECT_EQ(module.sheets.fewestDots, direct.sheets.fewestDots);
    EXPECT_EQ(PrintedLabelsReport(module, kDpi), PrintedLabelsText(direct, kDpi));
    for (int page : {1, 2}) {
        const QImage expected = RenderPage(here, page);
        ASSERT_FALSE(expected.isNull());
        EXPECT_EQ(RenderPage(there, page), expected) << "page " << page;
    }
    EXPECT_EQ(QDir(dir.path()).entryList({"*.part"}, QDir::Hidden | QDir::Files), QStringList());

    const QString refused = dir.filePath("refused.pdf");
    const SheetOptions none{.columns = 0};
    try {
        PrintToPdfFile(refused, none, {"label"}, &PrintListLabels);
        ADD_FAILURE() << "printed";
    } catch (const Exception& e) {
        EXPECT_EQ(QString::fromStdString(e.Message()), SheetProblem(none));
    }
    EXPECT_FALSE(QFile::exists(refused));
}

}  // namespace
