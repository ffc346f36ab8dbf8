// Text as 8-bit strings in the user's character set.
#pragma once

#include <QString>
#include <string>

// Converts `text` to the user's character set; a character the set lacks
// becomes '?'.
//
// The set is the one of the C library's locale, set from the environment at
// start-up. When that locale could not be loaded (a name such as
// en_US.UTF-8 on a system that has only C.UTF-8), the library stays in the C
// locale; the set is then the one the environment's locale name asks for
// (LC_ALL, else LC_CTYPE, else LANG: the part after the dot), through iconv.
// A name without one ("C", "POSIX", none set) means ASCII.
std::string ToAnsiString(const QString& text);
