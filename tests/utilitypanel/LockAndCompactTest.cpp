/*
 * Drives the panel and its maintenance functions against temporary databases to pin down two
 * things: who may hold the database lock, and what compaction leaves on disk. The lock tests pair
 * the panel's exclusive hold, taken by OkTo and kept in p.DbLock until released, with the shared
 * hold of a clock. The compaction tests take rows, bytes or sizes beforehand, run the work through
 * button 1 or by calling CompactDatabase directly, and compare afterwards. Message boxes are
 * scripted before the click that raises them, because the click does not return until the box has
 * been answered.
 */
#include "PanelTest.h"

#include "platform/lockfile/DbLockFile.h"
#include "support/DialogScript.h"
#include "support/FileSizeLimit.h"
#include "utilitypanel/DbMaintenance.h"
#include "utilitypanel/frmTcUtility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <cerrno>

namespace {

using LockTest = PanelTest;

// One refused action: button is the index given to cmdStarter, and operation is the word spliced
// into both the title and the text of the box.
struct Refusal {
    int button;
    const char* operation;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Refusal; without it a failure would print the struct's raw bytes.
void PrintTo(const Refusal& r, std::ostream* os)
{
    *os << r.operation;
}

class RefusedActions : public PanelTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedActions, ARunningClockRefusesTheActionWithItsBox)
{
    // Kept in a named local so that it lives until the test ends. A discarded result would be
    // destroyed at once, before the click.
    const auto clock = RunningClock();
    const QByteArray before = Read(p.DbFilePath);
    frmTcUtility panel(p);
    DialogScript script;
    const QString op = QString::fromLatin1(GetParam().operation);
    script.ExpectMsgBox(QStringLiteral("Tempolark cannot be ") + op + QStringLiteral(" at this time!"), dialogs::Ok)
        .TextIs(QStringLiteral("The Tempolark database can not be ") + op
                + QStringLiteral("\r\nwhile the Tempolark is open.\r\n\r\nMake sure that everyone exits Tempolark and then try again."))
        .Style(dialogs::Critical | dialogs::OkOnly);
    QTest::mouseClick(panel.cmdStarter(GetParam().button), Qt::LeftButton);
    // Nothing pending proves that the box really came up; without this check a click that did
    // nothing would pass the comparison of the bytes below.
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(Read(p.DbFilePath), before);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(panel.cmdStarter(i)->isEnabled());
    // A refusal must not leave the panel holding the lock, or clocks would be kept out by an
    // action that never ran.
    EXPECT_FALSE(p.DbLock.IsHeld());
}

// The suffix comes from the button number, giving Button1, Button3 and Button4, because a test
// name may not contain the space in "Backed Up".
INSTANTIATE_TEST_SUITE_P(Actions, RefusedActions,
                         ::testing::Values(Refusal{1, "Compacted"}, Refusal{3, "Backed Up"}, Refusal{4, "Restored"}),
                         [](const auto& info) { return "Button" + std::to_string(info.param.button); });

TEST_F(LockTest, AStaleLockFileOfAnEndedClockIsFree)
{
    // The file exists but nobody holds a lock on it. Its mere presence must not count as a running
    // clock, so OkTo is expected to succeed without a box.
    Write(DbLockFile::PathFor(p.DbFilePath), "");
    DialogScript script;
    EXPECT_TRUE(OkTo(p, QStringLiteral("Compacted")));
    EXPECT_TRUE(p.DbLock.IsHeld());
}

TEST_F(LockTest, NoLockFileIsFreeAndAClockStartedMeanwhileIsKeptOut)
{
    DialogScript script;
    ASSERT_TRUE(OkTo(p, QStringLiteral("Backed Up")));
    DbLockFile clock;
    // A successful OkTo leaves the lock held, which refuses even a shared request. The same clock
    // object succeeds after the release, so a failed Acquire leaves it usable.
    EXPECT_FALSE(clock.Acquire(p.DbFilePath, DbLockFile::Mode::Shared));
    p.DbLock.Release();
    EXPECT_TRUE(clock.Acquire(p.DbFilePath, DbLockFile::Mode::Shared));
}

TEST_F(LockTest, ALockFileReplacedBehindThePanelIsTakenAgainBeforeTheFileChanges)
{
    DialogScript script;
    ASSERT_TRUE(OkTo(p, QStringLiteral("Restored")));
    // Removing the name does not end the panel's hold on the file it has open. The clock's Acquire
    // then creates a new file under that name and locks it, so both sides hold a lock and neither
    // sees the other.
    QFile::remove(DbLockFile::PathFor(p.DbFilePath));
    DbLockFile clock;
    ASSERT_TRUE(clock.Acquire(p.DbFilePath, DbLockFile::Mode::Shared)); // a clock on a fresh lock file
    EXPECT_FALSE(p.DbLock.StillGuards());
    script.ExpectMsgBox(QStringLiteral("Tempolark cannot be Restored at this time!"), dialogs::Ok);
    EXPECT_FALSE(LockStillHeld(p, QStringLiteral("Restored")));
    clock.Release();
    // With the clock gone, LockStillHeld does more than report: it takes the lock again on the
    // file now under the name, which is why StillGuards turns true. No second box is scripted,
    // since none is due.
    EXPECT_TRUE(LockStillHeld(p, QStringLiteral("Restored")));
    EXPECT_TRUE(p.DbLock.StillGuards());
}

// The held lock file moved aside and a link to it put under the lock's name: whoever planted the link
// may point it elsewhere at any time, so the panel no longer counts on it.
TEST_F(LockTest, ALinkToTheHeldLockFileUnderTheLocksNameIsNoLongerTheLock)
{
    DialogScript script;
    ASSERT_TRUE(OkTo(p, QStringLiteral("Compacted")));
    const QString lock = DbLockFile::PathFor(p.DbFilePath);
    const QString aside = lock + QStringLiteral(".aside");
    ASSERT_TRUE(QFile::rename(lock, aside));
    // The name now leads through the link to the very file that is locked. A check that followed
    // links would find a match, so StillGuards has to look at what stands under the name itself.
    ASSERT_TRUE(QFile::link(aside, lock));
    EXPECT_FALSE(p.DbLock.StillGuards());
    p.DbLock.Release();
}

// A clock may reach a linked database by the link or by the file's own path; either way its lock
// keeps the panel out, and the panel's locks keep either clock out.
TEST_F(LockTest, ThroughALinkTheLockBesideTheFileItselfCountsToo)
{
    const QString data = folder.Path() + QStringLiteral("data/");
    QDir().mkpath(data);
    const QString real = data + QStringLiteral("tl.mdb");
    ASSERT_TRUE(QFile::rename(p.DbFilePath, real));
    ASSERT_TRUE(QFile::link(real, p.DbFilePath));
    {
        // The block ends the clock's hold before the second half, where OkTo must succeed.
        DbLockFile clock;
        ASSERT_TRUE(clock.Acquire(real, DbLockFile::Mode::Shared));
        DialogScript script;
        script.ExpectMsgBox(QStringLiteral("Tempolark cannot be Compacted at this time!"), dialogs::Ok);
        EXPECT_FALSE(OkTo(p, QStringLiteral("Compacted")));
        // The clock locked by the file's own path while the panel asked by the link, so the
        // refusal must give back anything taken on the way.
        EXPECT_FALSE(p.DbLock.IsHeld());
    }
    DialogScript script;
    ASSERT_TRUE(OkTo(p, QStringLiteral("Compacted")));
    DbLockFile byLink;
    DbLockFile byFile;
    // One OkTo has to shut out both routes, and the single Release below has to open the file's
    // own path again.
    EXPECT_FALSE(byLink.Acquire(p.DbFilePath, DbLockFile::Mode::Shared));
    EXPECT_FALSE(byFile.Acquire(real, DbLockFile::Mode::Shared));
    p.DbLock.Release();
    EXPECT_TRUE(byFile.Acquire(real, DbLockFile::Mode::Shared));
}

class CompactTest : public PanelTest {
protected:
    // Deleting every row whose TrxId divides by 10 (10, 20, 30 and so on) leaves gaps inside the
    // file, which gives compaction something to reclaim. EXPECT is used because the ASSERT macros
    // return from the function, which a constructor does not allow.
    CompactTest()
    {
        p.DbFilePath = DatabaseWithPunches(20, 60);
        EXPECT_TRUE(RunSqlOnFile(p.DbFilePath, QStringLiteral("DELETE FROM TimeClock WHERE TrxId % 10 = 0")));
    }
    // The name under which compaction keeps the previous file.
    QString OldPath() const { return folder.FilePath(QStringLiteral("tlDbOld.mdb")); }
    // Never written by these tests; they only check that a run leaves nothing under this name.
    QString NewPath() const { return folder.FilePath(QStringLiteral("tlDbNew.mdb")); }
};

TEST_F(CompactTest, CompactionShrinksTheDatabaseAndKeepsEveryRow)
{
    const QString rows = Contents(p.DbFilePath);
    const auto counts = Counts(p.DbFilePath);
    const qint64 oldSize = QFileInfo(p.DbFilePath).size();
    // A file already standing under the kept name must not stop the run. The size check on OldPath
    // further down shows that it was replaced by the old database.
    Write(OldPath(), "an earlier compaction's leftover");
    frmTcUtility panel(p);
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Compact the Database?"), dialogs::Yes).Style(dialogs::YesNo);
    // The handle is kept because the text holds the new size, which is known only after the click.
    // Sizes of 40960 and 36864, for instance, would have to read "Old Size = 40960, New Size =
    // 36864".
    auto done = script.ExpectMsgBox(QStringLiteral("Finished"), dialogs::Ok);
    QTest::mouseClick(panel.cmdStarter(1), Qt::LeftButton);

    const qint64 newSize = QFileInfo(p.DbFilePath).size();
    EXPECT_LT(newSize, oldSize);
    EXPECT_EQ(done.Text(), QStringLiteral("tl.mdb has been compacted \r\n\r\nOld Size = %1, New Size = %2\r\n\r\n")
                               .arg(oldSize)
                               .arg(newSize));
    EXPECT_EQ(Contents(p.DbFilePath), rows);
    EXPECT_EQ(Counts(p.DbFilePath), counts);
    EXPECT_EQ(QFileInfo(OldPath()).size(), oldSize);
    EXPECT_FALSE(QFile::exists(NewPath()));
    EXPECT_EQ(panel.Comment(), QStringLiteral("Finished compressing tl.mdb"));
    EXPECT_FALSE(p.DbLock.IsHeld());
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(panel.cmdStarter(i)->isEnabled());
}

TEST_F(CompactTest, NoLeavesTheDatabaseAndItsNeighboursAlone)
{
    // The leftover shows that the earlier kept copy is not cleared away before the question has
    // been answered with Yes.
    Write(OldPath(), "leftover");
    const QByteArray before = Read(p.DbFilePath);
    frmTcUtility panel(p);
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Compact the Database?"), dialogs::No);
    QTest::mouseClick(panel.cmdStarter(1), Qt::LeftButton);
    EXPECT_EQ(Read(p.DbFilePath), before);
    EXPECT_EQ(Read(OldPath()), QByteArray("leftover"));
}

TEST_F(CompactTest, APreviousFileThatCannotBeKeptLeavesTheDatabaseAsItWasAndSaysSo)
{
    const QByteArray before = Read(p.DbFilePath);
    // Place is the step that puts the finished copy under its kept name. Replacing it with one
    // that fails and sets errno, as a failed system call would, stops the run before the database
    // is changed.
    const CompactResult r = CompactDatabase(p.DbFilePath, OldPath(), {},
                                            {.Place = [](const QString&, const QString&) {
                                                errno = EIO;
                                                return false;
                                            }});
    EXPECT_FALSE(r.Compacted);
    EXPECT_TRUE(r.Why.contains(QStringLiteral("cannot be kept as"))) << r.Why.toStdString();
    EXPECT_EQ(Read(p.DbFilePath), before);
    EXPECT_FALSE(QFile::exists(OldPath()));
}

// A disk that fills while the database is compacted: before the kept copy is whole, or once it is,
// while SQLite journals the compaction (a database with nothing to give back is journaled whole). The
// database stays as it was and opens clean, and neither a kept copy that stands for nothing nor a
// journal or work folder that would stop the next run is left behind; the next run, with room, works.
struct FullDisk {
    const char* name;
    bool freePages; // the database has room to give back, so the compaction's journal is smaller than it
    qint64 short_;  // bytes below the database's size where the disk is full
    const char* says;
};

void PrintTo(const FullDisk& c, std::ostream* os)
{
    *os << c.name;
}

class DiskFillsDuringTheCompaction : public CompactTest, public ::testing::WithParamInterface<FullDisk> {};

TEST_P(DiskFillsDuringTheCompaction, LeavesTheDatabaseAsItWasAndNothingElse)
{
    // The blob makes the file grow by about 200000 bytes. Deleting it leaves those pages free
    // inside the file, while the other case compacts first so that no free pages remain.
    ASSERT_TRUE(RunSqlOnFile(p.DbFilePath, QStringLiteral("CREATE TABLE Filler (x BLOB); INSERT INTO Filler VALUES (zeroblob(200000)); "
                                                          "INSERT INTO Employees (LastName, FirstName) VALUES ('Kept', 'Row')")));
    if (GetParam().freePages)
        ASSERT_TRUE(RunSqlOnFile(p.DbFilePath, QStringLiteral("DELETE FROM Filler")));
    else
        ASSERT_TRUE(CompactDatabase(p.DbFilePath, OldPath()).Compacted);
    const QString rows = Contents(p.DbFilePath);
    const QByteArray bytes = Read(p.DbFilePath);
    // The preparing compaction may have kept a copy here, and the test later requires that the
    // failed run leaves none.
    QFile::remove(OldPath());
    // Hidden and system entries are listed too, so a leftover journal or work folder cannot escape
    // the comparison.
    const QStringList before = QDir(folder.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Declared outside the block so that the result outlives the cap, which must be lifted before
    // the checks and the second run need to write.
    CompactResult r;
    {
        FileSizeLimit full;
        ASSERT_TRUE(full.Cap(static_cast<rlim_t>(bytes.size() - GetParam().short_)));
        r = CompactDatabase(p.DbFilePath, OldPath());
    }
    EXPECT_FALSE(r.Compacted) << r.OldSize << " " << r.NewSize;
    EXPECT_TRUE(r.Why.contains(QLatin1String(GetParam().says))) << r.Why.toStdString();
    EXPECT_EQ(Read(p.DbFilePath), bytes);
    QString why;
    EXPECT_TRUE(CheckDatabase(p.DbFilePath, &why)) << why.toStdString();
    EXPECT_FALSE(QFile::exists(OldPath()));
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), before);
    const CompactResult again = CompactDatabase(p.DbFilePath, OldPath());
    EXPECT_TRUE(again.Compacted) << again.Why.toStdString();
    EXPECT_EQ(Contents(p.DbFilePath), rows);
    EXPECT_TRUE(CheckDatabase(OldPath(), &why)) << why.toStdString();
}

// With 1, the cap is one byte below the database's size, so a full copy cannot be finished. With
// 0, the copy just fits, but a journal of every page plus its own header goes past the cap, so the
// failure comes one step later.
INSTANTIATE_TEST_SUITE_P(Disks, DiskFillsDuringTheCompaction,
                         ::testing::Values(FullDisk{"BeforeTheKeptCopyIsWhole", true, 1, "cannot be kept as"},
                                           FullDisk{"WhileTheCompactionIsJournaled", false, 0, "cannot be compacted"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A database taken away from under its name after it was kept, as a broken network share or a person
// might: nothing is written to the file that no name leads to any more, and the kept copy stays, the
// only one left of what it held.
TEST_F(CompactTest, ADatabaseTakenAwayAfterItWasKeptIsNotWrittenAndItsCopyStays)
{
    const QString rows = Contents(p.DbFilePath);
    // The hook removes the database and then does the real rename, so keeping the copy succeeds
    // and the loss falls exactly between that step and the compaction. SQLite creates a missing
    // file by default, hence the check that none reappears under the name.
    const CompactResult r = CompactDatabase(p.DbFilePath, OldPath(), {},
                                            {.Place = [this](const QString& from, const QString& to) {
                                                QFile::remove(p.DbFilePath);
                                                return PlainRename(from, to);
                                            }});
    EXPECT_FALSE(r.Compacted);
    EXPECT_TRUE(r.Why.contains(QStringLiteral("is no longer the file that was kept"))) << r.Why.toStdString();
    EXPECT_FALSE(QFile::exists(p.DbFilePath));
    ASSERT_TRUE(QFile::exists(OldPath()));
    EXPECT_EQ(Contents(OldPath()), rows);
}

// The clock's own messages send users to compaction to repair a database; that is when a clock
// has crashed mid-write.
TEST_F(CompactTest, ADatabaseLeftMidWriteByACrashedClockIsSettledThenCompacted)
{
    // Read before the crash, because the unfinished write has to be rolled back: the rows to
    // expect are those from before it.
    const QString rows = Contents(p.DbFilePath);
    CrashMidWrite(p.DbFilePath);
    frmTcUtility panel(p);
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Compact the Database?"), dialogs::Yes);
    script.ExpectMsgBox(QStringLiteral("Finished"), dialogs::Ok).TextContains(QStringLiteral("tl.mdb has been compacted"));
    QTest::mouseClick(panel.cmdStarter(1), Qt::LeftButton);
    EXPECT_EQ(Contents(p.DbFilePath), rows);
    EXPECT_FALSE(QFile::exists(p.DbFilePath + QStringLiteral("-journal")));
}

TEST_F(CompactTest, ADatabaseReachedThroughALinkIsCompactedWhereItLivesAndTheLinkStays)
{
    const QString data = folder.Path() + QStringLiteral("data/");
    QDir().mkpath(data);
    ASSERT_TRUE(QFile::rename(p.DbFilePath, data + QStringLiteral("tl.mdb")));
    ASSERT_TRUE(QFile::link(data + QStringLiteral("tl.mdb"), p.DbFilePath));
    const QString rows = Contents(p.DbFilePath);
    const qint64 oldSize = QFileInfo(data + QStringLiteral("tl.mdb")).size();
    frmTcUtility panel(p);
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Compact the Database?"), dialogs::Yes);
    script.ExpectMsgBox(QStringLiteral("Finished"), dialogs::Ok).TextContains(QStringLiteral("tl.mdb has been compacted"));
    QTest::mouseClick(panel.cmdStarter(1), Qt::LeftButton);
    // Contents and sizes read through a link are those of its target, so only this check would
    // notice a compaction that put a plain file in the link's place.
    EXPECT_TRUE(QFileInfo(p.DbFilePath).isSymLink());
    EXPECT_EQ(Contents(data + QStringLiteral("tl.mdb")), rows);
    EXPECT_LT(QFileInfo(data + QStringLiteral("tl.mdb")).size(), oldSize);
    // The kept copy belongs beside the real file, not beside the link.
    EXPECT_EQ(QFileInfo(data + QStringLiteral("tlDbOld.mdb")).size(), oldSize);
    EXPECT_FALSE(QFileInfo::exists(OldPath()));
}

TEST_F(CompactTest, AFolderWithoutRoomIsNamedInTheRefusal)
{
    QString why;
    // 2 to the power 60 is about 1.15 quintillion bytes, more than a test disk offers. The cast
    // matters, as shifting a plain int that far is undefined.
    EXPECT_FALSE(HasRoom(folder.Path(), qint64(1) << 60, &why));
    EXPECT_TRUE(why.contains(QDir::toNativeSeparators(folder.Path()))) << why.toStdString();
    EXPECT_TRUE(HasRoom(folder.Path(), 1, &why));
}

TEST_F(CompactTest, AnUnreadableDatabaseIsReportedAndLeftAlone)
{
    // A run of 'x' lacks the header SQLite expects, so the file cannot be opened as a database.
    // The failure arrives in a box with the same "Finished" title as a success, and only the text
    // tells them apart.
    Write(p.DbFilePath, QByteArray(8192, 'x'));
    frmTcUtility panel(p);
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Compact the Database?"), dialogs::Yes);
    script.ExpectMsgBox(QStringLiteral("Finished"), dialogs::Ok).TextContains(QStringLiteral("Sorry, unable to compact the database "));
    QTest::mouseClick(panel.cmdStarter(1), Qt::LeftButton);
    EXPECT_EQ(Read(p.DbFilePath), QByteArray(8192, 'x'));
    EXPECT_FALSE(QFile::exists(NewPath()));
}

} // namespace
