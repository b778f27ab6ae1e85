/*
 * Takes databases of several ages through CheckDatabase, the start-up step that brings a file to
 * version 12, and reads back what became of them. The base fixture opens a file as start-up does,
 * and scripted dialogs show whether the user was asked anything. Two derived fixtures cover the
 * conversion of older time texts, which runs in batches beside other clocks; some of their tests
 * call StoreTimesInStoredForm directly and step in through its hooks. Two kinds of lock matter: a
 * lock file decides whether the schema may change, and SQLite's write lock whether a write gets
 * through.
 */
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Transaction.h"
#include "platform/format/DateText.h"
#include "platform/lockfile/DbLockFile.h"
#include "platform/registry/Registry.h"
#include "support/DialogScript.h"
#include "support/TempProgramFolder.h"
#include "timeclock/clock/Hours.h"
#include "timeclock/clock/Punch.h"
#include "timeclock/startup/DatabaseChecks.h"
#include "timeclock/startup/Startup.h"
#include "timeclock/startup/Program.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// gtest builds a new object for each test, so every test has its own folder and Program. Within a
// test the same connection serves several calls of CheckDatabase and the queries after them.
class CheckDatabaseTest : public ::testing::Test {
protected:
    // Has to run before CheckDatabase. A test that opens a second file must first release the lock
    // and close the connection. A failed check in here leaves only this helper, not the test that
    // called it.
    void Open(const QString& path)
    {
        ASSERT_TRUE(p.VmAdoCn->Open(path)) << p.VmAdoCn->LastError().Description.toStdString();
        p.vmAdoCmd->SetActiveConnection(p.VmAdoCn.get());
        // As start-up leaves it: connected, holding the lock file shared.
        p.DbFilePath = path;
        // The upgrade starts from this shared lock and goes ahead only when no other clock holds
        // one on the same file.
        ASSERT_TRUE(p.DbLock.Acquire(path, DbLockFile::Mode::Shared));
    }
    void OpenFixture(const QString& fixture) { Open(folder.DatabaseFromSql(ReadFixture(fixture), QStringLiteral("old.mdb"))); }

    // Gives the first field of the first row, or a null QVariant when there is no row. A missing
    // row and a NULL field therefore both turn into 0 through toInt; a test that must tell them
    // apart uses Column.
    QVariant Scalar(const QString& sql)
    {
        ado::Recordset rs;
        EXPECT_TRUE(rs.Open(sql, *p.VmAdoCn)) << sql.toStdString() << ": " << rs.LastError().Description.toStdString();
        return rs.Eof() ? QVariant() : rs.Field(0);
    }
    // Collects the first field of all rows in the order of the query. NULL becomes the text
    // <null>, so it keeps its place in the list and cannot be taken for an empty string.
    QStringList Column(const QString& sql)
    {
        ado::Recordset rs;
        EXPECT_TRUE(rs.Open(sql, *p.VmAdoCn)) << sql.toStdString();
        QStringList out;
        for (; !rs.Eof(); rs.MoveNext())
            out << (rs.Field(0).isNull() ? QStringLiteral("<null>") : rs.Field(0).toString());
        return out;
    }
    int Version() { return Scalar(QStringLiteral("SELECT VersionNmbr FROM DbVersion")).toInt(); }

    // Declared before p and so destroyed after it: the connection and the lock are gone before the
    // folder that holds their files.
    TempProgramFolder folder;
    Program p;
};

// The command's timeout is 60 before an upgrade and 0 after one, so the tests read it as a trace
// of whether the ladder ran.
TEST_F(CheckDatabaseTest, CurrentDatabaseIsLeftAlone)
{
    Open(folder.CopyBaseDatabase());
    DialogScript script;
    CheckDatabase(p);
    EXPECT_EQ(Version(), 12);
    EXPECT_EQ(p.vmAdoCmd->CommandTimeout(), 60); // no upgrade ran
    EXPECT_TRUE(script.Asked().empty());
}

// Starts at the oldest schema, so the result of one block is the input of the next. The checks
// read rows as well as columns, because data has to come through all the blocks.
TEST_F(CheckDatabaseTest, FirstReleaseClimbsTheWholeLadder)
{
    OpenFixture(QStringLiteral("schema_v1.sql"));
    DialogScript script;
    CheckDatabase(p);

    EXPECT_EQ(Version(), 12);
    EXPECT_EQ(p.vmAdoCmd->CommandTimeout(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT OtCalcMethod FROM DbVersion")).toInt(), 0);
    // PpEnds became text holding the same moment.
    const auto ppEnds = datetext::Parse(Scalar(QStringLiteral("SELECT PpEnds FROM TimeClock")).toString());
    // The text is parsed before it is compared, since the moment has to survive and not one
    // spelling of it. ASSERT leaves the test if it reads as no date, because the next line takes
    // the value out of the optional.
    ASSERT_TRUE(ppEnds.has_value());
    EXPECT_EQ(*ppEnds, QDateTime(QDate(2026, 1, 10), QTime(23, 59, 59)));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT SessionType FROM TimeClock")).toString(), QStringLiteral("HoursWorked"));
    // No hours-per-day setting is saved in this test, and the column then starts at 8.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT HrsPerDay FROM Employees")).toDouble(), 8.0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT VacationHrsAvailable FROM Employees")).toDouble(), 0.0);
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT EmpPwd FROM Employees")).isNull());
    EXPECT_TRUE(script.Asked().empty());
}

// A database made before the close record, at the current version or climbing the ladder, gets the
// record's table, empty, at start: its closed periods count as closed in the order of their days.
TEST_F(CheckDatabaseTest, DatabaseMadeBeforeTheCloseRecordGetsItsTable)
{
    // The base file is already at version 12, so no block is due for it. The table must therefore
    // be made independently of the version number, which the first pass checks.
    for (const bool current : {true, false}) {
        SCOPED_TRACE(current ? "current" : "first release");
        if (current) {
            Open(folder.CopyBaseDatabase(QStringLiteral("current.mdb")));
            ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("DROP TABLE PpCloses")));
        } else {
            OpenFixture(QStringLiteral("schema_v1.sql"));
        }
        // The table has to be absent beforehand, or the test would pass without any work done.
        ASSERT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = 'PpCloses'")).toInt(), 0);
        DialogScript script;
        CheckDatabase(p);
        EXPECT_TRUE(script.Asked().empty());
        EXPECT_EQ(Version(), 12);
        ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("INSERT INTO PpCloses (PpEnds, CloseMark, PendingExport) "
                                                      "VALUES ('2026-01-10 23:59:59', '0123456789abcdef', '/a/tlExport.csv')")));
        // CloseId 1 shows that the table held nothing before this insert. Reopened is not named in
        // the insert, so its 0 comes from the column's default.
        EXPECT_EQ(Column(QStringLiteral("SELECT CloseId || '|' || Reopened FROM PpCloses")), QStringList{QStringLiteral("1|0")});
        // Both passes share p, so the lock and the connection are given up here for Open to take
        // them again on the next file.
        p.DbLock.Release();
        p.VmAdoCn->Close();
    }
}

// A close record made by a build that kept no export files gets their columns at start, its rows
// kept; a second start changes nothing.
TEST_F(CheckDatabaseTest, CloseRecordWithoutExportFilesGetsTheirColumns)
{
    Open(folder.CopyBaseDatabase(QStringLiteral("current.mdb")));
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("DROP TABLE PpCloses")));
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("CREATE TABLE PpCloses (CloseId INTEGER PRIMARY KEY AUTOINCREMENT, "
                                                  "PpEnds VARCHAR(25) COLLATE NOCASE NOT NULL, CloseMark VARCHAR(16) COLLATE NOCASE "
                                                  "NOT NULL, PendingExport TEXT, Reopened INTEGER DEFAULT 0)")));
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("INSERT INTO PpCloses (PpEnds, CloseMark) VALUES ('2026-01-10 23:59:59', "
                                                  "'0123456789abcdef')")));
    // The first pass adds the columns and the second finds them. SQLite refuses a column name that
    // exists, so the start has to look before it adds.
    for (int start = 0; start < 2; ++start) {
        DialogScript script;
        CheckDatabase(p);
        EXPECT_TRUE(script.Asked().empty());
        // Each IS NULL gives 1, so three new columns without a value read as 111 behind the kept
        // mark and Reopened.
        EXPECT_EQ(Column(QStringLiteral("SELECT CloseMark || '|' || Reopened || '|' || (ExportPath IS NULL) || (ExportDevice IS NULL) "
                                        "|| (ExportInode IS NULL) FROM PpCloses")),
                  QStringList{QStringLiteral("0123456789abcdef|0|111")});
    }
}

// Read as 0, the NULL puts the file at the bottom of the ladder, and it climbs to 12 like a first
// release. Taken as current, it would keep its old tables.
TEST_F(CheckDatabaseTest, NullVersionCountsAsZero)
{
    Open(folder.DatabaseFromSql(ReadFixture(QStringLiteral("schema_v1.sql")) + QStringLiteral("UPDATE DbVersion SET VersionNmbr = NULL;"),
                                QStringLiteral("old.mdb")));
    DialogScript script;
    CheckDatabase(p);
    EXPECT_EQ(Version(), 12);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT SessionType FROM TimeClock")).toString(), QStringLiteral("HoursWorked"));
}

// The changes of the blocks up to 5 are already in the file, so those blocks have to be passed
// over. SocSecNum shows that the fixture's own data came through the later ones.
TEST_F(CheckDatabaseTest, VersionFiveRunsFromTheBlocksOfSix)
{
    OpenFixture(QStringLiteral("schema_v5.sql"));
    DialogScript script;
    CheckDatabase(p);
    EXPECT_EQ(Version(), 12);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT SocSecNum FROM Employees")).toString(), QStringLiteral("123-45-6789"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT SickHrsAccumMethod FROM Employees")).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT SessionType FROM TimeClock")).toString(), QStringLiteral("HoursWorked"));
}

TEST_F(CheckDatabaseTest, OldSessionCodesBecomeTypeWords)
{
    OpenFixture(QStringLiteral("schema_v10.sql"));
    DialogScript script;
    CheckDatabase(p);
    EXPECT_EQ(Version(), 12);
    // Five different words over seven rows. The order by TrxId ties each word to the row whose
    // code it replaced.
    EXPECT_EQ(Column(QStringLiteral("SELECT SessionType FROM TimeClock ORDER BY TrxId")),
              (QStringList{QStringLiteral("HoursWorked"), QStringLiteral("SickHours"), QStringLiteral("VacationHrs"),
                           QStringLiteral("HolidayHours"), QStringLiteral("Lunch/Break"), QStringLiteral("HoursWorked"),
                           QStringLiteral("HoursWorked")}));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT OtCalcMethod FROM DbVersion")).toInt(), 1); // kept
    // The new text column compares without regard to case, as the base tables do.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM TimeClock WHERE SessionType = 'hoursworked'")).toInt(), 3);
}

// The balances pass through work columns on their way to the new type. The four figures 40, 3, 16
// and 0 all differ, so a swap between the employees or between vacation and sick hours would show.
TEST_F(CheckDatabaseTest, VersionElevenKeepsBalancesAsMoneyAndTakesHoursPerDayFromTheSetting)
{
    // Has to be saved before CheckDatabase, which reads it on the way to 12. Of this text only the
    // leading number reaches HrsPerDay, 7.5 for both employees, and the table is still there to be
    // queried.
    registry::SaveSetting(QStringLiteral("Tempolark"), QStringLiteral("frmTimeClock"), QStringLiteral("DfltVSHHrs"),
                          QStringLiteral("7.5; DROP TABLE Employees"));
    OpenFixture(QStringLiteral("schema_v11.sql"));
    DialogScript script;
    CheckDatabase(p);
    EXPECT_EQ(Version(), 12);
    EXPECT_EQ(Column(QStringLiteral("SELECT VacationHrsAvailable FROM Employees ORDER BY EmployeeId")),
              (QStringList{QStringLiteral("40"), QStringLiteral("3")}));
    EXPECT_EQ(Column(QStringLiteral("SELECT SickHrsAvailable FROM Employees ORDER BY EmployeeId")),
              (QStringList{QStringLiteral("16"), QStringLiteral("0")}));
    EXPECT_EQ(Column(QStringLiteral("SELECT HrsPerDay FROM Employees")), (QStringList{QStringLiteral("7.5"), QStringLiteral("7.5")}));
}

// There is no block above 12, so just the number is written and 13 becomes 12. That write does not
// need sole use of the file: the second clock keeps its shared lock throughout.
TEST_F(CheckDatabaseTest, NewerVersionIsSetBackToTwelveWithoutChanges)
{
    Open(folder.DatabaseWithSql(QStringLiteral("UPDATE DbVersion SET VersionNmbr = 13;")));
    // No schema statement runs, so another clock on the same file changes nothing.
    DbLockFile otherClock;
    ASSERT_TRUE(otherClock.Acquire(p.DbFilePath, DbLockFile::Mode::Shared));
    DialogScript script;
    CheckDatabase(p);
    EXPECT_EQ(Version(), 12);
    EXPECT_TRUE(script.Asked().empty());
}

TEST_F(CheckDatabaseTest, LadderIsNotStartedWhileAnotherClockHasTheDatabaseOpen)
{
    OpenFixture(QStringLiteral("schema_v10.sql"));
    // Held by pointer so that reset can give up the lock in the middle of the test, as a clock
    // that exits would.
    auto otherClock = std::make_unique<DbLockFile>();
    ASSERT_TRUE(otherClock->Acquire(p.DbFilePath, DbLockFile::Mode::Shared));
    {
        DialogScript script;
        // One information box and no critical one: the refusal comes from the lock file, before a
        // statement can meet SQLite's own lock.
        script.ExpectMsgBox(QStringLiteral("Unable to Update Active DataBase"), dialogs::Ok)
            .Style(dialogs::Information)
            .TextIs(QStringLiteral("The Database can not be updated while anyone is logged in.\r\n"
                                   "Please have everybody exit from Tempolark, then restart the program."));
        CheckDatabase(p);
    }
    EXPECT_EQ(Version(), 10);
    // ST is the work column that the block of 11 adds first, so its absence shows that the block
    // did not begin.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('TimeClock') WHERE name = 'ST'")).toInt(), 0);
    EXPECT_EQ(p.vmAdoCmd->CommandTimeout(), 60); // nothing ran
    // The try for sole use failed, yet the shared lock has to be held afterwards; otherwise
    // another clock could upgrade the file under this one.
    EXPECT_TRUE(p.DbLock.IsHeld());

    otherClock.reset();
    DialogScript quiet;
    // The same program and connection are used again; the upgrade needs nothing but the other lock
    // to be gone.
    CheckDatabase(p);
    EXPECT_EQ(Version(), 12);
    // The clock goes on holding the file shared, beside any other clock that starts.
    DbLockFile nextClock;
    EXPECT_TRUE(nextClock.Acquire(p.DbFilePath, DbLockFile::Mode::Shared));
    // Shared locks stand beside each other but keep an exclusive one out. This rule is what makes
    // an upgrade wait until the other clocks are closed.
    EXPECT_FALSE(DbLockFile().Acquire(p.DbFilePath, DbLockFile::Mode::Exclusive));
}

// The block of 12 has to look for HrsPerDay before adding it, since SQLite refuses a second column
// of that name. The starting value goes with the adding: one employee keeps 6 and the other stays
// NULL.
TEST_F(CheckDatabaseTest, VersionElevenThatAlreadyHasHoursPerDayReachesTwelveAndKeepsThem)
{
    OpenFixture(QStringLiteral("schema_v11.sql"));
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("ALTER TABLE Employees ADD HrsPerDay Money")));
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("UPDATE Employees SET HrsPerDay = 6 WHERE LastName = 'Lee'")));
    DialogScript script;
    CheckDatabase(p);
    EXPECT_EQ(Version(), 12);
    EXPECT_TRUE(script.Asked().empty());
    EXPECT_EQ(Column(QStringLiteral("SELECT HrsPerDay FROM Employees ORDER BY EmployeeId")),
              (QStringList{QStringLiteral("6"), QStringLiteral("<null>")}));
    EXPECT_EQ(Column(QStringLiteral("SELECT VacationHrsAvailable FROM Employees ORDER BY EmployeeId")),
              (QStringList{QStringLiteral("40"), QStringLiteral("3")}));
}

// The two columns made by hand hold 2 and 24, so a ladder that set starting values without looking
// would show up as 0. VacationHrsAccumMethod is not made here and does get its 0.
TEST_F(CheckDatabaseTest, StartingValuesAreGivenOnlyToColumnsTheLadderAdds)
{
    // A version-5 file that already has the overtime method and a sick balance keeps them.
    OpenFixture(QStringLiteral("schema_v5.sql"));
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("ALTER TABLE DbVersion ADD OtCalcMethod integer")));
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("UPDATE DbVersion SET OtCalcMethod = 2")));
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("ALTER TABLE Employees ADD SickHrsAvailable integer")));
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("UPDATE Employees SET SickHrsAvailable = 24")));
    DialogScript script;
    CheckDatabase(p);
    EXPECT_EQ(Version(), 12);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT OtCalcMethod FROM DbVersion")).toInt(), 2);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT SickHrsAvailable FROM Employees")).toInt(), 24);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT VacationHrsAccumMethod FROM Employees")).toInt(), 0);
}

// A missing row is treated differently from a NULL version: no row is added and nothing is
// reported. Column is used because Version() would give 0 for an empty table.
TEST_F(CheckDatabaseTest, EmptyVersionTableChangesNothing)
{
    Open(folder.DatabaseWithSql(QStringLiteral("DELETE FROM DbVersion;")));
    DialogScript script;
    CheckDatabase(p);
    EXPECT_TRUE(Column(QStringLiteral("SELECT VersionNmbr FROM DbVersion")).isEmpty());
}

// The plain SQLite handle takes no part in the lock file, so the upgrade gets sole use there and
// starts. It is the database's own write lock that turns it away.
TEST_F(CheckDatabaseTest, AnotherClockHoldingTheDatabaseKeepsTheVersion)
{
    const QString path = folder.DatabaseFromSql(ReadFixture(QStringLiteral("schema_v10.sql")), QStringLiteral("old.mdb"));
    Open(path);
    // The lock is held by this very test, so waiting could not set it free. With no waiting time
    // the failure comes at once.
    p.VmAdoCn->SetConnectionTimeout(0);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock without writing anything. Other connections can still
    // read, so CheckDatabase can see version 10 and try the upgrade.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    DialogScript script;
    const QString lockTitle = QStringLiteral("The database engine couldn't lock the database because it is already in use by "
                                             "another person or process. (database is locked)");
    // The critical box is titled with the engine's description.
    script.ExpectMsgBox(lockTitle, dialogs::Ok).Style(dialogs::Critical);
    // The second box of the same attempt: the engine's error comes first, then the advice to have
    // everybody leave.
    script.ExpectMsgBox(QStringLiteral("Unable to Update Active DataBase"), dialogs::Ok)
        .Style(dialogs::Information)
        .TextIs(QStringLiteral("The Database can not be updated while anyone is logged in.\r\n"
                               "Please have everybody exit from Tempolark, then restart the program."));
    CheckDatabase(p);

    // Frees the write lock for the second CheckDatabase further down.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(Version(), 10);
    // The tables have to match the version kept: HrsPerDay belongs to the block of 12 and must not
    // be there at version 10.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('Employees') WHERE name = 'HrsPerDay'")).toInt(), 0);

    // The next start, with everybody gone, runs the same blocks again.
    DialogScript again;
    CheckDatabase(p);
    EXPECT_EQ(Version(), 12);
}

// The replacements take the column out of the CREATE statement and out of both inserts, which have
// to agree for the fixture to load. replace leaves the text alone when nothing matches, so
// rewording the fixture would let the upgrade succeed and this test fail.
TEST_F(CheckDatabaseTest, AFailedStatementRollsItsBlockBackAndKeepsTheVersion)
{
    // Version 11 without the sick balance column: the block of 12 fails halfway.
    Open(folder.DatabaseFromSql(ReadFixture(QStringLiteral("schema_v11.sql")).replace(QStringLiteral("SickHrsAvailable INTEGER, "), QString())
                                    .replace(QStringLiteral(", SickHrsAvailable, VacationHrsAvailable) VALUES ('Lee', 'Ann', 12.5, 16, 40)"),
                                             QStringLiteral(", VacationHrsAvailable) VALUES ('Lee', 'Ann', 12.5, 40)"))
                                    .replace(QStringLiteral(", SickHrsAvailable, VacationHrsAvailable) VALUES ('Ortiz', 'Bo', 15, 0, 3)"),
                                             QStringLiteral(", VacationHrsAvailable) VALUES ('Ortiz', 'Bo', 15, 3)")),
                                QStringLiteral("old.mdb")));
    DialogScript script;
    script.ExpectChoose(QStringLiteral("Error"), 1).TextContains(QStringLiteral("SickHrsAvailable")); // Next
    CheckDatabase(p);
    // The version is raised only together with a finished block, so the next start tries the same
    // block again.
    EXPECT_EQ(Version(), 11);
    // The block's earlier steps were undone: no leftover work column, the balance still there.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('Employees') WHERE name IN ('vhrs', 'shrs')")).toInt(), 0);
    EXPECT_EQ(Column(QStringLiteral("SELECT VacationHrsAvailable FROM Employees ORDER BY EmployeeId")),
              (QStringList{QStringLiteral("40"), QStringLiteral("3")}));
}

TEST_F(CheckDatabaseTest, WorkColumnLeftByACutRunIsPassedOver)
{
    // A run of the block of 11 cut short after its first step left the work column behind.
    OpenFixture(QStringLiteral("schema_v10.sql"));
    // Adding ST a second time would be an error in SQLite, so the block has to accept the column
    // it finds. It must also drop it at the end, which the count of 0 below checks.
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("ALTER TABLE TimeClock ADD ST varchar(12)")));
    DialogScript script;
    CheckDatabase(p);
    EXPECT_EQ(Version(), 12);
    EXPECT_TRUE(script.Asked().empty());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('TimeClock') WHERE name = 'ST'")).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT SessionType FROM TimeClock ORDER BY TrxId")).toString(), QStringLiteral("HoursWorked"));
}

} // namespace

namespace {

// Rows as a database carried over from the older program holds them: times in the general-date
// text, a date alone for leave, and one row in each form the stored form does not match.
const char* const OlderTimesSql =
    "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) VALUES "
    "(1, 'HoursWorked', '1/8/2024 8:00:00 AM', '1/8/2024 4:00:00 PM', 8, 0), "
    "(1, 'HoursWorked', '2024-01-10T08:00', '2024-01-10 12:00', 4, 0), "
    "(1, 'VacationHrs', '1/11/2024', '1/11/2024', 8, 0), "
    "(1, 'HoursWorked', '1/12/2024 8:00:00 AM', NULL, NULL, 0), "
    "(1, 'HoursWorked', 'not a time', NULL, NULL, -1);";

// The parameter picks the file: a named older fixture, or the base database when no name is given.
// One test body thus covers a file that climbs the ladder and one that is already at 12.
class OlderTimesTest : public CheckDatabaseTest, public ::testing::WithParamInterface<const char*> {};

// Converted once by the upgrade, the rows are counted, shown and closed as any others: the week's
// figures hold them, and a punch closes the open one with its hours.
TEST_P(OlderTimesTest, UpgradeStoresThemInTheStoredFormSoTheyAreCountedAndClosed)
{
    const QString rows = QString::fromLatin1(OlderTimesSql);
    // The rows belong to employee 1, so the base database is given an employee first; the version
    // 11 fixture brings its own.
    if (QString::fromLatin1(GetParam()).isEmpty())
        Open(folder.DatabaseWithSql(QStringLiteral("INSERT INTO Employees (LastName, FirstName, Wage) VALUES ('Lee', 'Ann', 10);") + rows));
    else
        Open(folder.DatabaseFromSql(ReadFixture(QString::fromLatin1(GetParam())) + rows, QStringLiteral("old.mdb")));
    DialogScript script;
    CheckDatabase(p);
    EXPECT_TRUE(script.Asked().empty());
    EXPECT_EQ(Version(), 12);
    // Several spellings end in one form: AM and PM become 24-hour times, a T gives way to a blank,
    // missing seconds are filled in and a date alone becomes midnight. Text that reads as no time
    // is kept as it was and not cleared.
    EXPECT_EQ(Column(QStringLiteral("SELECT TimeIn || ' to ' || coalesce(TimeOut, '') FROM TimeClock ORDER BY TrxId")),
              (QStringList{QStringLiteral("2024-01-08 08:00:00 to 2024-01-08 16:00:00"),
                           QStringLiteral("2024-01-10 08:00:00 to 2024-01-10 12:00:00"),
                           QStringLiteral("2024-01-11 00:00:00 to 2024-01-11 00:00:00"),
                           QStringLiteral("2024-01-12 08:00:00 to "), QStringLiteral("not a time to ")}));

    DatabaseHoursSource source(*p.VmAdoCn);
    const HoursResult week = GetHoursWorked(source, 1, DayEnd(QDate(2024, 1, 13)), false, OvertimeWeekly);
    ASSERT_TRUE(week.Ok);
    // 8 and 4 worked hours make 12. The row still open adds nothing, and the leave goes into its
    // own figure.
    EXPECT_EQ(week.Regular, Currency::FromWhole(12));
    EXPECT_EQ(week.Vacation, Currency::FromWhole(8));
    // Two rows have no TimeOut, one of them with an unreadable TimeIn. The punch has to close the
    // one of January 12, and 08:00 to 17:00 gives 9 hours.
    const PunchResult out = PunchOnce(*p.VmAdoCn, 1, QDateTime(QDate(2024, 1, 12), QTime(17, 0)));
    ASSERT_TRUE(out.Ok) << out.Error.Description.toStdString();
    EXPECT_EQ(out.Kind, PunchKind::Out);
    EXPECT_EQ(out.Hours, Currency::FromWhole(9));

    // A second start finds nothing left to convert and changes nothing.
    const QStringList before = Column(QStringLiteral("SELECT TimeIn || ' to ' || coalesce(TimeOut, '') FROM TimeClock ORDER BY TrxId"));
    // The unreadable row is met again on this start and has to come out unchanged, like the rows
    // already converted.
    CheckDatabase(p);
    EXPECT_EQ(Column(QStringLiteral("SELECT TimeIn || ' to ' || coalesce(TimeOut, '') FROM TimeClock ORDER BY TrxId")), before);
}

// gtest needs a different name for each value, and this function knows two. A third fixture needs
// a name of its own here.
INSTANTIATE_TEST_SUITE_P(Versions, OlderTimesTest, ::testing::Values("", "schema_v11.sql"),
                         [](const auto& info) { return std::string(info.index == 0 ? "Current" : "VersionEleven"); });

}

namespace {

// A database carried over with its times in the general-date text, converted while other clocks
// punch: in batches, each its own write, so a clock that waits only so long for the write lock gets
// it between two of them; and whatever a clock writes between a batch's look and its write stays.
class StoredFormBatchesTest : public CheckDatabaseTest {
protected:
    // Fills five rows for January 8 to 12 in key order, so the day is 7 + TrxId and key 5 is the
    // open punch. The tests below rely on both.
    void SetUp() override
    {
        QString rows = QStringLiteral("INSERT INTO Employees (LastName, FirstName, Wage) VALUES ('Lee', 'Ann', 10);");
        // January 8 becomes 8:00:00 AM to 4:00:00 PM with 8 hours. On the 12th TimeOut and Hours
        // are filled with NULL without quotes, which SQL reads as no value and not as text.
        for (int day = 8; day <= 12; ++day)
            rows += QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) VALUES "
                                   "(1, 'HoursWorked', '1/%1/2024 8:00:00 AM', %2, %3, 0);")
                        .arg(day)
                        .arg(day == 12 ? QStringLiteral("NULL") : QStringLiteral("'1/%1/2024 4:00:00 PM'").arg(day))
                        .arg(day == 12 ? QStringLiteral("NULL") : QStringLiteral("8"));
        Open(folder.DatabaseWithSql(rows));
        ASSERT_TRUE(other.Open(p.DbFilePath));
        // Another clock that does not wait at all for the write lock.
        other.SetConnectionTimeout(0);
    }
    QStringList Times() { return Column(QStringLiteral("SELECT TimeIn || ' to ' || coalesce(TimeOut, '') FROM TimeClock ORDER BY TrxId")); }
    // Asks for the write lock through a transaction and tells whether it was granted. The probe
    // ends at the return, so the lock is free again for the conversion's next write.
    bool OtherTakesTheWriteLock()
    {
        ado::Transaction probe(other, true);
        return probe.IsActive();
    }

    // SQLite keeps its locks by connection, so a second one in the same process meets them as
    // another clock's would.
    ado::Connection other;
};

TEST_F(StoredFormBatchesTest, EachBatchIsItsOwnWriteAndAPunchGoesThroughBetweenThem)
{
    StoredFormSteps steps;
    // Five rows in batches of two make 2 + 2 + 1, hence the three looks expected below.
    steps.BatchRows = 2;
    int looks = 0;
    QStringList seenAtLooks;
    steps.AfterLook = [&] {
        ++looks;
        // What the earlier batches wrote is there for every clock; nothing holds the write lock.
        seenAtLooks << Times().join(QLatin1Char(','));
        EXPECT_TRUE(OtherTakesTheWriteLock()) << "look " << looks;
    };
    int rests = 0;
    steps.BetweenBatches = [&] {
        ++rests;
        // Bob's clock punches in at once, between two batches.
        EXPECT_TRUE(OtherTakesTheWriteLock()) << "rest " << rests;
    };
    ASSERT_TRUE(StoreTimesInStoredForm(*p.VmAdoCn, steps)) << p.VmAdoCn->LastError().Description.toStdString();
    EXPECT_EQ(looks, 3);
    // Three and not two: the step runs for the short last batch as well.
    EXPECT_EQ(rests, 3);
    ASSERT_EQ(seenAtLooks.size(), 3);
    // At the second look the first two rows have the stored form and the third still begins with
    // 1/10/2024, so the first batch was written before the second was read.
    EXPECT_TRUE(seenAtLooks[1].startsWith(QStringLiteral("2024-01-08 08:00:00 to 2024-01-08 16:00:00,2024-01-09 08:00:00 to 2024-01-09 16:00:00,1/10/2024")))
        << seenAtLooks[1].toStdString();
    EXPECT_EQ(Times(), (QStringList{QStringLiteral("2024-01-08 08:00:00 to 2024-01-08 16:00:00"),
                                    QStringLiteral("2024-01-09 08:00:00 to 2024-01-09 16:00:00"),
                                    QStringLiteral("2024-01-10 08:00:00 to 2024-01-10 16:00:00"),
                                    QStringLiteral("2024-01-11 08:00:00 to 2024-01-11 16:00:00"),
                                    QStringLiteral("2024-01-12 08:00:00 to ")}));
}

// Another clock closes the open row between the conversion's look and its write (its punch-out,
// or a TimeOut typed on its card): that TimeOut and its hours stay, and the row's TimeIn is still
// converted, so the shift is counted.
TEST_F(StoredFormBatchesTest, APunchOutMadeBetweenTheLookAndTheWriteIsKept)
{
    StoredFormSteps steps;
    // An empty function in this hook means that nothing happens between the batches.
    steps.BetweenBatches = [] {};
    bool punched = false;
    // Runs when the conversion has read row 5 without a TimeOut and has not written it yet.
    // Writing the whole row back as it was read would put NULL over the 17:00.
    steps.AfterLook = [&] {
        other.SetConnectionTimeout(5);
        punched = other.Execute(QStringLiteral("UPDATE TimeClock SET TimeOut = '2024-01-12 17:00:00', Hours = 9 WHERE TrxId = 5"));
    };
    ASSERT_TRUE(StoreTimesInStoredForm(*p.VmAdoCn, steps)) << p.VmAdoCn->LastError().Description.toStdString();
    ASSERT_TRUE(punched);
    EXPECT_EQ(Column(QStringLiteral("SELECT TimeIn || ' to ' || TimeOut || ' ' || Hours FROM TimeClock WHERE TrxId = 5")),
              QStringList{QStringLiteral("2024-01-12 08:00:00 to 2024-01-12 17:00:00 9")});
    DatabaseHoursSource source(*p.VmAdoCn);
    const HoursResult week = GetHoursWorked(source, 1, DayEnd(QDate(2024, 1, 13)), false, OvertimeWeekly);
    ASSERT_TRUE(week.Ok);
    // Four days of 8 hours and one of 9 make 41, split into 40 regular and 1 overtime. If the last
    // shift were not counted, the week would stop at 32.
    EXPECT_EQ(week.Regular, Currency::FromWhole(40));
    EXPECT_EQ(week.Overtime, Currency::FromWhole(1));
}

// A conversion stopped at any batch leaves every row whole, the rows before it converted; the next
// start converts the rest.
TEST_F(StoredFormBatchesTest, AConversionStoppedAtAnyBatchIsFinishedByTheNextStart)
{
    for (int stopAt = 1; stopAt <= 5; ++stopAt) {
        SCOPED_TRACE(stopAt);
        // Puts the older texts back for each pass, and does so before the trigger is made; in the
        // other order the trigger would stop this UPDATE too.
        ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("UPDATE TimeClock SET TimeIn = '1/' || (7 + TrxId) || '/2024 8:00:00 AM', "
                                                      "TimeOut = CASE WHEN TrxId = 5 THEN NULL ELSE '1/' || (7 + TrxId) || '/2024 4:00:00 PM' END")));
        // The trigger raises an error when row stopAt is about to be updated. The batch with that
        // row fails as a whole, so the other row of the pair is taken back with it.
        ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("CREATE TRIGGER Stop BEFORE UPDATE ON TimeClock WHEN OLD.TrxId = %1 "
                                                      "BEGIN SELECT RAISE(ABORT, 'stopped'); END").arg(stopAt)));
        StoredFormSteps steps;
        steps.BatchRows = 2;
        steps.BetweenBatches = [] {};
        EXPECT_FALSE(StoreTimesInStoredForm(*p.VmAdoCn, steps));
        const QStringList after = Times();
        for (int row = 0; row < 5; ++row) {
            // row counts from 0 and stopAt from 1, so halving row and stopAt - 1 gives their batch
            // numbers. With stopAt 4 the failing batch is 3 / 2 = 1: rows 0 and 1 are converted,
            // while row 2 is not, although it comes before the one that failed.
            const bool before = row / 2 < (stopAt - 1) / 2; // batches of two: rows 1-2, 3-4, 5
            EXPECT_EQ(after[row].startsWith(QStringLiteral("2024-01-")), before) << after[row].toStdString();
        }
        // With the trigger still there, the next start would be stopped at the same row.
        ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("DROP TRIGGER Stop")));
        // The file is already at version 12, so this start also shows that the conversion does not
        // depend on a version step. It has to take up rows in both forms.
        CheckDatabase(p);
        EXPECT_EQ(Times(), (QStringList{QStringLiteral("2024-01-08 08:00:00 to 2024-01-08 16:00:00"),
                                        QStringLiteral("2024-01-09 08:00:00 to 2024-01-09 16:00:00"),
                                        QStringLiteral("2024-01-10 08:00:00 to 2024-01-10 16:00:00"),
                                        QStringLiteral("2024-01-11 08:00:00 to 2024-01-11 16:00:00"),
                                        QStringLiteral("2024-01-12 08:00:00 to ")}));
    }
}

// A whole batch that holds nothing to convert (TimeIns left empty, or texts that read as no date,
// which the look still finds) is passed over, not taken for the end: the rows after it are
// converted too.
TEST_F(StoredFormBatchesTest, ABatchWithNothingToConvertDoesNotEndTheConversion)
{
    // Taken from the type's default, so the filler rows still make up a whole batch if that size
    // changes.
    const int batch = StoredFormSteps{}.BatchRows;
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("DELETE FROM TimeClock")));
    // Counts i from 1 to batch; even numbers get an empty TimeIn and odd ones the text "no date".
    // These rows go in first, so in key order they stand before the two that can be converted.
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                                  "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
                                                  "SELECT 1, 'HoursWorked', CASE WHEN i % 2 = 0 THEN '' ELSE 'no date' END, NULL, NULL, 0 FROM n"),
                                   {batch}));
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) VALUES "
                                                  "(1, 'HoursWorked', '1/8/2024 8:00:00 AM', '1/8/2024 4:00:00 PM', 8, 0), "
                                                  "(1, 'HoursWorked', '1/9/2024 8:00:00 AM', NULL, NULL, 0)")));
    StoredFormSteps steps;
    steps.BetweenBatches = [] {};
    ASSERT_TRUE(StoreTimesInStoredForm(*p.VmAdoCn, steps)) << p.VmAdoCn->LastError().Description.toStdString();
    // The two highest keys belong to the rows added last, the ones behind the full batch of
    // filler.
    EXPECT_EQ(Column(QStringLiteral("SELECT TimeIn || ' to ' || coalesce(TimeOut, '') FROM TimeClock WHERE TrxId > (SELECT max(TrxId) - 2 FROM TimeClock) ORDER BY TrxId")),
              (QStringList{QStringLiteral("2024-01-08 08:00:00 to 2024-01-08 16:00:00"), QStringLiteral("2024-01-09 08:00:00 to ")}));
    // Equal to batch, so the filler rows all still hold the text they were given.
    EXPECT_EQ(Column(QStringLiteral("SELECT count(*) FROM TimeClock WHERE TimeIn IN ('', 'no date')")), QStringList{QString::number(batch)});
}

}
