/*
 * Runs a command line to its end and returns its exit code before any window setup; otherwise
 * creates Form1 and runs the application, returning 0 even after an exception was shown.
 */
#include "Main.h"
#include "BatchCommand.h"
#include "Forms.h"
#include "Program.h"

int main(int argc, char** argv) {
    if (IsCommandLine(argc, argv)) return RunCommandLine(argc, argv);
    IdentifyProgram();
    Application->LoadFontsAhead = true;
    try {
        Application->Initialize();
        Application->MainFormOnTaskBar = true;
        Application->CreateForm(&Form1);
        Application->Run();
    } catch (const Exception& exception) {
        Application->ShowException(exception);
    } catch (...) {
        try {
            // Gives ShowException an Exception to take when something else was thrown.
            throw Exception("");
        } catch (const Exception& exception) {
            Application->ShowException(exception);
        }
    }
    return 0;
}
