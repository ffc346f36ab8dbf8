#include "FontConfiguration.h"

#include <fontconfig/fontconfig.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <system_error>

extern char** environ;

namespace {

bool IsStartupVariable(const char* entry) {
    return std::ranges::any_of(kStartupVariables, [entry](const char* name) {
        const std::size_t length = std::strlen(name);
        return std::strncmp(entry, name, length) == 0 && entry[length] == '=';
    });
}

// unsetenv moves every entry after the one it takes out down one place, so
// that a getenv on another thread could step over one of them; the last
// entry has none after it.
void MoveStartupVariablesToTheEnd() {
    if (environ == nullptr) return;
    char** end = environ;
    while (*end != nullptr) ++end;
    std::stable_partition(environ, end,
                          [](const char* entry) { return !IsStartupVariable(entry); });
}

}  // namespace

std::jthread LoadFontConfigurationAhead() {
    std::setlocale(LC_ALL, "");
    MoveStartupVariablesToTheEnd();
    std::jthread loading;
    try {
        loading = std::jthread([] { FcInit(); });
    } catch (const std::system_error&) {
        return {};
    }
    // A new thread waits beside the one that made it, on the same CPU, until
    // the scheduler next balances its CPUs, most of the time that it would
    // run ahead: kept off this one's CPU, it starts on another at once.
    cpu_set_t others;
    const int here = sched_getcpu();
    if (here >= 0 && sched_getaffinity(0, sizeof others, &others) == 0 && CPU_COUNT(&others) > 1) {
        CPU_CLR(here, &others);
        pthread_setaffinity_np(loading.native_handle(), sizeof others, &others);
    }
    return loading;
}
