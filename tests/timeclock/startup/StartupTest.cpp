#include "platform/ado/Connection.h"
#include "platform/ado/PlainFileVfs.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Transaction.h"
#include "platform/lockfile/DbLockFile.h"
#include "platform/registry/Registry.h"
#include "support/DialogScript.h"
#include "support/TempProgramFolder.h"
#include "timeclock/clock/Punch.h"
#include "timeclock/employees/LeaveBooking.h"
#include "timeclock/startup/Startup.h"
#include "timeclock/startup/Program.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Stands in for whatever happens to the database's name while a clock opens it: `onOpen` runs
// once SQLite holds the database file open, before the open returns.
class OpenInterceptor {
public:
    explicit OpenInterceptor(std::function<void()> onOpen) : onOpen_(std::move(onOpen))
    {
        // Over the layer the clock opens its files through, which would otherwise become the
        // default above this one at the clock's first open.
        base_ = sqlite3_vfs_find(ado::PlainFileVfs());
        vfs_ = *base_;
        vfs_.zName = "tl-open-interceptor";
        vfs_.xOpen = &OpenThrough;
        current_ = this;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~OpenInterceptor()
    {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(base_, 1);
        current_ = nullptr;
    }
    OpenInterceptor(const OpenInterceptor&) = delete;
    OpenInterceptor& operator=(const OpenInterceptor&) = delete;

    int Opens() const { return opens_; }

private:
    static int OpenThrough(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
    {
        OpenInterceptor* self = current_;
        const int rc = self->base_->xOpen(self->base_, name, file, flags, outFlags);
        // The stand-in's own opens (making the swapped-in copy) pass straight through.
        if (rc == SQLITE_OK && (flags & SQLITE_OPEN_MAIN_DB) && !self->inside_) {
            ++self->opens_;
            self->inside_ = true;
            self->onOpen_();
            self->inside_ = false;
        }
        return rc;
    }

    static inline OpenInterceptor* current_ = nullptr;
    sqlite3_vfs* base_ = nullptr;
    sqlite3_vfs vfs_{};
    std::function<void()> onOpen_;
    int opens_ = 0;
    bool inside_ = false;
};

// Puts a copy of the base database with one marked employee in the place of `db`, keeping the file
// it replaces as tlDbOld.mdb: what a compaction or a restore does to the name.
void SwapInMarkedCopy(const QString& db, const QString& marker)
{
    const QString dir = QFileInfo(db).absolutePath();
    const QString fresh = dir + QStringLiteral("/tlDbNew.mdb");
    const QString old = dir + QStringLiteral("/tlDbOld.mdb");
    QFile::remove(fresh);
    QFile::remove(old);
    ASSERT_TRUE(QFile::copy(QStringLiteral(TL_BASE_DB), fresh));
    QFile::setPermissions(fresh, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    ASSERT_TRUE(RunSqlOnFile(fresh, QStringLiteral("INSERT INTO Employees (LastName, FirstName) VALUES ('%1', 'Swap')").arg(marker)));
    ASSERT_TRUE(QFile::rename(db, old));
    ASSERT_TRUE(QFile::rename(fresh, db));
}

qint64 EmployeesNamed(const QString& db, const QString& lastName)
{
    ado::Connection cn;
    if (!cn.Open(db))
        return -1;
    ado::Recordset rs;
    if (!rs.Open(QStringLiteral("SELECT count(*) FROM Employees WHERE LastName = ?"), cn, ado::Recordset::adOpenStatic,
                 ado::Recordset::adLockReadOnly, {lastName}))
        return -1;
    return rs.Field(0).toLongLong();
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override { Prepare(p); }

    void Prepare(Program& program)
    {
        program.AppFolder = folder.Path();
        program.InstanceLockPath = folder.FilePath(QStringLiteral("instance.lock"));
        program.HostName = [] { return QStringLiteral("  frontdesk  "); };
        // Start-up's part is to make the window once and show it; the window itself is tested apart.
        program.MakeMainWindow = [this](Program&) {
            ++windowsMade;
            return std::make_unique<QWidget>();
        };
    }

    QString Title(const QString& path) const { return QStringLiteral("Unable to open: ") + path; }

    TempProgramFolder folder;
    Program p;
    int windowsMade = 0;
};

TEST_F(StartupTest, WithNoLocationFileTheProgramFolderDatabaseIsUsedAndRemembered)
{
    const QString db = folder.CopyBaseDatabase();
    DialogScript script;

    ASSERT_EQ(Main(p), StartResult::Running);

    EXPECT_EQ(p.DbFilePath, folder.Path() + QStringLiteral("tl.mdb"));
    EXPECT_EQ(ReadFile(folder.FilePath(QStringLiteral("DbPath.txt"))), (p.DbFilePath + QStringLiteral("\r\n")).toLocal8Bit());
    // The install folder beside the database is used, but nobody chose it, so it is not stored.
    EXPECT_EQ(p.InstallFolderPath, folder.Path() + QStringLiteral("InstallFolder/"));
    EXPECT_FALSE(QFile::exists(folder.FilePath(QStringLiteral("InstFldr.txt"))));
    EXPECT_FALSE(registry::Read(registry::Store::User, QStringLiteral("Tempolark"), QStringLiteral("Folders"),
                                QStringLiteral("InstallFolder")));
    EXPECT_EQ(p.LocalComputerName, QStringLiteral("frontdesk"));
    EXPECT_TRUE(p.VmAdoCn->IsOpen());
    EXPECT_EQ(p.VmAdoCn->CommandTimeout(), 60);
    EXPECT_TRUE(DbLockFile::InUse(db));
    ASSERT_TRUE(p.MainWindow);
    EXPECT_EQ(windowsMade, 1);
    EXPECT_TRUE(p.MainWindow->isVisible());
    EXPECT_TRUE(p.AdminPasswordIsSet); // the base database ships with a password
    EXPECT_EQ(p.Kit.LogFile(), folder.Path() + QStringLiteral("fsErrorLog.txt"));

    p.CloseDatabase();
    EXPECT_FALSE(DbLockFile::InUse(db));
}

TEST_F(StartupTest, ZipInTheLocationFileCountsAsMissing)
{
    QDir(folder.Path()).mkdir(QStringLiteral("shared"));
    const QString other = folder.CopyBaseDatabase(QStringLiteral("shared/tl.mdb"));
    WriteFile(folder.FilePath(QStringLiteral("DbPath.txt")), "Zip\r\n");
    registry::SaveSetting(QStringLiteral("Tempolark"), QStringLiteral("Folders"), QStringLiteral("DbPath"), other);
    DialogScript script;

    ASSERT_EQ(Main(p), StartResult::Running);
    EXPECT_EQ(p.DbFilePath, other);
    EXPECT_EQ(ReadFile(folder.FilePath(QStringLiteral("DbPath.txt"))), (other + QStringLiteral("\r\n")).toLocal8Bit());
    EXPECT_EQ(p.InstallFolderPath, folder.Path() + QStringLiteral("shared/InstallFolder/"));
}

// The utility panel reads the same location file by the same rule, so both programs work on one file.
TEST_F(StartupTest, ARelativeLocationIsInTheProgramFolderWhateverFolderTheClockStartedIn)
{
    folder.CopyBaseDatabase();
    QDir(folder.Path()).mkdir(QStringLiteral("data"));
    const QString db = folder.CopyBaseDatabase(QStringLiteral("data/tl.mdb"));
    WriteFile(folder.FilePath(QStringLiteral("DbPath.txt")), "data/tl.mdb\r\n");
    const QString elsewhere = folder.FilePath(QStringLiteral("elsewhere"));
    QDir(folder.Path()).mkdir(QStringLiteral("elsewhere"));
    const QString started = QDir::currentPath();
    QDir::setCurrent(elsewhere);
    DialogScript script;
    const StartResult result = Main(p);
    QDir::setCurrent(started);
    ASSERT_EQ(result, StartResult::Running);
    EXPECT_EQ(QFileInfo(p.DbFilePath).canonicalFilePath(), QFileInfo(db).canonicalFilePath());
    EXPECT_TRUE(DbLockFile::InUse(db));
    EXPECT_EQ(ReadFile(folder.FilePath(QStringLiteral("DbPath.txt"))), QByteArray("data/tl.mdb\r\n"));
    EXPECT_FALSE(QFileInfo::exists(elsewhere + QStringLiteral("/data")));
}

// A clock that reaches the database through a link holds the lock beside the file itself, where a
// maintenance run given the real path looks for it.
TEST_F(StartupTest, ThroughALinkTheClockLocksBesideTheFileItself)
{
    QDir(folder.Path()).mkdir(QStringLiteral("data"));
    const QString db = folder.CopyBaseDatabase(QStringLiteral("data/tl.mdb"));
    ASSERT_TRUE(QFile::link(db, folder.FilePath(QStringLiteral("timeclock.mdb"))));
    WriteFile(folder.FilePath(QStringLiteral("DbPath.txt")), (folder.FilePath(QStringLiteral("timeclock.mdb")) + QStringLiteral("\r\n")).toLocal8Bit());
    DialogScript script;

    ASSERT_EQ(Main(p), StartResult::Running);
    EXPECT_TRUE(DbLockFile::InUse(db));
    DbLockFile maintenance;
    EXPECT_FALSE(maintenance.Acquire(db, DbLockFile::Mode::Exclusive));
    p.CloseDatabase();
    EXPECT_FALSE(DbLockFile::InUse(db));
}

TEST_F(StartupTest, MissingLocalDatabaseAsksAndYesEnds)
{
    const QString missing = folder.FilePath(QStringLiteral("gone/tl.mdb"));
    WriteFile(folder.FilePath(QStringLiteral("DbPath.txt")), (missing + QStringLiteral("\r\n")).toLocal8Bit());
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("ModuleMain.Main Error:"), dialogs::Ok).TextContains(QStringLiteral("Error: 3044, "));
    script.ExpectMsgBox(Title(missing), dialogs::Ok)
        .Style(dialogs::Critical)
        .TextIs(QStringLiteral("Unable to open the database.\r\n\r\nPerhaps you can restore it from a recent backup or repair it by \r\n"
                               "using the 'Compact' Option of the Utility Window.\r\n"));
    script.ExpectMsgBox(Title(missing), dialogs::Yes)
        .Style(dialogs::YesNo)
        .TextContains(QStringLiteral("using the 'Compact' Option"))
        .TextContains(QStringLiteral("Choose 'Yes' to Quit now, or ..."));

    EXPECT_EQ(Main(p), StartResult::EndProgram);
    EXPECT_FALSE(p.MainWindow);
    EXPECT_FALSE(QFile::exists(missing)); // never created by opening
}

TEST_F(StartupTest, MissingLocalDatabaseNoFallsBackToTheProgramFolder)
{
    folder.CopyBaseDatabase();
    const QString missing = folder.FilePath(QStringLiteral("gone/tl.mdb"));
    WriteFile(folder.FilePath(QStringLiteral("DbPath.txt")), (missing + QStringLiteral("\r\n")).toLocal8Bit());
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("ModuleMain.Main Error:"), dialogs::Ok);
    script.ExpectMsgBox(Title(missing), dialogs::Ok);
    script.ExpectMsgBox(Title(missing), dialogs::No);

    ASSERT_EQ(Main(p), StartResult::Running);
    const QString local = folder.Path() + QStringLiteral("tl.mdb");
    EXPECT_EQ(p.DbFilePath, local);
    EXPECT_EQ(ReadFile(folder.FilePath(QStringLiteral("DbPath.txt"))), (local + QStringLiteral("\r\n")).toLocal8Bit());
}

TEST_F(StartupTest, NetworkPathShowsOneBoxWithTheNetworkAdvice)
{
    const QString remote = QStringLiteral("//nosuchhost/share/tl.mdb");
    WriteFile(folder.FilePath(QStringLiteral("DbPath.txt")), (remote + QStringLiteral("\r\n")).toLocal8Bit());
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("ModuleMain.Main Error:"), dialogs::Ok);
    script.ExpectMsgBox(Title(remote), dialogs::Yes)
        .Style(dialogs::YesNo)
        .TextContains(QStringLiteral("The database seems to be located on another computer."));

    EXPECT_EQ(Main(p), StartResult::EndProgram);
    EXPECT_TRUE(IsNetworkPath(QStringLiteral("\\\\server\\share\\tl.mdb")));
    EXPECT_FALSE(IsNetworkPath(QStringLiteral("/srv/tl.mdb")));
}

TEST_F(StartupTest, DamagedDatabaseEndsAfterTheRepairAdviceAndTheLogSaysSo)
{
    WriteFile(folder.FilePath(QStringLiteral("tl.mdb")), QByteArray(4096, 'x'));
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("ModuleMain.Main Error:"), dialogs::Ok).TextContains(QStringLiteral("Error: 3343, "));
    script.ExpectMsgBox(Title(folder.Path() + QStringLiteral("tl.mdb")), dialogs::Ok)
        .Style(dialogs::Information)
        .TextContains(QStringLiteral("Perhaps it has been "));

    EXPECT_EQ(Main(p), StartResult::EndProgram);
    const QString log = QString::fromUtf8(ReadFile(folder.FilePath(QStringLiteral("fsErrorLog.txt"))));
    EXPECT_TRUE(log.contains(QStringLiteral("Message \"ModuleMain.Main Error:\": Error: 3343, "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Message \"") + Title(folder.Path() + QStringLiteral("tl.mdb"))
                             + QStringLiteral("\": Unable to open the Tempolark database.  Perhaps it has been ")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("corrupted. You could try restoring it from a recent backup or perhaps ")))
        << log.toStdString();
    EXPECT_LT(log.indexOf(QStringLiteral("Enter Modmain.OpenDatabaseLoop")), log.indexOf(QStringLiteral("Perhaps it has been")));
}

// Overwrites the header of the first page of `table` with bytes no page starts with.
void DamageFirstPageOf(const QString& path, const char* table)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    const std::string sql = std::string("SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_schema WHERE name = '")
        + table + "'";
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    const qint64 page = sqlite3_column_int64(st, 0);
    const qint64 pageSize = sqlite3_column_int64(st, 1);
    sqlite3_finalize(st);
    sqlite3_close(db);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek((page - 1) * pageSize));
    f.write(QByteArray(12, '\xEE'));
}

TEST_F(StartupTest, DamagedTablePageIsReportedAtStartUp)
{
    const QString db = folder.DatabaseWithSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
        "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
        "SELECT i % 20 + 1, 'HoursWorked', '2026-03-02 08:00:00', '2026-03-02 16:00:00', 8, 0 FROM n;"));
    DamageFirstPageOf(db, "TimeClock");
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("ModuleMain.Main Error:"), dialogs::Ok)
        .TextContains(QStringLiteral("Error: 3343, The database file is damaged: "));
    script.ExpectMsgBox(Title(db), dialogs::Ok).Style(dialogs::Information).TextContains(QStringLiteral("Perhaps it has been "));

    EXPECT_EQ(Main(p), StartResult::EndProgram);
    EXPECT_FALSE(p.VmAdoCn->IsOpen());
    EXPECT_FALSE(DbLockFile::InUse(db));
}

TEST_F(StartupTest, DatabaseWithoutTheTimeClockTableIsReportedAtStartUp)
{
    const QString db = folder.DatabaseWithSql(QStringLiteral("DROP TABLE TimeClock;"));
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("ModuleMain.Main Error:"), dialogs::Ok)
        .TextContains(QStringLiteral("Error: 3343, The database file lacks the table(s) TimeClock"));
    script.ExpectMsgBox(Title(db), dialogs::Ok).Style(dialogs::Information);

    EXPECT_EQ(Main(p), StartResult::EndProgram);
}

TEST_F(StartupTest, DatabaseHeldForMaintenanceIsSaidSoNotCalledDamaged)
{
    QDir(folder.Path()).mkdir(QStringLiteral("net"));
    const QString db = folder.CopyBaseDatabase(QStringLiteral("net/tl.mdb"));
    WriteFile(folder.FilePath(QStringLiteral("DbPath.txt")), (db + QStringLiteral("\r\n")).toLocal8Bit());
    DbLockFile maintenance;
    ASSERT_TRUE(maintenance.Acquire(db, DbLockFile::Mode::Exclusive));
    DialogScript script;
    auto box = script.ExpectMsgBox(Title(db), dialogs::Yes)
                   .Style(dialogs::YesNo)
                   .TextContains(QStringLiteral("Another program holds the database for maintenance"))
                   .TextContains(QStringLiteral("Choose 'Yes' to Quit now, or ..."));

    EXPECT_EQ(Main(p), StartResult::EndProgram);
    EXPECT_FALSE(box.Text().contains(QStringLiteral("corrupted")));
}

TEST_F(StartupTest, ProgramFolderDatabaseHeldForMaintenanceEndsWithoutOfferingItself)
{
    const QString db = folder.CopyBaseDatabase();
    DbLockFile maintenance;
    ASSERT_TRUE(maintenance.Acquire(db, DbLockFile::Mode::Exclusive));
    DialogScript script;
    script.ExpectMsgBox(Title(db), dialogs::Ok)
        .Style(dialogs::Critical)
        .TextContains(QStringLiteral("Another program holds the database for maintenance"));

    EXPECT_EQ(Main(p), StartResult::EndProgram);
}

TEST_F(StartupTest, SecondInstanceIsTurnedAwayAndTheFirstGoesOn)
{
    folder.CopyBaseDatabase();
    {
        DialogScript script;
        ASSERT_EQ(Main(p), StartResult::Running);
    }
    Program second;
    Prepare(second);
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Tempolark is already running"), dialogs::Ok)
        .Style(dialogs::Critical)
        .TextIs(QStringLiteral("Tempolark is already running, click the Tempolark Icon on the Task Bar\r\n"
                               "If Tempolark cannnot be found on the task bar use the System Monitor (or 'pkill -x Tempolark' "
                               "in a terminal) to \r\n"
                               "end the program. Then try to restart it."));
    EXPECT_EQ(Main(second), StartResult::EndProgram);
    EXPECT_TRUE(p.VmAdoCn->IsOpen());
}

TEST_F(StartupTest, RunningMainAgainSwitchesDatabaseAndKeepsTheWindow)
{
    folder.CopyBaseDatabase();
    {
        DialogScript script;
        ASSERT_EQ(Main(p), StartResult::Running);
    }
    QWidget* window = p.MainWindow.get();
    QDir(folder.Path()).mkdir(QStringLiteral("net"));
    const QString other = folder.CopyBaseDatabase(QStringLiteral("net/tl.mdb"));
    WriteFile(folder.FilePath(QStringLiteral("DbPath.txt")), (other + QStringLiteral("\r\n")).toLocal8Bit());

    DialogScript script;
    ASSERT_EQ(Main(p), StartResult::Running);
    EXPECT_EQ(p.DbFilePath, other);
    EXPECT_EQ(p.MainWindow.get(), window);
    EXPECT_EQ(windowsMade, 1);
    EXPECT_TRUE(DbLockFile::InUse(other));
    EXPECT_FALSE(DbLockFile::InUse(folder.Path() + QStringLiteral("tl.mdb")));
}

// A clock holds the lock file before it opens the database: a compaction or restore that comes
// while it opens finds the database in use and leaves the file alone.
TEST_F(StartupTest, MaintenanceThatComesWhileTheClockOpensFindsTheDatabaseInUse)
{
    QDir(folder.Path()).mkdir(QStringLiteral("net"));
    const QString db = folder.CopyBaseDatabase(QStringLiteral("net/tl.mdb"));
    WriteFile(folder.FilePath(QStringLiteral("DbPath.txt")), (db + QStringLiteral("\r\n")).toLocal8Bit());
    bool swapped = false;
    OpenInterceptor maintenance([&] {
        DbLockFile lock;
        if (!swapped && lock.Acquire(db, DbLockFile::Mode::Exclusive)) {
            SwapInMarkedCopy(db, QStringLiteral("Compacted"));
            swapped = true;
        }
    });
    DialogScript script;
    ASSERT_EQ(Main(p), StartResult::Running);
    EXPECT_FALSE(swapped);
    // What the clock writes is what everybody who opens the database's name reads.
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("INSERT INTO Employees (LastName, FirstName) VALUES ('Punched', 'Here')")));
    EXPECT_EQ(EmployeesNamed(db, QStringLiteral("Punched")), 1);
}

// Whatever swaps the file without asking for the lock: the clock notices that the file it opened no
// longer bears the name, and opens the one that does.
TEST_F(StartupTest, ADatabaseSwappedWhileTheClockOpensItIsOpenedAgainUnderItsName)
{
    QDir(folder.Path()).mkdir(QStringLiteral("net"));
    const QString db = folder.CopyBaseDatabase(QStringLiteral("net/tl.mdb"));
    WriteFile(folder.FilePath(QStringLiteral("DbPath.txt")), (db + QStringLiteral("\r\n")).toLocal8Bit());
    OpenInterceptor swapper([&, done = false]() mutable {
        if (!done)
            SwapInMarkedCopy(db, QStringLiteral("Swapped"));
        done = true;
    });
    DialogScript script;
    ASSERT_EQ(Main(p), StartResult::Running);
    EXPECT_GE(swapper.Opens(), 2);
    ado::Recordset rs;
    ASSERT_TRUE(rs.Open(QStringLiteral("SELECT count(*) FROM Employees WHERE LastName = 'Swapped'"), *p.VmAdoCn));
    EXPECT_EQ(rs.Field(0).toLongLong(), 1) << "the clock works on the file that was swapped away";
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("INSERT INTO Employees (LastName, FirstName) VALUES ('Punched', 'Here')")));
    EXPECT_EQ(EmployeesNamed(db, QStringLiteral("Punched")), 1);
    EXPECT_TRUE(DbLockFile::InUse(db));
}

// A lock file put in the place of the one the clock took while it opened the database (a maintenance
// run that removed it and holds its own): the lock the clock holds no longer keeps the maintenance
// out, so the clock takes the lock under the name again and finds the database held.
TEST_F(StartupTest, ALockFileReplacedWhileTheClockOpensIsTakenAgainUnderItsName)
{
    QDir(folder.Path()).mkdir(QStringLiteral("net"));
    const QString db = folder.CopyBaseDatabase(QStringLiteral("net/tl.mdb"));
    WriteFile(folder.FilePath(QStringLiteral("DbPath.txt")), (db + QStringLiteral("\r\n")).toLocal8Bit());
    DbLockFile maintenance;
    OpenInterceptor replacer([&, done = false]() mutable {
        if (done)
            return;
        done = true;
        QFile::remove(DbLockFile::PathFor(db));
        ASSERT_TRUE(maintenance.Acquire(db, DbLockFile::Mode::Exclusive));
    });
    DialogScript script;
    script.ExpectMsgBox(Title(db), dialogs::Yes)
        .Style(dialogs::YesNo)
        .TextContains(QStringLiteral("Another program holds the database for maintenance"));
    EXPECT_EQ(Main(p), StartResult::EndProgram);
    EXPECT_GE(replacer.Opens(), 1);
    EXPECT_FALSE(p.VmAdoCn->IsOpen());
    EXPECT_FALSE(p.DbLock.IsHeld());
}

TEST_F(StartupTest, ADatabaseSwappedAtEveryOpenIsRefusedAndNothingStaysHeld)
{
    QDir(folder.Path()).mkdir(QStringLiteral("net"));
    const QString db = folder.CopyBaseDatabase(QStringLiteral("net/tl.mdb"));
    WriteFile(folder.FilePath(QStringLiteral("DbPath.txt")), (db + QStringLiteral("\r\n")).toLocal8Bit());
    OpenInterceptor swapper([&] { SwapInMarkedCopy(db, QStringLiteral("Swapped")); });
    DialogScript script;
    script.ExpectMsgBox(Title(db), dialogs::Yes)
        .Style(dialogs::YesNo)
        .TextContains(QStringLiteral("was replaced by another file each time Tempolark opened it"))
        .TextContains(QStringLiteral("Choose 'Yes' to Quit now, or ..."));
    EXPECT_EQ(Main(p), StartResult::EndProgram);
    EXPECT_FALSE(p.VmAdoCn->IsOpen());
    EXPECT_FALSE(DbLockFile::InUse(db));
}

} // namespace

namespace {

qint64 EmployeeIdNamed(const QString& db, const QString& lastName)
{
    ado::Connection cn;
    ado::ResultRows rows;
    if (!cn.Open(db) || !cn.Run(QStringLiteral("SELECT EmployeeId FROM Employees WHERE LastName = ?"), {lastName}, 0, &rows)
        || rows.Rows.isEmpty())
        return -1;
    return rows.Rows.first().value(0).toLongLong();
}

qint64 PunchesOf(const QString& db, qint64 employeeId)
{
    ado::Connection cn;
    ado::ResultRows rows;
    if (!cn.Open(db) || !cn.Run(QStringLiteral("SELECT count(*) FROM TimeClock WHERE EmployeeId = ?"), {employeeId}, 0, &rows))
        return -1;
    return rows.Rows.first().value(0).toLongLong();
}

// The file kept beside the database when a compaction or restore put another one in its place.
QString KeptOldFile(const QString& db)
{
    return QFileInfo(db).absolutePath() + QStringLiteral("/tlDbOld.mdb");
}

// Puts a copy marked `marker` in the database's place as the first statement of the connection whose
// text does (or, with `begins` false, does not) start with BEGIN starts to run.
class SwapAtStatement {
public:
    SwapAtStatement(ado::Connection& cn, QString db, QString marker, bool begins)
        : db_(std::move(db))
        , marker_(std::move(marker))
        , begins_(begins)
    {
        sqlite3_trace_v2(cn.Handle(), SQLITE_TRACE_STMT, &SwapAtStatement::OnStatement, this);
    }
    bool Done() const { return done_; }

private:
    static int OnStatement(unsigned, void* context, void* statement, void*)
    {
        auto* s = static_cast<SwapAtStatement*>(context);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (!s->done_ && sql && QByteArray(sql).startsWith("BEGIN") == s->begins_) {
            s->done_ = true;
            SwapInMarkedCopy(s->db_, s->marker_);
        }
        return 0;
    }

    QString db_;
    QString marker_;
    bool begins_;
    bool done_ = false;
};

// Starts the clock on a database holding the employee "Worker" in a folder of its own.
QString StartWithAWorker(Program& p, TempProgramFolder& folder)
{
    QDir(folder.Path()).mkdir(QStringLiteral("net"));
    const QString db = folder.CopyBaseDatabase(QStringLiteral("net/tl.mdb"));
    WriteFile(folder.FilePath(QStringLiteral("DbPath.txt")), (db + QStringLiteral("\r\n")).toLocal8Bit());
    EXPECT_TRUE(RunSqlOnFile(db, QStringLiteral("INSERT INTO Employees (LastName, FirstName) VALUES ('Worker', 'First')")));
    DialogScript quiet;
    EXPECT_EQ(Main(p), StartResult::Running);
    return db;
}

} // namespace

// A compaction or restore renames its file over the database while the clock runs. Whatever the clock
// writes next (a punch, a statement of its own, a transaction) lands in the file now under the name,
// never only in the one renamed away, and no box blames the file's rights.
TEST_F(StartupTest, WritesAfterTheDatabaseWasReplacedUnderTheClockLandInTheFileUnderItsName)
{
    QDir(folder.Path()).mkdir(QStringLiteral("net"));
    const QString db = folder.CopyBaseDatabase(QStringLiteral("net/tl.mdb"));
    WriteFile(folder.FilePath(QStringLiteral("DbPath.txt")), (db + QStringLiteral("\r\n")).toLocal8Bit());
    DialogScript script;
    ASSERT_EQ(Main(p), StartResult::Running);
    int reopened = 0;
    p.DatabaseReopened = [&] { ++reopened; };

    SwapInMarkedCopy(db, QStringLiteral("Compacted"));
    const qint64 id = EmployeeIdNamed(db, QStringLiteral("Compacted"));
    ASSERT_GT(id, 0);
    const PunchResult punch = PunchClock(p, id);
    EXPECT_TRUE(punch.Ok) << punch.Error.Description.toStdString();
    EXPECT_EQ(PunchesOf(db, id), 1);
    EXPECT_EQ(PunchesOf(KeptOldFile(db), id), 0);
    EXPECT_EQ(reopened, 1);
    EXPECT_TRUE(p.DbLock.StillGuards());
    EXPECT_TRUE(DbLockFile::InUse(db));

    SwapInMarkedCopy(db, QStringLiteral("Restored"));
    EXPECT_TRUE(p.VmAdoCn->Execute(QStringLiteral("INSERT INTO Employees (LastName, FirstName) VALUES ('Edited', 'Alone')")))
        << p.VmAdoCn->LastError().Description.toStdString();
    EXPECT_EQ(EmployeesNamed(db, QStringLiteral("Edited")), 1);

    SwapInMarkedCopy(db, QStringLiteral("Again"));
    {
        ado::Transaction trx(*p.VmAdoCn, true);
        ASSERT_TRUE(trx.IsActive()) << p.VmAdoCn->LastError().Description.toStdString();
        EXPECT_TRUE(p.VmAdoCn->Execute(QStringLiteral("INSERT INTO Employees (LastName, FirstName) VALUES ('Booked', 'Together')")));
        EXPECT_TRUE(trx.Commit()) << p.VmAdoCn->LastError().Description.toStdString();
    }
    EXPECT_EQ(EmployeesNamed(db, QStringLiteral("Booked")), 1);
    EXPECT_EQ(EmployeesNamed(KeptOldFile(db), QStringLiteral("Booked")), 0);
    EXPECT_EQ(reopened, 3);
    EXPECT_TRUE(script.Asked().empty());
}

// The file is replaced after the check before the punch and before its first write: SQLite refuses
// the write into the file renamed away, and the punch is made again on the database under the name.
TEST_F(StartupTest, APunchWhoseFileIsReplacedAfterItBeganIsMadeAgainUnderTheName)
{
    const QString db = StartWithAWorker(p, folder);
    // The copy put in place numbers its one employee as the first file numbered its own.
    const qint64 id = EmployeeIdNamed(db, QStringLiteral("Worker"));
    ASSERT_GT(id, 0);
    DialogScript script;
    // As the punch's first statement starts, inside its transaction on the old file.
    const SwapAtStatement swap(*p.VmAdoCn, db, QStringLiteral("Midway"), false);
    const PunchResult punch = PunchClock(p, id);
    EXPECT_TRUE(swap.Done());
    EXPECT_TRUE(punch.Ok) << punch.Error.Description.toStdString();
    EXPECT_EQ(PunchesOf(db, id), 1);
    EXPECT_EQ(PunchesOf(KeptOldFile(db), id), 0);
    EXPECT_TRUE(script.Asked().empty());
}

// What a restore does now: the content of an older copy written into the database the clock has
// open, through SQLite, the file staying the same. Copied with SQLite's backup, as the restore does.
void WriteInPlace(const QString& from, const QString& db)
{
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(from).constData(), &source, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(db).constData(), &target, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(target, 5000);
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    ASSERT_NE(backup, nullptr);
    EXPECT_EQ(sqlite3_backup_step(backup, -1), SQLITE_DONE);
    EXPECT_EQ(sqlite3_backup_finish(backup), SQLITE_OK);
    sqlite3_close(target);
    sqlite3_close(source);
}

QVariant ValueIn(const QString& db, const QString& sql)
{
    ado::Connection cn;
    ado::ResultRows rows;
    if (!cn.Open(db) || !cn.Run(sql, {}, 0, &rows) || rows.Rows.isEmpty())
        return {};
    return rows.Rows.first().value(0);
}

// A restore writes an older copy into the very file the clock has open, so the clock never sees the
// file move. Its next write takes the database up as after a replacement: the schema of the copy is
// brought up to the clock's, and the window reads the database again; the punch goes in.
TEST_F(StartupTest, AnOlderCopyWrittenIntoTheOpenDatabaseIsBroughtUpToDateBeforeTheNextPunch)
{
    const QString db = StartWithAWorker(p, folder);
    int reopened = 0;
    p.DatabaseReopened = [&] { ++reopened; };
    const QString older = folder.DatabaseFromSql(ReadFixture(QStringLiteral("schema_v5.sql")), QStringLiteral("net/older.mdb"));
    WriteInPlace(older, db);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(ValueIn(db, QStringLiteral("SELECT VersionNmbr FROM DbVersion")).toInt(), 5);
    const qint64 id = EmployeeIdNamed(db, QStringLiteral("Lee"));
    ASSERT_GT(id, 0);

    DialogScript script;
    const PunchResult punch = PunchClock(p, id);
    EXPECT_TRUE(punch.Ok) << punch.Error.Description.toStdString();
    EXPECT_EQ(PunchesOf(db, id), 2);
    EXPECT_EQ(ValueIn(db, QStringLiteral("SELECT VersionNmbr FROM DbVersion")).toInt(), CurrentDbVersion);
    EXPECT_EQ(reopened, 1);
    EXPECT_TRUE(script.Asked().empty());
}

// A compaction or restore holds the old file's write lock until its file is under the name: a
// transaction that began waiting for that lock gets it on the file renamed away. Its writes land in
// the file under the name all the same, in one piece, without a box whose Retry could never help.
TEST_F(StartupTest, ATransactionThatWaitedThroughTheSwapWritesIntoTheFileUnderTheName)
{
    const QString db = StartWithAWorker(p, folder);
    const qint64 id = EmployeeIdNamed(db, QStringLiteral("Worker"));
    ASSERT_GT(id, 0);
    DialogScript script;
    // As the transaction's BEGIN starts, before it has the lock: the check before it found the file
    // still under the name.
    const SwapAtStatement swap(*p.VmAdoCn, db, QStringLiteral("Waited"), true);
    const LeaveChange booked =
        BookLeave(*p.VmAdoCn, QString::number(id), VacationKind, QDate(2026, 3, 9), Currency::FromDouble(8), Currency());
    EXPECT_TRUE(swap.Done());
    EXPECT_EQ(booked.Outcome, LeaveOutcome::Done) << booked.Error.Description.toStdString();
    const auto vacations = [id](const QString& file) {
        ado::Connection cn;
        ado::ResultRows rows;
        if (!cn.Open(file)
            || !cn.Run(QStringLiteral("SELECT count(*) FROM TimeClock WHERE EmployeeId = ? AND SessionType = 'VacationHrs'"), {id},
                       0, &rows))
            return qint64(-1);
        return rows.Rows.first().value(0).toLongLong();
    };
    EXPECT_EQ(vacations(db), 1);
    EXPECT_EQ(vacations(KeptOldFile(db)), 0);
    EXPECT_EQ(EmployeesNamed(db, QStringLiteral("Waited")), 1);
    EXPECT_TRUE(script.Asked().empty());
}

namespace {

// Starts the clock on a database of its own folder, then does what a member who deletes a "stale"
// lock file and a Utility Panel after them do: the clock's lock file goes, the panel makes a new one,
// holds it exclusively, and puts a copy marked `marker` in the database's place.
class ReplacedWhileThePanelHoldsTheLock : public StartupTest {
protected:
    void StartThenReplace(const QString& marker)
    {
        QDir(folder.Path()).mkdir(QStringLiteral("net"));
        db = folder.CopyBaseDatabase(QStringLiteral("net/tl.mdb"));
        WriteFile(folder.FilePath(QStringLiteral("DbPath.txt")), (db + QStringLiteral("\r\n")).toLocal8Bit());
        {
            DialogScript quiet;
            ASSERT_EQ(Main(p), StartResult::Running);
        }
        p.Kit.SetStopHandler([this] { ++stops; });
        ASSERT_TRUE(QFile::remove(DbLockFile::PathFor(db)));
        ASSERT_TRUE(panel.Acquire(db, DbLockFile::Mode::Exclusive)) << panel.LastReason().toStdString();
        SwapInMarkedCopy(db, marker);
    }

    QString db;
    DbLockFile panel;
    int stops = 0;
};

} // namespace

// The panel lets go of its lock file (its closing box answered) while the clock waits: the clock
// opens the database under the name and the punch lands there, without any box.
TEST_F(ReplacedWhileThePanelHoldsTheLock, TheClockWaitsForThePanelAndThenPunchesIntoTheFileUnderTheName)
{
    StartThenReplace(QStringLiteral("Compacted"));
    int waits = 0;
    p.WaitForMaintenance = [&] {
        if (++waits == 3)
            panel.Release();
    };
    const qint64 id = EmployeeIdNamed(db, QStringLiteral("Compacted"));
    ASSERT_GT(id, 0);
    DialogScript script;
    const PunchResult punch = PunchClock(p, id);
    EXPECT_TRUE(punch.Ok) << punch.Error.Description.toStdString();
    EXPECT_EQ(waits, 3);
    EXPECT_EQ(PunchesOf(db, id), 1);
    EXPECT_EQ(PunchesOf(KeptOldFile(db), id), 0);
    EXPECT_EQ(stops, 0);
    EXPECT_TRUE(p.DbLock.StillGuards());
    EXPECT_TRUE(script.Asked().empty());
}

// A panel that keeps its lock file past the clock's connection time-out: the box says the database was
// replaced and how to go on, the punch is not reported done, and the program ends.
TEST_F(ReplacedWhileThePanelHoldsTheLock, APanelThatKeepsTheLockPastTheTimeOutEndsTheClockWithTheBox)
{
    StartThenReplace(QStringLiteral("Restored"));
    p.VmAdoCn->SetConnectionTimeout(2);
    int waits = 0;
    p.WaitForMaintenance = [&] { ++waits; };
    const qint64 id = EmployeeIdNamed(db, QStringLiteral("Restored"));
    ASSERT_GT(id, 0);
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Unable to open: ") + db, dialogs::Ok)
        .TextContains(QStringLiteral("was replaced by a compaction or restore of the Utility Panel"))
        .TextContains(QStringLiteral("Another program holds the database for maintenance"));
    const PunchResult punch = PunchClock(p, id);
    EXPECT_FALSE(punch.Ok);
    // Two seconds of tries, a quarter of a second apart.
    EXPECT_EQ(waits, 8);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(PunchesOf(db, id), 0);
    EXPECT_EQ(PunchesOf(KeptOldFile(db), id), 0);
}

// The clock's lock file was removed while it ran, and a Utility Panel held the new one when the clock
// next wrote, so the clock could not take it again then; its run refused (the database kept), the panel
// lets go. The clock's next write takes the lock file again, so the next run of the panel sees it.
TEST_F(StartupTest, ALockFileThatCouldNotBeTakenAgainIsTakenAtTheNextWrite)
{
    const QString db = folder.DatabaseWithSql(QStringLiteral("INSERT INTO Employees (LastName, FirstName) VALUES ('Worker', 'Alone')"));
    DialogScript script;
    ASSERT_EQ(Main(p), StartResult::Running);
    ASSERT_EQ(p.DbFilePath, db);
    const qint64 id = EmployeeIdNamed(db, QStringLiteral("Worker"));
    ASSERT_GT(id, 0);
    ASSERT_TRUE(QFile::remove(DbLockFile::PathFor(db)));
    {
        DbLockFile panel;
        ASSERT_TRUE(panel.Acquire(db, DbLockFile::Mode::Exclusive)) << panel.LastReason().toStdString();
        const PunchResult in = PunchClock(p, id);
        EXPECT_TRUE(in.Ok) << in.Error.Description.toStdString();
        EXPECT_FALSE(p.DbLock.IsHeld());
    }
    EXPECT_FALSE(DbLockFile::InUse(db));
    const PunchResult out = PunchClock(p, id);
    EXPECT_TRUE(out.Ok) << out.Error.Description.toStdString();
    EXPECT_EQ(PunchesOf(db, id), 1);
    EXPECT_TRUE(p.DbLock.StillGuards());
    EXPECT_TRUE(DbLockFile::InUse(db));
    EXPECT_TRUE(script.Asked().empty());
}

namespace {

// What another member of the folder does to the clock's lock file while the clock runs: takes it for
// a stale one and removes it, or puts a fresh file of their own in its place.
struct LockFileTakenAway {
    const char* name;
    bool replaced;
};

void PrintTo(const LockFileTakenAway& c, std::ostream* os)
{
    *os << c.name;
}

class AClockThatOnlyPunches : public StartupTest, public ::testing::WithParamInterface<LockFileTakenAway> { };

} // namespace

// A clock used only to punch is still seen by the Utility Panel after its lock file went: its next
// punch takes the lock file again, so a compaction, backup or restore is refused while it runs.
TEST_P(AClockThatOnlyPunches, TakesItsLockFileAgainAndKeepsMaintenanceOut)
{
    const QString db = folder.DatabaseWithSql(QStringLiteral("INSERT INTO Employees (LastName, FirstName) VALUES ('Worker', 'Alone')"));
    DialogScript script;
    ASSERT_EQ(Main(p), StartResult::Running);
    const qint64 id = EmployeeIdNamed(db, QStringLiteral("Worker"));
    ASSERT_GT(id, 0);
    const QString lockFile = DbLockFile::PathFor(db);
    ASSERT_TRUE(QFile::remove(lockFile));
    if (GetParam().replaced) {
        QFile fresh(lockFile);
        ASSERT_TRUE(fresh.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(DbLockFile::InUse(db));

    const PunchResult in = PunchClock(p, id);
    EXPECT_TRUE(in.Ok) << in.Error.Description.toStdString();

    EXPECT_TRUE(DbLockFile::InUse(db));
    DbLockFile panel;
    EXPECT_FALSE(panel.Acquire(db, DbLockFile::Mode::Exclusive));
    EXPECT_EQ(panel.LastProblem(), DbLockFile::Problem::Busy);
    EXPECT_EQ(PunchesOf(db, id), 1);
    EXPECT_TRUE(script.Asked().empty());
}

INSTANTIATE_TEST_SUITE_P(ByAnotherMember, AClockThatOnlyPunches,
                         ::testing::Values(LockFileTakenAway{"Removed", false}, LockFileTakenAway{"Replaced", true}),
                         [](const ::testing::TestParamInfo<LockFileTakenAway>& info) { return std::string(info.param.name); });
