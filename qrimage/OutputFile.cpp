#include "OutputFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "Stop.h"

std::string NativePath(const std::string& path) {
#ifdef _WIN32
    return path;
#else
    if (!path.starts_with("C:")) return path;
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        const passwd* const user = getpwuid(getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (home == nullptr || *home == '\0') return {};
    return home + path.substr(2);
#endif
}

namespace {

// The file open for writing and locked, or null. Only a regular file is
// truncated: devices and pipes take the bytes as they come.
std::FILE* OpenExclusive(const std::string& path) {
    if (path.empty()) return nullptr;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat status {};
    const bool opened = flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &status) == 0 &&
                        (!S_ISREG(status.st_mode) || ftruncate(fd, 0) == 0);
    std::FILE* const file = opened ? fdopen(fd, "wb") : nullptr;
    if (file == nullptr) close(fd);
    return file;
}

}  // namespace

void WriteWholeFile(const std::string& path,
                    std::span<const std::span<const std::uint8_t>> pieces) {
    std::FILE* const file = OpenExclusive(path);
    if (file == nullptr) StopProcess(stop_message::kUnableToOpenFile);
    bool written = true;
    for (const auto piece : pieces) {
        written = written && std::fwrite(piece.data(), 1, piece.size(), file) == piece.size();
    }
    // Closing flushes the buffer and drops the lock; its failure is a failed write too.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) StopProcess(stop_message::kUnableToWriteFile);
}
