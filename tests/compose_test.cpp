/*
 * Checks ComposeQrBitmap from the outside in: first the header fields and sizes, then the exact
 * header bytes, then each pixel against the symbol's modules, and last the whole picture through a
 * decoder. The pixel test takes the symbol as given, so the decoding test is what shows that the
 * symbol carries the text. Inputs that allow no picture end the process, so those calls run in a
 * child whose output and exit status are compared. The tests share no state and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "BmpBytes.h"
#include "ChildProcess.h"
#include "QrDecode.h"
#include "QrImage.h"
#include "SampleTexts.h"
#include "Stop.h"

namespace {

// The 128 bytes above ASCII, which are not valid UTF-8 as a sequence. The counter is an int
// because an 8-bit one could never pass 0xFF and end the loop.
std::string HighBytes() {
    std::string text;
    for (int c = 0x80; c <= 0xFF; ++c) text += static_cast<char>(c);
    return text;
}

// A header field by value: the records are packed, so their fields cannot be
// bound to the references the comparison macros take.
template <class T>
T Field(T value) {
    return value;
}

struct GeometryCase {
    const char* name;
    std::string text;
    std::uint32_t pixelSize;
    int width;  // modules
    // Module width times pixel size. It is signed because the test compares biHeight with its
    // negative.
    std::int32_t side;
    std::uint32_t rowBytes;
    std::uint32_t pixelBytes;
};

TEST(ComposeQrBitmap, HeadersAndGeometry) {
    // Rows are padded to a multiple of 4 bytes. At 1 px, 21 pixels take 63 bytes, padded to 64,
    // and 64 x 21 is 1,344; at 8 px, 168 x 3 is 504, which needs no filler. Version 40 at 10 px
    // has 5,310 bytes of colour in a row, padded to 5,312. Pixel size 0 still yields a symbol, but
    // no pixels.
    const GeometryCase cases[] = {
        {"one character at 1 px", "a", 1, 21, 21, 64, 1344},
        {"version 1 at 8 px, no filler", "a", 8, 21, 168, 504, 84672},
        {"pixel size 0", "a", 0, 21, 0, 0, 0},
        {"version 40 at 10 px", kLargestText, 10, 177, 1770, 5312, 5312u * 1770},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QrBitmap bitmap = ComposeQrBitmap(c.text.c_str(), c.pixelSize);
        ASSERT_TRUE(bitmap.symbol);
        EXPECT_EQ(bitmap.symbol->width, c.width);
        EXPECT_EQ(bitmap.pixelBytes, c.pixelBytes);

        const BITMAPFILEHEADER& file = bitmap.fileHeader;
        EXPECT_EQ(Field(file.bfType), 0x4D42);
        // 54 is the 14-byte file header plus the 40-byte info header, which is also where the
        // pixels start.
        EXPECT_EQ(Field(file.bfSize), c.pixelBytes + 54);
        EXPECT_EQ(Field(file.bfReserved1), 0);
        EXPECT_EQ(Field(file.bfReserved2), 0);
        EXPECT_EQ(Field(file.bfOffBits), 54u);

        const BITMAPINFOHEADER& info = bitmap.infoHeader;
        EXPECT_EQ(Field(info.biSize), 40u);
        EXPECT_EQ(Field(info.biWidth), c.side);
        // A negative height means that the rows are stored from the top down.
        EXPECT_EQ(Field(info.biHeight), -c.side);
        EXPECT_EQ(Field(info.biPlanes), 1);
        EXPECT_EQ(Field(info.biBitCount), 24);
        EXPECT_EQ(Field(info.biCompression), 0u);
        EXPECT_EQ(Field(info.biSizeImage), 0u);
        EXPECT_EQ(Field(info.biXPelsPerMeter), 0);
        EXPECT_EQ(Field(info.biYPelsPerMeter), 0);
        EXPECT_EQ(Field(info.biClrUsed), 0u);
        EXPECT_EQ(Field(info.biClrImportant), 0u);
    }
}

TEST(ComposeQrBitmap, FileStartsWithTheExactHeaderBytes) {
    const QrBitmap bitmap = ComposeQrBitmap("a", 1);
    // clang-format off
    const std::vector<std::uint8_t> expected = {
        'B', 'M',                // bfType
        0x76, 0x05, 0, 0,        // bfSize 1398
        0, 0, 0, 0,              // bfReserved1, bfReserved2
        54, 0, 0, 0,             // bfOffBits
        40, 0, 0, 0,             // biSize
        21, 0, 0, 0,             // biWidth
        0xEB, 0xFF, 0xFF, 0xFF,  // biHeight -21
        1, 0,                    // biPlanes
        24, 0,                   // biBitCount
        0, 0, 0, 0,              // biCompression
        0, 0, 0, 0,              // biSizeImage
        0, 0, 0, 0,              // biXPelsPerMeter
        0, 0, 0, 0,              // biYPelsPerMeter
        0, 0, 0, 0,              // biClrUsed
        0, 0, 0, 0,              // biClrImportant
    };
    // clang-format on
    const auto file = BmpBytes(bitmap);
    // Has to be an ASSERT: the next line reads 54 bytes from the start. The numbers are stored low
    // byte first, so 1,398, which is 0x0576, appears as 76 05.
    ASSERT_EQ(file.size(), 1398u);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 54), expected);
}

// Every pixel of every module's P x P block is black for a dark module and
// white for a light one, and every filler byte at a row's end is white.
TEST(ComposeQrBitmap, EveryBlockMatchesItsModule) {
    const struct {
        std::string text;
        std::uint32_t pixelSize;
    } cases[] = {
        {"a", 1},
        {"a", 3},
        {kWebAddress, 8},
        {kLargestText, 10},
        // Runs of rows copied in pieces: a version 39 row at 8 px, and two
        // rows at 4 px, are 4,152 bytes, which puts each run 56 bytes past
        // 4 KiB from the rows it copies.
        {kLargestText.substr(0, 1200), 8},
        {kLargestText.substr(0, 1200), 4},
        {kLargestText, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("pixel size " + std::to_string(c.pixelSize) + ", " +
                     std::to_string(c.text.size()) + " bytes");
        const QrBitmap bitmap = ComposeQrBitmap(c.text.c_str(), c.pixelSize);
        const QRcode& symbol = *bitmap.symbol;
        // The inner cast to unsigned lets the braces convert without narrowing, and the product is
        // then computed as size_t.
        const std::size_t side =
            std::size_t{static_cast<std::uint32_t>(symbol.width)} * c.pixelSize;
        // The row length is worked out from the total, so the next line checks that the division
        // leaves no remainder.
        const std::size_t rowBytes = bitmap.pixelBytes / side;
        ASSERT_EQ(rowBytes * side, bitmap.pixelBytes);
        const auto pixels = bitmap.PixelArray();
        // The one check that does not go through symbol.data: a corner of a finder pattern is
        // always dark.
        EXPECT_EQ(pixels[0], 0x00) << "the top-left module is dark";

        // Mismatches are counted and checked once per picture, since the largest one has over nine
        // million bytes.
        std::size_t mismatches = 0;
        for (std::size_t y = 0; y < side; ++y) {
            const auto row = pixels.subspan(y * rowBytes, rowBytes);
            for (std::size_t x = 0; x < side; ++x) {
                // Integer division maps a pixel to its module. At 3 px and width 21, the pixel x =
                // 4, y = 7 lies in column 1 of row 2, so the index is 2 x 21 + 1 = 43.
                const std::size_t module = (y / c.pixelSize) * symbol.width + x / c.pixelSize;
                // Only the lowest bit of a module's byte is its colour; the library uses the
                // others to mark what the module is for.
                const std::uint8_t expected = (symbol.data[module] & 1) ? 0x00 : 0xFF;
                for (std::size_t channel = 0; channel < 3; ++channel) {
                    mismatches += row[3 * x + channel] != expected;
                }
            }
            for (std::size_t filler = 3 * side; filler < rowBytes; ++filler) {
                mismatches += row[filler] != 0xFF;
            }
        }
        EXPECT_EQ(mismatches, 0u);
    }
}

TEST(ComposeQrBitmap, DecodesBackToTheSameBytes) {
    const struct {
        const char* name;
        std::string text;
        std::uint32_t pixelSize;
    } cases[] = {
        {"web address", kWebAddress, 8},
        {"digits", "012345678901234567890123456789", 2},
        {"mixed case", "Hello, QR World! MiXeD cAsE 123", 3},
        {"bytes 0x80 to 0xFF", HighBytes(), 4},
        {"UTF-8 Korean", "안녕하세요, QR 코드 생성기", 5},
        {"1273 bytes, version 40", kLargestText, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QrBitmap bitmap = ComposeQrBitmap(c.text.c_str(), c.pixelSize);
        // The decoder returns an optional, so a picture it cannot read fails the comparison too.
        EXPECT_EQ(DecodeQrBmp(BmpBytes(bitmap)), c.text);
    }
}

TEST(ComposeQrBitmap, StopsWhenNoPictureCanBeMade) {
    // At 2,000 px a side is 42,000 pixels and a row 126,000 bytes, which makes 5,292,000,000
    // bytes, more than 32 bits can count. With the largest pixel size a single row is already too
    // long.
    const struct {
        const char* name;
        std::string text;
        std::uint32_t pixelSize;
        const char* message;
    } cases[] = {
        {"empty text", "", 8, stop_message::kNullReturned},
        {"one byte over the capacity", std::string(1274, 'a'), 1, stop_message::kNullReturned},
        {"file size over 32 bits", "a", 2000, stop_message::kOutOfMemory},
        {"row size over 32 bits", "a", 0xFFFFFFFFu, stop_message::kOutOfMemory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildOutcome outcome =
            RunInChild([&] { ComposeQrBitmap(c.text.c_str(), c.pixelSize); });
        // The message must be all that the child printed, so any additional output fails the test
        // as well.
        EXPECT_EQ(outcome.standardOutput, c.message);
        EXPECT_EQ(outcome.exitStatus, 255);
    }
}

}  // namespace
