// A black-and-white picture as a GIF file, for tests: Qt reads GIF but does
// not write it.
#pragma once

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <initializer_list>

// `image` (black and white) as a GIF file. Qt reads GIF but does not write it:
// LZW codes of 3 bits, each pixel a literal, the table cleared every two
// pixels so that the codes never grow.
inline QByteArray Gif(const QImage& image) {
    QByteArray gif("GIF89a");
    const auto append = [&gif](std::initializer_list<int> bytes) {
        for (const int byte : bytes) gif += static_cast<char>(byte);
    };
    const int w = image.width(), h = image.height();
    append({w & 0xFF, w >> 8, h & 0xFF, h >> 8, 0x80, 0, 0});          // a 2-colour table:
    append({0, 0, 0, 0xFF, 0xFF, 0xFF});                               // black, white
    append({',', 0, 0, 0, 0, w & 0xFF, w >> 8, h & 0xFF, h >> 8, 0});  // the image,
    append({2});                                                       // LZW code size 2
    QByteArray codes;
    std::uint32_t bits = 0;
    int count = 0;
    const auto put = [&](unsigned code) {
        bits |= code << count;
        for (count += 3; count >= 8; count -= 8, bits >>= 8)
            codes += static_cast<char>(bits & 0xFF);
    };
    int pixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x, ++pixels) {
            if (pixels % 2 == 0) put(4);  // clear
            put(qGray(image.pixel(x, y)) < 128 ? 0 : 1);
        }
    }
    put(5);  // end
    if (count > 0) codes += static_cast<char>(bits & 0xFF);
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif += static_cast<char>(block.size());
        gif += block;
    }
    append({0, ';'});
    return gif;
}
