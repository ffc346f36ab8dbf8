#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "QrImage.h"
#include "Stop.h"

namespace {

constexpr std::uint8_t kWhite = 0xFF;
constexpr std::uint32_t kBytesPerPixel = 3;

// The sizes of a picture of a W-module symbol at P pixels per module.
struct Geometry {
    std::uint32_t side;        // S = W * P pixels per side
    std::uint32_t rowBytes;    // 3 * S rounded up to a multiple of 4
    std::uint32_t pixelBytes;  // rowBytes * S
};

// Empty when the file would not fit the 32-bit size field of its header.
std::optional<Geometry> GeometryOf(std::uint32_t width, std::uint32_t pixelSize) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
    const std::uint64_t side = std::uint64_t{width} * pixelSize;
    if (side * kBytesPerPixel > kMax) return std::nullopt;
    const std::uint64_t rowBytes = BmpRowBytes(side);
    const std::uint64_t pixelBytes = rowBytes * side;
    if (pixelBytes + kBmpHeadersSize > kMax) return std::nullopt;
    return Geometry{static_cast<std::uint32_t>(side), static_cast<std::uint32_t>(rowBytes),
                    static_cast<std::uint32_t>(pixelBytes)};
}

void FillHeaders(QrBitmap& bitmap, const Geometry& g) {
    const BmpHeaders headers = TopDown24BitHeaders(static_cast<std::int32_t>(g.side), g.pixelBytes);
    bitmap.fileHeader = headers.file;
    bitmap.infoHeader = headers.info;
}

// Paints one pixel row of a row of modules into `out`, `blockBytes` bytes a
// module, black for a dark module (bit 0 set) and white for a light one.
// Each module is written a word at a time, its colour computed rather than
// branched on: the modules of a symbol follow no pattern a branch predictor
// learns, and a mispredicted branch at every change of colour cost more than
// the stores. A module's last word may run on into the blocks after it,
// which those modules then overwrite; the modules near the row's end, whose
// words would run past it, are written byte for byte.
//
// The modules whose words fit, `kWordsPerBlock` words each from `out` on:
// with the count known, the words of a block are written without a loop.
template <std::size_t kWordsPerBlock>
void PaintWholeBlocks(std::span<const unsigned char> row, std::size_t blockBytes,
                      std::uint8_t* out) {
    using Word = std::uint64_t;
    for (const unsigned char module : row) {
        // Every bit set for a light module, none for a dark one.
        const Word colour = Word{0} - (~module & 1u);
        for (std::size_t word = 0; word < kWordsPerBlock; ++word) {
            std::memcpy(out + word * sizeof(Word), &colour, sizeof(Word));
        }
        out += blockBytes;
    }
}

void PaintModuleRow(std::span<const unsigned char> row, std::size_t blockBytes,
                    std::span<std::uint8_t> out) {
    using Word = std::uint64_t;
    const std::size_t wordBytes = (blockBytes + sizeof(Word) - 1) / sizeof(Word) * sizeof(Word);
    // The modules whose words all fall inside the row: all but the last few.
    const std::size_t whole = out.size() < wordBytes
                                  ? 0
                                  : std::min(row.size(), (out.size() - wordBytes) / blockBytes + 1);
    // A block of 3 to 30 bytes (1 to 10 pixels) takes 1 to 4 words; a
    // larger one is written byte for byte.
    std::size_t painted = whole;
    switch (wordBytes / sizeof(Word)) {
        case 1:
            PaintWholeBlocks<1>(row.first(whole), blockBytes, out.data());
            break;
        case 2:
            PaintWholeBlocks<2>(row.first(whole), blockBytes, out.data());
            break;
        case 3:
            PaintWholeBlocks<3>(row.first(whole), blockBytes, out.data());
            break;
        case 4:
            PaintWholeBlocks<4>(row.first(whole), blockBytes, out.data());
            break;
        default:
            painted = 0;
    }
    for (std::size_t m = painted; m < row.size(); ++m) {
        std::memset(out.data() + m * blockBytes, (row[m] & 1u) != 0 ? 0 : kWhite, blockBytes);
    }
}

// Copies `rows` to `to`, somewhere after them. For a copy of some
// kilobytes, glibc's memcpy uses the processor's string copy, which on AMD
// Zen runs about 25 times slower when the destination lies less than 64
// bytes past a multiple of 4 KiB from the source: a version 39 picture at
// 8 px, for one, has rows of 4,152 bytes, so the row below a band's first
// lies 56 bytes past 4 KiB after it. Such rows are copied in pieces of
// 2 KiB, which memcpy moves with vector loads and stores, as fast as any.
void CopyRows(std::span<const std::uint8_t> rows, std::uint8_t* to) {
    constexpr std::size_t kPage = 4096;
    constexpr std::size_t kShortDistance = 64;
    constexpr std::size_t kPiece = 2048;
    const std::size_t distance = static_cast<std::size_t>(to - rows.data()) % kPage;
    if (distance == 0 || distance >= kShortDistance) {
        std::memcpy(to, rows.data(), rows.size());
        return;
    }
    for (std::size_t at = 0; at < rows.size(); at += kPiece) {
        std::memcpy(to + at, rows.data() + at, std::min(kPiece, rows.size() - at));
    }
}

// Draws the symbol, inside `margin` white modules on each side, into
// `pixels`, every byte of which it writes: each module row's first pixel row
// gets its modules, the margins and the filler at the row's end white, and
// is copied to the P - 1 pixel rows below it, so that each dark module is a
// P x P black block.
void DrawModules(std::span<const unsigned char> modules, std::uint32_t width, std::uint32_t margin,
                 std::uint32_t pixelSize, const Geometry& g, std::span<std::uint8_t> pixels) {
    if (pixelSize == 0) return;
    const std::size_t blockBytes = std::size_t{kBytesPerPixel} * pixelSize;
    const std::size_t marginBytes = blockBytes * margin;
    const std::size_t symbolBytes = blockBytes * width;

    for (std::uint32_t y = 0; y < width + 2 * margin; ++y) {
        const auto band = pixels.subspan(std::size_t{g.rowBytes} * y * pixelSize,
                                         std::size_t{g.rowBytes} * pixelSize);
        const auto firstRow = band.first(g.rowBytes);
        if (y >= margin && y < margin + width) {
            std::ranges::fill(firstRow.first(marginBytes), kWhite);
            PaintModuleRow(modules.subspan(std::size_t{y - margin} * width, width), blockBytes,
                           firstRow.subspan(marginBytes, symbolBytes));
            std::ranges::fill(firstRow.subspan(marginBytes + symbolBytes), kWhite);
        } else {
            std::ranges::fill(firstRow, kWhite);
        }
        // Copied in runs that double: row 0 to row 1, rows 0-1 to 2-3, ...
        for (std::uint32_t done = 1; done < pixelSize;) {
            const std::uint32_t now = std::min(done, pixelSize - done);
            CopyRows(band.first(std::size_t{g.rowBytes} * now),
                     band.subspan(std::size_t{g.rowBytes} * done).data());
            done += now;
        }
    }
}

}  // namespace

QrBitmap::SymbolPtr EncodeQrSymbol(const char* text) {
    return {QRcode_encodeString(text, 0, QR_ECLEVEL_H, QR_MODE_8, 1), &QRcode_free};
}

ComposeResult TryComposeQrBitmap(const char* text, std::uint32_t pixelSize) {
    const auto failed = [](ComposeFailure failure) { return ComposeResult{std::nullopt, failure}; };
    QrBitmap bitmap;
    bitmap.symbol = EncodeQrSymbol(text);
    if (!bitmap.symbol) return failed(ComposeFailure::kNoSymbol);

    const auto geometry = GeometryOf(static_cast<std::uint32_t>(bitmap.symbol->width), pixelSize);
    if (!geometry) return failed(ComposeFailure::kOutOfMemory);

    bitmap.pixelBytes = geometry->pixelBytes;
    bitmap.pixels.reset(static_cast<std::uint8_t*>(std::malloc(bitmap.pixelBytes)));
    // A 0-byte array is fine whatever malloc made of it.
    if (!bitmap.pixels && bitmap.pixelBytes != 0) return failed(ComposeFailure::kOutOfMemory);

    FillHeaders(bitmap, *geometry);
    const auto width = static_cast<std::uint32_t>(bitmap.symbol->width);
    DrawModules({bitmap.symbol->data, std::size_t{width} * width}, width, 0, pixelSize, *geometry,
                {bitmap.pixels.get(), bitmap.pixelBytes});
    return {std::move(bitmap), {}};
}

QrBitmap ComposeQrBitmap(const char* text, std::uint32_t pixelSize) {
    ComposeResult result = TryComposeQrBitmap(text, pixelSize);
    if (!result.bitmap) {
        StopProcess(result.failure == ComposeFailure::kNoSymbol ? stop_message::kNullReturned
                                                                : stop_message::kOutOfMemory);
    }
    return std::move(*result.bitmap);
}

std::vector<std::uint8_t> QrBmpFile(std::span<const unsigned char> modules, std::uint32_t width,
                                    std::uint32_t margin, std::uint32_t pixelSize) {
    if (modules.size() != std::size_t{width} * width) return {};
    const auto geometry = GeometryOf(width + 2 * margin, pixelSize);
    if (!geometry) return {};
    std::vector<std::uint8_t> file(kBmpHeadersSize + geometry->pixelBytes);
    const BmpHeaders headers =
        TopDown24BitHeaders(static_cast<std::int32_t>(geometry->side), geometry->pixelBytes);
    std::memcpy(file.data(), &headers, sizeof headers);
    DrawModules(modules, width, margin, pixelSize, *geometry,
                std::span(file).subspan(kBmpHeadersSize));
    return file;
}
