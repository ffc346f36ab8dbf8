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
