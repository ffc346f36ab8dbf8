#include "AnsiText.h"

#include <iconv.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace {

// The character set the environment's locale name asks for ("UTF-8" of
// "en_US.UTF-8@euro", "ASCII" of "en_US.ASCII//IGNORE"); empty when it names
// none. What follows a '/' is an iconv option, not part of the name.
std::string CharsetFromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* const value = std::getenv(variable);
        if (value == nullptr || *value == '\0') continue;
        const std::string_view name(value);
        const auto dot = name.find('.');
        if (dot == std::string_view::npos) return {};
        const auto charset = name.substr(dot + 1);
        return std::string(charset.substr(0, charset.find_first_of("@/")));
    }
    return {};
}

bool InCLocale() {
    const char* const ctype = std::setlocale(LC_CTYPE, nullptr);
    return ctype == nullptr || std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0;
}

struct IconvCloser {
    void operator()(iconv_t cd) const { iconv_close(cd); }
};
using IconvPtr = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

// A conversion from the set `from` to the set `to`; null when iconv has none.
IconvPtr OpenIconv(const char* to, const char* from) {
    const iconv_t cd = iconv_open(to, from);
    return IconvPtr(cd == reinterpret_cast<iconv_t>(-1) ? nullptr : cd);
}

// Converts `c` through `cd`, appending its bytes (and those of any shift
// sequence before it) to `out`; false when the set lacks it.
bool AppendConverted(iconv_t cd, wchar_t c, std::string& out) {
    char* in = reinterpret_cast<char*>(&c);
    std::size_t inLeft = sizeof c;
    char buffer[64];  // room for one character and its shift sequences
    char* next = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t result = iconv(cd, &in, &inLeft, &next, &room);
    out.append(buffer, static_cast<std::size_t>(next - buffer));
    return result != static_cast<std::size_t>(-1) && inLeft == 0;
}

// Returns `cd` to its initial shift state, appending the bytes that take it there.
bool AppendReset(iconv_t cd, std::string& out) {
    char buffer[64];
    char* next = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t result = iconv(cd, nullptr, nullptr, &next, &room);
    out.append(buffer, static_cast<std::size_t>(next - buffer));
    return result != static_cast<std::size_t>(-1);
}

// True when iconv knows `charset` and text in it can be a C string: its '?',
// the replacement for what the set lacks, is bytes of which none is zero.
// False for UTF-16, UCS-4 and the like.
bool IsCStringSet(const std::string& charset) {
    const IconvPtr cd = OpenIconv(charset.c_str(), "WCHAR_T");
    std::string question;
    return cd != nullptr && AppendConverted(cd.get(), L'?', question) &&
           AppendReset(cd.get(), question) && !question.empty() &&
           question.find('\0') == std::string::npos;
}

// The set to convert through iconv; empty when the C library's locale converts.
std::string IconvCharset() {
    if (!InCLocale()) return {};
    std::string charset = CharsetFromEnvironment();
    return !charset.empty() && IsCStringSet(charset) ? charset : std::string();
}

// With iconv into `charset`, one character per call, so that the loop ends
// with the text whatever iconv reports; nothing when iconv fails.
std::optional<std::string> EncodeWithIconv(const std::wstring& text, const std::string& charset) {
    const IconvPtr cd = OpenIconv(charset.c_str(), "WCHAR_T");
    if (cd == nullptr) return std::nullopt;
    std::string out;
    out.reserve(text.size());
    for (const wchar_t c : text) {
        if (AppendConverted(cd.get(), c, out)) continue;
        // iconv shifts back to the set's '?' by itself. A reset is only the
        // fallback: in ISO-2022-KR it would repeat the designation, which
        // belongs once at the start of the line.
        if (AppendConverted(cd.get(), L'?', out)) continue;
        if (!AppendReset(cd.get(), out) || !AppendConverted(cd.get(), L'?', out)) {
            return std::nullopt;
        }
    }
    if (!AppendReset(cd.get(), out)) return std::nullopt;
    return out;
}

// With iconv from `charset`; nothing when iconv cannot read the set. Every
// call takes at least one byte, so the loop ends with the bytes.
std::optional<std::wstring> DecodeWithIconv(const std::string& bytes, const std::string& charset) {
    const IconvPtr cd = OpenIconv("WCHAR_T", charset.c_str());
    if (cd == nullptr) return std::nullopt;
    std::wstring out;
    std::span<const char> left(bytes);
    while (!left.empty()) {
        char* in = const_cast<char*>(left.data());
        std::size_t inLeft = left.size();
        wchar_t buffer[256];
        char* next = reinterpret_cast<char*>(buffer);
        std::size_t room = sizeof buffer;
        const std::size_t result = iconv(cd.get(), &in, &inLeft, &next, &room);
        out.append(buffer, static_cast<std::size_t>(next - reinterpret_cast<char*>(buffer)) /
                               sizeof(wchar_t));
        const std::size_t used = left.size() - std::min(inLeft, left.size());
        left = left.subspan(used);
        if (result == static_cast<std::size_t>(-1) && used == 0) {
            out += L'\uFFFD';  // a byte that starts no character of the set
            left = left.subspan(1);
        }
    }
    return out;
}

// With the C library's conversion in its current locale.
std::string EncodeWithLocale(const std::wstring& text) {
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

std::wstring DecodeWithLocale(const std::string& bytes) {
    std::wstring out;
    std::mbstate_t state{};
    std::span<const char> left(bytes);
    while (!left.empty()) {
        wchar_t c = 0;
        const std::size_t n = std::mbrtowc(&c, left.data(), left.size(), &state);
        if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) {
            out += L'\uFFFD';
            state = std::mbstate_t{};
            left = left.subspan(1);
        } else {
            out += c;
            left = left.subspan(std::clamp<std::size_t>(n, 1, left.size()));  // 0: a zero byte
        }
    }
    return out;
}

// Whether text of ASCII alone is its own bytes in the set, both ways: each
// ASCII character becomes its own single byte from the initial state and
// leaves the state there, and each such byte reads back as that character.
// True of UTF-8 and the ISO-8859 and EUC sets; false of EBCDIC, and of
// ISO-2022-KR, which starts every line with its designation. `charset` is
// what IconvCharset gave: empty for the C library's own conversion.
bool AsciiIsItsBytes(const std::string& charset) {
    if (!charset.empty()) {
        const IconvPtr to = OpenIconv(charset.c_str(), "WCHAR_T");
        if (to == nullptr) return false;
        for (int c = 0; c < 0x80; ++c) {
            std::string bytes;
            if (!AppendConverted(to.get(), static_cast<wchar_t>(c), bytes) ||
                !AppendReset(to.get(), bytes) || bytes != std::string(1, static_cast<char>(c))) {
                return false;
            }
            const std::optional<std::wstring> back = DecodeWithIconv(bytes, charset);
            if (!back || *back != std::wstring(1, static_cast<wchar_t>(c))) return false;
        }
        return true;
    }
    for (int c = 0; c < 0x80; ++c) {
        std::mbstate_t state{};
        char buffer[MB_LEN_MAX];
        if (std::wcrtomb(buffer, static_cast<wchar_t>(c), &state) != 1 ||
            buffer[0] != static_cast<char>(c) || std::mbsinit(&state) == 0) {
            return false;
        }
        const std::string bytes(1, static_cast<char>(c));
        if (DecodeWithLocale(bytes) != std::wstring(1, static_cast<wchar_t>(c))) return false;
    }
    return true;
}

// AsciiIsItsBytes for the locale and set in use now: asked again only when
// either changes, once per thread (the C library's conversion state is the
// thread's own, and the check converts).
bool AsciiIsItsBytesNow(const std::string& charset) {
    struct Known {
        std::string locale;
        std::string charset;
        bool answer = false;
        bool asked = false;
    };
    thread_local Known known;
    const char* const ctype = std::setlocale(LC_CTYPE, nullptr);
    const std::string_view locale = ctype != nullptr ? ctype : "";
    if (!known.asked || known.locale != locale || known.charset != charset) {
        known = {std::string(locale), charset, AsciiIsItsBytes(charset), true};
    }
    return known.answer;
}

template <class Units>
bool AllAscii(const Units& units) {
    unsigned bits = 0;
    for (const auto unit : units) bits |= static_cast<unsigned>(unit);
    return bits < 0x80;
}

}  // namespace

std::string ToAnsiString(const QString& text) {
    const std::string charset = IconvCharset();
    const QStringView view(text);
    if (AllAscii(std::u16string_view(view.utf16(), static_cast<std::size_t>(view.size()))) &&
        AsciiIsItsBytesNow(charset)) {
        std::string bytes(static_cast<std::size_t>(text.size()), '\0');
        std::transform(view.utf16(), view.utf16() + view.size(), bytes.begin(),
                       [](char16_t c) { return static_cast<char>(c); });
        return bytes;
    }
    const std::wstring wide = text.toStdWString();
    if (!charset.empty()) {
        if (auto converted = EncodeWithIconv(wide, charset)) return *std::move(converted);
    }
    return EncodeWithLocale(wide);
}

QString FromAnsiString(const std::string& bytes) {
    const std::string charset = IconvCharset();
    if (AllAscii(std::string_view(bytes)) && AsciiIsItsBytesNow(charset)) {
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    if (!charset.empty()) {
        if (const auto decoded = DecodeWithIconv(bytes, charset)) {
            return QString::fromStdWString(*decoded);
        }
    }
    return QString::fromStdWString(DecodeWithLocale(bytes));
}
