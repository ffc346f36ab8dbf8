// Removing what runs that are gone left half made in an output folder.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string_view>

#include "FileReplacement.h"

namespace {

// The number of the process that made the hidden temporary `name`, as Place
// names them (".qrbmp-PID-LETTERS.part") or as earlier versions did
// (".qrbmp-PID-N.part", ".codes-PID.part"); 0 for any other name.
long MakerOfTemporary(std::string_view name) {
    constexpr std::string_view kEnd = ".part";
    if (!name.ends_with(kEnd)) return 0;
    name.remove_suffix(kEnd.size());
    bool lettersFollow = true;
    if (name.starts_with(".qrbmp-")) {
        name.remove_prefix(7);
    } else if (name.starts_with(".codes-")) {
        name.remove_prefix(7);
        lettersFollow = false;
    } else {
        return 0;
    }
    long pid = 0;
    std::size_t digits = 0;
    for (; digits < name.size() && digits < 10 &&
           std::isdigit(static_cast<unsigned char>(name[digits]));
         ++digits) {
        pid = pid * 10 + (name[digits] - '0');
    }
    if (digits == 0 || pid <= 0) return 0;
    name.remove_prefix(digits);
    if (!lettersFollow) return name.empty() ? pid : 0;
    if (name.size() < 2 || name.front() != '-') return 0;
    const bool letters = std::all_of(name.begin() + 1, name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0;
    });
    return letters ? pid : 0;
}

}  // namespace

std::size_t OutputFolder::RemoveLeftovers() const {
    if (!failure_.empty()) return 0;
    const int listing = openat(descriptor_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return 0;
    DIR* const entries = fdopendir(listing);
    if (entries == nullptr) {
        close(listing);
        return 0;
    }
    std::size_t removed = 0;
    while (const dirent* entry = readdir(entries)) {
        const long maker = MakerOfTemporary(entry->d_name);
        if (maker == 0) continue;
        struct stat status = {};
        if (fstatat(descriptor_, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // Only this user's regular files, of a process that is gone.
        if (!S_ISREG(status.st_mode) || status.st_uid != geteuid()) continue;
        if (kill(static_cast<pid_t>(maker), 0) == 0 || errno != ESRCH) continue;
        if (unlinkat(descriptor_, entry->d_name, 0) == 0) ++removed;
    }
    closedir(entries);
    return removed;
}
