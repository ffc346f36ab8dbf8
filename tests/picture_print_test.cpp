#include <cups/cups.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <string>

#include "CannotRun.h"
#include "ChildProcess.h"
#include "Exception.h"
#include "FormTest.h"
#include "LabelSheet.h"
#include "PictureNames.h"
#include "PicturePrint.h"
#include "QrImageDecode.h"
#include "SampleTexts.h"

// Test messages show texts as text.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

constexpr int kDpi = 600;

// Runs `program`; its standard output, or none when it fails.
std::optional<QByteArray> Output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

// The first page of `pdf` rendered by poppler at `dpi`, in grey; only the
// part `crop` of it (in dots at `dpi`) when given.
QImage RenderPdf(const QString& pdf, int dpi = kDpi, const QRect& crop = {}) {
    const QString png = pdf + ".png";
    QStringList arguments = {"-r", QString::number(dpi), "-gray", "-png", "-singlefile"};
    if (!crop.isNull()) {
        arguments << "-x" << QString::number(crop.x()) << "-y" << QString::number(crop.y()) << "-W"
                  << QString::number(crop.width()) << "-H" << QString::number(crop.height());
    }
    if (!Output("pdftoppm", arguments << pdf << pdf)) {
        return {};
    }
    QImageReader::setAllocationLimit(0);  // a page of A4 is 35 million dots
    return QImage(png).convertToFormat(QImage::Format_Grayscale8);
}

// The symbol on a rendered page, measured from its top row: the span of the
// row is the symbol's width, its first run the top-left finder pattern (7
// modules); the symbol is as high as it is wide.
struct Measured {
    QRect symbol;
    double dotsPerModule = 0;
};
Measured Measure(const QImage& page, int modules) {
    for (int y = 0; y < page.height(); ++y) {
        const std::span<const uchar> row(page.constScanLine(y),
                                         static_cast<std::size_t>(page.width()));
        const auto dark = [](uchar dot) { return dot < 128; };
        const auto first = std::ranges::find_if(row, dark);
        if (first == row.end()) continue;
        const auto last = std::ranges::find_if(row.rbegin(), row.rend(), dark).base();
        const auto finder = std::ranges::find_if_not(first, row.end(), dark) - first;
        const auto width = static_cast<int>(last - first);
        EXPECT_EQ(finder * modules, width * 7) << "the finder pattern is 7 of the modules";
        return {QRect(static_cast<int>(first - row.begin()), y, width, width),
                static_cast<double>(width) / modules};
    }
    return {};
}

// The symbol and its quiet zone, cut out of the page.
QImage Code(const QImage& page, const Measured& measured) {
    const int border = static_cast<int>(4 * measured.dotsPerModule);
    return page.copy(measured.symbol.adjusted(-border, -border, border, border));
}

// The bytes of a regular file; empty for anything else, which is not opened.
std::string Contents(const std::filesystem::path& path) {
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path))) return {};
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A print server of the test's own (cupsd, as root), on a socket in a fresh
// folder, with the queues the test makes; stopped when it goes out of scope.
class PrintServer {
public:
    PrintServer() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qrbmp-cups-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        folder_ = pattern;
        std::filesystem::permissions(folder_, std::filesystem::perms::all);
        socket_ = (folder_ / "cups.sock").string();
        for (const char* sub : {"spool", "tmp", "cache", "state", "ppd"}) {
            std::filesystem::create_directory(folder_ / sub);
        }
        std::ofstream(folder_ / "cupsd.conf")
            << "Listen " << socket_ << "\nLogLevel warn\n"
            << "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
            << "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n";
        std::ofstream(folder_ / "cups-files.conf")
            << "ServerRoot " << folder_.string() << "\nRequestRoot " << (folder_ / "spool").string()
            << "\nTempDir " << (folder_ / "tmp").string() << "\nCacheDir "
            << (folder_ / "cache").string() << "\nStateDir " << (folder_ / "state").string()
            << "\nErrorLog " << (folder_ / "error_log").string() << "\nAccessLog "
            << (folder_ / "access_log").string() << "\nPageLog " << (folder_ / "page_log").string()
            << "\nFileDevice Yes\nSystemGroup root\n";
        server_ = fork();
        if (server_ == 0) {
            execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (folder_ / "cupsd.conf").c_str(), "-s",
                  (folder_ / "cups-files.conf").c_str(), nullptr);
            _exit(127);
        }
        for (int i = 0; i < 200 && !std::filesystem::exists(socket_); ++i) usleep(50'000);
    }
    ~PrintServer() {
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }
    PrintServer(const PrintServer&) = delete;
    PrintServer& operator=(const PrintServer&) = delete;

    // Empty when the server is up, else why not.
    std::string Trouble() const {
        if (!std::filesystem::exists(socket_)) {
            std::ifstream log(folder_ / "error_log");
            return "cupsd did not start: " + std::string(std::istreambuf_iterator<char>(log),
                                                         std::istreambuf_iterator<char>());
        }
        return {};
    }
    // Runs one of CUPS's administration programs on this server; true when it succeeded.
    bool Admin(const QString& program, QStringList arguments) const {
        arguments.prepend(QString::fromStdString(socket_));
        arguments.prepend("-h");
        return Output(program, arguments).has_value();
    }
    const std::string& Socket() const { return socket_; }

private:
    std::filesystem::path folder_;
    std::string socket_;
    pid_t server_ = -1;
};

class PicturePrintTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        Show();
    }
    const QImage& Shown() const { return form_->Image1->Picture()->Bitmap()->Image(); }
    QString Pdf() const { return QString::fromStdString((home_ / "printed.pdf").string()); }

    // Prints the picture shown, of `text` at `pixelSize`, on A4 into Pdf() at
    // 600 dpi, as the print dialog does with no printer; returns the printable area.
    QRect PrintOnA4(const std::string& text, int pixelSize) {
        QPrinter printer(QPrinter::HighResolution);
        PrintToPdf(printer, Pdf());
        printer.setResolution(kDpi);
        printer.setPageSize(QPageSize(QPageSize::A4));
        const QRect printable = printer.pageLayout().paintRectPixels(kDpi);
        PrintQrCode(printer, form_->LastPicture()->modules, pixelSize,
                    QString::fromStdString(text));
        return printable;
    }
};

// What the user sees at P pixels per module prints at P/96 inch per module, in
// whole dots; the code is centred in the printable area, reads back, and has
// its text below it.
TEST_F(PicturePrintTest, ModulesPrintAtTheirScreenSize) {
    const struct {
        std::string text;
        int pixelSize;
    } cases[] = {{kWebAddress, 8}, {"short", 1}, {"a medium length text, 0123456789", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixelSize);
        Generate(QString::fromStdString(c.text), c.pixelSize - 1);
        const int modules = Shown().width() / c.pixelSize;
        const QRect printable = PrintOnA4(c.text, c.pixelSize);
        // Only the middle of the page, where the code and its text go: with
        // room to spare on every side of the size the code should have.
        const int expected =
            (modules + 8) * static_cast<int>(std::lround(c.pixelSize * kDpi / 96.0));
        const int half = expected / 2 + 300;
        const QRect middle(printable.center() - QPoint(half, half), QSize(2 * half, 2 * half));
        const QImage page = RenderPdf(Pdf(), kDpi, middle);
        ASSERT_FALSE(page.isNull());
        Measured measured = Measure(page, modules);
        std::printf(
            "[ measured ] %d px per module: %.3f dots at %d dpi (%.4f mm; P/96 inch is "
            "%.3f dots)\n",
            c.pixelSize, measured.dotsPerModule, kDpi, measured.dotsPerModule * 25.4 / kDpi,
            c.pixelSize * kDpi / 96.0);
        EXPECT_EQ(measured.dotsPerModule, std::round(measured.dotsPerModule)) << "whole dots";
        EXPECT_NEAR(measured.dotsPerModule, c.pixelSize * kDpi / 96.0, 1);
        const QPoint centre = measured.symbol.center() + middle.topLeft();
        EXPECT_NEAR(centre.x(), printable.center().x(), measured.dotsPerModule);
        EXPECT_NEAR(centre.y(), printable.center().y(), measured.dotsPerModule);
        EXPECT_EQ(DecodeQrImage(Code(page, measured)), c.text);
        EXPECT_EQ(Output("pdftotext", {Pdf(), "-"}).value_or("").trimmed().toStdString(), c.text);
        // The text is printed in the 8 pt (67 dots) under the quiet zone.
        const int below = measured.symbol.bottom() + static_cast<int>(4 * measured.dotsPerModule);
        bool text = false;
        for (int y = below; y < below + 67; ++y) {
            const std::span<const uchar> row(page.constScanLine(y),
                                             static_cast<std::size_t>(page.width()));
            text = text || std::ranges::any_of(row, [](uchar dot) { return dot < 128; });
        }
        EXPECT_TRUE(text) << "no text under the code";
    }
}

// The largest symbol at 10 px (489 mm wide at 96 dpi) gets the most whole
// dots per module that fit the width of A4 within its margins, and its text
// is elided.
TEST_F(PicturePrintTest, LargestSymbolFitsTheSheet) {
    Generate(QString::fromStdString(kLargestText), 9);
    const int side = 177 + 8;
    const QRect printable = PrintOnA4(kLargestText, 10);
    // The band across the page that holds the code, as wide as it may be, and its text.
    const int half = printable.width() / 2 + 300;
    const QImage page = RenderPdf(
        Pdf(), kDpi, QRect(0, printable.center().y() - half, printable.right() + 300, 2 * half));
    ASSERT_FALSE(page.isNull());
    const Measured measured = Measure(page, 177);
    std::printf(
        "[ measured ] largest text at 10 px on A4: %.3f dots per module at %d dpi "
        "(%.4f mm), printable width %d dots\n",
        measured.dotsPerModule, kDpi, measured.dotsPerModule * 25.4 / kDpi, printable.width());
    const int dots = static_cast<int>(measured.dotsPerModule);
    EXPECT_EQ(measured.dotsPerModule, dots);
    EXPECT_LE(side * dots, printable.width());
    EXPECT_GT(side * (dots + 1), printable.width());
    EXPECT_EQ(DecodeQrImage(Code(page, measured)), kLargestText);
    const QString text =
        QString::fromUtf8(Output("pdftotext", {Pdf(), "-"}).value_or("")).trimmed();
    EXPECT_TRUE(text.startsWith("aaaaaaaaaa")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(u'…')) << text.toStdString();
    EXPECT_LT(text.size(), 1273);
}

// Where the height or a small sheet limits the code: landscape A4 and A6
// either way. The module stays whole dots, the code and its quiet zone stay
// inside the printable area, and no whole dot more would fit there.
TEST_F(PicturePrintTest, CodeFitsLandscapeAndSmallSheets) {
    constexpr int kSmallDpi = 300;
    const struct {
        const char* name;
        QPageSize::PageSizeId paper;
        QPageLayout::Orientation orientation;
        const std::string& text;
        int pixelSize;
        int modules;
    } cases[] = {
        {"A4 landscape", QPageSize::A4, QPageLayout::Landscape, kLargestText, 10, 177},
        {"A6 portrait", QPageSize::A6, QPageLayout::Portrait, kLargestText, 10, 177},
        {"A6 landscape", QPageSize::A6, QPageLayout::Landscape, kLargestText, 10, 177},
        {"A6 landscape, the first picture", QPageSize::A6, QPageLayout::Landscape, kWebAddress, 8,
         49},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Generate(QString::fromStdString(c.text), c.pixelSize - 1);
        QPrinter printer(QPrinter::HighResolution);
        PrintToPdf(printer, Pdf());
        printer.setResolution(kSmallDpi);
        printer.setPageSize(QPageSize(c.paper));
        printer.setPageOrientation(c.orientation);
        const QRect printable = printer.pageLayout().paintRectPixels(kSmallDpi);
        PrintQrCode(printer, form_->LastPicture()->modules, c.pixelSize,
                    QString::fromStdString(c.text));
        const QImage page = RenderPdf(Pdf(), kSmallDpi);
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(page.width() > page.height(), c.orientation == QPageLayout::Landscape);
        const Measured measured = Measure(page, c.modules);
        const int dots = static_cast<int>(measured.dotsPerModule);
        EXPECT_EQ(measured.dotsPerModule, dots) << "whole dots";
        const int border = 4 * dots;
        const QRect code = measured.symbol.adjusted(-border, -border, border, border);
        EXPECT_TRUE(printable.contains(code))
            << "code " << code.width() << " dots at " << code.x() << ", " << code.y()
            << "; printable " << printable.width() << " x " << printable.height() << " at "
            << printable.x() << ", " << printable.y();
        // Centred, the code leaves the text's line (8 pt, at most 12 pt with
        // its leading) free above it as below.
        const int textRoom = 2 * 12 * kSmallDpi / 72;
        const int side = c.modules + 8;
        EXPECT_GT(side * (dots + 1), std::min(printable.width(), printable.height() - textRoom))
            << "a dot more a module would still fit";
        EXPECT_EQ(DecodeQrImage(Code(page, measured)), c.text);
    }
}

// A text of several lines prints on one, each line break a space.
TEST_F(PicturePrintTest, LinesOfTheTextPrintOnOneLine) {
    const std::string vcard = "BEGIN:VCARD\r\nVERSION:3.0\nFN:Ann\rEND:VCARD";
    Generate(QString::fromStdString(vcard), 3);
    PrintOnA4(vcard, 4);
    EXPECT_EQ(Output("pdftotext", {Pdf(), "-"}).value_or("").trimmed().toStdString(),
              "BEGIN:VCARD VERSION:3.0 FN:Ann END:VCARD");
}

// A PDF that cannot be written raises the error the error box shows, with
// the system's reason, and leaves what was there as it was: an old PDF on a
// full file system (a small tmpfs, as root), a pipe nobody reads (without
// hanging), a folder that is not there.
TEST_F(PicturePrintTest, UnwritablePdfRaisesTheReasonAndKeepsTheOldFile) {
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path& pdf)> prepare;  // in the child
        const char* reason;
    } cases[] = {
        {"full file system",
         [](const std::filesystem::path& pdf) {
             const auto folder = pdf.parent_path();
             std::filesystem::create_directory(folder);
             if (geteuid() != 0) return;
             if (unshare(CLONE_NEWNS) != 0 ||
                 mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") != 0) {
                 std::printf("no tmpfs of our own: %s", std::strerror(errno));
                 std::exit(1);
             }
             std::ofstream(pdf) << "%PDF-1.4 the old PDF";
             std::ofstream filler(folder / "filler");
             for (int i = 0; i < 1024 && filler; ++i)
                 filler << std::string(1024, 'x') << std::flush;
         },
         "No space left on device"},
        {"pipe",
         [](const std::filesystem::path& pdf) {
             std::filesystem::create_directory(pdf.parent_path());
             mkfifo(pdf.c_str(), 0600);
         },
         "Not a regular file"},
        {"missing folder", [](const std::filesystem::path&) {}, "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path pdf = home_ / c.name / "qr.pdf";
        const ChildOutcome outcome = RunInChild([&] {
            alarm(20);
            c.prepare(pdf);
            const auto type = std::filesystem::symlink_status(pdf).type();
            const std::string before = Contents(pdf);
            QPrinter printer(QPrinter::HighResolution);
            PrintToPdf(printer, QString::fromStdString(pdf.string()));
            try {
                PrintQrCode(printer, form_->LastPicture()->modules, 8, "text");
                std::printf("no exception");
            } catch (const Exception& e) {
                std::printf("%s", e.Message().c_str());
            }
            if (std::filesystem::symlink_status(pdf).type() != type || Contents(pdf) != before) {
                std::printf(" and what was there changed");
            }
            std::error_code missing;
            for (const auto& entry :
                 std::filesystem::directory_iterator(pdf.parent_path(), missing)) {
                if (entry.path().filename().string().starts_with(".qrbmp-")) {
                    std::printf(" and a temporary file stayed");
                }
            }
        });
        EXPECT_EQ(outcome.exitStatus, 0) << "the print hung or crashed";
        if (geteuid() != 0 && std::string(c.reason) == "No space left on device") continue;
        EXPECT_EQ(outcome.standardOutput, "Could not print to " + pdf.string() + ": " + c.reason);
    }
}

// A job the print system refuses is reported with its reason: a queue that
// rejects jobs (cupsreject), and one deleted after it was chosen, as while
// the print dialog is open.
TEST_F(PicturePrintTest, RefusedJobSaysWhy) {
    if (geteuid() != 0) CANNOT_RUN_HERE("a print server of our own runs as root");
    const PrintServer server;
    ASSERT_EQ(server.Trouble(), "");
    for (const QString queue : {"refusing", "deleted"}) {
        ASSERT_TRUE(server.Admin("lpadmin", {"-p", queue, "-E", "-v", "file:///dev/null"}));
    }
    ASSERT_TRUE(server.Admin("cupsreject", {"refusing"}));
    const struct {
        const char* queue;
        const char* reason;
    } cases[] = {
        {"refusing", "is not accepting jobs. (server-error-not-accepting-jobs)"},
        {"deleted", "-error-"},  // what CUPS finds missing varies with its version
    };
    for (const auto& c : cases) {
        for (const bool labels : {false, true}) {
            SCOPED_TRACE(std::string(c.queue) + (labels ? ", label sheets" : ", single print"));
            if (std::string(c.queue) == "deleted") {
                server.Admin("lpadmin", {"-p", c.queue, "-E", "-v", "file:///dev/null"});
            }
            const ChildOutcome outcome = RunInChild([&] {
                alarm(30);
                cupsSetServer(server.Socket().c_str());
                QPrinter printer(QPrinter::HighResolution);
                printer.setPrinterName(c.queue);
                if (printer.printerName() != c.queue) {
                    std::printf("no queue %s", c.queue);
                    return;
                }
                if (std::string(c.queue) == "deleted") server.Admin("lpadmin", {"-x", c.queue});
                try {
                    if (labels) {
                        const std::atomic<bool> never{false};
                        const PrintedLabels printed = PrintLabelSheets(
                            printer, SheetOptions{},
                            [&]() -> LabelRows {
                                return [&, left = 2]() mutable -> std::optional<LabelRow> {
                                    if (left-- == 0) return std::nullopt;
                                    return LabelRow{.line = 1,
                                                    .label = PrintedCode{
                                                        form_->LastPicture()->modules, "text"}};
                                };
                            },
                            never);
                        std::printf("printed %d labels", printed.sheets.codes);
                    } else {
                        PrintQrCode(printer, form_->LastPicture()->modules, 8, "text");
                        std::printf("no exception");
                    }
                } catch (const Exception& e) {
                    std::printf("%s", e.Message().c_str());
                }
            });
            EXPECT_EQ(outcome.exitStatus, 0);
            EXPECT_TRUE(outcome.standardOutput.starts_with("Could not print on " +
                                                           std::string(c.queue) + ": "))
                << outcome.standardOutput;
            EXPECT_NE(outcome.standardOutput.find(c.reason), std::string::npos)
                << outcome.standardOutput;
        }
    }
}

// The menu's Print… with no printer installed: Return in the dialog writes
// the PDF, named after the text, to Documents, else home.
TEST_F(PicturePrintTest, PrintEntryWritesAPdfWhereNoPrinterIs) {
    const QString name = PictureFileName(QString::fromStdString(kWebAddress), "pdf");
    for (const bool documents : {false, true}) {
        SCOPED_TRACE(documents);
        if (documents) std::filesystem::create_directory(home_ / "Documents");
        const std::filesystem::path expected =
            (documents ? home_ / "Documents" : home_) / name.toStdString();
        bool asked = false;
        QStringList questions;  // any other box: none is expected
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* const modal = QApplication::activeModalWidget();
            if (auto* const box = qobject_cast<QMessageBox*>(modal)) {
                questions << box->text();
                box->reject();
            } else if (auto* const dialog = qobject_cast<QPrintDialog*>(modal); !asked && dialog) {
                asked = true;
                QMetaObject::invokeMethod(
                    dialog, [dialog] { QTest::keyClick(dialog, Qt::Key_Return); },
                    Qt::QueuedConnection);
            } else if (dialog != nullptr) {
                dialog->reject();  // still open after Return
            }
        });
        timer.start();
        form_->activateWindow();  // as the window manager does when a dialog closes
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        QTest::keyClick(form_->Edit1, Qt::Key_P, Qt::ControlModifier);
        EXPECT_TRUE(asked);
        EXPECT_EQ(questions, QStringList());
        ASSERT_TRUE(std::filesystem::exists(expected));
        const QImage page =
            RenderPdf(QString::fromStdString(expected.string()), 192);  // 16 dots a module
        EXPECT_EQ(DecodeQrImage(Code(page, Measure(page, 49))), kWebAddress);
    }
}

// The print layout: the code centred in its cell, as large as pixelSize /
// 96 inch in whole dots or the most whole dots that fit with the text's
// height free above it and below it, and the text's line under it.
TEST(PrintLayout, CodeAndTextInACell) {
    const struct {
        const char* name;
        int modules;
        int pixelSize;
        QRect cell;
        int textHeight;
        int dots;
        QRect code;
        QRect text;
    } cases[] = {
        // 8 px at 600 dpi is 50 dots: 29 modules, 1,450 dots.
        {"room to spare", 21, 8, QRect(0, 0, 4000, 4000), 67, 50, QRect(1275, 1275, 1450, 1450),
         QRect(0, 2725, 4000, 67)},
        {"placed in its cell", 21, 8, QRect(100, 200, 4000, 4000), 67, 50,
         QRect(1375, 1475, 1450, 1450), QRect(100, 2925, 4000, 67)},
        // 1,000 dots less two lines of 100 leave 800: 27 dots over 29 modules;
        // with one line reserved, 900 would give 31.
        {"limited by the height", 21, 8, QRect(0, 0, 2000, 1000), 100, 27,
         QRect(608, 108, 783, 783), QRect(0, 891, 2000, 100)},
        {"limited by the width", 177, 10, QRect(0, 0, 1850, 9000), 67, 10,
         QRect(0, 3575, 1850, 1850), QRect(0, 5425, 1850, 67)},
        {"not one dot fits", 21, 8, QRect(0, 0, 20, 20), 5, 1, QRect(-5, -5, 29, 29),
         QRect(0, 24, 20, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DotsPerModule(c.modules, c.pixelSize, kDpi, c.cell.size(), c.textHeight),
                  std::string(c.name) == "not one dot fits" ? 0 : c.dots);
        const PrintLayout layout = LayOutPrint(c.modules, c.pixelSize, kDpi, c.cell, c.textHeight);
        EXPECT_EQ(layout.dotsPerModule, c.dots);
        EXPECT_EQ(layout.code, c.code);
        EXPECT_EQ(layout.text, c.text);
    }
}

}  // namespace
