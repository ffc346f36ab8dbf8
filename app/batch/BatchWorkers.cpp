#include "BatchWorkers.h"

#include <chrono>

namespace {

// How often a wait looks at the cancel flag, which a signal handler sets
// without waking anyone.
constexpr auto kCancelPoll = std::chrono::milliseconds(50);

}  // namespace

BatchWorkers::BatchWorkers(unsigned threads, std::size_t maxInFlight, Make make,
                           const std::atomic<bool>& cancelled)
    : maxInFlight_(maxInFlight), make_(std::move(make)), cancelled_(cancelled) {
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

BatchWorkers::~BatchWorkers() { Stop(); }

void BatchWorkers::Work() {
    for (;;) {
        BatchSlot* slot = nullptr;
        {
            std::unique_lock lock(mutex_);
            workReady_.wait(lock, [&] { return stopped_ || !work_.empty(); });
            if (work_.empty()) return;
            slot = work_.front();
            work_.pop_front();
        }
        if (cancelled_.load()) {
            slot->dropped = true;
        } else {
            make_(*slot);
        }
        bool first = false;
        {
            std::lock_guard lock(mutex_);
            slot->done = true;
            first = inFlight_.front().get() == slot;
        }
        turn_.notify_all();
        // Rows are taken back in list order: only the first one done is
        // worth waking for.
        if (first) slotDone_.notify_one();
    }
}

bool BatchWorkers::Add(std::unique_ptr<BatchSlot> slot) {
    const bool needsWork = slot->needsWork;
    {
        std::unique_lock lock(mutex_);
        if (inFlight_.size() >= maxInFlight_) {
            while (inFlight_.size() > maxInFlight_ / 2 && !stopped_ && !cancelled_.load()) {
                roomFree_.wait_for(lock, kCancelPoll);
            }
        }
        if (stopped_ || cancelled_.load()) return false;
        if (slot->needsWork) {
            work_.push_back(slot.get());
        } else {
            slot->done = true;
        }
        inFlight_.push_back(std::move(slot));
    }
    if (needsWork) {
        workReady_.notify_one();
    } else {
        slotDone_.notify_one();
    }
    return true;
}

void BatchWorkers::EndOfList() {
    {
        std::lock_guard lock(mutex_);
        listEnded_ = true;
    }
    slotDone_.notify_one();
}

BatchSlot* BatchWorkers::NextDone() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!inFlight_.empty() && inFlight_.front()->done) return inFlight_.front().get();
        if (inFlight_.empty() && listEnded_) return nullptr;
        slotDone_.wait_for(lock, kCancelPoll);
    }
}

void BatchWorkers::Release() {
    std::unique_ptr<BatchSlot> released;  // freed outside the lock
    bool refill = false;
    {
        std::lock_guard lock(mutex_);
        released = std::move(inFlight_.front());
        inFlight_.pop_front();
        // The reader waits until half the room is free, and then fills it
        // at once, rather than waking for every row.
        refill = inFlight_.size() == maxInFlight_ / 2;
    }
    if (refill) roomFree_.notify_one();
}

void BatchWorkers::WaitForTurn(const BatchSlot& slot) {
    std::unique_lock lock(mutex_);
    // The rows before it are those in flight ahead of it; a row no longer in
    // flight is placed.
    turn_.wait(lock, [&] {
        if (stopped_) return true;
        for (const std::unique_ptr<BatchSlot>& before : inFlight_) {
            if (before.get() == &slot) return true;
            if (!before->done && before->needsWork && before->base == slot.base) return false;
        }
        return true;
    });
}

void BatchWorkers::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    workReady_.notify_all();
    roomFree_.notify_all();
    turn_.notify_all();
    threads_.clear();  // joins
}
