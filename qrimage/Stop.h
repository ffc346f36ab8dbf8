// The process stops of image generation. A failed generation is not reported
// to the caller: the process prints one of these fixed texts on standard
// output, without a line ending, and exits with status -1 (255 to a parent).
#pragma once

namespace stop_message {
inline constexpr char kNullReturned[] = "NULL returned";            // the encoder made no symbol
inline constexpr char kOutOfMemory[] = "Out of memory";             // pixel array not allocated
inline constexpr char kUnableToOpenFile[] = "Unable to open file";  // output file not opened
inline constexpr char kUnableToWriteFile[] =
    "Unable to write file";  // output file not written whole
}  // namespace stop_message

// Prints `message` and ends the process with exit(-1). Nothing is released first.
[[noreturn]] void StopProcess(const char* message);
