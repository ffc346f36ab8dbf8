#include "ComboBox.h"

#include <QKeyEvent>
#include <QLineEdit>

TComboBox::TComboBox(QWidget* Parent) : QComboBox(Parent) {
    // Editable through a text field handed in rather than setEditable(true),
    // which would also build the drop-down list (its view and container) at
    // once: Qt builds it the first time the list is shown, as it is.
    setLineEdit(new QLineEdit(this));
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);  // completion is done here, the way the list selection needs it

    // Qt matches the text to an item by itself when editing finishes (focus
    // leaving, Return) and reports that as a choice from the list; only
    // choices and edits count as changes here.
    disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
    connect(this, &QComboBox::activated, this, [this](int) { DoEvent(OnChange, this); });
    // Edits the key handling below does not see: Delete, paste, cut, undo.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (editing_) return;
        Deselect();
        DoEvent(OnChange, this);
    });
}

void TComboBox::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool plain =
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (event->key() == Qt::Key_Backspace && plain) {
        Backspace();
    } else if (plain && !text.isEmpty() && text.at(0) >= QChar(' ') && text.at(0) != QChar(0x7F)) {
        TypeCharacter(text);
    } else {
        QComboBox::keyPressEvent(event);
    }
}

void TComboBox::TypeCharacter(const QString& character) {
    QLineEdit* const field = lineEdit();
    const int start = field->hasSelectedText() ? field->selectionStart() : field->cursorPosition();
    const int replaced =
        field->hasSelectedText() ? static_cast<int>(field->selectedText().size()) : 0;
    const QString typed = field->text().replace(start, replaced, character);
    const int cursor = start + static_cast<int>(character.size());

    int match = -1;
    for (int i = 0; i < count() && match < 0; ++i) {
        if (itemText(i).startsWith(typed, Qt::CaseInsensitive)) match = i;
    }

    editing_ = true;
    const int before = currentIndex();
    if (match >= 0) {
        setCurrentIndex(match);
        const QString item = itemText(match);
        field->setText(item);
        field->setSelection(static_cast<int>(item.size()), cursor - static_cast<int>(item.size()));
    } else {
        setCurrentIndex(-1);
        field->setText(typed);
        field->setCursorPosition(cursor);
    }
    editing_ = false;
    if (match < 0 || currentIndex() != before) DoEvent(OnChange, this);
}

void TComboBox::Backspace() {
    if (currentText().isEmpty()) return;
    editing_ = true;
    lineEdit()->backspace();
    Deselect();
    editing_ = false;
    DoEvent(OnChange, this);
}

void TComboBox::Deselect() {
    QLineEdit* const field = lineEdit();
    const QString text = field->text();
    const int cursor = field->cursorPosition();
    const bool wasEditing = editing_;
    editing_ = true;
    setCurrentIndex(-1);  // clears the text of an editable combo box
    field->setText(text);
    field->setCursorPosition(cursor);
    editing_ = wasEditing;
}
