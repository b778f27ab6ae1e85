#include "platform/lockfile/DbLockFile.h"
#include "support/ProgramRun.h"
#include "support/TempProgramFolder.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The clock as a person starts it, under a file-size limit (`ulimit -f`) that its log outgrows
// while it starts: the lines past the limit are refused ("File too large") and lost, and the
// clock goes on to open its database and show its window instead of ending without a word.
TEST(TimeClockProgram, AFileSizeLimitItsLogOutgrowsDoesNotEndTheClock)
{
    TempProgramFolder folder;
    const QString db = folder.CopyBaseDatabase();
    constexpr rlim_t limit = 512;
    ProgramRun clock(QStringLiteral(TL_BIN_DIR "/Tempolark"), folder.Path());

    ASSERT_TRUE(clock.Start(limit));

    EXPECT_TRUE(clock.WaitFor([&] { return DbLockFile::InUse(db); })) << clock.State().toStdString();
    EXPECT_TRUE(clock.Ignores(SIGXFSZ));
    const QFileInfo log(folder.FilePath(QStringLiteral("fsErrorLog.txt")));
    EXPECT_GT(log.size(), 0);
    EXPECT_LE(log.size(), static_cast<qint64>(limit));
    EXPECT_TRUE(clock.Running()) << clock.State().toStdString();
}

}
