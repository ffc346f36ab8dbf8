// The file one row of a batch becomes: the picture as Save writes it, in
// one of its types, from a composed bitmap. Safe to call from several threads.
#pragma once

#include <QByteArray>
#include <QString>

struct QrBitmap;

enum class BatchFormat { kBmp, kPng, kSvg };

// "bmp", "png" or "svg".
QString ExtensionOf(BatchFormat format);

// The file of `bitmap`, drawn at `pixelSize`, as Save makes it for `format`,
// with the 4-module quiet zone or without. Not for a BMP without it: that is
// the bitmap's own pieces.
QByteArray BatchPictureFile(const QrBitmap& bitmap, BatchFormat format, int pixelSize,
                            bool quietZone);

// The name Save proposes for the picture of `text` with `extension`.
QString ProposedFileName(const QString& text, const QString& extension);
