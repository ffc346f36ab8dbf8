// What the Windows tests need of the Win32 API, behind types of their own:
// <windows.h> and the BMP records of Bmp.h cannot meet in one unit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// A file opened by this process as another program would hold it.
class HeldFile {
public:
    enum class Sharing { kNothing, kReads, kEverything };
    // Opens `path` (created when missing) for writing, or for reading only.
    HeldFile(const std::string& path, bool forWriting, Sharing sharing);
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    ~HeldFile();

    bool held() const;

private:
    void* handle_;
};

// A file mapped into this process's memory for reading, its handle closed:
// the view keeps the system from cutting the file short.
class MappedFile {
public:
    explicit MappedFile(const std::string& path);
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    bool mapped() const;

private:
    void* mapping_ = nullptr;
    const void* view_ = nullptr;
};

struct ChildOutcome {
    std::string output;  // standard output, whole
    std::uint32_t status = 0;
};

// Runs this same program with the command-line `arguments` and waits for it.
ChildOutcome RunSelf(const std::string& arguments);

// Makes the folder `path` when it is missing.
void MakeFolder(const std::string& path);

// A named pipe (\\.\pipe\NAME) served by a thread of this process, which
// waits for one writer and reads at most `limit` bytes of it, 4 KiB at a
// time, then lets go of the pipe; with a limit of 0 it never reads and keeps
// the pipe until it is destroyed.
class PipeReader {
public:
    PipeReader(const std::string& path, std::size_t limit);
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;
    ~PipeReader();

    bool serving() const;
    // What was read, once the reading has ended (waits for it).
    std::string Received();

private:
    struct State;
    std::unique_ptr<State> state_;
};
