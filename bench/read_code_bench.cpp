// Reading a QR Code in, against its floor: ZXing on the picture as it comes
// (a screenshot of our window's picture; a 12-megapixel photo with a code in
// a corner; the same photo with no code, ZXing's whole search for nothing),
// beside turning the same picture grey, the least the reading does. Also a
// JPEG of the photo read from a file, as a drop reads it.
#include <benchmark/benchmark.h>
#include <qrencode.h>

#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "CodeReading.h"
#include "SampleTexts.h"

namespace {

QImage Code(const std::string& text, int module, int margin) {
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_H, QR_MODE_8, 1), &QRcode_free);
    const int side = (code->width + 2 * margin) * module;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            if (code->data[y * code->width + x] & 1) {
                painter.fillRect((x + margin) * module, (y + margin) * module, module, module,
                                 Qt::black);
            }
        }
    }
    return image;
}

QImage Photo(const QImage& code) {
    QImage photo(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator random(23);
    for (int row = 0; row < photo.height(); ++row) {
        auto* const line = reinterpret_cast<QRgb*>(photo.scanLine(row));
        for (int column = 0; column < photo.width(); ++column) {
            const int grey = 96 + static_cast<int>(random.bounded(64));
            line[column] = qRgb(grey, grey, grey);
        }
    }
    if (!code.isNull()) QPainter(&photo).drawImage(2600, 1900, code);
    return photo;
}

void Read(benchmark::State& state, const QImage& picture, int found) {
    for (auto _ : state) {
        CodeReading reading = ReadQrCodes(picture);  // not const: DoNotOptimize takes a reference
        if (reading.found != found) state.SkipWithError("the code was not read");
        benchmark::DoNotOptimize(reading.found);
    }
}

void Grey(benchmark::State& state, const QImage& picture, int /*found*/) {
    for (auto _ : state) {
        const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
        benchmark::DoNotOptimize(grey.constBits());
    }
}

void ReadFile(benchmark::State& state, const QString& file) {
    for (auto _ : state) {
        CodeReading reading = ReadQrCodeFile(file);
        if (reading.found != 1) state.SkipWithError("the code was not read");
        benchmark::DoNotOptimize(reading.found);
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QImage screenshot = Code(kWebAddress, 8, 0);
    const QImage photo = Photo(Code("in a photo", 10, 4));
    const QImage empty = Photo(QImage());
    QTemporaryDir folder;
    const QString jpeg = folder.filePath("photo.jpg");
    photo.save(jpeg, "JPEG", 90);
    const struct {
        const char* name;
        const QImage& picture;
        int found;
    } pictures[] = {{"screenshot 392x392", screenshot, 1},
                    {"photo 4000x3000", photo, 1},
                    {"photo 4000x3000, no code", empty, 0}};
    for (const auto& p : pictures) {
        for (const auto& [what, body] :
             {std::pair{"read", &Read}, std::pair{"floor (grey)", &Grey}}) {
            benchmark::RegisterBenchmark((std::string(what) + ": " + p.name).c_str(), body,
                                         p.picture, p.found)
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
        }
    }
    benchmark::RegisterBenchmark("read file: photo 4000x3000 JPEG", ReadFile, jpeg)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
