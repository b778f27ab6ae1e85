/*
 * Starts the Qt application, wires a UtilityProgram to its panel, and enters the event loop only
 * if Main returns true.
 */
#include "platform/process/ProcessSetup.h"
#include "utilitypanel/Launcher.h"
#include "utilitypanel/UtilityProgram.h"
#include "utilitypanel/frmTcUtility.h"

#include <QApplication>
#include <QProcess>

int main(int argc, char** argv)
{
    process::SetUpProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tlUtilityPanel"));
    QApplication::setOrganizationName(QStringLiteral("VELTMO"));

    UtilityProgram program;
    // Capturing by reference means ThisDir is read at launch time, so assigning it below still
    // takes effect.
    program.StartDetached = [&program](const QString& path) {
        return QProcess::startDetached(path, {}, program.ThisDir);
    };
    // Qt needs the application object to exist before this call.
    program.ThisDir = QCoreApplication::applicationDirPath();
    frmTcUtility panel(program);
    if (!Main(program, panel))
        return 0;
    return app.exec();
}
