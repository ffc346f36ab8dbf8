#include "PictureSave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <algorithm>
#include <array>

#include "Exception.h"
#include "FileReplacement.h"
#include "PictureNames.h"

namespace {

struct TypeInfo {
    PictureType type;
    const char* extension;
    const char* filter;  // the dialog's text, marked for translation
};
constexpr std::array kTypes = {
    TypeInfo{PictureType::Png, "png", QT_TRANSLATE_NOOP("PictureSave", "PNG image (*.png)")},
    TypeInfo{PictureType::Svg, "svg", QT_TRANSLATE_NOOP("PictureSave", "SVG image (*.svg)")},
    TypeInfo{PictureType::Bmp, "bmp",
             QT_TRANSLATE_NOOP("PictureSave", "BMP, exactly as written (*.bmp)")},
};

// The save dialog, but one that lets a new name longer than the file system
// allows through: Qt's own refuses it without a word, and saving it says why.
class SaveDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

protected:
    void accept() override {
        const QStringList files = selectedFiles();
        if (files.size() == 1) {
            const QFileInfo info(files.constFirst());
            // A new file needs no question; only a name Qt finds too long
            // would be held back here.
            if (!info.exists() && !info.isSymLink() && !info.fileName().isEmpty()) {
                QDialog::accept();
                return;
            }
        }
        QFileDialog::accept();
    }
};

}  // namespace

std::optional<SaveChoice> AskWhereToSave(QWidget* parent, const QString& title,
                                         const QString& text) {
    QStringList filters;
    for (const TypeInfo& info : kTypes)
        filters << QCoreApplication::translate("PictureSave", info.filter);
    SaveDialog dialog(parent, title,
                      QDir(PicturesFolder()).filePath(PictureFileName(text, kTypes[0].extension)));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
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
    const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
    return SaveChoice{file, kTypes[static_cast<std::size_t>(std::max<qsizetype>(chosen, 0))].type};
}

void SaveWholeFile(const QString& file, const QByteArray& bytes) {
    const ReplaceFailure failure = ReplaceFile(QFile::encodeName(file).toStdString(),
                                               std::span(bytes.constData(), bytes.size()));
    if (!failure.empty()) {
        throw Exception(QCoreApplication::translate("PictureSave", "Could not save %1: %2")
                            .arg(QDir::toNativeSeparators(file), QString::fromStdString(failure))
                            .toStdString());
    }
}

void SavePicture(QWidget* parent, const QString& title, const PictureRecord& picture,
                 bool quietZone) {
    const std::optional<SaveChoice> choice = AskWhereToSave(parent, title, picture.text);
    if (!choice) return;
    SaveWholeFile(choice->file, PictureFile(picture, choice->type, quietZone));
}
