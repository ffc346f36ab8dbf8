// Dragging the picture into other programs: a chat, a document, a file manager.
#pragma once

#include <QMimeData>
#include <memory>

#include "Picture.h"

class QObject;

class TDragFiles;

// What dragging `picture` carries: what Copy Picture copies, and a file of
// the output file's bytes named like the proposed save name
// (qr-<text>.bmp), made in `files`, as text/uri-list (none when it could not
// be made).
std::unique_ptr<QMimeData> DragData(const PictureRecord& picture, TDragFiles& files);

// Drags `picture` from `source` until it is dropped or the drag is given up,
// with a small copy of it under the pointer; only ever as a copy.
void DragPicture(QObject* source, const PictureRecord& picture, TDragFiles& files);
