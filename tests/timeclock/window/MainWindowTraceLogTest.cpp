#include "MainWindowTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// The clock's trace log in a program folder that other users may share: a link put under its name
// by somebody else is never followed, not even to make the file it leads to; the clock traces on
// without a log and says so in its status line.
namespace {

class MainWindowTraceLogTest : public MainWindowTest {};

TEST_F(MainWindowTraceLogTest, ADanglingLinkUnderTheLogsNameMakesNoFileAndTheStatusLineSaysSo)
{
    const QString log = folder.FilePath(QStringLiteral("fsErrorLog.txt"));
    ASSERT_TRUE(QDir(folder.Path()).mkdir(QStringLiteral("elsewhere")));
    const QString target = folder.FilePath(QStringLiteral("elsewhere/made-through-the-link.txt"));
    ASSERT_TRUE(QFile::link(target, log));

    frmTimeClock& w = Start();
    QCoreApplication::processEvents();

    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo(log).isSymLink());
    EXPECT_EQ(Msg(w), QStringLiteral("The trace log %1 is a link, not a file: tracing goes on without it.")
                          .arg(QDir::toNativeSeparators(log)));
}

} // namespace
