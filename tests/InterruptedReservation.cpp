/*
 * Defines the reservation calls in the test program itself, so the dynamic linker finds these
 * before the C library's. One shared counter decides each outcome: above zero, a call uses one up
 * and fails with EINTR; at zero, it is handed on to the next definition.
 */
#include "InterruptedReservation.h"

#include <dlfcn.h>
#include <sys/types.h>

#include <cerrno>

namespace {

int interruptsLeft = 0;

bool TakeInterrupt() {
    if (interruptsLeft == 0) return false;
    --interruptsLeft;
    return true;
}

template <typename Function>
Function Next(const char* name) {
    // RTLD_NEXT looks past this object; an ordinary lookup could find the function above again and
    // recurse without end.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

void InterruptNextReservations(int count) { interruptsLeft = count; }

int ReservationInterruptsLeft() { return interruptsLeft; }

// These stand in front of the C library's own, which they call when not interrupting.
extern "C" {

int fallocate(int fd, int mode, off_t offset, off_t length) {
    using Function = int (*)(int, int, off_t, off_t);
    static const auto next = Next<Function>("fallocate");
    if (!TakeInterrupt()) return next(fd, mode, offset, length);
    errno = EINTR;
    return -1;
}

int fallocate64(int fd, int mode, off_t offset, off_t length) {
    using Function = int (*)(int, int, off_t, off_t);
    static const auto next = Next<Function>("fallocate64");
    if (!TakeInterrupt()) return next(fd, mode, offset, length);
    errno = EINTR;
    return -1;
}

int posix_fallocate(int fd, off_t offset, off_t length) {
    using Function = int (*)(int, off_t, off_t);
    static const auto next = Next<Function>("posix_fallocate");
    // posix_fallocate returns the error number itself, where fallocate returns -1 and sets errno.
    return TakeInterrupt() ? EINTR : next(fd, offset, length);
}

int posix_fallocate64(int fd, off_t offset, off_t length) {
    using Function = int (*)(int, off_t, off_t);
    static const auto next = Next<Function>("posix_fallocate64");
    return TakeInterrupt() ? EINTR : next(fd, offset, length);
}

}  // extern "C"
