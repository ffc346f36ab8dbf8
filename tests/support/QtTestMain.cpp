// Test entry for everything that needs widgets: runs headless unless told
// otherwise, with the application object set up as the program has it.
#include <gtest/gtest.h>

#include <QtGlobal>

#include "Forms.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    Application->Initialize();
    return RUN_ALL_TESTS();
}
