// Pictures: TBitmap, one decoded bitmap, and TPicture, what an image control
// shows.
#pragma once

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <memory>

#include "Events.h"

class TPicture;
class TStream;

// The window colour of a light desktop theme, which the image area keeps
// whatever the theme, so that a symbol on screen always has a light surround.
inline constexpr QRgb clBtnFace = qRgb(240, 240, 240);

class TBitmap {
public:
    // A bitmap of `Owner`, told of every new image, or of nobody.
    explicit TBitmap(TPicture* Owner = nullptr) : owner_(Owner) {}

    // Decodes a BMP file from the stream's position, which it advances past the
    // bytes read, replaces this bitmap with it and tells the owner. Uncompressed
    // 24-bit top-down files, the kind this system writes, are read straight into
    // place (from a memory stream, the pixels stay in the stream's bytes, which
    // the bitmap shares and the stream never changes); other kinds go through
    // Qt's BMP reader. Raises Exception, keeping
    // the old bitmap, on bytes that do not decode, including a 0 x 0 image and a
    // file shorter than its headers say.
    void LoadFromStream(TStream* Stream);

    int Width() const { return size_.width(); }
    int Height() const { return size_.height(); }
    bool Empty() const { return size_.isEmpty(); }
    // The pixels as an image; made from the shared bytes at the first call
    // after a load, then kept. For the GUI thread only.
    const QImage& Image() const;
    // Copies the pixels within `part` (clipped to the bitmap) into `into` as
    // 32-bit RGB, which draws several times faster than the 24-bit pixels the
    // bitmap holds; reuses the memory of `into` when it has the right size.
    void CopyRgb32(const QRect& part, QImage& into) const;
    // Draws the pixels within `part` (clipped to the bitmap) straight into
    // `target`, a 32-bit image (RGB32, or ARGB32 plain or premultiplied: every
    // pixel drawn is opaque) that nobody else shares, with the part's top left
    // at `at`. False, drawing nothing, for a bitmap not held as 24-bit pixels,
    // another target, or a part that does not fit in it.
    bool DrawRgb32(const QRect& part, QImage& target, QPoint at) const;

private:
    // Row `y` of the 24-bit pixels held in `bgr_`; nullptr when `image_`
    // holds the pixels.
    const std::uint8_t* Row(int y) const;

    TPicture* owner_;
    QSize size_;
    // The pixels of a top-down 24-bit file: the file's bytes, rows of
    // `rowBytes_` from `firstRow_` on.
    QByteArray bgr_;
    qsizetype firstRow_ = 0;
    qsizetype rowBytes_ = 0;
    mutable QImage image_;
};

class TPicture {
public:
    // The picture of `Owner`, the control that shows it.
    explicit TPicture(TObject* Owner = nullptr) : owner_(Owner) {}

    // The picture's bitmap, made empty on first use.
    TBitmap* Bitmap();
    // True while there is no bitmap, or an empty one.
    bool Empty() const { return !bitmap_ || bitmap_->Empty(); }

    // Fired, with the owner as sender, whenever the bitmap has loaded a new
    // image; not when a load fails and the old image stays.
    TNotifyEvent OnChange;
    // Fires OnChange; the bitmap calls it.
    void Changed();

private:
    TObject* owner_;
    std::unique_ptr<TBitmap> bitmap_;
};
