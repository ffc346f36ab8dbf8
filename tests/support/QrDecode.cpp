/*
 * A picture passes through up to four stages: DecodeQrBmp checks the file and exposes its pixels
 * as a lightness function, DecodeUnframedQr measures the module size, DecodeQrPicture enlarges and
 * frames the symbol, and DecodeQrLuminance hands the grey buffer to ZXing. Callers may enter at
 * any stage, and nothing is kept between calls. Rejected input and an unreadable symbol both give
 * nullopt.
 */
#include "QrDecode.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kMarginModules = 4;
constexpr int kMinModulePixels = 3;

std::uint32_t U32(std::span<const std::uint8_t> file, std::size_t at) {
    std::uint32_t value;
    std::memcpy(&value, file.data() + at, sizeof value);
    return value;
}

}  // namespace

std::optional<std::string> DecodeQrPicture(const LightnessAt& lightness, int side, int pixelSize) {
    if (side <= 0 || pixelSize <= 0) return std::nullopt;
    // Rounded up so that a module spans at least kMinModulePixels: pixelSize 1 gives scale 3, 2
    // gives 2, and 3 or more gives 1.
    const int scale = (kMinModulePixels + pixelSize - 1) / pixelSize;
    const int margin = kMarginModules * pixelSize * scale;
    const int size = side * scale + 2 * margin;
    // Starts all white, so the loop below writes the symbol alone and the margin stays.
    std::vector<std::uint8_t> lum(static_cast<std::size_t>(size) * size, 0xFF);
    for (int y = 0; y < side * scale; ++y) {
        for (int x = 0; x < side * scale; ++x) {
            lum[static_cast<std::size_t>(y + margin) * size + (x + margin)] =
                lightness(x / scale, y / scale);
        }
    }
    return DecodeQrLuminance(lum.data(), size, size, size);
}

std::optional<std::string> DecodeQrLuminance(const std::uint8_t* lightness, int width, int height,
                                             int rowBytes) {
    const ZXing::ImageView view(lightness, width, height, ZXing::ImageFormat::Lum, rowBytes);
    const ZXing::Result result =
        ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    if (!result.isValid()) return std::nullopt;
    // The raw bytes are returned, not ZXing's text, so no character set conversion can alter them.
    const auto& bytes = result.bytes();
    return std::string(bytes.begin(), bytes.end());
}

std::optional<std::string> DecodeQrBmp(std::span<const std::uint8_t> file) {
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return std::nullopt;
    const auto width = static_cast<std::int32_t>(U32(file, 18));
    const auto height = static_cast<std::int32_t>(U32(file, 22));
    // A negative height means the rows are stored top-down, which lets y index them directly
    // below.
    if (width <= 0 || height != -width) return std::nullopt;
    // BMP rows are padded to a multiple of 4 bytes: width 29 takes 87 bytes, stored as 88.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    const std::size_t offBits = U32(file, 10);
    if (file.size() < offBits + rowBytes * static_cast<std::size_t>(width)) return std::nullopt;
    const auto pixels = file.subspan(offBits);
    return DecodeUnframedQr(
        [&](int x, int y) {
            return pixels[rowBytes * static_cast<std::size_t>(y) + 3 * static_cast<std::size_t>(x)];
        },
        width);
}

std::optional<std::string> DecodeUnframedQr(const LightnessAt& lightness, int side) {
    // The top-left finder pattern starts the top row with 7 dark modules.
    int finder = 0;
    while (finder < side && lightness(finder, 0) < 128) ++finder;
    // A run of 28 dark pixels gives 4 per module; the floor of 1 matters because DecodeQrPicture
    // rejects 0.
    return DecodeQrPicture(lightness, side, std::max(finder / 7, 1));
}
