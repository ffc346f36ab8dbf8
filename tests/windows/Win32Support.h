// What the Windows tests need of the Win32 API, behind types of their own:
// <windows.h> and the BMP records of Bmp.h cannot meet in one unit.
#pragma once

#include <cstdint>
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

struct ChildOutcome {
    std::string output;  // standard output, whole
    std::uint32_t status = 0;
};

// Runs this same program with the command-line `arguments` and waits for it.
ChildOutcome RunSelf(const std::string& arguments);

// Makes the folder `path` when it is missing.
void MakeFolder(const std::string& path);
