// The output file on Windows: the path as it stands, opened exclusively
// through the Win32 API.
#include <windows.h>

#include <algorithm>
#include <numeric>
#include <utility>

#include "OutputFile.h"
#include "Stop.h"

std::string NativePath(const std::string& path) { return path; }

namespace {

// `text` (UTF-8) as the wide string the Win32 API takes; empty when it is
// not UTF-8.
std::wstring Widened(const std::string& text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int wide =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (wide <= 0) return {};
    std::wstring out(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, out.data(), wide);
    return out;
}

// An open file handle, closed when it goes out of scope.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    FileHandle(FileHandle&& other) noexcept
        : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    FileHandle& operator=(FileHandle&&) = delete;
    ~FileHandle() {
        if (valid()) CloseHandle(handle_);
    }

    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    // Closes now; false when closing reports an error.
    bool Close() { return CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0; }

private:
    HANDLE handle_;
};

// Opens the file for writing, created when missing but not yet truncated,
// shared with nobody: while it is open, every other open fails, and an open
// while another process has it fails here.
FileHandle OpenExclusive(const std::string& path) {
    const std::wstring wide = Widened(path);
    if (wide.empty()) return FileHandle(INVALID_HANDLE_VALUE);
    return FileHandle(CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Writes the pieces back to back at the file's position.
bool WriteAll(HANDLE file, std::span<const std::span<const std::uint8_t>> pieces) {
    for (auto piece : pieces) {
        while (!piece.empty()) {
            constexpr std::size_t kMostAtOnce = 1 << 30;
            const auto chunk = static_cast<DWORD>(std::min(piece.size(), kMostAtOnce));
            DWORD written = 0;
            if (!WriteFile(file, piece.data(), chunk, &written, nullptr) || written == 0) {
                return false;
            }
            piece = piece.subspan(written);
        }
    }
    return true;
}

bool SetSize(HANDLE file, LONGLONG size) {
    LARGE_INTEGER end{};
    end.QuadPart = size;
    return SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}

// Writes a zero byte into each 4 KiB block from `from` up to `to`, which
// makes the file system take those blocks.
bool TouchBlocks(HANDLE file, LONGLONG from, LONGLONG to) {
    constexpr LONGLONG kBlockBytes = 4096;
    const char zero = 0;
    for (LONGLONG at = from; at < to; at = (at / kBlockBytes + 1) * kBlockBytes) {
        LARGE_INTEGER position{};
        position.QuadPart = at;
        DWORD written = 0;
        if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN) ||
            !WriteFile(file, &zero, 1, &written, nullptr) || written != 1) {
            return false;
        }
    }
    return true;
}

// Reserves room for `size` bytes in a file of `oldSize` bytes, so that a full
// disk shows before the first byte of the old file changes. Where the system
// cannot allocate without writing (Wine has no FileAllocationInfo), a zero is
// written into each new block past the old end instead.
bool Reserve(HANDLE file, LONGLONG oldSize, LONGLONG size) {
    if (size <= oldSize) return true;
    FILE_ALLOCATION_INFO room{};
    room.AllocationSize.QuadPart = size;
    if (SetFileInformationByHandle(file, FileAllocationInfo, &room, sizeof room)) return true;
    const DWORD error = GetLastError();
    if (error != ERROR_CALL_NOT_IMPLEMENTED && error != ERROR_INVALID_PARAMETER &&
        error != ERROR_NOT_SUPPORTED) {
        return false;
    }
    return TouchBlocks(file, oldSize, size);
}

// Overwrites the file, `oldSize` bytes long, from offset 0 with the pieces,
// `size` bytes in all, and cuts it to that size. No byte changes before the
// room is there; a failure after the file grew cuts it back to its old size.
bool Rewrite(HANDLE file, LONGLONG oldSize, LONGLONG size,
             std::span<const std::span<const std::uint8_t>> pieces) {
    LARGE_INTEGER start{};
    const bool written = Reserve(file, oldSize, size) &&
                         SetFilePointerEx(file, start, nullptr, FILE_BEGIN) &&
                         WriteAll(file, pieces) && (oldSize <= size || SetSize(file, size));
    if (!written && size > oldSize) SetSize(file, oldSize);
    return written;
}

}  // namespace

void WriteWholeFile(const std::string& path,
                    std::span<const std::span<const std::uint8_t>> pieces) {
    FileHandle file = OpenExclusive(path);
    if (!file.valid()) StopProcess(stop_message::kUnableToOpenFile);

    const auto size = static_cast<LONGLONG>(
        std::accumulate(pieces.begin(), pieces.end(), std::size_t{0},
                        [](std::size_t total, std::span<const std::uint8_t> piece) {
                            return total + piece.size();
                        }));
    bool written = false;
    if (GetFileType(file.get()) == FILE_TYPE_DISK) {
        LARGE_INTEGER oldSize{};
        written = GetFileSizeEx(file.get(), &oldSize) &&
                  Rewrite(file.get(), oldSize.QuadPart, size, pieces);
    } else {  // a pipe or a device takes the bytes as they come
        written = WriteAll(file.get(), pieces);
    }
    const bool closed = file.Close();
    if (!written || !closed) StopProcess(stop_message::kUnableToWriteFile);
}
