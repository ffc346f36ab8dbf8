#include "PictureNames.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <array>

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
    // Only the first kNameCharacters + 1 characters are looked at. A
    // character takes at most two UTF-16 units, and one unit more keeps a pair
    // cut at the end from standing in for the last of them.
    constexpr qsizetype kUnitsLookedAt = 2 * (kNameCharacters + 1) + 1;
    const QList<uint> characters = QStringView(text).left(kUnitsLookedAt).toUcs4();
    qsizetype kept = std::min<qsizetype>(characters.size(), kNameCharacters);
    // Whole words only: a cut inside a word goes back to the word's start,
    // unless the word is all there is.
    if (kept < characters.size() && QChar::isLetterOrNumber(characters[kept])) {
        qsizetype start = kept;
        while (start > 0 && QChar::isLetterOrNumber(characters[start - 1])) --start;
        if (start > 0) kept = start;
    }
    // Runs of '-', made or typed, become one; none at the ends.
    std::array<char16_t, 2 * kNameCharacters> name{};
    std::size_t length = 0;
    for (const uint c : characters.first(kept)) {
        const char32_t character = c;
        if (NameCharacter(character) && character != U'-') {
            if (QChar::requiresSurrogates(character)) {
                name[length++] = QChar::highSurrogate(character);
                name[length++] = QChar::lowSurrogate(character);
            } else {
                name[length++] = static_cast<char16_t>(character);
            }
        } else if (length > 0 && name[length - 1] != u'-') {
            name[length++] = u'-';
        }
    }
    if (length > 0 && name[length - 1] == u'-') --length;
    const QStringView ending = quietZone ? u"-quiet-zone." : u".";
    QString file;
    file.reserve(3 + static_cast<qsizetype>(length) + ending.size() + extension.size());
    file += u"qr";
    if (length > 0) {
        file += u'-';
        file += QStringView(name.data(), static_cast<qsizetype>(length));
    }
    file += ending;
    file += extension;
    return file;
}

QString PicturesFolder() { return ExistingOrHome(QStandardPaths::PicturesLocation); }
QString DocumentsFolder() { return ExistingOrHome(QStandardPaths::DocumentsLocation); }
