// The rows of a run on their way: read in list order, made by whichever
// worker thread is free, taken back in list order. At most a bounded number
// of rows are in flight, so that a list of any length takes the same memory.
#pragma once

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BatchRow.h"

// A row on its way: read, then made by a worker, then named.
struct BatchSlot {
    BatchRow row;
    std::string bytes;       // the text in the locale's character set
    QByteArray file;         // the picture's file, not yet placed
    bool needsWork = false;  // for a worker; else done as read
    bool done = false;       // guarded by the workers' mutex
    bool dropped = false;    // cancelled before a worker took it
};

class BatchWorkers {
public:
    using Make = std::function<void(BatchSlot&)>;

    // Starts `threads` workers calling `make` on each slot that needs work;
    // once `cancelled` is set, slots not yet taken are dropped.
    BatchWorkers(unsigned threads, std::size_t maxInFlight, Make make,
                 const std::atomic<bool>& cancelled);
    // Joins the workers.
    ~BatchWorkers();

    // Queues `slot` behind those in flight, waiting while they are as many
    // as allowed; false, dropping it, once cancelled or stopped.
    bool Add(std::unique_ptr<BatchSlot> slot);
    // No more slots come.
    void EndOfList();

    // The first slot in flight once it is done; none when the list ended
    // and every slot was taken. Stays first until Release.
    BatchSlot* NextDone();
    void Release();

    // Stops taking slots and joins the workers; also what the destructor does.
    void Stop();

private:
    void Work();

    static constexpr std::size_t kMaxHeldBytes = std::size_t{64} << 20;

    const std::size_t maxInFlight_;
    const Make make_;
    const std::atomic<bool>& cancelled_;
    std::mutex mutex_;
    std::condition_variable workReady_;                // for the workers
    std::condition_variable slotDone_;                 // for NextDone
    std::condition_variable roomFree_;                 // for Add
    std::deque<std::unique_ptr<BatchSlot>> inFlight_;  // guarded by mutex_
    std::deque<BatchSlot*> work_;                      // guarded by mutex_
    std::size_t heldBytes_ = 0;                        // guarded by mutex_
    bool listEnded_ = false;                           // guarded by mutex_
    bool stopped_ = false;                             // guarded by mutex_
    std::vector<std::jthread> threads_;
};
