#include "platform/ado/Connection.h"
#include "platform/lockfile/DbLockFile.h"
#include "support/DialogScript.h"
#include "support/SecondUser.h"
#include "support/TempProgramFolder.h"
#include "timeclock/startup/Program.h"
#include "timeclock/startup/Startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

// Start-up as a second user of a database folder that another user set up. Each test runs twice:
// here, where it lays out the shared folder, and again in a process of its own as the unprivileged
// user `nobody` (or as this user when it is not root), where the start-up itself runs and is checked.
namespace {

const char* kDatabaseVariable = "TL_SECOND_USER_DB";
const QFile::Permissions kFolderAll = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
    | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

bool IsSecondUser()
{
    return IsSecondUserRun(kDatabaseVariable);
}

class SecondUserStartupTest : public ::testing::Test {
protected:
    // A read-only folder would keep its files from being cleaned away.
    void TearDown() override
    {
        if (QFileInfo::exists(folder.FilePath(QStringLiteral("shared"))))
            QFile::setPermissions(folder.FilePath(QStringLiteral("shared")), kFolderAll);
    }

    // The shared folder of the other user's database, with the given rights.
    QString SharedDatabase(QFile::Permissions folderRights, QFile::Permissions fileRights)
    {
        QFile::setPermissions(folder.Path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                 | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        QDir(folder.Path()).mkdir(QStringLiteral("shared"));
        const QString db = folder.CopyBaseDatabase(QStringLiteral("shared/tl.mdb"));
        QFile::setPermissions(db, fileRights);
        QFile::setPermissions(folder.FilePath(QStringLiteral("shared")), folderRights);
        return db;
    }

    void RunAsSecondUser(const QString& db) { RunThisTestAsSecondUser(kDatabaseVariable, db); }

    // The second user's own program folder, pointed at the shared database. It has a database of its
    // own, so a start-up that falls back to it ends instead of asking again and again.
    void Prepare(Program& p, TempProgramFolder& own)
    {
        own.CopyBaseDatabase();
        p.AppFolder = own.Path();
        p.InstanceLockPath = own.FilePath(QStringLiteral("instance.lock"));
        p.HostName = [] { return QStringLiteral("backoffice"); };
        p.MakeMainWindow = [](Program&) { return std::make_unique<QWidget>(); };
        QFile location(own.FilePath(QStringLiteral("DbPath.txt")));
        ASSERT_TRUE(location.open(QIODevice::WriteOnly));
        location.write((qEnvironmentVariable(kDatabaseVariable) + QStringLiteral("\r\n")).toLocal8Bit());
    }

    QString Title() const { return QStringLiteral("Unable to open: ") + qEnvironmentVariable(kDatabaseVariable); }

    // The second user's start-up refuses the shared database in one Yes/No box that holds every one
    // of `parts`; Yes ends the program.
    void ExpectRefusedAndEnded(std::initializer_list<QString> parts)
    {
        TempProgramFolder own;
        Program p;
        Prepare(p, own);
        DialogScript script;
        auto box = script.ExpectMsgBox(Title(), dialogs::Yes).Style(dialogs::YesNo);
        for (const QString& part : parts)
            box.TextContains(part);
        EXPECT_EQ(Main(p), StartResult::EndProgram);
        EXPECT_FALSE(p.DbLock.IsHeld());
    }

    TempProgramFolder folder;
};

const QFile::Permissions kEveryoneReads = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
const QFile::Permissions kEveryoneWrites = kEveryoneReads | QFile::WriteGroup | QFile::WriteOther;
const QFile::Permissions kFolderEveryoneWrites = kEveryoneWrites | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
const QFile::Permissions kFolderReadOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

TEST_F(SecondUserStartupTest, LockFileMadeByTheFirstUserServesTheSecond)
{
    if (IsSecondUser()) {
        TempProgramFolder own;
        Program p;
        Prepare(p, own);
        DialogScript script;
        ASSERT_EQ(Main(p), StartResult::Running);
        EXPECT_TRUE(p.DbLock.IsHeld());
        EXPECT_TRUE(p.VmAdoCn->Execute(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Posted) "
                                                      "VALUES (1, 'HoursWorked', '2026-12-17 08:00:00', 0)")))
            << p.VmAdoCn->LastError().Description.toStdString();
        EXPECT_TRUE(DbLockFile::InUse(p.DbFilePath));
        return;
    }
    const QString db = SharedDatabase(kFolderEveryoneWrites, kEveryoneWrites);
    {
        // The first user's clock makes the lock file; as an older clock or another umask would, it
        // is left writable by its maker alone.
        DbLockFile first;
        ASSERT_TRUE(first.Acquire(db, DbLockFile::Mode::Shared));
    }
    ASSERT_TRUE(QFile::setPermissions(DbLockFile::PathFor(db), kEveryoneReads));
    RunAsSecondUser(db);
}

TEST_F(SecondUserStartupTest, ReadOnlyDatabaseIsNamedAtStartUp)
{
    if (IsSecondUser()) {
        ExpectRefusedAndEnded({QStringLiteral("Tempolark can read the database but may not write to it: the file"),
                               QStringLiteral("Choose 'Yes' to Quit now, or ...")});
        return;
    }
    RunAsSecondUser(SharedDatabase(kFolderEveryoneWrites, kEveryoneReads));
}

TEST_F(SecondUserStartupTest, ReadOnlyFolderIsNamedAtStartUp)
{
    if (IsSecondUser()) {
        TempProgramFolder own;
        Program p;
        Prepare(p, own);
        const QString local = own.Path() + QStringLiteral("tl.mdb");
        DialogScript script;
        script.ExpectMsgBox(Title(), dialogs::No)
            .Style(dialogs::YesNo)
            .TextContains(QStringLiteral("Tempolark can read the database but may not write beside it: the folder"));
        // No: the second user works on the program folder's own database instead.
        ASSERT_EQ(Main(p), StartResult::Running);
        EXPECT_EQ(p.DbFilePath, local);
        return;
    }
    RunAsSecondUser(SharedDatabase(kFolderReadOnly, kEveryoneWrites));
}

// Another user of the folder made a FIFO under the lock file's name, readable only: opened to read,
// as a lock file this user may not write is, it kept the clock waiting for ever.
TEST_F(SecondUserStartupTest, AFifoUnderTheLockFilesNameIsNamedAtStartUp)
{
    if (IsSecondUser()) {
        ExpectRefusedAndEnded({DbLockFile::PathFor(qEnvironmentVariable(kDatabaseVariable)),
                               QStringLiteral("beside the database is a FIFO")});
        return;
    }
    const QString db = SharedDatabase(kFolderEveryoneWrites, kEveryoneWrites);
    ASSERT_EQ(::mkfifo(QFile::encodeName(DbLockFile::PathFor(db)).constData(), 0644), 0);
    RunAsSecondUser(db);
}

} // namespace
