// Copying the picture to the clipboard, and what a copy or a drag carries.
#pragma once

#include <QMimeData>
#include <QString>
#include <memory>

#include "Picture.h"

// What "Copy Picture" (no quiet zone) and "Copy Picture with Quiet Zone" put
// on the clipboard and a drag carries: the BMP as image/bmp (without the
// quiet zone the bytes delivered, exactly), the two-colour PNG as image/png,
// the other image types Qt writes encoded from the picture when asked for,
// and, when `file` is given, that file as text/uri-list. It has no
// application/x-qt-image (hasImage() is false), so that every platform
// plugin, Wayland's too, sends the bytes of image/bmp as they are. The PNG is
// made here; raises Exception when it cannot be.
std::unique_ptr<QMimeData> PictureMimeData(const PictureRecord& picture, bool quietZone,
                                           const QString& file = {});

// Puts the picture, with the quiet zone or without, on the clipboard.
void CopyPicture(const PictureRecord& picture, bool quietZone);

// Puts the picture's text, as the picture holds it, on the clipboard.
void CopyText(const PictureRecord& picture);
