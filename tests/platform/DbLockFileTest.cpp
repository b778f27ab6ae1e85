#include "platform/lockfile/DbLockFile.h"

#include "support/OddEntries.h"
#include "support/SecondUser.h"
#include "support/TempProgramFolder.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const char* kFifoVariable = "TL_SECOND_USER_LOCK_FIFO";

}

TEST(DbLockFile, SitsBesideTheDatabase)
{
    EXPECT_EQ(DbLockFile::PathFor(QStringLiteral("/data/shared/tl.mdb")), QStringLiteral("/data/shared/tl.ldb"));
    EXPECT_EQ(DbLockFile::PathFor(QStringLiteral("/data/my.clock.mdb")), QStringLiteral("/data/my.clock.ldb"));
}

TEST(DbLockFile, SharedHoldersKeepExclusiveOut)
{
    TempProgramFolder folder;
    const QString db = folder.CopyBaseDatabase();
    EXPECT_FALSE(DbLockFile::InUse(db));

    DbLockFile first, second;
    ASSERT_TRUE(first.Acquire(db, DbLockFile::Mode::Shared));
    ASSERT_TRUE(second.Acquire(db, DbLockFile::Mode::Shared)); // two clocks on one database
    EXPECT_TRUE(DbLockFile::InUse(db));

    first.Release();
    EXPECT_TRUE(DbLockFile::InUse(db));
    second.Release();
    EXPECT_FALSE(DbLockFile::InUse(db));

    DbLockFile maintenance;
    ASSERT_TRUE(maintenance.Acquire(db, DbLockFile::Mode::Exclusive));
    DbLockFile clock;
    EXPECT_FALSE(clock.Acquire(db, DbLockFile::Mode::Shared));
}

TEST(DbLockFile, MadeSoEveryoneWhoMayWriteTheDatabaseMayUseIt)
{
    TempProgramFolder folder;
    const QString db = folder.CopyBaseDatabase();
    const QFile::Permissions groupWrites = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup;
    ASSERT_TRUE(QFile::setPermissions(db, groupWrites));
    const mode_t old = ::umask(022); // would leave a new file writable by its maker alone
    DbLockFile clock;
    const bool acquired = clock.Acquire(db, DbLockFile::Mode::Shared);
    ::umask(old);
    ASSERT_TRUE(acquired);
    // The database's own write bits, and everyone may read it to take a shared lock.
    struct stat made {};
    ASSERT_EQ(::stat(QFile::encodeName(DbLockFile::PathFor(db)).constData(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0664u);
}

TEST(DbLockFile, MaintenanceHoldingTheFileIsToldApartFromAFileThatCannotBeMade)
{
    TempProgramFolder folder;
    const QString db = folder.CopyBaseDatabase();
    DbLockFile maintenance;
    ASSERT_TRUE(maintenance.Acquire(db, DbLockFile::Mode::Exclusive));
    DbLockFile clock;
    EXPECT_FALSE(clock.Acquire(db, DbLockFile::Mode::Shared));
    EXPECT_EQ(clock.LastProblem(), DbLockFile::Problem::Busy);

    EXPECT_FALSE(clock.Acquire(folder.FilePath(QStringLiteral("no such folder/tl.mdb")), DbLockFile::Mode::Shared));
    EXPECT_EQ(clock.LastProblem(), DbLockFile::Problem::CannotMake);
}

TEST(DbLockFile, SharedLockTurnsExclusiveOnlyWhenNobodyElseHoldsIt)
{
    TempProgramFolder folder;
    const QString db = folder.CopyBaseDatabase();
    DbLockFile clock;
    ASSERT_TRUE(clock.Acquire(db, DbLockFile::Mode::Shared));
    auto other = std::make_unique<DbLockFile>();
    ASSERT_TRUE(other->Acquire(db, DbLockFile::Mode::Shared));

    EXPECT_FALSE(clock.TryExclusive());
    EXPECT_TRUE(clock.IsHeld()); // still shared, beside the other clock
    other.reset();
    EXPECT_TRUE(DbLockFile::InUse(db));

    ASSERT_TRUE(clock.TryExclusive());
    DbLockFile late;
    EXPECT_FALSE(late.Acquire(db, DbLockFile::Mode::Shared));
    ASSERT_TRUE(clock.ToShared());
    EXPECT_TRUE(late.Acquire(db, DbLockFile::Mode::Shared));
}

// Anybody who may write the database's folder may put something else under the lock file's name:
// opened the usual way, a FIFO would keep a clock waiting for ever and a link would lock (or make)
// a file of its maker's choosing. Nothing is opened through it, and the problem names what it is.
TEST(DbLockFile, SomethingElseThanAFileUnderItsNameIsRefusedAndNamed)
{
    for (const OddCase& c : OddCases) {
        SCOPED_TRACE(OddName(c.Kind));
        TempProgramFolder folder;
        const QString db = folder.CopyBaseDatabase();
        const QString target = folder.FilePath(QStringLiteral("elsewhere.txt"));
        ASSERT_TRUE(PlantOddOverFile(c.Kind, DbLockFile::PathFor(db), target, "somebody's own file"));
        for (const DbLockFile::Mode mode : {DbLockFile::Mode::Shared, DbLockFile::Mode::Exclusive}) {
            DbLockFile lock;
            EXPECT_FALSE(lock.Acquire(db, mode));
            EXPECT_EQ(lock.LastProblem(), DbLockFile::Problem::NotAFile);
            EXPECT_EQ(lock.LastReason(), QString::fromLatin1(c.Word));
        }
        EXPECT_EQ(ReadAll(target), QByteArray("somebody's own file"));
        EXPECT_FALSE(QFile::exists(DanglingTarget(target)));
    }
}

// A FIFO another user made under the lock file's name, readable only: a user who may not write it
// would open it to read, and wait there for ever.
TEST(DbLockFile, AnotherUsersFifoUnderItsNameIsRefusedAtOnce)
{
    if (IsSecondUserRun(kFifoVariable)) {
        const QString db = qEnvironmentVariable(kFifoVariable);
        for (const DbLockFile::Mode mode : {DbLockFile::Mode::Shared, DbLockFile::Mode::Exclusive}) {
            DbLockFile lock;
            EXPECT_FALSE(lock.Acquire(db, mode));
            EXPECT_EQ(lock.LastProblem(), DbLockFile::Problem::NotAFile);
            EXPECT_EQ(lock.LastReason(), QStringLiteral("a FIFO"));
        }
        return;
    }
    TempProgramFolder folder;
    ASSERT_EQ(::chmod(QFile::encodeName(folder.Path()).constData(), 0755), 0);
    const QString db = folder.CopyBaseDatabase();
    ASSERT_EQ(::chmod(QFile::encodeName(db).constData(), 0666), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(DbLockFile::PathFor(db)).constData(), 0644), 0);
    RunThisTestAsSecondUser(kFifoVariable, db);
}
