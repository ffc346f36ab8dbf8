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
    const std::span bmp(reinterpret_cast<const std::uint8_t*>(picture.bmp.constData()),
                        static_cast<std::size_t>(picture.bmp.size()));
    return PictureMimeData(picture, false, files.Write(PictureFileName(picture.text, "bmp"), bmp));
}

void DragPicture(QObject* source, const PictureRecord& picture, TDragFiles& files) {
    auto* const drag = new QDrag(source);
    drag->setMimeData(DragData(picture, files).release());
    drag->setPixmap(QPixmap::fromImage(PictureImage(picture.modules, picture.pixelSize, 0))
                        .scaled(kDragPictureSide, kDragPictureSide, Qt::KeepAspectRatio));
    drag->exec(Qt::CopyAction);
}
