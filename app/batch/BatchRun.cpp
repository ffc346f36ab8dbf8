#include "BatchRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "AnsiText.h"
#include "CodeList.h"
#include "Exception.h"
#include "Picture.h"
#include "PictureNames.h"
#include "QrImage.h"
#include "QrModules.h"

namespace {

constexpr int kMaxNameBytes = 200;  // of a name's stem, in UTF-8; file systems take 255
constexpr unsigned kRowsInFlightPerThread = 4;

QString Tr(const char* text) { return QCoreApplication::translate("BatchRun", text); }

// A file name's characters that no file name may hold, here or on Windows.
bool Forbidden(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"/\\:*?\"<>|").contains(c);
}

// Writes `pieces` to a new hidden file in `folder`; its path, or none with
// `error` set. Leaves no file behind when it fails.
std::optional<QString> WriteTemporary(const QString& folder,
                                      std::span<const std::span<const std::uint8_t>> pieces,
                                      QString& error) {
    static std::atomic<std::uint64_t> serial{0};
    QFile file;
    for (;;) {
        file.setFileName(QDir(folder).filePath(QStringLiteral(".qrbmp-%1-%2.part")
                                                   .arg(QCoreApplication::applicationPid())
                                                   .arg(serial.fetch_add(1))));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) break;
        if (!file.exists()) {
            error = file.errorString();
            return std::nullopt;
        }
    }
    bool whole = true;
    for (const auto piece : pieces) {
        for (std::size_t done = 0; whole && done < piece.size();) {
            const qint64 written = file.write(reinterpret_cast<const char*>(piece.data() + done),
                                              static_cast<qint64>(piece.size() - done));
            whole = written > 0;
            done += whole ? static_cast<std::size_t>(written) : 0;
        }
    }
    if (whole) {
        file.close();
        whole = file.error() == QFileDevice::NoError;
    }
    if (!whole) {
        error = file.errorString();
        file.close();
        file.remove();
        return std::nullopt;
    }
    return file.fileName();
}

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

QString ManifestLine(const BatchRow& row) {
    const auto number = [&](auto value) { return row.Made() ? QString::number(value) : QString(); };
    const QString size = row.Made() ? QStringLiteral("%1x%1").arg(row.pictureSide) : QString();
    return QStringList{CsvField(row.file),        CsvField(row.text),  number(row.bytes),
                       number(row.version),       number(row.modules), size,
                       QString::number(row.line), CsvField(row.note)}
               .join(u',') +
           QStringLiteral("\r\n");
}

// A row on its way: read, then made by a worker, then named.
struct Slot {
    BatchRow row;
    std::string bytes;       // the text in the locale's character set
    QString temporary;       // the file written, not yet named
    bool needsWork = false;  // for a worker; else done as read
    bool done = false;       // guarded by the run's mutex
    bool dropped = false;    // cancelled before a worker took it
};

// Hands out names in a folder: each name at most once per run, numbered
// ("name-2.bmp") past names taken, by this run or by what is in the folder.
class Namer {
public:
    Namer(QString folder, bool replace) : folder_(std::move(folder)), replace_(replace) {}

    // Renames `temporary` to `base`, or the first free numbered form of it;
    // the name given, or none with `error` set.
    std::optional<QString> Place(const QString& temporary, const QString& base, QString& error) {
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

private:
    // Bases remembered for their next number; forgotten past this many, to
    // keep memory bounded (numbering then starts again from the name).
    static constexpr std::size_t kMaxRemembered = 100000;

    std::optional<QString> TryPlace(const QString& temporary, const QString& name, QString& error) {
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

    QString folder_;
    bool replace_;
    std::unordered_map<QString, int> next_;
    std::unordered_set<std::size_t> claimed_;  // names this run gave, when replacing
};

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

BatchRun::BatchRun(QString folder, BatchOptions options)
    : folder_(std::move(folder)), options_(options) {}

BatchSummary BatchRun::Run(CodeListReader& list,
                           const std::function<void(const BatchRow&)>& onRow) {
    BatchSummary summary;
    const unsigned threads = options_.threads != 0
                                 ? options_.threads
                                 : std::max(1U, std::thread::hardware_concurrency());
    const std::size_t maxInFlight = std::size_t{kRowsInFlightPerThread} * threads;
    const auto pixelSize = static_cast<std::uint32_t>(options_.pixelSize);

    std::mutex mutex;
    std::condition_variable workReady;
    std::condition_variable rowDone;
    std::deque<std::unique_ptr<Slot>> inFlight;  // read, in list order; outlives the workers
    std::deque<Slot*> work;                      // guarded by mutex
    bool finished = false;                       // guarded by mutex: no more work will come

    const auto make = [&](Slot& slot) {
        ComposeResult composed = TryComposeQrBitmap(slot.bytes.c_str(), pixelSize);
        if (!composed.bitmap) {
            slot.row.note =
                composed.failure == ComposeFailure::kNoSymbol
                    ? Tr(QT_TRANSLATE_NOOP("BatchRun", "too long for a QR Code (%1 bytes)"))
                          .arg(slot.bytes.size())
                    : Tr(QT_TRANSLATE_NOOP("BatchRun", "out of memory"));
            return;
        }
        const QrBitmap& bitmap = *composed.bitmap;
        QByteArray file;
        try {
            file = PictureFile(ModulesOf(*bitmap.symbol), options_.pixelSize, BmpFileOf(bitmap),
                               options_.format, options_.quietZone);
        } catch (const Exception&) {
            // No PNG: said below, as for any picture that could not be made.
        }
        if (file.isEmpty()) {
            slot.row.note = Tr(QT_TRANSLATE_NOOP("BatchRun", "the picture could not be made"));
            return;
        }
        const std::span<const std::uint8_t> whole(
            reinterpret_cast<const std::uint8_t*>(file.constData()),
            static_cast<std::size_t>(file.size()));
        QString error;
        const std::optional<QString> written = WriteTemporary(folder_, std::span(&whole, 1), error);
        if (!written) {
            slot.row.note = Tr(QT_TRANSLATE_NOOP("BatchRun", "not written: %1")).arg(error);
            return;
        }
        slot.temporary = *written;
        slot.row.version = bitmap.symbol->version;
        slot.row.modules = bitmap.symbol->width;
        slot.row.pictureSide =
            PictureSide(bitmap.symbol->width, options_.pixelSize, QuietZone(options_.quietZone));
    };

    std::vector<std::jthread> workers;
    for (unsigned i = 0; i < threads; ++i) {
        workers.emplace_back([&] {
            for (;;) {
                Slot* slot = nullptr;
                {
                    std::unique_lock lock(mutex);
                    workReady.wait(lock, [&] { return finished || !work.empty(); });
                    if (work.empty()) return;
                    slot = work.front();
                    work.pop_front();
                }
                if (cancelled_.load()) {
                    slot->dropped = true;
                } else {
                    make(*slot);
                }
                {
                    std::lock_guard lock(mutex);
                    slot->done = true;
                }
                rowDone.notify_all();
            }
        });
    }
    const auto stopWorkers = [&] {
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        workReady.notify_all();
        workers.clear();  // joins
    };
    // Also when a callback raises, before what the workers use goes away.
    const auto joinWorkers = qScopeGuard(stopWorkers);

    // The manifest, written as rows are named, put in place at the end.
    QString manifestError;
    QFile manifest(QDir(folder_).filePath(
        QStringLiteral(".codes-%1.part").arg(QCoreApplication::applicationPid())));
    if (manifest.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        manifest.write("file,text,bytes encoded,version,modules,picture size,line,note\r\n");
    } else {
        manifestError = manifest.errorString();
    }

    Namer namer(folder_, options_.replace);
    const QString extension = options_.format.Extension();
    bool listEnded = false;
    for (;;) {
        while (!listEnded && inFlight.size() < maxInFlight && !cancelled_.load()) {
            std::optional<CodeRow> read = list.Next();
            if (!read) {
                listEnded = true;
                break;
            }
            auto slot = std::make_unique<Slot>();
            slot->row.line = read->line;
            slot->row.name = std::move(read->name);
            slot->row.text = std::move(read->text);
            if (!read->problem.isEmpty()) {
                slot->row.note = read->problem;
            } else if (slot->row.text.isEmpty()) {
                slot->row.note = Tr(QT_TRANSLATE_NOOP("BatchRun", "empty text"));
            } else {
                slot->bytes = ToAnsiString(slot->row.text);
                slot->needsWork = true;
            }
            Slot* const raw = slot.get();
            inFlight.push_back(std::move(slot));
            if (raw->needsWork) {
                {
                    std::lock_guard lock(mutex);
                    work.push_back(raw);
                }
                workReady.notify_one();
            } else {
                raw->done = true;  // no worker sees it
            }
        }
        if (inFlight.empty()) break;

        Slot& slot = *inFlight.front();
        {
            std::unique_lock lock(mutex);
            rowDone.wait(lock, [&] { return slot.done; });
        }
        if (!slot.dropped) {
            BatchRow& row = slot.row;
            if (!slot.temporary.isEmpty()) {
                QString error;
                const QString base = BaseFileName(row.name, row.text, options_.format);
                if (const auto placed = namer.Place(slot.temporary, base, error)) {
                    row.file = *placed;
                    row.bytes = slot.bytes.size();
                    if (FromAnsiString(slot.bytes) != row.text) {
                        row.note = Tr(QT_TRANSLATE_NOOP(
                            "BatchRun", "characters the character set lacks were made '?'"));
                    }
                } else {
                    QFile::remove(slot.temporary);
                    row.version = row.modules = row.pictureSide = 0;
                    row.note = Tr(QT_TRANSLATE_NOOP("BatchRun", "not written: %1")).arg(error);
                }
            }
            ++(row.Made() ? summary.made : summary.skipped);
            if (manifestError.isEmpty() && manifest.write(ManifestLine(row).toUtf8()) < 0) {
                manifestError = manifest.errorString();
            }
            if (onRow) onRow(row);
        }
        inFlight.pop_front();
    }
    stopWorkers();
    summary.cancelled = cancelled_.load();
    if (!list.Error().isEmpty()) summary.error = list.Error();

    if (manifestError.isEmpty()) {
        manifest.close();
        if (manifest.error() != QFileDevice::NoError) manifestError = manifest.errorString();
    }
    if (manifestError.isEmpty()) {
        if (const auto placed =
                namer.Place(manifest.fileName(), QStringLiteral("codes.csv"), manifestError)) {
            summary.manifest = QDir(folder_).filePath(*placed);
        }
    }
    if (!manifestError.isEmpty()) {
        manifest.remove();
        const QString why = Tr(QT_TRANSLATE_NOOP("BatchRun", "the manifest was not written: %1"))
                                .arg(manifestError);
        summary.error = summary.error.isEmpty() ? why : summary.error + QStringLiteral("; ") + why;
    }
    return summary;
}
