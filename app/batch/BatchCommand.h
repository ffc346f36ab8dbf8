// The program's command line, a second face beside the window:
//
//   qrbmp --batch FILE --output DIR [--format bmp|png|svg] [--size 1..10]
//         [--quiet-zone] [--replace] [--jobs N]
//   qrbmp --help | --version
//
// It runs without a window and without a display. Exit status: 0 when every
// row was made, 1 when some were skipped, 2 for bad arguments, a list that
// cannot be read or a folder that cannot be made or written; 128 + the
// signal when SIGINT, SIGTERM, SIGHUP or SIGPIPE cancelled the run.
#pragma once

// Whether the program was started as the command line: its first argument is
// --batch, --help or --version (alone or with "=..."). Started any other
// way, it is the window.
bool IsCommandLine(int argc, char** argv);

// Runs the command line; the process's exit status.
int RunCommandLine(int argc, char** argv);
