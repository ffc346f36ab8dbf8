// Text as 8-bit strings on Windows: in the system's ANSI code page.
#include <windows.h>

#include "AnsiText.h"

std::string ToAnsiString(const QString& text) {
    if (text.isEmpty()) return {};
    // wchar_t is 16 bits on Windows, so the UTF-16 units can be passed as they are.
    const auto* const wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const auto length = static_cast<int>(text.size());
    // With no buffer the call only measures. The explicit length leaves out a terminator: "Aé"
    // gives 2 in code page 1252.
    const int size = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide, length, out.data(), size, nullptr, nullptr);
    return out;
}

QString FromAnsiString(const std::string& bytes) {
    if (bytes.empty()) return {};
    const auto length = static_cast<int>(bytes.size());
    // Measured first, as above: in code page 949 the 3 bytes of "A한" give 2 units.
    const int size = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
    if (size <= 0) return {};
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, out.data(), size);
    return QString::fromStdWString(out);
}
