#include "Program.h"

#include "Forms.h"

void NameProgram() {
    Application->Title = PROGRAM_NAME;
    Application->Version = PROGRAM_VERSION;
}
