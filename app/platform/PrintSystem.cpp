#include "PrintSystem.h"

#include <dlfcn.h>

#include <string>

namespace {

// CUPS's own values (cups/ipp.h), which its ABI keeps.
constexpr int kIppBadRequest = 0x0400;

// The three calls of libcups the answer needs, taken from the copy already
// loaded into the process; all null when none is.
struct Cups {
    int (*lastError)() = nullptr;
    const char* (*lastErrorString)() = nullptr;
    const char* (*errorString)(int) = nullptr;
};

Cups LoadedCups() {
    // RTLD_NOLOAD: only a libcups already in the process (Qt's print plugin
    // loads it with the first job); the handle stays open for good.
    void* const library = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) return {};
    Cups cups;
    cups.lastError = reinterpret_cast<int (*)()>(dlsym(library, "cupsLastError"));
    cups.lastErrorString =
        reinterpret_cast<const char* (*)()>(dlsym(library, "cupsLastErrorString"));
    cups.errorString = reinterpret_cast<const char* (*)(int)>(dlsym(library, "ippErrorString"));
    if (!cups.lastError || !cups.lastErrorString || !cups.errorString) return {};
    return cups;
}

}  // namespace

std::string RefusedPrintJob() {
    const Cups cups = LoadedCups();
    if (cups.lastError == nullptr) return {};
    const int status = cups.lastError();
    if (status < kIppBadRequest) return {};
    // The server's message, with the status it goes with: alone, a message
    // such as "No such file or directory" hides what was missing.
    const char* const message = cups.lastErrorString();
    const char* const name = cups.errorString(status);
    return std::string(message != nullptr ? message : "") + " (" + (name != nullptr ? name : "") +
           ")";
}
