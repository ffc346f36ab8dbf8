#include "PictureSave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <algorithm>
#include <span>

#include "Exception.h"
#include "FileReplacement.h"
#include "PictureNames.h"

namespace {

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

std::optional<SaveChoice> AskWhereToSave(QWidget* parent, const QString& title, const QString& text,
                                         bool quietZone) {
    const std::span<const PictureType> types = PictureType::All();
    QStringList filters;
    for (const PictureType type : types) filters << type.Filter();
    SaveDialog dialog(
        parent, title,
        QDir(PicturesFolder()).filePath(PictureFileName(text, types[0].Extension(), quietZone)));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(types[0].Extension());
    // A name typed without an extension gets that of the type chosen.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        const qsizetype index = filters.indexOf(filter);
        if (index >= 0) dialog.setDefaultSuffix(types[static_cast<std::size_t>(index)].Extension());
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;

    const QString file = dialog.selectedFiles().constFirst();
    if (const auto typed = PictureType::OfExtension(QFileInfo(file).suffix())) {
        return SaveChoice{file, *typed};
    }
    const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
    return SaveChoice{file, types[static_cast<std::size_t>(std::max<qsizetype>(chosen, 0))]};
}

void SaveWholeFile(const QString& file, const QByteArray& bytes) {
    const ReplaceFailure failure = ReplaceFile(std::filesystem::path(file.toStdU16String()),
                                               std::span(bytes.constData(), bytes.size()));
    if (!failure.empty()) {
        throw Exception(QCoreApplication::translate("PictureSave", "Could not save %1: %2")
                            .arg(QDir::toNativeSeparators(file), QString::fromStdString(failure))
                            .toStdString());
    }
}

void SavePicture(QWidget* parent, const QString& title, const PictureRecord& picture,
                 bool quietZone) {
    const std::optional<SaveChoice> choice = AskWhereToSave(parent, title, picture.text, quietZone);
    if (!choice) return;
    SaveWholeFile(choice->file, PictureFile(picture, choice->type, quietZone));
}
