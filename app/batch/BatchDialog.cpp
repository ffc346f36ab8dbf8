/*
 * Drives a batch from a window: previews the list, makes the codes or prints labels, and shows how
 * it went. Widgets are read and changed on the GUI thread; slow work runs on other threads, which
 * get copies of the source and options and answer through Post. Making codes takes two turns of
 * thread_: Start has rows and taken names counted, Prepared asks about existing files and starts
 * the run, Advanced follows it and Finished clears up. Printing shares thread_ and stop_ with it,
 * so one job runs at a time, while previews have threads of their own.
 */
#include "BatchDialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <climits>

#include "AnsiText.h"
#include "Events.h"
#include "Exception.h"
#include "LabelPrintPlugin.h"
#include "PictureNames.h"
#include "QrImage.h"
#include "RunSignals.h"
#include "ui_BatchDialog.h"

namespace {

struct FormatChoice {
    PictureType format;
    const char* text;
};
// The order is that of the entries in the format box, whose index Options looks up here. The texts
// are only marked for translation; tr translates them when the box is filled.
constexpr FormatChoice kFormats[] = {
    {PictureType::Bmp, QT_TRANSLATE_NOOP("TBatchDialog", "BMP, exactly as written")},
    {PictureType::Png, QT_TRANSLATE_NOOP("TBatchDialog", "PNG")},
    {PictureType::Svg, QT_TRANSLATE_NOOP("TBatchDialog", "SVG")},
};

// What the run's thread hands to the dialog, queued on its thread.
template <class Call>
void Post(QObject* to, Call&& call) {
    // The call runs later, from the event loop of the thread `to` lives in. Qt drops calls still
    // waiting when `to` is destroyed, but `to` must be alive while this line runs, one reason why
    // the destructor joins the threads.
    QMetaObject::invokeMethod(to, std::forward<Call>(call), Qt::QueuedConnection);
}

}  // namespace

// Keeps one dialog per window: an open one is found among the window's children, and pixelSize
// counts only for a new one. Closing deletes the dialog, so the next call after that starts
// afresh.
TBatchDialog* TBatchDialog::ShowFor(QWidget* window, int pixelSize) {
    auto* dialog = window->findChild<TBatchDialog*>();
    if (dialog == nullptr) {
        dialog = new TBatchDialog(window, pixelSize);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

TBatchDialog::TBatchDialog(QWidget* parent, int pixelSize)
    : QDialog(parent), ui_(std::make_unique<Ui::TBatchDialog>()) {
    ui_->setupUi(this);
    setModal(false);
    ui_->preview->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    ui_->folder->setText(QDir(PicturesFolder()).filePath(QStringLiteral("qr-codes")));
    for (const FormatChoice& choice : kFormats) ui_->format->addItem(tr(choice.text));
    ui_->size->setValue(std::clamp(pixelSize, 1, 10));
    start_ = ui_->buttons->addButton(tr("&Make Codes"), QDialogButtonBox::AcceptRole);
    cancel_ = ui_->buttons->addButton(tr("Ca&ncel"), QDialogButtonBox::ActionRole);
    print_ = ui_->buttons->addButton(tr("P&rint Labels…"), QDialogButtonBox::ActionRole);
    QPushButton* const close = ui_->buttons->addButton(QDialogButtonBox::Close);
    start_->setDefault(true);

    // Connected after the widgets have their first values, so that filling them starts no preview;
    // the ListChanged below does the first update.
    connect(ui_->openList, &QPushButton::clicked, this, &TBatchDialog::ChooseList);
    connect(ui_->chooseFolder, &QPushButton::clicked, this, &TBatchDialog::ChooseFolder);
    connect(ui_->pasted, &QPlainTextEdit::textChanged, this, [this] {
        // Text in the box drops the opened file, so that one source counts at a time. An emptied
        // box leaves the file in place.
        if (!ui_->pasted->toPlainText().isEmpty() && !listFile_.isEmpty()) {
            listFile_.clear();
            ui_->listLabel->setText(tr("or paste &lines below, one text per line"));
        }
        ListChanged();
    });
    connect(ui_->format, &QComboBox::currentIndexChanged, this, &TBatchDialog::UpdatePreview);
    connect(ui_->size, &QSpinBox::valueChanged, this, &TBatchDialog::UpdatePreview);
    connect(ui_->quietZone, &QCheckBox::toggled, this, &TBatchDialog::UpdatePreview);
    connect(start_, &QPushButton::clicked, this, &TBatchDialog::Start);
    connect(cancel_, &QPushButton::clicked, this, &TBatchDialog::Cancel);
    connect(print_, &QPushButton::clicked, this, [this] { Fenced([this] { PrintLabels(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    ListChanged();
    SetRunning(false);
    ui_->pasted->setFocus();
}

// Cancel comes first to keep the waits short. Then both kinds of thread are joined, because they
// use this dialog and because destroying a std::thread that is still joinable ends the program.
TBatchDialog::~TBatchDialog() {
    Cancel();
    Join();
    StopPreview(true);
}

// Closing during a job needs a yes; any other answer keeps the dialog open. The job may end while
// the question is shown, as posted calls still arrive then, and Join finds nothing left to wait
// for. Otherwise Join holds up the window until the job has stopped.
void TBatchDialog::closeEvent(QCloseEvent* event) {
    if (Running() &&
        QMessageBox::question(this, tr("Stop the Run?"),
                              tr("Codes are still being made. Stop, keeping the files finished, "
                                 "and close?")) != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    Cancel();
    Join();
    QDialog::closeEvent(event);
}

void TBatchDialog::SetListFile(const QString& file) {
    listFile_ = file;
    ui_->listLabel->setText(tr("%1, or paste &lines below").arg(QDir::toNativeSeparators(file)));
    {
        // Unblocked, the clearing would signal textChanged and run ListChanged a second time,
        // starting a preview just to stop it.
        const QSignalBlocker quiet(ui_->pasted);
        ui_->pasted->clear();  // what is made is the file
    }
    ListChanged();
}

void TBatchDialog::SetFolder(const QString& folder) { ui_->folder->setText(folder); }

void TBatchDialog::ChooseList() {
    const QString file = QFileDialog::getOpenFileName(
        this, tr("Open List"), DocumentsFolder(),
        tr("Lists (*.csv *.txt);;CSV files (*.csv);;Text files (*.txt);;All files (*)"));
    if (!file.isEmpty()) SetListFile(file);
}

void TBatchDialog::ChooseFolder() {
    const QString folder =
        QFileDialog::getExistingDirectory(this, tr("Folder for the Codes"), ui_->folder->text());
    if (!folder.isEmpty()) ui_->folder->setText(folder);
}

// An opened file goes before pasted text. The result holds its own strings, so a thread can use it
// without touching a widget.
ListSource TBatchDialog::Source() const {
    if (!listFile_.isEmpty()) return {.file = listFile_, .pasted = {}};
    return {.file = {}, .pasted = ui_->pasted->toPlainText()};
}

// Reads widgets, so it belongs on the GUI thread. A box with nothing chosen has index -1, which
// max turns into 0, the BMP entry. replace is false until Prepared has the user's answer.
BatchOptions TBatchDialog::Options() const {
    return {.format = kFormats[std::max(ui_->format->currentIndex(), 0)].format,
            .pixelSize = ui_->size->value(),
            .quietZone = ui_->quietZone->isChecked(),
            .replace = false,
            .threads = 0};
}

// During a job the progress, status and reports belong to that job and stay; the preview alone
// follows the new list.
void TBatchDialog::ListChanged() {
    // A new list: nothing of the last run is shown any more.
    if (!Running()) {
        ui_->progress->setRange(0, 1);
        ui_->progress->setValue(0);
        ui_->progress->setTextVisible(false);
        ui_->status->clear();
        ui_->manifest->clear();
        ui_->skipped->clear();
        summary_ = {};
    }
    UpdatePreview();
}

void TBatchDialog::StopPreview(bool wait) {
    // Previews told to stop end after the row they are reading; the GUI
    // thread waits only for those already done, unless the dialog goes.
    std::erase_if(previews_, [wait](PreviewJob& preview) {
        // Without wait, a preview still busy stays in the vector and is looked at again on the
        // next call. done is set as the last step of its thread, so joining one that is done takes
        // next to no time.
        preview.stop->store(true);
        if (!wait && !preview.done->load()) return false;
        preview.thread.join();
        return true;
    });
}

void TBatchDialog::UpdatePreview() {
    StopPreview(false);
    ui_->preview->setRowCount(0);
    const ListSource source = Source();
    ui_->rowCount->setText(source.Empty() ? QString() : tr("Reading the list…"));
    if (source.Empty()) return;
    // Marks the results of this preview. Rows queued by preview 5 may arrive when 6 has begun;
    // their number no longer matches and they are dropped.
    const std::uint64_t generation = ++previewGeneration_;
    // Shared by the thread and its entry in previews_, so that neither side depends on how long
    // the other lives.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto done = std::make_shared<std::atomic<bool>>(false);
    const BatchOptions options = Options();
    const auto post = [this, generation](auto&& call) {
        Post(this, [this, generation, call] {
            // Compared on arrival, on the GUI thread, which is also where the number changes, so
            // it needs no lock.
            if (generation == previewGeneration_) call();
        });
    };
    std::thread thread([this, source, options, stop, done, post] {
        const QString count = PreviewList(source, options, *stop, [&](const auto& rows) {
            // The rows are copied into the call, which runs after this callback has returned.
            post([this, rows] { ShowPreviewRows(rows); });
        });
        // A stopped preview may have read just a part of the list, so its count is not shown.
        if (!stop->load()) {
            post([this, count] {
                ui_->rowCount->setText(count);
                emit PreviewDone();
            });
        }
        done->store(true);
    });
    previews_.push_back({std::move(thread), stop, done});
}

// Takes rows as the whole preview from the top, not as an addition to what is shown. The table
// owns the items it is given.
void TBatchDialog::ShowPreviewRows(const std::vector<QStringList>& rows) {
    ui_->preview->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < ui_->preview->rowCount(); ++i) {
        const QStringList& cells = rows[static_cast<std::size_t>(i)];
        for (int column = 0; column < cells.size(); ++column)
            ui_->preview->setItem(i, column, new QTableWidgetItem(cells[column]));
    }
}

// Tells whether a job was begun; how it went comes later, through Finished. The checks come first,
// so a refused start changes nothing but the status text at most.
bool TBatchDialog::Start() {
    if (Running()) return false;
    const ListSource source = Source();
    if (source.Empty()) {
        ui_->status->setText(tr("Open a list or paste texts first."));
        return false;
    }
    const QString folder = QDir::cleanPath(ui_->folder->text());
    if (folder.isEmpty()) {
        ui_->status->setText(tr("Choose a folder for the codes first."));
        return false;
    }
    // Moving a new thread into thread_ while the old one is still joinable would end the program.
    Join();
    ui_->skipped->clear();
    ui_->manifest->clear();
    ui_->status->setText(tr("Reading the list…"));
    ui_->progress->setTextVisible(true);
    // A range of 0 to 0 shows a busy bar, as the number of rows is not known yet.
    ui_->progress->setRange(0, 0);
    // An earlier Cancel leaves the flag set, so it is cleared before the thread that watches it
    // starts.
    stop_.store(false);
    finished_ = false;
    SetRunning(true);
    const BatchOptions options = Options();
    // First the folder is made, the rows counted, and the names already in
    // the folder.
    thread_ = std::thread([this, source, options, folder] {
        QString problem;
        const auto [rows, taken] = CountList(source, folder, options.format, stop_, problem);
        // Runs on the GUI thread after this thread's function has moved on, hence the copies of
        // all it needs.
        Post(this, [this, source, rows = rows, taken = taken, problem] {
            if (problem.isEmpty()) {
                Prepared(source, rows, taken);
                return;
            }
            // A failed count ends through Finished as a run does, which gives the buttons back.
            BatchSummary failed;
            failed.error = problem;
            Finished(failed);
        });
    });
    return true;
}

// The second half of Start, on the GUI thread once the count is in. Join frees thread_ for the
// run, and the ways out before the run go through Finished.
void TBatchDialog::Prepared(const ListSource& source, std::uint64_t rows, std::uint64_t taken) {
    Join();
    BatchSummary cancelled;
    cancelled.cancelled = true;
    // Cancel may have been pressed while the rows were being counted.
    if (stop_.load()) {
        Finished(cancelled);
        return;
    }
    BatchOptions options = Options();
    if (taken > 0) {
        QMessageBox question(QMessageBox::Question, tr("Files Already There"),
                             tr("Files already there under the names of rows: %1. Replace them, "
                                "or give the new files numbered names?")
                                 .arg(taken),
                             QMessageBox::Cancel, this);
        QPushButton* const replace = question.addButton(tr("&Replace"), QMessageBox::AcceptRole);
        QPushButton* const number = question.addButton(tr("&Number Them"), QMessageBox::AcceptRole);
        question.setDefaultButton(number);
        question.exec();
        // Cancel, or closing the box, leaves neither button clicked and gives up the run before
        // any picture is made.
        if (question.clickedButton() != replace && question.clickedButton() != number) {
            Finished(cancelled);
            return;
        }
        options.replace = question.clickedButton() == replace;
    }
    total_ = rows;
    // The bar counts in int, so a longer list is held at INT_MAX. An empty list gives 0 to 0, a
    // busy bar until Finished sets its range.
    ui_->progress->setRange(0, static_cast<int>(std::min<std::uint64_t>(rows, INT_MAX)));
    ui_->progress->setValue(0);
    clock_.start();
    // Made before the thread that uses it by reference, and kept until Finished has joined that
    // thread.
    run_ = std::make_unique<BatchRun>(QDir::cleanPath(ui_->folder->text()), options);
    // A signal that ends the program now cancels the run first.
    signals_ = std::make_unique<RunSignals>(*run_);
    thread_ = std::thread([this, source] {
        const BatchSummary summary =
            RunList(source, *run_, [this](std::uint64_t done, const QString& skipped) {
                Post(this, [this, done, skipped] { Advanced(done, skipped); });
            });
        Post(this, [this, summary] { Finished(summary); });
    });
}

void TBatchDialog::Advanced(std::uint64_t done, const QString& skipped) {
    ui_->progress->setValue(static_cast<int>(std::min<std::uint64_t>(done, INT_MAX)));
    // appendPlainText starts a new paragraph by itself, so the last character of the report is
    // left off.
    if (!skipped.isEmpty()) ui_->skipped->appendPlainText(skipped.chopped(1));
    const qint64 elapsed = clock_.elapsed();
    // Guards the division by done and the unsigned subtraction, which would wrap if done passed
    // total_.
    if (done > 0 && total_ > done) {
        // The mean time per row so far, times the rows left: 20 of 100 rows in 5000 ms give 5000 /
        // 20 * 80 = 20000 ms, shown as 20 s. Adding 999 rounds up, so 2001 ms show as 3 s.
        const auto left =
            static_cast<qint64>(static_cast<double>(elapsed) / done * (total_ - done));
        ui_->status->setText(tr("About %1 s left").arg((left + 999) / 1000));
    }
}

void TBatchDialog::Finished(const BatchSummary& summary) {
    // The thread must be done before what it uses goes: first signals_, which was built on *run_,
    // then run_ itself. When no run was made both are empty and the resets do nothing.
    Join();
    signals_.reset();  // ends the program here if a signal cancelled the run
    run_.reset();
    finished_ = true;
    summary_ = summary;
    // After an empty list or a failed count the maximum is still 0, which would leave the bar
    // busy; 1 puts it at rest.
    ui_->progress->setRange(0, std::max(1, ui_->progress->maximum()));
    ui_->progress->setValue(
        static_cast<int>(std::min<std::uint64_t>(summary.made + summary.skipped, INT_MAX)));
    QString text = summary.cancelled ? tr("Cancelled: %1 made, %2 skipped.")
                                     : tr("Done: %1 made, %2 skipped.");
    text = text.arg(summary.made).arg(summary.skipped);
    // The plural form chosen by %n takes an int, hence the limit.
    const int replaced = static_cast<int>(std::min<std::uint64_t>(summary.replaced, INT_MAX));
    if (replaced > 0) text += u' ' + tr("%n made with characters replaced by '?'.", "", replaced);
    if (!summary.error.isEmpty()) text += u' ' + summary.error;
    ui_->status->setText(summary.started ? text : summary.error);  // no row was tried
    if (!summary.manifest.isEmpty()) {
        const QFileInfo manifest(summary.manifest);
        // The link opens the folder, while the text shows the manifest's path, escaped so that a
        // '&' or '<' in it is not read as markup.
        QString where = tr("Listed in <a href=\"%1\">%2</a>.")
                            .arg(QUrl::fromLocalFile(manifest.absolutePath()).toString(),
                                 QDir::toNativeSeparators(summary.manifest).toHtmlEscaped());
        if (manifest.fileName() != QStringLiteral("codes.csv")) {
            where += u' ' + tr("An older codes.csv was there, so this one is numbered.");
        }
        ui_->manifest->setText(where);
    }
    SetRunning(false);
    emit RunFinished();
}

// stop_ reaches the count and the label layout, run_ the making of codes. It does not wait: the
// job still ends through its posted call, or through Join.
void TBatchDialog::Cancel() {
    stop_.store(true);
    if (run_) run_->Cancel();
}

void TBatchDialog::Join() {
    // Does nothing without a thread to wait for, and keeps a thread from waiting for itself, which
    // could never end.
    if (thread_.joinable() && std::this_thread::get_id() != thread_.get_id()) thread_.join();
}

// Start and Print use the same thread_, so both are off while either job runs.
void TBatchDialog::SetRunning(bool running) {
    start_->setEnabled(!running);
    print_->setEnabled(!running);
    cancel_->setEnabled(running);
    // Cancel takes the focus a running dialog had on Start.
    if (running) cancel_->setFocus();
}

void TBatchDialog::PrintLabels() {
    if (Running()) return;
    const ListSource source = Source();
    if (source.Empty()) {
        ui_->status->setText(tr("Open a list or paste texts first."));
        return;
    }
    std::optional<LabelPrintChoice> choice = AskForLabelsToPrint(this, ui_->size->value());
    if (!choice) return;
    // Held in a member because the thread below uses it; LabelsPrinted lets it go after the join.
    printer_ = std::move(choice->printer);
    ui_->manifest->clear();
    ui_->status->setText(tr("Laying out the labels…"));
    stop_.store(false);
    finished_ = false;
    SetRunning(true);
    thread_ = std::thread([this, source, options = choice->options, byName = choice->byName] {
        PrintedLabels printed;
        QString error;
        // An exception leaving a thread's function would end the program, so it is carried to the
        // GUI thread as text.
        try {
            printed = PrintListLabels(
                *printer_, options, [&] { return LabelRowsOf(source, byName); }, stop_);
        } catch (const std::exception& failure) {
            error = QString::fromUtf8(failure.what());
        }
        // Asked here, while the printer is still held; the report needs it after printer_ has been
        // reset.
        const int dpi = PrinterResolution(*printer_);
        Post(this, [this, printed, dpi, error] { LabelsPrinted(printed, dpi, error); });
    });
}

// The counterpart of Finished for printing: joins first, since the thread uses *printer_, then
// shows the error or the report.
void TBatchDialog::LabelsPrinted(const PrintedLabels& printed, int dpi, const QString& error) {
    Join();
    printer_.reset();
    finished_ = true;
    ui_->status->setText(error.isEmpty() ? PrintedLabelsReport(printed, dpi) : error);
    SetRunning(false);
    emit LabelsDone();
}

// The widgets remain the dialog's, so these pointers are good only as long as it lives.
QTableWidget* TBatchDialog::Preview() const { return ui_->preview; }
QLabel* TBatchDialog::RowCount() const { return ui_->rowCount; }
QPlainTextEdit* TBatchDialog::Skipped() const { return ui_->skipped; }
QProgressBar* TBatchDialog::Progress() const { return ui_->progress; }
QLabel* TBatchDialog::Status() const { return ui_->status; }
QLabel* TBatchDialog::Manifest() const { return ui_->manifest; }
