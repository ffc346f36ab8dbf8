#include "BatchManifest.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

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

BatchManifest::BatchManifest(const QString& folder)
    : folder_(folder),
      file_(QDir(folder).filePath(
          QStringLiteral(".codes-%1.part").arg(QCoreApplication::applicationPid()))) {
    if (file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file_.write(kHeader);
    } else {
        error_ = file_.errorString();
    }
}

BatchManifest::~BatchManifest() {
    if (!placed_) file_.remove();
}

void BatchManifest::Add(const BatchRow& row) {
    if (error_.isEmpty() && file_.write(ManifestLine(row).toUtf8()) < 0) {
        error_ = file_.errorString();
    }
}

void BatchManifest::AddStop(std::uint64_t line, const QString& why) {
    BatchRow stop;
    stop.line = line;
    stop.note = why;
    Add(stop);
}

QString BatchManifest::Finish(BatchNamer& namer, QString& error) {
    if (error_.isEmpty()) {
        file_.close();
        if (file_.error() != QFileDevice::NoError) error_ = file_.errorString();
    }
    if (error_.isEmpty()) {
        if (const auto placed =
                namer.Place(file_.fileName(), QStringLiteral("codes.csv"), error_)) {
            placed_ = true;
            return QDir(folder_).filePath(*placed);
        }
    }
    error = error_;
    return {};
}
