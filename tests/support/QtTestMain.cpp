// Test entry for everything that needs widgets: runs headless unless told
// otherwise, with the application object set up as the program has it (built
// with QRBMP_TEST_PROGRAM, also named as the program names it).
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
    NameProgram();
#endif
    Application->Initialize();
    return RUN_ALL_TESTS();
}
