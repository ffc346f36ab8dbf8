// Dragging the picture into other programs: a chat, a document, a file manager.
#pragma once

#include <QMimeData>
#include <memory>

#include "Picture.h"

class QObject;

// What dragging `picture` carries: what Copy Picture copies, and the output
// file as text/uri-list.
std::unique_ptr<QMimeData> DragData(const PictureRecord& picture);

// Drags `picture` from `source` until it is dropped or the drag is given up,
// with a small copy of it under the pointer.
void DragPicture(QObject* source, const PictureRecord& picture);
