/*
 * Turns finished rows into CSV lines and gathers them until the run ends. The constructor writes
 * the header first; Add and AddStop then go through ManifestLine and Write to a temporary file, or
 * to lines_ when there is none. Finish comes last and hands all the bytes to the namer in one
 * piece. The first failure stays in error_, stops further writing and comes out of Finish. Nothing
 * here locks, so calls must come one at a time.
 */
#include "BatchManifest.h"

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iterator>
#include <span>

#include "BatchNamer.h"
#include "BatchRow.h"

namespace {

constexpr char kHeader[] = "file,text,bytes encoded,version,modules,picture size,line,note\r\n";

// Appends one field of the manifest, `prefix` (when not null) and `field`,
// quoted when the field must be. The prefix is never one of the characters
// that call for quotes.
void AppendCsvField(QString& line, QStringView field, QChar prefix = {}) {
    const bool quoted = std::any_of(field.begin(), field.end(), [](QChar c) {
        return c == u',' || c == u'"' || c == u'\n' || c == u'\r';
    });
    if (quoted) line += u'"';
    // The prefix goes inside the quotes, so that it is part of the field's value.
    if (!prefix.isNull()) line += prefix;
    if (!quoted) {
        line += field;
        return;
    }
    for (const QChar c : field) {
        // A quote within a quoted field is doubled: a"b becomes "a""b".
        if (c == u'"') line += u'"';
        line += c;
    }
    line += u'"';
}

// A text as a spreadsheet shows it rather than runs it: one that would start
// a formula (=, +, -, @) or a cell's content (a tab, a carriage return)
// gets a leading "'".
QChar InertPrefix(QStringView text) {
    static constexpr QStringView kStarts = u"=+-@\t\r";
    return !text.isEmpty() && kStarts.contains(text.front()) ? QChar(u'\'') : QChar();
}

template <class Number>
void AppendNumber(QString& line, Number value) {
    // A 64-bit number takes at most 20 characters, sign included, so to_chars always has room and
    // its error code needs no check.
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    line += QLatin1StringView(digits, end - digits);
}

}  // namespace

QString ManifestLine(const BatchRow& row) {
    QString text = row.Made() ? row.encoded : row.text;
    if (!row.Made() && text.size() > kMaxManifestText) {
        // The cut must not split a surrogate pair: when character 200 is the first half of one,
        // only 199 are kept.
        text.truncate(text[kMaxManifestText - 1].isHighSurrogate() ? kMaxManifestText - 1
                                                                   : kMaxManifestText);
        text += u'…';
    }
    // file,text,bytes encoded,version,modules,picture size,line,note; the
    // numbers of a skipped row left empty.
    QString line;
    line.reserve(row.file.size() + text.size() + row.note.size() + 64);
    AppendCsvField(line, row.file);
    line += u',';
    AppendCsvField(line, text, InertPrefix(text));
    line += u',';
    if (row.Made()) {
        AppendNumber(line, row.bytes);
        line += u',';
        AppendNumber(line, row.version);
        line += u',';
        AppendNumber(line, row.modules);
        line += u',';
        AppendNumber(line, row.pictureSide);
        line += u'x';
        AppendNumber(line, row.pictureSide);
    } else {
        // With the commas before and after, these delimit four empty fields, keeping the line
        // number in its column.
        line += u",,,";
    }
    line += u',';
    AppendNumber(line, row.line);
    line += u',';
    AppendCsvField(line, row.note);
    line += u"\r\n";
    return line;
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
        // Lines still in the stdio buffer would be missing from the size and the mapping, which
        // bypass it.
        if (std::fflush(spill_.get()) != 0) {
            error_ = QString::fromLocal8Bit(std::strerror(errno));
        } else if (!spilled.open(spill_.get(), QIODevice::ReadOnly)) {
            error_ = spilled.errorString();
        } else if (const qint64 size = spilled.size(); size > 0) {
            // The mapping lasts only as long as `spilled`, which therefore is declared outside
            // this block and outlives PlaceNew.
            const uchar* mapped = spilled.map(0, size);
            if (mapped == nullptr) {
                error_ = spilled.errorString();
            } else {
                bytes = {reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(size)};
            }
        }
    }
    // After any failed write nothing is placed, so a manifest with lines missing never reaches the
    // folder.
    if (error_.isEmpty()) {
        const Placement placed = namer.PlaceNew(QStringLiteral("codes.csv"), bytes);
        if (placed.failure.empty())
            return QFile::decodeName(QByteArray::fromStdString(placed.name));
        error_ = QString::fromStdString(placed.failure);
    }
    error = error_;
    return {};
}
