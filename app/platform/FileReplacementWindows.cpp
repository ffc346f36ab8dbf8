// Placing files on Windows: Qt's save file, which writes beside the target
// and puts it in place once whole, and a temporary file moved to a free name
// without replacing. Paths reach them as UTF-16 and names from UTF-8, so that
// a name the ANSI code page cannot spell is the one written.
#include "FileReplacement.h"

#include <windows.h>
#undef ReplaceFile  // the system's, which windows.h names so; ours is the one declared

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

namespace {

QString PathOf(const std::filesystem::path& path) { return QString::fromStdWString(path.native()); }
QString NameOf(const std::string& name) { return QString::fromStdString(name); }

// A write may take fewer bytes than offered, so each piece is offered again from `done` on. Zero
// counts as a failure like -1; otherwise a device that takes nothing would keep the loop going
// forever. Empty pieces are passed over.
ReplaceFailure WriteWhole(QFileDevice& out, std::span<const std::span<const std::uint8_t>> pieces) {
    for (const auto piece : pieces) {
        for (std::size_t done = 0; done < piece.size();) {
            const qint64 written = out.write(reinterpret_cast<const char*>(piece.data() + done),
                                             static_cast<qint64>(piece.size() - done));
            if (written <= 0) return out.errorString().toStdString();
            done += static_cast<std::size_t>(written);
        }
    }
    return {};
}

// `name` with the number `number` before its extension: "label-2.bmp".
std::string Numbered(const std::string& name, unsigned number) {
    const std::size_t dot = name.find_last_of('.');
    // A dot at the very start is no extension: ".bmp" with 2 becomes ".bmp-2", while "a.tar.gz"
    // becomes "a.tar-2.gz".
    const std::size_t stem = dot == std::string::npos || dot == 0 ? name.size() : dot;
    return name.substr(0, stem) + '-' + std::to_string(number) + name.substr(stem);
}

Placement Failed(ReplaceFailure failure) {
    return {.name = {}, .failure = std::move(failure), .refused = false};
}

}  // namespace

ReplaceFailure ReplaceFile(const std::filesystem::path& path, std::span<const char> bytes) {
    QSaveFile out(PathOf(path));
    bool whole = out.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (std::size_t done = 0; whole && done < bytes.size();) {
        const qint64 written =
            out.write(bytes.data() + done, static_cast<qint64>(bytes.size() - done));
        whole = written > 0;
        done += whole ? static_cast<std::size_t>(written) : 0;
    }
    // commit() is tried only after a full write. Otherwise `out` is destroyed uncommitted, which
    // discards its temporary file and leaves the old target as it was.
    if (whole && out.commit()) return {};
    return out.errorString().toStdString();
}

OutputFolder::OutputFolder(const std::filesystem::path& path) : path_(path) {
    const QFileInfo folder(PathOf(path));
    // The failure is kept rather than thrown: Place and Sync hand it back later.
    if (!folder.isDir()) failure_ = std::strerror(folder.exists() ? ENOTDIR : ENOENT);
}

OutputFolder::OutputFolder(int descriptor, ReplaceFailure failure)
    : descriptor_(descriptor), failure_(std::move(failure)) {}

void CleanUpPlacementsOnEndingSignals() {}

std::size_t OutputFolder::RemoveLeftovers() const { return 0; }

OutputFolder::~OutputFolder() = default;

Placement OutputFolder::Place(const std::string& name,
                              std::span<const std::span<const std::uint8_t>> pieces, Placing how) {
    if (!failure_.empty()) return Failed(failure_);
    const QDir folder(PathOf(path_));
    if (how == Placing::Replace) {
        // ReplaceFile takes one run of bytes, so the pieces are joined first, at the cost of a
        // second copy in memory.
        std::string bytes;
        for (const auto piece : pieces) bytes.append(piece.begin(), piece.end());
        ReplaceFailure failure =
            ReplaceFile(std::filesystem::path(folder.filePath(NameOf(name)).toStdWString()),
                        std::span(bytes.data(), bytes.size()));
        if (!failure.empty()) return Failed(std::move(failure));
        return {.name = name, .failure = {}, .refused = false};
    }
    // A new file under a hidden name of its own; removed unless it was moved.
    QFile out;
    // NewOnly fails on a name already held, and only then is another one drawn. If nothing has the
    // name after a failure, the cause lies elsewhere, such as a folder closed to writing, and the
    // loop gives up at once. The mask leaves 48 bits, which fill 12 hexadecimal digits: 255 gives
    // "0000000000ff".
    for (int attempt = 0; !out.isOpen(); ++attempt) {
        out.setFileName(
            folder.filePath(QStringLiteral(".qrbmp-%1.part")
                                .arg(QRandomGenerator::system()->generate64() & 0xFFFF'FFFF'FFFFULL,
                                     12, 16, QLatin1Char('0'))));
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
            (attempt > 100 || !out.exists())) {
            return Failed(out.errorString().toStdString());
        }
    }
    ReplaceFailure failure = WriteWhole(out, pieces);
    out.close();
    // Closing flushes what QFile still buffers, so a full disk may show only here, after
    // WriteWhole has succeeded. The file must also be closed before it can be moved.
    if (failure.empty() && out.error() != QFileDevice::NoError) {
        failure = out.errorString().toStdString();
    }
    const QString temporary = QDir::toNativeSeparators(out.fileName());
    // A failed write skips this loop and goes straight to the removal below. Number 1 stands for
    // the plain name, so the first numbered one ends in "-2".
    for (unsigned number = 1; failure.empty() && number < 1000000; ++number) {
        const std::string placed = number == 1 ? name : Numbered(name, number);
        const QString target = QDir::toNativeSeparators(folder.filePath(NameOf(placed)));
        // Without MOVEFILE_REPLACE_EXISTING a held name makes the move fail. The move itself is
        // thus the test, with no gap between looking and taking in which another program could
        // claim the name.
        if (MoveFileExW(reinterpret_cast<LPCWSTR>(temporary.utf16()),
                        reinterpret_cast<LPCWSTR>(target.utf16()), MOVEFILE_WRITE_THROUGH)) {
            return {.name = placed, .failure = {}, .refused = false};
        }
        // Read before any other call can overwrite it.
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) {
            // Any error but a held name would likely recur under the next number; setting
            // `failure` ends the loop.
            failure = qt_error_string(static_cast<int>(error)).toStdString();
        } else if (how == Placing::Exact) {
            // Exact stops at the first held name; `refused` tells the caller to choose another, as
            // opposed to a failure of the disk or folder.
            out.remove();
            return {.name = {}, .failure = std::strerror(EEXIST), .refused = true};
        }
    }
    out.remove();
    if (!failure.empty()) return Failed(failure);
    // With no failure recorded, all 999999 names were held.
    return Failed(std::strerror(EEXIST));
}

ReplaceFailure OutputFolder::Sync() const { return failure_; }
