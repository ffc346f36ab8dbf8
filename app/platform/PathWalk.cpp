/*
 * Walks a path to an open descriptor of its last folder, and for a file also its last name, so
 * that a caller can work relative to that folder. Resolve queues the names still to walk and moves
 * `out.folder` on one descriptor at a time; a link's target goes to the front of the queue once
 * MayFollow agrees. Failures come back as text, and `out.folder` may then hold wherever the walk
 * had got to.
 */
#include "PathWalk.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <vector>

std::string SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error)).toStdString();
}

namespace {

std::string PlantedLink() {
    return QCoreApplication::translate("FileReplacement",
                                       "A link another user made in a shared folder")
        .toStdString();
}

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Whether following the link `link` (its status) found in `folder` is what
// the kernel's fs.protected_symlinks rule allows: in a sticky folder anyone
// may write, only a link of the user's own or of the folder's owner.
std::string MayFollow(int folder, const struct stat& link) {
    struct stat folderStatus = {};
    if (fstat(folder, &folderStatus) != 0) return SystemReason(errno);
    const bool shared =
        (folderStatus.st_mode & S_ISVTX) != 0 && (folderStatus.st_mode & S_IWOTH) != 0;
    if (shared && link.st_uid != geteuid() && link.st_uid != folderStatus.st_uid) {
        return PlantedLink();
    }
    return {};
}

}  // namespace

std::string Resolve(const std::string& path, PathTo what, Resolved& out) {
    constexpr int kMostLinks = 40;  // as the kernel allows
    std::deque<std::string> names;
    // Puts the names in `text` ahead of those still to walk: with "c" left, a link to "a/b" gives
    // a, b, c. Empty parts are kept, so "/a/" gives "", "a", "".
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
        // Trailing slashes leave only empty names, so in "a/b/" b is already the last; in "a/b/."
        // the dot is, and ends in EISDIR.
        const bool last = what == PathTo::File &&
                          std::ranges::all_of(names, [](const auto& n) { return n.empty(); });
        if (name.empty() || name == ".") {
            if (last) return SystemReason(EISDIR);
            continue;
        }
        if (name.size() > NAME_MAX) return SystemReason(ENAMETOOLONG);
        struct stat status = {};
        if (fstatat(out.folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && last) {
                out.name = std::move(name);
                return {};
            }
            return SystemReason(errno);
        }
        if (S_ISLNK(status.st_mode)) {
            // Counted over the whole walk, so a link to itself ends at its 41st turn.
            if (++links > kMostLinks) return SystemReason(ELOOP);
            if (std::string refused = MayFollow(out.folder.get(), status); !refused.empty()) {
                return refused;
            }
            std::vector<char> linked(static_cast<std::size_t>(PATH_MAX) + 1);
            const ssize_t length =
                readlinkat(out.folder.get(), name.c_str(), linked.data(), linked.size());
            if (length < 0) return SystemReason(errno);
            // A full buffer may hold a target cut short, which would lead elsewhere.
            if (static_cast<std::size_t>(length) >= linked.size()) {
                return SystemReason(ENAMETOOLONG);
            }
            const std::string to(linked.data(), static_cast<std::size_t>(length));
            // An absolute target starts again from the root; a relative one goes on from the
            // link's own folder, still open here.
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
        // O_NOFOLLOW makes this fail if the name has become a link since fstatat looked at it.
        const int next = openat(out.folder.get(), name.c_str(), kFolderFlags);
        if (next < 0) return SystemReason(errno);
        out.folder.Reset(next);
    }
    if (what == PathTo::File) return SystemReason(EISDIR);
    return {};
}
