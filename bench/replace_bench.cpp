// Replacing a saved file against its floor: writing the same bytes to a new
// file beside it, syncing it and renaming it over the old one. What the
// careful replacement adds is resolving the name, the unnamed temporary and
// keeping the old file's attributes. Also a thousand new files placed into
// one folder without replacing, of one name (numbered) and of names of
// their own, against creating them with O_EXCL; and the PNG a copy now makes
// at once, for the largest picture with its quiet zone.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "FileReplacement.h"
#include "Picture.h"
#include "QrImage.h"
#include "SampleTexts.h"

namespace {

namespace fs = std::filesystem;

QrModules Modules(const std::string& text) {
    QrBitmap bitmap = ComposeQrBitmap(text.c_str(), 1);
    return ModulesOf(*bitmap.symbol);
}

// A folder for the files, removed at the end.
struct Folder {
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "qrbmp-replace-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path = pattern;
    }
    ~Folder() { fs::remove_all(path); }
    fs::path path;
};

void Replace(benchmark::State& state, const QByteArray& bytes) {
    const Folder folder;
    const std::string file = (folder.path / "picture.png").string();
    ReplaceFile(file, std::span(bytes.constData(), bytes.size()));
    for (auto _ : state) {
        if (!ReplaceFile(file, std::span(bytes.constData(), bytes.size())).empty()) std::abort();
    }
}

void Floor(benchmark::State& state, const QByteArray& bytes) {
    const Folder folder;
    const std::string file = (folder.path / "picture.png").string();
    const std::string next = (folder.path / "picture.png.new").string();
    for (auto _ : state) {
        const int fd = open(next.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0 ||
            write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())) != bytes.size()) {
            std::abort();
        }
        fdatasync(fd);
        close(fd);
        rename(next.c_str(), file.c_str());
    }
}

constexpr int kFilesPlaced = 1000;

// `kFilesPlaced` files placed new into an empty folder, each named `name`
// (then numbered) or, with `name` empty, a name of its own.
void PlaceNew(benchmark::State& state, const QByteArray& bytes, const std::string& name) {
    std::optional<Folder> folder;  // cleared outside the timing
    for (auto _ : state) {
        state.PauseTiming();
        folder.reset();
        folder.emplace();
        state.ResumeTiming();
        OutputFolder out(folder->path.string());
        for (int i = 0; i < kFilesPlaced; ++i) {
            const Placement placed =
                out.Place(name.empty() ? "qr-" + std::to_string(i) + ".bmp" : name,
                          std::span(bytes.constData(), bytes.size()), Placing::Number);
            if (!placed.failure.empty()) std::abort();
        }
    }
}

void PlaceFloor(benchmark::State& state, const QByteArray& bytes) {
    std::optional<Folder> folder;
    for (auto _ : state) {
        state.PauseTiming();
        folder.reset();
        folder.emplace();
        state.ResumeTiming();
        for (int i = 0; i < kFilesPlaced; ++i) {
            const std::string file = (folder->path / ("qr-" + std::to_string(i) + ".bmp")).string();
            const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 || write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())) !=
                              bytes.size()) {
                std::abort();
            }
            close(fd);
        }
    }
}

void Png(benchmark::State& state, const std::string& text, int pixelSize) {
    const QrModules modules = Modules(text);
    for (auto _ : state) {
        QByteArray png = PicturePng(modules, pixelSize, kQuietZoneModules);
        benchmark::DoNotOptimize(png.data());
    }
}

const int registered = [] {
    static const QByteArray small = PicturePng(Modules(kWebAddress), 8, kQuietZoneModules);
    static const QByteArray large = [] {
        const std::vector<std::uint8_t> bmp = PictureBmp(Modules(kLargestText), 10, 4);
        return QByteArray(reinterpret_cast<const char*>(bmp.data()), std::ssize(bmp));
    }();
    for (const auto& [name, bytes] :
         {std::pair{"png_web_address_8px", &small}, std::pair{"bmp_1273_bytes_10px", &large}}) {
        benchmark::RegisterBenchmark((std::string("Replace/") + name).c_str(), Replace, *bytes)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(9)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark((std::string("Floor/") + name).c_str(), Floor, *bytes)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(9)
            ->ReportAggregatesOnly(true);
    }
    static const QByteArray bmp = [] {
        const std::vector<std::uint8_t> picture = PictureBmp(Modules(kWebAddress), 4, 0);
        return QByteArray(reinterpret_cast<const char*>(picture.data()), std::ssize(picture));
    }();
    for (const auto& [name, one] : {std::pair{"PlaceNew/1000_of_one_name", "label.bmp"},
                                    std::pair{"PlaceNew/1000_names", ""}}) {
        benchmark::RegisterBenchmark(name, PlaceNew, bmp, std::string(one))
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    benchmark::RegisterBenchmark("PlaceFloor/1000_names", PlaceFloor, bmp)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    for (const int pixelSize : {8, 10}) {
        benchmark::RegisterBenchmark(
            ("CopyPng/1273_bytes_quiet_zone_" + std::to_string(pixelSize) + "px").c_str(), Png,
            kLargestText, pixelSize)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(9)
            ->ReportAggregatesOnly(true);
    }
    return 0;
}();

}  // namespace

BENCHMARK_MAIN();
