#include "OutputFile.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iterator>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

#include "Stop.h"

std::string NativePath(const std::string& path) {
    if (!path.starts_with("C:")) return path;
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        const passwd* const user = getpwuid(getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (home == nullptr || *home == '\0') return {};
    return home + path.substr(2);
}

namespace {

// An open file descriptor, closed when it goes out of scope; -1 for none.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }

    int get() const { return fd_; }
    // Closes now; false when closing reports an error (a late write failure).
    bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

// Opens the file for writing, created when missing but not yet truncated, and
// locks it whole against every other opener: an flock lock for programs that
// use flock, and an open-file-description lock, which POSIX record locks
// (fcntl, lockf) also conflict with. The open does not wait for a reader of a
// pipe (the descriptor stays non-blocking). -1 when the open or either lock
// fails.
FileDescriptor OpenLocked(const std::string& path) {
    if (path.empty()) return FileDescriptor(-1);
    FileDescriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666));
    if (file.get() < 0) return file;
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;  // from offset 0, l_len 0: to the end, however long
    const bool locked =
        flock(file.get(), LOCK_EX | LOCK_NB) == 0 && fcntl(file.get(), F_OFD_SETLK, &whole) == 0;
    return locked ? std::move(file) : FileDescriptor(-1);
}

// A pipe's reader that went away, or a limit on file sizes, fails a write
// instead of ending the process with a signal. Set for good at the first
// write: it holds for every other writer of the process too (Qt's saved and
// printed files), and setting it once spares every picture two system calls
// and their undoing.
void IgnoreWriteSignals() {
    static const bool ignored = [] {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        return sigaction(SIGPIPE, &ignore, nullptr) == 0 &&
               sigaction(SIGXFSZ, &ignore, nullptr) == 0;
    }();
    static_cast<void>(ignored);
}

std::chrono::milliseconds stallLimit = kDefaultStallLimit;

// Waits until `fd` has room for a write, or reports an error the next write
// will tell; false at `deadline`.
bool WaitForRoom(int fd, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd room{.fd = fd, .events = POLLOUT, .revents = 0};
        const int ready = poll(&room, 1, static_cast<int>(left.count()));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

// Writes the pieces back to back at the file's offset, in as few calls as
// the system allows. The descriptor is non-blocking: a pipe or a device that
// takes no byte for the stall limit, counted from the last byte it took,
// fails the write.
bool WriteAll(int fd, std::span<const std::span<const std::uint8_t>> pieces) {
    std::vector<iovec> rest;
    for (const auto piece : pieces) {
        if (!piece.empty()) rest.push_back({const_cast<std::uint8_t*>(piece.data()), piece.size()});
    }
    std::span<iovec> left(rest);
    std::optional<std::chrono::steady_clock::time_point> deadline;
    while (!left.empty()) {
        const ssize_t n = ::writev(fd, left.data(), static_cast<int>(left.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!deadline) deadline = std::chrono::steady_clock::now() + stallLimit;
            if (!WaitForRoom(fd, *deadline)) return false;
            continue;
        }
        if (n <= 0) return false;
        deadline.reset();
        // Drop what went out: whole pieces, then the front of a piece half written.
        auto done = static_cast<std::size_t>(n);
        while (!left.empty() && done >= left.front().iov_len) {
            done -= left.front().iov_len;
            left = left.subspan(1);
        }
        if (done > 0) {
            left.front().iov_base = static_cast<std::uint8_t*>(left.front().iov_base) + done;
            left.front().iov_len -= done;
        }
    }
    return true;
}

// What Rewrite needs to know of the open file: its type, size, blocks and
// device, and nothing more. Where time stamps are multigrain (Linux 6.13
// and later), a file whose modification or change time was asked for gets a
// fine-grained stamp at its next write, which on ext4 is an inode update in
// the journal at every picture; otherwise the write's coarse stamp seldom
// changes. Where the system cannot answer so (no statx), the whole status.
bool StatusOf(int fd, struct stat& status) {
    constexpr unsigned kNeeded = STATX_TYPE | STATX_SIZE;
    struct statx info = {};
    if (statx(fd, "", AT_EMPTY_PATH, kNeeded | STATX_BLOCKS, &info) != 0 ||
        (info.stx_mask & kNeeded) != kNeeded) {
        return fstat(fd, &status) == 0;
    }
    status = {};
    status.st_mode = info.stx_mode;
    status.st_size = static_cast<off_t>(info.stx_size);
    // Blocks the system does not count are taken for none: the room is reserved.
    status.st_blocks =
        (info.stx_mask & STATX_BLOCKS) != 0 ? static_cast<blkcnt_t>(info.stx_blocks) : 0;
    status.st_dev = makedev(info.stx_dev_major, info.stx_dev_minor);
    return true;
}

// False when the file, on device `device`, lies on a copy-on-write file
// system (btrfs, bcachefs, ZFS) whose free space cannot hold `size` bytes:
// there an overwrite takes new blocks, so the blocks the file holds are no
// room for it. The type of the device's file system is asked once, while the
// file stays on the same device; only a copy-on-write one is asked again,
// for its free space.
bool CopyOnWriteHasRoom(int fd, dev_t device, off_t size) {
    constexpr decltype(statfs::f_type) kCopyOnWrite[] = {
        0x9123683E,  // btrfs
        0xCA451A4E,  // bcachefs
        0x2FC12FC1,  // ZFS
    };
    struct KnownDevice {
        dev_t device;
        bool copyOnWrite;
    };
    static std::optional<KnownDevice> known;
    if (known && known->device == device && !known->copyOnWrite) return true;
    struct statfs fs = {};
    if (fstatfs(fd, &fs) != 0) return false;
    const bool copyOnWrite = std::ranges::find(kCopyOnWrite, fs.f_type) != std::end(kCopyOnWrite);
    known = KnownDevice{device, copyOnWrite};
    if (!copyOnWrite) return true;
    const auto blockBytes = static_cast<std::uint64_t>(fs.f_bsize > 0 ? fs.f_bsize : 1);
    const auto needed = (static_cast<std::uint64_t>(size) + blockBytes - 1) / blockBytes;
    return static_cast<std::uint64_t>(fs.f_bavail) >= needed;
}

// Reserves room for `size` bytes in a file that now has `status`, so that
// running out of disk space shows before the first byte of the old file
// changes; a file that holds as many blocks already (the last picture was as
// large) needs none. Where the file system cannot reserve, posix_fallocate
// writes a zero into each block past the old end (it cannot read the old
// blocks through a descriptor open for writing only, and they are there).
bool Reserve(int fd, const struct stat& status, off_t size) {
    constexpr off_t kBlockBytes = 512;  // the unit of st_blocks
    if (status.st_blocks * kBlockBytes >= size) return true;
    const auto uninterrupted = [](auto call) {
        int error = 0;
        do {
            error = call();
        } while (error == EINTR);
        return error;
    };
    const int error = uninterrupted([&] { return fallocate(fd, 0, 0, size) == 0 ? 0 : errno; });
    if (error != EOPNOTSUPP) return error == 0;
    if (size <= status.st_size) return true;
    const off_t end = status.st_size;
    return uninterrupted([&] { return posix_fallocate(fd, end, size - end); }) == 0;
}

// Overwrites the regular file that now has `status` in place from offset 0
// with the pieces, `size` bytes in all, and cuts it to that size. No byte
// changes before the room is there; a failure after the file grew cuts it
// back to its old size. A file that shrinks is cut first, so that a cut the
// system refuses leaves the old picture whole rather than the new one
// followed by the old one's end.
bool Rewrite(int fd, const struct stat& status, off_t size,
             std::span<const std::span<const std::uint8_t>> pieces) {
    const bool written = CopyOnWriteHasRoom(fd, status.st_dev, size) && Reserve(fd, status, size) &&
                         (status.st_size <= size || ftruncate(fd, size) == 0) &&
                         WriteAll(fd, pieces);
    if (!written && size > status.st_size) ftruncate(fd, status.st_size);
    return written;
}

}  // namespace

void SetStallLimit(std::chrono::milliseconds limit) { stallLimit = limit; }

void WriteWholeFile(const std::string& path,
                    std::span<const std::span<const std::uint8_t>> pieces) {
    IgnoreWriteSignals();
    FileDescriptor file = OpenLocked(path);
    if (file.get() < 0) StopProcess(stop_message::kUnableToOpenFile);

    const auto size = static_cast<off_t>(
        std::accumulate(pieces.begin(), pieces.end(), std::size_t{0},
                        [](std::size_t total, std::span<const std::uint8_t> piece) {
                            return total + piece.size();
                        }));
    struct stat status = {};
    if (!StatusOf(file.get(), status)) StopProcess(stop_message::kUnableToWriteFile);
    // Devices and pipes take the bytes as they come.
    const bool written = S_ISREG(status.st_mode) ? Rewrite(file.get(), status, size, pieces)
                                                 : WriteAll(file.get(), pieces);
    // Closing drops both locks; a failure reported there is a failed write too.
    const bool closed = file.Close();
    if (!written || !closed) StopProcess(stop_message::kUnableToWriteFile);
}
