#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>
#include <clocale>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ErrorBox.h"
#include "FormTest.h"
#include "Main.h"
#include "Notice.h"
#include "QrDecode.h"
#include "QrImageDecode.h"
#include "SampleTexts.h"
#include "Stop.h"
#include "TempHome.h"

namespace {

// A symbol of version v has 4v + 17 modules a side, here 4 × 8 + 17 = 49.
constexpr int kInitialModules = 49;  // version 8

// Records whether a picture was there when Image1 was first painted.
class FirstPaintProbe : public QObject {
public:
    bool painted = false;
    bool pictureAtFirstPaint = false;
    // Has to be set before the first paint event, where the filter dereferences it.
    const TForm1* form = nullptr;

    // An event filter runs before the widget handles the event, so the bitmap is looked at before
    // Image1 draws anything. Returning false lets the painting go on as usual.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            pictureAtFirstPaint = form->LastBmp() != nullptr;
        }
        return false;
    }
};

using WindowTest = FormTest;

TEST_F(WindowTest, ShowsTheInitialTextAt8PixelsBeforeFirstSeen) {
    FirstPaintProbe probe;
    probe.form = form_.get();
    // Installed before Show(), or the first paint would already be over.
    form_->Image1->installEventFilter(&probe);
    EXPECT_EQ(form_->LastBmp(), nullptr);

    Show();
    EXPECT_TRUE(probe.painted);
    EXPECT_TRUE(probe.pictureAtFirstPaint);
    const Picture written = Written();
    EXPECT_EQ(written.text, kWebAddress);
    // The side is 49 × 8 = 392 pixels: the file holds the modules alone, with no margin around
    // them.
    EXPECT_EQ(written.side, kInitialModules * 8);
    EXPECT_EQ(form_->Image1->Picture()->Bitmap()->Width(), kInitialModules * 8);
    EXPECT_EQ(QApplication::focusWidget(), form_->Edit1);
}

// The symbol on screen, as a phone would see it: whatever the desktop's
// theme, the image area and its margin around the picture stay light, so the
// window as drawn reads with no margin added.
TEST_F(WindowTest, SymbolOnScreenReadsInLightAndDarkThemes) {
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
        dark.setColor(role, QColor(0x35, 0x35, 0x35));
    }
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        dark.setColor(role, Qt::white);
    }
    Show();
    for (const auto& [name, palette] : {std::pair{"light", light}, {"dark", dark}}) {
        SCOPED_TRACE(name);
        QApplication::setPalette(palette);
        // Lets the widgets take in the new palette before the window is grabbed.
        QApplication::processEvents();
        // The form above the strip: Image1 and its 3-pixel margin.
        const QImage screen = form_->grab(QRect(0, 0, 617, 481)).toImage();
        // The grabbed size follows from the starting window of 617 x 502: 502 less the strip of 21
        // leaves 481, and taking 3 pixels off each edge gives an image area of 611 x 475. Pixel
        // (0, 0) lies in that margin.
        EXPECT_EQ(screen.pixel(0, 0), clBtnFace);
        // This point is inside the image area but beyond the 392-pixel picture, so it shows the
        // background that Image1 leaves bare.
        EXPECT_EQ(screen.pixel(600, 470), clBtnFace);
        EXPECT_EQ(DecodeQrImage(screen), kWebAddress);
    }
    QApplication::setPalette(light);
}

TEST_F(WindowTest, LayoutAtStartAndAfterResize) {
    Show();
    EXPECT_EQ(form_->windowTitle(), "QR Code");
    EXPECT_EQ(form_->Button1->text(), QString::fromUtf8("QR Code 생성"));
    EXPECT_EQ(form_->Edit1->Text().size(), 76);
    EXPECT_EQ(form_->ComboBox_PixelSize->ItemIndex(), 7);
    EXPECT_EQ(form_->ComboBox_PixelSize->Text(), "8");
    ASSERT_EQ(form_->ComboBox_PixelSize->count(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(form_->ComboBox_PixelSize->itemText(i), QString::number(i + 1));

    for (const QSize client : {QSize(617, 502), QSize(900, 700), QSize(450, 460)}) {
        SCOPED_TRACE(QString("%1 x %2").arg(client.width()).arg(client.height()).toStdString());
        form_->resize(client);
        QApplication::processEvents();
        const int w = client.width();
        const int h = client.height();
        EXPECT_EQ(form_->size(), client);
        EXPECT_EQ(form_->Image1->geometry(), QRect(3, 3, w - 6, h - 27));
        EXPECT_EQ(form_->Panel1->geometry(), QRect(0, h - 21, w, 21));
        EXPECT_EQ(form_->Edit1->geometry(), QRect(0, 0, w - 143, 21));
        EXPECT_EQ(form_->ComboBox_PixelSize->geometry(), QRect(w - 143, 0, 60, 21));
        EXPECT_EQ(form_->Button1->geometry(), QRect(w - 83, 0, 83, 21));
    }
}

// The window gets no smaller than the controls and the first picture, the
// sample code, with a note's line below it; a picture larger than the image
// area has a sign in its corner that says so and how to get it whole, and a
// note as it appears.
TEST_F(WindowTest, KeepsTheSampleWholeAndSaysWhenAPictureIsShownInPart) {
    Show();
    const QSize sample = form_->Image1->Picture()->Bitmap()->Image().size();
    ASSERT_EQ(sample, QSize(392, 392));
    form_->resize(250, 150);
    QApplication::processEvents();
    EXPECT_GE(form_->Image1->width(), 392);
    EXPECT_GE(form_->Image1->height(), 392 + form_->Notice1->sizeHint().height());
    EXPECT_GE(form_->Edit1->width(), 0);
    EXPECT_EQ(form_->Button1->width(), 83);
    EXPECT_EQ(form_->ComboBox_PixelSize->width(), 60);
    EXPECT_FALSE(form_->Label_ShownInPart->isVisible());

    // 1,089 characters at 8 px: 165 modules, 1,320 px, in a window of 1270 x 990.
    form_->resize(1270, 990);
    Generate(QString(1089, 'a'), 7);
    ASSERT_EQ(Written().side, 1320);
    ASSERT_TRUE(form_->Label_ShownInPart->isVisible());
    EXPECT_TRUE(form_->Image1->geometry().contains(form_->Label_ShownInPart->geometry()));
    EXPECT_TRUE(NoticeShown().contains("smaller pixel size")) << NoticeShown().toStdString();
    EXPECT_TRUE(form_->Label_ShownInPart->accessibleDescription().contains("Save"));
    form_->ComboBox_PixelSize->SetItemIndex(4);  // 825 px fits
    PressEnter();
    EXPECT_FALSE(form_->Label_ShownInPart->isVisible());
}

// At a device-pixel ratio that is not whole, every module is drawn as the
// same whole number of device pixels (3 px at 1.5: 4, not 4 and 5 in turn);
// at a whole ratio it is the picture scaled exactly. The file is untouched.
TEST_F(WindowTest, ModulesAreWholeDevicePixelsAtAnyScale) {
    Show();
    Generate("scaled on screen", 2);
    const auto written = ReadOutputFile();
    const PictureRecord& picture = *form_->LastPicture();
    const int modules = picture.modules.width;
    const struct {
        qreal ratio;
        int perModule;
    } cases[] = {{1.5, 4}, {1.25, 3}, {1.75, 5}, {2, 6}, {1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        const QSize device = (QSizeF(form_->Image1->size()) * c.ratio).toSize();
        QImage screen(device, QImage::Format_RGB32);
        screen.setDevicePixelRatio(c.ratio);
        form_->Image1->render(&screen);
        int wrong = 0;
        for (int y = 0; y < modules * c.perModule; ++y) {
            for (int x = 0; x < modules * c.perModule; ++x) {
                const bool dark = qGray(screen.pixel(x, y)) < 128;
                wrong += dark != picture.modules.Dark(x / c.perModule, y / c.perModule);
            }
        }
        EXPECT_EQ(wrong, 0);
        // Beside the picture, the area's own colour.
        EXPECT_EQ(screen.pixel(modules * c.perModule, 0), clBtnFace);
        EXPECT_EQ(screen.pixel(0, modules * c.perModule), clBtnFace);
    }
    EXPECT_EQ(ReadOutputFile(), written);
}

TEST_F(WindowTest, IdentifiesItselfToTheDesktop) {
    EXPECT_EQ(QApplication::applicationVersion(), "1.0.0.0");
    EXPECT_EQ(QApplication::desktopFileName(), "qrbmp");
}

// The order differs from the one on screen, where the size field lies between the text and the
// button.
TEST_F(WindowTest, TabOrderIsTextButtonSize) {
    Show();
    QTest::keyClick(form_->Edit1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form_->Button1);
    QTest::keyClick(form_->Button1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form_->ComboBox_PixelSize);
}

TEST_F(WindowTest, RegeneratesOnEnterButtonAndNewSize) {
    Show();
    TComboBox* const size = form_->ComboBox_PixelSize;
    const struct {
        const char* name;
        std::function<void()> act;
        // Each case has a text of its own, so a picture left by the case before cannot pass for a
        // new one.
        std::string text;
        int pixelSize;
    } cases[] = {
        {"Enter", [&] { PressEnter(); }, "enter", 8},
        {"button", [&] { QTest::mouseClick(form_->Button1, Qt::LeftButton); }, "button", 8},
        {"item 1 chosen from the list",
         [&] {
             size->showPopup();
             size->view()->setCurrentIndex(size->model()->index(0, 0));
             QTest::keyClick(size->view(), Qt::Key_Return);
         },
         "list", 1},
        {"5 typed over the selected text",
         [&] {
             size->lineEdit()->selectAll();
             QTest::keyClick(size, '5');
         },
         "typed", 5},
        {"10 typed after selecting all",
         [&] {
             size->lineEdit()->selectAll();
             // The keys arrive one at a time, so the field holds "1" before it holds "10"; the
             // check is on the picture left after the second key.
             QTest::keyClicks(size, "10");
         },
         "ten", 10},
        {"arrow up in the size field", [&] { QTest::keyClick(size, Qt::Key_Up); }, "arrow", 9},
    };
    // The order of the cases matters: arrow up starts from the 10 that the case before it left,
    // and so arrives at 9.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form_->Edit1->SetText(QString::fromStdString(c.text));
        c.act();
        const Picture written = Written();
        EXPECT_EQ(written.text, c.text);
        // All these texts have at most six characters and fit version 1, which has 21 modules a
        // side; at 10 pixels per module that makes 210.
        EXPECT_EQ(written.side, 21 * c.pixelSize);
        EXPECT_EQ(size->ItemIndex(), c.pixelSize - 1);
    }
}

// A new picture repaints where it and the old one lie, and nothing else: a
// smaller picture leaves no trace of the larger one on screen.
TEST_F(WindowTest, NewPictureRepaintsWhereTheOldAndTheNewLie) {
    Show();
    struct PaintedRegion : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                painted |= static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } probe;
    form_->Image1->installEventFilter(&probe);
    const struct {
        int itemIndex;
        QRect expected;  // within the 611 x 475 image area
    } cases[] = {
        {9, QRect(0, 0, 490, 475)},  // from 392 px to 490 px, clipped at the bottom
        {0, QRect(0, 0, 490, 475)},  // from 490 px to 49 px
        {1, QRect(0, 0, 98, 98)},    // from 49 px to 98 px
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.itemIndex + 1);
        form_->ComboBox_PixelSize->SetItemIndex(c.itemIndex);
        // A note showing (that a picture is shown in part) covers what
        // lies beneath it, which Qt does not paint.
        const QRect covered = form_->Notice1->isVisible()
                                  ? form_->Notice1->geometry().translated(-form_->Image1->pos())
                                  : QRect();
        probe.painted = {};
        PressEnter();
        EXPECT_EQ(probe.painted & form_->Image1->rect(), QRegion(c.expected) - covered);
    }
}

TEST_F(WindowTest, TypingAloneRegeneratesNothing) {
    Show();
    // The typed text would give a different symbol, so equal bytes show that no picture was made
    // from it.
    const auto before = ReadOutputFile();
    QTest::keyClicks(form_->Edit1, "more text");
    QTest::keyClick(form_->Edit1, Qt::Key_Escape);
    EXPECT_EQ(ReadOutputFile(), before);
    EXPECT_TRUE(form_->Edit1->Text().endsWith("more text"));
}

// A pixel size of 0 makes a 0 x 0 picture, which the image cannot load: the
// error box tells so, the program carries on and the file is left alone.
TEST_F(WindowTest, BackspaceInTheSizeFieldShowsAnErrorAndCarriesOn) {
    Show();
    const auto before = ReadOutputFile();
    TComboBox* const size = form_->ComboBox_PixelSize;
    const QString message = BackspaceInTheSizeField();
    EXPECT_TRUE(message.contains("0 x 0")) << message.toStdString();
    // The pixel size is the index plus one, so having no item selected (-1) asks for size 0, and
    // 49 × 0 gives the empty picture.
    EXPECT_EQ(size->ItemIndex(), -1);
    EXPECT_EQ(size->Text(), "");
    EXPECT_EQ(ReadOutputFile(), before);

    // Carrying on: the next request works as usual.
    QTest::keyClick(size, '3');
    EXPECT_EQ(Written().side, kInitialModules * 3);
}

// While the error box is up the window takes no input, as under a modal box:
// typing, Enter, the button and the menu's shortcuts do nothing.
TEST_F(WindowTest, ErrorBoxHoldsInputBack) {
    Show();
    // A known clipboard text shows afterwards whether the copy shortcut got through.
    QApplication::clipboard()->setText("before the box");
    const auto before = ReadOutputFile();
    TComboBox* const size = form_->ComboBox_PixelSize;
    // Puts the cursor behind the "8" with nothing selected, so that Backspace deletes it and
    // leaves the field empty.
    size->lineEdit()->end(false);
    bool tried = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget* const window : QApplication::topLevelWidgets()) {
            auto* const box = qobject_cast<QMessageBox*>(window);
            if (box == nullptr || !box->isVisible() || tried) continue;
            // Set before the first key is sent, so a later tick of the timer cannot start the same
            // attempts again.
            tried = true;
            QTest::keyClicks(form_->Edit1, "typed");
            QTest::keyClick(form_->Edit1, Qt::Key_Return);
            QTest::mouseClick(form_->Button1, Qt::LeftButton);
            QTest::keyClick(form_->Edit1, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
            box->done(QMessageBox::Ok);
        }
    });
    timer.start();
    // The check right below relies on this key press lasting until the timer has found the box.
    QTest::keyClick(size, Qt::Key_Backspace);
    EXPECT_TRUE(tried) << "no error box";
    EXPECT_EQ(form_->Edit1->Text().toStdString(), kWebAddress);
    EXPECT_EQ(ReadOutputFile(), before);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "before the box");
}

// Only the edits the size field reports make a picture: focus leaving the
// field, or Return in it, never does, whatever text it holds ("1" left by Backspace on "10"
// matches an item once the field stops being edited).
TEST_F(WindowTest, FocusLeavingTheSizeFieldRegeneratesNothing) {
    Show();
    TComboBox* const size = form_->ComboBox_PixelSize;
    const struct {
        const char* name;
        std::function<void()> edit;  // leaves a text with no item selected, asking for size 0
    } cases[] = {
        {"Backspace on 10",
         [&] {
             // Index 9 is the item "10"; Backspace at its end leaves "1" in the field.
             size->SetItemIndex(9);
             size->lineEdit()->end(false);
             QTest::keyClick(size, Qt::Key_Backspace);
         }},
        {"a text that begins no item",
         [&] {
             size->lineEdit()->selectAll();
             QTest::keyClick(size, 'x');
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases start from a picture at size 8, so a picture made later at another size would
        // change the bytes kept in `before`.
        size->SetItemIndex(7);
        PressEnter();
        size->setFocus();
        const auto before = ReadOutputFile();
        const auto unchanged = [&](const char* when) {
            EXPECT_TRUE(ReadOutputFile() == before) << "file rewritten " << when;
        };
        QString message;
        message = AnswerErrorBox([&] {
            c.edit();
            unchanged("while the error box is up");
        });
        EXPECT_TRUE(message.contains("0 x 0")) << message.toStdString();
        EXPECT_EQ(size->ItemIndex(), -1);
        unchanged("after the error box");
        // The error box may have taken the activation, and hasFocus() is true only in the active
        // window.
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        EXPECT_TRUE(size->hasFocus());
        QTest::keyClick(size, Qt::Key_Return);
        unchanged("after Return");
        QTest::keyClick(size, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), size);
        unchanged("after Tab");
    }
}

TEST_F(WindowTest, WindowIsShownEvenWhenTheFirstGenerationRaises) {
    // Selecting no item before the window is shown makes the first generation ask for size 0 and
    // fail.
    form_->ComboBox_PixelSize->SetItemIndex(-1);
    const QString message = AnswerErrorBox([&] { form_->show(); });
    EXPECT_FALSE(message.isEmpty());
    EXPECT_TRUE(form_->isVisible());
    // The failure comes before the output file is opened, so not even an empty file is left.
    EXPECT_FALSE(std::filesystem::exists(OutputFile()));
}

TEST_F(WindowTest, EmptyTextEndsTheProcess) {
    Show();
    const struct {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"Enter", [&] { PressEnter(); }},
        {"button", [&] { QTest::mouseClick(form_->Button1, Qt::LeftButton); }},
        {"new size",
         [&] {
             form_->ComboBox_PixelSize->lineEdit()->selectAll();
             QTest::keyClick(form_->ComboBox_PixelSize, '2');
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The text is emptied in the child alone, so the form in this process keeps its text and
        // every case starts from the same state.
        const ChildOutcome outcome = RunInChild([&] {
            form_->Edit1->SetText("");
            c.act();
        });
        EXPECT_EQ(outcome.standardOutput, stop_message::kNullReturned);
        EXPECT_EQ(outcome.exitStatus, 255);
    }
}

// The text goes to the encoder in the character set the user's locale names,
// whether or not that locale is installed (only C.UTF-8 is, on a minimal system).
TEST_F(WindowTest, TextIsEncodedInTheLocaleCharacterSet) {
    Show();
    const struct {
        const char* variable;
        const char* locale;
        const char* text;  // UTF-8
        // A character the set lacks becomes a single '?', even one that takes two UTF-16 units:
        // "café 😀" under POSIX gives "caf? ?". Under ISO-8859-1 the é is kept as E9 and only 한 is
        // replaced. A locale name without a character set, such as ko_KR, leaves plain ASCII, as
        // do the two last names tried for LANG.
        std::string bytes;
    } cases[] = {
        {"LANG", "C.UTF-8", "QR 코드", "QR \xEC\xBD\x94\xEB\x93\x9C"},
        {"LANG", "C.UTF-8", "café 😀", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
        {"LANG", "en_US.UTF-8", "한글 QR", "\xED\x95\x9C\xEA\xB8\x80 QR"},
        {"LANG", "ko_KR.EUC-KR", "한글 QR", "\xC7\xD1\xB1\xDB QR"},
        {"LC_CTYPE", "de_DE.ISO-8859-1@euro", "café 한", "caf\xE9 ?"},
        {"LC_ALL", "ko_KR.EUC-KR", "한글 QR", "\xC7\xD1\xB1\xDB QR"},
        {"LANG", "C", "plain ASCII 123", "plain ASCII 123"},
        {"LANG", "C", "한글 QR", "?? QR"},
        {"LANG", "POSIX", "café 😀", "caf? ?"},
        {"LANG", "ko_KR", "한글 QR", "?? QR"},
        {"LANG", "en_US.ASCII//IGNORE", "AéB", "A?B"},
        {"LANG", "en_US.UTF-16BE", "AéB", "A?B"},
        {nullptr, nullptr, "café", "caf?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale ? c.locale : "no locale") + ": " + c.text);
        // Without this, a child that wrote nothing would be judged by the picture of the case
        // before.
        std::filesystem::remove(OutputFile());
        const ChildOutcome outcome = RunInChild([&] {
            alarm(20);  // a conversion that hangs ends the child instead of the test
            // LC_ALL overrides LC_CTYPE, which overrides LANG, so a value inherited from the
            // session could hide the one under test. The case with no variable leaves all three
            // unset.
            for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) unsetenv(variable);
            if (c.variable != nullptr) setenv(c.variable, c.locale, 1);
            std::setlocale(LC_ALL, "C");  // as a program starts
            std::setlocale(LC_ALL, "");   // and as it then sets it
            form_->Edit1->SetText(QString::fromUtf8(c.text));
            PressEnter();
        });
        EXPECT_EQ(outcome.exitStatus, 0);
        // The child's memory is gone by now, but its file is on disk, so this process can decode
        // it.
        EXPECT_EQ(Written().text, c.bytes);
    }
}

using ApplicationTest = TempHome;

TEST_F(ApplicationTest, RunEndsWhenTheMainFormClosesAndDestroysIt) {
    Application->CreateForm(&Form1);
    EXPECT_EQ(Application->MainForm(), Form1);
    bool destroyed = false;
    QObject::connect(Form1, &QObject::destroyed, [&] { destroyed = true; });
    // A timer of 0 ms fires once Run() has started the event loop, so these checks and the close
    // happen inside the running application.
    QTimer::singleShot(0, Form1, [] {
        EXPECT_NE(Form1->LastBmp(), nullptr);
        EXPECT_FALSE(Form1->windowIcon().pixmap(32, 32).isNull()) << "the window has its icon";
        Form1->close();
    });
    Application->Run();
    // The flag stands in for looking at the form, which must not be touched once it has been
    // destroyed.
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(Application->MainForm(), nullptr);
}

}  // namespace
