// The fixed output file every picture is also written to.
#pragma once

#include <chrono>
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
// opened write-only and created when missing, without waiting for the reader
// of a pipe, and locked against every other opener while it is written (flock
// and record locks alike).
//
// A regular file keeps its inode: room for the new size is reserved first,
// then a file that shrinks is cut to the new size, and the bytes are written
// over the old ones. Reserving works on every file system (where the kernel cannot, a zero
// is written into each new block), and on a copy-on-write one (btrfs,
// bcachefs, ZFS), where an overwrite takes new blocks, the free space must
// hold the whole new picture. So a full disk leaves the old picture byte for
// byte: nothing is changed before the room is there, and a file that grew
// before a failure is cut back to its old size. A file that shrinks is cut
// before it is written, so that a cut the system refuses leaves the old
// picture whole.
//
// A pipe or a device takes the bytes as they come, without blocking: one that
// takes none for a few seconds fails the write. The first call ignores
// SIGPIPE and SIGXFSZ for the rest of the process, so that a reader that went
// away or a limit on file sizes fails this write, and any other the process
// makes, instead of ending the process.
//
// Windows (OutputFileWindows.cpp): `path` is UTF-8, given to CreateFileW as
// UTF-16, and the file is opened shared with nobody, so that an open by
// another process on either side fails. An open refused for a sharing or a
// lock violation is tried again for up to 250 ms, so that a reader holding
// the file for a moment (a thumbnailer, a search indexer, a virus scanner) is
// waited for; a holder that keeps it, and every other failure, fails the
// open. Room for a larger picture is allocated first (where the system
// cannot, a zero is written into each new block), and the order is the same:
// a file that shrinks is cut before the write, one that grew is cut back
// after a failure. A named pipe takes the bytes as they come, in
// its non-blocking mode, and one that takes none for the stall limit fails
// the write; a device is written as it comes. There are no signals, locks or
// copy-on-write check: the sharing mode does what the locks do.
//
// Stops the process with "Unable to open file" when the open or a lock fails,
// and with "Unable to write file" when reserving, a write, the cut or the
// close fails.
void WriteWholeFile(const std::string& path, std::span<const std::span<const std::uint8_t>> pieces);

// How long a pipe or a device (on Windows, a named pipe) may take no bytes
// before WriteWholeFile gives up: 5 seconds, unless set otherwise for the
// rest of the process (tests that make a pipe stall set less).
inline constexpr std::chrono::milliseconds kDefaultStallLimit{5000};
void SetStallLimit(std::chrono::milliseconds limit);
