// Where the user's files of a picture go, and what they are called.
#pragma once

#include <QString>

// The name proposed for a file holding the picture of `text`: "qr-", then the
// first 40 characters of `text` with each run of characters other than
// letters, digits, '-', '_' and '.' turned into one '-' (none at either end),
// then "-quiet-zone" for a picture with its quiet zone, then '.' and
// `extension`. Just "qr" (and "-quiet-zone"), '.' and the extension when
// nothing is left.
QString PictureFileName(const QString& text, const QString& extension, bool quietZone = false);

// The user's Pictures and Documents folders, each the home folder when missing.
QString PicturesFolder();
QString DocumentsFolder();
