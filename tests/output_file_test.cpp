// The output file on real file systems near full, loop-mounted from small
// images, and under interrupted reservations: a write that cannot finish
// leaves the last picture byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "BmpBytes.h"
#include "CannotRun.h"
#include "ChildProcess.h"
#include "InterruptedReservation.h"
#include "OutputFile.h"
#include "QrImage.h"
#include "SampleTexts.h"
#include "Stop.h"

namespace {

namespace fs = std::filesystem;

// A composed picture as the bytes of its file and the pieces it is written in.
struct Picture {
    Picture(const std::string& text, std::uint32_t pixelSize)
        : bytes(BmpBytes(ComposeQrBitmap(text.c_str(), pixelSize))) {
        const std::span<const std::uint8_t> all(bytes);
        pieces = {all.first(sizeof(BITMAPFILEHEADER)),
                  all.subspan(sizeof(BITMAPFILEHEADER), sizeof(BITMAPINFOHEADER)),
                  all.subspan(kBmpHeadersSize)};
    }
    std::vector<std::uint8_t> bytes;
    std::array<std::span<const std::uint8_t>, 3> pieces;
};

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes `picture` to `path` in a child, after writing it to `before` when
// given; what it printed and its exit status.
ChildOutcome WriteInChild(const fs::path& path, const Picture& picture,
                          const fs::path& before = {}) {
    return RunInChild([&] {
        if (!before.empty()) WriteWholeFile(before.string(), picture.pieces);
        WriteWholeFile(path.string(), picture.pieces);
    });
}

// A program on PATH or in the system folders; empty when there is none.
std::string FindTool(const std::string& name) {
    std::stringstream folders(std::string(std::getenv("PATH") ? std::getenv("PATH") : "") +
                              ":/usr/sbin:/sbin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const fs::path tool = fs::path(folder) / name;
        if (!folder.empty() && access(tool.c_str(), X_OK) == 0) return tool.string();
    }
    return {};
}

// Runs a program and waits for it; empty when it succeeded, else what it said.
std::string RunProgram(const std::vector<std::string>& command) {
    int output[2];
    if (pipe(output) != 0) return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(output[1], STDOUT_FILENO);
        dup2(output[1], STDERR_FILENO);
        close(output[0]);
        close(output[1]);
        std::vector<char*> argv;
        for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(output[1]);
    std::string said;
    char buffer[1024];
    for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
    close(output[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    return command[0] + " failed: " + (said.empty() ? "no output" : said);
}

std::uint64_t FreeBytes(const fs::path& path) {
    struct statvfs space {};
    statvfs(path.c_str(), &space);
    return static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
}

// A file system of one type near full, and the file's step on it from a
// first picture to a second one.
struct FileSystemCase {
    const char* name;
    const char* type;
    int megabytes;           // the image's size
    std::uint64_t freeLow;   // free space before the second picture, at least this
    std::uint64_t freeHigh;  // and at most this; 0: not filled
    std::uint32_t firstPixelSize;
    std::string secondText;
    std::uint32_t secondPixelSize;
    const char* message;  // empty when the second picture goes in
};

void PrintTo(const FileSystemCase& c, std::ostream* out) { *out << c.name; }

// An image of the case's file system, loop-mounted in a mount namespace of
// this process's own: nobody else sees it, and it goes away with the process
// (its loop device with it) however the test ends.
class FileSystemTest : public testing::TestWithParam<FileSystemCase> {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qrbmp-fs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        mountPoint_ = folder_ / "mnt";
        fs::create_directory(mountPoint_);
    }
    void TearDown() override {
        if (mounted_) umount2(mountPoint_.c_str(), MNT_DETACH);
        fs::remove_all(folder_);
    }

    // Makes and mounts the file system; empty on success, else why it cannot.
    std::string Mount(const std::string& type, int megabytes) {
        if (geteuid() != 0) return "mounting a file system image needs root";
        const std::string mkfs = FindTool("mkfs." + type);
        const std::string mount = FindTool("mount");
        if (mkfs.empty()) return "no mkfs." + type + " (btrfs-progs, e2fsprogs)";
        if (mount.empty()) return "no mount program";
        if (unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return std::string("no mount namespace of our own: ") + std::strerror(errno);
        }
        const fs::path image = folder_ / "image";
        std::ofstream(image).close();
        fs::resize_file(image, static_cast<std::uintmax_t>(megabytes) << 20);
        const std::vector<std::string> format =
            type == "btrfs" ? std::vector<std::string>{mkfs, "-q", "-f", image}
                            : std::vector<std::string>{mkfs, "-q", "-F", "-m", "0", image};
        if (auto failed = RunProgram(format); !failed.empty()) return failed;
        if (auto failed = RunProgram({mount, "-t", type, "-o", "loop", image, mountPoint_});
            !failed.empty()) {
            return "the kernel cannot loop-mount " + type + " here: " + failed;
        }
        mounted_ = true;
        return {};
    }

    // Fills the file system with a filler file until it has between `low`
    // and `high` bytes free.
    void LeaveFree(std::uint64_t low, std::uint64_t high) {
        const fs::path filler = mountPoint_ / "filler";
        const struct Filler {
            int fd;
            ~Filler() { close(fd); }
        } file{open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644)};
        ASSERT_GE(file.fd, 0);
        const std::vector<char> chunk(64 * 1024, 'x');
        for (std::size_t n = chunk.size(); n > 0; n /= 2) {
            while (write(file.fd, chunk.data(), n) == static_cast<ssize_t>(n)) {
            }
        }
        const auto target = static_cast<std::int64_t>((low + high) / 2);
        for (int attempt = 0; attempt < 10; ++attempt) {
            syncfs(file.fd);  // blocks freed count as free once written out
            const std::uint64_t free = FreeBytes(mountPoint_);
            if (free >= low && free <= high) return;
            const auto size = static_cast<std::int64_t>(fs::file_size(filler));
            const std::int64_t surplus = static_cast<std::int64_t>(free) - target;
            if (surplus < 0) {
                ASSERT_EQ(ftruncate(file.fd, std::max<std::int64_t>(size + surplus, 0)), 0);
            } else {
                ASSERT_EQ(posix_fallocate(file.fd, size, surplus), 0);
            }
        }
        FAIL() << "cannot leave " << low << " to " << high << " bytes free, "
               << FreeBytes(mountPoint_) << " are";
    }

    fs::path folder_;
    fs::path mountPoint_;
    bool mounted_ = false;
};

TEST_P(FileSystemTest, SecondPictureGoesInWholeOrLeavesTheFirst) {
    const FileSystemCase& c = GetParam();
    if (const std::string why = Mount(c.type, c.megabytes); !why.empty()) CANNOT_RUN_HERE(why);
    const fs::path file = mountPoint_ / "test.bmp";
    const Picture first(kWebAddress, c.firstPixelSize);
    const Picture second(c.secondText, c.secondPixelSize);
    ASSERT_EQ(WriteInChild(file, first).exitStatus, 0);
    if (c.freeHigh > 0) {
        ASSERT_NO_FATAL_FAILURE(LeaveFree(c.freeLow, c.freeHigh));
    }

    // Written first to another file system: what the writer learnt of that
    // one must not stand for this one.
    const ChildOutcome outcome = WriteInChild(file, second, folder_ / "elsewhere.bmp");
    EXPECT_EQ(outcome.standardOutput, c.message);
    EXPECT_EQ(outcome.exitStatus, *c.message == '\0' ? 0 : 255);
    const auto& expected = *c.message == '\0' ? second.bytes : first.bytes;
    const auto written = ReadFile(file);
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected) << "the file holds neither picture whole";
}

// The web address with one digit changed: a picture of the same size.
const std::string kSameSizeText =
    std::string(kWebAddress).replace(kWebAddress.find("2024"), 4, "2025");

// 8 px: 461,046 bytes; 9 px: 583,938 bytes, 123 KB more.
INSTANTIATE_TEST_SUITE_P(
    NearlyFull, FileSystemTest,
    testing::Values(
        // No fallocate: reserving writes into each block the file lacks.
        FileSystemCase{"Ext2Growing", "ext2", 4, 0, 0, 8, kWebAddress, 9, ""},
        FileSystemCase{"Ext2FullGrowing", "ext2", 4, 20'000, 80'000, 8, kWebAddress, 9,
                       stop_message::kUnableToWriteFile},
        FileSystemCase{"Ext4FullGrowing", "ext4", 8, 20'000, 80'000, 8, kWebAddress, 9,
                       stop_message::kUnableToWriteFile},
        // Copy-on-write: an overwrite takes new blocks.
        FileSystemCase{"BtrfsSameSize", "btrfs", 120, 0, 0, 8, kSameSizeText, 8, ""},
        FileSystemCase{"BtrfsNearlyFullSameSize", "btrfs", 120, 100'000, 400'000, 8, kSameSizeText,
                       8, stop_message::kUnableToWriteFile}),
    [](const testing::TestParamInfo<FileSystemCase>& info) { return info.param.name; });

TEST(OutputFileTest, InterruptedReservationIsMadeAgain) {
    std::string pattern = (fs::temp_directory_path() / "qrbmp-eintr-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path file = fs::path(pattern) / "test.bmp";
    const Picture picture(kWebAddress, 8);
    const ChildOutcome outcome = RunInChild([&] {
        InterruptNextReservations(2);
        WriteWholeFile(file.string(), picture.pieces);
        if (ReservationInterruptsLeft() != 0) std::printf("no reservation was made");
    });
    EXPECT_EQ(outcome.standardOutput, "");
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_TRUE(ReadFile(file) == picture.bytes);
    fs::remove_all(pattern);
}

// A smaller picture over a file the system will not cut (a memory file sealed
// against shrinking, reached by its /proc name): the write fails, and the file
// keeps the first picture whole, as long as its header says.
TEST(OutputFileTest, RefusedShrinkLeavesTheFirstPictureWhole) {
    const int memory = memfd_create("test.bmp", MFD_ALLOW_SEALING);
    ASSERT_GE(memory, 0);
    const fs::path file = "/proc/self/fd/" + std::to_string(memory);
    const Picture large(kWebAddress, 9);
    const Picture small(kWebAddress, 8);
    ASSERT_EQ(WriteInChild(file, large).exitStatus, 0);
    ASSERT_EQ(fcntl(memory, F_ADD_SEALS, F_SEAL_SHRINK), 0);

    const ChildOutcome outcome = WriteInChild(file, small);
    EXPECT_EQ(outcome.standardOutput, stop_message::kUnableToWriteFile);
    EXPECT_EQ(outcome.exitStatus, 255);
    const auto written = ReadFile(file);
    std::uint32_t headerSize = 0;
    ASSERT_GE(written.size(), 6U);
    std::memcpy(&headerSize, written.data() + 2, sizeof headerSize);
    EXPECT_EQ(written.size(), headerSize);
    EXPECT_TRUE(written == large.bytes) << "the file holds the first picture no longer";
    close(memory);
}

}  // namespace
