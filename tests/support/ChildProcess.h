// Running code in a child process, to watch it end the process.
#pragma once

#include <functional>
#include <string>

struct ChildOutcome {
    std::string standardOutput;
    int exitStatus = -1;  // 0 to 255; -1 when the child did not exit (killed by a signal)
};

// Forks, runs `body` in the child with its standard output captured, and exits
// the child with status 0 if `body` returns. Waits for the child.
ChildOutcome RunInChild(const std::function<void()>& body);
