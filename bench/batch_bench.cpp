// Many codes from one list, from the command line: qrbmp --batch against
// zint --batch (a general barcode tool) on the same 10,000 web addresses of
// about 55 bytes, level H: 4 px per module to BMP files (about 0.8 GB for
// ours, cleared between runs) and 8 px to PNG files; each on all cores and
// pinned to one. Reports files per second (median of the repetitions). Then
// the peak resident memory of qrbmp for 10,000 and for 1,000,000 rows (1 px,
// BMP), which shows whether memory grows with the list.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 10000;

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

// Runs `command` to its end, on one core when `oneCore`; its peak resident
// memory in KB, or -1 when it failed.
long Run(const std::vector<std::string>& command, bool oneCore) {
    const pid_t child = fork();
    if (child == 0) {
        if (oneCore) {
            cpu_set_t allowed;
            sched_getaffinity(0, sizeof allowed, &allowed);
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
                if (!CPU_ISSET(cpu, &allowed)) continue;
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(cpu, &one);
                sched_setaffinity(0, sizeof one, &one);
                break;
            }
        }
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

void BM_Batch(benchmark::State& state, Tool tool, Format format, bool oneCore) {
    const fs::path list = List(kRows);
    const fs::path out = WorkFolder() / "out";
    const auto command = Command(tool, format, oneCore, list, out);
    for (auto _ : state) {
        state.PauseTiming();
        ClearFolder(out);
        state.ResumeTiming();
        if (Run(command, oneCore) < 0) state.SkipWithError("the run failed");
    }
    state.counters["files_per_s"] =
        benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
    ClearFolder(out);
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

BENCHMARK_CAPTURE(BM_Batch, bmp4_qrbmp_all_cores, kQrbmp, kBmp4, false)->Apply(Batch);
BENCHMARK_CAPTURE(BM_Batch, bmp4_zint_all_cores, kZint, kBmp4, false)->Apply(Batch);
BENCHMARK_CAPTURE(BM_Batch, bmp4_qrbmp_one_core, kQrbmp, kBmp4, true)->Apply(Batch);
BENCHMARK_CAPTURE(BM_Batch, bmp4_zint_one_core, kZint, kBmp4, true)->Apply(Batch);
BENCHMARK_CAPTURE(BM_Batch, png8_qrbmp_all_cores, kQrbmp, kPng8, false)->Apply(Batch);
BENCHMARK_CAPTURE(BM_Batch, png8_zint_all_cores, kZint, kPng8, false)->Apply(Batch);
BENCHMARK_CAPTURE(BM_Batch, png8_qrbmp_one_core, kQrbmp, kPng8, true)->Apply(Batch);
BENCHMARK_CAPTURE(BM_Batch, png8_zint_one_core, kZint, kPng8, true)->Apply(Batch);
BENCHMARK(BM_PeakMemory)
    ->Arg(kRows)
    ->Arg(1000000)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(WorkFolder());
    return 0;
}
