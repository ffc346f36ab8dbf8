// Interrupted reservations on demand: while armed, the C library's calls that
// reserve file space (fallocate, posix_fallocate and their 64-bit names) fail
// with EINTR, as when a signal arrives during the call, before any room is
// reserved; then they reserve as usual.
#pragma once

// The next `count` reservations fail with EINTR.
void InterruptNextReservations(int count);

// How many of those have not been made yet.
int ReservationInterruptsLeft();
