#include "PanelTest.h"

#include "support/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>

#include <sys/stat.h>

namespace {

// The panel as a person starts it, under a file-size limit (`ulimit -f`) smaller than a file its
// update copy brings from the install folder: the copy fails with "File too large", the panel's
// log says so, and the panel goes on to offer its buttons instead of ending without a word.
TEST(UtilityPanelProgram, AFileSizeLimitFailsTheUpdateCopyWithFileTooLargeAndThePanelRunsOn)
{
    TempProgramFolder folder;
    ASSERT_TRUE(QDir(folder.Path()).mkdir(QStringLiteral("install")));
    PanelTest::Write(folder.FilePath(QStringLiteral("install/help.dat")), QByteArray(512 * 1024, 'x'));
    PanelTest::Write(folder.FilePath(QStringLiteral("InstFldr.txt")), QFile::encodeName(folder.FilePath(QStringLiteral("install/"))));
    folder.CopyBaseDatabase();
    ProgramRun panel(QStringLiteral(TL_BIN_DIR "/tlUtilityPanel"), folder.Path());

    ASSERT_TRUE(panel.Start(128 * 1024));

    const QString log = folder.FilePath(QStringLiteral("UWErrLog.txt"));
    QByteArray notCopied;
    const bool said = panel.WaitFor([&] {
        for (const QByteArray& line : PanelTest::Read(log).split('\n')) {
            if (line.contains("Not copied:"))
                notCopied = line;
        }
        return !notCopied.isEmpty() && PanelTest::Read(log).contains("Exit  Launcher.Main");
    });
    EXPECT_TRUE(said) << panel.State().toStdString();
    EXPECT_TRUE(notCopied.endsWith("File too large")) << notCopied.toStdString();
    EXPECT_TRUE(panel.Ignores(SIGXFSZ));
    // Nothing half-copied takes the file's name, and no piece of it is left behind.
    EXPECT_EQ(QDir(folder.Path()).entryList({QStringLiteral("help.dat*")}, QDir::Files), QStringList());
}

// With nobody at its other end, a FIFO under the trace log's name kept the panel waiting before its
// window showed: it never got as far as finding the database.
TEST(UtilityPanelProgram, AFifoUnderTheTraceLogsNameNeverStopsThePanel)
{
    TempProgramFolder folder;
    folder.CopyBaseDatabase();
    const QString log = folder.FilePath(QStringLiteral("UWErrLog.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(log).constData(), 0644), 0);
    ProgramRun panel(QStringLiteral(TL_BIN_DIR "/tlUtilityPanel"), folder.Path());
    ASSERT_TRUE(panel.Start(RLIM_INFINITY));
    EXPECT_TRUE(panel.WaitFor([&] { return QFileInfo::exists(folder.FilePath(QStringLiteral("DbPath.txt"))); }))
        << panel.State().toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(log).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}
