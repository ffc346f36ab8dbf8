// "Label Sheets": how the labels of a list are laid out (LabelSheet.h): the
// paper, a grid of columns × rows or labels of a size with their pitch, the
// margins, a few sheets sold ready cut, and what goes under each code. It
// starts as it was last accepted (QSettings) and refuses, with the reason,
// what lays out no label.
#pragma once

#include <QDialog>
#include <memory>
#include <optional>

#include "LabelSheet.h"

namespace Ui {
class TLabelSheetDialog;
}
class QPrinter;

class TLabelSheetDialog : public QDialog {
    Q_OBJECT

public:
    // Codes at `pixelSize` pixels per module of the screen.
    TLabelSheetDialog(QWidget* parent, int pixelSize);
    ~TLabelSheetDialog() override;

    SheetOptions Options() const;
    // Whether the caption is the row's name where it has one, else its text.
    bool ByName() const;

    // Closes with the options when they lay out labels, and remembers them;
    // else says why and stays open.
    void accept() override;

private:
    void ChoosePreset(int index);
    void Edited();
    void Load();
    void Save() const;

    std::unique_ptr<Ui::TLabelSheetDialog> ui_;
    int pixelSize_;
    bool filling_ = false;  // while a preset fills the fields
};

// What the user chose for printing labels.
struct LabelPrintChoice {
    SheetOptions options;
    bool byName = false;  // TLabelSheetDialog::ByName
    // Made in the print module, which also holds what ends it.
    std::shared_ptr<QPrinter> printer;
};

// Asks with TLabelSheetDialog, then with the print dialog where the labels go
// (with no printer installed, the PDF file qr-labels.pdf in Documents, else
// home); none when either is cancelled.
std::optional<LabelPrintChoice> AskForLabels(QWidget* parent, int pixelSize);

// What was printed, for the user: "Printed 2 labels on 1 page, at 0.87 mm a
// module or more; 1 row skipped." (the smallest module printed), or that
// printing was cancelled.
QString PrintedLabelsText(const PrintedLabels& printed, int dpi);
