// Putting a file the program writes on a user's behalf in place: never lost
// half written, never written through a link, never a device or a pipe
// turned into a plain file, and never taken over by another user on the way.
// Every such file goes through here: a file saved or printed to a path
// (ReplaceFile), and files made by the many into one folder (OutputFolder).
// No widgets: the caller shows the reason.
//
// Each file is first written whole to a temporary file in its folder, which
// nobody else can take: one without a name where the file system allows
// (O_TMPFILE), else one made new (O_EXCL, O_NOFOLLOW) under a hidden name
// nobody can guess, ".qrbmp-XXXXXXXXXXXX.part". Only then is it given its
// name, relative to the folder's descriptor, so a folder replaced by a link
// after it was opened changes nothing. The temporary file is removed on every
// failure, and when SIGINT, SIGTERM, SIGHUP or SIGPIPE ends the program while
// it exists (the handlers go in only where a signal would end the program;
// the program's own handlers are left alone, and a program that cancels on a
// signal removes it through the failure it makes).
//
// A name is placed in one of three ways:
// - Placing::Replace puts the file in place of a regular file of that name,
//   or makes it when there is none. The new file keeps the old one's mode,
//   group, owner (where the user may give it), access control list and
//   extended attributes; what cannot be kept is dropped, and the file is
//   still placed. It is flushed to disk before it takes the name, so a failure
//   or a crash leaves the old file byte for byte. Another hard link to the old
//   file keeps the old bytes. A name held by a link (dangling or not) or by
//   anything but a regular file is refused, with the reason.
// - Placing::Number never replaces anything: when the name is held, by
//   anything at all (a file, a link of any kind, a folder), the file gets the
//   first free numbered name, "label-2.bmp", "label-3.bmp", ..., taken
//   atomically (renameat2 RENAME_NOREPLACE, or linkat), so that two programs
//   placing one name at once both keep their file. Not flushed to disk one
//   by one: OutputFolder::Sync does it for all at once.
// - Placing::Exact is Placing::Number without the numbering: when anything
//   holds the name, nothing is placed and the placement is refused, for a
//   caller that chooses the next name itself.
// A new file gets the mode a new file gets (0666 less the umask).
//
// Windows: the folder is held by its path, not opened, so a folder replaced
// (by a junction) while files are placed is followed. Placing::Replace writes
// a temporary file beside the target and moves it over the target once whole
// (QSaveFile); the old file's attributes and access list are not copied.
// Placing::Number writes a temporary file beside the target and moves it to
// the first free numbered name without replacing (MoveFileEx). Links are not
// looked at (creating them needs a privilege there), and there are no ending
// signals to clean up after.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>

// Why a placement failed, in the system's words ("No space left on device",
// "File name too long", ...), UTF-8; empty when it succeeded.
using ReplaceFailure = std::string;

enum class Placing { Replace, Number, Exact };

// What became of one file.
struct Placement {
    std::string name;        // the name it was given in the folder; empty when it failed
    ReplaceFailure failure;  // why it was not placed; empty when it was
    // The name is held by a link or by something other than a regular file,
    // so Placing::Replace refused it (Placing::Number would have numbered it);
    // or, for Placing::Exact, anything holds it.
    bool refused = false;
};

// A folder opened once, into which files are placed by name. A path is a
// std::filesystem::path, so UTF-16 on Windows, never the ANSI code page; a
// name is UTF-8, which is what QFile::encodeName gives on Linux. Place may be
// called from several threads at once.
class OutputFolder {
public:
    // Opens the folder at `path`, following the links on the way as the
    // kernel's fs.protected_symlinks rule does, for every folder of the path:
    // in a sticky folder that anyone may write (/tmp), a link is followed only
    // when it belongs to the user or to the folder's owner; another's is
    // refused. Failure() says why it could not be opened.
    explicit OutputFolder(const std::filesystem::path& path);
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // Why the folder could not be opened; empty when it is open.
    const ReplaceFailure& Failure() const { return failure_; }

    // Places `pieces`, one after the other, as the file `name` (a name, not a
    // path) in the folder, as `how` says (see the top of this file).
    Placement Place(const std::string& name, std::span<const std::span<const std::uint8_t>> pieces,
                    Placing how);
    Placement Place(const std::string& name, std::span<const char> bytes, Placing how) {
        const std::span<const std::uint8_t> piece(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        return Place(name, std::span(&piece, 1), how);
    }

    // Puts every file placed so far on disk; why not, when it fails.
    ReplaceFailure Sync() const;

    // Removes the hidden temporaries that a run of this user which is gone
    // (killed with SIGKILL, say) left in the folder: regular files of this
    // user named as Place names them, with the number of a process that no
    // longer runs. Another user's files, links and a running process's files
    // stay. Returns how many went. Windows: none is removed.
    std::size_t RemoveLeftovers() const;

private:
    friend ReplaceFailure ReplaceFile(const std::filesystem::path& path,
                                      std::span<const char> bytes);
    OutputFolder(int descriptor, ReplaceFailure failure);

    int descriptor_ = -1;
    ReplaceFailure failure_;
    std::filesystem::path path_;  // Windows: the folder
    // The number to try first for a name already numbered, per name: so
    // that thousands of files of one name do not each try every number.
    std::mutex numbersMutex_;
    std::unordered_map<std::string, unsigned> lastNumber_;
};

// Makes SIGINT, SIGTERM, SIGHUP and SIGPIPE remove every placement's
// temporary files before they end the program, as the first placement does
// itself: for a caller that sets handlers of its own for a while and puts
// the ones before back afterwards. Windows: there is nothing to do.
void CleanUpPlacementsOnEndingSignals();

// Replaces the regular file at `path`, or makes it when there is none, with
// `bytes`, as Placing::Replace does. The links on the way, the last name's
// included, are followed under the protected-symlinks rule of OutputFolder;
// what is at the end must be a regular file or nothing.
ReplaceFailure ReplaceFile(const std::filesystem::path& path, std::span<const char> bytes);
