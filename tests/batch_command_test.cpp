// The program's command line, run as a child process with no display:
// exit statuses, messages and the summary, for good and bad input; and
// a signal cancelling a long run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Filled by Run only after the child has ended, so both texts hold everything the program wrote.
struct Outcome {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

// A file that cannot be opened gives an empty string, so a missing output shows up as a failed
// search in the test, not as an exception here.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test works in a folder of its own under the temporary directory: its lists, the captured
// output and the pictures made all go there, and TearDown removes the lot.
class BatchCommandTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the six X's in place, so it needs a writable string,
        // and `pattern` is the real folder's name afterwards.
        std::string pattern = (fs::temp_directory_path() / "qrbmp-cli-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Write(const std::string& name, const std::string& bytes) const {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed to the program.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return dir_ / name;
    }

    // Starts the program with `args`, no display and a plain locale, its
    // output into files; `whileRunning` is called with its process id.
    Outcome Run(const std::vector<std::string>& args,
                const std::function<void(pid_t)>& whileRunning = {}) const {
        const fs::path out = dir_ / "stdout";
        const fs::path err = dir_ / "stderr";
        const pid_t child = fork();
        if (child == 0) {
            // Redirected before execv, because open descriptors carry over into the new program.
            // "w" empties the file, so a second Run in one test does not see the first one's
            // output.
            std::freopen(out.c_str(), "w", stdout);
            std::freopen(err.c_str(), "w", stderr);
            // The tests compare message texts, so what could choose another language is cleared.
            // LC_ALL, set next, outranks the other locale variables and keeps UTF-8 as the
            // character set.
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE",
                                     "LC_MESSAGES", "LANG"}) {
                unsetenv(name);
            }
            setenv("LC_ALL", "C.UTF-8", 1);
            // argv[0] is the program's own path by convention. The pointers lead into `args`,
            // which outlives the call, and execv finds the end of the list by the null pointer
            // pushed last.
            std::vector<char*> argv = {const_cast<char*>(QRBMP_PROGRAM)};
            for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(QRBMP_PROGRAM, argv.data());
            // Reached only when execv fails. _exit leaves out the exit handlers and buffers
            // inherited from the test process, and 127 is what a shell reports for a command it
            // cannot find.
            _exit(127);
        }
        // Called before waitpid, so the process id still belongs to this child even if it has
        // already ended; a signal sent from here cannot reach another process.
        if (whileRunning) whileRunning(child);
        int status = 0;
        // The output files are complete only once the child has ended, so this wait comes before
        // they are read.
        waitpid(child, &status, 0);
        Outcome outcome;
        // An exit with 1 gives 1; an end by SIGINT, signal 2, gives 130. A program that catches
        // the signal and exits with 130 itself looks the same here.
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        outcome.out = ReadBytes(out);
        outcome.err = ReadBytes(err);
        return outcome;
    }

    fs::path dir_;
};

TEST_F(BatchCommandTest, ExitStatusMessagesAndSummary) {
    // The middle row has a name but no text, so this list gives 2 made, 1 skipped and exit status
    // 1.
    const std::string list = Write("list.csv", "a,one\nb,\nc,three\n").string();
    const std::string good = Write("good.txt", "one\ntwo\n").string();
    const std::string open = Write("open.csv", "a,\"never closed\n").string();
    const std::string out = (dir_ / "out").string();
    // An empty `out` or `err` is found in any text, so it means that the stream is not checked.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string out;  // a part of standard output
        std::string err;  // a part of standard error
    };
    // Status 0 is for a run with every row made and for help and version, 1 for a run with skipped
    // rows, 2 for arguments, lists or folders that cannot be used. The unclosed list ends with 2
    // as well, but after its summary.
    const std::vector<Case> cases = {
        {"every row made", {"--batch", good, "--output", out}, 0, "2 made, 0 skipped", ""},
        {"a row skipped",
         {"--batch=" + list, "--output=" + out, "--format", "svg"},
         1,
         "2 made, 1 skipped",
         "line 2: skipped: empty text"},
        {"help", {"--help"}, 0, "Usage: qrbmp --batch FILE --output DIR", ""},
        {"version", {"--version"}, 0, "qrbmp 1.0.0.0\n", ""},
        {"no output folder", {"--batch", good}, 2, "", "--output DIR is missing"},
        {"a size out of range",
         {"--batch", good, "--output", out, "--size", "11"},
         2,
         "",
         "--size is 1 to 10, not '11'"},
        {"a size of zero",
         {"--batch", good, "--output", out, "--size=0"},
         2,
         "",
         "--size is 1 to 10"},
        {"an unknown format",
         {"--batch", good, "--output", out, "--format", "gif"},
         2,
         "",
         "--format is bmp, png or svg"},
        {"an unknown option",
         {"--batch", good, "--output", out, "--colour"},
         2,
         "",
         "unknown argument '--colour'"},
        {"a value missing", {"--batch", good, "--output"}, 2, "", "--output needs a value"},
        {"a list that is not there",
         {"--batch", (dir_ / "none.txt").string(), "--output", out},
         2,
         "",
         "cannot read " + (dir_ / "none.txt").string() + ": No such file or directory"},
        {"a folder as the list",
         {"--batch", dir_.string(), "--output", out},
         2,
         "",
         "Is a directory"},
        {"a list that cannot be read to its end",
         {"--batch", open, "--output", out},
         2,
         "0 made, 0 skipped",
         "line 1: a quoted field is not closed"},
        {"an output folder that cannot be made",
         {"--batch", good, "--output", good + "/sub"},
         2,
         "",
         "cannot make the folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = Run(c.args);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_NE(outcome.out.find(c.out), std::string::npos) << outcome.out;
        EXPECT_NE(outcome.err.find(c.err), std::string::npos) << outcome.err;
        // The hint is expected where the command was refused before a run. The unclosed list also
        // gives 2 but has a summary to print, so its non-empty `out` keeps it from this check.
        if (c.status == 2 && c.out.empty()) {
            EXPECT_NE(outcome.err.find("Try 'qrbmp --help'."), std::string::npos) << outcome.err;
        }
    }
    // The window's output file is no part of a batch.
    EXPECT_FALSE(fs::exists(out + "/test.bmp"));
}

// Forks by itself because Run does not redirect standard input; a plain file takes the pipe's
// place. The row has no name, so the picture's name comes from its text.
TEST_F(BatchCommandTest, ReadsTheListFromStandardInput) {
    const fs::path list = Write("list.txt", "from a pipe\n");
    const pid_t child = fork();
    if (child == 0) {
        // The list takes over standard input, which execl passes on to the program, where "-"
        // stands for it.
        std::freopen(list.c_str(), "r", stdin);
        std::freopen((dir_ / "stdout").c_str(), "w", stdout);
        unsetenv("DISPLAY");
        execl(QRBMP_PROGRAM, QRBMP_PROGRAM, "--batch", "-", "--output", (dir_ / "out").c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fs::exists(dir_ / "out" / "qr-from-a-pipe.bmp"));
}

TEST_F(BatchCommandTest, AnInterruptCancelsLeavingWholeListedFiles) {
    std::string list;
    // Long enough that the signal arrives with most of the list still to do.
    for (int i = 0; i < 200000; ++i) list += "interrupted row " + std::to_string(i) + "\n";
    const std::string file = Write("long.txt", list).string();
    const fs::path out = dir_ / "out";
    const Outcome outcome =
        Run({"--batch", file, "--output", out.string(), "--size", "2"}, [&](pid_t child) {
            // Until the run is well under way.
            for (int i = 0; i < 1000; ++i) {
                // With an error code, exists reports failure instead of throwing. The polling
                // sleeps for about 5 seconds at most (1000 times 5 ms), then the signal is sent
                // regardless and the counts below show what was made.
                std::error_code code;
                if (fs::exists(out / "qr-interrupted-row-100.bmp", code)) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            kill(child, SIGINT);
        });
    // The cancelled run reports the signal in its status and still prints its summary.
    EXPECT_EQ(outcome.status, 128 + SIGINT);
    EXPECT_NE(outcome.out.find(", cancelled"), std::string::npos) << outcome.out;

    const std::string manifest = ReadBytes(out / "codes.csv");
    std::size_t listed = 0;
    for (const auto& entry : fs::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        if (name == "codes.csv") continue;
        ASSERT_EQ(entry.path().extension(), ".bmp") << name;  // no temporary file left
        // The line break before and the comma after tie the match to a whole first field, so a
        // name that is only a part of another does not count. The header line supplies the break
        // for the first row.
        EXPECT_NE(manifest.find("\r\n" + name + ","), std::string::npos) << name;
        // Whole: as long as its header says.
        const std::string bytes = ReadBytes(entry.path());
        // A BMP starts with a 14-byte file header and a 40-byte information header, 54 in all;
        // this also keeps the copy below inside the buffer.
        ASSERT_GE(bytes.size(), 54U);
        std::uint32_t size = 0;
        // The BMP header keeps the file's length in four bytes from offset 2, least significant
        // first. They are copied because that offset is not aligned for a 32-bit read.
        std::memcpy(&size, bytes.data() + 2, sizeof size);
        EXPECT_EQ(bytes.size(), size) << name;
        ++listed;
    }
    // More than 100 shows that the run had got going, fewer than 200000 that the signal cut it
    // short; the summary's number must then equal the pictures found in the folder.
    EXPECT_GT(listed, 100U);
    EXPECT_LT(listed, 200000U);
    EXPECT_NE(outcome.out.find(std::to_string(listed) + " made"), std::string::npos) << outcome.out;
}

}  // namespace
