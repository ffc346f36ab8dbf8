#include "FileReplacement.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace {

ReplaceFailure SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error)).toStdString();
}

ReplaceFailure NotARegularFile() {
    return QCoreApplication::translate("FileReplacement", "Not a regular file").toStdString();
}

ReplaceFailure PlantedLink() {
    return QCoreApplication::translate("FileReplacement",
                                       "A link another user made in a shared folder")
        .toStdString();
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where writing to `path` ends up once its links are followed, and whether
// a regular file is there already.
struct Target {
    std::string path;
    bool exists = false;
    struct stat status {};
};

// Follows the links of `path` as the kernel does with fs.protected_symlinks
// set: in a sticky folder anyone may write, only a link of the user's own or
// of the folder's owner. Refuses what is not a regular file.
std::pair<Target, ReplaceFailure> Resolve(std::string path) {
    constexpr int kMostLinks = 40;  // as the kernel allows
    for (int links = 0; links <= kMostLinks; ++links) {
        Target target{.path = path};
        if (lstat(path.c_str(), &target.status) != 0) {
            if (errno == ENOENT) return {target, {}};
            return {target, SystemReason(errno)};
        }
        if (S_ISREG(target.status.st_mode)) {
            target.exists = true;
            return {target, {}};
        }
        if (!S_ISLNK(target.status.st_mode)) return {target, NotARegularFile()};

        const std::string folder = FolderOf(path);
        struct stat folderStatus {};
        if (stat(folder.c_str(), &folderStatus) != 0) return {target, SystemReason(errno)};
        const bool shared =
            (folderStatus.st_mode & S_ISVTX) != 0 && (folderStatus.st_mode & S_IWOTH) != 0;
        if (shared && target.status.st_uid != geteuid() &&
            target.status.st_uid != folderStatus.st_uid) {
            return {target, PlantedLink()};
        }
        std::vector<char> linked(static_cast<std::size_t>(PATH_MAX) + 1);
        const ssize_t length = readlink(path.c_str(), linked.data(), linked.size());
        if (length < 0) return {target, SystemReason(errno)};
        if (static_cast<std::size_t>(length) >= linked.size()) {
            return {target, SystemReason(ENAMETOOLONG)};
        }
        const std::string to(linked.data(), static_cast<std::size_t>(length));
        path = to.starts_with('/') ? to : FolderOf(path) + '/' + to;
    }
    return {Target{.path = path}, SystemReason(ELOOP)};
}

// The temporary file's name in its folder while it has one, for the signal
// handler to remove: set and cleared with the signals blocked.
constexpr std::size_t kTemporaryNameBytes = 32;
std::atomic<int> pendingFolder{-1};
std::array<char, kTemporaryNameBytes> pendingName{};

constexpr std::array kEndingSignals = {SIGTERM, SIGINT, SIGHUP};

extern "C" void RemoveTemporaryAndEnd(int signal) {
    const int folder = pendingFolder.exchange(-1);
    if (folder >= 0) unlinkat(folder, pendingName.data(), 0);
    ::signal(signal, SIG_DFL);
    raise(signal);  // delivered when the handler returns, to end the program as it would have
}

// Blocks the ending signals while in scope, so that a temporary file's name
// and its record for the handler come and go together.
class EndingSignalsBlocked {
public:
    EndingSignalsBlocked() {
        sigset_t ending;
        sigemptyset(&ending);
        for (const int signal : kEndingSignals) sigaddset(&ending, signal);
        pthread_sigmask(SIG_BLOCK, &ending, &previous_);
    }
    ~EndingSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
    EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;

private:
    sigset_t previous_{};
};

// While in scope, an ending signal that would end the program removes the
// temporary file first; handlers the program set itself are left alone.
class TemporaryRemovedOnSignals {
public:
    TemporaryRemovedOnSignals() {
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
            struct sigaction handler {};
            handler.sa_handler = RemoveTemporaryAndEnd;
            sigemptyset(&handler.sa_mask);
            for (const int signal : kEndingSignals) sigaddset(&handler.sa_mask, signal);
            sigaction(kEndingSignals[i], nullptr, &previous_[i]);
            installed_[i] = previous_[i].sa_handler == SIG_DFL &&
                            sigaction(kEndingSignals[i], &handler, nullptr) == 0;
        }
    }
    ~TemporaryRemovedOnSignals() {
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
            if (installed_[i]) sigaction(kEndingSignals[i], &previous_[i], nullptr);
        }
    }
    TemporaryRemovedOnSignals(const TemporaryRemovedOnSignals&) = delete;
    TemporaryRemovedOnSignals& operator=(const TemporaryRemovedOnSignals&) = delete;

private:
    std::array<struct sigaction, kEndingSignals.size()> previous_{};
    std::array<bool, kEndingSignals.size()> installed_{};
};

// A descriptor, closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    // Takes `fd` in place of the one held.
    void Reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int get() const { return fd_; }
    // Closes now; false when closing reports an error (a late write failure).
    bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

// The temporary file in the target's folder: unnamed where the file system
// allows, else under a short hidden name. Removed when it goes out of scope
// unless it was renamed over the target.
class Temporary {
public:
    explicit Temporary(int folder) : folder_(folder) {}
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary() {
        const EndingSignalsBlocked blocked;
        if (named_) unlinkat(folder_, name_.data(), 0);
        Forget();
    }

    // Opens the file; errno when it fails.
    int Open(bool unnamed) {
        if (unnamed) {
            file_.Reset(openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
            if (file_.get() >= 0) return 0;
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
        }
        return Named([&] {
            file_.Reset(openat(folder_, name_.data(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
            return file_.get() >= 0;
        });
    }

    int get() const { return file_.get(); }

    bool Unnamed() const { return !named_; }

    // Gives an unnamed file its hidden name, which rename() needs: by its
    // descriptor where the user may (CAP_DAC_READ_SEARCH), else through
    // /proc. errno when it fails (no /proc, a root folder closed to others):
    // then only a named temporary file will do.
    int Name() {
        if (named_) return 0;
        const std::string self = "/proc/self/fd/" + std::to_string(file_.get());
        return Named([&] {
            if (linkat(file_.get(), "", folder_, name_.data(), AT_EMPTY_PATH) == 0) return true;
            return errno != EEXIST &&
                   linkat(AT_FDCWD, self.c_str(), folder_, name_.data(), AT_SYMLINK_FOLLOW) == 0;
        });
    }

    // Puts the whole, named file in place of `name` in the folder; errno when it fails.
    int RenameOver(const std::string& name) {
        const EndingSignalsBlocked blocked;
        if (renameat(folder_, name_.data(), folder_, name.c_str()) != 0) return errno;
        Forget();
        return 0;
    }

    // Closes the file; errno when closing reports a failure.
    int Close() { return file_.Close() ? 0 : errno; }

private:
    // Gives the file a fresh hidden name with `make`, which says whether the
    // name was made; tries other names while one is taken. errno when it fails.
    template <class Make>
    int Named(Make&& make) {
        static constexpr char kLetters[] =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::random_device device;
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::snprintf(name_.data(), name_.size(), ".qrbmp-XXXXXX.part");
            for (char* c = name_.data() + 7; c < name_.data() + 13; ++c) {
                *c = kLetters[device() % (sizeof kLetters - 1)];
            }
            const EndingSignalsBlocked blocked;
            if (make()) {
                Remember();
                return 0;
            }
            if (errno != EEXIST) return errno;
        }
        return EEXIST;
    }
    void Remember() {
        named_ = true;
        pendingName = name_;
        pendingFolder = folder_;
    }
    void Forget() {
        named_ = false;
        pendingFolder = -1;
    }

    int folder_;
    Descriptor file_;
    std::array<char, kTemporaryNameBytes> name_{};
    bool named_ = false;
};

int WriteAll(int fd, std::span<const char> bytes) {
    constexpr std::size_t kChunk = 1 << 20;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), std::min(bytes.size(), kChunk));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return 0;
}

// Gives the new file `to` what it can keep of the old file `from`: its owner
// and group (as far as the user may), extended attributes and access control
// lists (which are extended attributes too), then its mode, last, since
// changing the owner clears the set-user-ID bits.
void KeepAttributes(const Target& from, int to) {
    if (fchown(to, from.status.st_uid, from.status.st_gid) != 0) {
        [[maybe_unused]] const int group = fchown(to, static_cast<uid_t>(-1), from.status.st_gid);
    }
    std::vector<char> names(1024);
    ssize_t length = 0;
    while ((length = llistxattr(from.path.c_str(), names.data(), names.size())) < 0 &&
           errno == ERANGE) {
        names.resize(names.size() * 2);
    }
    for (ssize_t at = 0; at < length;) {
        const char* const name = names.data() + at;
        at += static_cast<ssize_t>(std::strlen(name)) + 1;
        std::vector<char> value(256);
        ssize_t size = 0;
        while ((size = lgetxattr(from.path.c_str(), name, value.data(), value.size())) < 0 &&
               errno == ERANGE) {
            value.resize(value.size() * 2);
        }
        if (size >= 0) fsetxattr(to, name, value.data(), static_cast<std::size_t>(size), 0);
    }
    // Set-user and set-group bits only go with the owner and group they
    // were given for.
    mode_t mode = from.status.st_mode & 07777;
    struct stat now {};
    if (fstat(to, &now) != 0 || now.st_uid != from.status.st_uid) mode &= ~S_ISUID;
    if (fstat(to, &now) != 0 || now.st_gid != from.status.st_gid) mode &= ~S_ISGID;
    fchmod(to, mode);
}

}  // namespace

ReplaceFailure ReplaceFile(const std::string& path, std::span<const char> bytes) {
    const auto [target, refused] = Resolve(path);
    if (!refused.empty()) return refused;
    const std::string name = NameOf(target.path);
    if (name.size() > NAME_MAX) return SystemReason(ENAMETOOLONG);

    const Descriptor folder(
        open(FolderOf(target.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return SystemReason(errno);
    const TemporaryRemovedOnSignals handlers;
    // Unnamed first; written again under a name when the unnamed one cannot
    // be given one.
    for (const bool unnamed : {true, false}) {
        Temporary temporary(folder.get());
        if (const int error = temporary.Open(unnamed)) return SystemReason(error);
        if (const int error = WriteAll(temporary.get(), bytes)) return SystemReason(error);
        if (target.exists) KeepAttributes(target, temporary.get());
        if (fdatasync(temporary.get()) != 0) return SystemReason(errno);
        if (const int error = temporary.Name()) {
            if (temporary.Unnamed() && unnamed) continue;
            return SystemReason(error);
        }
        if (const int error = temporary.RenameOver(name)) return SystemReason(error);
        if (const int error = temporary.Close()) return SystemReason(error);
        fsync(folder.get());  // the rename on disk too, where the folder can say
        return {};
    }
    return SystemReason(EIO);
}
