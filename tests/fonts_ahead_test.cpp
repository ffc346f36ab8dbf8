// The font configuration loaded ahead (TApplication::LoadFontsAhead), as the
// program starts, gives the window exactly the fonts Qt's own loading gives
// it: each control's font resolves the same, and the window draws the same
// pixels, the Hangul of the button's caption included. Each start runs in a
// child of its own, which makes the application object afresh.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QFontInfo>
#include <QImage>
#include <QPixmap>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "FontConfiguration.h"
#include "Forms.h"
#include "Main.h"
#include "Program.h"
#include "TempHome.h"

extern char** environ;

namespace {

// Prints the fonts the window's controls resolve to and a digest of the
// window drawn, as started in `language` with the configuration loaded ahead
// or not.
ChildOutcome StartAndDraw(const char* language, bool ahead) {
    return RunInChild([&] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        unsetenv("LC_ALL");
        setenv("LANG", language, 1);
        IdentifyProgram();
        Application->LoadFontsAhead = ahead;
        Application->Initialize();
        TForm1 form(nullptr);
        form.show();
        for (const QWidget* control :
             {static_cast<QWidget*>(&form), static_cast<QWidget*>(form.Edit1),
              static_cast<QWidget*>(form.ComboBox_PixelSize),
              static_cast<QWidget*>(form.Button1)}) {
            const QFontInfo font(control->font());
            std::printf("%s %d px %s|", font.family().toStdString().c_str(), font.pixelSize(),
                        font.styleName().toStdString().c_str());
        }
        const QImage drawn = form.grab().toImage();
        const QByteArray digest = QCryptographicHash::hash(
            QByteArrayView(drawn.constBits(), drawn.sizeInBytes()), QCryptographicHash::Sha256);
        std::printf("%dx%d %s", drawn.width(), drawn.height(), digest.toHex().constData());
        std::fflush(stdout);
    });
}

using FontsAheadTest = TempHome;

TEST_F(FontsAheadTest, TheWindowResolvesAndDrawsTheSameFonts) {
    for (const char* language : {"C.UTF-8", "en_US.UTF-8", "ko_KR.UTF-8"}) {
        SCOPED_TRACE(language);
        const ChildOutcome own = StartAndDraw(language, false);
        const ChildOutcome ahead = StartAndDraw(language, true);
        EXPECT_EQ(own.exitStatus, 0);
        EXPECT_EQ(ahead.exitStatus, 0);
        EXPECT_NE(own.standardOutput.find(" px "), std::string::npos) << own.standardOutput;
        EXPECT_EQ(ahead.standardOutput, own.standardOutput);
    }
}

// The startup notification's variables, which the application object takes
// out of the environment while the loading reads it, are moved behind every
// other entry first, which keep their order and values; and the locale is
// the environment's before the loading starts.
TEST(FontConfigurationAhead, StartupVariablesGoLastAndTheLocaleIsSetFirst) {
    const ChildOutcome outcome = RunInChild([] {
        unsetenv("LC_ALL");
        setenv("LANG", "C.UTF-8", 1);
        setenv("DESKTOP_STARTUP_ID", "qrbmp-test_TIME1", 1);
        setenv("QRBMP_BETWEEN", "kept", 1);
        setenv("XDG_ACTIVATION_TOKEN", "token", 1);
        setenv("QRBMP_AFTER", "kept too", 1);
        std::vector<std::string> before;
        for (char** entry = environ; *entry != nullptr; ++entry) before.emplace_back(*entry);
        LoadFontConfigurationAhead().join();
        std::vector<std::string> after;
        for (char** entry = environ; *entry != nullptr; ++entry) after.emplace_back(*entry);
        std::vector<std::string> others;
        for (const std::string& entry : before) {
            if (!entry.starts_with("DESKTOP_STARTUP_ID=") &&
                !entry.starts_with("XDG_ACTIVATION_TOKEN=")) {
                others.push_back(entry);
            }
        }
        others.push_back("DESKTOP_STARTUP_ID=qrbmp-test_TIME1");
        others.push_back("XDG_ACTIVATION_TOKEN=token");
        std::printf("%s|%s|%s", after == others ? "in order" : "moved wrong",
                    std::getenv("QRBMP_AFTER"), std::setlocale(LC_NUMERIC, nullptr));
        std::fflush(stdout);
    });
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.standardOutput, "in order|kept too|C.UTF-8");
}

}  // namespace
