/*
 * Turns an encoder symbol into one byte per module, either from a symbol at hand or from a text it
 * encodes first.
 */
#include "QrModules.h"

#include <algorithm>
#include <memory>

#include "QrImage.h"

QrModules ModulesOf(const QRcode& symbol) {
    QrModules modules;
    modules.width = symbol.width;
    const auto count =
        static_cast<std::size_t>(symbol.width) * static_cast<std::size_t>(symbol.width);
    modules.dark.resize(count);
    // libqrencode uses the higher bits of a module byte for other marks and bit 0 for dark, so
    // 0x03 becomes 1.
    std::transform(symbol.data, symbol.data + count, modules.dark.begin(),
                   [](unsigned char module) { return static_cast<std::uint8_t>(module & 1); });
    return modules;
}

std::optional<QrModules> EncodeQrModules(const char* text) {
    const QrBitmap::SymbolPtr symbol = EncodeQrSymbol(text);
    if (!symbol) return std::nullopt;
    return ModulesOf(*symbol);
}
