// The two header records of a Windows BMP file, laid out byte for byte as
// they stand in the file (little-endian, no padding): what writers fill in and
// what TBitmap reads.
#pragma once

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "the header records are written to files as they lie in memory");

#pragma pack(push, 1)

struct BITMAPFILEHEADER {
    std::uint16_t bfType;       // 0x4D42, "BM"
    std::uint32_t bfSize;       // size of the whole file in bytes
    std::uint16_t bfReserved1;  // 0
    std::uint16_t bfReserved2;  // 0
    std::uint32_t bfOffBits;    // offset of the pixel array from the start of the file
};

struct BITMAPINFOHEADER {
    std::uint32_t biSize;  // 40, the size of this record
    std::int32_t biWidth;
    std::int32_t biHeight;  // negative: rows stored top row first
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;  // 0: uncompressed RGB
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};

#pragma pack(pop)

static_assert(sizeof(BITMAPFILEHEADER) == 14);
static_assert(sizeof(BITMAPINFOHEADER) == 40);

inline constexpr std::uint16_t kBmpSignature = 0x4D42;
inline constexpr std::uint32_t kBmpHeadersSize =
    sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);

// The bytes in one row of a 24-bit pixel array `side` pixels wide: 3 * side
// rounded up to a multiple of 4, the filler beyond 3 * side included.
constexpr std::uint64_t BmpRowBytes(std::uint64_t side) { return (3 * side + 3) / 4 * 4; }

// Both records as they begin a file.
struct BmpHeaders {
    BITMAPFILEHEADER file;
    BITMAPINFOHEADER info;
};
static_assert(sizeof(BmpHeaders) == kBmpHeadersSize);

// The headers of an uncompressed 24-bit file of `side` x `side` pixels, rows
// stored top row first, whose pixel array of `pixelBytes` bytes follows them.
constexpr BmpHeaders TopDown24BitHeaders(std::int32_t side, std::uint32_t pixelBytes) {
    return {
        .file =
            {
                .bfType = kBmpSignature,
                .bfSize = pixelBytes + kBmpHeadersSize,
                .bfReserved1 = 0,
                .bfReserved2 = 0,
                .bfOffBits = kBmpHeadersSize,
            },
        .info =
            {
                .biSize = sizeof(BITMAPINFOHEADER),
                .biWidth = side,
                .biHeight = -side,
                .biPlanes = 1,
                .biBitCount = 24,
                .biCompression = 0,
                .biSizeImage = 0,
                .biXPelsPerMeter = 0,
                .biYPelsPerMeter = 0,
                .biClrUsed = 0,
                .biClrImportant = 0,
            },
    };
}
