/*
 * Reads a file whole through one descriptor, checking its type by name before opening and again on
 * the descriptor, since the name may lead elsewhere by then. The size from fstat only sets the
 * first buffer; the read loop finds the real end. A bare {} returns Failed, the default outcome.
 */
#include "RegularFile.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>

namespace {

// Closes the descriptor it holds.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Files there can report themselves as regular, so S_ISREG alone would let them through; the file
// system's magic number tells them apart.
bool OnProcOrSys(int fd) {
    struct statfs system = {};
    if (fstatfs(fd, &system) != 0) return false;
    return system.f_type == PROC_SUPER_MAGIC || system.f_type == SYSFS_MAGIC;
}

}  // namespace

RegularFileRead ReadRegularFile(const QString& file, qint64 most) {
    const QByteArray path = QFile::encodeName(file);
    struct stat named = {};
    if (::stat(path.constData(), &named) != 0) return {};
    if (!S_ISREG(named.st_mode)) return {RegularFileRead::NotRegular, {}};
    // Not waiting for a writer, should it be a FIFO by now.
    const Descriptor fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return {};
    struct stat opened = {};
    if (::fstat(fd.get(), &opened) != 0) return {};
    if (!S_ISREG(opened.st_mode) || OnProcOrSys(fd.get())) return {RegularFileRead::NotRegular, {}};
    if (opened.st_size > most) return {};
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(opened.st_size));
    qint64 done = 0;
    // The file may grow or shrink meanwhile: what is there up to `most`, read to its end.
    for (;;) {
        if (done == bytes.size()) {
            if (done > most) return {};
            // One byte past `most` is enough to show the file is too large. As `done` is at most
            // `most` here, the buffer gains room, so a read of 0 means the end: with `most` 10000,
            // a full 5000-byte buffer grows to 10001.
            bytes.resize(static_cast<qsizetype>(std::min<qint64>(most + 1, done * 2 + 4096)));
        }
        const ssize_t got =
            ::read(fd.get(), bytes.data() + done, static_cast<size_t>(bytes.size() - done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return {};
        if (got == 0) break;
        done += got;
    }
    if (done > most) return {};
    bytes.truncate(static_cast<qsizetype>(done));
    return {RegularFileRead::Read, std::move(bytes)};
}
