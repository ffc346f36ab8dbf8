#include "PictureNames.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

namespace {

constexpr int kNameCharacters = 40;

QString ExistingOrHome(QStandardPaths::StandardLocation location) {
    const QString folder = QStandardPaths::writableLocation(location);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

bool NameCharacter(char32_t c) {
    return QChar::isLetter(c) || QChar::isDigit(c) || c == U'-' || c == U'_' || c == U'.';
}

}  // namespace

QString PictureFileName(const QString& text, const QString& extension, bool quietZone) {
    const QList<uint> characters = text.toUcs4();
    qsizetype kept = std::min<qsizetype>(characters.size(), kNameCharacters);
    // Whole words only: a cut inside a word goes back to the word's start,
    // unless the word is all there is.
    if (kept < characters.size() && QChar::isLetterOrNumber(characters[kept])) {
        qsizetype start = kept;
        while (start > 0 && QChar::isLetterOrNumber(characters[start - 1])) --start;
        if (start > 0) kept = start;
    }
    // Runs of '-', made or typed, become one; none at the ends.
    QString name;
    name.reserve(kept);
    for (const uint c : characters.first(kept)) {
        const char32_t character = c;
        if (NameCharacter(character) && character != U'-') {
            name.append(QChar::fromUcs4(character));
        } else if (!name.isEmpty() && !name.endsWith(u'-')) {
            name.append(u'-');
        }
    }
    if (name.endsWith(u'-')) name.chop(1);
    const QString stem = name.isEmpty() ? QStringLiteral("qr") : "qr-" + name;
    return stem + (quietZone ? QStringLiteral("-quiet-zone.") : QStringLiteral(".")) + extension;
}

QString PicturesFolder() { return ExistingOrHome(QStandardPaths::PicturesLocation); }
QString DocumentsFolder() { return ExistingOrHome(QStandardPaths::DocumentsLocation); }
