#include "BatchNamer.h"

#include <functional>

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

QString NumberedName(const QString& base, std::uint64_t number) {
    if (number < 2) return base;
    const qsizetype dot = base.lastIndexOf(u'.');
    const qsizetype stem = dot <= 0 ? base.size() : dot;
    return base.left(stem) + u'-' + QString::number(number) + base.mid(stem);
}

BatchNamer::BatchNamer(OutputFolder& folder, bool replace) : folder_(folder), replace_(replace) {}

Placement BatchNamer::PlaceExactly(const QString& name,
                                   std::span<const std::span<const std::uint8_t>> pieces) {
    return folder_.Place(name.toStdString(), pieces, Placing::Exact);
}

Placement BatchNamer::PlaceNew(const QString& base, std::span<const char> bytes) {
    return folder_.Place(base.toStdString(), bytes, Placing::Number);
}

Placement BatchNamer::Place(const QString& base,
                            std::span<const std::span<const std::uint8_t>> pieces) {
    if (!replace_) {
        return folder_.Place(base.toStdString(), pieces, Placing::Number);
    }
    for (std::uint64_t number = 1;; ++number) {
        const QString name = NumberedName(base, number);
        const std::string encoded = name.toStdString();
        const std::size_t key = std::hash<std::string>{}(encoded);
        {
            const std::lock_guard lock(claimedMutex_);
            if (!claimed_.insert(key).second) continue;
        }
        Placement placed = folder_.Place(encoded, pieces, Placing::Replace);
        if (placed.refused) continue;  // a link or not a regular file: numbered past
        if (placed.failure.empty()) placed.name = encoded;
        return placed;
    }
}
