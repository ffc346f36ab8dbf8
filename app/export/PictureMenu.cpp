/*
 * Turns input on the picture control into copies, saves, prints and drags of one stored record.
 * SetPicture replaces that record and enables or disables the actions by it. An action takes the
 * same path from the menu as from its shortcut: a check of the record, then one of the entry
 * methods. Context menu requests and drags arrive through an event filter on the control instead,
 * and go by the image the control shows.
 */
#include "PictureMenu.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

#include "Controls.h"
#include "Notice.h"
#include "PictureCopy.h"
#include "PictureDrag.h"
#include "PictureSave.h"
#include "PrintPlugin.h"

TPictureMenu::TPictureMenu(QWidget* window, TImage* image)
    : QObject(window), window_(window), image_(image) {
    AddEntry(tr("Copy &Picture"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
             &TPictureMenu::CopyPicture);
    AddEntry(tr("Copy Picture with &Quiet Zone"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Q),
             &TPictureMenu::CopyPictureWithQuietZone);
    AddEntry(tr("Copy &Text"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T),
             &TPictureMenu::CopyText);
    AddEntry(tr("&Save Picture As…"), QKeySequence(Qt::CTRL | Qt::Key_S),
             &TPictureMenu::SavePicture);
    AddEntry(tr("Sa&ve Picture with Quiet Zone As…"),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
             &TPictureMenu::SavePictureWithQuietZone);
    AddEntry(tr("P&rint…"), QKeySequence(Qt::CTRL | Qt::Key_P), &TPictureMenu::Print);
    // No picture has been set yet, so this disables the entries made above.
    UpdateEntries();
    image_->installEventFilter(this);

    // Ctrl+C with the picture in focus copies it, as Copy Picture does.
    auto* const copy = new QAction(this);
    copy->setShortcut(QKeySequence::Copy);
    // Works only while image_ itself has the focus, so the same key in a text field stays with
    // that field.
    copy->setShortcutContext(Qt::WidgetShortcut);
    image_->addAction(copy);
    connect(copy, &QAction::triggered, this, [this] {
        // This action is not in entries_, so UpdateEntries never disables it, and this check alone
        // keeps CopyPicture from an empty picture_.
        if (picture_) Fenced([&] { CopyPicture(); });
    });
}

void TPictureMenu::SetPicture(const PictureRecord* picture) {
    if (picture != nullptr) {
        picture_ = *picture;
    } else {
        picture_.reset();
    }
    UpdateEntries();
}

void TPictureMenu::AddEntry(const QString& text, const QKeySequence& shortcut,
                            void (TPictureMenu::*entry)()) {
    auto* const action = new QAction(text, this);
    entries_.push_back(action);
    connect(action, &QAction::triggered, this, [this, entry] {
        if (picture_) Fenced([&] { (this->*entry)(); });
    });
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        window_->addAction(action);  // so that the shortcut works with the menu closed
    }
}

void TPictureMenu::AddEntryWithoutPicture(const QString& text, const QKeySequence& shortcut,
                                          std::function<void()> run) {
    auto* const action = new QAction(text, this);
    others_.push_back(action);
    connect(action, &QAction::triggered, this, [run = std::move(run)] { Fenced(run); });
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    window_->addAction(action);
    // Menu() reads others_ once, when it builds the menu; an entry added after that has to join
    // the menu here.
    if (menu_ != nullptr) menu_->addAction(action);
}

QMenu* TPictureMenu::Menu() {
    // Made when first asked for, not with the window: a menu is a widget, and
    // making one would hold up the window's first appearance.
    if (menu_ == nullptr) {
        menu_ = new QMenu(image_);
        for (QAction* const entry : entries_) menu_->addAction(entry);
        if (!others_.empty()) menu_->addSeparator();
        for (QAction* const entry : others_) menu_->addAction(entry);
    }
    return menu_;
}

// The menu and the window share these action objects, so one disabled here is greyed in the menu
// and its shortcut stops as well.
void TPictureMenu::UpdateEntries() {
    for (QAction* const action : entries_) action->setEnabled(picture_.has_value());
}

// Measured from the control's top left corner: an image 100 pixels wide covers x from 0 to 99. It
// asks the control and not picture_, so there can be an image to point at with no record to work
// on.
QRect TPictureMenu::PictureRect() const {
    TPicture& shown = *image_->Picture();
    return shown.Empty() ? QRect() : shown.Bitmap()->Image().rect();
}

bool TPictureMenu::OnPicture(const QPoint& point) const { return PictureRect().contains(point); }

// Needs picture_ to be set, which both callers check. The leading :: picks the free function; the
// notice comes after it, so a copy that throws announces nothing.
void TPictureMenu::CopyPicture() {
    ::CopyPicture(*picture_, false);
    Copied(tr("Picture copied"));
}

void TPictureMenu::CopyPictureWithQuietZone() {
    ::CopyPicture(*picture_, true);
    Copied(tr("Picture with quiet zone copied"));
}

void TPictureMenu::CopyText() {
    ::CopyText(*picture_);
    Copied(tr("Text copied"));
}

void TPictureMenu::Copied(const QString& what) { ShowNotice(image_, what); }

void TPictureMenu::SavePicture() {
    ::SavePicture(window_, tr("Save Picture As"), *picture_, false);
}

void TPictureMenu::SavePictureWithQuietZone() {
    ::SavePicture(window_, tr("Save Picture with Quiet Zone As"), *picture_, true);
}

void TPictureMenu::Print() { AskAndPrintPicture(window_, *picture_); }

bool TPictureMenu::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ContextMenu: {
            const auto* const menuEvent = static_cast<QContextMenuEvent*>(event);
            if (menuEvent->reason() == QContextMenuEvent::Keyboard) {
                // From the keys, wherever the pointer is: at the picture's
                // visible part, once.
                const QRect shown = PictureRect() & image_->rect();
                if (shown.isEmpty()) return false;
                if (!Menu()->isVisible()) Menu()->popup(image_->mapToGlobal(shown.center()));
                return true;
            }
            if (!OnPicture(menuEvent->pos())) return false;
            Menu()->popup(menuEvent->globalPos());
            return true;
        }
        case QEvent::MouseButtonPress: {
            const auto* const mouse = static_cast<QMouseEvent*>(event);
            const bool dragFrom =
                mouse->button() == Qt::LeftButton && OnPicture(mouse->position().toPoint());
            // A press with another button or beside the picture clears an earlier start point. The
            // event is passed on, so the control still gets its press.
            pressedAt_ = dragFrom ? std::optional(mouse->position().toPoint()) : std::nullopt;
            return false;
        }
        case QEvent::MouseMove: {
            const auto* const mouse = static_cast<QMouseEvent*>(event);
            // With a start distance of 10, a move of 6 across and 3 down starts nothing yet; 6 and
            // 4 starts the drag.
            if (!pressedAt_ || !(mouse->buttons() & Qt::LeftButton) ||
                (mouse->position().toPoint() - *pressedAt_).manhattanLength() <
                    QApplication::startDragDistance()) {
                return false;
            }
            // Cleared before the drag runs, so one press starts one drag at most, even if moves
            // arrive during its event loop.
            pressedAt_.reset();
            if (!picture_) return false;
            // The drag runs an event loop of its own: it works on a copy.
            const PictureRecord picture = *picture_;
            Fenced([&] { DragPicture(watched, picture, dragFiles_); });
            return true;
        }
        default:
            return false;
    }
}
