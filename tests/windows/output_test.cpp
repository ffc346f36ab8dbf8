// The picture file on Windows: the exact bytes at the fixed path, the
// exclusive open against another process, and the stops, each seen from a
// child process.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BmpBytes.h"
#include "OutputFile.h"
#include "QrImage.h"
#include "Win32Support.h"

namespace {

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBitmap(const std::string& path, const QrBitmap& bitmap) {
    const std::span<const std::uint8_t> pieces[] = {
        {reinterpret_cast<const std::uint8_t*>(&bitmap.fileHeader), sizeof bitmap.fileHeader},
        {reinterpret_cast<const std::uint8_t*>(&bitmap.infoHeader), sizeof bitmap.infoHeader},
        bitmap.PixelArray()};
    WriteWholeFile(path, pieces);
}

constexpr std::uint32_t kStopStatus = 0xFFFFFFFF;  // exit(-1)

// Texts of growing symbol versions, each at every pixel size in turn: the
// file is rewritten larger and smaller, and many of the headers hold the
// byte 0x0A, which a text-mode write would turn into 0D 0A.
TEST(OutputFile, ExactBytesAtTheFixedPath) {
    ASSERT_EQ(NativePath(kOutputPath), "C:/temp/test.bmp");
    MakeFolder("C:/temp");
    const std::string texts[] = {"https://example.org/", "a", std::string(100, 'b'),
                                 std::string(400, 'c'), "\x0A\x0D\x1A line ends and ^Z"};
    int withLineFeed = 0;
    for (const auto& text : texts) {
        for (std::uint32_t size = 1; size <= 10; ++size) {
            SCOPED_TRACE(text.substr(0, 20) + " at " + std::to_string(size) + " px");
            const QrBitmap bitmap = ComposeQrBitmap(text.c_str(), size);
            const std::vector<std::uint8_t> expected = BmpBytes(bitmap);
            WriteBitmap(NativePath(kOutputPath), bitmap);
            const std::vector<std::uint8_t> file = ReadFile(kOutputPath);
            ASSERT_EQ(file.size(), expected.size());
            ASSERT_TRUE(file == expected);
            if (std::memchr(expected.data(), 0x0A, kBmpHeadersSize) != nullptr) ++withLineFeed;
        }
    }
    EXPECT_GT(withLineFeed, 0) << "no header held 0x0A";
}

// Another process holding the file open, in any sharing mode, keeps the
// program from opening it: it stops with "Unable to open file" and -1, and
// the file is as the holder left it.
TEST(OutputFile, HeldByAnotherProcessStopsTheWriter) {
    MakeFolder("C:/temp");
    const std::string path = "C:/temp/held.bmp";
    const struct {
        const char* name;
        bool forWriting;
        HeldFile::Sharing sharing;
    } holders[] = {
        {"writer sharing nothing", true, HeldFile::Sharing::kNothing},
        {"reader sharing reads", false, HeldFile::Sharing::kReads},
        {"reader sharing everything", false, HeldFile::Sharing::kEverything},
    };
    for (const auto& holder : holders) {
        SCOPED_TRACE(holder.name);
        {
            std::ofstream(path, std::ios::binary) << "old";
        }
        ChildOutcome outcome;
        {
            const HeldFile held(path, holder.forWriting, holder.sharing);
            ASSERT_TRUE(held.held());
            outcome = RunSelf("--write C:/temp/held.bmp https://example.org/ 8");
        }
        EXPECT_EQ(outcome.output, "Unable to open file");
        EXPECT_EQ(outcome.status, kStopStatus);
        const std::vector<std::uint8_t> file = ReadFile(path);
        EXPECT_EQ(std::string(file.begin(), file.end()), "old");
    }
    // Once the holder lets go, the same write goes through.
    const ChildOutcome outcome = RunSelf("--write C:/temp/held.bmp https://example.org/ 8");
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.status, 0u);
    EXPECT_TRUE(ReadFile(path) == BmpBytes(ComposeQrBitmap("https://example.org/", 8)));
    std::remove(path.c_str());
}

// A reader that opens the file for a moment and lets go (a thumbnailer, a
// search indexer, a virus scanner) is waited for: the picture goes in whole.
// One that keeps the file past the wait stops the writer as any holder does,
// and the file is as the reader found it.
TEST(OutputFile, ReaderForAMomentIsWaitedFor) {
    MakeFolder("C:/temp");
    const std::string path = "C:/temp/read.bmp";
    const struct {
        const char* name;
        const char* arguments;
        const char* output;
        std::uint32_t status;
    } readers[] = {
        {"held 50 ms", "--write-while-read 50 C:/temp/read.bmp https://example.org/ 8", "", 0},
        {"held 2 s", "--write-while-read 2000 C:/temp/read.bmp https://example.org/ 8",
         "Unable to open file", kStopStatus},
    };
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.name);
        {
            std::ofstream(path, std::ios::binary) << "old";
        }
        const ChildOutcome outcome = RunSelf(reader.arguments);
        EXPECT_EQ(outcome.output, reader.output);
        EXPECT_EQ(outcome.status, reader.status);
        const std::vector<std::uint8_t> file = ReadFile(path);
        if (reader.status == 0) {
            EXPECT_TRUE(file == BmpBytes(ComposeQrBitmap("https://example.org/", 8)));
        } else {
            EXPECT_EQ(std::string(file.begin(), file.end()), "old");
        }
    }
    std::remove(path.c_str());
}

// A named pipe at the file's place takes the picture as its reader reads it;
// a reader that goes away, or one that reads nothing for the stall limit,
// fails the write, and a pipe nobody serves fails the open.
TEST(OutputFile, PipeAtTheFilesPlace) {
    const std::string path = "\\\\.\\pipe\\qrbmp-output-test";
    const std::vector<std::uint8_t> expected = BmpBytes(ComposeQrBitmap("https://example.org/", 8));
    ASSERT_GT(expected.size(), 4096u) << "the picture fits in the pipe's buffer";
    const struct {
        const char* name;
        std::optional<std::size_t> readerTakes;  // none: nobody serves the pipe
        const char* output;
    } cases[] = {
        {"nobody serves the pipe", std::nullopt, "Unable to open file"},
        {"a reader takes it all", expected.size() + 1, ""},
        {"the reader goes away", 4096, "Unable to write file"},
        {"the reader never reads", 0, "Unable to write file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<PipeReader> reader;
        if (c.readerTakes) {
            reader.emplace(path, *c.readerTakes);
            ASSERT_TRUE(reader->serving());
        }
        const ChildOutcome outcome = RunSelf("--write " + path + " https://example.org/ 8");
        EXPECT_EQ(outcome.output, c.output);
        EXPECT_EQ(outcome.status, *c.output == '\0' ? 0u : kStopStatus);
        if (c.readerTakes > expected.size()) {
            const std::string received = reader->Received();
            EXPECT_TRUE(std::vector<std::uint8_t>(received.begin(), received.end()) == expected);
        }
    }
}

// A smaller picture over a file the system will not cut (mapped into memory
// by another program): the write fails, and the file keeps the first
// picture whole, as long as its header says.
TEST(OutputFile, RefusedShrinkLeavesTheFirstPictureWhole) {
    MakeFolder("C:/temp");
    const std::string path = "C:/temp/mapped.bmp";
    const std::vector<std::uint8_t> large = BmpBytes(ComposeQrBitmap("https://example.org/", 9));
    ASSERT_EQ(RunSelf("--write " + path + " https://example.org/ 9").status, 0u);
    {
        const MappedFile mapped(path);
        ASSERT_TRUE(mapped.mapped());
        const ChildOutcome outcome = RunSelf("--write " + path + " https://example.org/ 8");
        EXPECT_EQ(outcome.output, "Unable to write file");
        EXPECT_EQ(outcome.status, kStopStatus);
    }
    const std::vector<std::uint8_t> file = ReadFile(path);
    EXPECT_EQ(file.size(), large.size());
    EXPECT_TRUE(file == large) << "the file holds the first picture no longer";
    std::remove(path.c_str());
}

TEST(OutputFile, Stops) {
    const struct {
        const char* name;
        const char* arguments;
        const char* output;
    } cases[] = {
        {"no folder", "--write C:/no-such-folder/test.bmp abc 8", "Unable to open file"},
        {"a folder at the file's place", "--write C:/windows abc 8", "Unable to open file"},
        {"empty text", "--write C:/temp/stop.bmp \"\" 8", "NULL returned"},
        {"text too long", "--write C:/temp/stop.bmp --long 8", "NULL returned"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildOutcome outcome = RunSelf(c.arguments);
        EXPECT_EQ(outcome.output, c.output);
        EXPECT_EQ(outcome.status, kStopStatus);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // --hold PATH: opens PATH as the program does, shared with nobody, says
    // "held" and keeps it until standard input ends.
    if (argc == 3 && std::strcmp(argv[1], "--hold") == 0) {
        const HeldFile held(argv[2], true, HeldFile::Sharing::kNothing);
        if (!held.held()) return 1;
        std::printf("held\n");
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        return 0;
    }
    // --write-while-read MS PATH TEXT SIZE: opens PATH for reading, shared
    // with everyone, lets go after MS milliseconds on a thread of its own,
    // and meanwhile writes TEXT at SIZE to PATH, as a generation does.
    if (argc == 6 && std::strcmp(argv[1], "--write-while-read") == 0) {
        auto reader = std::make_unique<HeldFile>(argv[3], false, HeldFile::Sharing::kEverything);
        if (!reader->held()) return 1;
        std::thread letGo([&reader, ms = std::stoi(argv[2])] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            reader.reset();
        });
        WriteBitmap(argv[3], ComposeQrBitmap(argv[4], static_cast<std::uint32_t>(std::stoul(argv[5]))));
        letGo.join();
        std::fflush(stdout);
        return 0;
    }
    // --write PATH TEXT SIZE: composes TEXT (--long: 1274 bytes, one too
    // many at level H) and writes it to PATH, as a generation does.
    if (argc == 5 && std::strcmp(argv[1], "--write") == 0) {
        const std::string text = std::strcmp(argv[3], "--long") == 0 ? std::string(1274, 'x')
                                                                     : std::string(argv[3]);
        const QrBitmap bitmap =
            ComposeQrBitmap(text.c_str(), static_cast<std::uint32_t>(std::stoul(argv[4])));
        SetStallLimit(std::chrono::milliseconds(300));  // a pipe that takes nothing, given up sooner
        WriteBitmap(argv[2], bitmap);
        std::fflush(stdout);
        return 0;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
