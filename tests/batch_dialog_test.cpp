// "Make Codes from a List…" in the window: opened from the keyboard, its
// preview, a run with progress and skipped rows, Cancel in the middle of a
// long run with the window answering meanwhile, and the one question about
// files already there.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "AnsiText.h"
#include "BatchDialog.h"
#include "FormTest.h"
#include "LabelSheetDialog.h"
#include "QrImage.h"

// Test messages show texts as text.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

namespace fs = std::filesystem;

class BatchDialogTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        Show();
        out_ = home_ / "codes";
    }

    // Opens the dialog as a user does, with Ctrl+Shift+L in the window.
    TBatchDialog* Open() {
        QTest::keyClick(form_->Edit1, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
        auto* const dialog = form_->findChild<TBatchDialog*>();
        if (dialog == nullptr) return nullptr;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        dialog->SetFolder(QString::fromStdString(out_.string()));
        return dialog;
    }

    // Alt+M, the dialog's "Make Codes"; waits up to `ms` for the run to end.
    static bool MakeCodes(TBatchDialog* dialog, int ms = 20000) {
        QSignalSpy finished(dialog, &TBatchDialog::RunFinished);
        dialog->activateWindow();
        if (!QTest::qWaitForWindowActive(dialog)) return false;
        QTest::keyClick(dialog, Qt::Key_M, Qt::AltModifier);
        return finished.wait(ms);
    }

    std::size_t FilesMade() const {
        std::size_t files = 0;
        for (const auto& entry : fs::directory_iterator(out_)) {
            EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos)
                << entry.path();
            files += entry.path().filename() != "codes.csv";
        }
        return files;
    }

    // Answers each modal dialog as it opens: message boxes with the button
    // `answer` names, other dialogs with OK; their titles are kept in `asked`.
    static void AnswerDialogs(QTimer& timer, QStringList& asked, const QString& answer) {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&asked, answer] {
            QWidget* const modal = QApplication::activeModalWidget();
            if (auto* const box = qobject_cast<QMessageBox*>(modal)) {
                asked << box->text();
                for (QAbstractButton* const button : box->buttons()) {
                    if (button->text().remove('&') == answer) button->click();
                }
            } else if (auto* const dialog = qobject_cast<QDialog*>(modal)) {
                asked << dialog->windowTitle();
                dialog->accept();
            }
        });
        timer.start();
    }

    fs::path out_;
};

TEST_F(BatchDialogTest, PreviewsThenMakesTheListWithProgressAndSkippedRows) {
    TBatchDialog* const dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isModal());
    const fs::path list = home_ / "list.csv";
    std::ofstream(list) << "name,text\nfirst,https://example.org/1\nsecond,\nthird,\"a, b\"\n";
    QSignalSpy previewed(dialog, &TBatchDialog::PreviewDone);
    dialog->SetListFile(QString::fromStdString(list.string()));

    // The preview: the rows as they will be made, and how many there are,
    // before anything is written.
    ASSERT_TRUE(previewed.wait(5000));
    EXPECT_EQ(dialog->RowCount()->text(), "3 rows");
    QTableWidget* const preview = dialog->Preview();
    ASSERT_EQ(preview->rowCount(), 3);
    const std::string text = ToAnsiString("https://example.org/1");
    const QrBitmap bitmap = ComposeQrBitmap(text.c_str(), 8);
    EXPECT_EQ(preview->item(0, 0)->text(), "first.bmp");
    EXPECT_EQ(preview->item(0, 2)->text(), QString::number(bitmap.symbol->version));
    EXPECT_EQ(preview->item(0, 3)->text(), QString("%1 × %1 px").arg(bitmap.symbol->width * 8));
    EXPECT_EQ(preview->item(1, 2)->text(), "empty text: skipped");
    EXPECT_FALSE(fs::exists(out_));

    ASSERT_TRUE(MakeCodes(dialog));
    EXPECT_EQ(dialog->Summary().made, 2U);
    EXPECT_EQ(dialog->Summary().skipped, 1U);
    EXPECT_EQ(dialog->Progress()->value(), 3);
    EXPECT_EQ(dialog->Progress()->maximum(), 3);
    EXPECT_EQ(dialog->Skipped()->toPlainText(), "line 3: empty text");
    EXPECT_TRUE(fs::exists(out_ / "first.bmp"));
    EXPECT_TRUE(fs::exists(out_ / "third.bmp"));
    EXPECT_TRUE(fs::exists(out_ / "codes.csv"));
}

TEST_F(BatchDialogTest, CancelStopsALongRunAndTheWindowAnswersMeanwhile) {
    TBatchDialog* const dialog = Open();
    ASSERT_NE(dialog, nullptr);
    QString lines;
    constexpr int kRows = 20000;
    for (int i = 0; i < kRows; ++i) lines += QString("long run row %1\n").arg(i);
    dialog->findChild<QPlainTextEdit*>()->setPlainText(lines);
    dialog->findChild<QSpinBox*>()->setValue(10);  // the largest pictures, the longest run

    QSignalSpy finished(dialog, &TBatchDialog::RunFinished);
    QTest::keyClick(dialog, Qt::Key_M, Qt::AltModifier);
    // Under way, the progress moving...
    for (int i = 0; i < 1000 && dialog->Progress()->value() < 50; ++i) QTest::qWait(10);
    ASSERT_GE(dialog->Progress()->value(), 50);
    ASSERT_TRUE(dialog->Running());
    // ... while the window makes a picture of its own.
    Generate("asked during the run", 2);
    EXPECT_EQ(Written().text, "asked during the run");
    ASSERT_TRUE(dialog->Running()) << "the run ended before it could be cancelled";

    QTest::keyClick(dialog, Qt::Key_N, Qt::AltModifier);  // Cancel
    ASSERT_TRUE(finished.wait(2000));
    EXPECT_TRUE(dialog->Summary().cancelled);
    EXPECT_LT(dialog->Summary().made, static_cast<std::uint64_t>(kRows));
    EXPECT_EQ(FilesMade(), dialog->Summary().made);
}

TEST_F(BatchDialogTest, AsksOnceAboutFilesAlreadyThere) {
    TBatchDialog* const dialog = Open();
    ASSERT_NE(dialog, nullptr);
    fs::create_directories(out_);
    std::ofstream(out_ / "a.bmp") << "old";
    std::ofstream(out_ / "b.bmp") << "old";
    const fs::path list = home_ / "list.csv";
    std::ofstream(list) << "a,one\nb,two\nc,three\n";
    dialog->SetListFile(QString::fromStdString(list.string()));

    // The second time, the first run's c.bmp is there too.
    const struct {
        const char* answer;
        const char* question;
    } runs[] = {{"&Number Them", "Files already there under the names of rows: 2."},
                {"&Replace", "Files already there under the names of rows: 3."}};
    for (const auto& [answer, question] : runs) {
        SCOPED_TRACE(answer);
        int asked = 0;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            ++asked;
            EXPECT_TRUE(box->text().startsWith(question)) << box->text().toStdString();
            for (QAbstractButton* const button : box->buttons()) {
                if (button->text() == answer) button->click();
            }
        });
        timer.start();
        ASSERT_TRUE(MakeCodes(dialog));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(dialog->Summary().made, 3U);
    }
    // Numbered the first time, replaced the second.
    EXPECT_TRUE(fs::exists(out_ / "a-2.bmp"));
    EXPECT_TRUE(fs::exists(out_ / "c.bmp"));
    EXPECT_GT(fs::file_size(out_ / "a.bmp"), 3U);
}

TEST_F(BatchDialogTest, PrintsTheListAsLabelSheets) {
    TBatchDialog* const dialog = Open();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPlainTextEdit*>()->setPlainText("label one\n\nlabel two\n");
    // The layout's dialog and the print dialog, both answered OK; with no
    // printer installed the sheets go to a PDF file in the home folder.
    QStringList asked;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* const modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (modal == nullptr) return;
        asked << modal->windowTitle();
        modal->accept();
    });
    timer.start();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QSignalSpy done(dialog, &TBatchDialog::LabelsDone);
    QTest::keyClick(dialog, Qt::Key_R, Qt::AltModifier);  // "Print Labels…", a moment later
    const fs::path pdf = home_ / "qr-labels.pdf";
    for (int i = 0; i < 200 && !fs::exists(pdf); ++i) QTest::qWait(10);
    EXPECT_EQ(asked, QStringList({"Label Sheets", "Print Label Sheets"}));
    ASSERT_TRUE(fs::exists(pdf));
    std::ifstream in(pdf, std::ios::binary);
    std::string start(5, '\0');
    in.read(start.data(), 5);
    EXPECT_EQ(start, "%PDF-");
    ASSERT_TRUE(done.count() > 0 || done.wait(20000));
    const QString status = dialog->Status()->text();
    EXPECT_TRUE(status.startsWith("Printed 2 labels on 1 page,")) << status.toStdString();
    EXPECT_TRUE(status.endsWith("1 row skipped.")) << status.toStdString();
}

// What the dialog shows belongs to the list in it: nothing of a run before
// there is one ("0 of 1"), the count of rows as soon as it is read, where
// the manifest went after a run, and nothing of that run once another list
// is opened, whose pasted lines are cleared. An older codes.csv is numbered,
// and the dialog says so.
TEST_F(BatchDialogTest, WhatItShowsBelongsToTheListInIt) {
    TBatchDialog* const dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->Progress()->isTextVisible());
    EXPECT_EQ(dialog->RowCount()->text(), "");
    QSignalSpy previewed(dialog, &TBatchDialog::PreviewDone);
    auto* const pasted = dialog->findChild<QPlainTextEdit*>();
    pasted->setPlainText("one\ntwo\nthree\nfour\nfive\n");
    ASSERT_TRUE(previewed.wait(5000));
    EXPECT_EQ(dialog->RowCount()->text(), "5 rows");

    ASSERT_TRUE(MakeCodes(dialog));
    EXPECT_EQ(dialog->Status()->text(), "Done: 5 made, 0 skipped.");
    EXPECT_TRUE(dialog->Progress()->isTextVisible());
    const QString manifest = dialog->Manifest()->text();
    EXPECT_TRUE(manifest.contains(QString::fromStdString((out_ / "codes.csv").string())))
        << manifest.toStdString();
    EXPECT_TRUE(manifest.contains("href=\"file://" + QString::fromStdString(out_.string()) + "\""))
        << manifest.toStdString();

    const fs::path list = home_ / "list.txt";
    std::ofstream(list) << "six\n";
    dialog->SetListFile(QString::fromStdString(list.string()));
    ASSERT_TRUE(previewed.wait(5000));
    EXPECT_EQ(dialog->RowCount()->text(), "1 row");
    EXPECT_EQ(pasted->toPlainText(), "");
    EXPECT_FALSE(dialog->Progress()->isTextVisible());
    EXPECT_EQ(dialog->Progress()->value(), 0);
    EXPECT_EQ(dialog->Status()->text(), "");
    EXPECT_EQ(dialog->Manifest()->text(), "");
    EXPECT_EQ(dialog->Skipped()->toPlainText(), "");

    ASSERT_TRUE(MakeCodes(dialog));
    EXPECT_EQ(dialog->Summary().made, 1U);
    EXPECT_TRUE(dialog->Manifest()->text().contains("codes-2.csv"));
    EXPECT_TRUE(dialog->Manifest()->text().contains("numbered"));
}

// A list that is not a regular file is refused at once, with the window
// answering: a FIFO nobody writes (which once hung the window for good), a
// device that never ends, and a file of /proc behind a link named .csv.
TEST_F(BatchDialogTest, AListThatIsNotARegularFileIsRefused) {
    alarm(60);  // a list opened on the GUI thread would block it for good
    const fs::path fifo = home_ / "fifo.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/proc/self/mem", home_ / "mem.csv");
    TBatchDialog* const dialog = Open();
    ASSERT_NE(dialog, nullptr);
    for (const fs::path& list : {fifo, fs::path("/dev/zero"), home_ / "mem.csv"}) {
        SCOPED_TRACE(list);
        QSignalSpy previewed(dialog, &TBatchDialog::PreviewDone);
        dialog->SetListFile(QString::fromStdString(list.string()));
        ASSERT_TRUE(previewed.wait(5000));
        EXPECT_EQ(dialog->RowCount()->text(),
                  QString::fromStdString(list.string()) + ": not a regular file");
        Generate("asked meanwhile", 2);
        EXPECT_EQ(Written().text, "asked meanwhile");
        ASSERT_TRUE(MakeCodes(dialog, 5000));
        EXPECT_TRUE(dialog->Status()->text().endsWith(": not a regular file"))
            << dialog->Status()->text().toStdString();
        EXPECT_FALSE(fs::exists(out_));
    }
    alarm(0);
}

// Closing the dialog while codes are made asks first: No goes on, Yes stops
// the run with every file whole and the manifest written.
TEST_F(BatchDialogTest, ClosingDuringARunAsksFirst) {
    QPointer<TBatchDialog> dialog = Open();
    ASSERT_NE(dialog, nullptr);
    QString lines;
    for (int i = 0; i < 20000; ++i) lines += QString("closing row %1\n").arg(i);
    dialog->findChild<QPlainTextEdit*>()->setPlainText(lines);
    dialog->findChild<QSpinBox*>()->setValue(10);
    QTest::keyClick(dialog, Qt::Key_M, Qt::AltModifier);
    for (int i = 0; i < 1000 && dialog->Progress()->value() < 50; ++i) QTest::qWait(10);
    ASSERT_TRUE(dialog->Running());

    for (const char* answer : {"No", "Yes"}) {
        SCOPED_TRACE(answer);
        QStringList asked;
        QTimer timer;
        AnswerDialogs(timer, asked, answer);
        dialog->close();
        EXPECT_EQ(asked.size(), 1) << asked.join(" | ").toStdString();
        if (std::string(answer) == "No") {
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_TRUE(dialog->Running());
        }
    }
    QTest::qWait(10);
    EXPECT_TRUE(dialog.isNull());  // closed, and deleted
    EXPECT_GT(FilesMade(), 0U);
    EXPECT_LT(FilesMade(), 20000U);
    EXPECT_TRUE(fs::exists(out_ / "codes.csv"));
}

// Labels are laid out beside the window, which answers meanwhile, and
// Cancel stops them with nothing printed and no PDF written.
TEST_F(BatchDialogTest, LabelsAreLaidOutBesideTheWindowAndCanBeCancelled) {
    TBatchDialog* const dialog = Open();
    ASSERT_NE(dialog, nullptr);
    QString lines;
    for (int i = 0; i < 10000; ++i) lines += QString("label %1\n").arg(i);
    dialog->findChild<QPlainTextEdit*>()->setPlainText(lines);
    QStringList asked;
    QTimer timer;
    AnswerDialogs(timer, asked, "");
    QSignalSpy done(dialog, &TBatchDialog::LabelsDone);
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QTest::keyClick(dialog, Qt::Key_R, Qt::AltModifier);
    for (int i = 0; i < 500 && !dialog->Running(); ++i) QTest::qWait(10);
    ASSERT_TRUE(dialog->Running()) << "the labels were done before they could be cancelled";
    Generate("asked while the labels are laid out", 2);
    EXPECT_EQ(Written().text, "asked while the labels are laid out");
    ASSERT_TRUE(dialog->Running()) << "the labels were done before they could be cancelled";
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QTest::keyClick(dialog, Qt::Key_N, Qt::AltModifier);  // Cancel
    ASSERT_TRUE(done.count() > 0 || done.wait(20000));
    EXPECT_EQ(dialog->Status()->text(), "Cancelled: no labels were printed.");
    EXPECT_FALSE(fs::exists(home_ / "qr-labels.pdf"));
}

// The label sheet's settings are kept between runs (in the home folder's
// configuration); settings that lay out no label are refused with the
// reason, and not kept.
TEST_F(BatchDialogTest, LabelSettingsAreRememberedAndUnusableOnesRefused) {
    setenv("XDG_CONFIG_HOME", (home_ / ".config").c_str(), 1);
    {
        TLabelSheetDialog ask(form_.get(), 8);
        ask.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ask));
        auto* const preset = ask.findChild<QComboBox*>("preset");
        preset->setFocus();
        QTest::keyClick(preset, Qt::Key_Down);
        QTest::keyClick(preset, Qt::Key_Down);  // A4, 3 × 7
        auto* const caption = ask.findChild<QComboBox*>("caption");
        QTest::keyClick(caption, Qt::Key_Down);  // the name, else the text
        ask.accept();
        EXPECT_EQ(ask.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(fs::exists(home_ / ".config" / "qrbmp" / "qrbmp.conf"));
    TLabelSheetDialog again(form_.get(), 8);
    const SheetOptions options = again.Options();
    EXPECT_EQ(again.findChild<QComboBox*>("preset")->currentIndex(), 2);
    EXPECT_EQ(options.paper, QPageSize::A4);
    ASSERT_TRUE(options.labelMm.has_value());
    EXPECT_EQ(*options.labelMm, QSizeF(63.5, 38.1));
    EXPECT_EQ(options.pitchMm, QSizeF(66, 38.1));
    EXPECT_EQ(options.leftMm, 7.25);
    EXPECT_EQ(options.topMm, 15.15);
    EXPECT_TRUE(again.ByName());

    again.findChild<QDoubleSpinBox*>("labelWidth")->setValue(0);
    again.accept();
    EXPECT_NE(again.result(), QDialog::Accepted);
    EXPECT_EQ(again.findChild<QLabel*>("problem")->text(), "The labels have no size.");
    EXPECT_EQ(again.findChild<QComboBox*>("preset")->currentIndex(), 0);  // its own measurements
    TLabelSheetDialog kept(form_.get(), 8);
    EXPECT_EQ(kept.Options().labelMm, QSizeF(63.5, 38.1));
}

// A row made with characters the locale's set lacks, as '?', is counted in
// the status, as the command line counts it.
TEST_F(BatchDialogTest, RowsMadeWithQuestionMarksAreCounted) {
    setenv("LC_ALL", "C", 1);
    std::setlocale(LC_ALL, "C");
    TBatchDialog* const dialog = Open();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPlainTextEdit*>()->setPlainText(QString::fromUtf8("한글 ok\nplain\n"));
    const bool made = MakeCodes(dialog);
    unsetenv("LC_ALL");
    std::setlocale(LC_ALL, "");
    ASSERT_TRUE(made);
    EXPECT_EQ(dialog->Status()->text(),
              "Done: 2 made, 0 skipped. 1 made with characters replaced by '?'.");
}

}  // namespace
