// compose_bmp TEXT SIZE OUT: writes the composer's BMP file of TEXT at SIZE
// pixels per module to OUT, with the C library's binary writes.
#include <cstdio>
#include <string>

#include "BmpBytes.h"
#include "QrImage.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: compose_bmp TEXT SIZE OUT\n");
        return 2;
    }
    const auto bytes =
        BmpBytes(ComposeQrBitmap(argv[1], static_cast<std::uint32_t>(std::stoul(argv[2]))));
    std::FILE* const out = std::fopen(argv[3], "wb");
    if (out == nullptr) return 1;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written ? 0 : 1;
}
