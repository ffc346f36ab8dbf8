/*
 * Swaps signal actions for the lifetime of an object, and fills the closed ones among the three
 * standard descriptors. Constructor and destructor walk the same array, so a slot in Saved belongs
 * to its signal by index. OpenClosedStandardStreams has to run before other files are opened,
 * since it leaves a number already taken as it is.
 */
#include "CommandProcess.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <csignal>

namespace {

constexpr std::array kCancelling = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

}  // namespace

struct CancelSignals::Saved {
    std::array<struct sigaction, kCancelling.size()> cancelling{};
    struct sigaction fileSize = {};
};

CancelSignals::CancelSignals(Handler handler, Process process) : saved_(std::make_unique<Saved>()) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a wait for input sees the signal
    for (std::size_t i = 0; i < kCancelling.size(); ++i) {
        // Saved in any case, so that the same is put back.
        sigaction(kCancelling[i], nullptr, &saved_->cancelling[i]);
        if (process == Process::kWindow && kCancelling[i] == SIGPIPE) continue;
        sigaction(kCancelling[i], &action, nullptr);
    }
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &saved_->fileSize);
}

CancelSignals::~CancelSignals() {
    for (std::size_t i = 0; i < kCancelling.size(); ++i) {
        sigaction(kCancelling[i], &saved_->cancelling[i], nullptr);
    }
    sigaction(SIGXFSZ, &saved_->fileSize, nullptr);
}

bool OpenClosedStandardStreams() {
    // Asked first, because after the loop the descriptor is open.
    const bool inputClosed = fcntl(STDIN_FILENO, F_GETFD) < 0;
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) >= 0) continue;
        const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        // open returns the lowest free number, which on the way up from 0 is normally fd itself;
        // closing it then would undo the work.
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
    return inputClosed;
}
