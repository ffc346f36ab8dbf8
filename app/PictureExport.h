// Getting the picture out of the window: a context menu on the picture
// ("Copy Picture", "Copy Picture with Quiet Zone", "Copy Text", "Save Picture
// As…", "Save Picture with Quiet Zone As…", "Print…"), each entry with a
// mnemonic and a window-wide shortcut (Ctrl+Shift+C, Ctrl+Shift+Q,
// Ctrl+Shift+T, Ctrl+S, Ctrl+Shift+S, Ctrl+P: none of them a key the edit box
// or the size box uses), and dragging the picture into other programs.
// Saving and printing live in PictureSave and PicturePrint.
//
// It only reads what a generation left, through a PictureSource: the BMP
// bytes last delivered, the image the control shows, and the text and pixel
// size read when that image arrived. It makes no picture and never writes the
// output file; it writes only the files the user names.
#pragma once

#include <QImage>
#include <QKeySequence>
#include <QMimeData>
#include <QObject>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "Events.h"

class QAction;
class QMenu;
class QWidget;
class TImage;

// What "Copy Picture" puts on the clipboard and a drag carries: `bmp` exactly
// as image/bmp, `image` encoded when asked for as image/png and the other
// image types Qt writes, and, when `file` is given, that file as
// text/uri-list. It has no application/x-qt-image (hasImage() is false), so
// that every platform plugin, Wayland's too, sends the bytes of image/bmp as
// they are.
std::unique_ptr<QMimeData> PictureMimeData(std::span<const std::uint8_t> bmp, const QImage& image,
                                           const QString& file = {});

// The white border readers expect around a QR Code, in modules.
inline constexpr int kQuietZoneModules = 4;

// `symbol`, a QR Code picture with no margin, inside a white border of 4
// modules (4 * pixelSize pixels) on each side, the quiet zone readers expect.
QImage WithQuietZone(const QImage& symbol, int pixelSize);

// `image` as an uncompressed 24-bit BMP file, top row first, each row padded
// with 0xFF to a multiple of 4 bytes: the layout of the output file.
std::vector<std::uint8_t> TopDown24BitBmp(const QImage& image);

// What the export reads of the window it serves.
struct PictureSource {
    TImage* image;                                       // shows the picture; its menu opens on it
    std::function<std::span<const std::uint8_t>()> bmp;  // the BMP bytes last delivered, or none
    std::function<QString()> text;                       // the text being encoded
    std::function<int()> pixelSize;                      // the pixel size being drawn at
};

class TPictureExport : public QObject {
    Q_OBJECT

public:
    // Adds the menu and dragging to `source.image`, and the shortcuts to
    // `window`, which owns the result.
    TPictureExport(QWidget* window, PictureSource source);

    // What dragging the picture carries: what Copy Picture copies, and the
    // output file. Null when there is no picture.
    std::unique_ptr<QMimeData> DragData() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Adds an entry to the menu. Triggered with a picture there, it runs
    // `entry` inside the event fence; without one, it does nothing. One with a
    // shortcut gets it across the whole window.
    void AddEntry(const QString& text, const QKeySequence& shortcut,
                  void (TPictureExport::*entry)());
    // The picture's menu, holding the entries.
    QMenu* Menu();
    // Enables the entries while there is a picture, disables them otherwise.
    void UpdateEntries();

    // The entries; each needs a picture.
    void CopyPicture();
    void CopyPictureWithQuietZone();
    void CopyText();
    void SavePicture();
    void SavePictureWithQuietZone();
    void Print();
    // Asks where to save the picture, with the quiet zone or without, and saves it.
    void SaveAs(const QString& title, bool quietZone);

    void PictureChanged(TObject* Sender);
    // The picture shown, and written last; none after a picture of size 0.
    bool HasPicture() const;
    bool OnPicture(const QPoint& point) const;
    const QImage& Image() const;

    QWidget* window_;
    PictureSource source_;
    std::vector<QAction*> entries_;    // the menu's entries, in order
    QMenu* menu_ = nullptr;            // made at its first opening
    QString text_;                     // the text of the picture shown
    int pixelSize_ = 0;                // and its pixel size
    std::optional<QPoint> pressedAt_;  // where a drag may start
};
