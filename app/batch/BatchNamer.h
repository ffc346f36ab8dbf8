// The names a run's files get in its folder: from the row's name column,
// else from its text as Save proposes, numbered ("label-2.bmp") past names
// already taken, by this run or by anything in the folder (a link of any
// kind included, never written through).
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <unordered_set>

#include "FileReplacement.h"
#include "Picture.h"

// The file name a row gets before numbering: its name column when that holds
// a usable name (characters that no file name may hold made '-', the
// extension added when missing), else the name Save proposes for its text.
QString BaseFileName(const QString& name, const QString& text, PictureType format);

// `base` numbered: "label.bmp" and 3 make "label-3.bmp"; 1 leaves it as it is.
QString NumberedName(const QString& base, std::uint64_t number);

// Places a run's files in its folder, one name at most once per run. May be
// called from several threads at once; names are numbered in the order of
// the calls.
class BatchNamer {
public:
    // With `replace`, regular files already under a name are replaced (each
    // name once per run); anything else under a name never is: the file is
    // numbered past it.
    BatchNamer(OutputFolder& folder, bool replace);

    // Places `pieces`, one after the other, as `base`, or the first free
    // numbered form of it.
    Placement Place(const QString& base, std::span<const std::span<const std::uint8_t>> pieces);
    // Places `pieces` as `name` when nothing holds it (a link to nothing
    // included), never numbered; refused, with nothing placed, when something
    // does. Not for a run that replaces.
    Placement PlaceExactly(const QString& name,
                           std::span<const std::span<const std::uint8_t>> pieces);
    // The same as Place, never replacing anything, whatever the run was asked.
    Placement PlaceNew(const QString& base, std::span<const char> bytes);

private:
    OutputFolder& folder_;
    bool replace_;
    // Names this run gave, when replacing, by their hash: a list of any
    // length takes little memory, and a rare collision only numbers a name.
    std::mutex claimedMutex_;
    std::unordered_set<std::size_t> claimed_;  // guarded by claimedMutex_
};
