#include "Graphics.h"

#include <QByteArray>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "Exception.h"
#include "Streams.h"

namespace {

constexpr std::uint16_t kSignature = 0x4D42;  // "BM"
constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;

[[noreturn]] void Invalid(const std::string& why) {
    throw Exception("Bitmap image is not valid: " + why);
}

std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

void ReadExactly(TStream& stream, void* buffer, std::int64_t count) {
    if (stream.Read(buffer, count) != count) Invalid("the data ends early");
}

// Anything but uncompressed 24-bit: hand the whole file to Qt's reader.
QImage DecodeWithQt(TStream& stream, QByteArray file) {
    const qsizetype headerBytes = file.size();
    file.resize(headerBytes + stream.Size() - stream.Position());
    const auto rest = file.size() - headerBytes;
    if (stream.Read(file.data() + headerBytes, rest) != rest) Invalid("the data ends early");
    QImage image = QImage::fromData(file, "BMP");
    if (image.isNull()) Invalid("Qt's reader could not decode it");
    return image;
}

// Expands one row of 24-bit pixels (blue, green, red) into 32-bit ones, four
// pixels from each three little-endian words.
void ExpandBgrRowPortable(std::span<const std::uint8_t> bgr, std::span<QRgb> out) {
    constexpr QRgb kOpaque = 0xFF000000u;
    std::size_t x = 0;
    for (; x + 4 <= out.size(); x += 4) {
        std::uint32_t w[3];
        std::memcpy(w, bgr.data() + 3 * x, sizeof w);
        out[x] = kOpaque | (w[0] & 0xFFFFFFu);
        out[x + 1] = kOpaque | (w[0] >> 24) | ((w[1] & 0xFFFFu) << 8);
        out[x + 2] = kOpaque | (w[1] >> 16) | ((w[2] & 0xFFu) << 16);
        out[x + 3] = kOpaque | (w[2] >> 8);
    }
    for (; x < out.size(); ++x) {
        out[x] = qRgb(bgr[3 * x + 2], bgr[3 * x + 1], bgr[3 * x]);
    }
}

#if defined(__x86_64__)
// The same with one byte shuffle per four pixels.
__attribute__((target("ssse3"))) void ExpandBgrRowSsse3(std::span<const std::uint8_t> bgr,
                                                        std::span<QRgb> out) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    std::size_t x = 0;
    // Each load reads 16 bytes for the 12 it uses, so stop while 4 spare bytes remain.
    for (; 3 * x + 16 <= bgr.size() && x + 4 <= out.size(); x += 4) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr.data() + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.data() + x),
                         _mm_or_si128(_mm_shuffle_epi8(in, spread), opaque));
    }
    ExpandBgrRowPortable(bgr.subspan(3 * x), out.subspan(x));
}
#endif

void ExpandBgrRow(std::span<const std::uint8_t> bgr, std::span<QRgb> out) {
#if defined(__x86_64__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) return ExpandBgrRowSsse3(bgr, out);
#endif
    ExpandBgrRowPortable(bgr, out);
}

// Decodes the BMP at the stream's position into `picture`, which is left as
// it was when the bytes do not decode.
void Decode(TStream& stream, QImage& picture) {
    std::uint8_t headers[kFileHeaderBytes + kInfoHeaderBytes];
    ReadExactly(stream, headers, sizeof headers);
    const std::uint8_t* info = headers + kFileHeaderBytes;
    if (U16(headers) != kSignature) Invalid("no BM signature");
    const std::uint32_t offBits = U32(headers + 10);
    const std::uint32_t infoSize = U32(info);
    const auto width = static_cast<std::int32_t>(U32(info + 4));
    const auto height = static_cast<std::int32_t>(U32(info + 8));
    const std::uint16_t bitCount = U16(info + 14);
    const std::uint32_t compression = U32(info + 16);

    if (infoSize < kInfoHeaderBytes || offBits < kFileHeaderBytes + infoSize)
        Invalid("bad header sizes");
    if (height == std::numeric_limits<std::int32_t>::min()) Invalid("bad height");
    if (width == 0 || height == 0) {
        throw Exception("Cannot load a bitmap of " + std::to_string(width) + " x " +
                        std::to_string(height < 0 ? -std::int64_t{height} : height) + " pixels");
    }
    if (bitCount != 24 || compression != 0 || width < 0 || U16(info + 12) != 1) {
        picture = DecodeWithQt(stream,
                               QByteArray(reinterpret_cast<const char*>(headers), sizeof headers));
        return;
    }

    const bool topDown = height < 0;
    const int rows = topDown ? -height : height;
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    const std::int64_t needed = std::int64_t{offBits} - std::int64_t{sizeof headers} +
                                static_cast<std::int64_t>(rowBytes) * rows;
    if (stream.Size() - stream.Position() < needed) Invalid("the data ends early");

    // Skip whatever lies between the headers and the pixel array.
    for (std::uint32_t gap = offBits - sizeof headers; gap > 0;) {
        std::uint8_t skip[256];
        const std::uint32_t n = std::min<std::uint32_t>(gap, sizeof skip);
        ReadExactly(stream, skip, n);
        gap -= n;
    }

    // Held as the file has them, 24-bit. A picture of the same size that
    // nobody else shares is overwritten in place, saving the allocation.
    const QSize size(width, rows);
    const bool reusable =
        picture.size() == size && picture.format() == QImage::Format_BGR888 && picture.isDetached();
    QImage image = reusable ? std::move(picture) : QImage(size, QImage::Format_BGR888);
    if (image.isNull()) Invalid("too large to hold in memory");
    if (topDown && static_cast<std::size_t>(image.bytesPerLine()) == rowBytes) {
        ReadExactly(stream, image.bits(), static_cast<std::int64_t>(rowBytes) * rows);
    } else {
        std::vector<std::uint8_t> row(rowBytes);
        for (int r = 0; r < rows; ++r) {
            ReadExactly(stream, row.data(), static_cast<std::int64_t>(rowBytes));
            std::memcpy(image.scanLine(topDown ? r : rows - 1 - r), row.data(),
                        static_cast<std::size_t>(width) * 3);
        }
    }
    picture = std::move(image);
}

}  // namespace

void TBitmap::LoadFromStream(TStream* Stream) { Decode(*Stream, image_); }

void TBitmap::CopyRgb32(const QRect& part, QImage& into) const {
    const QRect shown = part & image_.rect();
    if (image_.format() != QImage::Format_BGR888) {
        into = image_.copy(shown).convertToFormat(QImage::Format_RGB32);
        return;
    }
    if (into.size() != shown.size() || into.format() != QImage::Format_RGB32 ||
        !into.isDetached()) {
        into = QImage(shown.size(), QImage::Format_RGB32);
    }
    for (int y = 0; y < shown.height(); ++y) {
        const std::span<const std::uint8_t> bgr(
            image_.constScanLine(shown.top() + y) + 3 * shown.left(),
            3 * static_cast<std::size_t>(shown.width()));
        ExpandBgrRow(bgr, {reinterpret_cast<QRgb*>(into.scanLine(y)),
                           static_cast<std::size_t>(shown.width())});
    }
}

TBitmap* TPicture::Bitmap() {
    if (!bitmap_) bitmap_ = std::make_unique<TBitmap>();
    return bitmap_.get();
}
