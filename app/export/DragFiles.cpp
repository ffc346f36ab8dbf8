/*
 * Gives each drag a numbered folder inside one temporary folder, which is made at the first drag
 * and shared by the later ones.
 */
#include "DragFiles.h"

#include <QDir>
#include <QStandardPaths>
#include <filesystem>

#include "FileReplacement.h"

TDragFiles::TDragFiles() = default;
TDragFiles::~TDragFiles() = default;

QString TDragFiles::Write(const QString& name, std::span<const std::uint8_t> bytes) {
    if (root_ == nullptr) {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (runtime.isEmpty()) return {};
        // Made with mode 0700, and removed with all it holds when this goes.
        root_ = std::make_unique<QTemporaryDir>(runtime + "/qrbmp-drag-XXXXXX");
    }
    // A root_ that could not be made is kept, so later drags end here too.
    if (!root_->isValid()) return {};
    const int drag = ++drags_;
    // The third drag removes folder 1 and leaves folder 2 to a drop that may still be reading it.
    if (drag > 2) QDir(root_->filePath(QString::number(drag - 2))).removeRecursively();
    const QString folder = root_->filePath(QString::number(drag));
    if (!QDir().mkdir(folder)) return {};
    OutputFolder files(std::filesystem::path(folder.toStdU16String()));
    const Placement placed = files.Place(
        name.toStdString(), std::span(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
        Placing::Number);
    if (!placed.failure.empty()) return {};
    return folder + '/' + QString::fromStdString(placed.name);
}
