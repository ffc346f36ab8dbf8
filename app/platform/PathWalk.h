// Walking a path one folder at a time, from descriptor to descriptor,
// following links as the kernel's fs.protected_symlinks rule does, whether
// the kernel's rule is on or not. For the file placement only.
#pragma once

#include <unistd.h>

#include <string>
#include <utility>

// The system's words for `error` (errno), UTF-8; the reasons below are
// in the same words, empty for none.
std::string SystemReason(int error);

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

// A path's last folder, open, and its last name.
struct Resolved {
    Descriptor folder;
    std::string name;
};

// What a path names: a file (which may be missing) in a folder, or a folder.
enum class PathTo { File, Folder };

// Walks `path` one name at a time from an open folder (O_PATH), following
// links as the kernel's fs.protected_symlinks rule does: in a sticky folder
// anyone may write, only a link of the user's own or of the folder's owner;
// another's is refused. The last name's link is followed too. A file's last
// name may be missing and is left in `out.name`; every folder on the way
// must be there. A folder's last name is opened too, and `out.name` stays
// empty.
std::string Resolve(const std::string& path, PathTo what, Resolved& out);
