// Reading a file the user named, only when it is a regular file: a named
// pipe would wait for a writer for good, a device or a file of /proc or /sys
// may never end.
#pragma once

#include <QByteArray>
#include <QString>

struct RegularFileRead {
    enum Outcome { Read, NotRegular, Failed } outcome = Failed;
    QByteArray bytes;  // the file's bytes when Read
};

// The bytes of `file` (a link is followed) when it is a regular file of at
// most `most` bytes, none otherwise. What is not a regular file (a FIFO, a
// device, a socket, a folder, a file of /proc or /sys) is NotRegular and is
// never waited for: it is opened without blocking, if at all, and what was
// opened is checked again, so that a file swapped for a FIFO meanwhile is
// refused too. One that cannot be opened or read, or is larger, is Failed.
// May still block on a slow file system: call it off the GUI thread.
//
// Windows (RegularFileWindows.cpp): what Qt calls a file, read with QFile;
// Windows has no FIFOs or devices at a file's name.
RegularFileRead ReadRegularFile(const QString& file, qint64 most);
