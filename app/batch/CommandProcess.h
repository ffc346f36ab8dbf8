// The process of the command line: the signals that cancel a run, and
// standard streams that may have been closed.
//
// The signals are caught while a CancelSignals lives; the handlers before it
// are put back afterwards.
//
// SIGINT, SIGTERM, SIGHUP (the terminal went away) and SIGPIPE (standard
// output or error is a pipe nobody reads any more) call `handler` with the
// signal's number; SIGXFSZ is ignored, so that a file over the size limit is
// a write that fails ("File too large") rather than the end of the program.
//
// Windows: SIGINT (Ctrl+C) and SIGTERM; the others do not exist there, and
// the standard streams are left as they are.
#pragma once

#include <memory>

class CancelSignals {
public:
    using Handler = void (*)(int);
    // The window's runs leave SIGPIPE alone: a window writes to no pipe
    // whose reader means the end, and ignores it for its own writes.
    enum class Process { kCommandLine, kWindow };

    explicit CancelSignals(Handler handler, Process process = Process::kCommandLine);
    ~CancelSignals();
    CancelSignals(const CancelSignals&) = delete;
    CancelSignals& operator=(const CancelSignals&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

// Opens the null device in place of a closed standard input, output or
// error, so that no file the process opens (Qt's among them) takes their
// number and is read as the list or receives its messages. True when
// standard input was closed: a list to be read from it cannot be.
bool OpenClosedStandardStreams();
