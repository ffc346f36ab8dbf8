// The rows of a run on their way: read in list order, made (and placed) by
// whichever worker thread is free, taken back in list order. At most a
// bounded number of rows are in flight, so that a list of any length takes
// the same memory. A row that is to be numbered past what holds its name
// waits until the rows before it that ask for the same name are placed
// (WaitForTurn), so that such names are numbered in list order.
#pragma once

#include <QString>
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
    std::string bytes;  // the text in the locale's character set
    QString base;       // the name it asks for, before numbering
    // The name it is the first to ask for in this run, numbered as its place
    // among the rows asking for `base`: tried at once, without waiting for
    // them, when nothing holds it.
    QString own;
    bool needsWork = false;  // for a worker; else done as read
    // Placed, or never will be; guarded by the workers' mutex.
    bool done = false;
    bool dropped = false;  // cancelled before a worker took it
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

    // For `make`: waits until every row before `slot` asking for the same
    // name is placed, or the workers stop.
    void WaitForTurn(const BatchSlot& slot);

    // Stops taking slots and joins the workers; also what the destructor does.
    void Stop();

private:
    void Work();

    const std::size_t maxInFlight_;
    const Make make_;
    const std::atomic<bool>& cancelled_;
    std::mutex mutex_;
    std::condition_variable workReady_;                // for the workers
    std::condition_variable slotDone_;                 // for NextDone
    std::condition_variable roomFree_;                 // for Add
    std::condition_variable turn_;                     // for WaitForTurn
    std::deque<std::unique_ptr<BatchSlot>> inFlight_;  // guarded by mutex_
    std::deque<BatchSlot*> work_;                      // guarded by mutex_
    bool listEnded_ = false;                           // guarded by mutex_
    bool stopped_ = false;                             // guarded by mutex_
    std::vector<std::jthread> threads_;
};
