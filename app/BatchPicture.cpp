/*
 * Turns a composed QR bitmap into the bytes of a picture file and names such files. The bitmap's
 * pixels are wrapped as a QImage and go with the size and border choice to PictureFile; names come
 * from PictureFileName.
 */
#include "BatchPicture.h"

#include <QImage>

#include "PictureSave.h"
#include "QrImage.h"

QString ExtensionOf(BatchFormat format) {
    switch (format) {
        case BatchFormat::kPng:
            return QStringLiteral("png");
        case BatchFormat::kSvg:
            return QStringLiteral("svg");
        // Leaves the switch for the return below it, which thus also answers for a value outside
        // the enumeration.
        case BatchFormat::kBmp:
            break;
    }
    return QStringLiteral("bmp");
}

QByteArray BatchPictureFile(const QrBitmap& bitmap, BatchFormat format, int pixelSize,
                            bool quietZone) {
    // Serves as width and height, the symbol being square. The image only borrows the pixels, so
    // `bitmap` has to outlive it.
    const int side = bitmap.infoHeader.biWidth;
    // The pixel array as the window's picture holds it, read in place.
    const QImage picture(bitmap.pixels.get(), side, side,
                         static_cast<qsizetype>(BmpRowBytes(static_cast<std::uint64_t>(side))),
                         QImage::Format_BGR888);
    const PictureType type = format == BatchFormat::kPng   ? PictureType::Png
                             : format == BatchFormat::kSvg ? PictureType::Svg
                                                           : PictureType::Bmp;
    return PictureFile({.image = picture, .bmp = {}, .pixelSize = pixelSize, .quietZone = quietZone},
                       type);
}

QString ProposedFileName(const QString& text, const QString& extension) {
    return PictureFileName(text, extension);
}
