#include "BatchDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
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
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "AnsiText.h"
#include "CodeList.h"
#include "Events.h"
#include "LabelSheet.h"
#include "Picture.h"
#include "PictureMenu.h"
#include "PictureNames.h"
#include "PicturePrint.h"
#include "QrImage.h"
#include "QrModules.h"

namespace {

constexpr int kPreviewRows = 10;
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

}  // namespace

void AddBatchEntry(QWidget* window, TPictureMenu* menu, std::function<int()> pixelSize) {
    menu->AddEntryWithoutPicture(
        QCoreApplication::translate("TBatchDialog", "Make Codes from a &List…"),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), [window, pixelSize] {
            // One dialog per window, raised again when open.
            auto* dialog = window->findChild<TBatchDialog*>();
            if (dialog == nullptr) {
                dialog = new TBatchDialog(window, pixelSize());
                dialog->setAttribute(Qt::WA_DeleteOnClose);
            }
            dialog->show();
            dialog->raise();
            dialog->activateWindow();
        });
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
    progress_->setRange(0, 1);
    progress_->setValue(0);
    layout->addWidget(progress_);
    status_ = new QLabel;
    layout->addWidget(status_);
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
        if (!pasted_->toPlainText().isEmpty()) listFile_.clear();
        UpdatePreview();
    });
    connect(format_, &QComboBox::currentIndexChanged, this, &TBatchDialog::UpdatePreview);
    connect(size_, &QSpinBox::valueChanged, this, &TBatchDialog::UpdatePreview);
    connect(quietZone_, &QCheckBox::toggled, this, &TBatchDialog::UpdatePreview);
    connect(start_, &QPushButton::clicked, this, &TBatchDialog::Start);
    connect(cancel_, &QPushButton::clicked, this, &TBatchDialog::Cancel);
    connect(print_, &QPushButton::clicked, this, [this] { Fenced([this] { PrintLabels(); }); });
    connect(close_, &QPushButton::clicked, this, &QDialog::close);
    SetRunning(false);
    pasted_->setFocus();
    resize(640, 560);
}

TBatchDialog::~TBatchDialog() {
    Cancel();
    Join();
}

void TBatchDialog::closeEvent(QCloseEvent* event) {
    Cancel();
    Join();
    QDialog::closeEvent(event);
}

void TBatchDialog::SetListFile(const QString& file) {
    listFile_ = file;
    listLabel_->setText(tr("%1, or paste &lines below").arg(QDir::toNativeSeparators(file)));
    UpdatePreview();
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

TBatchDialog::ListSource TBatchDialog::Source() const {
    if (!listFile_.isEmpty()) return {.file = listFile_, .pasted = {}};
    return {.file = {}, .pasted = pasted_->toPlainText()};
}

std::unique_ptr<std::istream> TBatchDialog::OpenList(const ListSource& source, ListFormat& format) {
    if (!source.file.isEmpty()) {
        format = ListFormatOf(source.file);
        auto file = std::make_unique<std::ifstream>(
            std::filesystem::path(source.file.toStdU16String()), std::ios::binary);
        if (!*file) return nullptr;
        return file;
    }
    format = ListFormat::kLines;
    if (source.pasted.isEmpty()) return nullptr;
    return std::make_unique<std::istringstream>(source.pasted.toStdString());
}

BatchOptions TBatchDialog::Options() const {
    return {.format = kFormats[std::max(format_->currentIndex(), 0)].format,
            .pixelSize = size_->value(),
            .quietZone = quietZone_->isChecked(),
            .replace = false,
            .threads = 0};
}

void TBatchDialog::UpdatePreview() {
    preview_->setRowCount(0);
    ListFormat format{};
    const auto in = OpenList(Source(), format);
    if (!in) return;
    const BatchOptions options = Options();
    CodeListReader list(*in, format);
    for (int i = 0; i < kPreviewRows; ++i) {
        const std::optional<CodeRow> row = list.Next();
        if (!row) break;
        QString file;
        QString version;
        QString size;
        if (!row->problem.isEmpty()) {
            version = row->problem;
        } else if (row->text.isEmpty()) {
            version = tr("empty text: skipped");
        } else {
            file = BaseFileName(row->name, row->text, options.format);
            const std::string bytes = ToAnsiString(row->text);
            const ComposeResult composed =
                TryComposeQrBitmap(bytes.c_str(), static_cast<std::uint32_t>(options.pixelSize));
            if (composed.bitmap) {
                const QRcode& symbol = *composed.bitmap->symbol;
                version = QString::number(symbol.version);
                const int side =
                    PictureSide(symbol.width, options.pixelSize, QuietZone(options.quietZone));
                size = tr("%1 × %1 px").arg(side);
            } else {
                file.clear();
                version = tr("too long: skipped");
            }
        }
        preview_->insertRow(i);
        const QStringList cells = {file, row->text, version, size};
        for (int column = 0; column < cells.size(); ++column) {
            preview_->setItem(i, column, new QTableWidgetItem(cells[column]));
        }
    }
}

bool TBatchDialog::Start() {
    if (Running()) return false;
    const ListSource source = Source();
    ListFormat format{};
    if (!OpenList(source, format)) {
        status_->setText(tr("Open a list or paste texts first."));
        return false;
    }
    const QString folder = QDir::cleanPath(folder_->text());
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        status_->setText(tr("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    Join();
    skipped_->clear();
    status_->setText(tr("Reading the list…"));
    progress_->setRange(0, 0);
    stop_.store(false);
    finished_ = false;
    SetRunning(true);
    const BatchOptions options = Options();
    // First the rows are counted, and the names already in the folder.
    thread_ = std::thread([this, source, options, folder] {
        ListFormat format{};
        const auto in = OpenList(source, format);
        std::uint64_t rows = 0;
        std::uint64_t taken = 0;
        if (in) {
            CodeListReader list(*in, format);
            const QDir dir(folder);
            while (!stop_.load()) {
                const std::optional<CodeRow> row = list.Next();
                if (!row) break;
                ++rows;
                if (row->problem.isEmpty() && !row->text.isEmpty() &&
                    dir.exists(BaseFileName(row->name, row->text, options.format))) {
                    ++taken;
                }
            }
        }
        QMetaObject::invokeMethod(
            this, [this, source, rows, taken] { Prepared(source, rows, taken); },
            Qt::QueuedConnection);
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
        ListFormat format{};
        const auto in = OpenList(source, format);
        BatchSummary summary;
        if (in) {
            CodeListReader list(*in, format);
            std::uint64_t done = 0;
            QElapsedTimer sinceLast;
            sinceLast.start();
            QString skipped;
            summary = run_->Run(list, [&](const BatchRow& row) {
                ++done;
                if (!row.Made()) {
                    skipped += tr("line %1: %2").arg(row.line).arg(row.note) + u'\n';
                }
                if (sinceLast.elapsed() >= kProgressEveryMs || !skipped.isEmpty()) {
                    sinceLast.restart();
                    QMetaObject::invokeMethod(
                        this, [this, done, skipped] { Advanced(done, skipped); },
                        Qt::QueuedConnection);
                    skipped.clear();
                }
            });
        }
        QMetaObject::invokeMethod(
            this, [this, summary] { Finished(summary); }, Qt::QueuedConnection);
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
    const ListSource source = Source();
    ListFormat format{};
    if (!OpenList(source, format)) {
        status_->setText(tr("Open a list or paste texts first."));
        return;
    }

    // How the labels are laid out.
    QDialog ask(this);
    ask.setWindowTitle(tr("Label Sheets"));
    auto* const form = new QFormLayout(&ask);
    auto* const paper = new QComboBox;
    const QPageSize::PageSizeId papers[] = {QPageSize::A4, QPageSize::Letter, QPageSize::A5,
                                            QPageSize::Legal};
    for (const auto id : papers) paper->addItem(QPageSize::name(id));
    form->addRow(tr("&Paper:"), paper);
    auto* const byGrid = new QRadioButton(tr("&Grid of columns × rows"));
    auto* const columns = new QSpinBox;
    auto* const rows = new QSpinBox;
    columns->setRange(1, 20);
    columns->setValue(3);
    rows->setRange(1, 30);
    rows->setValue(8);
    auto* const gridRow = new QHBoxLayout;
    gridRow->addWidget(columns);
    gridRow->addWidget(new QLabel(QStringLiteral("×")));
    gridRow->addWidget(rows);
    form->addRow(byGrid, gridRow);
    auto* const bySize = new QRadioButton(tr("&Labels of width × height, gap (mm)"));
    const auto millimetres = [](double value) {
        auto* const box = new QDoubleSpinBox;
        box->setRange(0, 300);
        box->setDecimals(1);
        box->setValue(value);
        return box;
    };
    QDoubleSpinBox* const width = millimetres(50);
    QDoubleSpinBox* const height = millimetres(50);
    QDoubleSpinBox* const gap = millimetres(3);
    auto* const sizeRow = new QHBoxLayout;
    sizeRow->addWidget(width);
    sizeRow->addWidget(new QLabel(QStringLiteral("×")));
    sizeRow->addWidget(height);
    sizeRow->addWidget(gap);
    form->addRow(bySize, sizeRow);
    byGrid->setChecked(true);
    auto* const caption = new QComboBox;
    caption->addItems({tr("The text"), tr("The name, else the text")});
    form->addRow(tr("&Under each code:"), caption);
    auto* const buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
    if (ask.exec() != QDialog::Accepted) return;

    SheetOptions options;
    options.paper = papers[std::max(paper->currentIndex(), 0)];
    options.columns = columns->value();
    options.rows = rows->value();
    if (bySize->isChecked()) {
        options.labelMm = QSizeF(width->value(), height->value());
        options.gapMm = gap->value();
    }
    options.pixelSize = size_->value();
    const bool byName = caption->currentIndex() == 1;

    // Where: the print dialog, which with no printer prints to a PDF file.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("qr-labels.pdf"));
    printer.setPageSize(QPageSize(options.paper));
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        PrintToPdf(printer, QDir(DocumentsFolder()).filePath(QStringLiteral("qr-labels.pdf")));
    }
    QPrintDialog where(&printer, this);
    where.setWindowTitle(tr("Print Label Sheets"));
    if (where.exec() != QDialog::Accepted) return;

    const auto in = OpenList(source, format);
    if (!in) return;
    CodeListReader list(*in, format);
    std::uint64_t skipped = 0;
    const auto next = [&]() -> std::optional<Label> {
        while (const std::optional<CodeRow> row = list.Next()) {
            if (row->problem.isEmpty() && !row->text.isEmpty()) {
                if (auto modules = EncodeQrModules(ToAnsiString(row->text).c_str())) {
                    return Label{std::move(*modules),
                                 byName && !row->name.isEmpty() ? row->name : row->text};
                }
            }
            ++skipped;
        }
        return std::nullopt;
    };
    const PrintedSheets printed =
        printer.outputFileName().isEmpty()
            ? PrintLabelSheets(printer, options, next)
            : PrintLabelSheetsToPdf(printer.outputFileName(), printer.resolution(), options, next);
    const double mm = printed.mostDots * 25.4 / printer.resolution();
    status_->setText(tr("Printed %1 labels on %2 pages, %3 mm per module; %4 rows skipped.")
                         .arg(printed.labels)
                         .arg(printed.pages)
                         .arg(mm, 0, 'f', 2)
                         .arg(skipped));
}
