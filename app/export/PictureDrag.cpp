/*
 * Writes the BMP to a file first, then puts its path and the picture's formats into one data
 * object, which the drag owns and offers.
 */
#include "PictureDrag.h"

#include <QDrag>
#include <QPixmap>
#include <cstdint>
#include <span>

#include "DragFiles.h"
#include "PictureCopy.h"
#include "PictureNames.h"

namespace {

constexpr int kDragPictureSide = 64;

}  // namespace

std::unique_ptr<QMimeData> DragData(const PictureRecord& picture, TDragFiles& files) {
    const QByteArray bmp = PictureFile(picture, PictureType::Bmp, false);
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(bmp.constData()),
                          static_cast<std::size_t>(bmp.size()));
    return PictureMimeData(
        picture, false,
        files.Write(PictureFileName(picture.text, PictureType::Bmp.Extension()), bytes));
}

void DragPicture(QObject* source, const PictureRecord& picture, TDragFiles& files) {
    auto* const drag = new QDrag(source);
    drag->setMimeData(DragData(picture, files).release());
    drag->setPixmap(
        QPixmap::fromImage(PictureImage(picture.modules, picture.pixelSize, QuietZone(false)))
            .scaled(kDragPictureSide, kDragPictureSide, Qt::KeepAspectRatio));
    // Blocks in an event loop of its own until the drag ends; with CopyAction alone offered, a
    // target cannot ask for a move.
    drag->exec(Qt::CopyAction);
}
