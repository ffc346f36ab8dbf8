// Reading a QR Code in a Qt image with ZXing, exactly as the image is: no
// margin added, no scaling.
#pragma once

#include <ZXing/ReadBarcode.h>

#include <QImage>
#include <optional>
#include <string>

inline std::optional<std::string> DecodeQrImage(const QImage& image) {
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(),
                                ZXing::ImageFormat::Lum, static_cast<int>(gray.bytesPerLine()));
    const ZXing::Result result =
        ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    if (!result.isValid()) return std::nullopt;
    return std::string(result.bytes().begin(), result.bytes().end());
}
