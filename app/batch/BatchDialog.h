// "Make Codes from a List…": a non-modal dialog that turns a list (a text or
// CSV file, or lines pasted into it) into one picture file per row in a
// folder, with the manifest codes.csv (see BatchRun.h), or into label sheets
// (LabelSheet.h). It previews the first rows as they will be made and counts
// the rows, asks once before replacing files already there, and shows
// progress, the time left and the rows skipped. Everything that reads the
// list or lays out labels runs beside the GUI thread; Cancel stops it within
// a moment, keeping only whole files.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "BatchRun.h"
#include "ListSource.h"

class QLabel;
class QPlainTextEdit;
class QPrinter;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace Ui {
class TBatchDialog;
}

class RunSignals;

class TBatchDialog : public QDialog {
    Q_OBJECT

public:
    // The dialog of `window`, made the first time, shown and raised; it
    // starts at `pixelSize` pixels per module.
    static TBatchDialog* ShowFor(QWidget* window, int pixelSize);

    TBatchDialog(QWidget* parent, int pixelSize);
    // Cancels what is still going and waits for it.
    ~TBatchDialog() override;

    // The list as the dialog will read it: the file chosen (the pasted lines
    // are cleared), else the lines pasted. For tests and the keyboard alike.
    void SetListFile(const QString& file);
    void SetFolder(const QString& folder);
    // Starts a run; false when there is nothing to run or no folder.
    bool Start();
    void Cancel();
    // Asks how to lay out the labels, then where to print them, and prints.
    void PrintLabels();
    bool Running() const { return thread_.joinable() && !finished_; }

    // Rows in the preview, the list's row count, skipped rows listed, the
    // status line, the manifest's place, and the last summary.
    QTableWidget* Preview() const;
    QLabel* RowCount() const;
    QPlainTextEdit* Skipped() const;
    QProgressBar* Progress() const;
    QLabel* Status() const;
    QLabel* Manifest() const;
    const BatchSummary& Summary() const { return summary_; }

signals:
    void RunFinished();
    void PreviewDone();
    void LabelsDone();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ListSource Source() const;
    void ChooseList();
    void ChooseFolder();
    void UpdatePreview();
    void StopPreview(bool wait);
    void ShowPreviewRows(const std::vector<QStringList>& rows);
    void ListChanged();
    BatchOptions Options() const;
    void Prepared(const ListSource& source, std::uint64_t rows, std::uint64_t taken);
    void Advanced(std::uint64_t done, const QString& skipped);
    void Finished(const BatchSummary& summary);
    void LabelsPrinted(const PrintedLabels& printed, int dpi, const QString& error);
    void SetRunning(bool running);
    void Join();

    std::unique_ptr<Ui::TBatchDialog> ui_;
    QString listFile_;
    QPushButton* start_;
    QPushButton* cancel_;
    QPushButton* print_;

    // The previews and counts of the list: the newest one shown, those
    // before it told to stop.
    struct PreviewJob {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> stop;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<PreviewJob> previews_;
    std::uint64_t previewGeneration_ = 0;

    // A run, or label sheets being printed.
    std::unique_ptr<BatchRun> run_;
    std::unique_ptr<RunSignals> signals_;  // while run_ goes
    std::shared_ptr<QPrinter> printer_;
    std::thread thread_;
    std::atomic<bool> stop_{false};  // Cancel before the run proper starts, or of labels
    bool finished_ = true;
    std::uint64_t total_ = 0;
    QElapsedTimer clock_;
    BatchSummary summary_;
};
