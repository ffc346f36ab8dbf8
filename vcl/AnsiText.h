// Text as 8-bit strings in the user's character set.
#pragma once

#include <QString>
#include <string>

// Converts `text` to the user's character set; a character the set lacks
// becomes the set's own '?' (in a set with shift states, written from the
// initial state).
//
// The set is the one of the C library's locale, set from the environment at
// start-up. When that locale could not be loaded (a name such as
// en_US.UTF-8 on a system that has only C.UTF-8), the library stays in the C
// locale; the set is then the one the environment's locale name asks for
// (LC_ALL, else LC_CTYPE, else LANG: what stands between the dot and any '@'
// or '/'), through iconv. ASCII stands in for a name without one ("C",
// "POSIX", none set), for a set iconv does not know, and for a set whose
// strings are not C strings (UTF-16, UTF-32, UCS-2, UCS-4 and their byte
// orders, where ASCII text holds zero bytes).
//
// Windows (AnsiTextWindows.cpp): the set is the system's ANSI code page
// (CP_ACP), whatever the C library's locale, converted by Windows with no
// flags: WideCharToMultiByte gives Windows' best fit for a character the page
// lacks ('é' is 'e' in code page 949), else '?', one for each UTF-16 unit (a
// character beyond U+FFFF is two '?'), and MultiByteToWideChar reads the
// bytes back. The page follows the system's locale; file names never go
// through it.
std::string ToAnsiString(const QString& text);

// Reads `bytes` back in the character set ToAnsiString converts to, so that
// FromAnsiString(ToAnsiString(text)) is the text as the set holds it: each
// character the set lacks shows as '?' ("Aé??" for "Aé한😀" in ISO-8859-1).
// A byte that starts no character of the set becomes U+FFFD.
QString FromAnsiString(const std::string& bytes);
