// The temporary files of the file placement that have a name, and the
// handlers that remove them when a signal ends the program. Async-signal
// safe: a slot is taken before its file is made, and given back once the
// file has gone or has its own name.
#pragma once

#include <array>
#include <cstddef>

constexpr std::size_t kTemporaryNameBytes = 40;

struct PendingTemporary;

// Makes SIGINT, SIGTERM, SIGHUP and SIGPIPE, where they would end the
// program, remove the pending temporary files first; handlers the program
// set itself are left alone. Once, for good: the handler ends the program
// as the default would.
void RemoveTemporariesOnEndingSignals();

// Takes a slot for the hidden name `name` in `folder`, before the file is
// made: from then on the handler removes it. Waits while all are taken.
PendingTemporary* Pend(int folder, const std::array<char, kTemporaryNameBytes>& name);

// Gives the slot back, once its file has gone or has its own name.
void Unpend(PendingTemporary*& slot);
