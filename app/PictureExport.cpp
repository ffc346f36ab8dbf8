#include "PictureExport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <algorithm>
#include <cstring>

#include "Bmp.h"
#include "Main.h"
#include "OutputFile.h"

namespace {

constexpr int kQuietZoneModules = 4;
// The top-left finder pattern starts every QR Code's top row with 7 dark modules.
constexpr int kFinderModules = 7;

QByteArray Bytes(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())};
}

}  // namespace

std::unique_ptr<QMimeData> PictureMimeData(std::span<const std::uint8_t> bmp, const QImage& image,
                                           const QString& file) {
    auto data = std::make_unique<QMimeData>();
    data->setImageData(image);
    data->setData("image/bmp", Bytes(bmp));
    if (!file.isEmpty()) data->setUrls({QUrl::fromLocalFile(file)});
    return data;
}

QImage WithQuietZone(const QImage& symbol, int pixelSize) {
    const int margin = kQuietZoneModules * pixelSize;
    QImage framed(symbol.width() + 2 * margin, symbol.height() + 2 * margin, QImage::Format_BGR888);
    framed.fill(Qt::white);
    QPainter(&framed).drawImage(margin, margin, symbol);
    return framed;
}

std::vector<std::uint8_t> TopDown24BitBmp(const QImage& image) {
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    const std::size_t pixelRow = 3 * static_cast<std::size_t>(bgr.width());
    const std::size_t rowBytes = (pixelRow + 3) / 4 * 4;
    const std::size_t pixelBytes = rowBytes * static_cast<std::size_t>(bgr.height());
    const BmpHeaders headers =
        TopDown24BitHeaders(bgr.width(), static_cast<std::uint32_t>(pixelBytes));
    std::vector<std::uint8_t> file(kBmpHeadersSize + pixelBytes, 0xFF);
    std::memcpy(file.data(), &headers, sizeof headers);
    for (int y = 0; y < bgr.height(); ++y) {
        std::memcpy(file.data() + kBmpHeadersSize + rowBytes * static_cast<std::size_t>(y),
                    bgr.constScanLine(y), pixelRow);
    }
    return file;
}

TPictureExport::TPictureExport(TForm1* form)
    : QObject(form), form_(form), menu_(new QMenu(form->Image1)) {
    QAction* const copyPicture =
        menu_->addAction("Copy Picture", this, &TPictureExport::CopyPicture);
    copyPicture->setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
    copyPicture->setShortcutContext(Qt::WindowShortcut);
    form->addAction(copyPicture);  // so that the shortcut works with the menu closed
    menu_->addAction("Copy Picture with Quiet Zone", this,
                     &TPictureExport::CopyPictureWithQuietZone);
    menu_->addAction("Copy Text", this, &TPictureExport::CopyText);

    form->Image1->Picture()->OnChange = {this, &TPictureExport::PictureChanged};
    form->Image1->installEventFilter(this);
}

void TPictureExport::PictureChanged(TObject* /*Sender*/) { text_ = form_->Edit1->Text(); }

std::span<const std::uint8_t> TPictureExport::Bmp() const {
    const TMemoryStream* const stream = form_->LastBmp();
    if (stream == nullptr) return {};
    return {stream->Memory(), static_cast<std::size_t>(stream->Size())};
}

const QImage& TPictureExport::Image() const { return form_->Image1->Picture()->Bitmap()->Image(); }

bool TPictureExport::HasPicture() const {
    // A picture of size 0 leaves its bare headers in the stream and the old image shown.
    return !form_->Image1->Picture()->Empty() && Bmp().size() > kBmpHeadersSize;
}

bool TPictureExport::OnPicture(const QPoint& point) const {
    return !form_->Image1->Picture()->Empty() && Image().rect().contains(point);
}

int TPictureExport::PixelSize() const {
    const QImage& image = Image();
    int dark = 0;
    while (dark < image.width() && qGray(image.pixel(dark, 0)) < 128) ++dark;
    return std::max(dark / kFinderModules, 1);
}

void TPictureExport::CopyPicture() {
    if (!HasPicture()) return;
    QApplication::clipboard()->setMimeData(PictureMimeData(Bmp(), Image()).release());
}

void TPictureExport::CopyPictureWithQuietZone() {
    if (!HasPicture()) return;
    const QImage framed = WithQuietZone(Image(), PixelSize());
    QApplication::clipboard()->setMimeData(
        PictureMimeData(TopDown24BitBmp(framed), framed).release());
}

void TPictureExport::CopyText() {
    if (!HasPicture()) return;
    QApplication::clipboard()->setText(text_);
}

bool TPictureExport::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ContextMenu: {
            const auto* const menuEvent = static_cast<QContextMenuEvent*>(event);
            if (!OnPicture(menuEvent->pos())) return false;
            for (QAction* const action : menu_->actions()) action->setEnabled(HasPicture());
            menu_->popup(menuEvent->globalPos());
            return true;
        }
        case QEvent::MouseButtonPress: {
            const auto* const mouse = static_cast<QMouseEvent*>(event);
            const bool dragFrom =
                mouse->button() == Qt::LeftButton && OnPicture(mouse->position().toPoint());
            pressedAt_ = dragFrom ? std::optional(mouse->position().toPoint()) : std::nullopt;
            return false;
        }
        case QEvent::MouseMove: {
            const auto* const mouse = static_cast<QMouseEvent*>(event);
            if (!pressedAt_ || !(mouse->buttons() & Qt::LeftButton) ||
                (mouse->position().toPoint() - *pressedAt_).manhattanLength() <
                    QApplication::startDragDistance()) {
                return false;
            }
            pressedAt_.reset();
            if (!HasPicture()) return false;
            auto* const drag = new QDrag(watched);
            drag->setMimeData(
                PictureMimeData(Bmp(), Image(), QString::fromStdString(NativePath(kOutputPath)))
                    .release());
            drag->setPixmap(QPixmap::fromImage(Image()).scaled(64, 64, Qt::KeepAspectRatio));
            drag->exec(Qt::CopyAction);
            return true;
        }
        default:
            return false;
    }
}
