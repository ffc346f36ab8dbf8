// Many codes from one list, from the command line: qrbmp --batch against
// zint --batch (a general barcode tool) on the same 5,000 and 10,000 web
// addresses of about 55 bytes, level H: 4 px per module to BMP files (about
// 0.8 GB for 10,000 of ours, cleared between runs) and 8 px to PNG files;
// each on all cores and pinned to one. Beside them the floor of the BMP run:
// the same files under the same names in the same folder made with the least
// work (the encoder, the pixel array, then open with O_CREAT | O_EXCL, one
// write and close per file, on one thread per core, or on one core). Reports
// files per second (median of the repetitions) and, at the end, the ratios
// of the medians: qrbmp against the floor and against zint. Then the peak
// resident memory of qrbmp for 10,000 and for 1,000,000 rows (1 px, BMP),
// which shows whether memory grows with the list.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "QrImage.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 10000;
constexpr int kRowCounts[] = {5000, 10000};
constexpr std::uint32_t kBmpPixelSize = 4;

// A folder of the run's own, removed at the end.
const fs::path& WorkFolder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "qrbmp-batch-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

// A list of `rows` web addresses of 56 bytes each, one per line.
fs::path List(int rows) {
    const fs::path file = WorkFolder() / ("list-" + std::to_string(rows) + ".txt");
    if (fs::exists(file)) return file;
    std::ofstream out(file);
    std::mt19937 random(1);
    char line[80];
    for (int i = 0; i < rows; ++i) {
        std::snprintf(line, sizeof line, "https://shop.example.org/products/item-%06d?r=%08x\n",
                      i % 1000000, static_cast<unsigned>(random()));
        out << line;
    }
    return file;
}

void ClearFolder(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    sync();  // the last run's files on disk, so that no run pays for another's
}

// Pins the calling thread, and the threads it starts after, to the first
// core it may run on.
void PinToOneCore() {
    cpu_set_t allowed;
    sched_getaffinity(0, sizeof allowed, &allowed);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        sched_setaffinity(0, sizeof one, &one);
        return;
    }
}

// Runs `command` to its end, on one core when `oneCore`; its peak resident
// memory in KB, or -1 when it failed.
long Run(const std::vector<std::string>& command, bool oneCore) {
    const pid_t child = fork();
    if (child == 0) {
        if (oneCore) PinToOneCore();
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    // qrbmp exits with 0 when every row was made; zint with 0 as well.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
}

enum Tool { kQrbmp, kZint };
enum Format { kBmp4, kPng8 };

std::vector<std::string> Command(Tool tool, Format format, bool oneCore, const fs::path& list,
                                 const fs::path& out) {
    const bool bmp = format == kBmp4;
    if (tool == kQrbmp) {
        std::vector<std::string> command = {QRBMP_PROGRAM,       "--batch",    list.string(),
                                            "--output",          out.string(), "--format",
                                            bmp ? "bmp" : "png", "--size",     bmp ? "4" : "8"};
        if (oneCore) command.insert(command.end(), {"--jobs", "1"});
        return command;
    }
    // zint's raster scale 1 is 2 pixels per module.
    return {"zint",
            "--barcode=QRCODE",
            "--secure=4",
            bmp ? "--scale=2" : "--scale=4",
            bmp ? "--filetype=BMP" : "--filetype=PNG",
            "--batch",
            "--output=" + (out / (bmp ? "~~~~~.bmp" : "~~~~~.png")).string(),
            "--input=" + list.string()};
}

// The seconds of every repetition of a run, by its name, for the ratios.
std::map<std::string, std::vector<double>>& Seconds() {
    static std::map<std::string, std::vector<double>> seconds;
    return seconds;
}

double MedianSeconds(const std::string& name) {
    std::vector<double> values = Seconds()[name];
    if (values.empty()) return 0;
    std::ranges::sort(values);
    return values[values.size() / 2];
}

std::string RunName(const char* who, Format format, int rows, bool oneCore) {
    return std::string(who) + (format == kBmp4 ? "_bmp4_" : "_png8_") + std::to_string(rows) +
           (oneCore ? "_one_core" : "_all_cores");
}

// Times `body`, a whole run, as one repetition of `name`.
template <class Body>
void Timed(benchmark::State& state, const std::string& name, int rows, Body body) {
    const fs::path out = WorkFolder() / "out";
    for (auto _ : state) {
        state.PauseTiming();
        ClearFolder(out);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (!body(out)) state.SkipWithError("the run failed");
        Seconds()[name].push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["files_per_s"] =
        benchmark::Counter(rows, benchmark::Counter::kIsIterationInvariantRate);
    ClearFolder(out);
}

void BM_Batch(benchmark::State& state, Tool tool, Format format, bool oneCore, int rows) {
    const fs::path list = List(rows);
    const auto command = Command(tool, format, oneCore, list, WorkFolder() / "out");
    Timed(state, RunName(tool == kQrbmp ? "qrbmp" : "zint", format, rows, oneCore), rows,
          [&](const fs::path&) { return Run(command, oneCore) >= 0; });
}

// The rows of a list as qrbmp --batch names their BMP files: each file's
// name and text, read from the manifest of one run; and the first file's bytes.
struct NamedRows {
    std::vector<std::pair<std::string, std::string>> rows;
    std::vector<char> firstFile;
};

const NamedRows& Named(int rows) {
    static std::map<int, NamedRows> named;
    NamedRows& found = named[rows];
    if (!found.rows.empty()) return found;
    const fs::path folder = WorkFolder() / ("names-" + std::to_string(rows));
    ClearFolder(folder);
    if (Run(Command(kQrbmp, kBmp4, false, List(rows), folder), false) < 0) std::abort();
    std::ifstream manifest(folder / "codes.csv");
    std::string line;
    std::getline(manifest, line);  // the heading
    // The bench's texts hold no comma or quote: the first two fields stand bare.
    while (std::getline(manifest, line)) {
        const auto first = line.find(',');
        const auto second = line.find(',', first + 1);
        found.rows.emplace_back(line.substr(0, first), line.substr(first + 1, second - first - 1));
    }
    std::ifstream first(folder / found.rows.front().first, std::ios::binary);
    found.firstFile.assign(std::istreambuf_iterator<char>(first), {});
    fs::remove_all(folder);
    if (found.rows.size() != static_cast<std::size_t>(rows)) std::abort();
    return found;
}

// Makes every row's file in `out`, new, from `threads` threads.
bool MakeFiles(const NamedRows& named, const fs::path& out, unsigned threads) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const std::string folder = out.string() + "/";
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < named.rows.size();) {
            const auto& [file, text] = named.rows[i];
            ComposeResult composed = TryComposeQrBitmap(text.c_str(), kBmpPixelSize);
            if (!composed.bitmap) {
                failed = true;
                continue;
            }
            const auto pieces = composed.bitmap->FilePieces();
            iovec parts[3];
            std::size_t bytes = 0;
            for (std::size_t p = 0; p < 3; ++p) {
                parts[p] = {const_cast<std::uint8_t*>(pieces[p].data()), pieces[p].size()};
                bytes += pieces[p].size();
            }
            const std::string path = folder + file;
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 || writev(fd, parts, 3) != static_cast<ssize_t>(bytes)) failed = true;
            if (fd >= 0 && close(fd) != 0) failed = true;
        }
    };
    std::vector<std::jthread> workers;
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back(work);
    workers.clear();  // joins
    if (failed) return false;
    std::ifstream first(out / named.rows.front().first, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(first), {}) == named.firstFile;
}

void BM_Floor(benchmark::State& state, bool oneCore, int rows) {
    const NamedRows& named = Named(rows);
    cpu_set_t before;
    sched_getaffinity(0, sizeof before, &before);
    if (oneCore) PinToOneCore();
    const unsigned threads = oneCore ? 1 : std::max(1U, std::thread::hardware_concurrency());
    Timed(state, RunName("floor", kBmp4, rows, oneCore), rows,
          [&](const fs::path& out) { return MakeFiles(named, out, threads); });
    sched_setaffinity(0, sizeof before, &before);
}

// The ratios of the medians, from this run.
void PrintRatios() {
    std::printf("\nRatios of the medians (%u cores):\n", std::thread::hardware_concurrency());
    for (const int rows : kRowCounts) {
        for (const bool oneCore : {false, true}) {
            const char* cores = oneCore ? "one core" : "all cores";
            const double qrbmp = MedianSeconds(RunName("qrbmp", kBmp4, rows, oneCore));
            const double floor = MedianSeconds(RunName("floor", kBmp4, rows, oneCore));
            const double zint = MedianSeconds(RunName("zint", kBmp4, rows, oneCore));
            const double qrbmpPng = MedianSeconds(RunName("qrbmp", kPng8, rows, oneCore));
            const double zintPng = MedianSeconds(RunName("zint", kPng8, rows, oneCore));
            if (qrbmp > 0 && floor > 0) {
                std::printf("  %5d rows, BMP 4 px, %-9s: qrbmp / floor time %.2f\n", rows, cores,
                            qrbmp / floor);
            }
            if (qrbmp > 0 && zint > 0) {
                std::printf("  %5d rows, BMP 4 px, %-9s: qrbmp / zint files per second %.2f\n",
                            rows, cores, zint / qrbmp);
            }
            if (qrbmpPng > 0 && zintPng > 0) {
                std::printf("  %5d rows, PNG 8 px, %-9s: qrbmp / zint files per second %.2f\n",
                            rows, cores, zintPng / qrbmpPng);
            }
        }
    }
}

void BM_PeakMemory(benchmark::State& state) {
    const auto rows = static_cast<int>(state.range(0));
    const fs::path list = List(rows);
    const fs::path out = WorkFolder() / "out";
    long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ClearFolder(out);
        state.ResumeTiming();
        peak =
            Run({QRBMP_PROGRAM, "--batch", list.string(), "--output", out.string(), "--size", "1"},
                false);
        if (peak < 0) state.SkipWithError("the run failed");
    }
    state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024;
    state.counters["files_per_s"] =
        benchmark::Counter(rows, benchmark::Counter::kIsIterationInvariantRate);
    ClearFolder(out);
}

void Batch(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kSecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
}

void RegisterRuns() {
    for (const int rows : kRowCounts) {
        for (const bool oneCore : {false, true}) {
            const std::string at = std::to_string(rows) + (oneCore ? "/one_core" : "/all_cores");
            benchmark::RegisterBenchmark(("bmp4_qrbmp/" + at).c_str(), BM_Batch, kQrbmp, kBmp4,
                                         oneCore, rows)
                ->Apply(Batch);
            benchmark::RegisterBenchmark(("bmp4_floor/" + at).c_str(), BM_Floor, oneCore, rows)
                ->Apply(Batch);
            benchmark::RegisterBenchmark(("bmp4_zint/" + at).c_str(), BM_Batch, kZint, kBmp4,
                                         oneCore, rows)
                ->Apply(Batch);
            benchmark::RegisterBenchmark(("png8_qrbmp/" + at).c_str(), BM_Batch, kQrbmp, kPng8,
                                         oneCore, rows)
                ->Apply(Batch);
            benchmark::RegisterBenchmark(("png8_zint/" + at).c_str(), BM_Batch, kZint, kPng8,
                                         oneCore, rows)
                ->Apply(Batch);
        }
    }
}

BENCHMARK(BM_PeakMemory)
    ->Arg(kRows)
    ->Arg(1000000)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RegisterRuns();
    benchmark::RunSpecifiedBenchmarks();
    PrintRatios();
    benchmark::Shutdown();
    fs::remove_all(WorkFolder());
    return 0;
}
