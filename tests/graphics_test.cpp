#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "Exception.h"
#include "Graphics.h"
#include "Streams.h"

namespace {

// A 24-bit BMP file of random pixels, rows stored top-down or bottom-up.
std::vector<std::uint8_t> RandomBmp(int width, int height, bool topDown, std::mt19937& random) {
    // Rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes of pixels, stored as 16.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> file(54 + rowBytes * static_cast<std::size_t>(height));
    // Copied bytewise because offsets such as 2 and 10 are not aligned for a 32-bit store.
    const auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&file[at], &v, 4); };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<std::uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    // A negative height is how BMP marks rows stored top-down.
    put32(22, static_cast<std::uint32_t>(topDown ? -height : height));
    file[26] = 1;
    file[28] = 24;
    // Padding bytes are random too, so a reader that took them for pixels would differ from Qt.
    for (std::size_t i = 54; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(random());
    return file;
}

TMemoryStream StreamOf(const std::vector<std::uint8_t>& bytes) {
    TMemoryStream stream;
    stream.Write(bytes.data(), std::ssize(bytes));
    // Writing leaves the position at the end; without the rewind a load would find nothing to
    // read.
    stream.Seek(0, TSeekOrigin::soBeginning);
    return stream;
}

// What the image control draws must be what Qt's own BMP reader makes of the
// same bytes, for every row width (the fast paths work four pixels at a time)
// and both row orders.
TEST(TBitmap, ShowsWhatQtsReaderDecodes) {
    std::mt19937 random(20261220);
    TBitmap bitmap;
    QImage drawn;
    for (const bool topDown : {true, false}) {
        for (int width = 1; width <= 37; ++width) {
            SCOPED_TRACE((topDown ? "top-down, width " : "bottom-up, width ") +
                         std::to_string(width));
            const int height = 1 + width % 5;
            const auto file = RandomBmp(width, height, topDown, random);
            TMemoryStream stream = StreamOf(file);
            bitmap.LoadFromStream(&stream);
            EXPECT_EQ(stream.Position(), stream.Size());
            bitmap.CopyRgb32(QRect(0, 0, width, height), drawn);

            const QImage expected =
                QImage::fromData(
                    QByteArray(reinterpret_cast<const char*>(file.data()), std::ssize(file)), "BMP")
                    .convertToFormat(QImage::Format_RGB32);
            ASSERT_FALSE(expected.isNull());
            EXPECT_EQ(drawn, expected);
            EXPECT_EQ(bitmap.Image().convertToFormat(QImage::Format_RGB32), expected);

            // The bitmap keeps its pixels whatever the stream it came from does next.
            const std::vector<std::uint8_t> other(file.size() - 54, 0x5A);
            stream.Seek(54, TSeekOrigin::soBeginning);
            stream.Write(other.data(), std::ssize(other));
            bitmap.CopyRgb32(QRect(0, 0, width, height), drawn);
            EXPECT_EQ(drawn, expected);
            stream.Clear();
            stream.Write(other.data(), std::ssize(other));
            bitmap.CopyRgb32(QRect(0, 0, width, height), drawn);
            EXPECT_EQ(drawn, expected);
        }
    }
}

TEST(TBitmap, RaisesOnWhatDoesNotDecodeAndKeepsThePicture) {
    std::mt19937 random(1);
    const auto good = RandomBmp(5, 3, true, random);
    auto badSignature = good;
    badSignature[0] = 'X';
    auto empty = good;
    std::memset(&empty[18], 0, 8);  // 0 x 0
    // At width 5 the last byte is only padding, yet 101 of 102 bytes must still be refused.
    std::vector<std::uint8_t> truncated(good.begin(), good.end() - 1);
    // Ends inside the info header, which runs from byte 14 to 53.
    std::vector<std::uint8_t> headerOnly(good.begin(), good.begin() + 30);

    TBitmap bitmap;
    TMemoryStream stream = StreamOf(good);
    bitmap.LoadFromStream(&stream);
    const QImage before = bitmap.Image();
    for (const auto* bytes : {&badSignature, &empty, &truncated, &headerOnly}) {
        TMemoryStream bad = StreamOf(*bytes);
        EXPECT_THROW(bitmap.LoadFromStream(&bad), Exception);
        EXPECT_EQ(bitmap.Image(), before);
    }
}

TEST(TMemoryStream, WritesOverwriteAtThePositionAndExtend) {
    TMemoryStream stream;
    stream.Write("abcdef", 6);
    stream.Seek(4, TSeekOrigin::soBeginning);
    stream.Write("XYZ", 3);  // two bytes over, one beyond the end
    // The size is 7 here, so the position becomes 9 and the next write makes it 10.
    stream.Seek(2, TSeekOrigin::soEnd);
    stream.Write("!", 1);  // past the end: the gap reads as zeros
    const std::vector<std::uint8_t> expected = {'a', 'b', 'c', 'd', 'X', 'Y', 'Z', 0, 0, '!'};
    ASSERT_EQ(stream.Size(), std::ssize(expected));
    EXPECT_EQ(std::vector<std::uint8_t>(stream.Memory(), stream.Memory() + stream.Size()),
              expected);

    char tail[4] = {};
    stream.Seek(-2, TSeekOrigin::soEnd);
    // Only the last gap zero and '!' remain, so a request for 4 gets 2, then 0 at the end.
    EXPECT_EQ(stream.Read(tail, 4), 2);
    EXPECT_EQ(stream.Read(tail, 4), 0);
    EXPECT_THROW(stream.Seek(-1, TSeekOrigin::soBeginning), Exception);

    stream.Clear();
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_EQ(stream.Position(), 0);
}

// An array that shares the stream's bytes takes no copy of them, and keeps
// them while the stream is cleared and refilled or overwritten in place.
TEST(TMemoryStream, SharedBytesStayAsTheyWereWhenTheStreamGoesOn) {
    TMemoryStream stream;
    const QByteArray first("first picture", 13);
    stream.Write(first.constData(), first.size());
    const QByteArray shared = stream.Shared();
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(shared.constData()), stream.Memory())
        << "shared, not copied";

    stream.Clear();
    stream.Write("second", 6);
    EXPECT_EQ(shared, first);
    EXPECT_NE(reinterpret_cast<const std::uint8_t*>(shared.constData()), stream.Memory());

    const QByteArray second = stream.Shared();
    stream.Seek(0, TSeekOrigin::soBeginning);
    stream.Write("SE", 2);  // in place, over bytes an array still holds
    EXPECT_EQ(second, QByteArray("second"));
    EXPECT_EQ(stream.Shared(), QByteArray("SEcond"));
}

// Stepping between sizes reuses the memory; a fill far smaller than the one
// before gives it back at the next Clear; a fill larger than the one before
// asks for no room it will not use.
TEST(TMemoryStream, ClearKeepsMemoryNotFarLargerThanTheContents) {
    TMemoryStream stream;
    const auto fill = [&stream](std::size_t bytes) {
        stream.Clear();
        const std::vector<std::uint8_t> data(bytes);
        stream.Write(data.data(), std::ssize(data));
    };
    fill(1000);
    const std::int64_t room = stream.Capacity();
    fill(900);
    fill(1000);
    EXPECT_EQ(stream.Capacity(), room) << "kept while stepping between sizes";
    fill(100);
    EXPECT_EQ(stream.Capacity(), room) << "the large fill's memory, once";
    fill(100);
    EXPECT_LT(stream.Capacity(), room) << "given back once a small picture held it";
    fill(700);
    fill(1000);
    EXPECT_LT(stream.Capacity(), 1050) << "a large write gets the room it needs, no more";
}

}  // namespace
