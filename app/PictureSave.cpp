/*
 * Makes picture files as PNG, SVG or BMP, proposes their names and folders, and writes them to
 * disk. AskWhereToSave yields a path and a type, PictureFile turns the picture into that type's
 * bytes, and SaveWholeFile stores them; none of them calls another, so the caller joins the steps.
 * The SVG is drawn from modules read back out of the image by ModulesOf. Failures to encode or
 * write raise Exception, while a cancelled dialog gives an empty result.
 */
#include "PictureSave.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <array>

#include "Exception.h"
#include "PictureExport.h"

namespace {

constexpr int kNameCharacters = 40;
// Pixels per metre at 96 dpi, as PNG records it.
constexpr int kScreenDotsPerMeter = 3780;

struct TypeInfo {
    PictureType type;
    const char* extension;
    const char* filter;  // the dialog's text, marked for translation
};
// The order matters: AskWhereToSave uses a filter's position in the dialog as the index here, and
// the first entry supplies the proposed extension and the fallback type.
constexpr std::array kTypes = {
    TypeInfo{PictureType::Png, "png", QT_TRANSLATE_NOOP("PictureSave", "PNG image (*.png)")},
    TypeInfo{PictureType::Svg, "svg", QT_TRANSLATE_NOOP("PictureSave", "SVG image (*.svg)")},
    TypeInfo{PictureType::Bmp, "bmp",
             QT_TRANSLATE_NOOP("PictureSave", "BMP, exactly as written (*.bmp)")},
};

QString ExistingOrHome(QStandardPaths::StandardLocation location) {
    // The system may name a folder that does not exist, or none at all; either way the home folder
    // takes its place.
    const QString folder = QStandardPaths::writableLocation(location);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

bool NameCharacter(char32_t c) {
    return QChar::isLetter(c) || QChar::isDigit(c) || c == U'-' || c == U'_' || c == U'.';
}

// One number of an SVG attribute, without trailing zeros.
QByteArray Number(double value) { return QByteArray::number(value, 'g', 10); }

}  // namespace

// Reads the modules back from a picture, row by row. It has to be square, without a margin, and
// drawn at exactly `pixelSize`, since only its width is measured. A null picture or a size below 1
// gives a default QrModules.
QrModules ModulesOf(const QImage& picture, int pixelSize) {
    QrModules modules;
    if (picture.isNull() || pixelSize <= 0) return modules;
    modules.width = picture.width() / pixelSize;
    modules.dark.reserve(static_cast<std::size_t>(modules.width * modules.width));
    // One pixel near the middle stands for the whole module: at size 5 the offset is 2, so module
    // (3, 0) is read at pixel (17, 2).
    const int centre = pixelSize / 2;
    for (int y = 0; y < modules.width; ++y) {
        for (int x = 0; x < modules.width; ++x) {
            const QRgb pixel = picture.pixel(x * pixelSize + centre, y * pixelSize + centre);
            modules.dark.push_back(qGray(pixel) < 128 ? 1 : 0);
        }
    }
    return modules;
}

QByteArray QrSvg(const QrModules& modules, int quietZone, int pixelSize) {
    // The drawing's unit is one module, so `pixelSize` affects only the stated width and height,
    // not the path.
    const int side = modules.width + 2 * quietZone;
    const QByteArray sideText = QByteArray::number(side);
    // The size at 96 dpi: 21 modules with a quiet zone of 4 make 29, and at 4 pixels each 116
    // pixels, or 30.69166667mm.
    const QByteArray millimetres = Number(side * pixelSize * 25.4 / 96) + "mm";
    QByteArray svg;
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" viewBox=\"0 0 " + sideText +
           ' ' + sideText + "\" width=\"" + millimetres + "\" height=\"" + millimetres +
           "\" shape-rendering=\"crispEdges\">\n";
    svg += "<rect width=\"" + sideText + "\" height=\"" + sideText + "\" fill=\"#FFFFFF\"/>\n";
    svg += "<path d=\"";
    // Each run of dark modules in a row is one rectangle, one module high.
    modules.ForEachDarkRun([&](int x, int y, int length) {
        // A run of 7 at the symbol's corner, with a quiet zone of 4, becomes "M4,4h7v1h-7z": right
        // along the top, down one, back, closed.
        const QByteArray run = QByteArray::number(length);
        svg += 'M' + QByteArray::number(x + quietZone) + ',' + QByteArray::number(y + quietZone) +
               'h' + run + "v1h-" + run + 'z';
    });
    svg += "\" fill=\"#000000\"/>\n</svg>\n";
    return svg;
}

// Builds a name from the start of the text: "Hi, you!" with "png" becomes "Hi--you-", then
// "Hi-you", and so "qr-Hi-you.png". Text with no usable character gives "qr.png".
QString PictureFileName(const QString& text, const QString& extension) {
    // Counted in whole code points, so that the cut at 40 never splits a surrogate pair. The cut
    // comes before the dashes are merged, so the result may be shorter.
    const QList<uint> characters = text.toUcs4();
    QString name;
    for (const uint c : characters.first(std::min<qsizetype>(characters.size(), kNameCharacters))) {
        const char32_t character = c;
        name += NameCharacter(character) ? QString::fromUcs4(&character, 1) : QStringLiteral("-");
    }
    // Runs of '-', made or typed, become one; none at the ends.
    name.replace(QRegularExpression(QStringLiteral("-{2,}")), QStringLiteral("-"));
    while (name.startsWith(u'-')) name.remove(0, 1);
    while (name.endsWith(u'-')) name.chop(1);
    return (name.isEmpty() ? QStringLiteral("qr.") : "qr-" + name + '.') + extension;
}

QString PicturesFolder() { return ExistingOrHome(QStandardPaths::PicturesLocation); }
QString DocumentsFolder() { return ExistingOrHome(QStandardPaths::DocumentsLocation); }

// Returns the file and its type, or nothing when the dialog is cancelled. An extension the user
// typed decides over the filter chosen: "code.svg" is saved as SVG even under the PNG filter.
std::optional<SaveChoice> AskWhereToSave(QWidget* parent, const QString& title,
                                         const QString& text) {
    QStringList filters;
    for (const TypeInfo& info : kTypes)
        filters << QCoreApplication::translate("PictureSave", info.filter);
    QFileDialog dialog(parent, title,
                       QDir(PicturesFolder()).filePath(PictureFileName(text, kTypes[0].extension)));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    // Covers a dialog in which the filter is never changed, as the handler below runs only on a
    // selection.
    dialog.setDefaultSuffix(kTypes[0].extension);
    // A name typed without an extension gets that of the type chosen.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        const qsizetype index = filters.indexOf(filter);
        if (index >= 0) dialog.setDefaultSuffix(kTypes[static_cast<std::size_t>(index)].extension);
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;

    const QString file = dialog.selectedFiles().constFirst();
    const QString suffix = QFileInfo(file).suffix();
    for (const TypeInfo& info : kTypes) {
        if (suffix.compare(QLatin1StringView(info.extension), Qt::CaseInsensitive) == 0)
            return SaveChoice{file, info.type};
    }
    // Reached with an extension not in kTypes, such as "code.txt": the filter decides the type and
    // the name stays as typed. A filter not found gives -1, which max turns into the first type.
    const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
    return SaveChoice{file, kTypes[static_cast<std::size_t>(std::max<qsizetype>(chosen, 0))].type};
}

QByteArray PictureFile(const PictureToSave& picture, PictureType type) {
    // Used by the SVG alone, which adds the border as it draws; PNG and BMP get theirs from
    // WithQuietZone.
    const int quietZone = picture.quietZone ? kQuietZoneModules : 0;
    switch (type) {
        case PictureType::Png: {
            // An image of its own either way, so setting the resolution leaves the caller's
            // picture as it was.
            QImage image = picture.quietZone ? WithQuietZone(picture.image, picture.pixelSize)
                                             : picture.image.copy();
            image.setDotsPerMeterX(kScreenDotsPerMeter);
            image.setDotsPerMeterY(kScreenDotsPerMeter);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (!image.save(&buffer, "PNG"))
                throw Exception(QCoreApplication::translate("PictureSave",
                                                            "The picture could not be made a PNG")
                                    .toStdString());
            return png;
        }
        case PictureType::Svg:
            return QrSvg(ModulesOf(picture.image, picture.pixelSize), quietZone, picture.pixelSize);
        case PictureType::Bmp: {
            // Without a border the bytes passed in `bmp` are copied as they stand and the image is
            // not consulted; with one, the file is built anew from the image.
            if (!picture.quietZone) {
                return {reinterpret_cast<const char*>(picture.bmp.data()),
                        static_cast<qsizetype>(picture.bmp.size())};
            }
            const std::vector<std::uint8_t> bmp =
                TopDown24BitBmp(WithQuietZone(picture.image, picture.pixelSize));
            return {reinterpret_cast<const char*>(bmp.data()), static_cast<qsizetype>(bmp.size())};
        }
    }
    // Each case returns or raises, so only a value outside the enumeration gets here.
    return {};
}

// Replaces `file` entirely or leaves it alone: QSaveFile writes to a temporary file, which takes
// the real name only in commit().
void SaveWholeFile(const QString& file, const QByteArray& bytes) {
    QSaveFile out(file);
    // Unbuffered, each write reports its own failure: a short write is tried
    // again for the rest, and the try that writes nothing says why.
    bool whole = out.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (qsizetype done = 0; whole && done < bytes.size();) {
        // Continues where the last write stopped: if 60 of 100 bytes went out, the next call
        // offers the 40 from offset 60. With no bytes to write, the loop is skipped and an empty
        // file is committed.
        const qint64 written = out.write(bytes.constData() + done, bytes.size() - done);
        whole = written > 0;
        done += whole ? written : 0;
    }
    // After a failed write commit() is not called, and the temporary file is dropped when `out`
    // goes.
    if (!whole || !out.commit()) {
        throw Exception(QCoreApplication::translate("PictureSave", "Could not save %1: %2")
                            .arg(QDir::toNativeSeparators(file), out.errorString())
                            .toStdString());
    }
}
