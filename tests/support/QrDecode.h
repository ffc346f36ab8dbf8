// Reading pictures back with ZXing, a decoder independent of our encoder.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

// Pixel lightness at (x, y): 0 black ... 255 white.
using LightnessAt = std::function<std::uint8_t(int x, int y)>;

// Decodes the QR Code in a side x side picture drawn with `pixelSize` pixels
// per module and no margin: the picture is given the white margin decoders
// need and scaled up when modules are small. Returns the decoded bytes.
std::optional<std::string> DecodeQrPicture(const LightnessAt& lightness, int side, int pixelSize);

// The same for a picture whose pixel size is not known: it is read from the
// top-left finder pattern.
std::optional<std::string> DecodeUnframedQr(const LightnessAt& lightness, int side);

// Decodes the QR Code in an 8-bit grey picture exactly as it is: no margin
// added, no scaling. `rowBytes` is the distance between rows.
std::optional<std::string> DecodeQrLuminance(const std::uint8_t* lightness, int width, int height,
                                             int rowBytes);

// The same for a whole BMP file as we write it (24-bit, top-down).
std::optional<std::string> DecodeQrBmp(std::span<const std::uint8_t> file);
