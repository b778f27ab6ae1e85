#include "platform/lockfile/DbLockFile.h"

#include "support/TempProgramFolder.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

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
