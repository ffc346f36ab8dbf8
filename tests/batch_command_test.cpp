// The program's command line, run as a child process with no display:
// exit statuses, messages and the summary, for good and bad input; and
// a signal cancelling a long run.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What one finished run left behind. Run fills it after the child has been waited for, so both
// texts are complete.
struct Outcome {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
    long peakKilobytes = 0;  // the child's peak resident memory
};

// A file that cannot be opened reads as an empty string, with no error of its own; callers notice
// through their own expectations.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// For a child: lets it run on the first core it may use and no other, as
// `taskset -c N` does.
void PinToOneCore() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // Status 126 marks a failed preparation, apart from the program's own statuses. It leaves by
    // _exit because exit would run the handlers and flush the stdio buffers the child inherited
    // from the test process.
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) _exit(126);
    // Takes the lowest core in the allowed set: with cores 2 and 3 allowed it pins to 2. Asking
    // for core 0 outright would fail where the set leaves it out.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0) _exit(126);
        return;
    }
}

// Gives each test a private folder, and Run, which starts the program, waits for it and returns
// its status and output. Lists, captured streams and most output folders live under that folder
// and go with it in TearDown. Tests that need two children at once, or a pipe on standard error,
// fork for themselves.
class BatchCommandTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X in place, so the string must be writable and holds the real
        // folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "qrbmp-cli-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Write(const std::string& name, const std::string& bytes) const {
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before a child can open it. Writing the same name again replaces the content.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return dir_ / name;
    }

    // Starts the program with `args`, no display and a plain locale, its
    // output into files; `inChild` runs in the child before the program
    // starts, `whileRunning` is called with its process id.
    Outcome Run(const std::vector<std::string>& args,
                const std::function<void(pid_t)>& whileRunning = {},
                const std::function<void()>& inChild = {}) const {
        // Files and not pipes: nobody reads while the child runs, and a full pipe would block it
        // for good. A later Run in the same test overwrites both files, which is why their content
        // is copied into the outcome.
        const fs::path out = dir_ / "stdout";
        const fs::path err = dir_ / "stderr";
        const pid_t child = fork();
        if (child == 0) {
            std::freopen(out.c_str(), "w", stdout);
            std::freopen(err.c_str(), "w", stderr);
            // The tests compare English messages, so settings that could choose another language
            // are cleared, and LC_ALL then outranks any other locale variable that is left.
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE",
                                     "LC_MESSAGES", "LANG"}) {
                unsetenv(name);
            }
            setenv("LC_ALL", "C.UTF-8", 1);
            // Comes after the redirections and the environment, so that it can override them: one
            // test sets LC_ALL to C here. What it does to descriptors, limits and user ids carries
            // over into the program through execv.
            if (inChild) inChild();
            std::vector<char*> argv = {const_cast<char*>(program_.c_str())};
            for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(program_.c_str(), argv.data());
            // Reached only when execv failed; 127 is what a shell reports for a command it cannot
            // run.
            _exit(127);
        }
        // Called before the wait, so the process id stays reserved for this child even if it has
        // already ended, and a signal sent to it cannot reach another process. The callback must
        // not collect the child itself.
        if (whileRunning) whileRunning(child);
        int status = 0;
        rusage usage{};
        // wait4 also gives the resource usage of this one child, which waitpid does not.
        wait4(child, &status, 0, &usage);
        Outcome outcome;
        outcome.peakKilobytes = usage.ru_maxrss;
        // An exit with status 130 and a death by SIGINT (signal 2) both give 130 here, so a test
        // that must tell them apart needs more than the status.
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        outcome.out = ReadBytes(out);
        outcome.err = ReadBytes(err);
        return outcome;
    }

    void ExpectAnInterruptEndsAWaitForInput(bool oneCore) const;

    fs::path dir_;
    // Tests may point this at a copy; each test has a fixture object of its own, so the change
    // ends with the test.
    std::string program_ = QRBMP_PROGRAM;  // the program Run starts
};

TEST_F(BatchCommandTest, ExitStatusMessagesAndSummary) {
    const std::string list = Write("list.csv", "a,one\nb,\nc,three\n").string();
    const std::string good = Write("good.txt", "one\ntwo\n").string();
    const std::string open = Write("open.csv", "a,\"never closed\n").string();
    const std::string blankLines = Write("blank.txt", "one\ntwo\n\n").string();
    const std::string blankRow = Write("spaces.txt", "one\n \t\n").string();
    // The length is given because a plain C string would end at the zero byte: three letters, the
    // zero, four letters and the line end make 9.
    const std::string nul = Write("nul.txt", std::string("nul\0here\n", 9)).string();
    const std::string afile = Write("afile", "").string();
    // A list whose reads fail: the kernel answers EIO at offset 0.
    fs::create_symlink("/proc/self/mem", dir_ / "mem.csv");
    const std::string unreadable = (dir_ / "mem.csv").string();
    const std::string out = (dir_ / "out").string();
    // One command line and what it must give. Across the cases, status 0 means no row was skipped,
    // 1 that some row was, and 2 that the arguments, the list or the output folder stopped the
    // run.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string out;     // a part of standard output
        std::string err;     // a part of standard error
        bool usage = false;  // a mistake in the arguments: the usage is offered
    };
    const std::vector<Case> cases = {
        {"every row made", {"--batch", good, "--output", out}, 0, "2 made, 0 skipped", ""},
        {"a row skipped",
         {"--batch=" + list, "--output=" + out, "--format", "svg"},
         1,
         "2 made, 1 skipped",
         "line 2: skipped: empty text"},
        {"the last empty line is no row",
         {"--batch", blankLines, "--output", out},
         0,
         "2 made, 0 skipped",
         ""},
        {"a blank row is skipped",
         {"--batch", blankRow, "--output", out},
         1,
         "1 made, 1 skipped",
         "line 2: skipped: blank text (only spaces and tabs)"},
        {"a NUL byte is never a shorter code",
         {"--batch", nul, "--output", out},
         1,
         "0 made, 1 skipped",
         "line 1: skipped: holds a NUL byte"},
        {"help", {"--help"}, 0, "Usage: qrbmp --batch FILE --output DIR", ""},
        {"version", {"--version"}, 0, "qrbmp 1.0.0.0\n", ""},
        {"no output folder", {"--batch", good}, 2, "", "--output DIR is missing", true},
        {"no list before the next option",
         {"--batch", "--output", out},
         2,
         "",
         "--batch FILE is missing",
         true},
        {"an option given twice",
         {"--batch", good, "--output", out, "--output", out + "2"},
         2,
         "",
         "--output is given twice",
         true},
        {"a size out of range",
         {"--batch", good, "--output", out, "--size", "11"},
         2,
         "",
         "--size is 1 to 10, not '11'",
         true},
        {"a size of zero",
         {"--batch", good, "--output", out, "--size=0"},
         2,
         "",
         "--size is 1 to 10",
         true},
        {"an unknown format",
         {"--batch", good, "--output", out, "--format", "gif"},
         2,
         "",
         "--format is bmp, png or svg",
         true},
        {"an unknown option",
         {"--batch", good, "--output", out, "--colour"},
         2,
         "",
         "unknown argument '--colour'",
         true},
        {"a value missing", {"--batch", good, "--output"}, 2, "", "--output DIR is missing", true},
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
         "0 made, 0 skipped, the list not read to its end",
         "line 1: unterminated quote; the rest of the list was not read"},
        {"a list whose reads fail",
         {"--batch", unreadable, "--output", out},
         2,
         "0 made, 0 skipped, the list not read to its end",
         "line 1: the list could not be read: Input/output error"},
        {"an output folder that cannot be made",
         {"--batch", good, "--output", good + "/sub"},
         2,
         "",
         "cannot make the folder " + good + "/sub: Not a directory"},
        {"a file as the output folder",
         {"--batch", good, "--output", afile},
         2,
         "",
         "cannot make the folder " + afile + ": Not a directory"},
    };
    // The cases run in this order and many share one output folder, so later runs find the files
    // of earlier ones there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = Run(c.args);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_NE(outcome.out.find(c.out), std::string::npos) << outcome.out;
        EXPECT_NE(outcome.err.find(c.err), std::string::npos) << outcome.err;
        // Checked both ways: the hint must appear for a mistake in the arguments and must be
        // absent otherwise, as for a list that does not exist, which also ends with status 2.
        EXPECT_EQ(outcome.err.find("Try 'qrbmp --help'.") != std::string::npos, c.usage)
            << outcome.err;
    }
    // The window's output file is no part of a batch.
    EXPECT_FALSE(fs::exists(out + "/test.bmp"));
}

TEST_F(BatchCommandTest, ReadsTheListFromStandardInput) {
    const fs::path list = Write("list.txt", "from a pipe\n");
    const pid_t child = fork();
    if (child == 0) {
        // Reopens the stream on descriptor 0, which the program inherits through execl and reads
        // because its list is named "-".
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

// Every file in `out` but the manifest is a whole BMP the manifest lists, and
// no temporary is left; how many there are.
std::size_t ExpectWholeListedFiles(const fs::path& out) {
    const std::string manifest = ReadBytes(out / "codes.csv");
    EXPECT_FALSE(manifest.empty());
    std::size_t listed = 0;
    for (const auto& entry : fs::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        if (name == "codes.csv") continue;
        EXPECT_EQ(entry.path().extension(), ".bmp") << name;  // no temporary file left
        // The line break before the name and the comma after it tie the match to the first field
        // of a row: "row-1.bmp" is not found inside "qr-row-1.bmp", and the header line cannot
        // match.
        EXPECT_NE(manifest.find("\r\n" + name + ","), std::string::npos) << name;
        // Whole: as long as its header says.
        const std::string bytes = ReadBytes(entry.path());
        EXPECT_GE(bytes.size(), 54U) << name;
        // The expectation above does not end the function, and the copy below would read past the
        // end of a shorter string.
        if (bytes.size() < 54) continue;
        std::uint32_t size = 0;
        // A BMP file holds its own length as four little-endian bytes at offset 2, after the
        // letters BM. They are copied because that offset is not aligned for a 32-bit read; the
        // value is right on a little-endian machine.
        std::memcpy(&size, bytes.data() + 2, sizeof size);
        EXPECT_EQ(bytes.size(), size) << name;
        ++listed;
    }
    return listed;
}

// Whether `child` ends within `limit`, left to be waited for.
bool EndsWithin(pid_t child, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        siginfo_t info{};
        // WNOWAIT leaves the ended child to be collected, so the wait4 in Run still gets its
        // status. With WNOHANG the call also returns 0 when nothing has ended; si_pid then stays
        // 0, hence the second check.
        if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == child) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(BatchCommandTest, ASignalCancelsLeavingWholeListedFiles) {
    std::string list;
    // Far more rows than can be finished before the signal, so the run is caught in the middle.
    for (int i = 0; i < 200000; ++i) list += "interrupted row " + std::to_string(i) + "\n";
    const std::string file = Write("long.txt", list).string();
    // On one core the rows are made without workers: the same outcome.
    for (const bool oneCore : {false, true})
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(strsignal(signal)) + (oneCore ? ", one core" : ", all cores"));
            // Each of the six runs has its own folder, such as out-2 and out-2-one-core. In a
            // shared one, row 100 of the run before would end the wait below at once.
            const fs::path out =
                dir_ / ("out-" + std::to_string(signal) + (oneCore ? "-one-core" : ""));
            const Outcome outcome = Run(
                {"--batch", file, "--output", out.string(), "--size", "2"},
                [&](pid_t child) {
                    // Until the run is well under way.
                    for (int i = 0; i < 1000; ++i) {
                        std::error_code code;
                        // With an error code, a failed look counts as not there yet instead of
                        // throwing past the child. The loop gives up after 1000 looks of 5 ms,
                        // about 5 s, and the signal is sent anyway.
                        if (fs::exists(out / "qr-interrupted-row-100.bmp", code)) break;
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    }
                    kill(child, signal);
                },
                [&] {
                    if (oneCore) PinToOneCore();
                });
            EXPECT_EQ(outcome.status, 128 + signal);
            EXPECT_NE(outcome.out.find(", cancelled"), std::string::npos) << outcome.out;
            const std::size_t listed = ExpectWholeListedFiles(out);
            // Row 100 was seen before the signal, and counting from row 0 that makes 101 files.
            // The upper bound shows that the signal did cut the run short.
            EXPECT_GT(listed, 100U);
            EXPECT_LT(listed, 200000U);
            // The summary must count exactly the files found in the folder, including rows that
            // were under way when the signal came.
            EXPECT_NE(outcome.out.find(std::to_string(listed) + " made"), std::string::npos)
                << outcome.out;
        }
}

TEST_F(BatchCommandTest, AStandardErrorNobodyReadsCancelsCleanly) {
    // Empty lines in the middle, each a line on standard error.
    std::string list;
    // The blank lines give thousands of messages, hundreds of kilobytes against a pipe that holds
    // 64 KB by default on Linux, so the program is still writing when the reader goes away.
    for (int i = 0; i < 20000; ++i) list += "row " + std::to_string(i) + "\n\n";
    const fs::path file = Write("blank-lines.txt", list);
    const fs::path out = dir_ / "out";
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = fork();
    if (child == 0) {
        // The child must not keep a read end: while any is open the pipe still has a reader, and
        // writing to it would block instead of failing.
        close(pipe[0]);
        dup2(pipe[1], STDERR_FILENO);
        std::freopen((dir_ / "stdout").c_str(), "w", stdout);
        unsetenv("DISPLAY");
        execl(QRBMP_PROGRAM, QRBMP_PROGRAM, "--batch", file.c_str(), "--output", out.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // Without this the test's own write end would keep the pipe open, and the loop below would
    // wait for ever if the program ended before writing two lines.
    close(pipe[1]);
    // As `| head -2` does: two lines, then gone.
    std::string read;
    char c = 0;
    // Reads byte by byte so as to stop right after the second line end, with the rest left unread
    // in the pipe.
    while (std::count(read.begin(), read.end(), '\n') < 2 && ::read(pipe[0], &c, 1) == 1) {
        read += c;
    }
    close(pipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // The program must end by itself with 128 + 13 = 141. Being killed by SIGPIPE would look the
    // same to a shell, so the kind of ending is checked first.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGPIPE);
    EXPECT_GT(ExpectWholeListedFiles(out), 0U);
}

TEST_F(BatchCommandTest, AnInterruptEndsAWaitForInputPlacingWhatWasRead) {
    for (const bool oneCore : {false, true}) {
        SCOPED_TRACE(oneCore ? "one core" : "all cores");
        ExpectAnInterruptEndsAWaitForInput(oneCore);
    }
}

// Feeds one row through a pipe and keeps the write end open, so the program has made its row and
// is waiting for input that does not come. SIGINT must end that wait, with the row kept and
// listed. An ASSERT inside a callback leaves only that callback; Run still goes on to wait for the
// child.
void BatchCommandTest::ExpectAnInterruptEndsAWaitForInput(bool oneCore) const {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const fs::path out = dir_ / (oneCore ? "out-one-core" : "out");
    const auto started = std::chrono::steady_clock::now();
    const Outcome outcome = Run(
        {"--batch", "-", "--output", out.string()},
        [&](pid_t child) {
            close(pipe[0]);
            ASSERT_EQ(write(pipe[1], "one\n", 4), 4);
            // The row is placed while the list waits for more.
            bool placed = false;
            for (int i = 0; i < 1000 && !placed; ++i) {
                std::error_code code;
                placed = fs::exists(out / "qr-one.bmp", code);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            EXPECT_TRUE(placed);
            kill(child, SIGINT);
            // Run waits without a limit, so a program that ignored the signal would hang the whole
            // test; it is killed after 5 s and the failure noted.
            if (!EndsWithin(child, std::chrono::seconds(5))) {
                ADD_FAILURE() << "still waiting for input 5 s after SIGINT";
                kill(child, SIGKILL);
            }
        },
        [&] {
            if (oneCore) PinToOneCore();
            close(pipe[1]);
            dup2(pipe[0], STDIN_FILENO);
        });
    // Closed only after the program has ended, so the end of input cannot be what stopped it.
    close(pipe[1]);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(outcome.status, 128 + SIGINT);
    EXPECT_NE(outcome.out.find("1 made, 0 skipped, cancelled"), std::string::npos) << outcome.out;
    EXPECT_EQ(ExpectWholeListedFiles(out), 1U);
}

TEST_F(BatchCommandTest, AClosedStandardInputIsAFailure) {
    const Outcome outcome =
        Run({"--batch", "-", "--output", (dir_ / "out").string()}, {}, [] { close(STDIN_FILENO); });
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("cannot read standard input: Bad file descriptor"),
              std::string::npos)
        << outcome.err;
}

TEST_F(BatchCommandTest, AFolderThatCannotBeWrittenIsSaidOnceBeforeAnyRow) {
    std::string list;
    for (int i = 0; i < 2000; ++i) list += "row " + std::to_string(i) + "\n";
    const fs::path file = Write("rows.txt", list);
    // The other user's program and folder in /tmp, which anyone may enter,
    // wherever the build and the temporary folder are (a CI clone under
    // root's home, a TMPDIR there).
    std::string pattern = "/tmp/qrbmp-other-user-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // Removes the folder also when an ASSERT below leaves the test early; TearDown covers only the
    // fixture's own folder, and this one lies outside it.
    const struct Removed {
        fs::path path;
        ~Removed() { fs::remove_all(path); }
    } shared{pattern};
    // mkdtemp makes the folder with mode 0700. Others need the execute bit to pass through it to
    // the program and the output folder.
    fs::permissions(shared.path, fs::perms::others_exec | fs::perms::group_exec,
                    fs::perm_options::add);
    program_ = (shared.path / "qrbmp").string();
    fs::copy_file(QRBMP_PROGRAM, program_);
    fs::permissions(program_, fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::add);
    const fs::path out = shared.path / "locked";
    fs::create_directory(out);
    // Mode 0555: anyone may list and enter the folder, and nobody but root may create a file in
    // it.
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    // Root writes anywhere: the run is another user's, or, where no other
    // user may enter the root folder (a chroot made from a private folder),
    // root's into the folder mounted read-only in a mount namespace of its own.
    struct stat top = {};
    ASSERT_EQ(stat("/", &top), 0);
    // Three ways to run: an ordinary user needs no preparation and is refused by the mode; root
    // becomes another user when others may enter the root folder; failing that, root stays root
    // and meets a read-only mount.
    const bool otherUser = geteuid() == 0 && (top.st_mode & S_IXOTH) != 0;
    const bool readOnly = geteuid() == 0 && !otherUser;
    const Outcome outcome = Run({"--batch", "-", "--output", out.string()}, {}, [&] {
        // Opened before the change of user, because the list lies in a folder of mode 0700 that
        // the other user could not enter. The open descriptor stays usable afterwards.
        std::freopen(file.c_str(), "r", stdin);
        // The group goes first: once the user id is given up, the process may no longer change its
        // group.
        if (otherUser && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
        // The order matters. A private namespace keeps the mounts below from spreading to the rest
        // of the system; binding the folder onto itself makes it a mount point, and only then can
        // it alone be remounted read-only.
        if (readOnly && (unshare(CLONE_NEWNS) != 0 ||
                         mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                         mount(out.c_str(), out.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                         mount(nullptr, out.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                               nullptr) != 0)) {
            _exit(125);
        }
    });
    EXPECT_EQ(outcome.status, 2);
    // One line for 2000 rows: the folder is reported once, not again for each row.
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1)
        << outcome.err.substr(0, 200);
    const std::string reason = readOnly ? "Read-only file system" : "Permission denied";
    EXPECT_NE(outcome.err.find("qrbmp: cannot write in the folder " + out.string() + ": " + reason +
                               "\n"),
              std::string::npos)
        << outcome.err.substr(0, 200);
    EXPECT_TRUE(fs::is_empty(out));
}

TEST_F(BatchCommandTest, CharactersTheLocaleLacksAreSaidAndCounted) {
    // The six escaped bytes are two Korean characters of three bytes each in UTF-8, and the
    // message must count 2 characters, not 6 bytes.
    const std::string list = Write("ko.txt", "\xED\x95\x9C\xEA\xB8\x80 ok\nplain\n").string();
    const fs::path out = dir_ / "out";
    const Outcome outcome =
        Run({"--batch", list, "--output", out.string()}, {}, [] { setenv("LC_ALL", "C", 1); });
    // Replaced characters do not make a row skipped, so the status stays 0 and the loss shows in
    // the message and the summary.
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "qrbmp: line 1: made with 2 characters replaced by '?' (locale C)\n");
    EXPECT_NE(outcome.out.find("2 made, 0 skipped, 1 made with characters replaced by '?'"),
              std::string::npos)
        << outcome.out;
}

TEST_F(BatchCommandTest, AFileOverTheSizeLimitIsASkippedRow) {
    const std::string list = Write("rows.txt", "small\n").string();
    const fs::path out = dir_ / "out";
    // 100 blocks, as `ulimit -f 100`: a 21-module code at 10 px is 132 KB.
    const Outcome outcome =
        Run({"--batch", list, "--output", out.string(), "--size", "10"}, {}, [] {
            // The limit is 102400 bytes. The picture is 210 pixels square; at 3 bytes a pixel a
            // row takes 630 bytes, padded to 632, and 632 * 210 + 54 is 132774. The small manifest
            // still fits.
            const rlimit limit{.rlim_cur = 100 * 1024, .rlim_max = 100 * 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    // Crossing the limit raises SIGXFSZ, which kills a process by default. Status 1 shows that the
    // program outlived it and counted the row as skipped.
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("line 1: skipped: not written: File too large"), std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.out.find("0 made, 1 skipped; manifest"), std::string::npos) << outcome.out;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out)) {
        names.push_back(entry.path().filename().string());
    }
    // Neither a cut-off picture nor a temporary file may stay behind.
    EXPECT_EQ(names, std::vector<std::string>{"codes.csv"});
}

TEST_F(BatchCommandTest, AnotherUsersLinksInASharedFolderAreNumberedPast) {
    const fs::path shared = dir_ / "shared";
    fs::create_directory(shared);
    // Mode 1777, as /tmp has: anyone may create files, but only an entry's owner, the folder's
    // owner or root may remove or rename it.
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    const fs::path target = Write("root-file", "root's");
    // Another user's links: one to a file of ours, one to nothing.
    fs::create_symlink(target, shared / "codes.csv");
    fs::create_symlink(dir_ / "planted.bmp", shared / "qr-hello.bmp");
    if (geteuid() == 0) {
        // lchown changes the owner of the link itself; chown would follow it to the file it names.
        lchown((shared / "codes.csv").c_str(), 65534, 65534);
        lchown((shared / "qr-hello.bmp").c_str(), 65534, 65534);
    }
    const std::string list = Write("list.txt", "hello\n").string();
    // The first run is without --replace and the second with it. Even with it, the links stay as
    // they are and the second manifest goes to codes-3.csv.
    for (const char* replace : {"--quiet-zone", "--replace"}) {
        SCOPED_TRACE(replace);
        const Outcome outcome = Run({"--batch", list, "--output", shared.string(), replace});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
    }
    // A write through the first link would have changed this file, and one through the dangling
    // link would have created planted.bmp.
    EXPECT_EQ(ReadBytes(target), "root's");
    EXPECT_FALSE(fs::exists(dir_ / "planted.bmp"));
    EXPECT_TRUE(fs::is_symlink(shared / "codes.csv"));
    EXPECT_TRUE(fs::is_symlink(shared / "qr-hello.bmp"));
    EXPECT_TRUE(fs::is_regular_file(shared / "qr-hello-2.bmp"));
    EXPECT_TRUE(fs::is_regular_file(shared / "codes-2.csv"));
    EXPECT_TRUE(fs::is_regular_file(shared / "codes-3.csv"));
}

TEST_F(BatchCommandTest, TwoRunsIntoOneFolderKeepEveryRow) {
    std::string list;
    // All rows in both runs have the same label but different texts, and both runs work through
    // the same list.
    for (int i = 0; i < 300; ++i) list += "label,row " + std::to_string(i) + "\n";
    const std::string file = Write("labels.csv", list).string();
    const fs::path out = dir_ / "out";
    fs::create_directory(out);
    std::vector<pid_t> children;
    for (const char* name : {"one", "two"}) {
        const pid_t child = fork();
        if (child == 0) {
            std::freopen((dir_ / (std::string("stdout-") + name)).c_str(), "w", stdout);
            unsetenv("DISPLAY");
            execl(QRBMP_PROGRAM, QRBMP_PROGRAM, "--batch", file.c_str(), "--output", out.c_str(),
                  "--size", "1", static_cast<char*>(nullptr));
            _exit(127);
        }
        children.push_back(child);
    }
    // Waits only after both have been started, so that the two runs overlap.
    for (const pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    // Each name in one manifest only, each file holding its row.
    std::set<std::string> names;
    for (const char* manifest : {"codes.csv", "codes-2.csv"}) {
        std::istringstream lines(ReadBytes(out / manifest));
        std::string line;
        // Drops the header line. The rows keep a carriage return at their end, which does not
        // matter here as the name stops at the first comma.
        std::getline(lines, line);
        while (std::getline(lines, line)) {
            const std::string name = line.substr(0, line.find(','));
            EXPECT_TRUE(names.insert(name).second) << name << " in both";
        }
    }
    // Two runs of 300 rows give 600 different names; with the two manifests the folder holds 602
    // entries.
    EXPECT_EQ(names.size(), 600U);
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 602);
}

TEST_F(BatchCommandTest, AFolderReplacedByALinkMidRunChangesNothing) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const fs::path out = dir_ / "out";
    const fs::path moved = dir_ / "moved";
    const fs::path elsewhere = dir_ / "elsewhere";
    fs::create_directory(elsewhere);
    const Outcome outcome = Run(
        {"--batch", "-", "--output", out.string()},
        [&](pid_t) {
            close(pipe[0]);
            const auto rows = [&](int from, int to) {
                std::string text;
                for (int i = from; i < to; ++i) text += "row " + std::to_string(i) + "\n";
                // The first batch is 10 rows of 6 bytes and 40 of 7, 340 bytes in all, which an
                // empty pipe takes in one write.
                ASSERT_EQ(write(pipe[1], text.data(), text.size()), ssize_t(text.size()));
            };
            rows(0, 50);
            for (int i = 0; i < 1000 && !fs::exists(out / "qr-row-49.bmp"); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            // Renaming leaves the folder itself in use under its new name. A program that holds it
            // open goes on writing there, while one that looked up the path again for each file
            // would follow the new link into the other folder.
            fs::rename(out, moved);
            fs::create_directory_symlink(elsewhere, out);
            rows(50, 100);
            // Ends the input, so the program finishes by itself and can return 0.
            close(pipe[1]);
        },
        [&] {
            // The child's own copy of the write end has to go as well, or its input would never
            // end, even after the parent closed its end.
            close(pipe[1]);
            dup2(pipe[0], STDIN_FILENO);
        });
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_EQ(ExpectWholeListedFiles(moved), 100U);
}

TEST_F(BatchCommandTest, MemoryStaysBoundedWhateverTheLengthOfALine) {
    const std::string shortList = Write("short.txt", "one\n").string();
    // 64 << 20 is 67108864 bytes, the length the message below must report though the line is far
    // too long to encode. The short row after it shows that reading goes on.
    const std::string longList = Write("long.txt", std::string(64 << 20, 'x') + "\none\n").string();
    const Outcome normal = Run({"--batch", shortList, "--output", (dir_ / "a").string()});
    const Outcome outcome = Run({"--batch", longList, "--output", (dir_ / "b").string()});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("line 1: skipped: too long for a QR Code (67108864 bytes)"),
              std::string::npos)
        << outcome.err;
    // Compared with a run of one short row, to leave out what the program needs anyway. A margin
    // of 20 MB is well under the 64 MB line, so holding the line whole would go over it.
    EXPECT_LT(outcome.peakKilobytes - normal.peakKilobytes, 20 * 1024)
        << normal.peakKilobytes << " KB for one row, " << outcome.peakKilobytes
        << " KB with a line of 64 MB";
    // The manifest keeps the first part of the long text only.
    EXPECT_LT(fs::file_size(dir_ / "b" / "codes.csv"), 1000U);
}

}  // namespace
