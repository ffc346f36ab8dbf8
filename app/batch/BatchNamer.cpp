#include "BatchNamer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

#include "PictureNames.h"

namespace {

constexpr int kMaxNameBytes = 200;  // of a name's stem, in UTF-8; file systems take 255

// A file name's characters that no file name may hold, here or on Windows.
bool Forbidden(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"/\\:*?\"<>|").contains(c);
}

}  // namespace

QString BaseFileName(const QString& name, const QString& text, PictureType format) {
    const QString extension = format.Extension();
    QString stem;
    for (const QChar c : name) stem += Forbidden(c) ? u'-' : c;
    // No name ends in a space or a dot on Windows; none starts with a dot
    // here without hiding.
    while (!stem.isEmpty() && (stem.back() == u' ' || stem.back() == u'.')) stem.chop(1);
    while (!stem.isEmpty() && (stem.front() == u' ' || stem.front() == u'.')) stem.remove(0, 1);
    if (stem.isEmpty()) return PictureFileName(text, extension);
    if (stem.endsWith(u'.' + extension, Qt::CaseInsensitive)) {
        stem.chop(extension.size() + 1);
    }
    while (stem.toUtf8().size() > kMaxNameBytes) stem.chop(1);
    return stem + u'.' + extension;
}

BatchNamer::BatchNamer(QString folder, bool replace)
    : folder_(std::move(folder)), replace_(replace) {}

std::optional<QString> BatchNamer::Place(const QString& temporary, const QString& base,
                                         QString& error) {
    const QFileInfo info(base);
    const QString stem = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const auto known = next_.find(base);
    for (int number = known != next_.end() ? known->second : 1;; ++number) {
        const QString name =
            number < 2 ? base : QStringLiteral("%1-%2%3").arg(stem).arg(number).arg(suffix);
        if (const auto placed = TryPlace(temporary, name, error)) {
            // Only bases that collided are remembered.
            if (number >= 2) {
                if (next_.size() >= kMaxRemembered) next_.clear();
                next_[base] = number + 1;
            }
            return placed;
        }
        if (!error.isEmpty()) return std::nullopt;
    }
}

std::optional<QString> BatchNamer::TryPlace(const QString& temporary, const QString& name,
                                            QString& error) {
    const QString path = QDir(folder_).filePath(name);
    if (replace_) {
        const std::size_t key = qHash(name, 0);
        if (claimed_.contains(key)) return std::nullopt;
        std::error_code code;
        const auto status = std::filesystem::symlink_status(path.toStdU16String(), code);
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
            return std::nullopt;
        }
        std::filesystem::rename(temporary.toStdU16String(), path.toStdU16String(), code);
        if (code) {
            error = QString::fromStdString(code.message());
            return std::nullopt;
        }
        claimed_.insert(key);
        return name;
    }
    // Fails, without replacing, when the name is taken.
    QFile file(temporary);
    if (file.rename(path)) return name;
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) return std::nullopt;
    error = file.errorString();
    return std::nullopt;
}
