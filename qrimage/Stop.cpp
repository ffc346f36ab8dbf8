/*
 * Prints through stdio, then leaves by exit, which flushes the text.
 */
#include "Stop.h"

#include <cstdio>
#include <cstdlib>

void StopProcess(const char* message) {
    std::printf("%s", message);
    std::exit(-1);
}
