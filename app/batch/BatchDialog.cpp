#include "BatchDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <climits>

#include "AnsiText.h"
#include "Events.h"
#include "Exception.h"
#include "LabelSheetDialog.h"
#include "PictureNames.h"
#include "QrImage.h"

namespace {

constexpr qint64 kProgressEveryMs = 50;

struct FormatChoice {
    PictureType format;
    const char* text;
};
constexpr FormatChoice kFormats[] = {
    {PictureType::Bmp, QT_TRANSLATE_NOOP("TBatchDialog", "BMP, exactly as written")},
    {PictureType::Png, QT_TRANSLATE_NOOP("TBatchDialog", "PNG")},
    {PictureType::Svg, QT_TRANSLATE_NOOP("TBatchDialog", "SVG")},
};

// What the run's thread hands to the dialog, queued on its thread.
template <class Call>
void Post(QObject* to, Call&& call) {
    QMetaObject::invokeMethod(to, std::forward<Call>(call), Qt::QueuedConnection);
}

// Why `error` ended a pass over the list, for the user.
QString Why(const std::exception& error) { return QString::fromUtf8(error.what()); }

}  // namespace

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

TBatchDialog::TBatchDialog(QWidget* parent, int pixelSize) : QDialog(parent) {
    setWindowTitle(tr("Make Codes from a List"));
    setModal(false);

    auto* const layout = new QVBoxLayout(this);

    // The list: a file, or lines pasted.
    auto* const listRow = new QHBoxLayout;
    auto* const openList = new QPushButton(tr("&Open List…"));
    listLabel_ = new QLabel(tr("or paste &lines below, one text per line"));
    listRow->addWidget(openList);
    listRow->addWidget(listLabel_, 1);
    layout->addLayout(listRow);
    pasted_ = new QPlainTextEdit;
    pasted_->setAccessibleName(tr("Texts, one per line"));
    pasted_->setPlaceholderText(tr("One text per line"));
    listLabel_->setBuddy(pasted_);
    layout->addWidget(pasted_, 1);

    preview_ = new QTableWidget(0, 4);
    preview_->setAccessibleName(tr("First rows as they will be made"));
    preview_->setHorizontalHeaderLabels(
        {tr("File"), tr("Text"), tr("Version"), tr("Picture size")});
    preview_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(preview_, 1);
    rowCount_ = new QLabel;
    layout->addWidget(rowCount_);

    auto* const form = new QFormLayout;
    auto* const folderRow = new QHBoxLayout;
    folder_ = new QLineEdit(QDir(PicturesFolder()).filePath(QStringLiteral("qr-codes")));
    auto* const chooseFolder = new QPushButton(tr("C&hoose…"));
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(chooseFolder);
    auto* const folderLabel = new QLabel(tr("&Folder:"));
    folderLabel->setBuddy(folder_);
    form->addRow(folderLabel, folderRow);
    format_ = new QComboBox;
    for (const FormatChoice& choice : kFormats) format_->addItem(tr(choice.text));
    form->addRow(tr("&Type:"), format_);
    size_ = new QSpinBox;
    size_->setRange(1, 10);
    size_->setValue(std::clamp(pixelSize, 1, 10));
    form->addRow(tr("Pixel &size:"), size_);
    quietZone_ = new QCheckBox(tr("With &quiet zone"));
    form->addRow(QString(), quietZone_);
    layout->addLayout(form);

    progress_ = new QProgressBar;
    progress_->setAccessibleName(tr("Progress"));
    progress_->setFormat(tr("%v of %m"));
    layout->addWidget(progress_);
    status_ = new QLabel;
    status_->setWordWrap(true);
    layout->addWidget(status_);
    manifest_ = new QLabel;
    manifest_->setTextFormat(Qt::RichText);
    manifest_->setOpenExternalLinks(true);  // the folder, in the file manager
    layout->addWidget(manifest_);
    skipped_ = new QPlainTextEdit;
    skipped_->setReadOnly(true);
    skipped_->setAccessibleName(tr("Rows skipped"));
    skipped_->setMaximumHeight(100);
    layout->addWidget(skipped_);

    auto* const buttons = new QDialogButtonBox;
    start_ = buttons->addButton(tr("&Make Codes"), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(tr("Ca&ncel"), QDialogButtonBox::ActionRole);
    print_ = buttons->addButton(tr("P&rint Labels…"), QDialogButtonBox::ActionRole);
    close_ = buttons->addButton(QDialogButtonBox::Close);
    layout->addWidget(buttons);
    start_->setDefault(true);

    connect(openList, &QPushButton::clicked, this, &TBatchDialog::ChooseList);
    connect(chooseFolder, &QPushButton::clicked, this, &TBatchDialog::ChooseFolder);
    connect(pasted_, &QPlainTextEdit::textChanged, this, [this] {
        if (!pasted_->toPlainText().isEmpty() && !listFile_.isEmpty()) {
            listFile_.clear();
            listLabel_->setText(tr("or paste &lines below, one text per line"));
        }
        ListChanged();
    });
    connect(format_, &QComboBox::currentIndexChanged, this, &TBatchDialog::UpdatePreview);
    connect(size_, &QSpinBox::valueChanged, this, &TBatchDialog::UpdatePreview);
    connect(quietZone_, &QCheckBox::toggled, this, &TBatchDialog::UpdatePreview);
    connect(start_, &QPushButton::clicked, this, &TBatchDialog::Start);
    connect(cancel_, &QPushButton::clicked, this, &TBatchDialog::Cancel);
    connect(print_, &QPushButton::clicked, this, [this] { Fenced([this] { PrintLabels(); }); });
    connect(close_, &QPushButton::clicked, this, &QDialog::close);
    ListChanged();
    SetRunning(false);
    pasted_->setFocus();
    resize(640, 600);
}

TBatchDialog::~TBatchDialog() {
    Cancel();
    Join();
    StopPreview();
}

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
    listLabel_->setText(tr("%1, or paste &lines below").arg(QDir::toNativeSeparators(file)));
    {
        const QSignalBlocker quiet(pasted_);
        pasted_->clear();  // what is made is the file
    }
    ListChanged();
}

void TBatchDialog::SetFolder(const QString& folder) { folder_->setText(folder); }

void TBatchDialog::ChooseList() {
    const QString file = QFileDialog::getOpenFileName(
        this, tr("Open List"), DocumentsFolder(),
        tr("Lists (*.csv *.txt);;CSV files (*.csv);;Text files (*.txt);;All files (*)"));
    if (!file.isEmpty()) SetListFile(file);
}

void TBatchDialog::ChooseFolder() {
    const QString folder =
        QFileDialog::getExistingDirectory(this, tr("Folder for the Codes"), folder_->text());
    if (!folder.isEmpty()) folder_->setText(folder);
}

ListSource TBatchDialog::Source() const {
    if (!listFile_.isEmpty()) return {.file = listFile_, .pasted = {}};
    return {.file = {}, .pasted = pasted_->toPlainText()};
}

BatchOptions TBatchDialog::Options() const {
    return {.format = kFormats[std::max(format_->currentIndex(), 0)].format,
            .pixelSize = size_->value(),
            .quietZone = quietZone_->isChecked(),
            .replace = false,
            .threads = 0};
}

void TBatchDialog::ListChanged() {
    // A new list: nothing of the last run is shown any more.
    if (!Running()) {
        progress_->setRange(0, 1);
        progress_->setValue(0);
        progress_->setTextVisible(false);
        status_->clear();
        manifest_->clear();
        skipped_->clear();
        summary_ = {};
    }
    UpdatePreview();
}

void TBatchDialog::StopPreview() {
    if (previewStop_) previewStop_->store(true);
    if (previewThread_.joinable()) previewThread_.join();
}

void TBatchDialog::UpdatePreview() {
    StopPreview();
    preview_->setRowCount(0);
    const ListSource source = Source();
    rowCount_->setText(source.Empty() ? QString() : tr("Reading the list…"));
    if (source.Empty()) return;
    const std::uint64_t generation = ++previewGeneration_;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    previewStop_ = stop;
    const BatchOptions options = Options();
    const auto post = [this, generation](auto&& call) {
        Post(this, [this, generation, call] {
            if (generation == previewGeneration_) call();
        });
    };
    previewThread_ = std::thread([this, source, options, stop, post] {
        const QString count = PreviewList(source, options, *stop, [&](const auto& rows) {
            post([this, rows] { ShowPreviewRows(rows); });
        });
        if (stop->load()) return;
        post([this, count] {
            rowCount_->setText(count);
            emit PreviewDone();
        });
    });
}

void TBatchDialog::ShowPreviewRows(const std::vector<QStringList>& rows) {
    preview_->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < preview_->rowCount(); ++i) {
        const QStringList& cells = rows[static_cast<std::size_t>(i)];
        for (int column = 0; column < cells.size(); ++column)
            preview_->setItem(i, column, new QTableWidgetItem(cells[column]));
    }
}

bool TBatchDialog::Start() {
    if (Running()) return false;
    const ListSource source = Source();
    if (source.Empty()) {
        status_->setText(tr("Open a list or paste texts first."));
        return false;
    }
    const QString folder = QDir::cleanPath(folder_->text());
    if (folder.isEmpty()) {
        status_->setText(tr("Choose a folder for the codes first."));
        return false;
    }
    Join();
    skipped_->clear();
    manifest_->clear();
    status_->setText(tr("Reading the list…"));
    progress_->setTextVisible(true);
    progress_->setRange(0, 0);
    stop_.store(false);
    finished_ = false;
    SetRunning(true);
    const BatchOptions options = Options();
    // First the folder is made, the rows counted, and the names already in
    // the folder.
    thread_ = std::thread([this, source, options, folder] {
        QString problem;
        const auto [rows, taken] = CountList(source, folder, options.format, stop_, problem);
        Post(this, [this, source, rows = rows, taken = taken, problem] {
            if (problem.isEmpty()) {
                Prepared(source, rows, taken);
                return;
            }
            BatchSummary failed;
            failed.error = problem;
            Finished(failed);
        });
    });
    return true;
}

void TBatchDialog::Prepared(const ListSource& source, std::uint64_t rows, std::uint64_t taken) {
    Join();
    BatchSummary cancelled;
    cancelled.cancelled = true;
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
        if (question.clickedButton() != replace && question.clickedButton() != number) {
            Finished(cancelled);
            return;
        }
        options.replace = question.clickedButton() == replace;
    }
    total_ = rows;
    progress_->setRange(0, static_cast<int>(std::min<std::uint64_t>(rows, INT_MAX)));
    progress_->setValue(0);
    clock_.start();
    run_ = std::make_unique<BatchRun>(QDir::cleanPath(folder_->text()), options);
    thread_ = std::thread([this, source] {
        BatchSummary summary;
        try {
            OpenedList opened = OpenList(source);
            if (!opened.in) throw Exception(opened.problem.toStdString());
            CodeListReader list(*opened.in, opened.format);
            std::uint64_t done = 0;
            QElapsedTimer sinceLast;
            sinceLast.start();
            QString skipped;
            summary = run_->Run(list, [&](const BatchRow& row) {
                ++done;
                if (!row.Made()) skipped += tr("line %1: %2").arg(row.line).arg(row.note) + u'\n';
                if (sinceLast.elapsed() >= kProgressEveryMs || !skipped.isEmpty()) {
                    sinceLast.restart();
                    Post(this, [this, done, skipped] { Advanced(done, skipped); });
                    skipped.clear();
                }
            });
        } catch (const std::exception& error) {
            summary.error = tr("The list could not be read: %1").arg(Why(error));
        }
        Post(this, [this, summary] { Finished(summary); });
    });
}

void TBatchDialog::Advanced(std::uint64_t done, const QString& skipped) {
    progress_->setValue(static_cast<int>(std::min<std::uint64_t>(done, INT_MAX)));
    if (!skipped.isEmpty()) skipped_->appendPlainText(skipped.chopped(1));
    const qint64 elapsed = clock_.elapsed();
    if (done > 0 && total_ > done) {
        const auto left =
            static_cast<qint64>(static_cast<double>(elapsed) / done * (total_ - done));
        status_->setText(tr("About %1 s left").arg((left + 999) / 1000));
    }
}

void TBatchDialog::Finished(const BatchSummary& summary) {
    Join();
    run_.reset();
    finished_ = true;
    summary_ = summary;
    progress_->setRange(0, std::max(1, progress_->maximum()));
    progress_->setValue(
        static_cast<int>(std::min<std::uint64_t>(summary.made + summary.skipped, INT_MAX)));
    QString text = summary.cancelled ? tr("Cancelled: %1 made, %2 skipped.")
                                     : tr("Done: %1 made, %2 skipped.");
    text = text.arg(summary.made).arg(summary.skipped);
    if (!summary.error.isEmpty()) text += u' ' + summary.error;
    status_->setText(text);
    if (!summary.manifest.isEmpty()) {
        const QFileInfo manifest(summary.manifest);
        QString where = tr("Listed in <a href=\"%1\">%2</a>.")
                            .arg(QUrl::fromLocalFile(manifest.absolutePath()).toString(),
                                 QDir::toNativeSeparators(summary.manifest).toHtmlEscaped());
        if (manifest.fileName() != QStringLiteral("codes.csv")) {
            where += u' ' + tr("An older codes.csv was there, so this one is numbered.");
        }
        manifest_->setText(where);
    }
    SetRunning(false);
    emit RunFinished();
}

void TBatchDialog::Cancel() {
    stop_.store(true);
    if (run_) run_->Cancel();
}

void TBatchDialog::Join() {
    if (thread_.joinable() && std::this_thread::get_id() != thread_.get_id()) thread_.join();
}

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
        status_->setText(tr("Open a list or paste texts first."));
        return;
    }
    TLabelSheetDialog ask(this, size_->value());
    if (ask.exec() != QDialog::Accepted) return;
    const SheetOptions options = ask.Options();
    const bool byName = ask.ByName();

    // Where: the print dialog, which with no printer prints to a PDF file.
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setDocName(QStringLiteral("qr-labels.pdf"));
    printer_->setPageSize(QPageSize(options.paper));
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        PrintToPdf(*printer_, QDir(DocumentsFolder()).filePath(QStringLiteral("qr-labels.pdf")));
    }
    QPrintDialog where(printer_.get(), this);
    where.setWindowTitle(tr("Print Label Sheets"));
    if (where.exec() != QDialog::Accepted) return;

    manifest_->clear();
    status_->setText(tr("Laying out the labels…"));
    stop_.store(false);
    finished_ = false;
    SetRunning(true);
    thread_ = std::thread([this, source, options, byName] {
        PrintedLabels printed;
        QString error;
        try {
            printed = PrintLabelSheets(
                *printer_, options, [&] { return LabelRowsOf(source, byName); }, stop_);
        } catch (const std::exception& failure) {
            error = Why(failure);
        }
        const int dpi = printer_->resolution();
        Post(this, [this, printed, dpi, error] { LabelsPrinted(printed, dpi, error); });
    });
}

void TBatchDialog::LabelsPrinted(const PrintedLabels& printed, int dpi, const QString& error) {
    Join();
    printer_.reset();
    finished_ = true;
    if (!error.isEmpty()) {
        status_->setText(error);
    } else if (printed.sheets.cancelled) {
        status_->setText(tr("Cancelled: no labels were printed."));
    } else {
        const PrintedSheets& sheets = printed.sheets;
        status_->setText(
            tr("%1 %2, at %3 mm a module or more; %4.")
                .arg(tr("Printed %n label(s)", nullptr, sheets.codes),
                     tr("on %n page(s)", nullptr, sheets.pages),
                     QString::number(sheets.fewestDots * 25.4 / dpi, 'f', 2),
                     tr("%n row(s) skipped", nullptr,
                        static_cast<int>(std::min<std::uint64_t>(printed.skipped, INT_MAX)))));
    }
    SetRunning(false);
    emit LabelsDone();
}
