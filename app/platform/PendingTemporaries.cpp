#include "PendingTemporaries.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>

constexpr int kFreeSlot = -1, kTakenSlot = -2;

// The slots, one per temporary file with a name at a time, for the signal
// handler to find: many threads may place files at once.
struct PendingTemporary {
    std::atomic<int> folder{kFreeSlot};  // its folder's descriptor, or kTakenSlot while set
    std::array<char, kTemporaryNameBytes> name{};
};

namespace {

std::array<PendingTemporary, 256> pending;

constexpr std::array kEndingSignals = {SIGTERM, SIGINT, SIGHUP, SIGPIPE};

extern "C" void RemoveTemporariesAndEnd(int signal) {
    for (PendingTemporary& slot : pending) {
        const int folder = slot.folder.load(std::memory_order_acquire);
        if (folder >= 0) unlinkat(folder, slot.name.data(), 0);
    }
    ::signal(signal, SIG_DFL);
    raise(signal);  // delivered when the handler returns, to end the program as it would have
}

}  // namespace

void RemoveTemporariesOnEndingSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int signal : kEndingSignals) {
            struct sigaction previous = {};
            sigaction(signal, nullptr, &previous);
            if (previous.sa_handler != SIG_DFL || (previous.sa_flags & SA_SIGINFO) != 0) continue;
            struct sigaction handler = {};
            handler.sa_handler = RemoveTemporariesAndEnd;
            sigemptyset(&handler.sa_mask);
            for (const int other : kEndingSignals) sigaddset(&handler.sa_mask, other);
            sigaction(signal, &handler, nullptr);
        }
    });
}

PendingTemporary* Pend(int folder, const std::array<char, kTemporaryNameBytes>& name) {
    for (;;) {
        for (PendingTemporary& slot : pending) {
            int free = kFreeSlot;
            if (slot.folder.compare_exchange_strong(free, kTakenSlot)) {
                slot.name = name;
                slot.folder.store(folder, std::memory_order_release);
                return &slot;
            }
        }
        std::this_thread::yield();
    }
}

void Unpend(PendingTemporary*& slot) {
    if (slot != nullptr) slot->folder.store(kFreeSlot, std::memory_order_release);
    slot = nullptr;
}
