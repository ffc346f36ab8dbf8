// Start-up of the program against a bare Qt window with one line edit
// (bare_window), in one interleaved run: every round starts each once, the
// two taking turns to go first, and times from fork to the first window
// mapped and to the first picture written (its file closed after writing).
// On an Xvfb the benchmark starts on a free display, and on Qt's offscreen
// platform, which maps nothing, so there only the picture is timed. At the
// first picture it also reads each process's resident memory and counts the
// shared libraries it has loaded, on a thread of its own: reading /proc takes
// most of a millisecond, which would otherwise delay noticing a window mapped
// just after the picture. Reports the medians over the rounds and
// their ratios (for memory the difference), program over bare window.
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 31;
constexpr auto kPatience = std::chrono::seconds(10);

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

// A process started with fork and exec, killed and reaped when this goes.
class Child {
public:
    Child(const std::vector<std::string>& command, const std::vector<std::string>& environment,
          int keepFd = -1) {
        pid_ = fork();
        if (pid_ != 0) return;
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        for (const std::string& variable : environment) putenv(strdup(variable.c_str()));
        if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
        std::vector<char*> argv;
        for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    pid_t Pid() const { return pid_; }
    ~Child() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_;
};

// An Xvfb on a display it chooses itself, and a connection to it that hears
// of every top-level window mapped.
class XServer {
public:
    XServer() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]),
                                                 "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                        std::vector<std::string>{}, fds[1]);
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return;
        name_ = ":" + number;
        display_ = XOpenDisplay(name_.c_str());
        if (display_ != nullptr)
            XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }

    bool Running() const { return display_ != nullptr; }
    const std::string& Name() const { return name_; }
    int Fd() const { return ConnectionNumber(display_); }
    // Reads the events that have come; true if one was a top-level window mapped.
    bool WindowMapped() {
        bool mapped = false;
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display_))
                mapped = true;
        }
        return mapped;
    }

private:
    std::optional<Child> server_;
    std::string name_;
    Display* display_ = nullptr;
};

struct Memory {
    double residentMiB = 0;  // at the first picture
    int libraries = 0;       // shared libraries loaded by then
};

struct Times {
    std::optional<double> mapMs, pictureMs;
    Memory memory;
};

// The resident memory of process `pid`, in MiB.
double ResidentMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024;
    }
    return 0;
}

// How many shared libraries process `pid` has mapped (files named *.so or *.so.N).
int SharedLibraries(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> libraries;
    for (std::string line; std::getline(maps, line);) {
        const auto path = line.find('/');
        if (path == std::string::npos) continue;
        const std::string file = line.substr(path);
        const auto name = file.substr(file.rfind('/') + 1);
        if (name.ends_with(".so") || name.find(".so.") != std::string::npos) libraries.insert(file);
    }
    return static_cast<int>(libraries.size());
}

// Starts `program` with HOME `home` and waits until it has written
// ~/temp/test.bmp and, with an X server, mapped its window.
std::optional<Times> StartOnce(const std::string& program, const std::string& home, XServer* x) {
    const std::filesystem::path folder = std::filesystem::path(home) / "temp";
    std::filesystem::remove(folder / "test.bmp");
    const int watch = inotify_init1(IN_CLOEXEC);
    inotify_add_watch(watch, folder.c_str(), IN_CLOSE_WRITE);
    std::vector<std::string> environment{"HOME=" + home};
    if (x != nullptr) {
        x->WindowMapped();  // what is left of the round before
        environment.insert(environment.end(), {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + x->Name()});
    } else {
        environment.push_back("QT_QPA_PLATFORM=offscreen");
    }

    Times times;
    std::future<Memory> memory;
    const Clock::time_point start = Clock::now();
    {
        const Child child({program}, environment);
        while (!times.pictureMs || (x != nullptr && !times.mapMs)) {
            if (Clock::now() - start > kPatience) break;
            std::array<pollfd, 2> fds{
                {{watch, POLLIN, 0}, {x != nullptr ? x->Fd() : -1, POLLIN, 0}}};
            poll(fds.data(), fds.size(), 100);
            const double now = Milliseconds(Clock::now() - start);
            if (fds[0].revents & POLLIN) {
                alignas(inotify_event) char events[4096];
                if (read(watch, events, sizeof events) > 0 && !times.pictureMs &&
                    std::filesystem::exists(folder / "test.bmp")) {
                    times.pictureMs = now;
                    memory = std::async(std::launch::async, [pid = child.Pid()] {
                        return Memory{ResidentMiB(pid), SharedLibraries(pid)};
                    });
                }
            }
            if (x != nullptr && !times.mapMs && x->WindowMapped()) times.mapMs = now;
        }
        if (memory.valid()) times.memory = memory.get();  // before the child is killed
    }
    close(watch);
    if (!times.pictureMs || (x != nullptr && !times.mapMs)) return std::nullopt;
    return times;
}

void StartUp(benchmark::State& state, bool onX) {
    std::string home = (std::filesystem::temp_directory_path() / "qrbmp-startup-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr) return state.SkipWithError("no temporary folder");
    std::filesystem::create_directory(std::filesystem::path(home) / "temp");
    std::optional<XServer> x;
    if (onX) {
        x.emplace();
        if (!x->Running()) {
            std::filesystem::remove_all(home);
            return state.SkipWithError("Xvfb did not start");
        }
    }
    const std::array<std::string, 2> programs{QRBMP_PROGRAM, BARE_WINDOW_PROGRAM};
    std::array<std::vector<double>, 2> map, picture, resident, libraries;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            for (int turn = 0; turn < 2; ++turn) {
                const int which = (round + turn) % 2;
                const auto times = StartOnce(programs[which], home, x ? &*x : nullptr);
                if (!times) return state.SkipWithError("a program did not start in time");
                picture[which].push_back(*times->pictureMs);
                resident[which].push_back(times->memory.residentMiB);
                libraries[which].push_back(times->memory.libraries);
                if (times->mapMs) map[which].push_back(*times->mapMs);
            }
        }
        state.SetIterationTime(Median(picture[0]) / 1000);
    }
    std::filesystem::remove_all(home);
    const auto report = [&state](const char* what, const std::array<std::vector<double>, 2>& ms) {
        const double program = Median(ms[0]);
        const double bare = Median(ms[1]);
        state.counters[std::string(what) + "_qrbmp_ms"] = program;
        state.counters[std::string(what) + "_bare_ms"] = bare;
        state.counters[std::string(what) + "_ratio"] = program / bare;
    };
    report("picture", picture);
    if (onX) report("map", map);
    state.counters["rss_qrbmp_MiB"] = Median(resident[0]);
    state.counters["rss_bare_MiB"] = Median(resident[1]);
    state.counters["rss_extra_MiB"] = Median(resident[0]) - Median(resident[1]);
    state.counters["libs_qrbmp"] = Median(libraries[0]);
    state.counters["libs_bare"] = Median(libraries[1]);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (const auto& [name, onX] :
         {std::pair{"StartUp/xvfb", true}, {"StartUp/offscreen", false}}) {
        benchmark::RegisterBenchmark(name, StartUp, onX)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->UseManualTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
