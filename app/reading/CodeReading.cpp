// Loading the picture a reading starts from; finding the codes in it is
// the decoder's (CodeReadingZXing.cpp, or CodeReadingUnavailable.cpp where
// the build has no ZXing).
#include <QBuffer>
#include <QImageReader>
#include <algorithm>

#include "AnsiText.h"
#include "CodeReading.h"
#include "RegularFile.h"

namespace {

// The smallest side a vector picture is drawn at: a QR Code of 177 modules
// then has more than 5 pixels a module.
constexpr int kVectorSide = 1024;

// The largest picture file read: far more than any photo's.
constexpr qint64 kMostFileBytes = qint64{512} << 20;

CodeReading Read(QImageReader& reader) {
    if (reader.supportsOption(QImageIOHandler::ScaledSize) && reader.format() == "svg") {
        QSize size = reader.size();
        if (size.isValid() && std::min(size.width(), size.height()) < kVectorSide) {
            reader.setScaledSize(
                size.scaled(kVectorSide, kVectorSide, Qt::KeepAspectRatioByExpanding));
        }
    }
    const QImage image = reader.read();
    if (image.isNull()) return {};
    return ReadQrCodes(image);
}

}  // namespace

CodeReading ReadQrCodeFile(const QString& file) {
    const RegularFileRead read = ReadRegularFile(file, kMostFileBytes);
    if (read.outcome == RegularFileRead::NotRegular) {
        CodeReading refused;
        refused.notRegularFile = true;
        return refused;
    }
    if (read.outcome != RegularFileRead::Read) return {};
    return ReadQrCodeData(read.bytes);
}

CodeReading ReadQrCodeData(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return Read(reader);
}

QString ReadingText(const CodeReading& reading) {
    if (!reading.declaresCharacterSet) {
        const QString local = FromAnsiString(reading.bytes);
        if (ToAnsiString(local) == reading.bytes) return local;
    }
    return reading.text;
}
