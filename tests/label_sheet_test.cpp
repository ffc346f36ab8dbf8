// Label sheets printed to PDF and read back with poppler: every code
// decodes, at the module size stated, page after page.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "AnsiText.h"
#include "LabelSheet.h"
#include "QrDecode.h"
#include "QrModules.h"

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
        // dots, less the caption, over 29 modules.
        {"40 mm labels on Letter",
         {.paper = QPageSize::Letter, .labelMm = QSizeF(40, 40), .gapMm = 5},
         3,
         1,
         15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> texts;
        for (int i = 0; i < c.labels; ++i) texts.push_back("label " + std::to_string(i));
        std::size_t handed = 0;
        const QString pdf = dir.filePath("sheet.pdf");
        const PrintedSheets printed =
            PrintLabelSheetsToPdf(pdf, kDpi, c.options, [&]() -> std::optional<Label> {
                if (handed == texts.size()) return std::nullopt;
                const std::string& text = texts[handed++];
                return Label{*EncodeQrModules(text.c_str()), QString::fromStdString(text)};
            });
        ASSERT_EQ(printed.labels, c.labels);
        EXPECT_EQ(printed.pages, c.pages);
        // The labels' codes are all of one version here, so of one size.
        EXPECT_EQ(printed.fewestDots, c.dots);
        EXPECT_EQ(printed.mostDots, c.dots);
        EXPECT_EQ(QDir(dir.path()).entryList({"*.part"}, QDir::Hidden | QDir::Files),
                  QStringList());

        // Laid out as the printer laid it out, at the same resolution.
        const QSizeF paper = QPageSize(c.options.paper).sizePixels(kDpi);
        const double margin = 10 / 25.4 * kDpi;
        const QSizeF area(paper.width() - 2 * margin, paper.height() - 2 * margin);
        const SheetGrid grid = LayOutSheet(c.options, area, kDpi);
        const int perPage = grid.columns * grid.rows;
        ASSERT_GT(perPage, 0);
        QImage page;
        for (int i = 0; i < c.labels; ++i) {
            SCOPED_TRACE(i);
            if (i % perPage == 0) page = RenderPage(pdf, i / perPage + 1);
            ASSERT_FALSE(page.isNull());
            const int onPage = i % perPage;
            const QRect cell(
                static_cast<int>(margin + (onPage % grid.columns) * grid.step.width()),
                static_cast<int>(margin + (onPage / grid.columns) * grid.step.height()),
                static_cast<int>(grid.cell.width()), static_cast<int>(grid.cell.height()));
            const QImage cut = page.copy(cell);
            EXPECT_EQ(DecodeQrLuminance(cut.constBits(), cut.width(), cut.height(),
                                        static_cast<int>(cut.bytesPerLine())),
                      texts[static_cast<std::size_t>(i)]);
            EXPECT_EQ(FinderDotsPerModule(page, cell), printed.mostDots);
        }
    }
}

TEST(LabelSheet, DotsPerModuleAreTheSinglePrintsWhereTheyFit) {
    const int wanted = 25;  // 8 px at 300 dpi
    EXPECT_EQ(DotsPerModule(21, 8, kDpi, QSizeF(2000, 2000), 30), wanted);
    EXPECT_EQ(DotsPerModule(21, 8, kDpi, QSizeF(290, 2000), 30), 10);  // 29 modules in 290 dots
    EXPECT_EQ(DotsPerModule(21, 8, kDpi, QSizeF(2000, 320), 30), 10);  // the caption's room too
    EXPECT_EQ(DotsPerModule(177, 8, kDpi, QSizeF(50, 50), 30), 1);
}

}  // namespace
