// For a test that cannot make its fault happen here (a missing tool, no loop
// device, a kernel without the file system): it skips with the reason, except
// under CI, where a skip would prove nothing and nobody reads it: there it
// fails.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

// True when the CI variable is set to anything but "", "0" or "false", as CI
// services set it (CI=true).
inline bool UnderCi() {
    const char* const ci = std::getenv("CI");
    if (ci == nullptr) return false;
    const std::string_view value(ci);
    return !value.empty() && value != "0" && value != "false";
}

// Ends the test: a failure under CI, a skip elsewhere, saying `why`.
#define CANNOT_RUN_HERE(why)                                                          \
    do {                                                                              \
        if (UnderCi()) FAIL() << "cannot run (CI is set, so not skipped): " << (why); \
        GTEST_SKIP() << (why);                                                        \
    } while (false)
