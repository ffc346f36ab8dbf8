/*
 * Decodes BMP data from a stream into a bitmap and hands its pixels out as 24-bit rows, a QImage
 * or opaque 32-bit pixels. Loading checks the headers, then takes one of two paths: top-down
 * 24-bit pixels stay as raw bytes in `bgr_`, other kinds become a QImage in `image_`. Whether
 * `bgr_` is null tells the later methods which of the two holds the pixels. A finished load calls
 * the owning picture, which fires its change event.
 */
#include "Graphics.h"

#include <QByteArray>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <string>

#include "Bmp.h"
#include "Events.h"
#include "Exception.h"
#include "Streams.h"

namespace {

[[noreturn]] void Invalid(const std::string& why) {
    throw Exception("Bitmap image is not valid: " + why);
}

void ReadExactly(TStream& stream, void* buffer, std::int64_t count) {
    if (stream.Read(buffer, count) != count) Invalid("the data ends early");
}

// Reads the two header records at the stream's position and checks them.
BmpHeaders ReadHeaders(TStream& stream) {
    BmpHeaders headers;
    // Leaves the stream just past both records; the two pixel readers start from there.
    ReadExactly(stream, &headers, sizeof headers);
    const BITMAPFILEHEADER& file = headers.file;
    const BITMAPINFOHEADER& info = headers.info;
    if (file.bfType != kBmpSignature) Invalid("no BM signature");
    if (info.biSize < sizeof info || file.bfOffBits < sizeof file + info.biSize)
        Invalid("bad header sizes");
    const std::int32_t width = info.biWidth;
    const std::int32_t height = info.biHeight;
    // The lowest 32-bit value has no positive counterpart, so negating the height below, or in the
    // top-down reader, would overflow.
    if (height == std::numeric_limits<std::int32_t>::min()) Invalid("bad height");
    if (width == 0 || height == 0) {
        throw Exception("Cannot load a bitmap of " + std::to_string(width) + " x " +
                        std::to_string(height < 0 ? -height : height) + " pixels");
    }
    return headers;
}

// True for the files this system writes: uncompressed 24-bit, top row first,
// the pixels right after the two records.
bool IsTopDown24Bit(const BmpHeaders& headers) {
    const BITMAPINFOHEADER& info = headers.info;
    return headers.file.bfOffBits == kBmpHeadersSize && info.biSize == sizeof info &&
           info.biPlanes == 1 && info.biBitCount == 24 && info.biCompression == 0 &&
           info.biWidth > 0 && info.biHeight < 0;
}

// The pixels of a top-down 24-bit file, whose rows are laid out as a 24-bit
// QImage's, each padded to a multiple of 4 bytes. From a memory stream they
// are shared, not copied: the stream never changes bytes another array holds
// (it copies them before a write in place and leaves them on a Clear).
struct TopDownPixels {
    QByteArray bytes;
    // Offset of row 0 in `bytes`: the stream position when the stream's whole array is shared, 0
    // when the pixels were read into an array of their own.
    qsizetype firstRow;
    qsizetype rowBytes;
};

TopDownPixels ReadTopDown24Bit(TStream& stream, const BmpHeaders& headers) {
    const QSize size(headers.info.biWidth, -headers.info.biHeight);
    const auto rowBytes = static_cast<qsizetype>(BmpRowBytes(size.width()));
    // Multiplied in 64 bits, as width and height come straight from the file. With rows padded to
    // 4 bytes, 5 x 2 pixels take 2 * 16 = 32 bytes, not 30.
    const std::int64_t pixelBytes = static_cast<std::int64_t>(rowBytes) * size.height();
    const std::int64_t at = stream.Position();
    // Tested before any allocation, so a short file with huge dimensions is refused without asking
    // for the memory.
    if (stream.Size() - at < pixelBytes) Invalid("the data ends early");
    if (auto* const memory = dynamic_cast<TMemoryStream*>(&stream)) {
        // Sharing reads nothing, so the position is moved past the pixels by hand, as the copying
        // path below does by reading.
        stream.Seek(pixelBytes, TSeekOrigin::soCurrent);
        return {memory->Shared(), static_cast<qsizetype>(at), rowBytes};
    }
    QByteArray bytes;
    try {
        bytes.resize(static_cast<qsizetype>(pixelBytes));
    } catch (const std::bad_alloc&) {
        Invalid("too large to hold in memory");
    }
    ReadExactly(stream, bytes.data(), pixelBytes);
    return {std::move(bytes), 0, rowBytes};
}

// Any other kind of BMP: the whole file goes to Qt's reader.
QImage ReadWithQt(TStream& stream, const BmpHeaders& headers) {
    // The headers have already left the stream, so they are put back in front of the rest.
    // Everything up to the stream's end is taken, which leaves the position there.
    QByteArray file(reinterpret_cast<const char*>(&headers), sizeof headers);
    const qsizetype rest = stream.Size() - stream.Position();
    file.resize(file.size() + rest);
    ReadExactly(stream, file.data() + sizeof headers, rest);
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
        // For bytes 01 to 0C the words are 04030201, 08070605 and 0C0B0A09, and the pixels come
        // out as FF030201, FF060504, FF090807 and FF0C0B0A. The second and third pixels each
        // straddle two words.
        std::uint32_t w[3];
        std::memcpy(w, bgr.data() + 3 * x, sizeof w);
        out[x] = kOpaque | (w[0] & 0xFFFFFFu);
        out[x + 1] = kOpaque | (w[0] >> 24) | ((w[1] & 0xFFFFu) << 8);
        out[x + 2] = kOpaque | (w[1] >> 16) | ((w[2] & 0xFFu) << 16);
        out[x + 3] = kOpaque | (w[2] >> 8);
    }
    // The last one to three pixels go bytewise, since a 12-byte load would run past the row.
    for (; x < out.size(); ++x) {
        out[x] = qRgb(bgr[3 * x + 2], bgr[3 * x + 1], bgr[3 * x]);
    }
}

#if defined(__x86_64__)
// The same with one byte shuffle per four pixels.
__attribute__((target("ssse3"))) void ExpandBgrRowSsse3(std::span<const std::uint8_t> bgr,
                                                        std::span<QRgb> out) {
    // An index of -1 makes the shuffle write zero, leaving the top byte of each pixel free for the
    // alpha.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    std::size_t x = 0;
    // Each load reads 16 bytes for the 12 it uses, so stop while 4 spare bytes remain.
    for (; 3 * x + 16 <= bgr.size() && x + 4 <= out.size(); x += 4) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr.data() + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.data() + x),
                         _mm_or_si128(_mm_shuffle_epi8(in, spread), opaque));
    }
    // Finishes what the loop could not load: of 8 pixels in 24 bytes, the second load would end at
    // byte 28, so the last four are done here.
    ExpandBgrRowPortable(bgr.subspan(3 * x), out.subspan(x));
}
#endif

void ExpandBgrRow(std::span<const std::uint8_t> bgr, std::span<QRgb> out) {
#if defined(__x86_64__)
    // Asked once and remembered. The SSSE3 version may run only where the processor has those
    // instructions.
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) return ExpandBgrRowSsse3(bgr, out);
#endif
    ExpandBgrRowPortable(bgr, out);
}

}  // namespace

void TBitmap::LoadFromStream(TStream* Stream) {
    const BmpHeaders headers = ReadHeaders(*Stream);
    if (IsTopDown24Bit(headers)) {
        // Whatever can throw runs before the first member is assigned, which is how a failed load
        // keeps the old bitmap.
        TopDownPixels pixels = ReadTopDown24Bit(*Stream, headers);
        size_ = QSize(headers.info.biWidth, -headers.info.biHeight);
        bgr_ = std::move(pixels.bytes);
        firstRow_ = pixels.firstRow;
        rowBytes_ = pixels.rowBytes;
        // Drops the previous picture's image; otherwise Image() would go on returning it.
        image_ = QImage();
    } else {
        image_ = ReadWithQt(*Stream, headers);
        size_ = image_.size();
        bgr_ = QByteArray();
    }
    // Comes last, so that a handler reading the bitmap sees the new size and pixels.
    if (owner_ != nullptr) owner_->Changed();
}

const std::uint8_t* TBitmap::Row(int y) const {
    if (bgr_.isNull()) return nullptr;
    // `y` is not checked. The pointer goes into `bgr_` and lasts until the next load.
    return reinterpret_cast<const std::uint8_t*>(bgr_.constData()) + firstRow_ + y * rowBytes_;
}

const QImage& TBitmap::Image() const {
    if (image_.isNull() && !bgr_.isNull()) {
        QImage image(size_, QImage::Format_BGR888);
        if (image.isNull()) throw Exception("Out of memory while making the bitmap's image");
        // The two row strides are computed separately, so the shorter one bounds the copy.
        const auto rowLength =
            static_cast<std::size_t>(std::min<qsizetype>(rowBytes_, image.bytesPerLine()));
        for (int y = 0; y < size_.height(); ++y) std::memcpy(image.scanLine(y), Row(y), rowLength);
        image_ = std::move(image);
    }
    return image_;
}

void TBitmap::CopyRgb32(const QRect& part, QImage& into) const {
    const QRect shown = part & QRect(QPoint(0, 0), size_);
    if (bgr_.isNull()) {
        into = image_.copy(shown).convertToFormat(QImage::Format_RGB32);
        return;
    }
    // A shared `into` is replaced rather than detached, which would copy pixels about to be
    // overwritten.
    if (into.size() != shown.size() || into.format() != QImage::Format_RGB32 ||
        !into.isDetached()) {
        into = QImage(shown.size(), QImage::Format_RGB32);
    }
    DrawRgb32(shown, into, {0, 0});
}

bool TBitmap::DrawRgb32(const QRect& part, QImage& target, QPoint at) const {
    // `at` receives the corner of the clipped part: if `part` starts at column -10, bitmap column
    // 0 lands at `at.x()`.
    const QRect shown = part & QRect(QPoint(0, 0), size_);
    const QImage::Format format = target.format();
    const bool thirtyTwoBit = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                              format == QImage::Format_ARGB32_Premultiplied;
    // Refusals come before the first write, so false means an untouched target. The bounds test
    // matters because the rows below are written through raw pointers, and scanLine would
    // deep-copy a shared target.
    if (bgr_.isNull() || !thirtyTwoBit || !target.isDetached() ||
        !target.rect().contains(QRect(at, shown.size()))) {
        return false;
    }
    for (int y = 0; y < shown.height(); ++y) {
        const std::span<const std::uint8_t> bgr(Row(shown.top() + y) + 3 * shown.left(),
                                                3 * static_cast<std::size_t>(shown.width()));
        // `at.x()` is added after the cast, so it counts pixels, not bytes.
        ExpandBgrRow(bgr, {reinterpret_cast<QRgb*>(target.scanLine(at.y() + y)) + at.x(),
                           static_cast<std::size_t>(shown.width())});
    }
    return true;
}

TBitmap* TPicture::Bitmap() {
    // The bitmap gets this picture as its owner, so its loads report to Changed(). The picture
    // keeps ownership of the returned pointer.
    if (!bitmap_) bitmap_ = std::make_unique<TBitmap>(this);
    return bitmap_.get();
}

void TPicture::Changed() { DoEvent(OnChange, owner_); }
