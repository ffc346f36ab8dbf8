// What the program tells the desktop about itself: its name, which is also
// its command's and its desktop entry's, and its version, the counterpart of
// the Windows program's version record.
#pragma once

// Gives both to the application object; call before Application->Initialize.
void NameProgram();
