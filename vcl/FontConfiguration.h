// The system's font configuration, loaded ahead: Qt loads it at the first
// font it looks up, and it takes longer to load than the window system's
// connection takes to make, so it loads beside that, on a thread of its own.
// Where fonts need no such configuration (Windows), nothing is done.
#pragma once

#include <thread>

// Starts loading the configuration; it is ready once the returned thread has
// been joined (an empty thread when there is nothing to load, or no thread to
// be had, in which case Qt loads it as always). Nothing else may change the
// locale or the environment until then but the locale Qt sets as its
// application object is made, which leaves the number format the loading
// reads as it was.
std::jthread LoadFontConfigurationAhead();
