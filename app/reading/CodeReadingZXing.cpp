// Finding QR Codes in a picture with ZXing: the decoder module, loaded by
// the program at its first reading (DecoderPlugin.h).
#include "CodeReading.h"
#include "DecoderPlugin.h"

#include <ZXing/ReadBarcode.h>
#include <ZXing/ZXVersion.h>

#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <type_traits>

namespace {

#if ZXING_VERSION_MAJOR >= 2
using ReadOptions = ZXing::ReaderOptions;
#else
using ReadOptions = ZXing::DecodeHints;
#endif

// Twice the area the code covers in the picture, from its four corners.
double Area(const ZXing::Position& corners) {
    double twice = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& a = corners[i];
        const auto& b = corners[(i + 1) % 4];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return std::abs(twice);
}

// `image` as 8-bit grey, on white where it is transparent: a code drawn on a
// transparent background is dark on nothing, which reads as dark on black.
QImage Grey(const QImage& image) {
    if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_Grayscale8);
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter(&opaque).drawImage(0, 0, image);
    return opaque.convertToFormat(QImage::Format_Grayscale8);
}

}  // namespace

extern "C" Q_DECL_EXPORT void QrbmpReadQrCodes(const QImage& image, CodeReading& reading) {
    static_assert(std::is_same_v<decltype(&QrbmpReadQrCodes), DecoderEntry>);
    reading = {};
    if (image.isNull()) return;
    reading.loaded = true;
    const QImage grey = Grey(image);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
                                ZXing::ImageFormat::Lum, static_cast<int>(grey.bytesPerLine()));
    ReadOptions options;
    options.setFormats(ZXing::BarcodeFormat::QRCode)
        .setTryHarder(true)
        .setTryRotate(true)
        .setTryDownscale(true);
    const auto results = ZXing::ReadBarcodes(view, options);
    double largest = -1;
    for (const auto& result : results) {
        if (!result.isValid()) continue;
        ++reading.found;
        if (const double area = Area(result.position()); area > largest) {
            largest = area;
            const auto& bytes = result.bytes();
            reading.bytes.assign(bytes.begin(), bytes.end());
            reading.text = QString::fromStdString(result.text());
            reading.declaresCharacterSet = result.hasECI();
        }
    }
}
