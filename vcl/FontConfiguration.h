// The system's font configuration, loaded ahead: Qt loads it at the first
// font it looks up, and it takes longer to load than the window system's
// connection takes to make, so it loads beside that, on a thread of its own.
// Where fonts need no such configuration (Windows), nothing is done.
#pragma once

#include <thread>

// Starts loading the configuration; it is ready once the returned thread has
// been joined (an empty thread when there is nothing to load, or no thread to
// be had, in which case Qt loads it as always).
//
// The loading reads the environment and parses numbers in the locale's
// format while the Qt application object is made, which sets the locale from
// the environment and takes the startup notification's variables out of the
// environment. So the locale is set from the environment first, here (the
// application object then sets it to what it already is), and those
// variables are moved to the end of the environment, where taking them out
// moves no other entry under a reader's feet. Nothing else may change the
// locale or the environment until the thread is joined.
std::jthread LoadFontConfigurationAhead();

// The variables the window systems' connections take out of the environment
// as they are made: the X11 and Wayland startup notifications'.
inline constexpr const char* kStartupVariables[] = {"DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"};
