#include "FontConfiguration.h"

// Windows' fonts come from the system itself, with no configuration to load.
std::jthread LoadFontConfigurationAhead() { return {}; }
