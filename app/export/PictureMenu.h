// Getting the picture out of the window: a context menu on the picture
// ("Copy Picture", "Copy Picture with Quiet Zone", "Copy Text", "Save Picture
// As…", "Save Picture with Quiet Zone As…", "Print…"), each entry with a
// mnemonic and a window-wide shortcut (Ctrl+Shift+C, Ctrl+Shift+Q,
// Ctrl+Shift+T, Ctrl+S, Ctrl+Shift+S, Ctrl+P: none of them a key the edit box
// or the size box uses), and dragging the picture into other programs. With
// the picture in focus, the Menu key and Shift+F10 open the menu at the
// picture and Ctrl+C copies it. Each copy says so in a notice by the picture.
// Copying, dragging, saving and printing live in PictureCopy, PictureDrag,
// PictureSave and PicturePrint.
//
// It works on the record the window hands it after each request, the picture
// shown or none. It makes no picture and never writes the output file; it
// writes only the files the user names.
#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "DragFiles.h"
#include "Picture.h"

class QAction;
class QMenu;
class QWidget;
class TImage;

class TPictureMenu : public QObject {
    Q_OBJECT

public:
    // Adds the menu and dragging to `image`, and the shortcuts to `window`,
    // which owns the result.
    TPictureMenu(QWidget* window, TImage* image);

    // The picture shown, copied, or none (null): the entries work on it.
    void SetPicture(const PictureRecord* picture);

    // Adds an entry after the others, apart from them, that needs no picture:
    // `run` inside the event fence, with a window-wide shortcut.
    void AddEntryWithoutPicture(const QString& text, const QKeySequence& shortcut,
                                std::function<void()> run);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Adds an entry to the menu. Triggered with a picture there, it runs
    // `entry` inside the event fence; without one, it does nothing. One with a
    // shortcut gets it across the whole window.
    void AddEntry(const QString& text, const QKeySequence& shortcut, void (TPictureMenu::*entry)());
    // The picture's menu, holding the entries.
    QMenu* Menu();
    // Enables the entries while there is a picture, disables them otherwise.
    void UpdateEntries();

    // The entries; each needs a picture.
    void CopyPicture();
    void CopyPictureWithQuietZone();
    void CopyText();
    void SavePicture();
    void SavePictureWithQuietZone();
    void Print();
    // Says near the picture that `what` is on the clipboard now.
    void Copied(const QString& what);

    // Where the image control shows its image, in the control; empty without one.
    QRect PictureRect() const;
    // Whether `point` of the image control lies on the image it shows.
    bool OnPicture(const QPoint& point) const;

    QWidget* window_;
    TImage* image_;
    std::optional<PictureRecord> picture_;  // the picture shown; none after a picture of size 0
    std::vector<QAction*> entries_;         // the menu's entries, in order
    std::vector<QAction*> others_;          // and those that need no picture, after them
    QMenu* menu_ = nullptr;                 // made at its first opening
    std::optional<QPoint> pressedAt_;       // where a drag may start
    TDragFiles dragFiles_;                  // the files drags carry
};
