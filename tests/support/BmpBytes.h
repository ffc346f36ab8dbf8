// A composed picture as the one BMP file it stands for.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "QrImage.h"

inline std::vector<std::uint8_t> BmpBytes(const QrBitmap& bitmap) {
    std::vector<std::uint8_t> file(kBmpHeadersSize + bitmap.pixelBytes);
    std::memcpy(file.data(), &bitmap.fileHeader, sizeof bitmap.fileHeader);
    std::memcpy(file.data() + sizeof bitmap.fileHeader, &bitmap.infoHeader,
                sizeof bitmap.infoHeader);
    std::ranges::copy(bitmap.PixelArray(), file.begin() + kBmpHeadersSize);
    return file;
}
