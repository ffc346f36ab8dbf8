// The window's controls: TImage shows a picture; TPanel holds other controls;
// TEdit is a one-line text field; TButton a push button.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QRegion>
#include <QWidget>

#include "Events.h"
#include "Graphics.h"

class QPainter;

using UnicodeString = QString;

// Draws its picture at the picture's own size from the top-left corner,
// clipped by the control, never scaled; the rest of the control, and all of it
// while there is no picture, in clBtnFace, whatever the desktop's theme.
// A picture made of square blocks of PixelBlock pixels (a QR Code's modules)
// is drawn, at a device-pixel ratio that is not whole (a scale of 1.5, say),
// with the same whole number of device pixels for every block: the most
// that keeps it no larger than PixelBlock times the ratio, at least one.
//
// A tab stop (reached by Tab, not by a click, so that a click on the picture
// leaves the focus where Enter makes a picture). With the focus it shows a
// frame of kFocusFrameWidth pixels in the highlight colour just outside the
// control, where its parent leaves a margin, so that the control's own
// pixels stay as they are; the Menu key and Shift+F10 ask for its context
// menu (a QContextMenuEvent, reason Keyboard).
class TImage : public QWidget {
public:
    explicit TImage(QWidget* Parent = nullptr);

    static constexpr int kFocusFrameWidth = 2;

    TPicture* Picture() { return &picture_; }
    // The side of the picture's square blocks in pixels; 0 (the default) for
    // a picture of no blocks, always drawn pixel for pixel.
    int PixelBlock() const { return pixelBlock_; }
    void SetPixelBlock(int Block) { pixelBlock_ = Block; }
    // Paints at once, not at the next turn of the event loop, what the picture
    // covers and what earlier pictures left on screen: the rest of the control
    // shows the background already. Does nothing while the control is hidden.
    void Repaint();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Puts the focus frame around the control, where it is now.
    void PlaceFocusFrame();

    QWidget* focusFrame_ = nullptr;  // a child of the parent; made at the first focus

    // The rectangle the picture takes when drawn at `ratio` device pixels a
    // pixel, from the top-left corner; empty without one.
    QRect PictureRect(qreal ratio);
    // The device pixels a block takes at `ratio`, when the picture is drawn
    // block by block there; 0 when it is drawn pixel for pixel.
    int DevicePixelsPerBlock(qreal ratio);

    int pixelBlock_ = 0;

    TPicture picture_{this};
    // Expands the picture within `region` straight into the image `painter`
    // draws on; false, having drawn nothing, where it cannot.
    bool DrawOnDevice(QPainter& painter, const QRegion& region);

    QImage shown_;             // the part of the picture last painted, kept for its memory
    QRegion pictureOnScreen_;  // where pictures were painted and not painted over since
};

// A plain strip without bevel that lays out the controls inside it.
class TPanel : public QWidget {
public:
    explicit TPanel(QWidget* Parent = nullptr) : QWidget(Parent) {}
};

class TEdit : public QLineEdit {
public:
    explicit TEdit(QWidget* Parent = nullptr) : QLineEdit(Parent) {}

    UnicodeString Text() const { return text(); }
    void SetText(const UnicodeString& Text) { setText(Text); }

    // Fired for each character key before the field takes it, with the
    // character (13 for Enter, 8 for Backspace, 27 for Escape). A handler that
    // sets it to 0 keeps the key from the field.
    TKeyPressEvent OnKeyPress;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A button of a fixed size (the same minimum and maximum, as a form resource
// gives it) hints that size to the layout without measuring its caption:
// the caption is shaped when it is first painted, not before the window is
// mapped (with a fallback font, as for Hangul, that is the costlier part).
class TButton : public QPushButton {
public:
    explicit TButton(QWidget* Parent = nullptr);

    TNotifyEvent OnClick;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
