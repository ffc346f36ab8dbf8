// "Make Codes from a List…" in the window: opened from the keyboard, its
// preview, a run with progress and skipped rows, Cancel in the middle of a
// long run with the window answering meanwhile, and the one question about
// files already there.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <string>

#include "AnsiText.h"
#include "BatchDialog.h"
#include "FormTest.h"
#include "QrImage.h"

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

}  // namespace
