// A list for the command line to read, from a file or from standard input,
// whose wait for more input a signal can end.
//
// A read that waits (a pipe, a terminal) looks at `cancelled` at least every
// tenth of a second and ends the list once it is set, so that a run waiting
// for input stops at once. A read error raises std::ios_base::failure with
// the system's error code, which CodeListReader reports.
//
// Windows: the file or standard input is read through the C library; a wait
// for input is not cut short.
#pragma once

#include <atomic>
#include <filesystem>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>

class ListInput {
public:
    // Opens `path` (a wide path on Windows), or standard input for "-"; see
    // Error.
    ListInput(const std::filesystem::path& path, const std::atomic<bool>& cancelled);
    ~ListInput();

    // Why the list cannot be read, in the system's words ("No such file or
    // directory", "Is a directory", "Bad file descriptor" for a closed
    // standard input); empty when it can.
    const std::string& Error() const { return error_; }

    std::istream& Stream() { return stream_; }

private:
    std::unique_ptr<std::streambuf> buffer_;
    std::istream stream_{nullptr};
    std::string error_;
};
