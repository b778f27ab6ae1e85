#include "platform/fonts/FontSubstitutes.h"
#include "platform/process/ProcessSetup.h"

#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // The tests run in the process the programs run in, set up by the same routine.
    process::SetUpProcess();
    // An offscreen platform given with options (a screen of a chosen size) is kept.
    if (!qgetenv("QT_QPA_PLATFORM").startsWith("offscreen:"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings written by a test must never reach the user's real stores.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    // Windows draw the program's faces as the program itself does.
    fonts::InstallFontSubstitutes();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
