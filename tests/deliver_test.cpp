/*
 * Delivers composed QR bitmaps to a memory stream, the output file and an image control, and
 * compares what arrives with a bitmap composed separately from the same input. The fixture keeps
 * one stream and one control for the deliveries of a test, so reuse and replacement show.
 * Deliveries expected to stop the process run in a child, and the test then examines the file they
 * leave. The pipe test adds a forked reader, opened before the writer starts and reaped before the
 * next case.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "BmpBytes.h"
#include "ChildProcess.h"
#include "Controls.h"
#include "Exception.h"
#include "OutputFile.h"
#include "QrImage.h"
#include "SampleTexts.h"
#include "Stop.h"
#include "Streams.h"
#include "TempHome.h"

namespace {

std::vector<std::uint8_t> StreamBytes(const TMemoryStream& stream) {
    const std::span<const std::uint8_t> bytes(stream.Memory(),
                                              static_cast<std::size_t>(stream.Size()));
    return {bytes.begin(), bytes.end()};
}

class DeliverQrBitmapTest : public TempHome {
protected:
    void TearDown() override {
        // The fixture owns the stream that the first delivery sets. It is still null when a test
        // delivers only in children, and deleting null does nothing.
        delete stream_;
        TempHome::TearDown();
    }

    // Composes and delivers `text` at `pixelSize`; returns the BMP it should have delivered.
    std::vector<std::uint8_t> Deliver(const std::string& text, std::uint32_t pixelSize) {
        std::vector<std::uint8_t> expected = BmpBytes(ComposeQrBitmap(text.c_str(), pixelSize));
        DeliverQrBitmap(ComposeQrBitmap(text.c_str(), pixelSize), stream_, &image_);
        return expected;
    }

    TMemoryStream* stream_ = nullptr;
    TImage image_;
};

TEST_F(DeliverQrBitmapTest, StreamAndFileHoldTheSameBmp) {
    const auto expected = Deliver("a", 3);
    ASSERT_NE(stream_, nullptr);
    EXPECT_EQ(stream_->Position(), stream_->Size()) << "the picture was loaded from the start";
    EXPECT_EQ(StreamBytes(*stream_), expected);
    EXPECT_EQ(ReadOutputFile(), expected);
}

TEST_F(DeliverQrBitmapTest, NextDeliveryReusesTheStreamAndReplacesStreamAndFile) {
    Deliver("a", 1);
    const TMemoryStream* const first = stream_;
    struct stat initial {};
    ASSERT_EQ(stat(OutputFile().c_str(), &initial), 0);
    // The order matters: a small file after a big one shows any tail left behind, here 5430 bytes
    // after 721,334.
    const struct {
        const char* name;
        std::string text;
        std::uint32_t pixelSize;
    } cases[] = {{"bigger", kWebAddress, 10}, {"smaller", "a", 2}, {"same size", "b", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto expected = Deliver(c.text, c.pixelSize);
        EXPECT_EQ(stream_, first);
        EXPECT_EQ(StreamBytes(*stream_), expected);
        EXPECT_EQ(ReadOutputFile(), expected);
        EXPECT_EQ(std::filesystem::file_size(OutputFile()), expected.size());
        struct stat now {};
        ASSERT_EQ(stat(OutputFile().c_str(), &now), 0);
        // A new file renamed over the old one would have another inode number.
        EXPECT_EQ(now.st_ino, initial.st_ino) << "the file is rewritten in place";
    }
}

// What the control paints: each module's block from the top-left corner,
// clipped by the control, and the window colour beyond the picture.
TEST_F(DeliverQrBitmapTest, ImageShowsThePictureAtItsOwnSizeClipped) {
    // The height of 475 lies between the two picture sides, 392 and 490, while the width of 611
    // holds both.
    image_.resize(611, 475);
    const struct {
        std::uint32_t pixelSize;
        const char* name;
    } cases[] = {{8, "392 px, inside the control"}, {10, "490 px, clipped at the bottom"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QrBitmap reference = ComposeQrBitmap(kWebAddress.c_str(), c.pixelSize);
        Deliver(kWebAddress, c.pixelSize);
        const QImage shown = image_.grab().toImage();
        ASSERT_EQ(shown.size(), QSize(611, 475));

        const QRcode& symbol = *reference.symbol;
        const int side = symbol.width * static_cast<int>(c.pixelSize);
        const QRgb window = clBtnFace;
        int mismatches = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                QRgb expected = window;
                if (x < side && y < side) {
                    const int module = (y / static_cast<int>(c.pixelSize)) * symbol.width +
                                       x / static_cast<int>(c.pixelSize);
                    expected = (symbol.data[module] & 1) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
                }
                mismatches += (shown.pixel(x, y) & 0xFFFFFF) != (expected & 0xFFFFFF);
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST_F(DeliverQrBitmapTest, EmptyPictureRaisesAndLeavesPictureAndFile) {
    const auto first = Deliver("a", 3);
    // Pixel size 0 gives a BMP with no pixels. The exception leaves the process running, so no
    // child is needed.
    EXPECT_THROW(DeliverQrBitmap(ComposeQrBitmap("a", 0), stream_, &image_), Exception);
    EXPECT_EQ(image_.Picture()->Bitmap()->Width(), 63);
    EXPECT_EQ(ReadOutputFile(), first);
}

TEST_F(DeliverQrBitmapTest, StopsWhenTheFileCannotBeWritten) {
    // Another program holds the file open, locked in one of the usual ways.
    const auto heldWith = [this](std::function<bool(int)> lock) {
        // The lock function is captured by value, since this inner function runs after heldWith
        // has returned.
        return [this, lock] {
            const int fd = open(OutputFile().c_str(), O_WRONLY | O_CREAT, 0644);
            // This moves the offset to 4, so the lockf case locks from byte 4 on, while the record
            // locks below start at 0.
            EXPECT_EQ(write(fd, "held", 4), 4);
            EXPECT_TRUE(lock(fd));
            return fd;
        };
    };
    const auto recordLock = [](int command) {
        return [command](int fd) {
            // Zeroed, which leaves l_len at 0, meaning to the end of the file however far it
            // grows, and l_pid at 0, as F_OFD_SETLK requires.
            struct flock whole {};
            whole.l_type = F_WRLCK;
            whole.l_whence = SEEK_SET;
            return fcntl(fd, command, &whole) == 0;
        };
    };
    const struct {
        const char* name;
        std::function<int()> arrange;  // returns a descriptor to close afterwards, or -1
        const char* message;
    } cases[] = {
        {"no temp folder",
         [this] {
             std::filesystem::remove_all(home_ / "temp");
             return -1;
         },
         stop_message::kUnableToOpenFile},
        {"flock", heldWith([](int fd) { return flock(fd, LOCK_EX) == 0; }),
         stop_message::kUnableToOpenFile},
        {"POSIX record lock", heldWith(recordLock(F_SETLK)), stop_message::kUnableToOpenFile},
        {"lockf", heldWith([](int fd) { return lockf(fd, F_LOCK, 0) == 0; }),
         stop_message::kUnableToOpenFile},
        {"open file description lock", heldWith(recordLock(F_OFD_SETLK)),
         stop_message::kUnableToOpenFile},
        {"device full",
         [this] {
             // /dev/full can be opened but refuses each write with ENOSPC, so this case gets past
             // the open.
             std::filesystem::create_symlink("/dev/full", OutputFile());
             return -1;
         },
         stop_message::kUnableToWriteFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(home_ / "temp");
        std::filesystem::create_directory(home_ / "temp");
        const int held = c.arrange();
        // The test keeps its descriptor open while the child delivers. POSIX record locks do not
        // pass to a forked child, and flock and open file description locks belong to the one open
        // file, so the child's own open meets a conflict in each locked case.
        const ChildOutcome outcome = RunInChild([this] { Deliver("a", 2); });
        EXPECT_EQ(outcome.standardOutput, c.message);
        EXPECT_EQ(outcome.exitStatus, 255);
        // Read only after the child has ended: closing any descriptor of the file in this process
        // drops its POSIX record locks.
        if (held >= 0) {
            EXPECT_EQ(ReadOutputFile(), (std::vector<std::uint8_t>{'h', 'e', 'l', 'd'}))
                << "a held file is left as it was";
            close(held);
        }
    }
}

// A limit on file sizes below the new picture: the write fails, rather than
// the limit's signal ending the process, and the old picture stays whole.
TEST_F(DeliverQrBitmapTest, FailedWriteKeepsTheLastPicture) {
    const auto good = Deliver("a", 3);
    const ChildOutcome outcome = RunInChild([this] {
        // Set in the child, so the test itself stays unlimited. The first picture has 12,150 bytes
        // and fits; the new one would stop after 100,000.
        const rlimit room{.rlim_cur = 100'000, .rlim_max = 100'000};  // below the 721 KB picture
        setrlimit(RLIMIT_FSIZE, &room);
        Deliver(kWebAddress, 10);
    });
    EXPECT_EQ(outcome.standardOutput, stop_message::kUnableToWriteFile);
    EXPECT_EQ(outcome.exitStatus, 255);
    EXPECT_EQ(ReadOutputFile(), good);
}

// A named pipe at the file's place, read by another process that reads at
// most `limit` bytes (none: never reads; then it holds the pipe open for
// 20 s) with `pause` between reads of 4 KB, and writes what it got to
// `received`. The pipe is open for reading before this returns.
pid_t StartReader(const std::filesystem::path& pipe, std::size_t limit,
                  std::chrono::microseconds pause, const std::filesystem::path& received) {
    // Without O_NONBLOCK this open would wait for a writer, which starts only after this function
    // returns.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    if (reader < 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        fcntl(reader, F_SETFL, 0);
        std::vector<std::uint8_t> got;
        std::uint8_t buffer[4096];
        pollfd ready{.fd = reader, .events = POLLIN, .revents = 0};
        // Waits for data first: before a writer has opened the pipe, a read would return 0 at once
        // and look like the end.
        while (got.size() < limit && poll(&ready, 1, 20'000) > 0) {
            const ssize_t n = ::read(reader, buffer, std::min(sizeof buffer, limit - got.size()));
            if (n <= 0) break;
            got.insert(got.end(), buffer, buffer + n);
            std::this_thread::sleep_for(pause);
        }
        if (limit == 0) sleep(20);
        std::ofstream(received, std::ios::binary)
            .write(reinterpret_cast<const char*>(got.data()), std::ssize(got));
        // _exit skips the exit handlers and output buffers copied from the test process.
        _exit(0);
    }
    // The reader process must hold the only reading end; with this copy open, the writer would see
    // no broken pipe when the reader leaves.
    close(reader);
    return pid;
}

TEST_F(DeliverQrBitmapTest, PipeAtTheFilesPlace) {
    using namespace std::chrono_literals;
    constexpr auto kAll = std::numeric_limits<std::size_t>::max();
    const struct {
        const char* name;
        std::optional<std::size_t> readerTakes;  // none: nobody opens the pipe to read
        std::chrono::microseconds pause;
        bool interruptWriter;  // a 1 ms timer signal without SA_RESTART in the writer
        // At 8 px the BMP has 461,046 bytes, more than a Linux pipe's default 65,536, so the
        // writer cannot finish by filling the pipe. At 2 px it has 29,062.
        std::uint32_t pixelSize;
        const char* message;
    } cases[] = {
        {"nobody reads the pipe", std::nullopt, 0us, false, 2, stop_message::kUnableToOpenFile},
        {"a reader takes it all", kAll, 0us, false, 2, ""},
        {"a slow reader, the writer interrupted", kAll, 200us, true, 10, ""},
        {"the reader goes away", 4096, 0us, false, 8, stop_message::kUnableToWriteFile},
        {"the reader never reads", 0, 0us, false, 8, stop_message::kUnableToWriteFile},
    };
    // One pipe serves all cases. Its leftover bytes vanish once both ends are closed, so each
    // reader must be gone before the next case.
    ASSERT_EQ(mkfifo(OutputFile().c_str(), 0644), 0);
    const auto received = home_ / "received";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(received);
        const auto expected = BmpBytes(ComposeQrBitmap(kWebAddress.c_str(), c.pixelSize));
        // One byte more than the picture, so that a surplus shows and ends the reading.
        const std::size_t limit =
            c.readerTakes == kAll ? expected.size() + 1 : c.readerTakes.value_or(0);
        const pid_t reader =
            c.readerTakes ? StartReader(OutputFile(), limit, c.pause, received) : 0;
        // Catches a failed open or fork; 0 means the case has no reader.
        ASSERT_GE(reader, 0);
        const ChildOutcome outcome = RunInChild([&] {
            if (c.interruptWriter) {
                // Zeroed flags leave out SA_RESTART, so a blocked call returns EINTR. This timer
                // and alarm() share SIGALRM, hence only one of them is set in a case.
                struct sigaction tick {};
                tick.sa_handler = [](int) {};
                sigaction(SIGALRM, &tick, nullptr);
                const itimerval every{.it_interval = {0, 1000}, .it_value = {0, 1000}};
                setitimer(ITIMER_REAL, &every, nullptr);
            } else {
                alarm(20);  // a hang ends the child by a signal instead of blocking the test
            }
            SetStallLimit(300ms);  // the reader that never reads is given up sooner
            Deliver(kWebAddress, c.pixelSize);
        });
        EXPECT_EQ(outcome.standardOutput, c.message);
        EXPECT_EQ(outcome.exitStatus, *c.message == '\0' ? 0 : 255);
        // Must come before kill and waitpid, for which 0 means the process group.
        if (reader == 0) continue;
        if (c.readerTakes == 0) kill(reader, SIGKILL);
        // The reader writes its bytes out just before it exits, so the file is complete only after
        // this wait.
        waitpid(reader, nullptr, 0);
        if (c.readerTakes == kAll) {
            std::ifstream in(received, std::ios::binary);
            const std::vector<std::uint8_t> got{std::istreambuf_iterator<char>(in), {}};
            EXPECT_EQ(got, expected);
        }
    }
}

}  // namespace
