#include "DragFiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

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
    if (!root_->isValid()) return {};
    const int drag = ++drags_;
    if (drag > 2) QDir(root_->filePath(QString::number(drag - 2))).removeRecursively();
    const QString folder = root_->filePath(QString::number(drag));
    if (!QDir().mkdir(folder)) return {};
    OutputFolder files(QFile::encodeName(folder).toStdString());
    const Placement placed = files.Place(
        QFile::encodeName(name).toStdString(),
        std::span(reinterpret_cast<const char*>(bytes.data()), bytes.size()), Placing::Number);
    if (!placed.failure.empty()) return {};
    return folder + '/' + QFile::decodeName(placed.name.c_str());
}
