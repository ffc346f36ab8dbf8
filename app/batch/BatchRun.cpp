#include "BatchRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QScopeGuard>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>

#include "AnsiText.h"
#include "BatchManifest.h"
#include "BatchWorkers.h"
#include "CodeList.h"
#include "Exception.h"
#include "Picture.h"
#include "QrImage.h"
#include "QrModules.h"

namespace {

constexpr unsigned kRowsInFlightPerThread = 16;

QString Tr(const char* text) { return QCoreApplication::translate("BatchRun", text); }

// A failure of the folder itself rather than of one file: said once, and
// the run stops, when no file could be placed yet.
bool FolderRefuses(const std::string& failure) {
    for (const int error : {EACCES, EPERM, EROFS}) {
        if (failure == QString::fromLocal8Bit(std::strerror(error)).toStdString()) return true;
    }
    return false;
}

// How many characters of `text` the set lacks, made '?' in `back`.
std::size_t ReplacedCharacters(const QString& text, const QString& back) {
    const auto marks = [](const QString& s) { return static_cast<std::size_t>(s.count(u'?')); };
    return marks(back) > marks(text) ? marks(back) - marks(text) : 0;
}

// The note of a row made with `count` characters made '?'.
QString ReplacedNote(std::size_t count) {
    const int n = static_cast<int>(std::min<std::size_t>(count, INT_MAX));
    const QString locale = QString::fromLocal8Bit(std::setlocale(LC_CTYPE, nullptr));
    return (n == 1
                ? QCoreApplication::translate(
                      "BatchRun", "made with %n character replaced by '?' (locale %1)", nullptr, n)
                : QCoreApplication::translate("BatchRun",
                                              "made with %n characters replaced by '?' (locale %1)",
                                              nullptr, n))
        .arg(locale);
}

// The slot of a row as read: made at once when it cannot be made.
std::unique_ptr<BatchSlot> SlotOf(CodeRow&& read) {
    auto slot = std::make_unique<BatchSlot>();
    slot->row.line = read.line;
    slot->row.name = std::move(read.name);
    slot->row.text = std::move(read.text);
    if (!read.problem.isEmpty()) {
        slot->row.note = read.problem;
    } else if (slot->row.text.isEmpty()) {
        slot->row.note = Tr(QT_TRANSLATE_NOOP("BatchRun", "empty text"));
    } else {
        slot->bytes = ToAnsiString(slot->row.text);
        slot->needsWork = true;
    }
    return slot;
}

}  // namespace

BatchRun::BatchRun(QString folder, BatchOptions options)
    : folder_(std::move(folder)), options_(options) {}

BatchSummary BatchRun::Run(CodeListReader& list,
                           const std::function<void(const BatchRow&)>& onRow) {
    BatchSummary summary;
    // The cores this process may run on, not all the machine has.
    const unsigned threads = options_.threads != 0
                                 ? options_.threads
                                 : static_cast<unsigned>(std::max(1, QThread::idealThreadCount()));
    const auto pixelSize = static_cast<std::uint32_t>(options_.pixelSize);

    OutputFolder folder(std::filesystem::path(folder_.toStdU16String()));
    if (!folder.Failure().empty()) {
        summary.started = false;
        summary.error =
            Tr(QT_TRANSLATE_NOOP("BatchRun", "cannot open the folder %1: %2"))
                .arg(QDir::toNativeSeparators(folder_), QString::fromStdString(folder.Failure()));
        return summary;
    }
    // What an earlier run of this user that was killed left half made.
    folder.RemoveLeftovers();
    BatchManifest manifest;
    BatchNamer namer(folder, options_.replace);
    BatchWorkers* running = nullptr;  // the workers, once they run
    std::atomic<bool> anyPlaced{false};
    // Something in the folder held a number a row would have had: from then
    // on rows wait their turn, so that numbering past what is there does not
    // take the numbers of the rows after them.
    std::atomic<bool> numbersHeld{false};
    std::mutex refusalMutex;
    QString refusal;  // guarded by refusalMutex: why the folder takes no file

    // Places a row's file, in a worker.
    const auto place = [&](BatchSlot& slot, std::span<const std::span<const std::uint8_t>> file) {
        BatchRow& row = slot.row;
        Placement placed;
        // A row takes the number of its place among the rows of its name at
        // once, without waiting for them, while nothing else holds it.
        const bool ownNumber = !options_.replace && !slot.own.isEmpty() && slot.own != slot.base &&
                               !numbersHeld.load();
        if (ownNumber) {
            placed = namer.PlaceExactly(slot.own, file);
            if (placed.refused) numbersHeld.store(true);
        }
        if (!ownNumber || placed.refused) {
            // Without workers every row before it is placed already.
            if (running != nullptr) running->WaitForTurn(slot);
            placed = namer.Place(slot.base, file);
        }
        if (placed.failure.empty()) {
            anyPlaced.store(true);
            row.file = QString::fromStdString(placed.name);
            row.bytes = slot.bytes.size();
            row.encoded = FromAnsiString(slot.bytes);
            row.replaced = ReplacedCharacters(row.text, row.encoded);
            if (row.replaced > 0) row.note = ReplacedNote(row.replaced);
            return;
        }
        const QString why = QString::fromStdString(placed.failure);
        if (!anyPlaced.load() && FolderRefuses(placed.failure)) {
            // A folder that takes no file takes no row's: said once.
            const std::lock_guard lock(refusalMutex);
            if (refusal.isEmpty()) refusal = why;
            Cancel();
        }
        row.note = Tr(QT_TRANSLATE_NOOP("BatchRun", "not written: %1")).arg(why);
    };

    const auto make = [&](BatchSlot& slot) {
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
        if (options_.format == PictureType::Bmp && !options_.quietZone) {
            // The file the window writes: the bitmap's own bytes, uncopied.
            place(slot, bitmap.FilePieces());
        } else {
            QByteArray file;
            try {
                file = PictureFile(ModulesOf(*bitmap.symbol), options_.pixelSize, {},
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
            place(slot, std::span(&whole, 1));
        }
        if (!slot.row.Made()) return;
        slot.row.version = bitmap.symbol->version;
        slot.row.modules = bitmap.symbol->width;
        slot.row.pictureSide =
            PictureSide(bitmap.symbol->width, options_.pixelSize, QuietZone(options_.quietZone));
    };

    QString readError;
    // How many rows asked for each name so far: forgotten past this many
    // names, to keep memory bounded (their rows then wait their turn).
    constexpr std::size_t kMaxNamesCounted = 100000;
    std::unordered_map<QString, std::uint64_t> asked;
    const auto slotOf = [&](CodeRow&& read) {
        std::unique_ptr<BatchSlot> slot = SlotOf(std::move(read));
        if (slot->needsWork) {
            slot->base = BaseFileName(slot->row.name, slot->row.text, options_.format);
            if (asked.size() >= kMaxNamesCounted) asked.clear();
            slot->own = NumberedName(slot->base, ++asked[slot->base]);
        }
        return slot;
    };
    const auto refused = [&] {
        const std::lock_guard lock(refusalMutex);
        return !refusal.isEmpty();
    };
    const auto report = [&](const BatchSlot& slot) {
        if (slot.dropped || refused()) return;
        const BatchRow& row = slot.row;
        ++(row.Made() ? summary.made : summary.skipped);
        if (row.replaced > 0) ++summary.replaced;
        manifest.Add(row);
        if (onRow) onRow(row);
    };

    if (threads == 1) {
        // On one core each row is read, made, placed and reported here in
        // turn: handing rows to a worker would only add the hand-offs.
        while (!cancelled_.load()) {
            std::optional<CodeRow> read;
            try {
                read = list.Next();
            } catch (const std::exception& exception) {
                readError = QString::fromLocal8Bit(exception.what());
                break;
            }
            if (!read) break;
            std::unique_ptr<BatchSlot> slot = slotOf(std::move(*read));
            if (slot->needsWork) {
                // Cancelled while the row was read: dropped, as a row no
                // worker took yet.
                if (cancelled_.load()) break;
                make(*slot);
            }
            report(*slot);
        }
    } else {
        BatchWorkers workers(threads, std::size_t{kRowsInFlightPerThread} * threads, make,
                             cancelled_);
        running = &workers;
        // The list is read beside the calling thread, so that a row is named
        // as soon as it is made, even while the list waits for more input.
        std::jthread reader([&] {
            try {
                while (!cancelled_.load()) {
                    std::optional<CodeRow> read = list.Next();
                    if (!read) break;
                    if (!workers.Add(slotOf(std::move(*read)))) break;
                }
            } catch (const std::exception& exception) {
                readError = QString::fromLocal8Bit(exception.what());
            }
            workers.EndOfList();
        });
        // Also when a callback raises, before what the reader uses goes away.
        const auto stopReader = qScopeGuard([&] {
            if (reader.joinable()) {
                workers.Stop();
                reader.join();
            }
        });
        while (BatchSlot* const slot = workers.NextDone()) {
            report(*slot);
            workers.Release();
        }
        reader.join();
        workers.Stop();
        running = nullptr;
    }
    if (refused()) {
        summary.started = false;
        summary.error = Tr(QT_TRANSLATE_NOOP("BatchRun", "cannot write in the folder %1: %2"))
                            .arg(QDir::toNativeSeparators(folder_), refusal);
        return summary;
    }
    summary.cancelled = cancelled_.load();
    if (!list.Error().isEmpty()) {
        summary.error = list.Error();
        summary.listEnded = false;
        manifest.AddStop(list.ErrorLine(), list.Error());
    } else if (!readError.isEmpty()) {
        summary.error = readError;
        summary.listEnded = false;
        manifest.AddStop(0, readError);
    }

    QString manifestError;
    if (const QString name = manifest.Finish(namer, manifestError); !name.isEmpty()) {
        summary.manifest = QDir(folder_).filePath(name);
    }
    if (!manifestError.isEmpty()) {
        const QString why = Tr(QT_TRANSLATE_NOOP("BatchRun", "the manifest was not written: %1"))
                                .arg(manifestError);
        summary.error = summary.error.isEmpty() ? why : summary.error + QStringLiteral("; ") + why;
    }
    return summary;
}
