// The PNG of the largest picture (1273 bytes at 10 px, 1770 x 1770 pixels)
// beside a whole `qrencode -t PNG` process making the PNG of the same text at
// the same size, and beside the same pixels written as a 24-bit PNG.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QImageWriter>
#include <string>
#include <vector>

#include "Picture.h"
#include "QrImage.h"
#include "SampleTexts.h"

extern char** environ;

namespace {

constexpr int kPixelSize = 10;

QrModules LargestModules() {
    const QrBitmap bitmap = ComposeQrBitmap(kLargestText.c_str(), kPixelSize);
    return ModulesOf(*bitmap.symbol);
}

void TwoColourPng(benchmark::State& state) {
    const QrModules modules = LargestModules();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray png = PicturePng(modules, kPixelSize, 0);
        bytes = static_cast<std::size_t>(png.size());
        benchmark::DoNotOptimize(png.constData());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// The same pixels in 24 bits a pixel, as the PNG was written before.
void TrueColourPng(benchmark::State& state) {
    const QImage image = PictureImage(LargestModules(), kPixelSize, 0);
    std::size_t bytes = 0;
    for (auto _ : state) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "png").write(image);
        bytes = static_cast<std::size_t>(png.size());
        benchmark::DoNotOptimize(png.constData());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// qrencode -t PNG -l H -s 10 -m 0 -o - TEXT > /dev/null, started and waited for.
void QrencodeProcess(benchmark::State& state) {
    std::vector<std::string> arguments = {"qrencode", "-t", "PNG", "-l", "H", "-s",
                                          std::to_string(kPixelSize), "-m", "0", "-o", "-",
                                          kLargestText};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t child = 0;
        if (posix_spawnp(&child, "qrencode", &actions, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("qrencode could not be started");
            break;
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("qrencode failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

const int registered = [] {
    for (auto* const benchmark : {
             benchmark::RegisterBenchmark("Png/two_colours_1273_bytes_10px", TwoColourPng),
             benchmark::RegisterBenchmark("Floor/qrencode_process_1273_bytes_10px",
                                          QrencodeProcess),
             benchmark::RegisterBenchmark("Png/24_bit_1273_bytes_10px", TrueColourPng),
         }) {
        benchmark->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);
    }
    return 0;
}();

}  // namespace

BENCHMARK_MAIN();
