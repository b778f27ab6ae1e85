#include "SharedFolder.h"

#include "platform/lockfile/DbLockFile.h"
#include "platform/registry/Registry.h"
#include "support/DialogScript.h"
#include "utilitypanel/BackupRestore.h"
#include "utilitypanel/DbMaintenance.h"
#include "utilitypanel/ScratchFiles.h"
#include "utilitypanel/frmBackup.h"
#include "utilitypanel/frmRestore.h"
#include "utilitypanel/frmTcUtility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include <sqlite3.h>

#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The panel at work in a database folder that every clock user may write, with another user of that
// folder planting links, and with what a dead SQLite program left beside the database.
namespace {

const QDateTime Now(QDate(2026, 3, 4), QTime(5, 6, 7));

class SharedFolderTest : public SharedFolder {
protected:
    void SetUp() override
    {
        SharedFolder::SetUp();
        if (HasFatalFailure())
            return;
        archive = folder.FilePath(QStringLiteral("tl.zip"));
        ASSERT_TRUE(BackupDatabase(p.DbFilePath, archive).Succeeded());
        archived = Contents(p.DbFilePath);
        ASSERT_TRUE(RunSqlOnFile(p.DbFilePath, QStringLiteral("DELETE FROM TimeClock WHERE EmployeeId > 2")));
        current = Contents(p.DbFilePath);
    }

    void StoreLocation() const
    {
        registry::Write(registry::Store::User, QStringLiteral("Tempolark"), QStringLiteral("Folders"),
                        QStringLiteral("ZipArchive"), archive);
    }

    RestoreOutcome Restore(const RewriteSteps& steps = {})
    {
        return RestoreDatabase(archive, QStringLiteral("tl.mdb"), p.DbFilePath, {}, {}, Now, steps);
    }

    QString archive;
    QString archived;
    QString current;
};

// Tests in which another user of the folder takes part.
class PlantedLinksTest : public SharedFolderTest {
protected:
    void SetUp() override
    {
        if (!CanPlayOtherUser()) {
            std::printf("skipped: no other user of the folder can be played here (needs root and setpriv)\n");
            GTEST_SKIP() << "no other user of the folder can be played here (needs root and setpriv)";
        }
        SharedFolderTest::SetUp();
    }
};

// Another user of the folder plants the names the panel's work files would have had; nothing is
// written through them, and tl.mdb ends as the plain file the panel wrote.
TEST_F(PlantedLinksTest, ARestoreNeverWritesThroughALinkPlantedForItsScratchFile)
{
    const QString mine = AdministratorsFile();
    PlantAsOtherUser(mine, Shared(QStringLiteral("tlDbRestore.mdb") + ScratchTag()));
    const RestoreOutcome r = Restore();
    ASSERT_TRUE(r.Restored) << r.Why.toStdString();
    EXPECT_EQ(Read(mine), AdministratorsContents());
    ExpectPlainFile(p.DbFilePath);
    EXPECT_EQ(Contents(p.DbFilePath), archived);
    EXPECT_EQ(Contents(r.KeptAs), current);
}

TEST_F(PlantedLinksTest, ACompactionNeverWritesThroughLinksPlantedAtItsWorkFileNames)
{
    const QString elsewhere = Home(QStringLiteral("compacted.mdb"));
    const QString mine = AdministratorsFile();
    PlantAsOtherUser(elsewhere, Shared(QStringLiteral("tlDbNew.mdb")));
    PlantAsOtherUser(mine, Shared(QStringLiteral("tlDbOld.mdb")));
    const qint64 oldSize = QFileInfo(p.DbFilePath).size();
    const CompactResult r = CompactDatabase(p.DbFilePath, Shared(QStringLiteral("tlDbOld.mdb")));
    ASSERT_TRUE(r.Compacted) << r.Why.toStdString();
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
    EXPECT_EQ(Read(mine), AdministratorsContents());
    ExpectPlainFile(p.DbFilePath);
    EXPECT_EQ(Contents(p.DbFilePath), current);
    ExpectPlainFile(Shared(QStringLiteral("tlDbOld.mdb")));
    EXPECT_EQ(QFileInfo(Shared(QStringLiteral("tlDbOld.mdb"))).size(), oldSize);
}

TEST_F(PlantedLinksTest, ABackupNeverWritesThroughALinkPlantedBesideTheArchive)
{
    const QString mine = AdministratorsFile();
    const QString shared = Shared(QStringLiteral("tl.zip"));
    PlantAsOtherUser(mine, shared + ScratchTag());
    const zipfile::Result r = BackupDatabase(p.DbFilePath, shared);
    ASSERT_TRUE(r.Succeeded()) << r.Text.toStdString();
    EXPECT_EQ(Read(mine), AdministratorsContents());
    ExpectPlainFile(shared);
    EXPECT_TRUE(TestBackup(shared, QStringLiteral("tl.mdb")).Succeeded());
}

// SQLite would open a -wal through a link and write where it leads: such a -wal is no program's
// leftover, and the run stops before SQLite opens anything.
TEST_F(PlantedLinksTest, ALinkPlantedAsTheDatabasesWalStopsTheRunUntouched)
{
    const QString mine = AdministratorsFile();
    PlantAsOtherUser(mine, p.DbFilePath + QStringLiteral("-wal"));
    const QByteArray before = Read(p.DbFilePath);
    const RestoreOutcome r = Restore();
    EXPECT_FALSE(r.Restored);
    EXPECT_TRUE(r.Why.contains(QDir::toNativeSeparators(p.DbFilePath + QStringLiteral("-wal")))) << r.Why.toStdString();
    const CompactResult c = CompactDatabase(p.DbFilePath, Shared(QStringLiteral("tlDbOld.mdb")));
    EXPECT_FALSE(c.Compacted);
    EXPECT_EQ(Read(mine), AdministratorsContents());
    EXPECT_EQ(Read(p.DbFilePath), before);
    EXPECT_FALSE(QFileInfo::exists(p.DbFilePath + QStringLiteral("-shm")));
}

// Every other clock user writes the database through its group; a file that came back with the
// administrator's own group and mode would turn them all away.
TEST_F(SharedFolderTest, CompactionAndRestoreKeepTheModeGroupAndOwnerOfTheDatabase)
{
    const struct stat before = StatOf(p.DbFilePath);
    const CompactResult c = CompactDatabase(p.DbFilePath, Shared(QStringLiteral("tlDbOld.mdb")));
    ASSERT_TRUE(c.Compacted) << c.Why.toStdString();
    ExpectSameRights(p.DbFilePath, before);
    const RestoreOutcome r = Restore();
    ASSERT_TRUE(r.Restored) << r.Why.toStdString();
    ExpectSameRights(p.DbFilePath, before);
    EXPECT_EQ(Contents(p.DbFilePath), archived);
}

// Another SQLite program switched the database to WAL, committed rows and died: its -wal holds them.
TEST_F(SharedFolderTest, ARestoreSettlesTheWalOfADeadProgramFirstAndKeepsItsRows)
{
    KillProgramHoldingWal(p.DbFilePath);
    const QString withWal = Contents(p.DbFilePath);
    ASSERT_NE(withWal, current);
    const RestoreOutcome r = Restore();
    ASSERT_TRUE(r.Restored) << r.Why.toStdString();
    QString why;
    EXPECT_TRUE(CheckDatabase(p.DbFilePath, &why)) << why.toStdString();
    EXPECT_EQ(Contents(p.DbFilePath), archived);
    EXPECT_EQ(Contents(r.KeptAs), withWal);
    for (const char* beside : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFileInfo::exists(p.DbFilePath + QString::fromLatin1(beside))) << beside;
}

TEST_F(SharedFolderTest, ACompactionKeepsTheRowsOfADeadProgramsWal)
{
    KillProgramHoldingWal(p.DbFilePath);
    const QString withWal = Contents(p.DbFilePath);
    const CompactResult c = CompactDatabase(p.DbFilePath, Shared(QStringLiteral("tlDbOld.mdb")));
    ASSERT_TRUE(c.Compacted) << c.Why.toStdString();
    EXPECT_EQ(Contents(p.DbFilePath), withWal);
    EXPECT_FALSE(QFileInfo::exists(p.DbFilePath + QStringLiteral("-wal")));
}

// A -wal that turns up beside the database between the keep and the write would be taken for part of
// it: nothing is written, and the database is as it was.
TEST_F(SharedFolderTest, AWalThatTurnsUpBeforeTheWriteStopsIt)
{
    const QByteArray before = Read(p.DbFilePath);
    const QString wal = p.DbFilePath + QStringLiteral("-wal");
    RewriteSteps steps;
    steps.Place = [&](const QString& from, const QString& to) {
        Write(wal, QByteArray(4096, '\x5a'));
        return PlainRename(from, to);
    };
    const RestoreOutcome r = Restore(steps);
    EXPECT_FALSE(r.Restored);
    EXPECT_TRUE(r.Why.contains(QDir::toNativeSeparators(wal))) << r.Why.toStdString();
    QFile::remove(wal);
    EXPECT_EQ(Read(p.DbFilePath), before);
    ExpectPlainFile(p.DbFilePath);
}

// The kept copy (and a restored file where no database was) is on the disk before it takes its name:
// when it cannot be put there, nothing is changed.
TEST_F(SharedFolderTest, ACopyThatCannotReachTheDiskIsRefused)
{
    const QByteArray before = Read(p.DbFilePath);
    int synced = 0;
    RewriteSteps steps;
    steps.Sync = [&](int) {
        ++synced;
        errno = EIO;
        return false;
    };
    const CompactResult c = CompactDatabase(p.DbFilePath, Shared(QStringLiteral("tlDbOld.mdb")), {}, steps);
    EXPECT_FALSE(c.Compacted);
    EXPECT_TRUE(c.Why.contains(QStringLiteral("cannot be kept as"))) << c.Why.toStdString();
    const RestoreOutcome r = Restore(steps);
    EXPECT_FALSE(r.Restored);
    EXPECT_EQ(synced, 2);
    EXPECT_EQ(Read(p.DbFilePath), before);
    EXPECT_FALSE(QFileInfo::exists(Shared(QStringLiteral("tlDbOld.mdb"))));
    EXPECT_EQ(QDir(Shared(QString())).entryList({QStringLiteral("tl-*")}), QStringList());
}

// A compaction of an earlier version killed between keeping the previous file and its swap left
// tlDbOld.mdb as a second name of the database: the next compaction drops that name, never the file,
// and keeps the previous file anew.
TEST_F(SharedFolderTest, ASecondNameOfTheDatabaseLeftByAKilledCompactionIsNoObstacle)
{
    const QString old = Shared(QStringLiteral("tlDbOld.mdb"));
    ASSERT_TRUE(::link(QFile::encodeName(p.DbFilePath).constData(), QFile::encodeName(old).constData()) == 0);
    const CompactResult c = CompactDatabase(p.DbFilePath, old);
    ASSERT_TRUE(c.Compacted) << c.Why.toStdString();
    EXPECT_NE(FileNodeOf(old), FileNodeOf(p.DbFilePath));
    EXPECT_EQ(Contents(old), current);
    EXPECT_EQ(Contents(p.DbFilePath), current);
}

// What a killed compaction of an earlier version left, for the panel to remove once it holds the
// lock; a link of that name is another user's and stays, its file untouched.
TEST_F(PlantedLinksTest, AKilledCompactionsCopyIsRemovedOnceThePanelHoldsTheLock)
{
    const QString copy = Shared(QStringLiteral("tlDbNew.mdb"));
    Write(copy, Read(p.DbFilePath));
    Write(copy + QStringLiteral("-journal"), "journal");
    {
        DbLockFile clock;
        ASSERT_TRUE(clock.Acquire(p.DbFilePath, DbLockFile::Mode::Shared));
        frmTcUtility panel(p);
        DialogScript script;
        script.ExpectMsgBox(QStringLiteral("Tempolark cannot be Backed Up at this time!"), dialogs::Ok);
        panel.cmdStarter_Click(3);
    }
    EXPECT_TRUE(QFileInfo::exists(copy));
    {
        frmTcUtility panel(p);
        DialogScript script;
        script.ExpectModal(QStringLiteral("Tempolark Backup Utility"), [](QDialog& w) { w.hide(); });
        panel.cmdStarter_Click(3);
    }
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral("-journal")));

    const QString mine = AdministratorsFile();
    PlantAsOtherUser(mine, copy);
    StoreLocation();
    frmTcUtility panel(p);
    DialogScript script;
    script.ExpectModal(QStringLiteral("Tempolark Restore Utility"), [](QDialog& w) { w.hide(); });
    panel.cmdStarter_Click(4);
    EXPECT_TRUE(QFileInfo(copy).isSymLink());
    EXPECT_EQ(Read(mine), AdministratorsContents());
}

TEST_F(SharedFolderTest, ARestoreOfAWalDatabaseLeavesNothingOfItsScratchFile)
{
    const QString wal = folder.FilePath(QStringLiteral("wal.mdb"));
    ASSERT_TRUE(QFile::copy(p.DbFilePath, wal));
    ASSERT_TRUE(RunSqlOnFile(wal, QStringLiteral("PRAGMA journal_mode = WAL; DELETE FROM TimeClock WHERE EmployeeId = 1;")));
    ASSERT_EQ(Read(wal).at(18), 2);
    const QString walRows = Contents(wal);
    ASSERT_TRUE(zipfile::Compress(archive, wal, QStringLiteral("tl.mdb"), BackupCompressionLevel).Succeeded());
    const RestoreOutcome r = Restore();
    ASSERT_TRUE(r.Restored) << r.Why.toStdString();
    EXPECT_EQ(Contents(p.DbFilePath), walRows);
    // In the rollback journal every clock uses, so nothing comes beside it under its name either.
    EXPECT_EQ(Read(p.DbFilePath).at(18), 1);
    QStringList names = QDir(Shared(QString())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeOne(QStringLiteral("tl.ldb"));
    EXPECT_EQ(names, (QStringList{QStringLiteral("tl-20260304-050607.mdb"), QStringLiteral("tl.mdb")}));
}

TEST_F(SharedFolderTest, ARestoreWhereNoDatabaseWasEndsWithItsClosingBox)
{
    QFile::remove(p.DbFilePath);
    StoreLocation();
    frmTcUtility panel(p);
    DialogScript script;
    script.ExpectModal(QStringLiteral("Tempolark Restore Utility"), [&](QDialog& dlg) {
        auto& w = static_cast<frmRestore&>(dlg);
        ASSERT_EQ(w.FileCount(), 1);
        DialogScript inner;
        inner.ExpectMsgBox(QStringLiteral("Finished"), dialogs::Ok)
            .TextIs(QStringLiteral("The database has been restored from ") + QDir::toNativeSeparators(archive))
            .Style(dialogs::Information | dialogs::OkOnly);
        w.cmdBkUp_Click(3);
        w.cmdBkUp_Click(1);
        EXPECT_EQ(inner.Pending(), 0);
        w.hide();
    });
    panel.cmdStarter_Click(4);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(Contents(p.DbFilePath), archived);
    ExpectPlainFile(p.DbFilePath);
}

// SQLite takes paths of at most 512 bytes, its journal's name included; the work file's longer
// path must not pass for a damaged archive.
TEST_F(SharedFolderTest, ARestoreBesideADatabaseWhosePathIsTooLongSaysSo)
{
    // 490 bytes of folder: the database's own path (and its journal's) still fits.
    QString deep = Shared(QString());
    while (deep.size() < 440)
        deep += QString(49, QLatin1Char('d')) + QLatin1Char('/');
    deep += QString(489 - deep.size(), QLatin1Char('e')) + QLatin1Char('/');
    ASSERT_EQ(QFile::encodeName(deep).size(), 490);
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString db = deep + QStringLiteral("tl.mdb");
    ASSERT_TRUE(QFile::rename(p.DbFilePath, db));
    QString why;
    ASSERT_TRUE(CheckDatabase(db, &why)) << why.toStdString();
    const QByteArray before = Read(db);
    const RestoreOutcome r = RestoreDatabase(archive, QStringLiteral("tl.mdb"), db, {}, {}, Now);
    EXPECT_FALSE(r.Restored);
    EXPECT_TRUE(r.Why.contains(QStringLiteral("too long"))) << r.Why.toStdString();
    EXPECT_FALSE(r.Why.contains(QStringLiteral("damaged"))) << r.Why.toStdString();
    EXPECT_EQ(Read(db), before);
    EXPECT_EQ(QDir(deep).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("tl.mdb")});
}

} // namespace
