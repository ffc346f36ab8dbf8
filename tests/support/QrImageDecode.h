// Reading a QR Code in a Qt image with ZXing, exactly as the image is: no
// margin added, no scaling.
#pragma once

#include <QImage>
#include <optional>
#include <string>

#include "QrDecode.h"

inline std::optional<std::string> DecodeQrImage(const QImage& image) {
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    return DecodeQrLuminance(gray.constBits(), gray.width(), gray.height(),
                             static_cast<int>(gray.bytesPerLine()));
}
