// Text as 8-bit strings in the user's character set.
#pragma once

#include <QString>
#include <string>

// Converts `text` to the character set of the C library's current locale (set
// from the environment at start-up: UTF-8 for most users, ASCII in the C
// locale), one character at a time with the library's own conversion. A
// character the set lacks becomes '?'.
std::string ToAnsiString(const QString& text);
