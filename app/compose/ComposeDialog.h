// "Compose…": a dialog with one page per kind of code (CodeFormats.h) that
// puts the composed text into the window's text field as a paste does (Ctrl+Z
// takes it back). It makes no picture: Enter or the button still does.
//
// Before OK it shows the text, its size in the locale's character set and the
// version of its code at level H (ComposedText.h), names each field the set
// cannot hold with the '?' it would become, and keeps OK disabled while the
// page lacks something or the text is too long for a code. The dialog lives
// as long as the window and keeps its pages, so it opens again on the last
// kind used.
#pragma once

#include <QDialog>
#include <QKeySequence>
#include <QString>
#include <memory>
#include <vector>

#include "CodeFormats.h"
#include "ComposedText.h"

class QLineEdit;
namespace Ui {
class TComposeDialog;
}

class TComposeDialog : public QDialog {
    Q_OBJECT

public:
    enum Kind { kWifi, kContact, kEmail, kSms, kPhone, kPlace, kEvent, kWeb };

    TComposeDialog(QWidget* window, QLineEdit* field);
    ~TComposeDialog() override;

    // The entry that opens it, with its mnemonic, and its window-wide key.
    static QString EntryText();
    static QKeySequence Shortcut();
    // Opens the dialog of `window` (made at the first call) over it, for `field`.
    static void Open(QWidget* window, QLineEdit* field);

    // The text the page composes now, and what the field would make of it.
    const ComposedCode& Composed() const { return composed_; }
    const ComposedTextCheck& Check() const { return check_; }

    void accept() override;

private:
    // Composes from the page shown and shows the outcome.
    void Update();
    // The page's text, and the fields it takes as typed.
    ComposedCode ComposePage(std::vector<NamedField>& typed) const;

    // The form; its controls are named as in ComposeDialog.ui (findChild).
    std::unique_ptr<Ui::TComposeDialog> ui_;
    QLineEdit* field_;
    ComposedCode composed_;
    ComposedTextCheck check_;
};
