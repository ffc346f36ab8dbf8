/*
 * Turns a file or pasted text into a stream and runs the passes over it: preview, count, making
 * the pictures, and labels. Each pass opens the source anew through OpenList and reads rows with
 * its own CodeListReader, so no reading position is shared between passes. PreviewList, CountList
 * and RunList turn exceptions into text for the user, while LabelRowsOf lets them through to its
 * caller.
 */
#include "ListSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "AnsiText.h"
#include "Exception.h"
#include "QrImage.h"
#include "QrModules.h"

namespace {

// File systems whose files claim to be regular but are the kernel's: read,
// they may never end, block or fail.
bool KernelFileSystem(const QString& path) {
    const QByteArray type = QStorageInfo(path).fileSystemType();
    for (const char* kernel : {"proc", "sysfs", "devtmpfs", "debugfs", "tracefs", "securityfs",
                               "cgroup", "cgroup2", "configfs", "efivarfs"}) {
        if (type == kernel) return true;
    }
    return false;
}

// A text of the list dialog's, translated.
QString DialogTr(const char* text) { return QCoreApplication::translate("TBatchDialog", text); }

}  // namespace

OpenedList OpenList(const ListSource& source) {
    OpenedList list;
    // An empty source gives neither a stream nor a problem. Pasted text is read as UTF-8 and keeps
    // the default format, kLines.
    if (source.file.isEmpty()) {
        if (!source.pasted.isEmpty())
            list.in = std::make_unique<std::istringstream>(source.pasted.toStdString());
        return list;
    }
    // Moves the list out, since its stream cannot be copied; `list` is not to be used after it.
    const auto refuse = [&](const QString& why) {
        list.problem = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(source.file), why);
        return std::move(list);
    };
    const QFileInfo info(source.file);
    if (!info.exists())
        return refuse(QCoreApplication::translate("ListSource", "No such file or directory"));
    // The canonical path follows links, so a link in a home folder to a file in /proc is judged by
    // its target. This comes before the file is opened, as opening a FIFO would wait for a writer.
    if (!info.isFile() || KernelFileSystem(info.canonicalFilePath()))
        return refuse(QCoreApplication::translate("ListSource", "not a regular file"));
    // Opened first as Qt opens files, for the system's reason when it cannot be.
    if (QFile probe(source.file); !probe.open(QIODevice::ReadOnly))
        return refuse(probe.errorString());
    list.format = ListFormatOf(source.file);
    // Given as UTF-16, which std::filesystem converts to the system's own form of path. Binary
    // leaves the line ends to the reader.
    auto file = std::make_unique<std::ifstream>(std::filesystem::path(source.file.toStdU16String()),
                                                std::ios::binary);
    if (!*file) return refuse(QCoreApplication::translate("ListSource", "cannot be read"));
    list.in = std::move(file);
    return list;
}

LabelRows LabelRowsOf(const ListSource& source, bool byName) {
    // Shared, because std::function has to be copyable and the reader works on the stream `opened`
    // owns. Copies of the returned function therefore go on from one common position; a second
    // reading needs a new call of LabelRowsOf.
    auto opened = std::make_shared<OpenedList>(OpenList(source));
    if (!opened->in) throw Exception(opened->problem.toStdString());
    auto reader = std::make_shared<CodeListReader>(*opened->in, opened->format);
    return [opened, reader, byName]() -> std::optional<LabelRow> {
        std::optional<CodeRow> row = reader->Next();
        if (!row) return std::nullopt;
        LabelRow label{.line = row->line, .label = {}};
        // A row with a problem, blank text or text that gives no code still returns its line, with
        // no label; returning nothing at all would end the list.
        if (row->problem.isEmpty() && !row->text.trimmed().isEmpty()) {
            if (auto modules = EncodeQrModules(ToAnsiString(row->text).c_str())) {
                label.label = PrintedCode{std::move(*modules),
                                          byName && !row->name.isEmpty() ? row->name : row->text};
            }
        }
        return label;
    };
}

QString PreviewList(const ListSource& source, const BatchOptions& options,
                    const std::atomic<bool>& stop,
                    const std::function<void(const std::vector<QStringList>&)>& firstRows) {
    try {
        const OpenedList opened = OpenList(source);
        if (!opened.in) return opened.problem;
        CodeListReader list(*opened.in, opened.format);
        std::vector<QStringList> rows;
        std::uint64_t read = 0;
        // `stop` is looked at before the next row is read, so a stopped preview returns the count
        // so far.
        for (std::optional<CodeRow> row; !stop.load() && (row = list.Next()); ++read) {
            if (read >= kPreviewRows) continue;  // counted only
            QString file;
            QString version;
            QString size;
            if (!row->problem.isEmpty()) {
                version = row->problem;
            } else if (row->text.isEmpty()) {
                // QT_TRANSLATE_NOOP only marks the text for the translation tools, which cannot
                // see it through DialogTr's variable.
                version = DialogTr(QT_TRANSLATE_NOOP("TBatchDialog", "empty text: skipped"));
            } else {
                const std::string bytes = ToAnsiString(row->text);
                // The row is really encoded, as its version and whether it fits are known only
                // from the result.
                const ComposeResult composed = TryComposeQrBitmap(
                    bytes.c_str(), static_cast<std::uint32_t>(options.pixelSize));
                if (composed.bitmap) {
                    file = BaseFileName(row->name, row->text, options.format);
                    const QRcode& symbol = *composed.bitmap->symbol;
                    version = QString::number(symbol.version);
                    // The one arg fills both %1, as the picture is square.
                    size = DialogTr(QT_TRANSLATE_NOOP("TBatchDialog", "%1 × %1 px"))
                               .arg(PictureSide(symbol.width, options.pixelSize,
                                                QuietZone(options.quietZone)));
                } else {
                    version = DialogTr(QT_TRANSLATE_NOOP("TBatchDialog", "too long: skipped"));
                }
            }
            rows.push_back({file, row->text, version, size});
            // Handed over at the tenth row, before the rest is counted. A list of 12 rows calls
            // firstRows here, one of 3 after the loop, and one of exactly 10 here and not again
            // below.
            if (rows.size() == kPreviewRows) firstRows(rows);
        }
        if (rows.size() < kPreviewRows) firstRows(rows);
        const int counted = static_cast<int>(std::min<std::uint64_t>(read, INT_MAX));
        QString count = QCoreApplication::translate("TBatchDialog", "%n row(s)", "", counted);
        // An error the reader met is added to the count, so the rows read before it are still
        // told.
        if (!list.Error().isEmpty()) count += QStringLiteral("; ") + list.Error();
        return count;
    } catch (const std::exception& error) {
        return DialogTr(QT_TRANSLATE_NOOP("TBatchDialog", "The list could not be read: %1"))
            .arg(QString::fromUtf8(error.what()));
    }
}

// `problem` is written only on failure, so the caller passes it empty. When reading throws, the
// rows counted up to then are returned along with it.
ListCount CountList(const ListSource& source, const QString& folder, PictureType format,
                    const std::atomic<bool>& stop, QString& problem) {
    ListCount count;
    try {
        const OpenedList opened = OpenList(source);
        if (!opened.in) {
            problem = opened.problem;
            return count;
        }
        // mkpath also succeeds for a folder that exists already.
        if (!QDir().mkpath(folder)) {
            problem = QCoreApplication::translate("TBatchDialog", "The folder %1 cannot be made.")
                          .arg(QDir::toNativeSeparators(folder));
            return count;
        }
        CodeListReader list(*opened.in, opened.format);
        const QDir dir(folder);
        for (std::optional<CodeRow> row; !stop.load() && (row = list.Next()); ++count.rows) {
            // Adds 1 or 0: of three rows, one empty, one whose file exists and one new, rows
            // becomes 3 and taken 1. Names are compared with the folder only, not with other rows
            // of the list.
            count.taken += row->problem.isEmpty() && !row->text.isEmpty() &&
                           dir.exists(BaseFileName(row->name, row->text, format));
        }
    } catch (const std::exception& error) {
        problem = QCoreApplication::translate("TBatchDialog", "The list could not be read: %1")
                      .arg(QString::fromUtf8(error.what()));
    }
    return count;
}

BatchSummary RunList(
    const ListSource& source, BatchRun& run,
    const std::function<void(std::uint64_t done, const QString& skipped)>& advanced) {
    constexpr qint64 kProgressEveryMs = 50;
    BatchSummary summary;
    try {
        const OpenedList opened = OpenList(source);
        // Thrown rather than returned, so that a list that cannot be opened gets the same wording
        // as one that fails while being read.
        if (!opened.in) throw Exception(opened.problem.toStdString());
        CodeListReader list(*opened.in, opened.format);
        std::uint64_t done = 0;
        QElapsedTimer sinceLast;
        sinceLast.start();
        QString skipped;
        // The summary is assigned only when Run returns; if it throws, the summary holds its
        // defaults and the error.
        summary = run.Run(list, [&](const BatchRow& row) {
            ++done;
            if (!row.Made()) {
                skipped += QCoreApplication::translate("TBatchDialog", "line %1: %2")
                               .arg(row.line)
                               .arg(row.note) +
                           u'\n';
            }
            // Rows made quickly are gathered into one call per 50 ms, so that a long list does not
            // flood the receiver. A skipped row is passed on at once, and its text is then cleared
            // so that it is not told twice.
            if (sinceLast.elapsed() >= kProgressEveryMs || !skipped.isEmpty()) {
                sinceLast.restart();
                advanced(done, skipped);
                skipped.clear();
            }
        });
    } catch (const std::exception& error) {
        summary.error =
            QCoreApplication::translate("TBatchDialog", "The list could not be read: %1")
                .arg(QString::fromUtf8(error.what()));
    }
    return summary;
}
