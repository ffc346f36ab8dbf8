// QR Code pictures as 24-bit BMP files.
//
// ComposeQrBitmap asks libqrencode for the symbol of a text and paints it,
// one P x P block of pixels per module, with no margin. DeliverQrBitmap hands
// the resulting bytes to a memory stream and the image control that shows it,
// then to the fixed output file "C:/temp/test.bmp" (on Linux, ~/temp/test.bmp).
// Both stop the process instead of returning an error (see Stop.h).
#pragma once

#include <qrencode.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "Bmp.h"

class TMemoryStream;
class TImage;

// One BMP file in three pieces: fileHeader, infoHeader and pixels, written back
// to back in that order; and the symbol they were drawn from. Owns the pixel
// array (malloc) and the symbol; destruction frees the pixel array first, then
// the symbol.
struct QrBitmap {
    struct FreeDeleter {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    using SymbolPtr = std::unique_ptr<QRcode, decltype(&QRcode_free)>;
    using PixelsPtr = std::unique_ptr<std::uint8_t[], FreeDeleter>;

    // Declared before `pixels`, so it is destroyed after it.
    SymbolPtr symbol{nullptr, &QRcode_free};
    BITMAPFILEHEADER fileHeader{};
    BITMAPINFOHEADER infoHeader{};
    PixelsPtr pixels;
    std::uint32_t pixelBytes = 0;  // size of the pixel array; may be 0 (pixel size 0)

    std::span<const std::uint8_t> PixelArray() const { return {pixels.get(), pixelBytes}; }

    // The file as the three pieces it is written in, header records first.
    std::array<std::span<const std::uint8_t>, 3> FilePieces() const {
        const auto bytesOf = [](const auto& record) {
            return std::span(reinterpret_cast<const std::uint8_t*>(&record), sizeof record);
        };
        return {bytesOf(fileHeader), bytesOf(infoHeader), PixelArray()};
    }
};

// The symbol of `text`, a NUL-terminated byte string, as every picture
// encodes it: level H, 8-bit bytes, the smallest version that holds them.
// Null when the encoder makes none (empty text, text too long).
QrBitmap::SymbolPtr EncodeQrSymbol(const char* text);

// Composes the QR Code picture of `text`, a NUL-terminated byte string, at
// `pixelSize` pixels per module side: a W*P x W*P image, W the symbol's width
// in modules (21 to 177). Pixel size 0 gives a 0 x 0 image of 54 bytes.
// Stops the process with "NULL returned" when the encoder makes no symbol
// (empty text, text too long) and with "Out of memory" when the pixel array
// cannot be had, including an image too large for the 32-bit BMP fields.
QrBitmap ComposeQrBitmap(const char* text, std::uint32_t pixelSize);

// Why TryComposeQrBitmap made no picture.
enum class ComposeFailure {
    kNoSymbol,     // the encoder made none (empty text, text too long)
    kOutOfMemory,  // no pixel array, or too large for the BMP fields
};

// ComposeQrBitmap's work without the stop: the same picture byte for byte, or
// why there is none. Safe to call from several threads at once.
struct ComposeResult {
    std::optional<QrBitmap> bitmap;  // empty on failure
    ComposeFailure failure{};        // set when `bitmap` is empty
};
ComposeResult TryComposeQrBitmap(const char* text, std::uint32_t pixelSize);

// The BMP file of a symbol `width` modules wide (`modules`, width * width of
// them, row by row from the top left, bit 0 set for a dark module) inside
// `margin` white modules on each side, at `pixelSize` pixels per module: the
// headers, row layout and filler of the pictures ComposeQrBitmap makes, so
// that with no margin it is the same file byte for byte. Empty when `modules`
// is not width * width long or the file would not fit the BMP size fields.
std::vector<std::uint8_t> QrBmpFile(std::span<const unsigned char> modules, std::uint32_t width,
                                    std::uint32_t margin, std::uint32_t pixelSize);

// Writes `bitmap` into `BmpStream` (created on first use, else cleared and
// reused; the caller owns it), loads `image`'s picture from it, repaints
// `image`, then writes the same bytes to the output file, and releases the
// bitmap. Exceptions from the stream or the loader propagate, leaving the file
// untouched. Stops the process with "Unable to open file" when the file cannot
// be opened for exclusive writing, and with "Unable to write file" when it
// cannot be written whole.
void DeliverQrBitmap(QrBitmap bitmap, TMemoryStream*& BmpStream, TImage* image);
