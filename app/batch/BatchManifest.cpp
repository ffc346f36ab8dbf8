#include "BatchManifest.h"

#include <QCoreApplication>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <span>

#include "BatchNamer.h"
#include "BatchRow.h"

namespace {

constexpr char kHeader[] = "file,text,bytes encoded,version,modules,picture size,line,note\r\n";

// One field of the manifest, quoted when it must be.
QString CsvField(const QString& field) {
    if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\n') &&
        !field.contains(u'\r')) {
        return field;
    }
    QString quoted = field;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// A text as a spreadsheet shows it rather than runs it: one that would start
// a formula (=, +, -, @) or a cell's content (a tab, a carriage return)
// gets a leading "'".
QString InertText(const QString& text) {
    static const QStringView kStarts = u"=+-@\t\r";
    if (!text.isEmpty() && kStarts.contains(text.front())) return u'\'' + text;
    return text;
}

}  // namespace

QString ManifestLine(const BatchRow& row) {
    QString text = row.Made() ? row.encoded : row.text;
    if (!row.Made() && text.size() > kMaxManifestText) {
        text.truncate(text[kMaxManifestText - 1].isHighSurrogate() ? kMaxManifestText - 1
                                                                   : kMaxManifestText);
        text += u'…';
    }
    const auto number = [&](auto value) { return row.Made() ? QString::number(value) : QString(); };
    const QString size = row.Made() ? QStringLiteral("%1x%1").arg(row.pictureSide) : QString();
    return QStringList{CsvField(row.file),        CsvField(InertText(text)), number(row.bytes),
                       number(row.version),       number(row.modules),       size,
                       QString::number(row.line), CsvField(row.note)}
               .join(u',') +
           QStringLiteral("\r\n");
}

BatchManifest::BatchManifest() : spill_(std::tmpfile()) { Write(kHeader); }

BatchManifest::~BatchManifest() = default;

void BatchManifest::Write(const QByteArray& line) {
    if (!spill_) {
        lines_ += line;
    } else if (error_.isEmpty() &&
               std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()),
                           spill_.get()) != static_cast<std::size_t>(line.size())) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
    }
}

void BatchManifest::Add(const BatchRow& row) { Write(ManifestLine(row).toUtf8()); }

void BatchManifest::AddStop(std::uint64_t line, const QString& why) {
    BatchRow stop;
    stop.line = line;
    stop.note = why;
    Add(stop);
}

QString BatchManifest::Finish(BatchNamer& namer, QString& error) {
    QFile spilled;
    std::span<const char> bytes(lines_.constData(), static_cast<std::size_t>(lines_.size()));
    if (spill_ && error_.isEmpty()) {
        if (std::fflush(spill_.get()) != 0) {
            error_ = QString::fromLocal8Bit(std::strerror(errno));
        } else if (!spilled.open(spill_.get(), QIODevice::ReadOnly)) {
            error_ = spilled.errorString();
        } else if (const qint64 size = spilled.size(); size > 0) {
            const uchar* mapped = spilled.map(0, size);
            if (mapped == nullptr) {
                error_ = spilled.errorString();
            } else {
                bytes = {reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(size)};
            }
        }
    }
    if (error_.isEmpty()) {
        const Placement placed = namer.PlaceNew(QStringLiteral("codes.csv"), bytes);
        if (placed.failure.empty())
            return QFile::decodeName(QByteArray::fromStdString(placed.name));
        error_ = QString::fromStdString(placed.failure);
    }
    error = error_;
    return {};
}
