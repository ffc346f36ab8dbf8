// Putting the user's files in place: what is there (a device, a pipe, a
// link of any kind, a link another user planted, on the path or at the
// name), what the old file carried, names of any length, a folder moved
// away, two programs placing one name at once, and a program ended while it
// writes.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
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

Placement PlaceIn(const fs::path& folder, const std::string& name, const std::string& bytes,
                  Placing how) {
    OutputFolder out(folder.string());
    return out.Place(name, std::span(bytes.data(), bytes.size()), how);
}

std::string Octal(mode_t mode) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%04o", static_cast<unsigned>(mode));
    return text.data();
}

constexpr uid_t kNobody = 65534;

// Becomes the user `uid` in this (child) process; false when it cannot.
bool Become(uid_t uid) {
    return setgroups(0, nullptr) == 0 && setgid(uid) == 0 && setuid(uid) == 0;
}

// Runs `body` as the user `uid` in a child working from `folder` (by
// relative names: above it may be folders only root may pass, as a build
// root made by mktemp), and waits for it.
void AsUser(uid_t uid, const fs::path& folder, const std::function<void()>& body) {
    const ChildOutcome outcome = RunInChild([&] {
        if (chdir(folder.c_str()) != 0 || !Become(uid)) {
            std::printf("cannot become %u", static_cast<unsigned>(uid));
            return;
        }
        body();
    });
    ASSERT_EQ(outcome.exitStatus, 0);
    ASSERT_EQ(outcome.standardOutput, "");
}

// The kernel's own link rule off while in scope (it is off on many systems),
// so that a test sees what the program does and not what the kernel
// refuses; restored after. Usable() is false where it cannot be set.
class KernelLinkRuleOff {
public:
    KernelLinkRuleOff() {
        std::ifstream in(kPath);
        in >> previous_;
        std::ofstream out(kPath);
        usable_ = in && out && (out << 0 << std::flush);
    }
    ~KernelLinkRuleOff() {
        if (!previous_.empty()) std::ofstream(kPath) << previous_;
    }
    KernelLinkRuleOff(const KernelLinkRuleOff&) = delete;
    KernelLinkRuleOff& operator=(const KernelLinkRuleOff&) = delete;
    bool Usable() const { return usable_; }

private:
    static constexpr const char* kPath = "/proc/sys/fs/protected_symlinks";
    std::string previous_;
    bool usable_ = false;
};

// The hidden temporary files left in `folder`.
std::vector<std::string> Temporaries(const fs::path& folder) {
    std::vector<std::string> left;
    for (const std::string& name : Names(folder)) {
        if (name.starts_with(".qrbmp-")) left.push_back(name);
    }
    return left;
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

// Watches a folder for the files made in it, from its making on.
class CreationWatch {
public:
    explicit CreationWatch(const fs::path& folder) : fd_(inotify_init1(IN_CLOEXEC)) {
        watching_ = fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), IN_CREATE) >= 0;
    }
    ~CreationWatch() {
        if (fd_ >= 0) close(fd_);
    }
    CreationWatch(const CreationWatch&) = delete;
    CreationWatch& operator=(const CreationWatch&) = delete;

    bool Watching() const { return watching_; }
    // Waits for the next file made there: its name; empty when the watch fails.
    std::string Next() const {
        alignas(inotify_event) char events[4096];
        for (;;) {
            const ssize_t n = read(fd_, events, sizeof events);
            if (n <= 0) return {};
            const auto* const event = reinterpret_cast<const inotify_event*>(events);
            if (event->len > 0 && event->name[0] != '\0') return event->name;
        }
    }

private:
    int fd_;
    bool watching_ = false;
};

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
// named for what it is, is gone after a failure and when SIGTERM, SIGINT,
// SIGHUP or SIGPIPE ends the program in the middle of the write, whichever
// thread writes and whichever way the file is placed; the old file stays.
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
    for (const auto& [how, beside, signal] :
         {std::tuple{Placing::Replace, false, SIGTERM}, std::tuple{Placing::Replace, false, SIGINT},
          std::tuple{Placing::Replace, false, SIGHUP}, std::tuple{Placing::Replace, false, SIGPIPE},
          std::tuple{Placing::Number, false, SIGTERM}, std::tuple{Placing::Number, true, SIGHUP},
          std::tuple{Placing::Replace, true, SIGPIPE}}) {
        SCOPED_TRACE(std::string(strsignal(signal)) +
                     (how == Placing::Replace ? ", replacing" : ", numbering") +
                     (beside ? ", beside the main thread" : ""));
        WriteFile(file, "old picture");
        const CreationWatch watch(folder_);
        ASSERT_TRUE(watch.Watching());
        const pid_t child = fork();
        if (child == 0) {
            RefuseUnnamedFiles();
            const auto place = [&] {
                if (how == Placing::Replace) Replace(file, large);
                if (how == Placing::Number) PlaceIn(folder_, "picture.png", large, how);
            };
            if (beside) {
                std::thread(place).join();
            } else {
                place();
            }
            _exit(0);
        }
        // Stopped as soon as the temporary file appears, the child is
        // mid-write when the signal comes.
        const std::string created = watch.Next();
        kill(child, SIGSTOP);
        int status = 0;
        waitpid(child, &status, WUNTRACED);
        EXPECT_TRUE(created.starts_with(".qrbmp-") && created.ends_with(".part")) << created;
        EXPECT_TRUE(fs::exists(folder_ / created));
        kill(child, signal);
        kill(child, SIGCONT);
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        EXPECT_EQ(ReadFile(file), "old picture");
        EXPECT_EQ(Names(folder_), std::vector<std::string>{"picture.png"});
    }
}

// A run killed outright (SIGKILL) leaves its named temporary behind; the next
// run of the same user removes it, and an earlier version's, but never a
// running process's, another user's or a link.
TEST_F(FileReplacementTest, LeftoversOfARunThatIsGoneAreRemoved) {
    const CreationWatch watch(folder_);
    ASSERT_TRUE(watch.Watching());
    const pid_t child = fork();
    if (child == 0) {
        RefuseUnnamedFiles();
        PlaceIn(folder_, "picture.png", std::string(64 << 20, 'p'), Placing::Number);
        _exit(0);
    }
    const std::string left = watch.Next();
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(left.starts_with(".qrbmp-" + std::to_string(child) + "-")) << left;

    const std::string gone = std::to_string(child);
    const std::string running = std::to_string(getpid());
    WriteFile(folder_ / (".codes-" + gone + ".part"), "an earlier version's manifest");
    WriteFile(folder_ / (".qrbmp-" + running + "-aLiveRunsOwn.part"), "a running process's");
    WriteFile(folder_ / "kept.bmp", "not a temporary");
    fs::create_symlink("kept.bmp", folder_ / (".qrbmp-" + gone + "-notARegular.part"));
    std::vector<std::string> kept = {".qrbmp-" + gone + "-notARegular.part",
                                     ".qrbmp-" + running + "-aLiveRunsOwn.part", "kept.bmp"};
    if (geteuid() == 0) {
        const fs::path others = folder_ / (".qrbmp-" + gone + "-anotherUsers.part");
        WriteFile(others, "another user's");
        ASSERT_EQ(chown(others.c_str(), 65534, 65534), 0);
        kept.push_back(others.filename().string());
    }
    std::ranges::sort(kept);

    EXPECT_EQ(OutputFolder(folder_).RemoveLeftovers(), 2U);
    EXPECT_EQ(Names(folder_), kept);
}

// A file given in pieces is the pieces one after the other, however they
// fall: empty ones, more than one system call takes, one larger than a call
// writes, a file of nothing; whichever way it is placed.
TEST_F(FileReplacementTest, PiecesAreWrittenWholeAndInOrder) {
    const std::string large((1 << 20) + 3 * 4096 + 7, 'L');
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i)
        many.push_back(std::string(static_cast<std::size_t>(i % 3), 'a' + i % 26));
    const struct {
        const char* name;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a picture's three", {"BM header.", "", "pixels"}},
        {"none", {}},
        {"only empty ones", {"", ""}},
        {"many small", many},
        {"larger than one call", {"head", large, "", large, "tail"}},
    };
    for (const auto& c : cases) {
        for (const Placing how : {Placing::Replace, Placing::Number}) {
            SCOPED_TRACE(std::string(c.name) +
                         (how == Placing::Replace ? ", replacing" : ", numbering"));
            fs::remove(folder_ / "pieces.bin");
            std::vector<std::span<const std::uint8_t>> spans;
            std::string whole;
            for (const std::string& piece : c.pieces) {
                spans.emplace_back(reinterpret_cast<const std::uint8_t*>(piece.data()),
                                   piece.size());
                whole += piece;
            }
            OutputFolder out(folder_.string());
            const Placement placed = out.Place("pieces.bin", spans, how);
            EXPECT_EQ(placed.failure, "");
            const std::string read = ReadFile(folder_ / "pieces.bin");
            EXPECT_EQ(read.size(), whole.size());
            EXPECT_TRUE(read == whole);
        }
    }
}

// A write that fails (past the limit on file sizes, as under `ulimit -f`)
// says why and leaves no temporary file, named or not, whichever way the
// file is placed; an old file stays as it was.
TEST_F(FileReplacementTest, FailedWriteLeavesNoTemporary) {
    const fs::path file = folder_ / "picture.png";
    const std::string large(1 << 20, 'p');
    for (const bool named : {false, true}) {
        for (const Placing how : {Placing::Replace, Placing::Number}) {
            SCOPED_TRACE(std::string(named ? "named" : "unnamed") +
                         (how == Placing::Replace ? ", replacing" : ", numbering"));
            WriteFile(file, "old picture");
            const ChildOutcome outcome = RunInChild([&] {
                if (named) RefuseUnnamedFiles();
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{.rlim_cur = 4096, .rlim_max = RLIM_INFINITY};
                setrlimit(RLIMIT_FSIZE, &limit);
                std::printf("%s", PlaceIn(folder_, "picture.png", large, how).failure.c_str());
            });
            EXPECT_EQ(outcome.standardOutput, "File too large");
            EXPECT_EQ(ReadFile(file), "old picture");
            EXPECT_EQ(Names(folder_), std::vector<std::string>{"picture.png"});
        }
    }
}

// Without an access control list to carry it, the mode is kept by itself: a
// private file stays private whatever mode the umask gives a new file,
// replaced by its path or by its name in an open folder.
TEST_F(FileReplacementTest, KeepsTheModeWithoutAnAccessList) {
    const fs::path file = folder_ / "private.png";
    for (const mode_t mode : {0600, 0640, 0604, 0755}) {
        for (const bool byPath : {true, false}) {
            SCOPED_TRACE(Octal(mode) + (byPath ? " by its path" : " in its folder"));
            fs::remove(file);
            WriteFile(file, "old picture");
            ASSERT_EQ(chmod(file.c_str(), mode), 0);
            ASSERT_LT(getxattr(file.c_str(), "system.posix_acl_access", nullptr, 0), 0);
            const ChildOutcome outcome = RunInChild([&] {
                umask(022);
                std::printf(
                    "%s", byPath ? Replace(file, "new picture").c_str()
                                 : PlaceIn(folder_, "private.png", "new picture", Placing::Replace)
                                       .failure.c_str());
            });
            EXPECT_EQ(outcome.standardOutput, "");
            struct stat now {};
            ASSERT_EQ(stat(file.c_str(), &now), 0);
            EXPECT_EQ(Octal(now.st_mode & 07777), Octal(mode));
            EXPECT_EQ(ReadFile(file), "new picture");
        }
    }
}

// Numbering writes through nothing that holds the name: a file, a link to
// a file, a dangling link, a folder and a pipe each keep the name, and the
// new file takes the next free number. Replacing replaces a regular file
// only and refuses the rest with the reason. Nothing is made where a link
// points.
TEST_F(FileReplacementTest, NumbersOrRefusesWhatHoldsTheName) {
    const fs::path outside = folder_ / "outside";
    fs::create_directory(outside);
    WriteFile(outside / "precious.bmp", "precious");
    const fs::path out = folder_ / "out";
    const struct {
        const char* name;
        std::function<void(const fs::path&)> plant;
        const char* refusal;  // when replacing; none: replaced
    } cases[] = {
        {"a regular file", [](const fs::path& at) { WriteFile(at, "old"); }, ""},
        {"a link to a file",
         [&](const fs::path& at) { fs::create_symlink(outside / "precious.bmp", at); },
         "The name is held by a link"},
        {"a dangling link",
         [&](const fs::path& at) { fs::create_symlink(outside / "planted.bmp", at); },
         "The name is held by a link"},
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }, "Not a regular file"},
        {"a pipe", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); },
         "Not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(out);
        fs::create_directory(out);
        c.plant(out / "label.bmp");
        const fs::file_type held = fs::symlink_status(out / "label.bmp").type();

        // Exactly that name, or nothing.
        Placement placed = PlaceIn(out, "label.bmp", "exact", Placing::Exact);
        EXPECT_TRUE(placed.refused);
        EXPECT_EQ(placed.name, "");
        EXPECT_EQ(fs::symlink_status(out / "label.bmp").type(), held);
        EXPECT_FALSE(fs::exists(out / "label-2.bmp"));
        EXPECT_EQ(Temporaries(out), std::vector<std::string>{});

        placed = PlaceIn(out, "label.bmp", "picture", Placing::Number);
        EXPECT_EQ(placed.failure, "");
        EXPECT_EQ(placed.name, "label-2.bmp");
        placed = PlaceIn(out, "label.bmp", "second picture", Placing::Number);
        EXPECT_EQ(placed.name, "label-3.bmp");
        EXPECT_EQ(ReadFile(out / "label-2.bmp"), "picture");
        EXPECT_EQ(ReadFile(out / "label-3.bmp"), "second picture");
        EXPECT_EQ(fs::symlink_status(out / "label.bmp").type(), held);

        placed = PlaceIn(out, "label.bmp", "replaced", Placing::Replace);
        EXPECT_EQ(placed.failure, c.refusal);
        EXPECT_EQ(placed.refused, *c.refusal != '\0');
        if (*c.refusal == '\0') {
            EXPECT_EQ(placed.name, "label.bmp");
            EXPECT_EQ(ReadFile(out / "label.bmp"), "replaced");
        } else {
            EXPECT_EQ(fs::symlink_status(out / "label.bmp").type(), held);
        }
        EXPECT_EQ(ReadFile(outside / "precious.bmp"), "precious");
        EXPECT_FALSE(fs::exists(outside / "planted.bmp"));
        EXPECT_EQ(Temporaries(out), std::vector<std::string>{});
    }
    const Placement free = PlaceIn(out, "free.bmp", "exact", Placing::Exact);
    EXPECT_EQ(free.failure, "");
    EXPECT_EQ(free.name, "free.bmp");
    EXPECT_EQ(ReadFile(out / "free.bmp"), "exact");

    // The number goes before the extension, if there is one.
    for (const auto& [name, numbered] :
         {std::pair{"codes.csv", "codes-2.csv"}, std::pair{"codes", "codes-2"},
          std::pair{".hidden", ".hidden-2"}, std::pair{"a.tar.gz", "a.tar-2.gz"}}) {
        WriteFile(out / name, "old");
        EXPECT_EQ(PlaceIn(out, name, "new", Placing::Number).name, numbered);
    }
}

// Runs `place` in a child stopped at each of its system calls; when it is
// about to make its first name starting with ".qrbmp-" (openat with
// O_CREAT, or linkat), `plant` gets that very name first, as another user's
// program racing for it would. The child's output, and the names planted.
std::pair<ChildOutcome, std::vector<std::string>> RaceForTemporaries(
    const std::function<void()>& place, const std::function<void(const std::string&)>& plant) {
    int output[2];
    if (pipe(output) != 0) std::abort();
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        close(output[1]);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        raise(SIGSTOP);
        place();
        std::fflush(stdout);
        _exit(0);
    }
    close(output[1]);
    std::vector<std::string> planted;
    int status = 0;
    waitpid(child, &status, 0);
    ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);
    const std::string memory = "/proc/" + std::to_string(child) + "/mem";
    while (waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
        int deliver = 0;
        if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
            __ptrace_syscall_info call{};
            const bool got = ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof call, &call) > 0 &&
                             call.op == PTRACE_SYSCALL_INFO_ENTRY;
            const bool makes =
                got && ((call.entry.nr == __NR_openat && (call.entry.args[2] & O_CREAT) != 0) ||
                        call.entry.nr == __NR_linkat);
            if (makes) {
                std::array<char, 256> name{};
                std::ifstream in(memory, std::ios::binary);
                in.seekg(static_cast<std::streamoff>(
                    call.entry.nr == __NR_linkat ? call.entry.args[3] : call.entry.args[1]));
                in.read(name.data(), name.size() - 1);
                const std::string made(name.data());
                if (made.starts_with(".qrbmp-") && planted.empty()) {
                    plant(made);
                    planted.push_back(made);
                }
            }
        } else {
            deliver = WSTOPSIG(status);
        }
        ptrace(PTRACE_SYSCALL, child, nullptr, deliver);
    }
    ChildOutcome outcome;
    char buffer[4096];
    for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;) {
        outcome.standardOutput.append(buffer, static_cast<std::size_t>(n));
    }
    close(output[0]);
    outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return {outcome, planted};
}

// In a sticky folder anyone may write, another user (nobody) links a name
// to a private file of root's: the name the file is to have, or the very
// name of the temporary file, taken at the moment it is made. Root's file
// is never written; the kernel's own rule is off, as on many systems.
TEST_F(FileReplacementTest, AnotherUsersLinksInASharedFolderTakeNothingOver) {
    if (geteuid() != 0) CANNOT_RUN_HERE("making files of other users needs root");
    const KernelLinkRuleOff ruleOff;
    if (!ruleOff.Usable()) CANNOT_RUN_HERE("fs.protected_symlinks cannot be set here");
    const fs::path shared = folder_ / "shared";
    const fs::path own = folder_ / "private";
    fs::create_directory(shared);
    fs::permissions(shared, static_cast<fs::perms>(01777));
    fs::create_directory(own);
    fs::permissions(own, fs::perms::owner_all);
    const fs::path precious = own / "precious.txt";
    WriteFile(precious, "precious");
    const auto plantAs = [&](const std::string& name) {
        AsUser(kNobody, shared, [&] {
            if (symlink("../private/precious.txt", name.c_str()) != 0) std::printf("no link");
        });
    };

    plantAs("label.bmp");
    EXPECT_EQ(PlaceIn(shared, "label.bmp", "picture", Placing::Number).name, "label-2.bmp");
    EXPECT_EQ(PlaceIn(shared, "label.bmp", "picture", Placing::Replace).failure,
              "The name is held by a link");
    EXPECT_EQ(Replace(shared / "label.bmp", "picture"),
              "A link another user made in a shared folder");
    EXPECT_TRUE(fs::is_symlink(shared / "label.bmp"));
    EXPECT_EQ(ReadFile(precious), "precious");

    const struct {
        const char* name;
        Placing how;
        bool unnamed;  // the file system allows unnamed files: named only to be renamed
        bool replaced;
    } cases[] = {
        {"a new file, numbering", Placing::Number, false, false},
        {"a new file, replacing", Placing::Replace, false, false},
        {"an old file replaced", Placing::Replace, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.replaced) WriteFile(shared / "new.bmp", "old picture");
        const auto [outcome, planted] = RaceForTemporaries(
            [&] {
                if (!c.unnamed) RefuseUnnamedFiles();
                std::printf("%s", PlaceIn(shared, "new.bmp", "new picture", c.how).failure.c_str());
            },
            plantAs);
        EXPECT_EQ(outcome.exitStatus, 0);
        EXPECT_EQ(outcome.standardOutput, "");
        EXPECT_FALSE(planted.empty()) << "no temporary file made under a name";
        EXPECT_EQ(ReadFile(precious), "precious");
        EXPECT_EQ(ReadFile(shared / "new.bmp"), "new picture");
        for (const std::string& name : planted) {
            EXPECT_TRUE(fs::is_symlink(shared / name)) << name;
            fs::remove(shared / name);
        }
        fs::remove(shared / "new.bmp");
        EXPECT_EQ(Temporaries(shared), std::vector<std::string>{});
    }
}

// Every folder of the path is followed as the kernel's link rule would: a
// link another user (nobody) made in a shared folder, standing for a folder
// on the way to root's private one, is refused, by path and as an output
// folder; root's own link there is followed. The kernel's own rule is off.
TEST_F(FileReplacementTest, FollowsFolderLinksOnThePathAsProtectedSymlinksDo) {
    if (geteuid() != 0) CANNOT_RUN_HERE("making files of other users needs root");
    const KernelLinkRuleOff ruleOff;
    if (!ruleOff.Usable()) CANNOT_RUN_HERE("fs.protected_symlinks cannot be set here");
    const fs::path shared = folder_ / "shared";
    const fs::path own = folder_ / "private";
    fs::create_directory(shared);
    fs::permissions(shared, static_cast<fs::perms>(01777));
    fs::create_directory(own);
    fs::permissions(own, fs::perms::owner_all);
    AsUser(kNobody, shared, [] {
        if (symlink("../private", "docs") != 0) std::printf("no link");
    });
    fs::create_symlink("../private", shared / "mine");
    for (const auto& [link, followed] : {std::pair{"docs", false}, std::pair{"mine", true}}) {
        SCOPED_TRACE(link);
        const std::string refusal = followed ? "" : "A link another user made in a shared folder";
        EXPECT_EQ(Replace(shared / link / "x.png", "picture"), refusal);
        EXPECT_EQ(OutputFolder((shared / link).string()).Failure(), refusal);
        EXPECT_EQ(Names(own),
                  followed ? std::vector<std::string>{"x.png"} : std::vector<std::string>{});
    }
}

// The folder is opened once: moved away and replaced by a link to another
// folder after that, it still gets every file, and the link's target none.
TEST_F(FileReplacementTest, FolderReplacedByALinkAfterOpeningChangesNothing) {
    const fs::path out = folder_ / "out";
    const fs::path elsewhere = folder_ / "elsewhere";
    fs::create_directory(out);
    fs::create_directory(elsewhere);
    OutputFolder folder(out.string());
    ASSERT_EQ(folder.Failure(), "");
    fs::rename(out, folder_ / "moved");
    fs::create_symlink("elsewhere", out);

    const std::string first = "first", second = "second";
    EXPECT_EQ(
        folder.Place("label.bmp", std::span(first.data(), first.size()), Placing::Number).name,
        "label.bmp");
    EXPECT_EQ(folder.Place("label.bmp", std::span(second.data(), second.size()), Placing::Replace)
                  .failure,
              "");
    EXPECT_EQ(Names(folder_ / "moved"), std::vector<std::string>{"label.bmp"});
    EXPECT_EQ(ReadFile(folder_ / "moved" / "label.bmp"), "second");
    EXPECT_EQ(Names(elsewhere), std::vector<std::string>{});
}

// Two programs placing files of one name into one folder at once, each
// from two threads, keep every file: no name is given twice, and each file
// holds what its writer wrote.
TEST_F(FileReplacementTest, PlacersRacingForOneNameKeepEveryFile) {
    constexpr int kFilesPerThread = 150;
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<std::pair<pid_t, int>> placers;
    for (const char placer : {'A', 'B'}) {
        int output[2];
        ASSERT_EQ(pipe(output), 0);
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            close(start[1]);
            char go = 0;
            [[maybe_unused]] const ssize_t started = read(start[0], &go, 1);  // until closed
            OutputFolder folder(folder_.string());
            std::array<std::string, 2> lines;
            std::vector<std::thread> threads;
            for (std::size_t t = 0; t < lines.size(); ++t) {
                threads.emplace_back([&, t] {
                    for (int i = 0; i < kFilesPerThread; ++i) {
                        const std::string bytes =
                            placer + (std::to_string(t) + "-" + std::to_string(i));
                        const Placement placed = folder.Place(
                            "label.bmp", std::span(bytes.data(), bytes.size()), Placing::Number);
                        lines[t] += placed.name + '\t' + bytes + '\t' + placed.failure + '\n';
                    }
                });
            }
            for (std::thread& thread : threads) thread.join();
            for (const std::string& text : lines) {
                [[maybe_unused]] const ssize_t n = write(output[1], text.data(), text.size());
            }
            _exit(0);
        }
        close(output[1]);
        placers.emplace_back(child, output[0]);
    }
    close(start[0]);
    close(start[1]);  // both start now

    std::set<std::string> names;
    for (const auto& [child, output] : placers) {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = read(output, buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
        close(output);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::istringstream lines(text);
        for (std::string name, bytes, failure; std::getline(lines, name, '\t') &&
                                               std::getline(lines, bytes, '\t') &&
                                               std::getline(lines, failure);) {
            EXPECT_EQ(failure, "") << bytes;
            EXPECT_TRUE(names.insert(name).second) << name << " given twice";
            EXPECT_EQ(ReadFile(folder_ / name), bytes) << name;
        }
    }
    EXPECT_EQ(names.size(), 2U * 2U * kFilesPerThread);
    EXPECT_EQ(Names(folder_).size(), names.size()) << "nothing else made or left";
}

}  // namespace
