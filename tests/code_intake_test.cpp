// Reading a code into the window: what Ctrl+V and a drop do with pictures
// and with text, and what the notice says.
#include <gtest/gtest.h>
#include <qrencode.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <clocale>
#include <memory>
#include <string>

#include "CodeIntake.h"
#include "FormTest.h"
#include "Notice.h"
#include "SampleTexts.h"

namespace {

// The codes of `texts` side by side, each `module` pixels a module larger
// than the one before, with their quiet zones.
QImage Codes(const std::vector<std::string>& texts, int module = 3) {
    QImage image(300 * static_cast<int>(texts.size() + 1) * module, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    int left = 0;
    for (const std::string& text : texts) {
        const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
            QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1), &QRcode_free);
        for (int y = 0; y < code->width; ++y) {
            for (int x = 0; x < code->width; ++x) {
                if (code->data[y * code->width + x] & 1) {
                    painter.fillRect(left + (x + 4) * module, (y + 4) * module, module, module,
                                     Qt::black);
                }
            }
        }
        left += (code->width + 8) * module;
        ++module;
    }
    return image;
}

// The code of `bytes`, bytes as they are (8-bit mode), with a quiet zone.
QImage ByteCode(const std::string& bytes, int module = 4) {
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(bytes.size()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    const int side = (code->width + 8) * module;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            if (code->data[y * code->width + x] & 1)
                painter.fillRect((x + 4) * module, (y + 4) * module, module, module, Qt::black);
        }
    }
    return image;
}

class CodeIntakeTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        Show();
        before_ = ReadOutputFile();
    }

    TCodeIntake* Intake() const { return form_->Edit1->findChild<TCodeIntake*>(); }
    // Runs `action` and waits for the reading it starts.
    bool Read(const std::function<void()>& action) {
        QSignalSpy done(Intake(), &TCodeIntake::ReadingDone);
        action();
        return done.wait(10000);
    }
    void Paste() { QTest::keyClick(form_->Edit1, Qt::Key_V, Qt::ControlModifier); }
    void Drop(QWidget* on, QMimeData* data) {
        const QPoint at(5, 5);
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &enter);
        QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &drop);
        EXPECT_TRUE(drop.isAccepted());
    }

    std::vector<std::uint8_t> before_;
};

// A picture pasted or dropped puts its largest code's text in the field and
// says what it found; no picture is made.
TEST_F(CodeIntakeTest, PicturesReplaceTheTextAndSayWhatWasFound) {
    const struct {
        const char* name;
        QImage picture;
        const char* text;  // in the field afterwards
        const char* notice;
    } cases[] = {
        {"one", Codes({"one code"}), "one code", "QR Code read: Enter makes its picture"},
        {"three", Codes({"small", "middle", "largest"}), "largest",
         "3 QR Codes found; the largest was read"},
        {"none", Codes({}), kWebAddress.c_str(), "No QR Code found in the picture"},
        // A kind phones act on is named; the text goes in unchanged.
        {"Wi-Fi", Codes({R"(WIFI:T:WPA;S:Cafe\;1;P:x;;)"}), R"(WIFI:T:WPA;S:Cafe\;1;P:x;;)",
         "Wi-Fi network 'Cafe;1' read: Enter makes its picture"},
        {"contact", Codes({"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jane Doe\r\nEND:VCARD\r\n"}),
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jane Doe\r\nEND:VCARD\r\n",
         "Contact 'Jane Doe' read: Enter makes its picture"},
        {"three, the largest a place", Codes({"small", "middle", "geo:48.2,16.37"}),
         "geo:48.2,16.37", "3 QR Codes found; the largest was read: Place 48.2,16.37"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form_->Edit1->SetText(QString::fromStdString(kWebAddress));
        QApplication::clipboard()->setImage(c.picture);
        ASSERT_TRUE(Read([&] { Paste(); }));
        EXPECT_EQ(form_->Edit1->Text().toStdString(), c.text);
        EXPECT_EQ(NoticeShown().toStdString(), c.notice);
        EXPECT_EQ(ReadOutputFile(), before_) << "a picture was made";
    }
    // Undone as typing is.
    form_->Edit1->SetText("typed");
    QApplication::clipboard()->setImage(Codes({"read in"}));
    ASSERT_TRUE(Read([&] { Paste(); }));
    EXPECT_EQ(form_->Edit1->Text(), "read in");
    form_->Edit1->undo();
    EXPECT_EQ(form_->Edit1->Text(), "typed");

    PressEnter();
    EXPECT_EQ(Written().text, "typed");
}

// Text on the clipboard pastes as ever, even beside a picture.
TEST_F(CodeIntakeTest, TextPastesAsText) {
    auto* const both = new QMimeData;
    both->setText("plain text");
    both->setImageData(Codes({"ignored"}));
    QApplication::clipboard()->setMimeData(both);
    form_->Edit1->SetText("");
    Paste();
    QTest::qWait(200);
    EXPECT_EQ(form_->Edit1->Text(), "plain text");
    EXPECT_EQ(NoticeShown(), "");
}

// Dropped files: a picture file on the window or on the field is read; a
// file that only looks like one is reported; text dropped on the field goes
// in as text.
TEST_F(CodeIntakeTest, DroppedFilesAreRead) {
    QTemporaryDir folder;
    const QString picture = folder.filePath("code.jpg");
    ASSERT_TRUE(Codes({"from a dropped file"}, 6).save(picture, "JPEG", 95));
    for (QWidget* const on :
         {static_cast<QWidget*>(form_.get()), static_cast<QWidget*>(form_->Edit1)}) {
        form_->Edit1->SetText("before");
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(picture)});
        ASSERT_TRUE(Read([&] { Drop(on, &data); }));
        EXPECT_EQ(form_->Edit1->Text(), "from a dropped file");
    }

    // A PNG's signature and nothing after it.
    const QString broken = folder.filePath("broken.png");
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    }
    form_->Edit1->SetText("before");
    QMimeData brokenData;
    brokenData.setUrls({QUrl::fromLocalFile(broken)});
    ASSERT_TRUE(Read([&] { Drop(form_.get(), &brokenData); }));
    EXPECT_EQ(form_->Edit1->Text(), "before");
    EXPECT_EQ(NoticeShown(), "The picture could not be read");

    // A drop from another program: the window is activated as the reading
    // ends (a window manager does so later, as the note shows); the note of
    // two codes stays.
    QTemporaryDir two;
    const QString codes = two.filePath("two codes.png");
    ASSERT_TRUE(Codes({"the smaller code", "the larger code"}).save(codes));
    QMimeData twoData;
    twoData.setUrls({QUrl::fromLocalFile(codes)});
    ASSERT_TRUE(Read([&] { Drop(form_.get(), &twoData); }));
    for (const QEvent::Type type : {QEvent::WindowDeactivate, QEvent::WindowActivate}) {
        QEvent activation(type);
        QApplication::sendEvent(form_.get(), &activation);
    }
    QFocusEvent focus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(form_->Edit1, &focus);
    EXPECT_EQ(form_->Edit1->Text(), "the larger code");
    EXPECT_EQ(NoticeShown(), "2 QR Codes found; the largest was read");

    QMimeData text;
    text.setText(" and dropped text");
    form_->Edit1->SetText("typed");
    form_->Edit1->end(false);
    QDropEvent drop(QPoint(form_->Edit1->width() - 2, 5), Qt::CopyAction, &text, Qt::LeftButton,
                    Qt::NoModifier);
    QDragEnterEvent enter(drop.position().toPoint(), Qt::CopyAction, &text, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(form_->Edit1, &enter);
    QApplication::sendEvent(form_->Edit1, &drop);
    EXPECT_EQ(form_->Edit1->Text(), "typed and dropped text");
    EXPECT_EQ(ReadOutputFile(), before_);
}

// A large photo is read beside the window: its events go on meanwhile.
TEST_F(CodeIntakeTest, ALargePhotoDoesNotHoldTheWindowUp) {
    QImage photo(4000, 3000, QImage::Format_RGB32);
    photo.fill(Qt::gray);
    QPainter(&photo).drawImage(2500, 1800, Codes({"in a large photo"}, 8));
    QApplication::clipboard()->setImage(photo);
    int turns = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++turns; });
    timer.start(1);
    ASSERT_TRUE(Read([&] { Paste(); }));
    EXPECT_EQ(form_->Edit1->Text(), "in a large photo");
    EXPECT_GT(turns, 2) << "the event loop stood still while the photo was read";
}

// A code whose bytes the field cannot give back leaves the field alone and
// says why: a NUL would cut the text there, and bytes that are no text in
// the locale's set would come back as others. Text in another set goes in,
// with a note that the new picture holds other bytes.
TEST_F(CodeIntakeTest, ACodeIsNeverChangedSilently) {
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    const auto restore = qScopeGuard([] { std::setlocale(LC_ALL, ""); });
    const struct {
        const char* name;
        std::string bytes;
        const char* text;  // in the field afterwards
        const char* notice;
    } cases[] = {
        {"NUL", std::string("\x41\x00\xFF\xFE\x80\x42", 6), "typed",
         "This QR Code holds binary data (6 bytes) that the text field cannot hold"},
        {"no text", "\x41\xFF\xFE\x80\x42", "typed",
         "This QR Code holds binary data (5 bytes) that the text field cannot hold"},
        {"a NUL alone", std::string("ab\0cd", 5), "typed",
         "This QR Code holds binary data (5 bytes) that the text field cannot hold"},
        {"UTF-8", "한글 and ASCII", "한글 and ASCII", "QR Code read: Enter makes its picture"},
        {"Latin-1", "caf\xE9 cr\xE8me", "café crème",
         "QR Code read: its text goes into the new picture in your character set, not in the "
         "code's own bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form_->Edit1->SetText("typed");
        QApplication::clipboard()->setImage(ByteCode(c.bytes));
        ASSERT_TRUE(Read([&] { Paste(); }));
        EXPECT_EQ(form_->Edit1->Text().toStdString(), c.text);
        EXPECT_EQ(NoticeShown().toStdString(), c.notice);
    }
    EXPECT_EQ(ReadOutputFile(), before_) << "a picture was made";
}

// A file named as a picture that is none to read (a FIFO nobody writes, a
// device, a file of /proc) is refused beside the window, which never waits
// for it; a folder too.
TEST_F(CodeIntakeTest, OnlyRegularFilesAreRead) {
    QTemporaryDir folder;
    const QString fifo = folder.filePath("fifo.png");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString device = folder.filePath("zero.png");
    ASSERT_TRUE(QFile::link("/dev/zero", device));
    const QString proc = folder.filePath("status.png");
    ASSERT_TRUE(QFile::link("/proc/self/status", proc));
    const QString directory = folder.filePath("folder.png");
    ASSERT_TRUE(QDir().mkdir(directory));
    // Opening the FIFO on the GUI thread would wait for good: the alarm
    // ends the test instead.
    alarm(30);
    const auto disarm = qScopeGuard([] { alarm(0); });
    for (const QString& file : {fifo, device, proc, directory}) {
        SCOPED_TRACE(file.toStdString());
        form_->Edit1->SetText("before");
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        ASSERT_TRUE(Read([&] { Drop(form_.get(), &data); }));
        EXPECT_EQ(form_->Edit1->Text(), "before");
        EXPECT_EQ(NoticeShown(), "Not a regular file: nothing was read");
    }
}

}  // namespace
