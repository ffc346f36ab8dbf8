// qrbmp-launch.exe, what the Start-menu entry starts. qrbmp writes every
// picture to C:\temp\test.bmp and, when that folder is missing, ends at once
// with a message on standard output, which nobody sees when the program was
// started from the menu. This makes the folder first, then runs the
// qrbmp.exe beside it with the same arguments and ends with its exit status.
// When the folder cannot be made the program still starts, and its own stop
// says why.
#include <windows.h>

#include <string>

#include "OutputFile.h"

namespace {

// The folder of the output file, in Windows' spelling.
std::wstring OutputFolder() {
    const std::string path = kOutputPath;
    std::wstring folder(path.begin(), path.begin() + path.rfind('/'));
    for (wchar_t& c : folder) {
        if (c == L'/') c = L'\\';
    }
    return folder;
}

// The command line after its first word, this program's name, read as
// Windows' own parser reads it: up to the closing quote when it starts with
// one, else up to the first space or tab.
const wchar_t* Arguments(const wchar_t* line) {
    if (*line == L'"') {
        ++line;
        while (*line != L'\0' && *line != L'"') ++line;
        if (*line == L'"') ++line;
    } else {
        while (*line != L'\0' && *line != L' ' && *line != L'\t') ++line;
    }
    while (*line == L' ' || *line == L'\t') ++line;
    return line;
}

// The folder this program is in, with its trailing backslash.
std::wstring OwnFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.rfind(L'\\') + 1);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Fails, harmlessly, when the folder is there.
    CreateDirectoryW(OutputFolder().c_str(), nullptr);

    const std::wstring program = OwnFolder() + L"qrbmp.exe";
    std::wstring line = L"\"" + program + L"\"";
    if (const wchar_t* const arguments = Arguments(GetCommandLineW()); *arguments != L'\0') {
        line += L' ';
        line += arguments;
    }
    // The program shows its window as this one was asked to (a shortcut's
    // "Run: Minimized") and writes to the same standard handles.
    STARTUPINFOW startup{};
    GetStartupInfoW(&startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return -1;
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = static_cast<DWORD>(-1);
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
