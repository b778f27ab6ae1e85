#include "PanelTest.h"

#include "platform/lockfile/DbLockFile.h"
#include "support/DialogScript.h"
#include "shared/FileIdentity.h"
#include "support/SecondUser.h"
#include "utilitypanel/BackupRestore.h"
#include "utilitypanel/DbMaintenance.h"
#include "utilitypanel/frmTcUtility.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cstdio>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// The panel of a user who reaches a shared database through a link in a folder they may not write:
// the lock beside the link cannot be made there, and only the lock beside the file itself keeps the
// clocks out. Each test lays the folders out here and runs again as a second user, who plays the panel.
namespace {

const char* kLinkVariable = "TL_SECOND_USER_LINK";

// Nobody writes it, its owner neither: the second user is this user where no other can be played.
const QFile::Permissions kFolderNoneWrite = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
    | QFile::ReadOther | QFile::ExeOther;
const QFile::Permissions kFolderAllWrite = kFolderNoneWrite | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
const QFile::Permissions kFileAllWrite = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
    | QFile::ReadOther | QFile::WriteOther;

class SharedFolderLockTest : public PanelTest {
protected:
    // Folders nobody may write would keep their files from being cleaned away.
    void TearDown() override
    {
        for (const char* name : {"links", "data"}) {
            if (QFileInfo::exists(folder.FilePath(QString::fromLatin1(name))))
                QFile::setPermissions(folder.FilePath(QString::fromLatin1(name)), kFolderAllWrite);
        }
    }

    // links/tl.mdb leads to data/tl.mdb; the second user may write the database and, when
    // `dataWritable`, its folder, but never the folder of the link.
    QString LayOut(bool dataWritable)
    {
        QFile::setPermissions(folder.Path(), kFolderNoneWrite | QFile::WriteOwner);
        QDir(folder.Path()).mkdir(QStringLiteral("links"));
        QDir(folder.Path()).mkdir(QStringLiteral("data"));
        QFile::copy(p.DbFilePath, Real());
        QFile::setPermissions(Real(), kFileAllWrite);
        EXPECT_TRUE(QFile::link(Real(), Link()));
        QFile::setPermissions(folder.FilePath(QStringLiteral("links")), kFolderNoneWrite);
        QFile::setPermissions(folder.FilePath(QStringLiteral("data")), dataWritable ? kFolderAllWrite : kFolderNoneWrite);
        return Link();
    }
    QString Real() const { return folder.FilePath(QStringLiteral("data/tl.mdb")); }
    QString Link() const { return folder.FilePath(QStringLiteral("links/tl.mdb")); }

    // A clock of the first user, holding the lock beside the file itself as every clock does.
    std::unique_ptr<QProcess> ClockOnTheFileItself() const
    {
        auto clock = std::make_unique<QProcess>();
        clock->start(QStringLiteral("flock"),
                     {QStringLiteral("--shared"), DbLockFile::PathFor(Real()), QStringLiteral("sleep"), QStringLiteral("60")});
        EXPECT_TRUE(clock->waitForStarted());
        QElapsedTimer waited;
        waited.start();
        while (!DbLockFile::InUse(Real()) && waited.elapsed() < 5000)
            QThread::msleep(10);
        EXPECT_TRUE(DbLockFile::InUse(Real())) << "the stand-in clock never took the lock";
        return clock;
    }

    // The second user's panel values, on the link.
    void AsSecondUser()
    {
        p.DbFilePath = qEnvironmentVariable(kLinkVariable);
    }
};

TEST_F(SharedFolderLockTest, ThroughALinkInAFolderThePanelCannotWriteARunningClockStillKeepsItOut)
{
    if (IsSecondUserRun(kLinkVariable)) {
        AsSecondUser();
        const QString real = QFileInfo(p.DbFilePath).canonicalFilePath();
        const QByteArray before = Read(real);
        frmTcUtility panel(p);
        DialogScript script;
        script.ExpectMsgBox(QStringLiteral("Tempolark cannot be Compacted at this time!"), dialogs::Ok)
            .TextContains(QStringLiteral("while the Tempolark is open."));
        panel.cmdStarter_Click(1);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_FALSE(p.DbLock.IsHeld());
        EXPECT_EQ(Read(real), before);
        EXPECT_FALSE(QFile::exists(QFileInfo(real).dir().filePath(QStringLiteral("tlDbOld.mdb"))));
        return;
    }
    const QString link = LayOut(true);
    const auto clock = ClockOnTheFileItself();
    RunThisTestAsSecondUser(kLinkVariable, link);
}

// Held beside the file itself, the lock keeps out a clock that names the file, and a lock file put
// in its place there is noticed before anything is replaced.
TEST_F(SharedFolderLockTest, ThroughALinkInAFolderThePanelCannotWriteTheLockBesideTheFileItselfIsHeldAndWatched)
{
    if (IsSecondUserRun(kLinkVariable)) {
        AsSecondUser();
        const QString real = QFileInfo(p.DbFilePath).canonicalFilePath();
        DialogScript script;
        ASSERT_TRUE(OkTo(p, QStringLiteral("Restored")));
        ASSERT_TRUE(p.DbLock.IsHeld());
        EXPECT_TRUE(p.DbLock.StillGuards());
        {
            DbLockFile clock;
            EXPECT_FALSE(clock.Acquire(real, DbLockFile::Mode::Shared));
        }
        ASSERT_TRUE(QFile::remove(DbLockFile::PathFor(real)));
        DbLockFile clock;
        ASSERT_TRUE(clock.Acquire(real, DbLockFile::Mode::Shared)); // a clock on a fresh lock file
        EXPECT_FALSE(p.DbLock.StillGuards());
        script.ExpectMsgBox(QStringLiteral("Tempolark cannot be Restored at this time!"), dialogs::Ok)
            .TextContains(QStringLiteral("while the Tempolark is open."));
        EXPECT_FALSE(LockStillHeld(p, QStringLiteral("Restored")));
        EXPECT_FALSE(p.DbLock.IsHeld());
        return;
    }
    RunThisTestAsSecondUser(kLinkVariable, LayOut(true));
}

// The lock beside the file itself is removed while a compaction of the second user works; a clock
// started through the link takes a new one, punches and ends. The panel takes its lock again, and
// the punch stays in the database and in the previous file it keeps.
TEST_F(SharedFolderLockTest, ThroughALinkAPunchMadeWhileTheLockWasReplacedIsKeptByTheCompaction)
{
    if (IsSecondUserRun(kLinkVariable)) {
        AsSecondUser();
        const QString real = QFileInfo(p.DbFilePath).canonicalFilePath();
        const QString punched = QStringLiteral("SELECT count(*) FROM TimeClock WHERE TimeIn = '2026-03-04 08:00:00'");
        DialogScript script;
        ASSERT_TRUE(OkTo(p, QStringLiteral("Compacted")));
        const CompactResult r = CompactDatabase(p.DbFilePath, QFileInfo(real).dir().filePath(QStringLiteral("tlDbOld.mdb")), [&] {
            EXPECT_TRUE(QFile::remove(DbLockFile::PathFor(real)));
            {
                DbLockFile clock;
                EXPECT_TRUE(clock.Acquire(FileItself(p.DbFilePath), DbLockFile::Mode::Shared));
                EXPECT_TRUE(RunSqlOnFile(p.DbFilePath,
                                         QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
                                                        "VALUES (1, 'HoursWorked', '2026-03-04 08:00:00', NULL, 0, 0)")));
            }
            return LockStillHeld(p, QStringLiteral("Compacted"));
        });
        EXPECT_TRUE(r.Compacted) << r.Why.toStdString();
        EXPECT_TRUE(p.LockTakenAgain);
        EXPECT_EQ(Count(real, punched), 1);
        EXPECT_EQ(Count(QFileInfo(real).dir().filePath(QStringLiteral("tlDbOld.mdb")), punched), 1);
        p.DbLock.Release();
        return;
    }
    const QString link = LayOut(true);
    // The second user's own group, so a compaction of theirs could give the copy the database's group.
    if (const struct group* g = ::geteuid() == 0 ? ::getgrnam("nogroup") : nullptr) {
        ASSERT_EQ(::chown(QFile::encodeName(Real()).constData(), static_cast<uid_t>(-1), g->gr_gid), 0);
    }
    RunThisTestAsSecondUser(kLinkVariable, link);
}

// The work folder is reached through its descriptor, never by the name it had: moved where this
// user can no longer reach it by any name, the compaction still writes and checks the copy it keeps, and compacts the database.
TEST_F(SharedFolderLockTest, AWorkFolderThatNoNameReachesAnyMoreStillServesTheCompaction)
{
    if (IsSecondUserRun(kLinkVariable)) {
        AsSecondUser();
        const QString real = QFileInfo(p.DbFilePath).canonicalFilePath();
        const QString rows = Contents(real);
        const QString hidden = QFileInfo(real).dir().filePath(QStringLiteral("hidden"));
        RewriteSteps steps;
        steps.WorkFolderMade = [&](const QString& work) {
            ASSERT_TRUE(QDir().mkdir(hidden));
            ASSERT_EQ(::rename(QFile::encodeName(work).constData(), QFile::encodeName(hidden + QStringLiteral("/work")).constData()), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(hidden).constData(), 0), 0);
        };
        const CompactResult r = CompactDatabase(p.DbFilePath, QFileInfo(real).dir().filePath(QStringLiteral("tlDbOld.mdb")), {}, steps);
        ::chmod(QFile::encodeName(hidden).constData(), 0700);
        ASSERT_TRUE(r.Compacted) << r.Why.toStdString();
        EXPECT_EQ(Contents(real), rows);
        EXPECT_EQ(QDir(hidden + QStringLiteral("/work")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        return;
    }
    const QString link = LayOut(true);
    if (const struct group* g = ::geteuid() == 0 ? ::getgrnam("nogroup") : nullptr) {
        ASSERT_EQ(::chown(QFile::encodeName(Real()).constData(), static_cast<uid_t>(-1), g->gr_gid), 0);
    }
    RunThisTestAsSecondUser(kLinkVariable, link);
}

// A member who is not in the database's group cannot give a new file that group: the other members
// would lose the database, so neither a compaction nor a restore replaces it, and the box names the
// group.
TEST_F(SharedFolderLockTest, ADatabaseOfAGroupTheUserIsNotInIsNeverReplacedAndTheGroupIsNamed)
{
    if (IsSecondUserRun(kLinkVariable)) {
        AsSecondUser();
        const QString real = QFileInfo(p.DbFilePath).canonicalFilePath();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
        const struct group* g = ::getgrgid(st.st_gid);
        ASSERT_NE(g, nullptr);
        const QString group = QString::fromLocal8Bit(g->gr_name);
        const QByteArray before = Read(real);
        const QString archive = QFileInfo(real).dir().filePath(QStringLiteral("tl.zip"));
        ASSERT_TRUE(BackupDatabase(p.DbFilePath, archive).Succeeded());
        const CompactResult c = CompactDatabase(p.DbFilePath, QFileInfo(real).dir().filePath(QStringLiteral("tlDbOld.mdb")));
        EXPECT_FALSE(c.Compacted);
        EXPECT_TRUE(c.Why.contains(QStringLiteral("the group ") + group)) << c.Why.toStdString();
        const RestoreOutcome r = RestoreDatabase(archive, QStringLiteral("tl.mdb"), p.DbFilePath, {}, {}, QDateTime::currentDateTime());
        EXPECT_FALSE(r.Restored);
        EXPECT_TRUE(r.Why.contains(QStringLiteral("the group ") + group)) << r.Why.toStdString();
        EXPECT_EQ(Read(real), before);
        EXPECT_EQ(QDir(QFileInfo(real).absolutePath()).entryList({QStringLiteral("tl*.mdb")}, QDir::AllEntries | QDir::System),
                  QStringList{QStringLiteral("tl.mdb")});
        return;
    }
    if (::geteuid() != 0) {
        std::printf("skipped: only a second user can be outside the group of a file this user makes\n");
        GTEST_SKIP() << "only a second user can be outside the group of a file this user makes";
    }
    const QString link = LayOut(true);
    // root's group, which the second user is not in.
    ASSERT_EQ(::chown(QFile::encodeName(Real()).constData(), static_cast<uid_t>(-1), 0), 0);
    RunThisTestAsSecondUser(kLinkVariable, link);
}

// A member who may write the folder but not the database file cannot change it: neither a compaction
// nor a restore copies or extracts anything first, and the box says what would help, not to wait.
TEST_F(SharedFolderLockTest, ADatabaseTheMemberMayNotWriteIsRefusedBeforeAnythingIsCopied)
{
    if (IsSecondUserRun(kLinkVariable)) {
        AsSecondUser();
        const QString real = QFileInfo(p.DbFilePath).canonicalFilePath();
        const QByteArray before = Read(real);
        const QString archive = QFileInfo(real).dir().filePath(QStringLiteral("tl.zip"));
        ASSERT_TRUE(BackupDatabase(p.DbFilePath, archive).Succeeded());
        bool worked = false;
        RewriteSteps steps;
        steps.WorkFolderMade = [&](const QString&) { worked = true; };
        RunHooks hooks;
        hooks.StepStarted = [&](RunStep) { worked = true; };
        const CompactResult c = CompactDatabase(p.DbFilePath, QFileInfo(real).dir().filePath(QStringLiteral("tlDbOld.mdb")), {}, steps);
        EXPECT_FALSE(c.Compacted);
        const RestoreOutcome r = RestoreDatabase(archive, QStringLiteral("tl.mdb"), p.DbFilePath, hooks, {},
                                                 QDateTime::currentDateTime(), steps);
        EXPECT_FALSE(r.Restored);
        EXPECT_FALSE(worked) << "the run copied or extracted before it refused";
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
        const struct passwd* owner = ::getpwuid(st.st_uid);
        ASSERT_NE(owner, nullptr);
        for (const QString& why : {c.Why, r.Why}) {
            EXPECT_TRUE(why.contains(QStringLiteral("this user may not write it"))) << why.toStdString();
            EXPECT_TRUE(why.contains(QStringLiteral("Ask the file's owner (") + QString::fromLocal8Bit(owner->pw_name)))
                << why.toStdString();
            EXPECT_FALSE(why.contains(QStringLiteral("once nobody uses Tempolark"))) << why.toStdString();
        }
        EXPECT_EQ(Read(real), before);
        EXPECT_EQ(QDir(QFileInfo(real).absolutePath()).entryList({QStringLiteral("tl*.mdb")}, QDir::AllEntries | QDir::System),
                  QStringList{QStringLiteral("tl.mdb")});
        return;
    }
    if (::geteuid() != 0) {
        std::printf("skipped: only a second user can be kept from writing a file this user makes\n");
        GTEST_SKIP() << "only a second user can be kept from writing a file this user makes";
    }
    const QString link = LayOut(true);
    // The second user's own group, which a new file of theirs can take; only the owner may write.
    const struct group* g = ::getgrnam("nogroup");
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(::chown(QFile::encodeName(Real()).constData(), 0, g->gr_gid), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(Real()).constData(), 0644), 0);
    RunThisTestAsSecondUser(kLinkVariable, link);
}

// Where no lock file can be made at all, nobody can tell whether a clock is about to start: the panel
// refuses, and says which folder and why, not that Tempolark is open.
TEST_F(SharedFolderLockTest, WhereNoLockFileCanBeMadeTheActionIsRefusedNamingTheFolderAndWhy)
{
    if (IsSecondUserRun(kLinkVariable)) {
        AsSecondUser();
        const QString dataFolder = QFileInfo(QFileInfo(p.DbFilePath).canonicalFilePath()).absolutePath();
        frmTcUtility panel(p);
        DialogScript script;
        auto box = script.ExpectMsgBox(QStringLiteral("Tempolark cannot be Backed Up at this time!"), dialogs::Ok)
                       .TextContains(QDir::toNativeSeparators(dataFolder))
                       .TextContains(QStringLiteral("tl.ldb cannot be made"))
                       .TextContains(QStringLiteral("Permission denied"))
                       .Style(dialogs::Critical | dialogs::OkOnly);
        panel.cmdStarter_Click(3);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_FALSE(box.Text().contains(QStringLiteral("while the Tempolark is open"))) << box.Text().toStdString();
        EXPECT_FALSE(p.DbLock.IsHeld());
        return;
    }
    RunThisTestAsSecondUser(kLinkVariable, LayOut(false));
}

} // namespace
