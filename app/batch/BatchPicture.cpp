/*
 * Picks the extension and the encoder for a batch format, leaving the drawing and the naming to
 * the shared picture functions. In both switches BMP breaks out to the code below, which also
 * serves as the fallback.
 */
#include "BatchPicture.h"

#include "Picture.h"
#include "PictureNames.h"
#include "QrImage.h"

QString ExtensionOf(BatchFormat format) {
    switch (format) {
        case BatchFormat::kPng:
            return QStringLiteral("png");
        case BatchFormat::kSvg:
            return QStringLiteral("svg");
        case BatchFormat::kBmp:
            break;
    }
    return QStringLiteral("bmp");
}

// `bitmap.symbol` must be set, as it is dereferenced unchecked. The margin is counted in modules,
// not pixels.
QByteArray BatchPictureFile(const QrBitmap& bitmap, BatchFormat format, int pixelSize,
                            bool quietZone) {
    const QrModules modules = ModulesOf(*bitmap.symbol);
    const int margin = quietZone ? kQuietZoneModules : 0;
    switch (format) {
        case BatchFormat::kPng:
            return PicturePng(modules, pixelSize, margin);
        case BatchFormat::kSvg:
            return PictureSvg(modules, pixelSize, margin);
        case BatchFormat::kBmp:
            break;
    }
    const std::vector<std::uint8_t> bmp = PictureBmp(modules, pixelSize, margin);
    // The bytes are copied, since the vector ends with this call.
    return {reinterpret_cast<const char*>(bmp.data()), static_cast<qsizetype>(bmp.size())};
}

QString ProposedFileName(const QString& text, const QString& extension) {
    return PictureFileName(text, extension);
}
