#include "AnsiText.h"

#include <iconv.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>

namespace {

// The character set the environment's locale name asks for ("UTF-8" of
// "en_US.UTF-8@euro"); empty when it names none.
std::string CharsetFromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* const value = std::getenv(variable);
        if (value == nullptr || *value == '\0') continue;
        const std::string_view name(value);
        const auto dot = name.find('.');
        if (dot == std::string_view::npos) return {};
        const auto charset = name.substr(dot + 1);
        return std::string(charset.substr(0, charset.find('@')));
    }
    return {};
}

bool InCLocale() {
    const char* const ctype = std::setlocale(LC_CTYPE, nullptr);
    return ctype == nullptr || std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0;
}

// With the C library's conversion in its current locale.
std::string ConvertWithLocale(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    std::mbstate_t state{};
    char buffer[MB_LEN_MAX];
    for (const wchar_t c : text) {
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

struct IconvCloser {
    void operator()(iconv_t cd) const { iconv_close(cd); }
};
using IconvPtr = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

// With iconv into `charset`; nothing when iconv does not know the set.
std::optional<std::string> ConvertWithIconv(const std::wstring& text, const std::string& charset) {
    const IconvPtr cd(iconv_open(charset.c_str(), "WCHAR_T"));
    if (cd.get() == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out;
    char* in = const_cast<char*>(reinterpret_cast<const char*>(text.data()));
    std::size_t inLeft = text.size() * sizeof(wchar_t);
    char buffer[256];
    for (bool done = false; !done;) {
        char* next = buffer;
        std::size_t room = sizeof buffer;
        // Once the text is used up, a last call returns a stateful set to its initial state.
        const bool flushing = inLeft == 0;
        const std::size_t result = flushing ? iconv(cd.get(), nullptr, nullptr, &next, &room)
                                            : iconv(cd.get(), &in, &inLeft, &next, &room);
        out.append(buffer, static_cast<std::size_t>(next - buffer));
        if (result != static_cast<std::size_t>(-1)) {
            done = flushing;
        } else if (errno == EILSEQ || errno == EINVAL) {  // a character the set lacks
            out += '?';
            in += sizeof(wchar_t);
            inLeft -= sizeof(wchar_t);
        } else if (errno != E2BIG) {
            return std::nullopt;
        }
    }
    return out;
}

}  // namespace

std::string ToAnsiString(const QString& text) {
    const std::wstring wide = text.toStdWString();
    if (InCLocale()) {
        const std::string charset = CharsetFromEnvironment();
        if (!charset.empty()) {
            if (auto converted = ConvertWithIconv(wide, charset)) return *std::move(converted);
        }
    }
    return ConvertWithLocale(wide);
}
