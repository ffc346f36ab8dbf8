#include "FileReplacement.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

#include "PathWalk.h"
#include "PendingTemporaries.h"

namespace {

ReplaceFailure NotARegularFile() {
    return QCoreApplication::translate("FileReplacement", "Not a regular file").toStdString();
}

ReplaceFailure NameIsALink() {
    return QCoreApplication::translate("FileReplacement", "The name is held by a link")
        .toStdString();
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
            std::array<char, kRandomLetters + 1> letters{};
            for (std::size_t i = 0; i < kRandomLetters; ++i) {
                letters[i] = kLetters[device() % (sizeof kLetters - 1)];
            }
            // The process's number, so that a later run can tell the
            // leftovers of a run that is gone (RemoveLeftovers).
            std::snprintf(name_.data(), name_.size(), ".qrbmp-%ld-%s.part",
                          static_cast<long>(getpid()), letters.data());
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

// Writes `pieces` one after the other, as few system calls as it takes: a
// picture's pieces go in one.
int WriteAll(int fd, std::span<const std::span<const std::uint8_t>> pieces) {
    constexpr std::size_t kChunk = 1 << 20;
    constexpr std::size_t kMostAtOnce = 16;
    std::size_t piece = 0, done = 0;  // what is written of pieces[piece]
    for (;;) {
        while (piece < pieces.size() && done == pieces[piece].size()) {
            ++piece;
            done = 0;
        }
        if (piece == pieces.size()) return 0;
        std::array<iovec, kMostAtOnce> vectors{};
        std::size_t count = 0, bytes = 0;
        for (std::size_t i = piece; i < pieces.size() && count < kMostAtOnce && bytes < kChunk;
             ++i) {
            const std::size_t from = i == piece ? done : 0;
            const std::size_t size = std::min(pieces[i].size() - from, kChunk - bytes);
            if (size == 0) continue;
            vectors[count++] = {.iov_base = const_cast<std::uint8_t*>(pieces[i].data() + from),
                                .iov_len = size};
            bytes += size;
        }
        const ssize_t n = ::writev(fd, vectors.data(), static_cast<int>(count));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        // Past what was written, piece by piece.
        for (auto left = static_cast<std::size_t>(n); left > 0;) {
            const std::size_t step = std::min(left, pieces[piece].size() - done);
            done += step;
            left -= step;
            if (done == pieces[piece].size() && left > 0) {
                ++piece;
                done = 0;
            }
        }
    }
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
    struct stat now = {};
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
    struct stat now = {};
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

OutputFolder::OutputFolder(const std::filesystem::path& path) {
    Resolved resolved;
    failure_ = Resolve(path.native(), PathTo::Folder, resolved);
    if (failure_.empty()) descriptor_ = resolved.folder.Release();
}

void CleanUpPlacementsOnEndingSignals() { RemoveTemporariesOnEndingSignals(); }

OutputFolder::OutputFolder(int descriptor, ReplaceFailure failure)
    : descriptor_(descriptor), failure_(std::move(failure)) {}

OutputFolder::~OutputFolder() {
    if (descriptor_ >= 0) close(descriptor_);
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
        if (const int error = WriteAll(temporary.get(), pieces)) {
            return Failed(SystemReason(error));
        }
        int error = 0;
        std::string placed;
        if (replace) {
            // Made new if nothing holds the name; else in place of a regular
            // file. Something may come or go meanwhile: looked at again.
            bool synced = false;
            for (int look = 0; look < 8; ++look) {
                struct stat old = {};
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
        } else if (how == Placing::Exact) {
            error = temporary.Place(name, false);
            if (error == EEXIST) return Failed(SystemReason(error), true);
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

ReplaceFailure ReplaceFile(const std::filesystem::path& path, std::span<const char> bytes) {
    Resolved resolved;
    if (ReplaceFailure failure = Resolve(path.native(), PathTo::File, resolved); !failure.empty()) {
        return failure;
    }
    OutputFolder folder(resolved.folder.Release(), {});
    return folder.Place(resolved.name, bytes, Placing::Replace).failure;
}
