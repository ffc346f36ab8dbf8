// Placing files on Windows: Qt's save file, which writes beside the target
// and puts it in place once whole, and a temporary file moved to a free name
// without replacing.
#include "FileReplacement.h"

#include <windows.h>
#undef ReplaceFile  // the system's, which windows.h names so; ours is the one declared

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

namespace {

QString PathOf(const std::string& path) { return QString::fromStdString(path); }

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
    const std::size_t stem = dot == std::string::npos || dot == 0 ? name.size() : dot;
    return name.substr(0, stem) + '-' + std::to_string(number) + name.substr(stem);
}

Placement Failed(ReplaceFailure failure) {
    return {.name = {}, .failure = std::move(failure), .refused = false};
}

}  // namespace

OutputFolder::OutputFolder(const std::string& path) : path_(path) {
    if (!QFileInfo(PathOf(path)).isDir()) failure_ = "Not a directory";
}

OutputFolder::OutputFolder(int descriptor, ReplaceFailure failure)
    : descriptor_(descriptor), failure_(std::move(failure)) {}

OutputFolder::~OutputFolder() = default;

Placement OutputFolder::Place(const std::string& name, std::span<const char> bytes, Placing how) {
    const std::span<const std::uint8_t> piece(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                              bytes.size());
    return Place(name, std::span(&piece, 1), how);
}

Placement OutputFolder::Place(const std::string& name,
                              std::span<const std::span<const std::uint8_t>> pieces, Placing how) {
    if (!failure_.empty()) return Failed(failure_);
    const QDir folder(PathOf(path_));
    if (how == Placing::Replace) {
        QSaveFile out(folder.filePath(PathOf(name)));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            return Failed(out.errorString().toStdString());
        }
        if (ReplaceFailure failure = WriteWhole(out, pieces); !failure.empty())
            return Failed(failure);
        if (!out.commit()) return Failed(out.errorString().toStdString());
        return {.name = name, .failure = {}, .refused = false};
    }
    QTemporaryFile out(folder.filePath(QStringLiteral(".qrbmp-XXXXXXXXXXXX.part")));
    if (!out.open()) return Failed(out.errorString().toStdString());
    if (ReplaceFailure failure = WriteWhole(out, pieces); !failure.empty()) return Failed(failure);
    if (!out.flush()) return Failed(out.errorString().toStdString());
    const QString temporary = QDir::toNativeSeparators(out.fileName());
    out.close();
    for (unsigned number = 1; number < 1000000; ++number) {
        const std::string placed = number == 1 ? name : Numbered(name, number);
        const QString target = QDir::toNativeSeparators(folder.filePath(PathOf(placed)));
        if (MoveFileExW(reinterpret_cast<LPCWSTR>(temporary.utf16()),
                        reinterpret_cast<LPCWSTR>(target.utf16()), MOVEFILE_WRITE_THROUGH)) {
            out.setAutoRemove(false);
            return {.name = placed, .failure = {}, .refused = false};
        }
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) {
            return Failed(qt_error_string(static_cast<int>(error)).toStdString());
        }
    }
    return Failed("File exists");
}

ReplaceFailure OutputFolder::Sync() const { return failure_; }

ReplaceFailure ReplaceFile(const std::string& path, std::span<const char> bytes) {
    const QFileInfo file(PathOf(path));
    OutputFolder folder(file.absolutePath().toStdString());
    return folder.Place(file.fileName().toStdString(), bytes, Placing::Replace).failure;
}
