// Files the user names, on Windows: folders and names with characters the
// ANSI code page lacks (Korean under code page 1252, accented letters beside
// Korean under 949, where é has the best fit e) reach the file system whole
// from Save, Print to a PDF file and the label sheets. Each run beside a
// folder and a file of the best-fit spelling, which must stay untouched.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPrinter>
#include <QString>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "LabelPrintPlugin.h"
#include "LabelSheet.h"
#include "PicturePrint.h"
#include "PictureSave.h"
#include "QrModules.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = u"C:/temp/paths";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names in `folder`, as the system lists them.
std::set<std::u16string> NamesIn(const fs::path& folder) {
    std::set<std::u16string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        names.insert(entry.path().filename().u16string());
    }
    return names;
}

struct PathCase {
    const char* name;
    std::u16string folder;  // under kRoot
    std::u16string file;
    std::u16string bestFitFolder;  // the folder's spelling in code page 949
};

const PathCase kCases[] = {
    {"Korean folder and name", u"한글 폴더", u"qr-한글.x", u"한글 폴더"},
    {"accented folder and name", u"café", u"qr-café é.x", u"cafe"},
    {"both in one name", u"Ünïcødé 목록", u"라벨-ñ 목록.x", u"Unicode 목록"},
};

// Makes each case's folder and the best-fit spelling beside it, and runs
// `write` for the file `QString` there, checking that the file it made has
// the exact name, that `check` holds for its bytes, and that the best-fit
// folder stays empty.
template <typename Write, typename Check>
void ForEachCase(const char* extension, Write write, Check check) {
    for (const PathCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = kRoot / c.folder;
        const fs::path bestFit = kRoot / c.bestFitFolder;
        fs::create_directories(folder);
        fs::create_directories(bestFit);
        std::u16string name = c.file;
        name.replace(name.size() - 1, 1,
                     std::u16string(extension, extension + std::strlen(extension)));
        const fs::path path = folder / name;
        write(QString::fromStdU16String(path.u16string()));
        EXPECT_EQ(NamesIn(folder), std::set<std::u16string>{name});
        if (bestFit != folder) {
            EXPECT_TRUE(NamesIn(bestFit).empty());
        }
        check(ReadFile(path));
        fs::remove_all(kRoot);
    }
}

TEST(UnicodePaths, Save) {
    const QByteArray bytes("saved \x0A bytes\x00\xFF", 15);
    ForEachCase(
        "png", [&](const QString& file) { SaveWholeFile(file, bytes); },
        [&](const std::string& written) {
            EXPECT_EQ(written, std::string(bytes.constData(), bytes.size()));
        });
}

TEST(UnicodePaths, PrintToPdf) {
    const std::optional<QrModules> modules = EncodeQrModules("printed");
    ASSERT_TRUE(modules);
    ForEachCase(
        "pdf",
        [&](const QString& file) {
            QPrinter printer(QPrinter::HighResolution);
            PrintToPdf(printer, file);
            PrintQrCode(printer, *modules, 8, "printed");
        },
        [](const std::string& written) { EXPECT_TRUE(written.starts_with("%PDF-")); });
}

// Three labels printed to a PDF under every name, by `print`: the label
// sheets themselves, or the print module beside the program.
template <typename Print>
void PrintsThreeLabelsUnderEveryName(Print print) {
    ForEachCase(
        "pdf",
        [&](const QString& file) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFileName(file);
            printer.setResolution(300);
            const std::atomic<bool> never{false};
            const PrintedLabels printed = print(
                printer, SheetOptions{},
                []() -> LabelRows {
                    return [handed = std::uint64_t{0}]() mutable -> std::optional<LabelRow> {
                        if (handed == 3) return std::nullopt;
                        ++handed;
                        return LabelRow{.line = handed,
                                        .label = PrintedCode{*EncodeQrModules("label"), "label"}};
                    };
                },
                never);
            EXPECT_EQ(printed.sheets.codes, 3);
        },
        [](const std::string& written) { EXPECT_TRUE(written.starts_with("%PDF-")); });
}

TEST(UnicodePaths, LabelSheets) { PrintsThreeLabelsUnderEveryName(PrintLabelSheets); }

// As the program prints them: through the print module beside it.
TEST(UnicodePaths, LabelSheetsThroughTheModule) {
    PrintsThreeLabelsUnderEveryName(PrintListLabels);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
