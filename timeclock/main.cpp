/*
 * Sets up the process before the QApplication exists, gives a Program its sound player and stop
 * handler, installs the window, and runs the event loop unless Main ends the program first.
 */
#include "platform/fonts/FontSubstitutes.h"
#include "platform/process/ProcessSetup.h"
#include "platform/sound/SoundPlayer.h"
#include "timeclock/startup/Startup.h"
#include "timeclock/startup/Program.h"
#include "timeclock/window/frmTimeClock.h"

#include <QApplication>
#include <QThread>

#include <cstdlib>

int main(int argc, char** argv)
{
    process::SetUpProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tempolark"));
    QApplication::setOrganizationName(QStringLiteral("VELTMO"));
    fonts::InstallFontSubstitutes();

    Program program;
    program.Player = std::make_unique<sound::AudioSoundPlayer>();
    program.Kit.SetStopHandler([&program] {
        program.CloseDatabase();
        // QCoreApplication::exit only ends a running event loop; during start-up there is none, so
        // the process is ended directly.
        if (QThread::currentThread()->loopLevel() > 0)
            QCoreApplication::exit(1);
        else
            std::exit(1);
    });

    InstallTimeClockWindow(program);
    if (Main(program) == StartResult::EndProgram)
        return 0;
    return app.exec();
}
