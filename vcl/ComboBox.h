// TComboBox: a drop-down list with an editable text field that completes what
// is typed from the list.
#pragma once

#include <QComboBox>

#include "Controls.h"
#include "Events.h"

// Typing a character that makes the text the beginning of an item (the first
// such item, letters compared without regard to case) selects that item and
// completes the text, the completed part selected. Typing a character that
// begins no item, Backspace, or any other edit leaves no item selected
// (ItemIndex -1). Typed text never becomes an item.
class TComboBox : public QComboBox {
public:
    explicit TComboBox(QWidget* Parent = nullptr);

    // The selected item, -1 for none.
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int Index) { setCurrentIndex(Index); }
    UnicodeString Text() const { return currentText(); }

    // Fired when the selection moves to another item through the list or the
    // arrow keys; and on every edit of the text that does not complete to the
    // selected item: Backspace always fires it, and so does a typed character
    // unless it completes to the item already selected.
    TNotifyEvent OnChange;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void TypeCharacter(const QString& character);
    void Backspace();
    // Selects no item while keeping the text as it stands.
    void Deselect();

    bool editing_ = false;  // set while the control itself changes the text
};
