#include "PanelTest.h"

#include "platform/registry/Registry.h"
#include "shared/ProgramFiles.h"
#include "support/DialogScript.h"
#include "utilitypanel/Launcher.h"
#include "utilitypanel/frmTcUtility.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QThread>

namespace {

// The clock as built, started for real in a program folder of its own with this test's settings
// stores, and ended once its window has loaded.
class ClockThenPanelTest : public PanelTest {
protected:
    // True when the clock's start-up ran to its end: the window loaded (and refreshed the utility
    // panel program) and was shown.
    bool StartAndEndTheClock(const QString& clockDir)
    {
        QDir().mkpath(clockDir);
        const QString program = clockDir + TimeClockFileName();
        if (!QFile::copy(QStringLiteral(TL_BIN_DIR "/") + TimeClockFileName(), program)
            || !QFile::copy(QStringLiteral(TL_BASE_DB), clockDir + QStringLiteral("tl.mdb")))
            return false;
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
        QDir().mkpath(folder.FilePath(QStringLiteral("run")));
        QFile::setPermissions(folder.FilePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.FilePath(QStringLiteral("user-settings")));
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), folder.FilePath(QStringLiteral("machine-settings")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.FilePath(QStringLiteral("run")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess clock;
        clock.setProcessEnvironment(env);
        clock.setWorkingDirectory(clockDir);
        clock.start(program, {});
        if (!clock.waitForStarted())
            return false;
        const QString log = clockDir + QStringLiteral("fsErrorLog.txt");
        QElapsedTimer waited;
        waited.start();
        bool loaded = false;
        while (!loaded && clock.state() == QProcess::Running && waited.elapsed() < 30000) {
            QThread::msleep(50);
            loaded = Read(log).contains("Exit  Modmain.Main");
        }
        clock.terminate();
        if (!clock.waitForFinished(10000))
            clock.kill();
        return loaded;
    }
};

// A clock's first start stores no install folder nobody chose, so a utility panel started later
// from another program folder, with the same user's settings, asks no question about one, stores
// none, and does not say it updated anything.
TEST_F(ClockThenPanelTest, APanelElsewhereIsNotAskedAboutTheClocksFolderBesideItself)
{
    const QString clockDir = folder.Path() + QStringLiteral("clock/");
    ASSERT_TRUE(StartAndEndTheClock(clockDir)) << Read(clockDir + QStringLiteral("fsErrorLog.txt")).toStdString();
    EXPECT_TRUE(QFile::exists(clockDir + QStringLiteral("DbPath.txt")));
    EXPECT_FALSE(QFile::exists(clockDir + QStringLiteral("InstFldr.txt")));
    EXPECT_FALSE(registry::Read(registry::Store::User, QStringLiteral("Tempolark"), QStringLiteral("Folders"),
                                QStringLiteral("InstallFolder")));

    const QString panelDir = folder.Path() + QStringLiteral("panel/");
    QDir().mkpath(panelDir);
    p.ThisDir = panelDir;
    frmTcUtility panel(p);
    {
        DialogScript script; // any question fails the test
        EXPECT_TRUE(Main(p, panel));
    }
    EXPECT_EQ(p.InstallFolderPath, panelDir + QStringLiteral("InstallFolder/"));
    EXPECT_FALSE(QFile::exists(panelDir + QStringLiteral("InstFldr.txt")));
    EXPECT_EQ(panel.Comment(), FilesNotCheckedText);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(panel.cmdStarter(i)->isEnabled()) << "button " << i;
}

// An install folder someone chose is still looked in, and asked about when it shows nothing.
TEST_F(ClockThenPanelTest, AChosenInstallFolderThatShowsNothingIsStillAskedAbout)
{
    const QString chosen = folder.Path() + QStringLiteral("share/InstallFolder/");
    registry::Write(registry::Store::User, QStringLiteral("Tempolark"), QStringLiteral("Folders"), QStringLiteral("InstallFolder"),
                    chosen);
    const QString panelDir = folder.Path() + QStringLiteral("panel/");
    QDir().mkpath(panelDir);
    p.ThisDir = panelDir;
    frmTcUtility panel(p);
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Unable to check for Newer Version of Tempolark"), dialogs::Yes)
        .TextContains(chosen + QStringLiteral("  Appears to be empty or more likely is not fully shared."));
    EXPECT_TRUE(Main(p, panel));
    EXPECT_EQ(QString::fromLocal8Bit(Read(panelDir + QStringLiteral("InstFldr.txt"))).trimmed(), chosen);
    EXPECT_EQ(panel.Comment(), FilesNotCheckedText);
}

} // namespace
