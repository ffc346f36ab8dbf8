// Files made for drags: a drop into a file manager makes a file named like
// the picture, not the output file's test.bmp, and never moves the output
// file away.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <span>

class TDragFiles {
public:
    TDragFiles();
    // Removes every file it made.
    ~TDragFiles();

    // Writes `bytes` as a file called `name` in a folder of its own for this
    // drag, inside a folder only the user may enter: the user's runtime
    // folder (XDG_RUNTIME_DIR, else Qt's stand-in for it). Returns its path;
    // empty when it cannot be written. A folder per drag, so that a drop
    // still being copied keeps its file while the next drag makes another;
    // each drag removes those of the drags before the last.
    QString Write(const QString& name, std::span<const std::uint8_t> bytes);

private:
    std::unique_ptr<QTemporaryDir> root_;  // made at the first drag
    int drags_ = 0;
};
