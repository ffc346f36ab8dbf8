// Test entry for everything that needs widgets: runs headless unless told
// otherwise, with the application object set up as the program has it (built
// with QRBMP_TEST_PROGRAM, also identified as the program identifies itself).
#include <gtest/gtest.h>

#include <QtGlobal>

#include "Forms.h"
#if QRBMP_TEST_PROGRAM
#include "Program.h"
#endif

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
#if QRBMP_TEST_PROGRAM
    IdentifyProgram();
#endif
    Application->Initialize();
    return RUN_ALL_TESTS();
}
