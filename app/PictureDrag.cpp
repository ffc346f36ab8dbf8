/*
 * Packs a picture as drag data that also names the output file, and runs the drag with a small
 * preview.
 */
#include "PictureDrag.h"

#include <QDrag>
#include <QPixmap>

#include "OutputFile.h"
#include "PictureCopy.h"

namespace {

constexpr int kDragPictureSide = 64;

}  // namespace

std::unique_ptr<QMimeData> DragData(const PictureRecord& picture) {
    return PictureMimeData(picture, false, QString::fromStdString(NativePath(kOutputPath)));
}

void DragPicture(QObject* source, const PictureRecord& picture) {
    auto* const drag = new QDrag(source);
    // The drag takes ownership of the data, hence release().
    drag->setMimeData(DragData(picture).release());
    drag->setPixmap(QPixmap::fromImage(PictureImage(picture.modules, picture.pixelSize, 0))
                        .scaled(kDragPictureSide, kDragPictureSide, Qt::KeepAspectRatio));
    // Returns only when the drag has ended.
    drag->exec(Qt::CopyAction);
}
