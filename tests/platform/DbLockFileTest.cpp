#include "platform/lockfile/DbLockFile.h"

#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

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
