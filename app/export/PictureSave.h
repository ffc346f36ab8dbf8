// Saving the picture in a file of the user's choosing: the dialog that asks
// where and in which type (PNG, SVG, or BMP exactly as written), and the
// write that leaves an old file whole when it fails.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "Picture.h"

class QWidget;

// Where to save and in which type, as the user chose them.
struct SaveChoice {
    QString file;
    PictureType type;
};

// Asks with a file dialog titled `title`, which starts in the Pictures folder
// with the name made from `text` (and marked as one with the quiet zone when
// `quietZone`) and offers PNG (first), SVG and "BMP,
// exactly as written". A typed extension of one of them picks that type;
// otherwise the chosen type's extension is added. The dialog asks before it
// replaces a file. None when the user cancels.
std::optional<SaveChoice> AskWhereToSave(QWidget* parent, const QString& title, const QString& text,
                                         bool quietZone = false);

// Replaces `file` with `bytes`, through a temporary file in the same folder
// that is renamed over it only once it is whole, so that a failure leaves any
// old file as it was. Raises Exception "Could not save FILE: REASON" on
// failure.
void SaveWholeFile(const QString& file, const QByteArray& bytes);

// Asks where to save `picture`, with the quiet zone or without, in a dialog
// titled `title`, and saves it there. Raises Exception when that fails.
void SavePicture(QWidget* parent, const QString& title, const PictureRecord& picture,
                 bool quietZone);
