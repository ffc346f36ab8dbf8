// Getting the picture out of the window: a context menu on the picture
// ("Copy Picture", "Copy Picture with Quiet Zone", "Copy Text"), a window-wide
// shortcut for the first (Ctrl+Shift+C), and dragging the picture into other
// programs.
//
// It only reads what a generation left: the BMP bytes in the window's stream,
// the image Image1 shows, and the text that was in Edit1 when that image
// arrived. It makes no picture and writes no file.
#pragma once

#include <QImage>
#include <QMimeData>
#include <QObject>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "Events.h"

class QMenu;
class TForm1;

// What "Copy Picture" puts on the clipboard and a drag carries: `bmp` exactly
// as image/bmp, `image` through Qt (image/png and the other image formats Qt
// offers) and, when `file` is given, that file as text/uri-list.
std::unique_ptr<QMimeData> PictureMimeData(std::span<const std::uint8_t> bmp, const QImage& image,
                                           const QString& file = {});

// `symbol`, a QR Code picture with no margin, inside a white border of 4
// modules (4 * pixelSize pixels) on each side, the quiet zone readers expect.
QImage WithQuietZone(const QImage& symbol, int pixelSize);

// `image` as an uncompressed 24-bit BMP file, top row first, each row padded
// with 0xFF to a multiple of 4 bytes: the layout of the output file.
std::vector<std::uint8_t> TopDown24BitBmp(const QImage& image);

class TPictureExport : public QObject {
public:
    // Adds the menu, the shortcut and dragging to `form`, which owns the result.
    explicit TPictureExport(TForm1* form);

    void CopyPicture();
    void CopyPictureWithQuietZone();
    void CopyText();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PictureChanged(TObject* Sender);
    // The picture shown, and written last; none after a picture of size 0.
    bool HasPicture() const;
    bool OnPicture(const QPoint& point) const;
    std::span<const std::uint8_t> Bmp() const;
    const QImage& Image() const;
    int PixelSize() const;

    TForm1* form_;
    QMenu* menu_;
    QString text_;                     // Edit1's text when the picture arrived
    std::optional<QPoint> pressedAt_;  // where a drag may start
};
