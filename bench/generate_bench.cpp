// A whole generation as the window runs it (compose, stream, load, repaint,
// file) against its floor: the encoder alone, filling a pixel array of the
// same size, and writing as many bytes to the same file. Runs on Qt's
// offscreen platform with a throwaway HOME.
#include <benchmark/benchmark.h>
#include <qrencode.h>
#include <stdlib.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Main.h"
#include "OutputFile.h"
#include "QrImage.h"
#include "SampleTexts.h"

namespace {

void Generate(benchmark::State& state, TForm1* form, const std::string& text,
              std::uint32_t pixelSize) {
    for (auto _ : state) form->GenerateQRCode(text.c_str(), pixelSize);
}

void Floor(benchmark::State& state, const std::string& text, std::uint32_t pixelSize) {
    const QrBitmap bitmap = ComposeQrBitmap(text.c_str(), pixelSize);
    const std::size_t fileBytes = kBmpHeadersSize + bitmap.pixelBytes;
    const std::string path = NativePath(kOutputPath);
    for (auto _ : state) {
        QRcode* const symbol = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_H, QR_MODE_8, 1);
        auto* const pixels = static_cast<char*>(std::malloc(fileBytes));
        std::memset(pixels, 0xFF, fileBytes);
        std::FILE* const file = std::fopen(path.c_str(), "wb");
        std::fwrite(pixels, 1, fileBytes, file);
        std::fclose(file);
        std::free(pixels);
        QRcode_free(symbol);
    }
}

template <class... Args>
void Register(const char* name, Args&&... args) {
    benchmark::RegisterBenchmark(name, std::forward<Args>(args)...)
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

        Register("Generate/web_address_8px", Generate, form.get(), kWebAddress, 8);
        Register("Floor/web_address_8px", Floor, kWebAddress, 8);
        Register("Generate/1273_bytes_10px", Generate, form.get(), kLargestText, 10);
        Register("Floor/1273_bytes_10px", Floor, kLargestText, 10);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    std::filesystem::remove_all(home);
    return 0;
}
