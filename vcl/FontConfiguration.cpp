#include "FontConfiguration.h"

#include <fontconfig/fontconfig.h>
#include <pthread.h>
#include <sched.h>

#include <system_error>

std::jthread LoadFontConfigurationAhead() {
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
