#include "AnsiText.h"

#include <climits>
#include <cwchar>

std::string ToAnsiString(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    std::mbstate_t state{};
    char buffer[MB_LEN_MAX];
    for (const wchar_t c : text.toStdWString()) {
        const std::size_t n = std::wcrtomb(buffer, c, &state);
        if (n == static_cast<std::size_t>(-1)) {
            out += '?';
            state = std::mbstate_t{};
        } else {
            out.append(buffer, n);
        }
    }
    return out;
}
