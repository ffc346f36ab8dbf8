#include <grp.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "CannotRun.h"
#include "FileDialog.h"
#include "FormTest.h"
#include "Picture.h"
#include "PictureNames.h"
#include "SampleTexts.h"

// Test messages show texts as text.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

QByteArray ReadAll(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Decodes a picture drawn at `pixelSize` with `margin` white pixels around the symbol.
std::optional<std::string> Decode(const QImage& image, int pixelSize, int margin) {
    const QImage symbol =
        image.copy(margin, margin, image.width() - 2 * margin, image.height() - 2 * margin);
    return DecodeQrPicture([&](int x, int y) { return qGray(symbol.pixel(x, y)); }, symbol.width(),
                           pixelSize);
}

// How `actual` differs from `expected`, as both are shown: empty when not at all.
std::string Difference(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size()) {
        return QString("%1 x %2, not %3 x %4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height())
            .toStdString();
    }
    int differing = 0;
    QPoint first;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            if (actual.pixel(x, y) == expected.pixel(x, y)) continue;
            if (differing++ == 0) first = {x, y};
        }
    }
    if (differing == 0) return {};
    return QString("%1 pixels differ, first at %2, %3: %4 for %5")
        .arg(differing)
        .arg(first.x())
        .arg(first.y())
        .arg(actual.pixel(first), 8, 16)
        .arg(expected.pixel(first), 8, 16)
        .toStdString();
}

// The SVG rendered by librsvg at its own size, at 96 dpi, or a null image.
QImage RenderSvg(const QString& svg) {
    QProcess rsvg;
    rsvg.start("rsvg-convert", {"--format=png", "--dpi-x=96", "--dpi-y=96", svg});
    if (!rsvg.waitForFinished(30'000) || rsvg.exitCode() != 0) return {};
    return QImage::fromData(rsvg.readAllStandardOutput(), "PNG");
}

// Takes CAP_DAC_OVERRIDE out of this thread's effective capabilities while it
// lives, so that even root honours a folder's mode; does nothing without it.
class WithoutOverridingModes {
public:
    WithoutOverridingModes() {
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~(1U << CAP_DAC_OVERRIDE);
        syscall(SYS_capset, &header_, reduced);
    }
    ~WithoutOverridingModes() { syscall(SYS_capset, &header_, saved_); }
    WithoutOverridingModes(const WithoutOverridingModes&) = delete;
    WithoutOverridingModes& operator=(const WithoutOverridingModes&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
};

// Files may grow to `bytes` bytes in this process while it lives, as under
// `ulimit -f`. What a write beyond does, fail or raise SIGXFSZ, is left to
// the program: the test dies of the signal unless the program ignores it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        const rlimit limit{.rlim_cur = bytes, .rlim_max = saved_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
};

class PictureSaveTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        Show();
        folder_ = QString::fromStdString((home_ / "saved").string());
        QDir().mkpath(folder_);
    }
    void TearDown() override {
        std::filesystem::permissions(folder_.toStdString(), std::filesystem::perms::owner_all);
        FormTest::TearDown();
    }

    // Chooses `entry` and answers its dialog with `path`.
    FileDialogAnswer SaveWith(const QString& entry, const QString& path) {
        return AnswerFileDialog(path, [&] { Trigger(entry); });
    }
    const QImage& Shown() const { return form_->Image1->Picture()->Bitmap()->Image(); }
    QString Saved(const QString& name) const { return QDir(folder_).filePath(name); }

    QString folder_;  // where the tests save
};

constexpr char kSave[] = "Save Picture As…";
constexpr char kSaveWithQuietZone[] = "Save Picture with Quiet Zone As…";

// Every type from both entries, for small and large modules and symbols: the
// PNG and the rendered SVG are the picture shown (with the border where
// asked) and decode to the text; the BMP is the output file or the copied
// quiet-zone picture, byte for byte.
TEST_F(PictureSaveTest, EverySavedTypeReadsBack) {
    const std::string longText = [] {
        std::string text;
        while (text.size() < 1000) text += kWebAddress + ' ';
        return text.substr(0, 1000);
    }();
    for (const std::string& text : {std::string("qrbmp saves"), longText}) {
        for (const int pixelSize : {1, 4, 10}) {
            Generate(QString::fromStdString(text), pixelSize - 1);
            const int side = Shown().width();
            const int modules = side / pixelSize;
            for (const bool quietZone : {false, true}) {
                SCOPED_TRACE(testing::Message() << text.size() << " bytes at " << pixelSize
                                                << " px, quiet zone " << quietZone);
                const int margin = quietZone ? 4 * pixelSize : 0;
                const QImage expected =
                    quietZone ? PictureImage(form_->LastPicture()->modules, pixelSize, 4) : Shown();
                const QString entry = quietZone ? kSaveWithQuietZone : kSave;
                const QString stem = QString("p%1-q%2.").arg(pixelSize).arg(quietZone);

                SaveWith(entry, Saved(stem + "png"));
                const QByteArray pngFile = ReadAll(Saved(stem + "png"));
                ASSERT_GT(pngFile.size(), 25);
                EXPECT_EQ(pngFile.at(24), 1) << "1 bit a pixel";
                EXPECT_TRUE(pngFile.at(25) == 0 || pngFile.at(25) == 3) << "grey or a palette";
                const QImage png(Saved(stem + "png"), "PNG");
                EXPECT_EQ(Difference(png, expected), "");
                EXPECT_EQ(Decode(png, pixelSize, margin), text);
                EXPECT_EQ(png.dotsPerMeterX(), 3780) << "96 dpi";

                SaveWith(entry, Saved(stem + "svg"));
                const QString svg = ReadAll(Saved(stem + "svg"));
                const int viewSide = modules + (quietZone ? 8 : 0);
                const QRegularExpressionMatch size =
                    QRegularExpression(R"re(viewBox="0 0 (\d+) (\d+)" width="(\d+)px" )re"
                                       R"re(height="(\d+)px")re")
                        .match(svg);
                ASSERT_TRUE(size.hasMatch()) << svg.left(300).toStdString();
                EXPECT_EQ(size.captured(1).toInt(), viewSide);
                EXPECT_EQ(size.captured(2).toInt(), viewSide);
                EXPECT_EQ(size.captured(3).toInt(), viewSide * pixelSize);
                EXPECT_EQ(size.captured(4).toInt(), viewSide * pixelSize);
                EXPECT_EQ(svg.count("<path"), 1);
                EXPECT_TRUE(svg.contains(R"(shape-rendering="crispEdges")"));
                const QImage rendered = RenderSvg(Saved(stem + "svg"));
                EXPECT_EQ(Difference(rendered, expected), "");
                EXPECT_EQ(Decode(rendered, pixelSize, margin), text);

                SaveWith(entry, Saved(stem + "bmp"));
                if (quietZone) {
                    Trigger("Copy Picture with Quiet Zone");
                    EXPECT_EQ(ReadAll(Saved(stem + "bmp")),
                              QApplication::clipboard()->mimeData()->data("image/bmp"));
                } else {
                    const auto file = ReadOutputFile();
                    EXPECT_EQ(
                        ReadAll(Saved(stem + "bmp")),
                        QByteArray(reinterpret_cast<const char*>(file.data()), std::ssize(file)));
                }
            }
        }
    }
}

// The dialog starts in Pictures (else home) with the text's name; a name typed
// without an extension is saved as PNG; an old file is replaced once the
// dialog has asked; Escape saves nothing; Ctrl+S and Ctrl+Shift+S open it.
TEST_F(PictureSaveTest, DialogProposesAFolderAndAName) {
    const FileDialogAnswer inHome = SaveWith(kSave, Saved("typed without extension"));
    EXPECT_EQ(inHome.folder.toStdString(), home_.string());
    EXPECT_EQ(inHome.proposedName, "qr-https-www.example.org-products.png");
    const QImage png(Saved("typed without extension.png"), "PNG");
    EXPECT_EQ(Difference(png, Shown()), "");
    EXPECT_FALSE(inHome.askedToReplace);
    struct stat status {};
    ASSERT_EQ(stat(Saved("typed without extension.png").toLocal8Bit(), &status), 0);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask) << "readable as any new file";

    std::filesystem::create_directory(home_ / "Pictures");
    Generate("Hello, World! 2024", 3);
    form_->activateWindow();  // as the window manager does when the dialog closes
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    const FileDialogAnswer inPictures = AnswerFileDialog(Saved("typed without extension.png"), [&] {
        QTest::keyClick(form_->Edit1, Qt::Key_S, Qt::ControlModifier);
    });
    EXPECT_EQ(inPictures.folder.toStdString(), (home_ / "Pictures").string());
    EXPECT_EQ(inPictures.proposedName, "qr-Hello-World-2024.png");
    EXPECT_TRUE(inPictures.askedToReplace);
    EXPECT_EQ(Decode(QImage(Saved("typed without extension.png"), "PNG"), 4, 0),
              "Hello, World! 2024");

    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    const FileDialogAnswer quiet = AnswerFileDialog(Saved("quiet.svg"), [&] {
        QTest::keyClick(form_->Edit1, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    });
    EXPECT_TRUE(quiet.opened);
    EXPECT_EQ(quiet.proposedName, "qr-Hello-World-2024-quiet-zone.png");
    const QString viewBox = QString(R"(viewBox="0 0 %1 %1")").arg(Shown().width() / 4 + 8);
    EXPECT_TRUE(ReadAll(Saved("quiet.svg")).contains(viewBox.toUtf8()));

    const auto entries = QDir(folder_).entryList(QDir::Files);
    EXPECT_TRUE(SaveWith(kSave, "").opened);
    EXPECT_EQ(QDir(folder_).entryList(QDir::Files), entries);
}

// A name longer than the file system allows gets an answer: the dialog
// closes and the error box says why; the longest name it allows saves.
TEST_F(PictureSaveTest, NameTooLongSaysSo) {
    const QString longest = QString(251, u'n') + ".png";
    const QString tooLong = QString(252, u'n') + ".png";
    QString box;
    const FileDialogAnswer answer =
        AnswerFileDialog(Saved(tooLong), [&] { box = AnswerErrorBox([&] { Trigger(kSave); }); });
    EXPECT_TRUE(answer.opened);
    EXPECT_FALSE(answer.stayedOpen) << "the dialog refused the name without a word";
    EXPECT_EQ(box, QString("Could not save %1: File name too long").arg(Saved(tooLong)));
    EXPECT_EQ(QDir(folder_).entryList(QDir::Files | QDir::Hidden), QStringList());

    EXPECT_EQ(AnswerErrorBox([&] { SaveWith(kSave, Saved(longest)); }), "");
    EXPECT_EQ(Difference(QImage(Saved(longest), "PNG"), Shown()), "");
}

// After a picture of size 0 the save and print entries are disabled and
// their shortcuts open nothing.
TEST_F(PictureSaveTest, NothingToSaveOrPrintAfterAPictureOfSize0) {
    BackspaceInTheSizeField();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    QStringList opened;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* const dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened << dialog->metaObject()->className();
            dialog->reject();
        }
    });
    timer.start();
    for (const QKeyCombination key :
         {Qt::CTRL | Qt::Key_S, Qt::CTRL | Qt::SHIFT | Qt::Key_S, Qt::CTRL | Qt::Key_P}) {
        QTest::keyClick(form_->Edit1, key.key(), key.keyboardModifiers());
    }
    QTest::qWait(50);
    EXPECT_EQ(opened, QStringList());
    // Composing and making codes from a list need no picture.
    for (QAction* const action : form_->findChildren<QAction*>()) {
        if (action->text().contains(u'…') && !action->text().contains("&List") &&
            !action->text().contains("C&ompose")) {
            EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        }
    }
}

TEST(PictureFileName, KeepsLettersDigitsAndMarksOfTheFirst40CharactersInWholeWords) {
    const struct {
        QString text;
        const char* extension;
        QString name;
    } cases[] = {
        // Cut in "catalogue": the word goes.
        {QString::fromStdString(kWebAddress), "png", "qr-https-www.example.org-products.png"},
        {"The quick brown fox jumps over the lazydog", "png",
         "qr-The-quick-brown-fox-jumps-over-the.png"},
        // Cut at the end of a word: it stays.
        {"The quick brown fox jumps over the lazy dog", "png",
         "qr-The-quick-brown-fox-jumps-over-the-lazy.png"},
        {"https://example.org/a-very-long-path/x2024y", "png",
         "qr-https-example.org-a-very-long-path.png"},
        {"https://www.example.org/products", "png", "qr-https-www.example.org-products.png"},
        {"Hello, World!", "svg", "qr-Hello-World.svg"},
        {"file_v2.final--draft", "bmp", "qr-file_v2.final-draft.bmp"},
        {"QR 코드 생성", "png", "qr-QR-코드-생성.png"},
        {"  !?  ", "png", "qr.png"},
        // Letters past the first 65,536 are letters too; a mark between two dashes is one run.
        {"-𝐀𝐁 - -x-", "bmp", "qr-𝐀𝐁-x.bmp"},
        // A single word longer than the limit is still cut.
        {QString(50, 'x'), "pdf", "qr-" + QString(40, 'x') + ".pdf"},
        {QString("한").repeated(45), "png", "qr-" + QString("한").repeated(40) + ".png"},
        // Characters, not UTF-16 units: 39 faces and a letter are 40.
        {QString("😀").repeated(39) + "a b", "png", "qr-a.png"},
        // The 40th character a pair, and a word going on past it: the word goes.
        {QString("😀").repeated(39) + "𝐀b c", "png", "qr.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PictureFileName(c.text, c.extension), c.name) << c.text.toStdString();
    }
    // With the quiet zone, a name of its own: saving both asks no question.
    EXPECT_EQ(PictureFileName(QString::fromStdString(kWebAddress), "png", true),
              "qr-https-www.example.org-products-quiet-zone.png");
    EXPECT_EQ(PictureFileName("  !?  ", "svg", true), "qr-quiet-zone.svg");
}

// A save that fails, into a read-only folder, on a full file system or past
// the limit on file sizes, shows the reason, leaves the old file and the
// output file as they were, and the program carries on.
TEST_F(PictureSaveTest, FailedSaveShowsTheReasonAndKeepsTheOldFile) {
    const QByteArray old = "the picture saved before";
    // The web address at 8 px: the output file is 461,046 bytes, its
    // quiet-zone BMP 623,862.
    constexpr rlim_t kBetweenTheTwo = 500'000;
    const struct {
        const char* name;
        const char* file;
        std::function<void(const QString& file)> save;  // saves the picture over `file`
        const char* reason;
    } cases[] = {
        {"read-only folder", "old.png",
         [&](const QString& file) {
             std::filesystem::permissions(
                 folder_.toStdString(),
                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
             const WithoutOverridingModes modes;
             SaveWith(kSave, file);
         },
         "Permission denied"},
        {"full file system", "old.png",
         [&](const QString& file) {
             const FileSizeLimit room(100);  // below the picture, above the old file
             SaveWith(kSave, file);
         },
         "File too large"},
        {"ulimit -f below the quiet-zone BMP", "old.bmp",
         [&](const QString& file) {
             const FileSizeLimit room(kBetweenTheTwo);
             SaveWith(kSaveWithQuietZone, file);
         },
         "File too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::permissions(folder_.toStdString(), std::filesystem::perms::owner_all);
        const QString saved = Saved(c.file);
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(old);
        file.close();
        Generate(QString::fromStdString(kWebAddress), 7);
        const auto output = ReadOutputFile();
        ASSERT_LT(output.size(), kBetweenTheTwo);

        const QString box = AnswerErrorBox([&] { c.save(saved); });
        EXPECT_EQ(box, QString("Could not save %1: %2").arg(saved, c.reason));
        EXPECT_EQ(ReadAll(saved), old);
        EXPECT_EQ(QDir(folder_).entryList(QDir::Files | QDir::Hidden), QStringList(c.file))
            << "no temporary file left";
        EXPECT_EQ(ReadOutputFile(), output);

        Generate("carries on", 0);
        EXPECT_EQ(Written().text, "carries on");
        QFile::remove(saved);
    }
}

// Saving into a sticky folder anyone may write, to a path through a folder
// link another user (nobody) made there to root's private folder, is
// refused with the reason, as the kernel's link rule would refuse it: the
// private folder gets nothing. The kernel's own rule is off, as on many
// systems, so that it is the program that refuses.
TEST_F(PictureSaveTest, RefusesAnotherUsersFolderLinkOnThePath) {
    if (geteuid() != 0) CANNOT_RUN_HERE("making another user's link needs root");
    const char* const rule = "/proc/sys/fs/protected_symlinks";
    std::string kept;
    std::ifstream(rule) >> kept;
    if (kept.empty() || !(std::ofstream(rule) << 0 << std::flush)) {
        CANNOT_RUN_HERE("fs.protected_symlinks cannot be set here");
    }
    const auto restore = qScopeGuard([&] { std::ofstream(rule) << kept; });
    const std::filesystem::path shared = (home_ / "shared");
    const std::filesystem::path own = (home_ / "private");
    std::filesystem::create_directory(shared);
    std::filesystem::permissions(shared, static_cast<std::filesystem::perms>(01777));
    std::filesystem::create_directory(own);
    std::filesystem::permissions(own, std::filesystem::perms::owner_all);
    // By a relative name: the folders above may be closed to nobody.
    const pid_t child = fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        _exit(chdir(shared.c_str()) == 0 && setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 &&
                      setuid(kNobody) == 0 && symlink("../private", "docs") == 0
                  ? 0
                  : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "nobody made no link";

    const QString path = QString::fromStdString((shared / "docs" / "x.png").string());
    EXPECT_EQ(AnswerErrorBox([&] { SaveWith(kSave, path); }),
              QString("Could not save %1: A link another user made in a shared folder").arg(path));
    EXPECT_TRUE(std::filesystem::is_empty(own));
}

}  // namespace
