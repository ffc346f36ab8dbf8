// Composition against its floor: the encoder call alone plus allocating and
// filling a pixel array of the same size.
#include <benchmark/benchmark.h>
#include <qrencode.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "QrImage.h"
#include "SampleTexts.h"

namespace {

void Compose(benchmark::State& state, const std::string& text, std::uint32_t pixelSize) {
    for (auto _ : state) {
        // The bitmap goes out of scope in each pass, so its destruction is timed too, as the two
        // frees are in Floor.
        QrBitmap bitmap = ComposeQrBitmap(text.c_str(), pixelSize);
        benchmark::DoNotOptimize(bitmap.pixels.get());
    }
}

void Floor(benchmark::State& state, const std::string& text, std::uint32_t pixelSize) {
    // Composed once before the loop, just to learn the size, so it is not timed.
    const std::uint32_t pixelBytes = ComposeQrBitmap(text.c_str(), pixelSize).pixelBytes;
    for (auto _ : state) {
        QRcode* const symbol = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_H, QR_MODE_8, 1);
        // Not const: DoNotOptimize of a const value is deprecated (Google Benchmark 1.9).
        void* pixels = std::malloc(pixelBytes);
        // Writing each byte makes the system supply the pages, a cost that malloc alone may put
        // off.
        std::memset(pixels, 0xFF, pixelBytes);
        benchmark::DoNotOptimize(pixels);
        // Together with DoNotOptimize, keeps the compiler from dropping the memset of a buffer
        // that is freed unread.
        benchmark::ClobberMemory();
        std::free(pixels);
        QRcode_free(symbol);
    }
}

void Register(const char* name, void (*body)(benchmark::State&, const std::string&, std::uint32_t),
              const std::string& text, std::uint32_t pixelSize) {
    benchmark::RegisterBenchmark(name, body, text, pixelSize)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(15)
        ->ReportAggregatesOnly(true);
}

// The initializer registers the benchmarks before main starts and runs them; the value itself has
// no use.
const int registered = [] {
    Register("Compose/web_address_8px", Compose, kWebAddress, 8);
    Register("Floor/web_address_8px", Floor, kWebAddress, 8);
    Register("Compose/1273_bytes_10px", Compose, kLargestText, 10);
    Register("Floor/1273_bytes_10px", Floor, kLargestText, 10);
    return 0;
}();

}  // namespace

BENCHMARK_MAIN();
