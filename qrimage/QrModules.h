// A QR Code symbol as its modules, apart from any picture of it: copied from
// the encoder's symbol, or encoded from a text without drawing anything.
#pragma once

#include <qrencode.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// A QR Code symbol, module by module.
struct QrModules {
    int width = 0;                   // modules per side, 21 to 177; 0 for none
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

// The modules of the encoder's `symbol`, copied: they outlive it.
QrModules ModulesOf(const QRcode& symbol);

// The modules of the symbol ComposeQrBitmap draws for `text` (NUL-terminated
// bytes), encoded as it encodes them but not drawn; none when the encoder
// makes no symbol (empty text, text too long). Safe to call from several
// threads at once.
std::optional<QrModules> EncodeQrModules(const char* text);
