// The picture the window made last, as one record, and every form the
// features beside the window make of it: the BMP with and without the quiet
// zone, the image, the PNG, the SVG, the file of a chosen type and the layout
// of a printed page. Plain functions: no widgets, no dialogs.
//
// PictureFile is the one way to a picture file's bytes: Save, Copy, Drag and
// the list all make theirs with it.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "QrModules.h"

// The white border readers expect around a QR Code, in modules.
inline constexpr int kQuietZoneModules = 4;

// The white border of a picture on each side, in modules: kQuietZoneModules
// with the quiet zone, none without.
constexpr int QuietZone(bool withQuietZone) { return withQuietZone ? kQuietZoneModules : 0; }

// Pixels per side of the picture of a symbol `width` modules wide at
// `pixelSize` pixels per module inside `quietZone` modules on each side.
constexpr int PictureSide(int width, int pixelSize, int quietZone) {
    return (width + 2 * quietZone) * pixelSize;
}

// A type of picture file, with its extension and the save dialog's filter.
class PictureType {
public:
    static const PictureType Png;
    static const PictureType Svg;
    static const PictureType Bmp;

    // Every type, in the order the save dialog offers them: PNG first.
    static std::span<const PictureType> All();
    // The type whose extension is `extension`, in any case; none for another.
    static std::optional<PictureType> OfExtension(QStringView extension);

    // "png", "svg" or "bmp".
    QString Extension() const;
    // The save dialog's filter for it, translated: "PNG image (*.png)".
    QString Filter() const;

    constexpr bool operator==(const PictureType&) const = default;

private:
    constexpr explicit PictureType(int index) : index_(index) {}

    int index_;  // into the table of extensions and filters
};
inline constexpr PictureType PictureType::Png{0};
inline constexpr PictureType PictureType::Svg{1};
inline constexpr PictureType PictureType::Bmp{2};

// One picture as the window made it. A copy is cheap and stands alone: the
// BMP's bytes are shared, never changed, and outlive the next picture.
struct PictureRecord {
    QString text;       // the text the symbol holds, read back from its character set
    int pixelSize = 0;  // pixels per module, 1 to 10
    QrModules modules;  // the symbol as the encoder gave it
    QByteArray bmp;     // the BMP file as delivered to the window and the output file
};

// The picture of `modules` at `pixelSize` pixels per module inside
// `quietZone` white modules on each side, as an uncompressed 24-bit BMP in the
// output file's layout (with no quiet zone, the output file's very bytes).
// Empty for no modules or a pixel size of 0.
std::vector<std::uint8_t> PictureBmp(const QrModules& modules, int pixelSize, int quietZone);

// The same picture as a 24-bit image (QImage::Format_BGR888), as the window
// shows it. Null for no modules, a pixel size of 0, or no memory for it.
QImage PictureImage(const QrModules& modules, int pixelSize, int quietZone);

// The same picture as a PNG file of two colours (1 bit per pixel, black and
// white), marked as 96 dpi. Empty for no modules or a pixel size of 0.
QByteArray PicturePng(const QrModules& modules, int pixelSize, int quietZone);

// The same picture as an SVG document: a viewBox in modules, the symbol and
// its quiet zone, one path of the dark modules over a white rect, crisp
// edges, and a width and height in CSS pixels (1/96 inch) that give each
// module `pixelSize` pixels at 96 dpi and its true size in millimetres.
QByteArray PictureSvg(const QrModules& modules, int pixelSize, int quietZone);

// The picture of `modules` at `pixelSize`, with the quiet zone or without, as
// a file of `type`: PicturePng, PictureSvg, or for BMP `bmp` (the BMP as
// delivered, which has no quiet zone: shared, not copied) or PictureBmp
// (with it). Raises Exception when the PNG cannot be made; empty when a BMP
// with the quiet zone would not fit the BMP size fields.
QByteArray PictureFile(const QrModules& modules, int pixelSize, const QByteArray& bmp,
                       PictureType type, bool quietZone);

// The same for the picture of `picture`.
inline QByteArray PictureFile(const PictureRecord& picture, PictureType type, bool quietZone) {
    return PictureFile(picture.modules, picture.pixelSize, picture.bmp, type, quietZone);
}
