// bmpdecode FILE: prints the bytes of the QR Code in a BMP file as written by
// qrbmp, exactly, with nothing added; exits 1 when there is none.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "QrDecode.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bmpdecode FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
    const auto text = DecodeQrBmp(file);
    if (!text) return 1;
    std::fwrite(text->data(), 1, text->size(), stdout);
    return 0;
}
