/*
 * Sets the Application object's title, version and icon file.
 */
#include "Program.h"

#include "Forms.h"

void IdentifyProgram() {
    Application->Title = PROGRAM_NAME;
    Application->Version = PROGRAM_VERSION;
    Application->IconFile = ":/icons/qrbmp.png";
}
