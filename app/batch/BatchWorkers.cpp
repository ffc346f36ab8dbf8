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
        {
            std::lock_guard lock(mutex_);
            *slot->placed = true;
            slot->done = true;
        }
        turn_.notify_all();
        slotDone_.notify_one();
    }
}

bool BatchWorkers::Add(std::unique_ptr<BatchSlot> slot) {
    const bool needsWork = slot->needsWork;
    {
        std::unique_lock lock(mutex_);
        while (inFlight_.size() >= maxInFlight_ && !stopped_ && !cancelled_.load()) {
            roomFree_.wait_for(lock, kCancelPoll);
        }
        if (stopped_ || cancelled_.load()) return false;
        if (slot->needsWork) {
            std::weak_ptr<bool>& last = lastOfName_[slot->base];
            if (const auto before = last.lock(); before && !*before) slot->after = before;
            last = slot->placed;
            if (lastOfName_.size() > 4 * maxInFlight_) {
                std::erase_if(lastOfName_, [](const auto& entry) {
                    const auto flag = entry.second.lock();
                    return !flag || *flag;
                });
            }
            work_.push_back(slot.get());
        } else {
            slot->done = true;
        }
        inFlight_.push_back(std::move(slot));
    }
    if (needsWork) workReady_.notify_one();
    slotDone_.notify_one();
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
    {
        std::lock_guard lock(mutex_);
        inFlight_.pop_front();
    }
    roomFree_.notify_one();
}

void BatchWorkers::WaitForTurn(const BatchSlot& slot) {
    if (!slot.after) return;  // set, or not, before the slot was handed out
    std::unique_lock lock(mutex_);
    turn_.wait(lock, [&] { return stopped_ || !slot.after || *slot.after; });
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
