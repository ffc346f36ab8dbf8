// Where the user's files of a picture go, and what they are called.
#pragma once

#include <QString>

// The name proposed for a file holding the picture of `text`: "qr-", then the
// first 40 characters of `text` with each run of characters other than
// letters, digits, '-', '_' and '.' turned into one '-' (none at either end),
// then '.' and `extension`. Just "qr." and the extension when nothing is left.
QString PictureFileName(const QString& text, const QString& extension);

// The user's Pictures and Documents folders, each the home folder when missing.
QString PicturesFolder();
QString DocumentsFolder();
