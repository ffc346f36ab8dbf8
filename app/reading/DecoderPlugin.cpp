// Finding codes through the decoder module, loaded at the first reading.
#include "DecoderPlugin.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QStringList>

#include "CodeReading.h"

namespace {

// The decoder, loaded once for the life of the process; null when the
// module is not there (a build without ZXing) or not loadable.
DecoderEntry LoadDecoder() {
    constexpr char kModule[] = QRBMP_DECODER_MODULE;
    if (kModule[0] == '\0') return nullptr;  // built without a decoder
    QStringList folders;
    const QString programDir = QCoreApplication::applicationDirPath();
    if (!programDir.isEmpty()) {
        folders << programDir << QDir(programDir).filePath(QStringLiteral(QRBMP_MODULE_DIR));
    }
    // Never unloaded: QLibrary leaves the module in the process when it goes.
    static QLibrary module;
    for (const QString& folder : folders) {
        module.setFileName(QDir(folder).filePath(QString::fromUtf8(kModule)));
        if (auto entry = reinterpret_cast<DecoderEntry>(module.resolve(kDecoderEntry))) {
            return entry;
        }
    }
    return nullptr;
}

}  // namespace

CodeReading ReadQrCodes(const QImage& image) {
    static const DecoderEntry decoder = LoadDecoder();
    CodeReading reading;
    if (decoder == nullptr) {
        reading.available = false;
        reading.loaded = !image.isNull();
        return reading;
    }
    decoder(image, reading);
    return reading;
}
