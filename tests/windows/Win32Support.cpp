/*
 * Wraps Win32 handles so that tests can hold or map a file, run their own program as a child, and
 * serve a named pipe. Paths and arguments come in as UTF-8 and go through one conversion to UTF-16
 * before they reach the wide API calls. The file and pipe types acquire in the constructor, report
 * failure through a query instead of throwing, and release in the destructor. The pipe type also
 * owns a thread, whose results may be read only after it is joined.
 */
#include "Win32Support.h"

#include <windows.h>

#include <algorithm>
#include <thread>
#include <utility>

namespace {

std::wstring Wide(const std::string& text) {
    // A zero length makes MultiByteToWideChar fail, so empty text is answered here.
    if (text.empty()) return {};
    // The first call only measures, the second fills. With the length given, no terminator is
    // counted: the two bytes C3 A9 (é) yield a size of 1.
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

}  // namespace

HeldFile::HeldFile(const std::string& path, bool forWriting, Sharing sharing) {
    const DWORD share = sharing == Sharing::kNothing ? 0
                        : sharing == Sharing::kReads
                            ? FILE_SHARE_READ
                            : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // OPEN_ALWAYS leaves the content of an existing file as it is.
    handle_ = CreateFileW(Wide(path).c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ, share,
                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HeldFile::~HeldFile() {
    if (held()) CloseHandle(handle_);
}

bool HeldFile::held() const { return handle_ != INVALID_HANDLE_VALUE; }

MappedFile::MappedFile(const std::string& path) {
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    // Sizes of 0, 0 mean the file's current length; an empty file cannot be mapped, which leaves
    // mapped() false.
    mapping_ = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    CloseHandle(file);
    if (mapping_ != nullptr) view_ = MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0);
}

MappedFile::~MappedFile() {
    if (view_ != nullptr) UnmapViewOfFile(view_);
    if (mapping_ != nullptr) CloseHandle(mapping_);
}

bool MappedFile::mapped() const { return view_ != nullptr; }

ChildOutcome RunSelf(const std::string& arguments) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    // This status stays when the pipe or the child could not be created.
    ChildOutcome outcome{"", 0xDEADu};
    if (!CreatePipe(&read, &write, &inherit, 0)) return outcome;
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    // The quotes keep a program path with spaces as one argument. CreateProcessW may write into
    // the line, so it needs a mutable buffer.
    std::wstring line = L"\"" + std::wstring(self) + L"\" " + Wide(arguments);
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    // While this process keeps a write end open, the loop below would never see the end of the
    // output.
    CloseHandle(write);
    if (started) {
        char buffer[256];
        DWORD got = 0;
        // Drains the pipe before waiting for exit: a child blocked on a full pipe would never end.
        while (ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            outcome.output.append(buffer, got);
        }
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD status = 0;
        GetExitCodeProcess(process.hProcess, &status);
        outcome.status = status;
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    CloseHandle(read);
    return outcome;
}

void MakeFolder(const std::string& path) { CreateDirectoryW(Wide(path).c_str(), nullptr); }

struct PipeReader::State {
    std::wstring path;
    HANDLE pipe = INVALID_HANDLE_VALUE;
    HANDLE stop = nullptr;  // set when the reader is destroyed
    std::string received;
    std::thread reading;
};

PipeReader::PipeReader(const std::string& path, std::size_t limit)
    : state_(std::make_unique<State>()) {
    state_->path = Wide(path);
    state_->pipe = CreateNamedPipeW(state_->path.c_str(), PIPE_ACCESS_INBOUND,
                                    PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 0, 4096,
                                    0, nullptr);
    // Manual reset: once set, the event stays set, even if the thread starts waiting later.
    state_->stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!serving()) return;
    // The thread borrows the State, which outlives it because the destructor joins first.
    state_->reading = std::thread([state = state_.get(), limit] {
        // ERROR_PIPE_CONNECTED means the writer arrived before this call, which counts as
        // connected.
        if (!ConnectNamedPipe(state->pipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) {
            return;
        }
        if (limit == 0) {
            WaitForSingleObject(state->stop, INFINITE);
        } else {
            char buffer[4096];
            DWORD got = 0;
            // Each read is capped by what the limit leaves: 5000 allows at most 4096 bytes, then
            // 904.
            while (state->received.size() < limit &&
                   ReadFile(state->pipe, buffer,
                            static_cast<DWORD>(std::min(sizeof buffer,
                                                        limit - state->received.size())),
                            &got, nullptr) &&
                   got > 0) {
                state->received.append(buffer, got);
            }
        }
        DisconnectNamedPipe(state->pipe);
    });
}

PipeReader::~PipeReader() {
    if (state_->stop != nullptr) SetEvent(state_->stop);
    // A reader still waiting for its writer gets one that writes nothing.
    const HANDLE writer = CreateFileW(state_->path.c_str(), GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    // The handles may be closed only after the join, since the thread still uses them.
    if (state_->reading.joinable()) state_->reading.join();
    if (serving()) CloseHandle(state_->pipe);
    if (state_->stop != nullptr) CloseHandle(state_->stop);
}

bool PipeReader::serving() const { return state_->pipe != INVALID_HANDLE_VALUE; }

// Joining makes the unlocked string readable here. With a limit of 0 and a connected writer, it
// would block, as only the destructor sets the stop event.
std::string PipeReader::Received() {
    if (state_->reading.joinable()) state_->reading.join();
    return state_->received;
}
