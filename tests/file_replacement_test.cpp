// Replacing a file the user named: what is there (a device, a pipe, a link
// another user planted), what the old file carried, names of any length,
// and a program ended while it writes, where the file system gives the
// temporary file a name.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "CannotRun.h"
#include "ChildProcess.h"
#include "FileReplacement.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

ReplaceFailure Replace(const fs::path& path, const std::string& bytes) {
    return ReplaceFile(path.string(), std::span(bytes.data(), bytes.size()));
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::ranges::sort(names);
    return names;
}

// Makes open() refuse O_TMPFILE in this process from now on, as file systems
// without unnamed files do (vfat, NFS, FUSE kinds): with EOPNOTSUPP.
void RefuseUnnamedFiles() {
#if defined(__x86_64__)
    constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#endif
    constexpr std::uint32_t kUnnamed = 020000000;  // __O_TMPFILE, without O_DIRECTORY
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kUnnamed, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{.len = std::size(filter), .filter = filter};
    ASSERT_EQ(prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0), 0);
    ASSERT_EQ(prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program), 0);
    ASSERT_LT(open(".", O_TMPFILE | O_WRONLY, 0600), 0);
    ASSERT_EQ(errno, EOPNOTSUPP);
}

class FileReplacementTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qrbmp-replace-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        fs::permissions(folder_, fs::perms::all);  // others' children may look in
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

// Only a regular file is replaced: anything else at the name, or at the end
// of a link there, is refused unopened (a pipe nobody reads does not hang)
// and stays what it was.
TEST_F(FileReplacementTest, RefusesWhatIsNotARegularFile) {
    const fs::path fifo = folder_ / "pipe.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = folder_ / "folder.png";
    fs::create_directory(folder);
    const fs::path socketFile = folder_ / "socket.png";
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
    std::strncpy(address.sun_path, socketFile.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const fs::path link = folder_ / "link to pipe.png";
    fs::create_symlink(fifo, link);
    std::vector<std::pair<fs::path, fs::file_type>> cases = {
        {fifo, fs::file_type::fifo},
        {folder, fs::file_type::directory},
        {socketFile, fs::file_type::socket},
        {link, fs::file_type::fifo},
    };
    if (geteuid() == 0) {
        const fs::path device = folder_ / "null.png";  // as /dev/null
        ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        cases.emplace_back(device, fs::file_type::character);
    }
    const std::vector<std::string> before = Names(folder_);
    for (const auto& [path, type] : cases) {
        SCOPED_TRACE(path.filename().string());
        const ChildOutcome outcome = RunInChild([&] {
            alarm(10);
            std::printf("%s", Replace(path, "picture").c_str());
        });
        EXPECT_EQ(outcome.exitStatus, 0) << "the replacement hung or crashed";
        EXPECT_EQ(outcome.standardOutput, "Not a regular file");
        EXPECT_EQ(fs::status(path).type(), type);
    }
    EXPECT_EQ(Names(folder_), before) << "nothing made, nothing left";
    close(listener);
}

// In a sticky folder anyone may write (/tmp), a link another user planted is
// not followed; the user's own link and the folder owner's are, as is any
// link in a folder of the user's own. Real users: the test runs as root and
// each save runs in a child that has become the user.
TEST_F(FileReplacementTest, FollowsLinksAsProtectedSymlinksDo) {
    if (geteuid() != 0) CANNOT_RUN_HERE("making files of other users needs root");
    constexpr uid_t kUser = 4201, kOther = 4202, kFolderOwner = 4203;
    const fs::path home = folder_ / "home";
    const fs::path shared = folder_ / "shared";
    const fs::path mine = folder_ / "mine";
    for (const auto& [folder, owner, mode] :
         {std::tuple{home, kUser, 0755}, std::tuple{shared, kFolderOwner, 01777},
          std::tuple{mine, kUser, 0755}}) {
        fs::create_directory(folder);
        ASSERT_EQ(chown(folder.c_str(), owner, owner), 0);
        ASSERT_EQ(chmod(folder.c_str(), static_cast<mode_t>(mode)), 0);
    }
    const fs::path precious = home / "precious.txt";
    const struct {
        const char* name;
        fs::path link;
        uid_t owner;
        bool followed;
    } cases[] = {
        {"another user's in a shared folder", shared / "x.png", kOther, false},
        {"the user's own in a shared folder", shared / "own.png", kUser, true},
        {"the folder owner's in a shared folder", shared / "owner.png", kFolderOwner, true},
        {"another user's in the user's folder", mine / "x.png", kOther, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(precious, "precious");
        ASSERT_EQ(chown(precious.c_str(), kUser, kUser), 0);
        fs::create_symlink("../home/precious.txt", c.link);
        ASSERT_EQ(lchown(c.link.c_str(), c.owner, c.owner), 0);

        // The user works from the test's folder, by relative names: above it
        // may be folders only root may pass (a build root made by mktemp).
        const ChildOutcome outcome = RunInChild([&] {
            if (chdir(folder_.c_str()) != 0 || setgroups(0, nullptr) != 0 || setgid(kUser) != 0 ||
                setuid(kUser) != 0) {
                std::printf("cannot become the user");
                return;
            }
            std::printf("%s", Replace(c.link.lexically_relative(folder_), "picture").c_str());
        });
        EXPECT_EQ(outcome.exitStatus, 0);
        EXPECT_EQ(outcome.standardOutput,
                  c.followed ? "" : "A link another user made in a shared folder");
        EXPECT_EQ(ReadFile(precious), c.followed ? "picture" : "precious");
        EXPECT_TRUE(fs::is_symlink(c.link)) << "the link stays a link";
        for (const fs::path& folder : {home, shared, mine}) {
            for (const std::string& name : Names(folder)) {
                EXPECT_FALSE(name.starts_with(".qrbmp-")) << "temporary file left: " << name;
            }
        }
    }
}

// The new file keeps the old one's owner, group, mode, access control list
// and extended attributes, and gets a new inode: another hard link to the
// old file keeps the old bytes.
TEST_F(FileReplacementTest, KeepsTheOldFilesAttributes) {
    const fs::path file = folder_ / "kept.png";
    WriteFile(file, "old picture");
    const fs::path other = folder_ / "other link.png";
    fs::create_hard_link(file, other);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(file.c_str(), 4301, 4302), 0);
    }
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    // An access list giving user 4303 read and write: its version, then
    // (tag, permissions, id) entries for the owner, the user, the owning
    // group, the mask and others.
    const std::array<std::uint32_t, 11> acl = {2,          0x0006'0001, 0xFFFFFFFF, 0x0006'0002,
                                               4303,       0x0004'0004, 0xFFFFFFFF, 0x0006'0010,
                                               0xFFFFFFFF, 0x0000'0020, 0xFFFFFFFF};
    ASSERT_EQ(setxattr(file.c_str(), "system.posix_acl_access", acl.data(), sizeof acl, 0), 0)
        << std::strerror(errno);
    ASSERT_EQ(setxattr(file.c_str(), "user.origin", "scanned", 7, 0), 0) << std::strerror(errno);
    const auto attributes = [](const fs::path& path) {
        std::map<std::string, std::string> values;
        std::vector<char> names(4096);
        const ssize_t length = listxattr(path.c_str(), names.data(), names.size());
        for (ssize_t at = 0; at < length; at += std::strlen(names.data() + at) + 1) {
            std::vector<char> value(4096);
            const ssize_t size =
                getxattr(path.c_str(), names.data() + at, value.data(), value.size());
            values[names.data() + at] = std::string(value.data(), std::max<ssize_t>(size, 0));
        }
        return values;
    };
    struct stat old {};
    ASSERT_EQ(stat(file.c_str(), &old), 0);
    const auto oldAttributes = attributes(file);
    ASSERT_EQ(oldAttributes.size(), 2U);

    EXPECT_EQ(Replace(file, "new picture"), "");
    EXPECT_EQ(ReadFile(file), "new picture");
    struct stat now {};
    ASSERT_EQ(stat(file.c_str(), &now), 0);
    EXPECT_NE(now.st_ino, old.st_ino);
    EXPECT_EQ(now.st_mode, old.st_mode);
    EXPECT_EQ(now.st_uid, old.st_uid);
    EXPECT_EQ(now.st_gid, old.st_gid);
    EXPECT_EQ(attributes(file), oldAttributes);
    EXPECT_EQ(ReadFile(other), "old picture");
}

// Where the file system gives temporary files names, a name as long as the
// system allows (255 bytes) still saves, and the temporary file, hidden and
// named for what it is, is gone after a failure and when SIGTERM, SIGINT or
// SIGHUP ends the program in the middle of the write; the old file stays.
TEST_F(FileReplacementTest, NamedTemporaryFitsAndGoesAway) {
    const std::string longest(255, 'n');
    const ChildOutcome longName = RunInChild([&] {
        RefuseUnnamedFiles();
        std::printf("%s|", Replace(folder_ / longest, "picture").c_str());
        std::printf("%s", Replace(folder_ / (longest + "x"), "picture").c_str());
    });
    EXPECT_EQ(longName.exitStatus, 0);
    EXPECT_EQ(longName.standardOutput, "|File name too long");
    EXPECT_EQ(ReadFile(folder_ / longest), "picture");
    EXPECT_EQ(Names(folder_), std::vector<std::string>{longest});
    fs::remove(folder_ / longest);

    const fs::path file = folder_ / "picture.png";
    const std::string large(64 << 20, 'p');
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        WriteFile(file, "old picture");
        const int watch = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(inotify_add_watch(watch, folder_.c_str(), IN_CREATE), 0);
        const pid_t child = fork();
        if (child == 0) {
            RefuseUnnamedFiles();
            Replace(file, large);
            _exit(0);
        }
        // Stopped as soon as the temporary file appears, the child is
        // mid-write when the signal comes.
        std::string created;
        alignas(inotify_event) char events[4096];
        while (created.empty()) {
            const ssize_t n = read(watch, events, sizeof events);
            ASSERT_GT(n, 0);
            created = reinterpret_cast<const inotify_event*>(events)->name;
        }
        kill(child, SIGSTOP);
        int status = 0;
        waitpid(child, &status, WUNTRACED);
        EXPECT_TRUE(created.starts_with(".qrbmp-") && created.ends_with(".part")) << created;
        EXPECT_TRUE(fs::exists(folder_ / created));
        kill(child, signal);
        kill(child, SIGCONT);
        waitpid(child, &status, 0);
        close(watch);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        EXPECT_EQ(ReadFile(file), "old picture");
        EXPECT_EQ(Names(folder_), std::vector<std::string>{"picture.png"});
    }
}

}  // namespace
