#include "Events.h"

#include <cstdio>

namespace {

// Constant-initialised: set before any static constructor may run.
TExceptionReporter reporter = nullptr;

void Report(const Exception& E) {
    if (reporter != nullptr) {
        reporter(E);
    } else {
        std::fprintf(stderr, "%s\n", E.Message().c_str());
    }
}

}  // namespace

void SetExceptionReporter(TExceptionReporter newReporter) noexcept { reporter = newReporter; }

void HandleCurrentException() noexcept {
    try {
        try {
            throw;
        } catch (const Exception& e) {
            Report(e);
        } catch (const std::exception& e) {
            Report(Exception(e.what()));
        } catch (...) {
            Report(Exception(""));
        }
    } catch (...) {
        // Reporting itself failed; nothing more can be shown.
    }
}
