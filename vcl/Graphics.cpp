#include "Graphics.h"

#include <QByteArray>
#include <cstdint>
#include <cstring>
#include <string>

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
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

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

QImage Decode(TStream& stream) {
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
    if (width == 0 || height == 0) {
        throw Exception("Cannot load a bitmap of " + std::to_string(width) + " x " +
                        std::to_string(height < 0 ? -std::int64_t{height} : height) + " pixels");
    }
    if (bitCount != 24 || compression != 0 || width < 0 || U16(info + 12) != 1) {
        return DecodeWithQt(stream, QByteArray(reinterpret_cast<const char*>(headers),
                                               sizeof headers));
    }

    // Skip whatever lies between the headers and the pixel array.
    for (std::uint32_t gap = offBits - sizeof headers; gap > 0;) {
        std::uint8_t skip[256];
        const std::uint32_t n = std::min<std::uint32_t>(gap, sizeof skip);
        ReadExactly(stream, skip, n);
        gap -= n;
    }

    const bool topDown = height < 0;
    const int rows = topDown ? -height : height;
    QImage image(width, rows, QImage::Format_BGR888);
    if (image.isNull()) Invalid("too large to hold in memory");
    const std::int64_t rowBytes = (std::int64_t{width} * 3 + 3) / 4 * 4;
    if (topDown && image.bytesPerLine() == rowBytes) {
        ReadExactly(stream, image.bits(), rowBytes * rows);
        return image;
    }
    std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes));
    for (int r = 0; r < rows; ++r) {
        ReadExactly(stream, row.data(), rowBytes);
        std::memcpy(image.scanLine(topDown ? r : rows - 1 - r), row.data(),
                    static_cast<std::size_t>(width) * 3);
    }
    return image;
}

}  // namespace

void TBitmap::LoadFromStream(TStream* Stream) { image_ = Decode(*Stream); }

TBitmap* TPicture::Bitmap() {
    if (!bitmap_) bitmap_ = std::make_unique<TBitmap>();
    return bitmap_.get();
}
