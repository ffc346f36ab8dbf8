// What the program tells the desktop about itself: its name, which is also
// its command's and its desktop entry's; its version, the counterpart of the
// Windows program's version record; and the icon of its window.
#pragma once

// Gives them to the application object; call before Application->Initialize.
void IdentifyProgram();
