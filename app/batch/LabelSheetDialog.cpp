/*
 * Asks how a list's labels are laid out and where they are printed, then words the outcome.
 * AskForLabels runs the layout dialog first and the print dialog second, and hands on a choice
 * only when both are accepted. In the layout dialog the widgets themselves hold the state: Load
 * fills them from the stored settings, Options reads them back, and accept stores them once
 * SheetProblem finds nothing wrong. A preset writes into the same widgets, and a later edit by
 * hand puts the preset box back to its first entry; filling_ tells the two apart.
 */
#include "LabelSheetDialog.h"

#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSettings>
#include <climits>

#include "PictureNames.h"
#include "ui_LabelSheetDialog.h"

namespace {

// A paper's place here is its index in the paper box and the number kept in the settings, so a new
// paper belongs at the end: put first, it would turn a stored 1 from Letter into A4.
constexpr QPageSize::PageSizeId kPapers[] = {QPageSize::A4, QPageSize::Letter, QPageSize::A5,
                                             QPageSize::Legal};

// Where the last settings are kept: ~/.config/qrbmp/qrbmp.conf on Linux.
std::unique_ptr<QSettings> Settings() {
    return std::make_unique<QSettings>(QStringLiteral("qrbmp"), QStringLiteral("qrbmp"));
}

}  // namespace

TLabelSheetDialog::TLabelSheetDialog(QWidget* parent, int pixelSize)
    : QDialog(parent), ui_(std::make_unique<Ui::TLabelSheetDialog>()), pixelSize_(pixelSize) {
    ui_->setupUi(this);
    // Entry 0 stands for no preset, so SheetPresets()[i] sits at entry i + 1.
    ui_->preset->addItem(tr("Of my own measurements"));
    for (const SheetPreset& preset : SheetPresets())
        ui_->preset->addItem(QCoreApplication::translate("LabelSheet", preset.name));
    for (const auto id : kPapers) ui_->paper->addItem(QPageSize::name(id));
    ui_->caption->addItems({tr("The text"), tr("The name, else the text")});
    // After the boxes have their entries, which the stored indexes need, and before the
    // connections, so that filling the fields does not run Edited.
    Load();

    // activated is emitted only for the user's own choice, so the index set by Load or Edited does
    // not run ChoosePreset.
    connect(ui_->preset, &QComboBox::activated, this, &TLabelSheetDialog::ChoosePreset);
    connect(ui_->buttons, &QDialogButtonBox::accepted, this, &TLabelSheetDialog::accept);
    connect(ui_->buttons, &QDialogButtonBox::rejected, this, &TLabelSheetDialog::reject);
    // The caption box is not among these: it changes nothing in the layout, so the preset stays
    // chosen.
    connect(ui_->paper, &QComboBox::currentIndexChanged, this, &TLabelSheetDialog::Edited);
    connect(ui_->byGrid, &QRadioButton::toggled, this, &TLabelSheetDialog::Edited);
    for (QSpinBox* const box : {ui_->columns, ui_->rows})
        connect(box, &QSpinBox::valueChanged, this, &TLabelSheetDialog::Edited);
    for (QDoubleSpinBox* const box : {ui_->labelWidth, ui_->labelHeight, ui_->pitchAcross,
                                      ui_->pitchDown, ui_->leftMargin, ui_->topMargin}) {
        connect(box, &QDoubleSpinBox::valueChanged, this, &TLabelSheetDialog::Edited);
    }
}

// Defined here, where Ui::TLabelSheetDialog is complete, as unique_ptr needs to delete it.
TLabelSheetDialog::~TLabelSheetDialog() = default;

SheetOptions TLabelSheetDialog::Options() const {
    SheetOptions options;
    // A box with nothing selected has index -1, taken as the first paper.
    options.paper = kPapers[std::max(ui_->paper->currentIndex(), 0)];
    options.leftMm = ui_->leftMargin->value();
    options.topMm = ui_->topMargin->value();
    options.columns = ui_->columns->value();
    options.rows = ui_->rows->value();
    // Leaving labelMm unset is what makes the sheet a grid; columns and rows are filled in either
    // way.
    if (ui_->bySize->isChecked()) {
        options.labelMm = QSizeF(ui_->labelWidth->value(), ui_->labelHeight->value());
        options.pitchMm = QSizeF(ui_->pitchAcross->value(), ui_->pitchDown->value());
    }
    options.pixelSize = pixelSize_;
    return options;
}

bool TLabelSheetDialog::ByName() const { return ui_->caption->currentIndex() == 1; }

void TLabelSheetDialog::accept() {
    const QString problem = SheetProblem(Options());
    // Set even when empty, which wipes the reason of an earlier try.
    ui_->problem->setText(problem);
    if (!problem.isEmpty()) return;
    Save();
    QDialog::accept();
}

void TLabelSheetDialog::ChoosePreset(int index) {
    if (index < 1) return;
    const SheetOptions& options = SheetPresets()[static_cast<std::size_t>(index - 1)].options;
    // The setters below emit their signals at once: without the flag, the first field they change
    // would run Edited and put the preset box back to entry 0.
    filling_ = true;
    // A preset's paper has to be in kPapers; for one that is not, find gives the end, index 4,
    // which no entry has.
    ui_->paper->setCurrentIndex(
        static_cast<int>(std::ranges::find(kPapers, options.paper) - std::begin(kPapers)));
    ui_->bySize->setChecked(true);
    // labelMm is read unchecked, so a preset has to give a label size, not a grid.
    ui_->labelWidth->setValue(options.labelMm->width());
    ui_->labelHeight->setValue(options.labelMm->height());
    ui_->pitchAcross->setValue(options.pitchMm.width());
    ui_->pitchDown->setValue(options.pitchMm.height());
    ui_->leftMargin->setValue(options.leftMm);
    ui_->topMargin->setValue(options.topMm);
    filling_ = false;
}

void TLabelSheetDialog::Edited() {
    if (!filling_) ui_->preset->setCurrentIndex(0);
    ui_->problem->clear();
}

void TLabelSheetDialog::Load() {
    const std::unique_ptr<QSettings> stored = Settings();
    QSettings& settings = *stored;
    settings.beginGroup(QStringLiteral("LabelSheets"));
    // A key not stored yet leaves the box at the form's own value; a number beyond the box's range
    // becomes its nearest limit.
    const auto number = [&](const char* key, auto* box) {
        if (const QVariant value = settings.value(QLatin1String(key)); value.isValid())
            box->setValue(value.toDouble());
    };
    // Clamped, as the stored number may not fit the list: a 7 gives index 3, Legal.
    ui_->paper->setCurrentIndex(std::clamp(settings.value(QStringLiteral("paper"), 0).toInt(), 0,
                                           static_cast<int>(std::size(kPapers)) - 1));
    ui_->bySize->setChecked(settings.value(QStringLiteral("labels"), false).toBool());
    number("columns", ui_->columns);
    number("rows", ui_->rows);
    number("width", ui_->labelWidth);
    number("height", ui_->labelHeight);
    number("pitchAcross", ui_->pitchAcross);
    number("pitchDown", ui_->pitchDown);
    number("left", ui_->leftMargin);
    number("top", ui_->topMargin);
    ui_->caption->setCurrentIndex(
        std::clamp(settings.value(QStringLiteral("caption"), 0).toInt(), 0, 1));
    // Only names the preset last in use: its measurements were stored with the other fields and
    // are already loaded. The clamp covers a list of presets that has become shorter.
    ui_->preset->setCurrentIndex(std::clamp(settings.value(QStringLiteral("sheet"), 0).toInt(), 0,
                                            ui_->preset->count() - 1));
}

void TLabelSheetDialog::Save() const {
    // The group and keys are those Load reads, so both change together. QSettings writes what is
    // pending when it is destroyed, at the end of this method.
    const std::unique_ptr<QSettings> stored = Settings();
    QSettings& settings = *stored;
    settings.beginGroup(QStringLiteral("LabelSheets"));
    settings.setValue(QStringLiteral("sheet"), ui_->preset->currentIndex());
    settings.setValue(QStringLiteral("paper"), ui_->paper->currentIndex());
    settings.setValue(QStringLiteral("labels"), ui_->bySize->isChecked());
    settings.setValue(QStringLiteral("columns"), ui_->columns->value());
    settings.setValue(QStringLiteral("rows"), ui_->rows->value());
    settings.setValue(QStringLiteral("width"), ui_->labelWidth->value());
    settings.setValue(QStringLiteral("height"), ui_->labelHeight->value());
    settings.setValue(QStringLiteral("pitchAcross"), ui_->pitchAcross->value());
    settings.setValue(QStringLiteral("pitchDown"), ui_->pitchDown->value());
    settings.setValue(QStringLiteral("left"), ui_->leftMargin->value());
    settings.setValue(QStringLiteral("top"), ui_->topMargin->value());
    settings.setValue(QStringLiteral("caption"), ui_->caption->currentIndex());
}

std::optional<LabelPrintChoice> AskForLabels(QWidget* parent, int pixelSize) {
    TLabelSheetDialog ask(parent, pixelSize);
    if (ask.exec() != QDialog::Accepted) return std::nullopt;
    LabelPrintChoice choice{.options = ask.Options(),
                            .byName = ask.ByName(),
                            .printer = std::make_shared<QPrinter>(QPrinter::HighResolution)};
    QPrinter& printer = *choice.printer;
    printer.setDocName(QStringLiteral("qr-labels.pdf"));
    // Set before the print dialog opens on this printer, so that it starts from the sheet's paper.
    printer.setPageSize(QPageSize(choice.options.paper));
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        PrintToPdf(printer, QDir(DocumentsFolder()).filePath(QStringLiteral("qr-labels.pdf")));
    QPrintDialog where(&printer, parent);
    where.setWindowTitle(TLabelSheetDialog::tr("Print Label Sheets"));
    if (where.exec() != QDialog::Accepted) return std::nullopt;
    return choice;
}

QString PrintedLabelsText(const PrintedLabels& printed, int dpi) {
    const PrintedSheets& sheets = printed.sheets;
    if (sheets.cancelled) return TLabelSheetDialog::tr("Cancelled: no labels were printed.");
    // tr takes the number for %n as an int, so a larger count is shown as INT_MAX.
    const int skipped = static_cast<int>(std::min<std::uint64_t>(printed.skipped, INT_MAX));
    // One arg call with all four texts fills the places in a single pass, so a % inside one of
    // them is not taken for a place. For the module size, 10 dots at 300 dpi are 10 * 25.4 / 300 =
    // 0.85 mm.
    return TLabelSheetDialog::tr("%1 %2, at %3 mm a module or more; %4.")
        .arg(TLabelSheetDialog::tr("Printed %n label(s)", nullptr, sheets.codes),
             TLabelSheetDialog::tr("on %n page(s)", nullptr, sheets.pages),
             QString::number(sheets.fewestDots * 25.4 / dpi, 'f', 2),
             TLabelSheetDialog::tr("%n row(s) skipped", nullptr, skipped));
}
