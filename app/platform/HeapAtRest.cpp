#include "HeapAtRest.h"

#include <malloc.h>

#include <chrono>

namespace {

// Freed blocks up to this size stay in the heap: a few of the largest pictures.
constexpr int kKeptBlockBytes = 32 << 20;
constexpr std::chrono::milliseconds kRest{1000};

}  // namespace

THeapAtRest::THeapAtRest(QObject* Owner) : QObject(Owner) {
    mallopt(M_MMAP_THRESHOLD, kKeptBlockBytes);
    mallopt(M_TRIM_THRESHOLD, kKeptBlockBytes);
    rest_.setSingleShot(true);
    rest_.setInterval(kRest);
    connect(&rest_, &QTimer::timeout, [] { malloc_trim(0); });
}

void THeapAtRest::PictureMade() { rest_.start(); }
