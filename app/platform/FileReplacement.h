// Replacing a file the user named with new bytes, so that it is never lost
// half written, never written through a link planted by someone else, and
// never a device or a pipe turned into a plain file. No widgets: the caller
// shows the reason.
#pragma once

#include <span>
#include <string>

// Why a replacement failed, in the system's words ("No space left on device",
// "File name too long", ...), UTF-8; empty when it succeeded.
using ReplaceFailure = std::string;

// Replaces the regular file at `path`, or makes it when there is none, with
// `bytes`, through a temporary file in the same folder that is renamed over
// it only once it is whole and on disk, so that a failure leaves any old file
// byte for byte.
//
// - Links are followed as the kernel's fs.protected_symlinks rule does: a link
//   in a sticky folder that anyone may write (/tmp) is followed only when it
//   belongs to the user or to the folder's owner; another's is refused.
// - An existing file that is not a regular file (a device, a pipe, a socket, a
//   folder) is refused without being opened.
// - The new file keeps the old one's mode, group, owner (where the user may
//   give it), access control list and extended attributes; what cannot be
//   kept is dropped, and the file is still saved. A new file gets the mode a
//   new file gets (0666 less the umask).
// - The temporary file has no name where the file system allows (O_TMPFILE);
//   elsewhere it has a short hidden one, ".qrbmp-XXXXXX.part", whatever the
//   length of `path`'s name. It is removed on every failure, and when
//   SIGTERM, SIGINT or SIGHUP ends the program while it exists.
//
// Another hard link to the old file keeps the old bytes.
ReplaceFailure ReplaceFile(const std::string& path, std::span<const char> bytes);
