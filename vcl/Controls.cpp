#include "Controls.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>

TImage::TImage(QWidget* Parent) : QWidget(Parent) {
    // The picture never makes the window grow; the control takes the room it is given.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // paintEvent covers every pixel, so what lies beneath need not be drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect TImage::PictureRect() {
    if (picture_.Empty()) return {};
    const TBitmap& bitmap = *picture_.Bitmap();
    return {0, 0, bitmap.Width(), bitmap.Height()};
}

void TImage::Repaint() { repaint(pictureOnScreen_ | PictureRect()); }

void TImage::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect shown = PictureRect() & event->rect();
    pictureOnScreen_ = (pictureOnScreen_ - event->region()) | (event->region() & shown);
    painter.setClipRegion(event->region() - shown);
    painter.fillRect(event->rect(), QColor(clBtnFace));
    if (shown.isEmpty()) return;
    painter.setClipping(false);
    picture_.Bitmap()->CopyRgb32(shown, shown_);
    painter.drawImage(shown.topLeft(), shown_);
}

namespace {

// The character a key press types, as the field would take it; 0 for keys
// that type none (arrows, function keys, modifiers).
WideChar KeyCharacter(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Escape:
            return 27;
        default:
            break;
    }
    const QString text = event.text();
    return text.isEmpty() || text.at(0) < QChar(' ') ? 0 : text.at(0).unicode();
}

}  // namespace

void TEdit::keyPressEvent(QKeyEvent* event) {
    WideChar key = KeyCharacter(*event);
    if (key != 0) {
        DoEvent(OnKeyPress, this, key);
        if (key == 0) return;
    }
    QLineEdit::keyPressEvent(event);
}

TButton::TButton(QWidget* Parent) : QPushButton(Parent) {
    connect(this, &QPushButton::clicked, this, [this] { DoEvent(OnClick, this); });
}

QSize TButton::sizeHint() const {
    return minimumSize() == maximumSize() ? minimumSize() : QPushButton::sizeHint();
}

QSize TButton::minimumSizeHint() const {
    return minimumSize() == maximumSize() ? minimumSize() : QPushButton::minimumSizeHint();
}
