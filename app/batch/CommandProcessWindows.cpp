/*
 * Keeps the handlers that std::signal returns when it replaces them, and gives them back in the
 * destructor; the process argument changes nothing here.
 */
#include "CommandProcess.h"

#include <csignal>

struct CancelSignals::Saved {
    Handler interrupt = SIG_DFL;
    Handler terminate = SIG_DFL;
};

CancelSignals::CancelSignals(Handler handler, Process /*process*/)
    : saved_(std::make_unique<Saved>()) {
    saved_->interrupt = std::signal(SIGINT, handler);
    saved_->terminate = std::signal(SIGTERM, handler);
}

CancelSignals::~CancelSignals() {
    std::signal(SIGINT, saved_->interrupt);
    std::signal(SIGTERM, saved_->terminate);
}

bool OpenClosedStandardStreams() { return false; }
