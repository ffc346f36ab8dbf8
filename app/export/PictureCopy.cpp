#include "PictureCopy.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QImageWriter>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <new>

#include "Exception.h"

namespace {

constexpr char kPng[] = "image/png";

// A picture offered as the image types Qt can write, image/png first: those
// set as bytes (image/png, image/bmp) go out as they are, the others are made
// from the modules when asked for.
//
// It holds no application/x-qt-image (QMimeData::setImageData), on purpose.
// Qt's Wayland plugin (in 6.4 and 6.8 alike), seeing one, encodes every
// image/* type it sends from the image itself and never asks for the bytes
// set here, so image/bmp would arrive re-encoded (bottom-up, with Qt's own
// resolution); the X11 plugin asks for the bytes first.
class PictureData : public QMimeData {
public:
    PictureData(QrModules modules, int pixelSize, int quietZone)
        : modules_(std::move(modules)), pixelSize_(pixelSize), quietZone_(quietZone) {}

    QStringList formats() const override {
        QStringList formats = QMimeData::formats();
        for (const QString& type : imageTypes_) {
            if (!formats.contains(type)) formats.append(type);
        }
        return formats;
    }
    bool hasFormat(const QString& mimeType) const override { return formats().contains(mimeType); }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        // QMimeData::hasFormat would ask formats(), which lists the encoded types too.
        if (QMimeData::formats().contains(mimeType) || !imageTypes_.contains(mimeType)) {
            return QMimeData::retrieveData(mimeType, type);
        }
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer,
                            QImageWriter::imageFormatsForMimeType(mimeType.toLatin1()).value(0));
        return writer.write(PictureImage(modules_, pixelSize_, quietZone_)) ? QVariant(encoded)
                                                                            : QVariant();
    }

private:
    static QStringList ImageTypes() {
        QStringList types;
        for (const QByteArray& type : QImageWriter::supportedMimeTypes()) {
            types.append(QString::fromLatin1(type));
        }
        if (const qsizetype png = types.indexOf(kPng); png > 0) types.move(png, 0);
        return types;
    }

    QrModules modules_;
    int pixelSize_;
    int quietZone_;
    // Listed once: a receiving program asks for the formats at every look.
    const QStringList imageTypes_ = ImageTypes();
};

}  // namespace

std::unique_ptr<QMimeData> PictureMimeData(const PictureRecord& picture, bool quietZone,
                                           const QString& file) {
    auto data =
        std::make_unique<PictureData>(picture.modules, picture.pixelSize, QuietZone(quietZone));
    // Made now, not when a receiver asks: a PNG that cannot be made is said
    // so here, rather than offered to receivers that get nothing.
    QByteArray png;
    QByteArray bmp;
    try {
        png = PictureFile(picture, PictureType::Png, quietZone);
        bmp = PictureFile(picture, PictureType::Bmp, quietZone);
    } catch (const std::bad_alloc&) {
        throw Exception(QCoreApplication::translate("PictureCopy", "Could not copy the picture: %1")
                            .arg(QString::fromLocal8Bit(std::strerror(ENOMEM)))
                            .toStdString());
    }
    data->setData("image/bmp", bmp);
    data->setData(kPng, png);
    if (!file.isEmpty()) data->setUrls({QUrl::fromLocalFile(file)});
    return data;
}

void CopyPicture(const PictureRecord& picture, bool quietZone) {
    QApplication::clipboard()->setMimeData(PictureMimeData(picture, quietZone).release());
}

void CopyText(const PictureRecord& picture) { QApplication::clipboard()->setText(picture.text); }
