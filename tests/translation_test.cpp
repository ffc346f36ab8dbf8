// The window in Korean: this test runs with LANG=ko_KR.UTF-8 (and no
// LANGUAGE, LC_ALL or LC_MESSAGES), as tests/CMakeLists.txt sets it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <clocale>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "BatchDialog.h"
#include "BatchRun.h"
#include "CannotRun.h"
#include "ChildProcess.h"
#include "CodeIntake.h"
#include "CodeList.h"
#include "ComposeDialog.h"
#include "FormTest.h"
#include "LabelSheetDialog.h"
#include "Notice.h"
#include "SampleTexts.h"
#include "Stop.h"

namespace {

using KoreanTest = FormTest;

// The name a screen reader is given for the widget, as UTF-8 so that it compares directly with the
// Korean literals below.
std::string Name(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name).toStdString();
}

// Covers both what is translated (menu, accessible names and descriptions, the button) and what
// must not change: the window title, the initial text and the numbers in the size list.
TEST_F(KoreanTest, OurTextsAreKoreanAndTheWindowsOwnStayAsTheyAre) {
    Show();
    QMenu* const menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    // A separator has an empty text, so it appears in the joined string as the bare gap between
    // two bars after the print entry.
    for (const QAction* action : menu->actions()) entries << action->text();
    EXPECT_EQ(entries.join(" | ").toStdString(),
              "그림 복사(&P) | 여백을 포함한 그림 복사(&Q) | 텍스트 복사(&T) | "
              "다른 이름으로 그림 저장(&S)… | 다른 이름으로 여백을 포함한 그림 저장(&V)… | "
              "인쇄(&R)… |  | 코드 작성(&O)… | 목록에서 코드 만들기(&L)…");
    menu->close();

    EXPECT_EQ(Name(form_->Edit1), "인코딩할 텍스트");
    EXPECT_EQ(Name(form_->ComboBox_PixelSize), "픽셀 크기");
    EXPECT_EQ(Name(form_->Image1), "QR 코드");
    EXPECT_EQ(Name(form_->Button1), "QR Code 생성");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form_->Button1)
                  ->text(QAccessible::Description)
                  .toStdString(),
              "Enter 키처럼 텍스트의 QR 코드를 만듭니다");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form_->Image1)
                  ->text(QAccessible::Description)
                  .toStdString(),
              "\"" + kWebAddress + "\"의 QR 코드, 49 × 49 모듈, 8픽셀");

    EXPECT_EQ(form_->windowTitle(), "QR Code");
    EXPECT_EQ(form_->Button1->text(), "QR Code 생성");
    EXPECT_EQ(form_->Edit1->Text().toStdString(), kWebAddress);
    TComboBox* const size = form_->ComboBox_PixelSize;
    ASSERT_EQ(size->count(), 10);
    for (int i = 0; i < size->count(); ++i) EXPECT_EQ(size->itemText(i), QString::number(i + 1));
}

// The shortcuts are keys, not texts: they stay the same in every language.
TEST_F(KoreanTest, ShortcutsStay) {
    Show();
    QTest::keyClick(form_->Edit1, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), kWebAddress);
}

// BackspaceInTheSizeField returns only the box's text, so a timer of this test's own looks through
// the top-level windows for a visible message box and takes its title. It has to be running before
// the key press, because the box has been answered by the time that call returns.
TEST_F(KoreanTest, ErrorBoxTitleIsKoreanAndTheStopMessagesStay) {
    Show();
    QString title;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget* const window : QApplication::topLevelWidgets()) {
            if (auto* const box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) {
                title = box->windowTitle();
                box->done(QMessageBox::Ok);
            }
        }
    });
    timer.start();
    BackspaceInTheSizeField();
    EXPECT_EQ(title, "qrbmp 오류");

    // An empty text ends the whole process, so the request is made in a child, and the parent
    // checks what the child printed and its exit status.
    const ChildOutcome outcome = RunInChild([&] {
        form_->Edit1->SetText("");
        PressEnter();
    });
    EXPECT_EQ(outcome.standardOutput, stop_message::kNullReturned);
    EXPECT_EQ(outcome.exitStatus, 255);
}

// Qt's own dialogs follow the session too, through Qt's catalogue: the file
// dialog and the question whether to replace a file, in a real save.
TEST_F(KoreanTest, QtsOwnDialogsAreKorean) {
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ko.qm")) {
        CANNOT_RUN_HERE("Qt's Korean catalogue is not installed (qt6-translations-l10n)");
    }
    Show();
    const QString file = QString::fromStdString((home_ / "saved.png").string());
    {
        // The file must exist already for the save to raise the question about replacing it. The
        // inner scope closes it before the dialog opens.
        QFile existing(file);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    }
    QStringList dialogButtons, questionButtons;
    QTimer timer;
    timer.setInterval(10);
    // One timer serves both dialogs, whichever is the active modal widget at that tick: first the
    // file dialog, then the question on top of it. Each list is filled once, and being non-empty
    // marks its dialog as dealt with, so later ticks leave that dialog alone.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* const modal = QApplication::activeModalWidget();
        if (auto* const box = qobject_cast<QMessageBox*>(modal); box && questionButtons.isEmpty()) {
            for (const auto button : {QMessageBox::Yes, QMessageBox::No}) {
                questionButtons << box->button(button)->text();
            }
            box->button(QMessageBox::Yes)->click();
            return;
        }
        auto* const dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr || !dialogButtons.isEmpty()) return;
        auto* const buttons = dialog->findChild<QDialogButtonBox*>();
        // In a lambda this leaves only the handler, not the test.
        ASSERT_NE(buttons, nullptr);
        for (const auto button : {QDialogButtonBox::Save, QDialogButtonBox::Cancel}) {
            dialogButtons << buttons->button(button)->text();
        }
        // This is the object name inside Qt's own file dialog, so the lookup depends on the dialog
        // being Qt's and not the desktop's native one.
        auto* const name = dialog->findChild<QLineEdit*>("fileNameEdit");
        name->setText(file);
        // Return opens the replace question, which runs its own event loop before the key press
        // returns. Pressed directly here, it would keep this handler from finishing, and a Qt
        // timer does not fire again inside its own handler, so nobody would answer the question.
        // Queued, the key press comes after the handler has returned.
        QMetaObject::invokeMethod(
            name, [name] { QTest::keyClick(name, Qt::Key_Return); }, Qt::QueuedConnection);
    });
    timer.start();
    // Entry compares texts without '&', so the mnemonic is written as a plain (S). The handler
    // above works while this call is still running the dialogs, so both lists are ready for the
    // checks that follow.
    Entry("다른 이름으로 그림 저장(S)…")->trigger();
    EXPECT_EQ(dialogButtons.join(" | ").toStdString(), "저장(&S) | 취소");
    EXPECT_EQ(questionButtons.join(" | ").toStdString(), "예(&Y) | 아니요(&N)");
}

// The notices of a copy and of a reading.
TEST_F(KoreanTest, NoticesAreKorean) {
    Show();
    Entry("텍스트 복사(T)")->trigger();
    EXPECT_EQ(NoticeShown().toStdString(), "텍스트를 복사했습니다");

    QImage blank(64, 64, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QApplication::clipboard()->setImage(blank);
    // The spy is connected before the paste. Its wait counts only signals that arrive while it
    // waits, so the test relies on the reading finishing after the key click has returned.
    QSignalSpy done(form_->Edit1->findChild<TCodeIntake*>(), &TCodeIntake::ReadingDone);
    QTest::keyClick(form_->Edit1, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(NoticeShown().toStdString(), "그림에서 QR 코드를 찾지 못했습니다");
}

// The compose dialog: its title, the names a screen reader reads, and what
// it says of the text.
TEST_F(KoreanTest, TheComposeDialogIsKorean) {
    Show();
    QTest::keyClick(form_->Edit1, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    auto* const dialog = form_->findChild<TComposeDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "코드 작성");
    auto* const ssid = dialog->findChild<QLineEdit*>("wifiSsid");
    ASSERT_NE(ssid, nullptr);
    EXPECT_EQ(Name(ssid), "네트워크 이름");
    // With a name but no password the summary asks for one; the single letter entered next is
    // enough to turn it into a size. The name is two characters but six bytes in UTF-8, and the 25
    // in that summary counts bytes.
    ssid->setText("카페");
    EXPECT_EQ(dialog->findChild<QLabel*>("summary")->text().toStdString(),
              "WPA나 WEP 네트워크에는 비밀번호가 필요합니다.");
    dialog->findChild<QLineEdit*>("wifiPassword")->setText("x");
    EXPECT_EQ(dialog->findChild<QLabel*>("summary")->text().toStdString(),
              "이 시스템의 문자 집합으로 25바이트, H 수준에서 버전 3의 코드입니다.");
    dialog->reject();
}

// A list's notes, with their counts, in Korean.
TEST_F(KoreanTest, ListNotesAreKorean) {
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Characters the C locale's set lacks become '?'.
    setenv("LC_ALL", "C", 1);
    // Only the character set changes here: the note expected below is still Korean and names the
    // locale C.
    std::setlocale(LC_ALL, "C");
    std::istringstream in("\xED\x95\x9C\xEA\xB8\x80\nx\n\"open\n");
    CodeListReader list(in, ListFormat::kCsv);
    std::vector<BatchRow> rows;
    const BatchSummary summary =
        BatchRun(folder.path(), {.pixelSize = 1}).Run(list, [&](const BatchRow& row) {
            rows.push_back(row);
        });
    // The variable goes first, since setlocale with an empty name reads the environment again.
    // Both come before the assertion, which could otherwise leave the test early with the C locale
    // still set for later tests.
    unsetenv("LC_ALL");
    std::setlocale(LC_ALL, "");
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].note.toStdString(), "문자 2개를 '?'로 바꾸어 만듦 (로캘 C)");
    EXPECT_EQ(summary.error.toStdString(), "3행: 따옴표가 닫히지 않음; 목록의 나머지는 읽지 않음");
}

// Counts in the list dialog and after label sheets read as Korean counts,
// with one form for every number.
TEST_F(KoreanTest, CountsOfRowsAndLabelsAreKorean) {
    Show();
    TBatchDialog* const dialog = TBatchDialog::ShowFor(form_.get(), 8);
    // Connected before the text is set, so the wait below can see the preview that the new text
    // sets off.
    QSignalSpy previewed(dialog, &TBatchDialog::PreviewDone);
    dialog->findChild<QPlainTextEdit*>()->setPlainText("one\n");
    ASSERT_TRUE(previewed.wait(5000));
    EXPECT_EQ(dialog->RowCount()->text().toStdString(), "1행");
    // The result is filled in by hand, so nothing is printed. At 300 dots per inch, 25 dots are 25
    // / 300 × 25.4 = 2.117 mm, shown as 2.12.
    const PrintedLabels printed{.sheets = {.codes = 1, .pages = 1, .fewestDots = 25}, .skipped = 2};
    EXPECT_EQ(PrintedLabelsText(printed, 300).toStdString(),
              "1쪽에 라벨 1개 인쇄, 모듈당 2.12 mm 이상; 2행 건너뜀.");
}

}  // namespace
