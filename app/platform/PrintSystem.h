// What the print system answered to the job just handed to it.
#pragma once

#include <string>

// Why the print system refused the last job this thread handed to it (a
// queue that rejects jobs, or one deleted meanwhile), in its own words with
// the status they go with; empty when it took the job, or when no job went
// to it. Qt hands jobs to CUPS on the calling thread and drops the answer;
// CUPS keeps the last answer per thread. CUPS's library is not linked: it is
// asked only when Qt's print plugin has loaded it, which a job to a printer
// does, so that starting the program loads none of it.
//
// Windows: there is no CUPS; jobs go to the system's spooler, which Qt
// reports itself, and the answer is always empty.
std::string RefusedPrintJob();
