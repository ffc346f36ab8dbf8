#include "Controls.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// A ring around a control, drawn in its parent: only the ring is part of the
// widget (its mask), so the control inside it and what lies under it are
// left alone, and it lets the mouse through.
class FocusFrame : public QWidget {
public:
    explicit FocusFrame(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    void Surround(const QRect& control, int width) {
        const QRect outer = control.adjusted(-width, -width, width, width);
        setGeometry(outer);
        const QRect inner(width, width, control.width(), control.height());
        setMask(QRegion(rect()) - QRegion(inner));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter(this).fillRect(event->rect(), palette().color(QPalette::Highlight));
    }
};

}  // namespace

TImage::TImage(QWidget* Parent) : QWidget(Parent) {
    // The picture never makes the window grow; the control takes the room it is given.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // paintEvent covers every pixel, so what lies beneath need not be drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::TabFocus);
}

void TImage::keyPressEvent(QKeyEvent* event) {
    const bool menuKey = event->key() == Qt::Key_Menu ||
                         (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    if (!menuKey) return QWidget::keyPressEvent(event);
    const QPoint at(std::min(width(), 16), std::min(height(), 16));
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, mapToGlobal(at), event->modifiers());
    QCoreApplication::sendEvent(this, &menu);
}

void TImage::PlaceFocusFrame() {
    if (focusFrame_ != nullptr)
        static_cast<FocusFrame*>(focusFrame_)->Surround(geometry(), kFocusFrameWidth);
}

void TImage::focusInEvent(QFocusEvent* event) {
    if (focusFrame_ == nullptr && parentWidget() != nullptr)
        focusFrame_ = new FocusFrame(parentWidget());
    PlaceFocusFrame();
    if (focusFrame_ != nullptr) focusFrame_->show();
    QWidget::focusInEvent(event);
}

void TImage::focusOutEvent(QFocusEvent* event) {
    if (focusFrame_ != nullptr) focusFrame_->hide();
    QWidget::focusOutEvent(event);
}

void TImage::moveEvent(QMoveEvent* event) {
    PlaceFocusFrame();
    QWidget::moveEvent(event);
}

void TImage::resizeEvent(QResizeEvent* event) {
    PlaceFocusFrame();
    QWidget::resizeEvent(event);
}

int TImage::DevicePixelsPerBlock(qreal ratio) {
    if (picture_.Empty() || pixelBlock_ <= 0 || ratio == std::floor(ratio)) return 0;
    const TBitmap& bitmap = *picture_.Bitmap();
    if (bitmap.Width() % pixelBlock_ != 0 || bitmap.Height() % pixelBlock_ != 0) return 0;
    // A hair under the product, so that 2 x 1.5 gives 3 and not 2.
    return std::max(1, static_cast<int>(std::floor(pixelBlock_ * ratio + 1e-9)));
}

QRect TImage::PictureRect(qreal ratio) {
    if (picture_.Empty()) return {};
    const TBitmap& bitmap = *picture_.Bitmap();
    const int perBlock = DevicePixelsPerBlock(ratio);
    if (perBlock == 0) return {0, 0, bitmap.Width(), bitmap.Height()};
    const auto side = [&](int pixels) {
        return static_cast<int>(std::ceil(pixels / pixelBlock_ * perBlock / ratio));
    };
    return {0, 0, side(bitmap.Width()), side(bitmap.Height())};
}

void TImage::Repaint() { repaint(pictureOnScreen_ | PictureRect(devicePixelRatioF())); }

void TImage::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // The device pixels a pixel takes, whatever the device (the window's
    // backing store, or an image the control is rendered into).
    const qreal ratio = painter.deviceTransform().m11();
    const QRect shown = PictureRect(ratio) & event->rect();
    pictureOnScreen_ = (pictureOnScreen_ - event->region()) | (event->region() & shown);
    const int perBlock = DevicePixelsPerBlock(ratio);
    // The picture's last row and column of pixels may be covered only in
    // part: the background goes beneath it, all of it.
    painter.setClipRegion(perBlock == 0 ? event->region() - shown : event->region());
    painter.fillRect(event->rect(), QColor(clBtnFace));
    if (shown.isEmpty()) return;
    if (perBlock == 0 && DrawOnDevice(painter, event->region() & shown)) return;
    painter.setClipping(false);
    if (perBlock == 0) {
        picture_.Bitmap()->CopyRgb32(shown, shown_);
        painter.drawImage(shown.topLeft(), shown_);
        return;
    }
    // Every pixel of the picture taken to the same whole number of device
    // pixels and drawn as device pixels: nearest-neighbour scaling to a whole
    // multiple of the blocks keeps each block's pixels together.
    const TBitmap& bitmap = *picture_.Bitmap();
    picture_.Bitmap()->CopyRgb32(QRect(0, 0, bitmap.Width(), bitmap.Height()), shown_);
    QImage device = shown_.scaled(bitmap.Width() / pixelBlock_ * perBlock,
                                  bitmap.Height() / pixelBlock_ * perBlock, Qt::IgnoreAspectRatio,
                                  Qt::FastTransformation);
    device.setDevicePixelRatio(ratio);
    painter.setClipRect(shown);
    painter.drawImage(QPointF(0, 0), device);
}

bool TImage::DrawOnDevice(QPainter& painter, const QRegion& region) {
    // The backing store (or the pixmap of a grab) a raster engine draws into,
    // when this control's pixels map onto its pixels one to one.
    QPaintEngine* const engine = painter.paintEngine();
    QPaintDevice* const device = engine != nullptr ? engine->paintDevice() : nullptr;
    const QTransform toDevice = painter.deviceTransform();
    if (device == nullptr || device->devType() != QInternal::Image ||
        toDevice.type() > QTransform::TxTranslate || device->devicePixelRatio() != 1) {
        return false;
    }
    auto& target = *static_cast<QImage*>(device);
    const QPoint offset(qRound(toDevice.dx()), qRound(toDevice.dy()));
    const TBitmap& bitmap = *picture_.Bitmap();
    // A part that does not fit leaves the whole region to the caller's way.
    for (const QRect& part : region) {
        if (!bitmap.DrawRgb32(part, target, part.topLeft() + offset)) return false;
    }
    return true;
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
