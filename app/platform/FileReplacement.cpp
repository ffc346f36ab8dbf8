#include "FileReplacement.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <stdio.h>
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
#include <deque>
#include <mutex>
#include <random>
#include <thread>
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

ReplaceFailure NameIsALink() {
    return QCoreApplication::translate("FileReplacement", "The name is held by a link")
        .toStdString();
}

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
    int Release() { return std::exchange(fd_, -1); }
    // Closes now; false when closing reports an error (a late write failure).
    bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Whether following the link `link` (its status) found in `folder` is what
// the kernel's fs.protected_symlinks rule allows: in a sticky folder anyone
// may write, only a link of the user's own or of the folder's owner.
ReplaceFailure MayFollow(int folder, const struct stat& link) {
    struct stat folderStatus {};
    if (fstat(folder, &folderStatus) != 0) return SystemReason(errno);
    const bool shared =
        (folderStatus.st_mode & S_ISVTX) != 0 && (folderStatus.st_mode & S_IWOTH) != 0;
    if (shared && link.st_uid != geteuid() && link.st_uid != folderStatus.st_uid) {
        return PlantedLink();
    }
    return {};
}

// A path's last folder, open, and its last name.
struct Resolved {
    Descriptor folder;
    std::string name;
};

// What a path names: a file (which may be missing) in a folder, or a folder.
enum class PathTo { File, Folder };

// Walks `path` one name at a time from an open folder, following links as
// MayFollow allows, the last name's too. A file's last name may be missing
// and is left in `out.name`; every folder on the way must be there. A
// folder's last name is opened too, and `out.name` stays empty.
ReplaceFailure Resolve(const std::string& path, PathTo what, Resolved& out) {
    constexpr int kMostLinks = 40;  // as the kernel allows
    std::deque<std::string> names;
    const auto push = [&](const std::string& text) {
        std::vector<std::string> parts;
        for (std::size_t at = 0; at <= text.size();) {
            const std::size_t slash = std::min(text.find('/', at), text.size());
            parts.push_back(text.substr(at, slash - at));
            at = slash + 1;
        }
        names.insert(names.begin(), parts.begin(), parts.end());
    };
    if (path.empty()) return SystemReason(ENOENT);
    out.folder.Reset(open(path.starts_with('/') ? "/" : ".", kFolderFlags));
    if (out.folder.get() < 0) return SystemReason(errno);
    push(path);
    int links = 0;
    while (!names.empty()) {
        std::string name = std::move(names.front());
        names.pop_front();
        const bool last = what == PathTo::File &&
                          std::ranges::all_of(names, [](const auto& n) { return n.empty(); });
        if (name.empty() || name == ".") {
            if (last) return SystemReason(EISDIR);
            continue;
        }
        if (name.size() > NAME_MAX) return SystemReason(ENAMETOOLONG);
        struct stat status {};
        if (fstatat(out.folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && last) {
                out.name = std::move(name);
                return {};
            }
            return SystemReason(errno);
        }
        if (S_ISLNK(status.st_mode)) {
            if (++links > kMostLinks) return SystemReason(ELOOP);
            if (ReplaceFailure refused = MayFollow(out.folder.get(), status); !refused.empty()) {
                return refused;
            }
            std::vector<char> linked(static_cast<std::size_t>(PATH_MAX) + 1);
            const ssize_t length =
                readlinkat(out.folder.get(), name.c_str(), linked.data(), linked.size());
            if (length < 0) return SystemReason(errno);
            if (static_cast<std::size_t>(length) >= linked.size()) {
                return SystemReason(ENAMETOOLONG);
            }
            const std::string to(linked.data(), static_cast<std::size_t>(length));
            if (to.starts_with('/')) {
                out.folder.Reset(open("/", kFolderFlags));
                if (out.folder.get() < 0) return SystemReason(errno);
            }
            push(to);
            continue;
        }
        if (last) {
            out.name = std::move(name);
            return {};
        }
        if (!S_ISDIR(status.st_mode)) return SystemReason(ENOTDIR);
        const int next = openat(out.folder.get(), name.c_str(), kFolderFlags);
        if (next < 0) return SystemReason(errno);
        out.folder.Reset(next);
    }
    if (what == PathTo::File) return SystemReason(EISDIR);
    return {};
}

// The temporary files with a name, for the signal handler to remove: a slot
// is taken before the file is made, and given back once it has gone or has
// its own name.
constexpr std::size_t kTemporaryNameBytes = 32;
constexpr int kFreeSlot = -1, kTakenSlot = -2;
struct PendingTemporary {
    std::atomic<int> folder{kFreeSlot};
    std::array<char, kTemporaryNameBytes> name{};
};
std::array<PendingTemporary, 256> pending;

constexpr std::array kEndingSignals = {SIGTERM, SIGINT, SIGHUP, SIGPIPE};

extern "C" void RemoveTemporariesAndEnd(int signal) {
    for (PendingTemporary& slot : pending) {
        const int folder = slot.folder.load(std::memory_order_acquire);
        if (folder >= 0) unlinkat(folder, slot.name.data(), 0);
    }
    ::signal(signal, SIG_DFL);
    raise(signal);  // delivered when the handler returns, to end the program as it would have
}

// Makes the ending signals that would end the program remove the temporary
// files first; handlers the program set itself are left alone. Once, for
// good: the handler ends the program as the default would.
void RemoveTemporariesOnEndingSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int signal : kEndingSignals) {
            struct sigaction previous {};
            sigaction(signal, nullptr, &previous);
            if (previous.sa_handler != SIG_DFL || (previous.sa_flags & SA_SIGINFO) != 0) continue;
            struct sigaction handler {};
            handler.sa_handler = RemoveTemporariesAndEnd;
            sigemptyset(&handler.sa_mask);
            for (const int other : kEndingSignals) sigaddset(&handler.sa_mask, other);
            sigaction(signal, &handler, nullptr);
        }
    });
}

// Takes a slot in `pending` for the hidden name `name` in `folder`, before
// the file is made: from then on the handler removes it.
PendingTemporary* Pend(int folder, const std::array<char, kTemporaryNameBytes>& name) {
    for (;;) {
        for (PendingTemporary& slot : pending) {
            int free = kFreeSlot;
            if (slot.folder.compare_exchange_strong(free, kTakenSlot)) {
                slot.name = name;
                slot.folder.store(folder, std::memory_order_release);
                return &slot;
            }
        }
        std::this_thread::yield();
    }
}

// Gives the slot back, once its file has gone or has its own name.
void Unpend(PendingTemporary*& slot) {
    if (slot != nullptr) slot->folder.store(kFreeSlot, std::memory_order_release);
    slot = nullptr;
}

// The temporary file in the folder: unnamed where the file system allows,
// else under a hidden name nobody can guess. Removed when it goes out of
// scope unless it was given its own name.
class Temporary {
public:
    explicit Temporary(int folder) : folder_(folder) {}
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary() {
        if (slot_ != nullptr) unlinkat(folder_, name_.data(), 0);
        Unpend(slot_);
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

    bool Unnamed() const { return slot_ == nullptr; }

    // Gives an unnamed file the name `name` in the folder, never replacing
    // what holds it (EEXIST): by its descriptor where the user may
    // (CAP_DAC_READ_SEARCH), else through /proc. errno when it fails (no
    // /proc, a root folder closed to others): then only a named temporary
    // file will do.
    int LinkAs(const char* name) {
        if (linkat(file_.get(), "", folder_, name, AT_EMPTY_PATH) == 0) return 0;
        if (errno == EEXIST) return errno;
        const std::string self = "/proc/self/fd/" + std::to_string(file_.get());
        if (linkat(AT_FDCWD, self.c_str(), folder_, name, AT_SYMLINK_FOLLOW) == 0) return 0;
        return errno;
    }

    // Gives an unnamed file a hidden name, which rename() needs.
    int Name() {
        if (slot_ != nullptr) return 0;
        return Named([&] { return LinkAs(name_.data()) == 0; });
    }

    // Puts the whole file in place of `name`, or at `name` only when nothing
    // holds it (`replace` false: EEXIST when something does); errno when it fails.
    int Place(const std::string& name, bool replace) {
        if (slot_ == nullptr) {
            if (!replace) return LinkAs(name.c_str());
            if (const int error = Name()) return error;
        }
        if (replace) {
            if (renameat(folder_, name_.data(), folder_, name.c_str()) != 0) return errno;
        } else if (renameat2(folder_, name_.data(), folder_, name.c_str(), RENAME_NOREPLACE) != 0) {
            if (errno != EINVAL && errno != ENOSYS) return errno;
            // A file system that cannot rename without replacing: a second
            // link, then the temporary name goes.
            if (linkat(folder_, name_.data(), folder_, name.c_str(), 0) != 0) return errno;
            unlinkat(folder_, name_.data(), 0);
        }
        Unpend(slot_);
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
        constexpr std::size_t kRandomLetters = 12;
        std::random_device device;
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::snprintf(name_.data(), name_.size(), ".qrbmp-%.*s.part",
                          static_cast<int>(kRandomLetters), "XXXXXXXXXXXXXXXX");
            for (char* c = name_.data() + 7; c < name_.data() + 7 + kRandomLetters; ++c) {
                *c = kLetters[device() % (sizeof kLetters - 1)];
            }
            slot_ = Pend(folder_, name_);
            if (make()) return 0;
            const int error = errno;
            Unpend(slot_);
            if (error != EEXIST) return error;
        }
        return EEXIST;
    }

    int folder_;
    Descriptor file_;
    std::array<char, kTemporaryNameBytes> name_{};
    PendingTemporary* slot_ = nullptr;  // while the file has the hidden name
};

int WriteAll(int fd, std::span<const std::uint8_t> bytes) {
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

// The extended attributes (access control lists among them) of the open
// file `from`, given to `to`. `from` is opened only to read them.
void KeepExtendedAttributes(int folder, const std::string& name, const struct stat& old, int to) {
    Descriptor from(
        openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    std::string viaProc;
    if (from.get() < 0) {
        // Unreadable to the user: its attributes may still be read by way of
        // /proc, without opening it.
        from.Reset(openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        viaProc = "/proc/self/fd/" + std::to_string(from.get());
    }
    struct stat now {};
    if (from.get() < 0 || fstat(from.get(), &now) != 0 || now.st_ino != old.st_ino ||
        now.st_dev != old.st_dev) {
        return;
    }
    const auto list = [&](char* names, std::size_t size) {
        return viaProc.empty() ? flistxattr(from.get(), names, size)
                               : listxattr(viaProc.c_str(), names, size);
    };
    const auto get = [&](const char* attribute, void* value, std::size_t size) {
        return viaProc.empty() ? fgetxattr(from.get(), attribute, value, size)
                               : getxattr(viaProc.c_str(), attribute, value, size);
    };
    std::vector<char> names(1024);
    ssize_t length = 0;
    while ((length = list(names.data(), names.size())) < 0 && errno == ERANGE) {
        names.resize(names.size() * 2);
    }
    for (ssize_t at = 0; at < length;) {
        const char* const attribute = names.data() + at;
        at += static_cast<ssize_t>(std::strlen(attribute)) + 1;
        std::vector<char> value(256);
        ssize_t size = 0;
        while ((size = get(attribute, value.data(), value.size())) < 0 && errno == ERANGE) {
            value.resize(value.size() * 2);
        }
        if (size >= 0) fsetxattr(to, attribute, value.data(), static_cast<std::size_t>(size), 0);
    }
}

// Gives the new file `to` what it can keep of the old file `name` (its
// status `old`): its owner and group (as far as the user may), extended
// attributes and access control lists, then its mode, last, since changing
// the owner clears the set-user-ID bits.
void KeepAttributes(int folder, const std::string& name, const struct stat& old, int to) {
    if (fchown(to, old.st_uid, old.st_gid) != 0) {
        [[maybe_unused]] const int group = fchown(to, static_cast<uid_t>(-1), old.st_gid);
    }
    KeepExtendedAttributes(folder, name, old, to);
    // Set-user and set-group bits only go with the owner and group they
    // were given for.
    mode_t mode = old.st_mode & 07777;
    struct stat now {};
    if (fstat(to, &now) != 0 || now.st_uid != old.st_uid) mode &= ~S_ISUID;
    if (fstat(to, &now) != 0 || now.st_gid != old.st_gid) mode &= ~S_ISGID;
    fchmod(to, mode);
}

// `name` with the number `number` before its extension: "label-2.bmp".
std::string Numbered(const std::string& name, unsigned number) {
    const std::size_t dot = name.find_last_of('.');
    const std::size_t stem = dot == std::string::npos || dot == 0 ? name.size() : dot;
    return name.substr(0, stem) + '-' + std::to_string(number) + name.substr(stem);
}

Placement Failed(ReplaceFailure failure, bool refused = false) {
    return {.name = {}, .failure = std::move(failure), .refused = refused};
}

bool IsAName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

OutputFolder::OutputFolder(const std::string& path) {
    Resolved resolved;
    failure_ = Resolve(path, PathTo::Folder, resolved);
    if (failure_.empty()) descriptor_ = resolved.folder.Release();
}

OutputFolder::OutputFolder(int descriptor, ReplaceFailure failure)
    : descriptor_(descriptor), failure_(std::move(failure)) {}

OutputFolder::~OutputFolder() {
    if (descriptor_ >= 0) close(descriptor_);
}

Placement OutputFolder::Place(const std::string& name, std::span<const char> bytes, Placing how) {
    const std::span<const std::uint8_t> piece(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                              bytes.size());
    return Place(name, std::span(&piece, 1), how);
}

Placement OutputFolder::Place(const std::string& name,
                              std::span<const std::span<const std::uint8_t>> pieces, Placing how) {
    if (!failure_.empty()) return Failed(failure_);
    if (!IsAName(name)) return Failed(SystemReason(EINVAL));
    if (name.size() > NAME_MAX) return Failed(SystemReason(ENAMETOOLONG));
    RemoveTemporariesOnEndingSignals();
    const bool replace = how == Placing::Replace;
    // Unnamed first; written again under a name when the unnamed one cannot
    // be given one.
    for (const bool unnamed : {true, false}) {
        Temporary temporary(descriptor_);
        if (const int error = temporary.Open(unnamed)) return Failed(SystemReason(error));
        for (const auto piece : pieces) {
            if (const int error = WriteAll(temporary.get(), piece)) {
                return Failed(SystemReason(error));
            }
        }
        int error = 0;
        std::string placed;
        if (replace) {
            // Made new if nothing holds the name; else in place of a regular
            // file. Something may come or go meanwhile: looked at again.
            bool synced = false;
            for (int look = 0; look < 8; ++look) {
                struct stat old {};
                const bool exists =
                    fstatat(descriptor_, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
                if (!exists && errno != ENOENT) return Failed(SystemReason(errno));
                if (exists && S_ISLNK(old.st_mode)) {
                    return Failed(NameIsALink(), true);
                }
                if (exists && !S_ISREG(old.st_mode)) {
                    return Failed(NotARegularFile(), true);
                }
                if (exists) KeepAttributes(descriptor_, name, old, temporary.get());
                if (!synced && fdatasync(temporary.get()) != 0) {
                    return Failed(SystemReason(errno));
                }
                synced = true;
                error = temporary.Place(name, exists);
                if (error != EEXIST) break;
            }
            placed = name;
        } else {
            unsigned number = 1;
            {
                const std::lock_guard lock(numbersMutex_);
                if (const auto next = lastNumber_.find(name); next != lastNumber_.end()) {
                    number = next->second;
                }
            }
            placed = number == 1 ? name : Numbered(name, number);
            while ((error = temporary.Place(placed, false)) == EEXIST) {
                placed = Numbered(name, ++number);
                if (placed.size() > NAME_MAX) {
                    error = ENAMETOOLONG;
                    break;
                }
            }
            if (error == 0 && number > 1) {
                const std::lock_guard lock(numbersMutex_);
                unsigned& next = lastNumber_[name];
                next = std::max(next, number + 1);
            }
        }
        if (error != 0 && temporary.Unnamed() && unnamed && error != EEXIST &&
            error != ENAMETOOLONG) {
            continue;  // the unnamed file could not be given a name
        }
        if (error != 0) return Failed(SystemReason(error));
        if (const int closed = temporary.Close()) return Failed(SystemReason(closed));
        if (replace) {
            // The rename on disk too, where the folder can say.
            const Descriptor folder(openat(descriptor_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (folder.get() >= 0) fsync(folder.get());
        }
        return {.name = placed, .failure = {}, .refused = false};
    }
    return Failed(SystemReason(EIO));
}

ReplaceFailure OutputFolder::Sync() const {
    if (!failure_.empty()) return failure_;
    const Descriptor folder(openat(descriptor_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return SystemReason(errno);
    if (syncfs(folder.get()) != 0) return SystemReason(errno);
    return {};
}

ReplaceFailure ReplaceFile(const std::string& path, std::span<const char> bytes) {
    Resolved resolved;
    if (ReplaceFailure failure = Resolve(path, PathTo::File, resolved); !failure.empty()) {
        return failure;
    }
    OutputFolder folder(resolved.folder.Release(), {});
    return folder.Place(resolved.name, bytes, Placing::Replace).failure;
}
