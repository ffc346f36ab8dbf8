// Finding codes where the build has no ZXing: every picture that loads
// reads as holding no QR Code.
#include "CodeReading.h"

CodeReading ReadQrCodes(const QImage& image) {
    CodeReading reading;
    reading.loaded = !image.isNull();
    return reading;
}
