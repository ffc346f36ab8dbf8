// A whole generation as the window runs it (compose, stream, load, repaint,
// file) against its floor: the encoder, filling a pixel array of the same
// size, the two copies the design needs (into the stream and into the
// bitmap) and the file step's own floor (writing the same bytes in place over
// an existing file); also stepping between sizes. And the resident memory at
// rest after the largest picture, and after many generations. Ends with the
// ratios of the medians: each generation to its floor, and alternating sizes
// to a fixed 10 px.
// Runs on Qt's offscreen platform with a throwaway HOME.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <qrencode.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Main.h"
#include "MedianRatios.h"
#include "OutputFile.h"
#include "QrImage.h"
#include "SampleTexts.h"

namespace {

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Generations at the pixel sizes given, in turn.
void Generate(benchmark::State& state, TForm1* form, const std::string& text,
              std::vector<std::uint32_t> pixelSizes) {
    std::size_t turn = 0;
    const long faults = MinorFaults();
    for (auto _ : state) form->GenerateQRCode(text.c_str(), pixelSizes[turn++ % pixelSizes.size()]);
    state.counters["faults"] = benchmark::Counter(static_cast<double>(MinorFaults() - faults),
                                                  benchmark::Counter::kAvgIterations);
}

void Floor(benchmark::State& state, const std::string& text,
           std::vector<std::uint32_t> pixelSizes) {
    std::vector<std::size_t> fileBytes;
    for (const std::uint32_t p : pixelSizes) {
        fileBytes.push_back(kBmpHeadersSize + ComposeQrBitmap(text.c_str(), p).pixelBytes);
    }
    const std::size_t largest = *std::ranges::max_element(fileBytes);
    std::vector<char> stream(largest), bitmap(largest);
    const std::string path = NativePath(kOutputPath);
    std::size_t turn = 0;
    for (auto _ : state) {
        const std::size_t bytes = fileBytes[turn++ % fileBytes.size()];
        QRcode* const symbol = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_H, QR_MODE_8, 1);
        auto* const pixels = static_cast<char*>(std::malloc(bytes));
        std::memset(pixels, 0xFF, bytes);
        std::memcpy(stream.data(), pixels, bytes);
        std::memcpy(bitmap.data(), stream.data(), bytes);
        const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (pwrite(fd, bitmap.data(), bytes, 0) != static_cast<ssize_t>(bytes)) {
            state.SkipWithError("pwrite failed");
        }
        close(fd);
        benchmark::ClobberMemory();
        std::free(pixels);
        QRcode_free(symbol);
    }
}

double ResidentMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024;
    }
    return 0;
}

// Resident memory after 1000 generations alternating between 9 and 10 px.
void ResidentAfterAlternating(benchmark::State& state, TForm1* form) {
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) form->GenerateQRCode(kLargestText.c_str(), 9 + i % 2);
    }
    state.counters["VmRSS_MiB"] = ResidentMiB();
}

// Resident memory at rest, a little over a second after the last picture,
// when the largest picture (1273 bytes at 10 px) was followed by 20 of the
// window's first one; beside the resident memory before them and the
// largest picture's size.
void ResidentAtRest(benchmark::State& state, TForm1* form) {
    const double start = ResidentMiB();
    double largest = 0;
    for (auto _ : state) {
        form->GenerateQRCode(kLargestText.c_str(), 10);
        largest = static_cast<double>(form->LastBmp()->Size()) / (1 << 20);
        for (int i = 0; i < 20; ++i) form->GenerateQRCode(kWebAddress.c_str(), 8);
        QEventLoop rest;
        QTimer::singleShot(1200, &rest, &QEventLoop::quit);
        rest.exec();
    }
    state.counters["start_MiB"] = start;
    state.counters["largest_MiB"] = largest;
    state.counters["at_rest_MiB"] = ResidentMiB();
}

template <class... Args>
benchmark::internal::Benchmark* Register(const char* name, Args&&... args) {
    return benchmark::RegisterBenchmark(name, std::forward<Args>(args)...)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(15)
        ->ReportAggregatesOnly(true);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    Application->Initialize();

    std::string home = (std::filesystem::temp_directory_path() / "qrbmp-bench-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr) return 1;
    std::filesystem::create_directory(std::filesystem::path(home) / "temp");
    setenv("HOME", home.c_str(), 1);
    {
        const TFormPtr<TForm1> form(new TForm1(nullptr));
        form->show();  // the first generation, and Image1 visible so that Repaint paints
        QApplication::processEvents();

        using Sizes = std::vector<std::uint32_t>;
        // First, while the process holds what start-up left.
        Register("Resident/at_rest_after_largest", ResidentAtRest, form.get())
            ->Iterations(1)
            ->Repetitions(1);
        Register("Generate/web_address_8px", Generate, form.get(), kWebAddress, Sizes{8});
        Register("Floor/web_address_8px", Floor, kWebAddress, Sizes{8});
        Register("Generate/1273_bytes_10px", Generate, form.get(), kLargestText, Sizes{10});
        Register("Floor/1273_bytes_10px", Floor, kLargestText, Sizes{10});
        Register("Generate/1273_bytes_9_10px", Generate, form.get(), kLargestText, Sizes{9, 10});
        Register("Floor/1273_bytes_9_10px", Floor, kLargestText, Sizes{9, 10});
        Register("Generate/1273_bytes_1_10px", Generate, form.get(), kLargestText, Sizes{1, 10});
        Register("Floor/1273_bytes_1_10px", Floor, kLargestText, Sizes{1, 10});
        Register("Resident/1000_alternating", ResidentAfterAlternating, form.get())
            ->Iterations(1)
            ->Repetitions(1);
        MedianRatios ratios({
            {"Generate/web_address_8px", "Floor/web_address_8px"},
            {"Generate/1273_bytes_10px", "Floor/1273_bytes_10px"},
            {"Generate/1273_bytes_9_10px", "Generate/1273_bytes_10px"},
            {"Generate/1273_bytes_1_10px", "Floor/1273_bytes_1_10px"},
        });
        benchmark::RunSpecifiedBenchmarks(&ratios);
        benchmark::Shutdown();
    }
    std::filesystem::remove_all(home);
    return 0;
}
