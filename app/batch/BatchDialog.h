// "Make Codes from a List…": a non-modal dialog that turns a list (a text or
// CSV file, or lines pasted into it) into one picture file per row in a
// folder, with the manifest codes.csv (see BatchRun.h). It previews the first
// rows as they will be made, asks once before replacing files already
// there, and shows progress, the time left and the rows skipped while the
// run goes on off the GUI thread; Cancel stops it within a moment, keeping
// only whole files.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <thread>

#include "BatchRun.h"
#include "CodeList.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QWidget;

class TPictureMenu;

// Adds "Make Codes from a List…" (Ctrl+Shift+L) to the picture's menu of
// `window`; the dialog starts at the pixel size `pixelSize` gives.
void AddBatchEntry(QWidget* window, TPictureMenu* menu, std::function<int()> pixelSize);

class TBatchDialog : public QDialog {
    Q_OBJECT

public:
    TBatchDialog(QWidget* parent, int pixelSize);
    // Cancels a run still going and waits for it.
    ~TBatchDialog() override;

    // The list as the dialog will read it: the file chosen, else the lines
    // pasted. For tests and the keyboard alike.
    void SetListFile(const QString& file);
    void SetFolder(const QString& folder);
    // Starts a run; false when there is nothing to run or no folder.
    bool Start();
    void Cancel();
    // Asks how to lay out the labels, then where to print them, and prints.
    void PrintLabels();
    bool Running() const { return thread_.joinable() && !finished_; }

    // Rows in the preview, skipped rows listed, and the last summary.
    QTableWidget* Preview() const { return preview_; }
    QPlainTextEdit* Skipped() const { return skipped_; }
    QProgressBar* Progress() const { return progress_; }
    const BatchSummary& Summary() const { return summary_; }

signals:
    void RunFinished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // What the list is read from, taken from the controls on the GUI thread.
    struct ListSource {
        QString file;    // when set
        QString pasted;  // else
    };
    ListSource Source() const;
    static std::unique_ptr<std::istream> OpenList(const ListSource& source, ListFormat& format);
    void ChooseList();
    void ChooseFolder();
    void UpdatePreview();
    BatchOptions Options() const;
    void Prepared(const ListSource& source, std::uint64_t rows, std::uint64_t taken);
    void Advanced(std::uint64_t done, const QString& skipped);
    void Finished(const BatchSummary& summary);
    void SetRunning(bool running);
    void Join();

    QString listFile_;
    QLabel* listLabel_;
    QPlainTextEdit* pasted_;
    QTableWidget* preview_;
    QLineEdit* folder_;
    QComboBox* format_;
    QCheckBox* quietZone_;
    QSpinBox* size_;
    QProgressBar* progress_;
    QLabel* status_;
    QPlainTextEdit* skipped_;
    QPushButton* start_;
    QPushButton* cancel_;
    QPushButton* close_;
    QPushButton* print_;

    std::unique_ptr<BatchRun> run_;
    std::thread thread_;
    std::atomic<bool> stop_{false};  // Cancel before the run proper starts
    bool finished_ = true;
    std::uint64_t total_ = 0;
    QElapsedTimer clock_;
    BatchSummary summary_;
};
