// The names a run's files get in its folder: from the row's name column,
// else from its text as Save proposes, numbered ("label-2.bmp") past names
// already taken, by this run or by what is in the folder.
#pragma once

#include <QHash>
#include <QString>
#include <cstddef>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "Picture.h"

// The file name a row gets before numbering: its name column when that holds
// a usable name (characters that no file name may hold made '-', the
// extension added when missing), else the name Save proposes for its text.
QString BaseFileName(const QString& name, const QString& text, PictureType format);

// Hands out names in a folder, each at most once per run.
class BatchNamer {
public:
    // With `replace`, regular files already under a name are replaced;
    // anything that is not a regular file never is.
    BatchNamer(QString folder, bool replace);

    // Renames `temporary` to `base`, or the first free numbered form of it;
    // the name given, or none with `error` set.
    std::optional<QString> Place(const QString& temporary, const QString& base, QString& error);

private:
    // Bases remembered for their next number; forgotten past this many, to
    // keep memory bounded (numbering then starts again from the name).
    static constexpr std::size_t kMaxRemembered = 100000;

    std::optional<QString> TryPlace(const QString& temporary, const QString& name, QString& error);

    QString folder_;
    bool replace_;
    std::unordered_map<QString, int> next_;
    std::unordered_set<std::size_t> claimed_;  // names this run gave, when replacing
};
