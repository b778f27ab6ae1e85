#include "SharedFolder.h"

#include "platform/lockfile/DbLockFile.h"
#include "support/DialogScript.h"
#include "utilitypanel/BackupRestore.h"
#include "utilitypanel/DbMaintenance.h"
#include "utilitypanel/ScratchFiles.h"
#include "utilitypanel/frmTcUtility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cerrno>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// What a compaction or a restore makes sure of before it writes into the database: the database is
// the one it kept, the restored copy is the file the run wrote, the kept copy is whole, and each disk
// step worked.
namespace {

const QDateTime Now(QDate(2026, 3, 4), QTime(5, 6, 7));
const QString Punch = QStringLiteral(
    "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
    "VALUES (1, 'HoursWorked', '2026-03-04 08:00:00', NULL, 0, 0)");
const QString PunchCount = QStringLiteral("SELECT count(*) FROM TimeClock WHERE TimeIn = '2026-03-04 08:00:00'");

class RewriteGuardsTest : public SharedFolder {
protected:
    void SetUp() override
    {
        SharedFolder::SetUp();
        if (HasFatalFailure())
            return;
        archive = folder.FilePath(QStringLiteral("tl.zip"));
        ASSERT_TRUE(BackupDatabase(p.DbFilePath, archive).Succeeded());
        ASSERT_TRUE(RunSqlOnFile(p.DbFilePath, QStringLiteral("DELETE FROM TimeClock WHERE EmployeeId > 2")));
        current = Contents(p.DbFilePath);
    }

    QString Old() const { return Shared(QStringLiteral("tlDbOld.mdb")); }

    CompactResult Compact(const std::function<bool()>& beforeKeep = {}, const RewriteSteps& steps = {}) const
    {
        return CompactDatabase(p.DbFilePath, Old(), beforeKeep, steps);
    }
    RestoreOutcome Restore(const std::function<bool()>& beforeReplace = {}, const RewriteSteps& steps = {}) const
    {
        return RestoreDatabase(archive, QStringLiteral("tl.mdb"), p.DbFilePath, {}, beforeReplace, Now, steps);
    }

    // Somebody removes tl.ldb, taking it for a stale one; a clock starts on a new lock file, punches
    // and ends. Then the panel looks at its lock again, as it does before every keep.
    bool LockTakenAwayAndAClockPunched()
    {
        EXPECT_TRUE(QFile::remove(DbLockFile::PathFor(p.DbFilePath)));
        {
            DbLockFile clock;
            EXPECT_TRUE(clock.Acquire(p.DbFilePath, DbLockFile::Mode::Shared));
            EXPECT_TRUE(RunSqlOnFile(p.DbFilePath, Punch));
        }
        return LockStillHeld(p, QStringLiteral("Compacted"));
    }

    // Only tl.mdb (and what a test names) is left in the folder: no work folder, no kept copy.
    void ExpectOnlyInFolder(const QStringList& names) const
    {
        QStringList expected = names;
        expected << QStringLiteral("tl.mdb");
        expected.sort();
        QStringList found = QDir(Shared(QString())).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        found.removeAll(QStringLiteral("tl.ldb"));
        found.sort();
        EXPECT_EQ(found, expected);
    }

    QString archive;
    QString current;
};

// Somebody took the lock file away and a clock punched before the run held the database: the punch
// is kept with it, in tlDbOld.mdb and the compacted database alike.
TEST_F(RewriteGuardsTest, APunchMadeWhileTheLockWasAwayIsKeptByACompaction)
{
    DialogScript script;
    ASSERT_TRUE(OkTo(p, QStringLiteral("Compacted")));
    const CompactResult r = Compact([&] { return LockTakenAwayAndAClockPunched(); });
    ASSERT_TRUE(r.Compacted) << r.Why.toStdString();
    EXPECT_TRUE(p.LockTakenAgain);
    EXPECT_EQ(Count(p.DbFilePath, PunchCount), 1);
    EXPECT_EQ(Count(Old(), PunchCount), 1);
    p.DbLock.Release();
}

// The same punch before a restore is in the database it replaced, which is kept under a dated name.
TEST_F(RewriteGuardsTest, APunchMadeWhileTheLockWasAwayIsInTheDatabaseARestoreKeeps)
{
    DialogScript script;
    ASSERT_TRUE(OkTo(p, QStringLiteral("Restored")));
    const RestoreOutcome r = Restore([&] { return LockTakenAwayAndAClockPunched(); });
    ASSERT_TRUE(r.Restored) << r.Why.toStdString();
    EXPECT_EQ(Count(r.KeptAs, PunchCount), 1);
    EXPECT_EQ(Count(p.DbFilePath, PunchCount), 0);
    QString why;
    EXPECT_TRUE(CheckDatabase(r.KeptAs, &why)) << why.toStdString();
    p.DbLock.Release();
}

// Moves SQLite's file change counter on, as a commit does, but keeps the size and the last change
// time: a network share with coarse times shows nothing else of a commit.
void OnlyTheChangeCounterMoves(const QString& db)
{
    const QByteArray name = QFile::encodeName(db);
    struct stat before {};
    ASSERT_EQ(::stat(name.constData(), &before), 0);
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    unsigned char counter[4] = {};
    ASSERT_EQ(::pread(fd, counter, sizeof counter, 24), 4);
    ++counter[3];
    ASSERT_EQ(::pwrite(fd, counter, sizeof counter, 24), 4);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
    struct stat after {};
    ASSERT_EQ(::stat(name.constData(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// Another program, so that no descriptor of this one that holds SQLite's locks is closed.
void InAnotherProcess(const std::function<void()>& act)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        act();
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Between the keep and the write the database is held; a change that slipped past SQLite's lock
// all the same (here: the file written without it) keeps the restore from writing, and the kept
// copy, now older than the database, goes.
TEST_F(RewriteGuardsTest, TheChangeCounterAloneKeepsARestoreFromWriting)
{
    RewriteSteps steps;
    steps.WriteLockHeld = [&] { InAnotherProcess([&] { OnlyTheChangeCounterMoves(p.DbFilePath); }); };
    const QByteArray before = Read(p.DbFilePath);
    const RestoreOutcome r = Restore({}, steps);
    EXPECT_FALSE(r.Restored);
    EXPECT_TRUE(r.Why.contains(QStringLiteral("has changed since the copy was made"))) << r.Why.toStdString();
    EXPECT_NE(Read(p.DbFilePath), before);
    EXPECT_EQ(Contents(p.DbFilePath), current);
    ExpectOnlyInFolder({});
}

// A clock that commits in the moment between the keep and the write makes the restore keep the
// database again: it then goes ahead, and only the copy of the database it replaced is left.
TEST_F(RewriteGuardsTest, ARestoreKeepsTheDatabaseAgainWhenItChangedBeforeTheWrite)
{
    int locks = 0;
    RewriteSteps steps;
    steps.WriteLockHeld = [&] {
        if (++locks == 1)
            InAnotherProcess([&] { OnlyTheChangeCounterMoves(p.DbFilePath); });
    };
    const RestoreOutcome r = Restore({}, steps);
    ASSERT_TRUE(r.Restored) << r.Why.toStdString();
    EXPECT_EQ(locks, 2);
    EXPECT_EQ(Contents(r.KeptAs), current);
    ExpectOnlyInFolder({QFileInfo(r.KeptAs).fileName()});
}

// A clock in the middle of a punch holds SQLite's lock for a moment: a compaction, a backup or a
// restore started then waits for it, as one clock waits for another, instead of failing with
// "database is locked"; the punch is kept.
enum class Run { Compaction, Backup, Restore };

class WhileAClockIsMidPunch : public RewriteGuardsTest, public ::testing::WithParamInterface<Run> {
protected:
    // Another program (started before this one opens the database, so it shares none of its SQLite
    // state) takes the write lock, punches and commits a second later.
    pid_t PunchSlowly(int ready)
    {
        const QByteArray db = QFile::encodeName(p.DbFilePath);
        const QByteArray punch = Punch.toUtf8();
        const pid_t pid = ::fork();
        if (pid != 0)
            return pid;
        sqlite3* h = nullptr;
        bool ok = sqlite3_open_v2(db.constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
            && sqlite3_exec(h, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK
            && sqlite3_exec(h, punch.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        (void)!::write(ready, ok ? "1" : "0", 1);
        ::usleep(1000000);
        ok = ok && sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(h);
        ::_exit(ok ? 0 : 1);
    }
};

TEST_P(WhileAClockIsMidPunch, ARunWaitsForThePunchInsteadOfFailing)
{
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t clock = PunchSlowly(pipe[1]);
    ASSERT_GT(clock, 0);
    char ready = 0;
    ASSERT_EQ(::read(pipe[0], &ready, 1), 1);
    ::close(pipe[0]);
    ::close(pipe[1]);
    ASSERT_EQ(ready, '1') << "the clock could not begin its punch";
    QString why;
    QString kept;
    switch (GetParam()) {
    case Run::Compaction: why = Compact().Why; kept = Old(); break;
    case Run::Backup: {
        const zipfile::Result r = BackupDatabase(p.DbFilePath, Shared(QStringLiteral("tl.zip")));
        why = r.Succeeded() ? QString() : r.Text;
        break;
    }
    case Run::Restore: {
        const RestoreOutcome r = Restore();
        why = r.Why;
        kept = r.KeptAs;
        break;
    }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(clock, &status, 0), clock);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the punch was not committed";
    EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    // The run came after the punch: the punch is in what it kept, or in the database itself.
    EXPECT_EQ(Count(kept.isEmpty() ? p.DbFilePath : kept, PunchCount), 1);
}

INSTANTIATE_TEST_SUITE_P(Runs, WhileAClockIsMidPunch, ::testing::Values(Run::Compaction, Run::Backup, Run::Restore),
                         [](const auto& info) {
                             return info.param == Run::Compaction ? "Compaction" : info.param == Run::Backup ? "Backup" : "Restore";
                         });

// A lock that had to be taken again is no silent go-ahead: where nothing changed the compaction goes
// on, and its box says the lock was lost on the way.
TEST_F(RewriteGuardsTest, ALockTakenAgainOverAnUnchangedDatabaseIsToldInTheClosingBox)
{
    frmTcUtility panel(p);
    DialogScript script;
    ASSERT_TRUE(OkTo(p, QStringLiteral("Compacted")));
    ASSERT_TRUE(QFile::remove(DbLockFile::PathFor(p.DbFilePath)));
    script.ExpectMsgBox(QStringLiteral("Compact the Database?"), dialogs::Yes);
    script.ExpectMsgBox(QStringLiteral("Finished"), dialogs::Ok)
        .TextContains(QStringLiteral("tl.mdb has been compacted"))
        .TextContains(QStringLiteral("had to be taken again"));
    panel.cmdStarter_Click(1);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(Contents(p.DbFilePath), current);
}

TEST_F(RewriteGuardsTest, AnUndisturbedCompactionSaysNothingOfTheLock)
{
    frmTcUtility panel(p);
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Compact the Database?"), dialogs::Yes);
    auto box = script.ExpectMsgBox(QStringLiteral("Finished"), dialogs::Ok).TextContains(QStringLiteral("tl.mdb has been compacted"));
    panel.cmdStarter_Click(1);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_FALSE(box.Text().contains(QStringLiteral("taken again"))) << box.Text().toStdString();
}

// Whoever may write the database folder may rename the run's private work folder and put a link to
// a folder of theirs in its place, with an empty file of theirs waiting under the work file's name.
// The work goes on in the run's own folder, wherever it now is, and their file never becomes tl.mdb.
class RedirectedWorkFolder : public RewriteGuardsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RedirectedWorkFolder, NeverTakesTheCopyFromTheFolderTheLinkLeadsTo)
{
    const bool compaction = GetParam();
    const QString theirs = Shared(QStringLiteral("theirs"));
    const QString waiting = theirs + (compaction ? QStringLiteral("/tlDbOld.mdb") : QStringLiteral("/tlDbRestore.mdb"));
    QString moved;
    RewriteSteps steps;
    steps.WorkFolderMade = [&](const QString& work) {
        moved = work + QStringLiteral("-moved");
        ASSERT_EQ(::rename(QFile::encodeName(work).constData(), QFile::encodeName(moved).constData()), 0);
        ASSERT_TRUE(QDir().mkdir(theirs));
        Write(waiting, QByteArray());
        ASSERT_TRUE(QFile::link(theirs, work));
    };
    bool done = false;
    QString why;
    if (compaction) {
        const CompactResult r = Compact({}, steps);
        done = r.Compacted;
        why = r.Why;
    } else {
        const RestoreOutcome r = Restore({}, steps);
        done = r.Restored;
        why = r.Why;
    }
    ASSERT_TRUE(done) << why.toStdString();
    EXPECT_EQ(QFileInfo(waiting).size(), 0);
    EXPECT_EQ(QDir(theirs).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QFileInfo(waiting).fileName()});
    ExpectPlainFile(p.DbFilePath);
    EXPECT_NE(FileNodeOf(p.DbFilePath), FileNodeOf(waiting));
    EXPECT_EQ(QDir(moved).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Runs, RedirectedWorkFolder, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Compaction" : "Restore"; });

// The backup builds its archive in a work folder beside it; renamed and replaced by a link to a
// folder where the archive's name is taken by a folder, it still builds the archive in its own.
TEST_F(RewriteGuardsTest, ABackupBuildsItsArchiveInItsOwnWorkFolderWhateverIsPutAtItsName)
{
    const QString shared = Shared(QStringLiteral("tl.zip"));
    const QString theirs = Shared(QStringLiteral("theirs"));
    RunHooks hooks;
    hooks.StepStarted = [&](RunStep step) {
        if (step != RunStep::Compression)
            return;
        const QStringList work = QDir(Shared(QString())).entryList({QStringLiteral("tlWork.tlscratch-*")}, QDir::Dirs | QDir::Hidden);
        ASSERT_EQ(work.size(), 1);
        const QString path = Shared(work.first());
        ASSERT_TRUE(QDir().rename(path, path + QStringLiteral("-moved")));
        ASSERT_TRUE(QDir().mkpath(theirs + QStringLiteral("/tl.zip")));
        ASSERT_TRUE(QFile::link(theirs, path));
    };
    const zipfile::Result r = BackupDatabase(p.DbFilePath, shared, hooks);
    ASSERT_TRUE(r.Succeeded()) << r.Text.toStdString();
    ExpectPlainFile(shared);
    EXPECT_TRUE(TestBackup(shared, QStringLiteral("tl.mdb")).Succeeded());
    EXPECT_TRUE(QFileInfo(theirs + QStringLiteral("/tl.zip")).isDir());
    EXPECT_EQ(QDir(theirs).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("tl.zip")});
}

// A file put in place of the work file after it was checked is not the run's own: it never goes in.
TEST_F(RewriteGuardsTest, AWorkFileSubstitutedAfterItsCheckNeverGoesIn)
{
    const QString other = DatabaseWithPunches(1, 1, QStringLiteral("other.mdb"));
    const QByteArray before = Read(p.DbFilePath);
    QString work;
    RewriteSteps steps;
    steps.WorkFolderMade = [&](const QString& path) { work = path; };
    const RestoreOutcome r = Restore(
        [&] {
            const QString copy = work + QStringLiteral("/tlDbRestore.mdb");
            EXPECT_TRUE(QFile::remove(copy));
            EXPECT_TRUE(QFile::copy(other, copy));
            return true;
        },
        steps);
    EXPECT_FALSE(r.Restored);
    EXPECT_TRUE(r.Why.contains(QStringLiteral("is not the file this run wrote"))) << r.Why.toStdString();
    EXPECT_EQ(Read(p.DbFilePath), before);
    ExpectOnlyInFolder({});
}

// Another file renamed over the database's name after the keep is not the database that was kept:
// nothing is written to either, and the kept copy stays, the only one left of what the database held.
TEST_F(RewriteGuardsTest, AnotherFilePutAtTheNameAfterTheKeepIsNeverWritten)
{
    const QString other = DatabaseWithPunches(1, 1, QStringLiteral("other.mdb"));
    const QByteArray theirs = Read(other);
    RewriteSteps steps;
    steps.Place = [&](const QString& from, const QString& to) { return PlainRename(from, to) && PlainRename(other, p.DbFilePath); };
    const RestoreOutcome r = Restore({}, steps);
    EXPECT_FALSE(r.Restored);
    EXPECT_TRUE(r.Why.contains(QStringLiteral("is no longer the file that was kept"))) << r.Why.toStdString();
    EXPECT_EQ(Read(p.DbFilePath), theirs);
    const QString kept = Shared(QStringLiteral("tl-20260304-050607.mdb"));
    EXPECT_TRUE(r.Why.contains(QDir::toNativeSeparators(kept))) << r.Why.toStdString();
    EXPECT_EQ(Contents(kept), current);
}

// A restore where there was no database never replaces one that turns up under the name before its
// own file takes it.
TEST_F(RewriteGuardsTest, ARestoreWhereNoDatabaseWasLeavesOneThatTurnsUpMeanwhile)
{
    ASSERT_TRUE(QFile::remove(p.DbFilePath));
    const QString other = DatabaseWithPunches(1, 1, QStringLiteral("other.mdb"));
    const QByteArray theirs = Read(other);
    RewriteSteps steps;
    steps.Sync = [&](int fd) {
        EXPECT_TRUE(QFile::copy(other, p.DbFilePath));
        return SyncToDisk(fd);
    };
    const RestoreOutcome r = Restore({}, steps);
    EXPECT_FALSE(r.Restored);
    EXPECT_EQ(Read(p.DbFilePath), theirs);
}

struct FailedFlush {
    const char* label;
    // The step that fails, put into otherwise plain steps.
    std::function<void(RewriteSteps&)> fail;
    const char* reason;
};

void PrintTo(const FailedFlush& c, std::ostream* os)
{
    *os << c.label;
}

class FailedFlushes : public RewriteGuardsTest, public ::testing::WithParamInterface<FailedFlush> {};

// Whichever flush fails, the database stays as it was, and nothing is left of the run's files.
TEST_P(FailedFlushes, LeaveTheDatabaseAsItWasAndSayWhy)
{
    const QByteArray before = Read(p.DbFilePath);
    RewriteSteps steps;
    GetParam().fail(steps);
    const CompactResult r = Compact({}, steps);
    EXPECT_FALSE(r.Compacted);
    EXPECT_TRUE(r.Why.contains(QString::fromLatin1(GetParam().reason))) << r.Why.toStdString();
    EXPECT_TRUE(r.Why.contains(QStringLiteral("Input/output error"))) << r.Why.toStdString();
    EXPECT_EQ(Read(p.DbFilePath), before);
    ExpectPlainFile(p.DbFilePath);
    ExpectOnlyInFolder({});
}

bool FailWithIoError()
{
    errno = EIO;
    return false;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FailedFlushes,
    ::testing::Values(
        FailedFlush{"TheFolder", [](RewriteSteps& s) { s.Flush = [](const QString&) { return FailWithIoError(); }; },
                    "cannot be written to the disk"},
        FailedFlush{"TheKeptCopy", [](RewriteSteps& s) { s.Sync = [](int) { return FailWithIoError(); }; }, "cannot be kept as"}),
    [](const auto& info) { return std::string(info.param.label); });

// The previous file is kept as a whole copy of its own, made through SQLite, with the database's rights.
TEST_F(RewriteGuardsTest, ThePreviousFileIsKeptAsAWholeCopyWithTheDatabasesRights)
{
    const struct stat rights = StatOf(p.DbFilePath);
    const CompactResult r = Compact();
    ASSERT_TRUE(r.Compacted) << r.Why.toStdString();
    EXPECT_EQ(Contents(Old()), current);
    QString why;
    EXPECT_TRUE(CheckDatabase(Old(), &why)) << why.toStdString();
    ExpectPlainFile(Old());
    EXPECT_EQ(StatOf(Old()).st_mode & 0777, rights.st_mode & 0777);
    EXPECT_EQ(StatOf(Old()).st_gid, rights.st_gid);
    EXPECT_NE(FileNodeOf(Old()), FileNodeOf(p.DbFilePath));
    EXPECT_EQ(Contents(p.DbFilePath), current);
    ExpectSameRights(p.DbFilePath, rights);
    ExpectOnlyInFolder({QStringLiteral("tlDbOld.mdb")});
}

// A folder planted where the previous file is kept stops every compaction; the box says whose it is,
// so somebody knows whom to ask.
TEST_F(RewriteGuardsTest, AFolderInThePlaceOfTheKeptFileIsRefusedNamingItsOwner)
{
    ASSERT_TRUE(QDir().mkdir(Old()));
    const struct passwd* nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    if (nobody) {
        ASSERT_EQ(::chown(QFile::encodeName(Old()).constData(), nobody->pw_uid, static_cast<gid_t>(-1)), 0);
    }
    const struct passwd* owner = ::getpwuid(StatOf(Old()).st_uid);
    ASSERT_NE(owner, nullptr);
    const QByteArray before = Read(p.DbFilePath);
    const CompactResult r = Compact();
    EXPECT_FALSE(r.Compacted);
    EXPECT_TRUE(r.Why.contains(QStringLiteral("is in the way"))) << r.Why.toStdString();
    EXPECT_TRUE(r.Why.contains(QStringLiteral("a folder that belongs to ") + QString::fromLocal8Bit(owner->pw_name)))
        << r.Why.toStdString();
    EXPECT_EQ(Read(p.DbFilePath), before);
    EXPECT_TRUE(QFileInfo(Old()).isDir());
}

// The restore keeps the database it replaces under a dated name; a link left there, even one that
// leads nowhere, is somebody's and stays: the next free name is taken.
TEST_F(RewriteGuardsTest, ADanglingLinkAtTheDatedKeepNameIsPassedOver)
{
    const QString dated = Shared(QStringLiteral("tl-20260304-050607.mdb"));
    const QString nowhere = Shared(QStringLiteral("gone.mdb"));
    ASSERT_TRUE(QFile::link(nowhere, dated));
    const RestoreOutcome r = Restore();
    ASSERT_TRUE(r.Restored) << r.Why.toStdString();
    EXPECT_EQ(r.KeptAs, Shared(QStringLiteral("tl-20260304-050607-2.mdb")));
    EXPECT_EQ(Contents(r.KeptAs), current);
    EXPECT_EQ(QFileInfo(dated).symLinkTarget(), nowhere);
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

// A second panel restoring in the same second (its lock file taken for a stale one) keeps its
// database under the same dated name a moment before this run names its copy: the copy takes the
// next free name, and the restore goes on; what the other run kept is left as it is.
TEST_F(RewriteGuardsTest, ADatedNameTakenAfterItWasFoundFreeIsPassedOver)
{
    const QString dated = Shared(QStringLiteral("tl-20260304-050607.mdb"));
    RewriteSteps steps;
    steps.KeepHeld = [&] { Write(dated, "the kept copy of another run"); };
    const RestoreOutcome r = Restore({}, steps);
    ASSERT_TRUE(r.Restored) << r.Why.toStdString();
    EXPECT_EQ(r.KeptAs, Shared(QStringLiteral("tl-20260304-050607-2.mdb")));
    EXPECT_EQ(Contents(r.KeptAs), current);
    EXPECT_EQ(Read(dated), QByteArray("the kept copy of another run"));
}

struct OwnName {
    const char* label;
    const char* name; // the database file's own name
    bool throughLink; // reached through tl.mdb, a link in another folder
};

void PrintTo(const OwnName& c, std::ostream* os)
{
    *os << c.label;
}

class DatabasesNamedLikeLeftovers : public PanelTest, public ::testing::WithParamInterface<OwnName> {};

// The sweep of what earlier compactions left goes by name; a database that bears one of those names
// is never swept away, however it is reached.
TEST_P(DatabasesNamedLikeLeftovers, AreNeverRemovedByTheLeftoverSweep)
{
    const QString data = folder.Path() + QStringLiteral("data/");
    ASSERT_TRUE(QDir().mkpath(data));
    const QString itself = data + QString::fromLatin1(GetParam().name);
    ASSERT_TRUE(QFile::rename(DatabaseWithPunches(3, 5), itself));
    p.DbFilePath = itself;
    if (GetParam().throughLink) {
        p.DbFilePath = folder.FilePath(QStringLiteral("tl.mdb"));
        ASSERT_TRUE(QFile::link(itself, p.DbFilePath));
    }
    const QString rows = Contents(itself);
    RemoveCompactionLeftovers(p.DbFilePath);
    EXPECT_EQ(Contents(itself), rows);
    CompactDatabase(p.DbFilePath, data + QStringLiteral("tlDbOld.mdb"));
    ASSERT_TRUE(QFileInfo(itself).isFile());
    EXPECT_EQ(Contents(itself), rows);
}

INSTANTIATE_TEST_SUITE_P(Names, DatabasesNamedLikeLeftovers,
                         ::testing::Values(OwnName{"OldNameItself", "tlDbOld.mdb", false},
                                           OwnName{"OldNameBehindALink", "tlDbOld.mdb", true},
                                           OwnName{"NewNameItself", "tlDbNew.mdb", false},
                                           OwnName{"NewNameBehindALink", "tlDbNew.mdb", true}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
