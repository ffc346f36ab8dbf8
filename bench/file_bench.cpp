// The output file's step over an existing file of the same size, against its
// floor (open, pwrite of the same bytes in place, close) and against
// truncating the file to 0 before writing it; the repetitions of all of them
// in a shuffled order, and the ratios to the floor at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "BmpBytes.h"
#include "MedianRatios.h"
#include "OutputFile.h"
#include "QrImage.h"
#include "SampleTexts.h"

namespace {

// The file of a composed picture and the path it goes to, already holding it.
struct Fixture {
    Fixture(const std::string& directory, const std::string& text, std::uint32_t pixelSize)
        : path(directory + "/test-" + std::to_string(pixelSize) + ".bmp") {
        bytes = BmpBytes(ComposeQrBitmap(text.c_str(), pixelSize));
        pieces = {std::span<const std::uint8_t>(bytes)};
        WriteWholeFile(path, pieces);
    }

    std::string path;
    std::vector<std::uint8_t> bytes;
    // The window writes the file from its stream, which holds it in one piece.
    std::array<std::span<const std::uint8_t>, 1> pieces;
};

void WriteFile(benchmark::State& state, const Fixture* f) {
    for (auto _ : state) WriteWholeFile(f->path, f->pieces);
}

void Floor(benchmark::State& state, const Fixture* f) {
    for (auto _ : state) {
        // Without O_TRUNC the old contents stay and are overwritten from offset 0.
        const int fd = open(f->path.c_str(), O_WRONLY | O_CLOEXEC);
        if (pwrite(fd, f->bytes.data(), f->bytes.size(), 0) != std::ssize(f->bytes)) {
            state.SkipWithError("pwrite failed");
        }
        close(fd);
    }
}

void TruncateFirst(benchmark::State& state, const Fixture* f) {
    for (auto _ : state) {
        // O_TRUNC drops the old contents at each open, so every pass has to grow the file from 0
        // bytes again.
        const int fd = open(f->path.c_str(), O_WRONLY | O_CLOEXEC | O_TRUNC);
        if (write(fd, f->bytes.data(), f->bytes.size()) != std::ssize(f->bytes)) {
            state.SkipWithError("write failed");
        }
        close(fd);
    }
}

void Register(const std::string& name, void (*body)(benchmark::State&, const Fixture*),
              const Fixture* fixture) {
    benchmark::RegisterBenchmark(name.c_str(), body, fixture)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(15)
        ->ReportAggregatesOnly(true);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args = WithInterleaving(argc, argv);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    std::string directory =
        (std::filesystem::temp_directory_path() / "qrbmp-file-bench-XXXXXX").string();
    if (mkdtemp(directory.data()) == nullptr) return 1;
    {
        const Fixture start(directory, kWebAddress, 8);      // 461 KB
        const Fixture largest(directory, kLargestText, 10);  // 9.4 MB
        for (const auto& [label, fixture] : {std::pair{"461KB", &start}, {"9.4MB", &largest}}) {
            Register(std::string("WriteWholeFile/") + label, WriteFile, fixture);
            Register(std::string("Floor/") + label, Floor, fixture);
            Register(std::string("TruncateFirst/") + label, TruncateFirst, fixture);
        }
        MedianRatios ratios(
            {{"WriteWholeFile/461KB", "Floor/461KB"}, {"WriteWholeFile/9.4MB", "Floor/9.4MB"}});
        benchmark::RunSpecifiedBenchmarks(&ratios);
        benchmark::Shutdown();
    }
    std::filesystem::remove_all(directory);
    return 0;
}
