// Reading codes in where the build has no ZXing: every picture that loads
// reads as holding no QR Code.
#include <QBuffer>
#include <QImageReader>

#include "AnsiText.h"
#include "CodeReading.h"

namespace {

CodeReading Loaded(QImageReader& reader) {
    CodeReading reading;
    reading.loaded = !reader.read().isNull();
    return reading;
}

}  // namespace

CodeReading ReadQrCodes(const QImage& image) {
    CodeReading reading;
    reading.loaded = !image.isNull();
    return reading;
}

CodeReading ReadQrCodeFile(const QString& file) {
    QImageReader reader(file);
    return Loaded(reader);
}

CodeReading ReadQrCodeData(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return Loaded(reader);
}

QString ReadingText(const CodeReading& reading) {
    if (!reading.declaresCharacterSet) {
        const QString local = FromAnsiString(reading.bytes);
        if (ToAnsiString(local) == reading.bytes) return local;
    }
    return reading.text;
}
