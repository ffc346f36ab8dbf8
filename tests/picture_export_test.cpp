#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "Bmp.h"
#include "ChildProcess.h"
#include "DragFiles.h"
#include "FormTest.h"
#include "Notice.h"
#include "Notice.h"
#include "OutputFile.h"
#include "Picture.h"
#include "PictureDrag.h"
#include "QrImageDecode.h"
#include "SampleTexts.h"
#include "Streams.h"

namespace {

constexpr int kSide = 49 * 8;  // the initial picture: 49 modules at 8 px

QByteArray Bytes(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes)};
}

class PictureExportTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        Show();
        QApplication::clipboard()->clear();
    }

    QByteArray Stream() const {
        const TMemoryStream& stream = *form_->LastBmp();
        return {reinterpret_cast<const char*>(stream.Memory()), stream.Size()};
    }
    const QImage& Shown() const { return form_->Image1->Picture()->Bitmap()->Image(); }
    static const QMimeData& Clipboard() { return *QApplication::clipboard()->mimeData(); }
    // The picture as image/png, in the format of the one shown.
    QImage Png(const QMimeData& data) const {
        return QImage::fromData(data.data("image/png"), "PNG").convertToFormat(Shown().format());
    }
};

// The menu opens on the picture only, with its entries in order.
TEST_F(PictureExportTest, MenuOpensOnThePictureOnly) {
    const struct {
        QPoint at;
        bool menu;
    } cases[] = {
        {{0, 0}, true}, {{kSide - 1, kSide - 1}, true}, {{kSide, 10}, false}, {{600, 470}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.x());
        QContextMenuEvent event(QContextMenuEvent::Mouse, c.at, form_->Image1->mapToGlobal(c.at));
        QApplication::sendEvent(form_->Image1, &event);
        auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_EQ(menu != nullptr, c.menu);
        if (menu == nullptr) continue;
        QStringList entries;
        for (const QAction* action : menu->actions()) entries << action->text();
        EXPECT_EQ(entries, QStringList({"Copy &Picture", "Copy Picture with &Quiet Zone",
                                        "Copy &Text", "&Save Picture As…",
                                        "Sa&ve Picture with Quiet Zone As…", "P&rint…", "",
                                        "C&ompose…", "Make Codes from a &List…"}));
        menu->close();
    }
}

TEST_F(PictureExportTest, CopyPictureGivesTheBytesShownAndWritten) {
    const auto file = ReadOutputFile();
    const QByteArray stream = Stream();
    const QImage shown = Shown();
    Trigger("Copy Picture");
    const QMimeData& copied = Clipboard();
    EXPECT_EQ(copied.data("image/bmp"), Stream());
    EXPECT_EQ(copied.data("image/bmp"), Bytes(file));
    EXPECT_EQ(Png(copied), Shown());
    const QByteArray png = copied.data("image/png");
    ASSERT_GT(png.size(), 25);
    EXPECT_EQ(png.at(24), 1) << "two colours, 1 bit a pixel";
    // No image for the platform to encode every type from: Wayland's plugin
    // would send that instead of the bytes of image/bmp.
    EXPECT_FALSE(copied.hasImage());
    EXPECT_EQ(copied.formats().mid(0, 2), QStringList({"image/bmp", "image/png"}));
    EXPECT_EQ(ReadOutputFile(), file) << "copying writes no file";
    EXPECT_EQ(Stream(), stream);
    EXPECT_EQ(Shown(), shown);

    // The next pictures, of the same size and another, leave the copy as it was.
    for (const int itemIndex : {7, 8, 7})
        Generate(QString("next at item %1").arg(itemIndex), itemIndex);
    EXPECT_EQ(Png(Clipboard()), shown);
    EXPECT_EQ(Clipboard().data("image/bmp"), Bytes(file));
}

// A record kept from a picture, as a drag keeps one through its own event
// loop, still makes that picture's files after the next pictures, of the
// same size and a larger one.
TEST_F(PictureExportTest, AKeptRecordOutlivesTheNextPictures) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", oldRuntime); });

    const QByteArray file = Bytes(ReadOutputFile());
    ASSERT_NE(form_->LastPicture(), nullptr);
    const PictureRecord kept = *form_->LastPicture();
    for (const int itemIndex : {7, 9}) {
        SCOPED_TRACE(itemIndex);
        Generate(QString("next at item %1").arg(itemIndex), itemIndex);
        ASSERT_NE(Bytes(ReadOutputFile()), file);
        // Compared whole: a BMP printed byte by byte says nothing more.
        EXPECT_TRUE(PictureFile(kept, PictureType::Bmp, false) == file) << "the file of the record";
        TDragFiles files;
        const auto data = DragData(kept, files);
        EXPECT_TRUE(data->data("image/bmp") == file) << "the drag's image/bmp";
        ASSERT_EQ(data->urls().size(), 1);
        QFile dragged(data->urls().front().toLocalFile());
        ASSERT_TRUE(dragged.open(QIODevice::ReadOnly));
        EXPECT_TRUE(dragged.readAll() == file) << "the drag's file";
    }
}

// Ctrl+Shift+C copies the picture wherever the focus is; Ctrl+C in the edit
// box stays the edit box's own copy of its text.
TEST_F(PictureExportTest, ShortcutCopiesThePictureAndLeavesCtrlCToTheEditBox) {
    const QString text = form_->Edit1->Text();
    QTest::keyClick(form_->Edit1, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Clipboard().data("image/bmp"), Stream());
    EXPECT_EQ(form_->Edit1->Text(), text);

    form_->Edit1->selectAll();
    QTest::keyClick(form_->Edit1, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard().text(), text);
    EXPECT_FALSE(Clipboard().hasFormat("image/bmp"));
}

// The keys of the entries, shown in the menu, reach them from the edit box and
// from the size box: neither field takes them for itself, and no standard key
// of Qt's (the edit commands, undo and redo, selection...) is one of them.
TEST_F(PictureExportTest, EachShortcutRunsItsEntryFromEitherField) {
    const struct {
        const char* entry;
        QKeySequence key;
    } cases[] = {
        {"Copy Picture", QKeySequence("Ctrl+Shift+C")},
        {"Copy Picture with Quiet Zone", QKeySequence("Ctrl+Shift+Q")},
        {"Copy Text", QKeySequence("Ctrl+Shift+T")},
    };
    TComboBox* const size = form_->ComboBox_PixelSize;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        QAction* const action = Entry(c.entry);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->shortcut(), c.key);
        EXPECT_EQ(action->shortcutContext(), Qt::WindowShortcut);
        for (int standard = QKeySequence::HelpContents; standard <= QKeySequence::Cancel;
             ++standard) {
            EXPECT_FALSE(
                QKeySequence::keyBindings(QKeySequence::StandardKey(standard)).contains(c.key))
                << "standard key " << standard;
        }
        for (QWidget* const field :
             {static_cast<QWidget*>(form_->Edit1), static_cast<QWidget*>(size)}) {
            field->setFocus();
            int triggered = 0;
            const auto connection =
                QObject::connect(action, &QAction::triggered, [&] { ++triggered; });
            QTest::keySequence(field, c.key);
            QObject::disconnect(connection);
            EXPECT_EQ(triggered, 1) << "from " << field->objectName().toStdString();
        }
        EXPECT_EQ(form_->Edit1->Text().toStdString(), kWebAddress);
        EXPECT_EQ(size->Text(), "8");
    }
    EXPECT_EQ(Clipboard().text().toStdString(), kWebAddress) << "Copy Text ran last";
}

// In the open menu, the underlined letter chooses its entry.
TEST_F(PictureExportTest, MnemonicsChooseTheEntries) {
    const struct {
        Qt::Key key;
        const char* format;
    } cases[] = {{Qt::Key_T, "text/plain"}, {Qt::Key_P, "image/bmp"}, {Qt::Key_Q, "image/bmp"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        QApplication::clipboard()->clear();
        QMenu* const menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        QTest::keyClick(menu, c.key);
        EXPECT_TRUE(Clipboard().hasFormat(c.format));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
    // Only the quiet-zone picture is larger than the one written.
    EXPECT_GT(Clipboard().data("image/bmp").size(), std::ssize(ReadOutputFile()));
}

// The border is 4 modules of the pixel size the picture was made at.
TEST_F(PictureExportTest, QuietZonePictureReadsAsItIs) {
    for (const int pixelSize : {8, 1, 3}) {
        SCOPED_TRACE(pixelSize);
        Generate(QString::fromStdString(kWebAddress), pixelSize - 1);
        const int side = 49 * pixelSize;
        Trigger("Copy Picture with Quiet Zone");
        const QMimeData& copied = Clipboard();
        EXPECT_FALSE(copied.hasImage());
        const QImage framed = Png(copied);
        const int margin = 4 * pixelSize;
        ASSERT_EQ(framed.size(), QSize(side + 2 * margin, side + 2 * margin));
        EXPECT_EQ(DecodeQrImage(framed), kWebAddress);
        int notWhite = 0;
        for (int y = 0; y < framed.height(); ++y) {
            for (int x = 0; x < framed.width(); ++x) {
                const bool border =
                    x < margin || y < margin || x >= margin + side || y >= margin + side;
                notWhite += border && framed.pixel(x, y) != qRgb(255, 255, 255);
            }
        }
        EXPECT_EQ(notWhite, 0);
        EXPECT_EQ(framed.copy(margin, margin, side, side).convertToFormat(Shown().format()),
                  Shown());

        // The BMP: the file's own layout, holding the same picture.
        const QByteArray bmp = copied.data("image/bmp");
        ASSERT_GE(bmp.size(), static_cast<qsizetype>(kBmpHeadersSize));
        BmpHeaders headers;
        std::memcpy(&headers, bmp.data(), sizeof headers);
        const BmpHeaders expected =
            TopDown24BitHeaders(framed.width(), static_cast<std::uint32_t>(bmp.size()) - 54);
        EXPECT_EQ(std::memcmp(&headers, &expected, sizeof headers), 0);
        TMemoryStream stream;
        stream.Write(bmp.data(), bmp.size());
        stream.Seek(0, TSeekOrigin::soBeginning);
        TBitmap decoded;
        decoded.LoadFromStream(&stream);
        EXPECT_EQ(decoded.Image().convertToFormat(framed.format()), framed);
    }
}

TEST_F(PictureExportTest, CopyTextGivesTheTextOfThePicture) {
    form_->Edit1->SetText("typed since, not encoded");
    Trigger("Copy Text");
    EXPECT_EQ(Clipboard().text().toStdString(), kWebAddress);

    PressEnter();
    Trigger("Copy Text");
    EXPECT_EQ(Clipboard().text(), "typed since, not encoded");
}

// A NUL ends the text the picture holds (it is encoded as a C string): Copy
// Text, the description a screen reader reads and the printed text end there
// too.
TEST_F(PictureExportTest, TextEndsWhereThePictureEndsItAtANul) {
    Generate(QString::fromUtf8("held\0dropped", 12), 7);
    EXPECT_EQ(Written().text, "held");
    Trigger("Copy Text");
    EXPECT_EQ(Clipboard().text().toStdString(), "held");
    EXPECT_EQ(form_->Image1->accessibleDescription().toStdString(),
              "QR Code of \"held\", 21 × 21 modules at 8 pixels");
}

// Under a tight address-space limit, Copy Picture with Quiet Zone offers an
// image/png only when it holds a whole PNG, made when copying; when none can
// be made, the error box says so and the clipboard keeps what it had. The
// limit leaves room for no new picture, or for two of its pixel arrays (the
// BMP is copied once on its way to the clipboard).
// Not built under AddressSanitizer, whose shadow memory makes address-space
// limits meaningless.
#if !defined(__SANITIZE_ADDRESS__)
TEST_F(PictureExportTest, CopyOffersNoPngThatCannotBeRead) {
    Generate(QString::fromStdString(kLargestText), 9);
    const struct {
        rlim_t room;
        const char* copied;
    } cases[] = {
        {0, "Could not copy the picture: Cannot allocate memory|text/plain"},
        {24 << 20, "|a whole PNG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        QApplication::clipboard()->setText("before the copy");
        const ChildOutcome outcome = RunInChild([&] {
            malloc_trim(0);
            std::ifstream statm("/proc/self/statm");
            rlim_t pages = 0;
            statm >> pages;
            const rlimit limit{
                .rlim_cur = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + c.room,
                .rlim_max = RLIM_INFINITY};
            setrlimit(RLIMIT_AS, &limit);
            const QString box = AnswerErrorBox([&] { Trigger("Copy Picture with Quiet Zone"); });
            std::printf("%s|", box.toStdString().c_str());
            if (!Clipboard().hasFormat("image/png")) {
                std::printf("%s", Clipboard().formats().join(' ').toStdString().c_str());
                return;
            }
            const QByteArray png = Clipboard().data("image/png");
            const bool whole = png.startsWith("\x89PNG\r\n\x1A\n") &&
                               png.endsWith(QByteArray("IEND\xAE\x42\x60\x82", 8));
            std::printf("%s", whole ? "a whole PNG" : "an image/png that is no PNG");
        });
        EXPECT_EQ(outcome.exitStatus, 0);
        EXPECT_EQ(outcome.standardOutput, c.copied);
    }
}
#endif

// Copy Text gives the text as the picture holds it: in a character set that
// lacks some of its characters, with the set's '?' for each of them.
TEST_F(PictureExportTest, CopyTextGivesTheTextInTheSetItWasEncodedIn) {
    const struct {
        const char* locale;
        const char* copied;  // UTF-8
    } cases[] = {
        {"de_DE.ISO-8859-1", "A\u00e9??"},
        {"C.UTF-8", "A\u00e9\ud55c\U0001f600"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const ChildOutcome outcome = RunInChild([&] {
            for (const char* variable : {"LC_ALL", "LC_CTYPE"}) unsetenv(variable);
            setenv("LANG", c.locale, 1);
            std::setlocale(LC_ALL, "C");  // as a program starts
            std::setlocale(LC_ALL, "");   // and as it then sets it
            form_->Edit1->SetText(QString::fromUtf8("A\u00e9\ud55c\U0001f600"));
            PressEnter();
            Trigger("Copy Text");
            std::fputs(Clipboard().text().toStdString().c_str(), stdout);
        });
        EXPECT_EQ(outcome.exitStatus, 0);
        EXPECT_EQ(outcome.standardOutput, c.copied);
    }
}

// After a pixel size of 0 there is no picture to copy, by menu or by key.
TEST_F(PictureExportTest, NothingIsCopiedAfterAPictureOfSize0) {
    BackspaceInTheSizeField();
    QApplication::clipboard()->setText("before");
    for (const char* entry : {"Copy Picture", "Copy Picture with Quiet Zone", "Copy Text"}) {
        SCOPED_TRACE(entry);
        Trigger(entry);
        ASSERT_NE(Entry(entry), nullptr);
        EXPECT_FALSE(Entry(entry)->isEnabled());
        QTest::keySequence(form_->Edit1, Entry(entry)->shortcut());
        EXPECT_EQ(Clipboard().text(), "before");
        EXPECT_FALSE(Clipboard().hasFormat("image/png"));
    }
}

// Each copy says what it copied, in the note line, which a screen reader
// reads as a notification; it lies clear of the picture and the text field,
// and a repeat shows it again. Without a picture there is nothing to say.
TEST_F(PictureExportTest, EachCopySaysWhatItCopied) {
    const struct {
        const char* entry;
        const char* notice;
    } cases[] = {
        {"Copy Picture", "Picture copied"},
        {"Copy Picture with Quiet Zone", "Picture with quiet zone copied"},
        {"Copy Text", "Text copied"},
    };
    auto* const strip = form_->findChild<TNoticeStrip*>();
    ASSERT_NE(strip, nullptr);
    const QRect picture(form_->Image1->pos(), form_->Image1->Picture()->Bitmap()->Image().size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        Trigger(c.entry);
        EXPECT_EQ(NoticeShown(), c.notice);
        EXPECT_TRUE(strip->isVisible());
        EXPECT_FALSE(strip->geometry().intersects(picture)) << "over the picture";
        EXPECT_FALSE(strip->geometry().intersects(form_->Panel1->geometry())) << "over the field";
        QAccessibleInterface* const read = QAccessible::queryAccessibleInterface(strip);
        EXPECT_EQ(read->role(), QAccessible::Notification);
        EXPECT_EQ(read->text(QAccessible::Name), c.notice);
        Trigger(c.entry);
        EXPECT_EQ(NoticeShown(), c.notice) << "a repeat took the note away";
    }
    BackspaceInTheSizeField();
    strip->hide();
    Trigger("Copy Text");
    EXPECT_EQ(NoticeShown(), "");
}

// What a drag carries: the picture as "Copy Picture" gives it, and a file
// of the output file's bytes named like the picture, in a folder of its own
// in the user's private runtime folder, never the output file; a drop still
// being copied keeps its file while the next drag makes another.
TEST_F(PictureExportTest, DragCarriesThePictureAndAFileNamedLikeIt) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", oldRuntime); });

    const auto file = ReadOutputFile();
    ASSERT_NE(form_->LastPicture(), nullptr);
    TDragFiles files;
    QStringList dragged;
    for (int drag = 0; drag < 3; ++drag) {
        const auto data = DragData(*form_->LastPicture(), files);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->data("image/bmp"), Bytes(file));
        EXPECT_EQ(Png(*data), Shown());
        EXPECT_FALSE(data->hasImage());
        ASSERT_EQ(data->urls().size(), 1);
        dragged << data->urls().front().toLocalFile();
    }
    for (const QString& path : dragged) {
        EXPECT_EQ(QFileInfo(path).fileName(), "qr-https-www.example.org-products.bmp");
        EXPECT_TRUE(path.startsWith(runtime.path() + '/')) << path.toStdString();
        EXPECT_NE(path, QString::fromStdString(OutputFile().string()));
    }
    EXPECT_EQ(QSet<QString>(dragged.begin(), dragged.end()).size(), 3) << "a file per drag";
    EXPECT_FALSE(QFile::exists(dragged[0])) << "the drags before the last are cleared";
    QFile last(dragged[1]);
    ASSERT_TRUE(last.open(QIODevice::ReadOnly)) << "the last drag's file went";
    EXPECT_EQ(last.readAll(), Bytes(file));
    const QString root = QFileInfo(QFileInfo(dragged[2]).path()).path();
    EXPECT_EQ(
        QFileInfo(root).permissions() & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                         QFile::ExeOther | QFile::WriteGroup | QFile::WriteOther),
        QFile::Permissions())
        << "others may look into " << root.toStdString();
    EXPECT_EQ(ReadOutputFile(), file);
}

}  // namespace
