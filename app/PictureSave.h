// Saving the picture in a file of the user's choosing: the dialog that asks
// where and in which type (PNG, SVG, or BMP exactly as written), the SVG drawn
// from the modules, the file name made from the text, and the write that
// leaves an old file whole when it fails.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class QWidget;

// A QR Code symbol, module by module.
struct QrModules {
    int width = 0;                   // modules per side; 0 for none
    std::vector<std::uint8_t> dark;  // width * width, row by row from the top left; 1 dark

    bool Dark(int x, int y) const { return dark[static_cast<std::size_t>(y * width + x)] != 0; }

    // Calls run(x, y, length) for each run of dark modules in a row, the rows
    // from the top, each from the left.
    template <class Run>
    void ForEachDarkRun(Run&& run) const {
        for (int y = 0; y < width; ++y) {
            for (int x = 0; x < width;) {
                if (!Dark(x, y)) {
                    ++x;
                    continue;
                }
                const int start = x;
                while (x < width && Dark(x, y)) ++x;
                run(start, y, x - start);
            }
        }
    }
};

// The modules of `picture`, a symbol drawn with no margin at `pixelSize`
// pixels per module, read one pixel per module (its centre). None when the
// picture or the pixel size is empty.
QrModules ModulesOf(const QImage& picture, int pixelSize);

// `modules` as an SVG document: a viewBox in modules, the symbol plus
// `quietZone` white modules on each side, one path of the dark modules over a
// white rect, crisp edges, and a width and height in millimetres that give
// each module the size `pixelSize` pixels have on a 96-dpi screen
// (pixelSize / 96 inch).
QByteArray QrSvg(const QrModules& modules, int quietZone, int pixelSize);

// The name proposed for a file holding the picture of `text`: "qr-", then the
// first 40 characters of `text` with each run of characters other than
// letters, digits, '-', '_' and '.' turned into one '-' (none at either end),
// then '.' and `extension`. Just "qr." and the extension when nothing is left.
QString PictureFileName(const QString& text, const QString& extension);

// The user's Pictures and Documents folders, each the home folder when missing.
QString PicturesFolder();
QString DocumentsFolder();

enum class PictureType { Png, Svg, Bmp };

// Where to save and in which type, as the user chose them.
struct SaveChoice {
    QString file;
    PictureType type;
};

// Asks with a file dialog titled `title`, which starts in the Pictures folder
// with the name made from `text` and offers PNG (first), SVG and "BMP,
// exactly as written". A typed extension of one of them picks that type;
// otherwise the chosen type's extension is added. The dialog asks before it
// replaces a file. None when the user cancels.
std::optional<SaveChoice> AskWhereToSave(QWidget* parent, const QString& title,
                                         const QString& text);

// What a saved file holds.
struct PictureToSave {
    const QImage& image;                // the picture as shown: the symbol, no margin
    std::span<const std::uint8_t> bmp;  // its BMP file as written
    int pixelSize;                      // the pixel size it was drawn at
    bool quietZone;                     // with the 4-module white border
};

// The bytes of `picture` as a file of `type`. PNG: the picture, marked as 96
// dpi. SVG: QrSvg of its modules. BMP: `bmp` itself without the quiet zone,
// the quiet-zone picture in the output file's layout with it.
QByteArray PictureFile(const PictureToSave& picture, PictureType type);

// Replaces `file` with `bytes`, through a temporary file in the same folder
// that is renamed over it only once it is whole, so that a failure leaves any
// old file as it was. Raises Exception "Could not save FILE: REASON" on
// failure.
void SaveWholeFile(const QString& file, const QByteArray& bytes);
