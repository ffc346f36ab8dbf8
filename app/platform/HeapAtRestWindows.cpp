// The heap at rest on Windows: its own heap keeps freed blocks for reuse, and
// gives back what it holds unused once no picture has come for a second.
#include <malloc.h>

#include <chrono>

#include "HeapAtRest.h"

namespace {

constexpr std::chrono::milliseconds kRest{1000};

}  // namespace

THeapAtRest::THeapAtRest(QObject* Owner) : QObject(Owner) {
    rest_.setSingleShot(true);
    rest_.setInterval(kRest);
    connect(&rest_, &QTimer::timeout, [] { _heapmin(); });
}

void THeapAtRest::PictureMade() { rest_.start(); }
