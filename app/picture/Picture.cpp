/*
 * Turns the modules of a symbol into a BMP, an image, a PNG or an SVG. Each form takes its size
 * from PictureSide and shifts the symbol by the quiet zone, so they all show the same picture.
 * PictureImage copies its pixels out of the BMP that PictureBmp makes, while PicturePng and
 * PictureSvg draw from the modules directly. PictureFile chooses by type, and an empty PNG becomes
 * an exception there.
 */
#include "Picture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageWriter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "Bmp.h"
#include "Exception.h"
#include "QrImage.h"

namespace {

// Pixels per metre at 96 dpi, as PNG records it.
constexpr int kScreenDotsPerMeter = 3780;

// What each PictureType carries, in the order of its index.
struct TypeText {
    const char* extension;
    const char* filter;  // marked for translation
};
constexpr TypeText kTypeTexts[] = {
    {"png", QT_TRANSLATE_NOOP("PictureSave", "PNG image (*.png)")},
    {"svg", QT_TRANSLATE_NOOP("PictureSave", "SVG image (*.svg)")},
    {"bmp", QT_TRANSLATE_NOOP("PictureSave", "BMP, exactly as written (*.bmp)")},
};
// This order decides only how the types are listed; kTypeTexts is reached through index_, so its
// rows must keep to the index values instead.
constexpr PictureType kTypes[] = {PictureType::Png, PictureType::Svg, PictureType::Bmp};

// A quiet zone of 0 is valid, but a negative one would become a huge number in PictureBmp's casts
// to unsigned.
bool Drawable(const QrModules& modules, int pixelSize, int quietZone) {
    return modules.width > 0 && pixelSize > 0 && quietZone >= 0;
}

// Copies the bytes, so the result outlives the vector it was made from.
QByteArray Bytes(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())};
}

}  // namespace

std::span<const PictureType> PictureType::All() { return kTypes; }

std::optional<PictureType> PictureType::OfExtension(QStringView extension) {
    // The table holds extensions without a dot, so "PNG" matches and ".png" does not; an empty
    // extension matches none.
    for (const PictureType type : kTypes) {
        if (extension.compare(QLatin1String(kTypeTexts[type.index_].extension),
                              Qt::CaseInsensitive) == 0) {
            return type;
        }
    }
    return std::nullopt;
}

QString PictureType::Extension() const { return QString::fromLatin1(kTypeTexts[index_].extension); }

QString PictureType::Filter() const {
    return QCoreApplication::translate("PictureSave", kTypeTexts[index_].filter);
}

std::vector<std::uint8_t> PictureBmp(const QrModules& modules, int pixelSize, int quietZone) {
    if (!Drawable(modules, pixelSize, quietZone)) return {};
    return QrBmpFile(modules.dark, static_cast<std::uint32_t>(modules.width),
                     static_cast<std::uint32_t>(quietZone), static_cast<std::uint32_t>(pixelSize));
}

QImage PictureImage(const QrModules& modules, int pixelSize, int quietZone) {
    const std::vector<std::uint8_t> bmp = PictureBmp(modules, pixelSize, quietZone);
    if (bmp.empty()) return {};
    // A 24-bit image pads its rows to 4 bytes, as the BMP does: the pixel
    // array is the image's, row for row.
    const int side = PictureSide(modules.width, pixelSize, quietZone);
    QImage image(side, side, QImage::Format_BGR888);
    if (image.isNull()) return {};  // no memory for it
    const auto rowBytes = static_cast<std::size_t>(BmpRowBytes(static_cast<std::uint64_t>(side)));
    for (int y = 0; y < side; ++y) {
        // Rows are copied without a flip, which relies on the BMP holding its top row first. With
        // a side of 21, 63 bytes are copied of the 64 that each row takes; the padding byte is
        // left out.
        std::memcpy(image.scanLine(y),
                    bmp.data() + kBmpHeadersSize + rowBytes * static_cast<std::size_t>(y),
                    3 * static_cast<std::size_t>(side));
    }
    return image;
}

QByteArray PicturePng(const QrModules& modules, int pixelSize, int quietZone) {
    if (!Drawable(modules, pixelSize, quietZone)) return {};
    const int sideModules = modules.width + 2 * quietZone;
    const int side = PictureSide(modules.width, pixelSize, quietZone);
    // One bit a pixel, the first pixel in the top bit: 1 is dark.
    QImage image(side, side, QImage::Format_Mono);
    if (image.isNull()) return {};  // no memory for it
    // Index 0 is white, so a row filled with zeros is blank and only dark modules need drawing.
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.setDotsPerMeterX(kScreenDotsPerMeter);
    image.setDotsPerMeterY(kScreenDotsPerMeter);
    const auto rowBytes = static_cast<std::size_t>(image.bytesPerLine());
    std::vector<uchar> row(rowBytes);
    for (int y = 0; y < sideModules; ++y) {
        // The buffer is reused for each row of modules; without clearing, dark bits of the row
        // above would stay. Rows in the quiet zone keep this blank state.
        std::ranges::fill(row, uchar{0});
        const int symbolY = y - quietZone;
        if (symbolY >= 0 && symbolY < modules.width) {
            for (int x = 0; x < modules.width; ++x) {
                if (!modules.Dark(x, symbolY)) continue;
                // At 3 pixels per module and a quiet zone of 4, module 0 covers pixels 12 to 14:
                // byte 1, bits 0x08, 0x04 and 0x02.
                for (int px = (x + quietZone) * pixelSize, end = px + pixelSize; px < end; ++px) {
                    row[static_cast<std::size_t>(px >> 3)] |= static_cast<uchar>(0x80 >> (px & 7));
                }
            }
        }
        for (int dy = 0; dy < pixelSize; ++dy) {
            std::memcpy(image.scanLine(y * pixelSize + dy), row.data(), rowBytes);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) return {};
    return png;
}

QByteArray PictureSvg(const QrModules& modules, int pixelSize, int quietZone) {
    const int side = modules.width + 2 * quietZone;
    const QByteArray sideText = QByteArray::number(side);
    // CSS pixels: a renderer at 96 dpi draws `pixelSize` of its pixels a module.
    const QByteArray pixels =
        QByteArray::number(PictureSide(modules.width, pixelSize, quietZone)) + "px";
    QByteArray svg;
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // A symbol of 21 modules with a quiet zone of 4 at 8 pixels gets a viewBox of 29 and a width
    // of 232px, so path coordinates stay in whole modules.
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" viewBox=\"0 0 " + sideText +
           ' ' + sideText + "\" width=\"" + pixels + "\" height=\"" + pixels +
           "\" shape-rendering=\"crispEdges\">\n";
    // Without this rect the quiet zone and the light modules would be transparent.
    svg += "<rect width=\"" + sideText + "\" height=\"" + sideText + "\" fill=\"#FFFFFF\"/>\n";
    svg += "<path d=\"";
    // Each run of dark modules in a row is one rectangle, one module high.
    modules.ForEachDarkRun([&](int x, int y, int length) {
        // A run of 7 from module 0,0 with a quiet zone of 4 gives "M4,4h7v1h-7z".
        const QByteArray run = QByteArray::number(length);
        svg += 'M' + QByteArray::number(x + quietZone) + ',' + QByteArray::number(y + quietZone) +
               'h' + run + "v1h-" + run + 'z';
    });
    svg += "\" fill=\"#000000\"/>\n</svg>\n";
    return svg;
}

QByteArray PictureFile(const QrModules& modules, int pixelSize, const QByteArray& bmp,
                       PictureType type, bool quietZone) {
    const int border = QuietZone(quietZone);
    if (type == PictureType::Png) {
        QByteArray png = PicturePng(modules, pixelSize, border);
        // Stops here so that a caller does not write an empty file.
        if (png.isEmpty())
            throw Exception(
                QCoreApplication::translate("PictureSave", "The picture could not be made a PNG")
                    .toStdString());
        return png;
    }
    if (type == PictureType::Svg) return PictureSvg(modules, pixelSize, border);
    // The modules and pixelSize are not looked at here, so `bmp` must already show the same symbol
    // at the same size.
    if (!quietZone) return bmp;
    return Bytes(PictureBmp(modules, pixelSize, border));
}
