// The memory the largest pictures took, given back to the system once the
// window rests: observed in the process's resident size, not in the calls.
#include <gtest/gtest.h>

#include <QTest>
#include <fstream>
#include <string>

#include "FormTest.h"
#include "SampleTexts.h"

namespace {

// The resident memory of this process, in bytes.
long long ResidentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) return std::stoll(line.substr(6)) * 1024;
    }
    return 0;
}

using HeapAtRestTest = FormTest;

// The largest picture (9.4 MB, held twice while it is shown) and 20 small
// ones after it leave tens of megabytes in the heap, kept for the next
// pictures while the user works; a second after the last one they go back.
TEST_F(HeapAtRestTest, LargestPicturesMemoryGoesBackAtRest) {
    Show();
    for (const int itemIndex : {9, 8, 9}) {
        Generate(QString::fromStdString(kLargestText), itemIndex);
    }
    // Measured while the largest picture is shown: whenever the rest comes,
    // what it gives back shows against this.
    const long long working = ResidentBytes();
    for (int i = 0; i < 20; ++i) Generate(QString::fromStdString(kWebAddress), 7);
    constexpr long long kGivenBack = 15 << 20;  // of the about 28 MB the largest pictures took
    const bool rested = QTest::qWaitFor([&] { return ResidentBytes() < working - kGivenBack; }, 5000);
    EXPECT_TRUE(rested) << "resident " << (working >> 20) << " MiB while working, "
                        << (ResidentBytes() >> 20) << " MiB at rest";
    EXPECT_EQ(Written().text, kWebAddress) << "resting changes no picture";
}

}  // namespace
