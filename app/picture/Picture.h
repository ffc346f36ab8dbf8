// The picture the window made last, as one record, and every form the
// features beside the window make of it: the BMP with and without the quiet
// zone, the image, the PNG, the SVG, the file of a chosen type and the layout
// of a printed page. Plain functions: no widgets, no dialogs.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

#include "QrModules.h"

// The white border readers expect around a QR Code, in modules.
inline constexpr int kQuietZoneModules = 4;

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

enum class PictureType { Png, Svg, Bmp };

// The bytes of `picture`, with the quiet zone or without, as a file of
// `type`: PicturePng, PictureSvg, or for BMP the bytes delivered (no quiet
// zone) or PictureBmp (with it). Raises Exception when the PNG cannot be made.
QByteArray PictureFile(const PictureRecord& picture, PictureType type, bool quietZone);

// Where the code and its text go on a printable area of `area` dots at `dpi`
// dots per inch, for a symbol of `modules` modules per side drawn at
// `pixelSize` pixels per module, with `textHeight` dots under it for the text.
struct PrintLayout {
    int dotsPerModule;  // pixelSize / 96 inch in whole dots; when the code does
                        // not fit, the most whole dots that fit; at least 1
    QRect code;         // the symbol and its quiet zone, centred in the area
    QRect text;         // the line under the code, as wide as the area
};
PrintLayout LayOutPrint(int modules, int pixelSize, int dpi, QSize area, int textHeight);
