// The fixed output file every picture is also written to.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

// Drive C: names the user's home directory on systems without drive letters.
inline constexpr char kOutputPath[] = "C:/temp/test.bmp";

// `path` as this system spells it: unchanged on Windows; elsewhere a leading
// "C:" becomes the home directory ($HOME, else the password database). Empty
// when there is no home directory to be found.
std::string NativePath(const std::string& path);

// Replaces the file at `path` with the pieces, back to back. The file is
// opened write-only, created or truncated, and locked against every other
// opener while it is written. Stops the process with "Unable to open file"
// when the open or the lock fails, and with "Unable to write file" when a
// write or the close fails.
void WriteWholeFile(const std::string& path, std::span<const std::span<const std::uint8_t>> pieces);
