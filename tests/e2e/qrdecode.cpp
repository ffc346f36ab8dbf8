// qrdecode FILE: prints the bytes of the QR Code in an image file, exactly,
// with nothing added; exits 1 when there is none. A square picture is a QR
// Code with no margin, as qrbmp draws it: a BMP file as qrbmp writes it, or
// any image Qt reads (the PNG on the clipboard, a saved picture). Any other
// picture (a printed page, rendered) is read as it is, margins and all.
#include <QImage>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "QrDecode.h"
#include "QrImageDecode.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qrdecode FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
    std::optional<std::string> text;
    if (file.size() >= 2 && file[0] == 'B' && file[1] == 'M') {
        text = DecodeQrBmp(file);
    } else {
        const QImage image = QImage::fromData(file.data(), static_cast<int>(file.size()));
        if (!image.isNull() && image.width() == image.height()) {
            text = DecodeUnframedQr([&](int x, int y) { return qGray(image.pixel(x, y)); },
                                    image.width());
        } else if (!image.isNull()) {
            text = DecodeQrImage(image);
        }
    }
    if (!text) return 1;
    std::fwrite(text->data(), 1, text->size(), stdout);
    return 0;
}
