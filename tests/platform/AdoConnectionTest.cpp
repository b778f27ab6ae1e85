/*
 * Runs the ado connection, command, transaction and recordset classes against SQLite files in a
 * temporary folder and checks results, error numbers and locking. Each test creates its own folder
 * before its connections, so the folder outlives them and no test sees another's data. Statements
 * go in through Execute or Run, and their effect is read back by a separate query, sometimes on a
 * second connection. The later tests swap the database file while it is open, where the order of
 * write, swap and commit decides what is checked.
 */
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Transaction.h"

#include "support/TempProgramFolder.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Gives column 0 of the first row of the result. A failed open is recorded with EXPECT, so the
// caller still runs on and compares whatever Field returned.
QVariant ReadOne(ado::Connection& cn, const QString& sql, const QVariantList& params = {})
{
    ado::Recordset rs;
    EXPECT_TRUE(rs.Open(sql, cn, 3, 1, params)) << rs.LastError().Description.toStdString();
    return rs.Field(0);
}

// ASSERT_TRUE ends only this helper, not the calling test. The file closes when f goes out of
// scope, so the bytes are on disk before the caller opens the path; WriteOnly truncates, so a
// second call on one path replaces the content.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}

TEST(AdoConnection, OpenOfMissingFileFailsWith3044AndCreatesNoFile)
{
    TempProgramFolder folder;
    // The first path lacks only the file, the second lacks its folders too; both must give the
    // same number.
    for (const QString& path : {folder.FilePath(QStringLiteral("none.mdb")), folder.FilePath(QStringLiteral("no/such/folder/tl.mdb"))}) {
        ado::Connection cn;
        EXPECT_FALSE(cn.Open(path));
        EXPECT_EQ(cn.LastError().Number, 3044) << cn.LastError().Description.toStdString();
        EXPECT_TRUE(cn.LastError().Description.contains(path));
        EXPECT_EQ(cn.State(), 0);
        // SQLite by default creates a missing file on open, so a mistyped path would otherwise
        // turn into a new empty database.
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST(AdoConnection, OpenOfFileThatIsNoDatabaseFailsWith3343)
{
    TempProgramFolder folder;
    const QByteArray pageOfGarbage = QByteArray(4096, '\xA5');
    // The cases are 45 bytes of text, shorter than SQLite's 100-byte header, a full 4096 bytes
    // that hold no header, and an empty file. SQLite itself takes an empty file for a valid empty
    // database, so that last case needs a check by the connection.
    const QByteArray cases[] = {QByteArray("Employees, time clock notes\r\nnot a database\r\n"), pageOfGarbage, QByteArray()};
    for (const QByteArray& bytes : cases) {
        const QString path = folder.FilePath(QStringLiteral("bad.mdb"));
        WriteFile(path, bytes);
        ado::Connection cn;
        EXPECT_FALSE(cn.Open(path)) << bytes.size();
        EXPECT_EQ(cn.LastError().Number, 3343) << cn.LastError().Description.toStdString();
        EXPECT_FALSE(cn.IsOpen());
    }
}

TEST(AdoConnection, OpensBaseDatabaseWithRollbackJournal)
{
    TempProgramFolder folder;
    const QString path = folder.CopyBaseDatabase();
    ado::Connection cn;
    ASSERT_TRUE(cn.Open(path)) << cn.LastError().Description.toStdString();
    EXPECT_EQ(cn.State(), 1);
    EXPECT_EQ(cn.ConnectionString(), path);
    EXPECT_EQ(cn.ConnectionTimeout(), 60);
    EXPECT_EQ(cn.CommandTimeout(), 60);
    // The journal mode is asked of SQLite itself. "delete" means a rollback journal that is
    // removed when a transaction ends, not a write-ahead log; the locking tests below depend on
    // this mode.
    EXPECT_EQ(ReadOne(cn, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    EXPECT_EQ(ReadOne(cn, QStringLiteral("SELECT VersionNmbr FROM DbVersion")).toLongLong(), 12);
    cn.Close();
    EXPECT_EQ(cn.State(), 0);
}

TEST(AdoConnection, ExecuteBindsParametersAsStored)
{
    TempProgramFolder folder;
    ado::Connection cn;
    ASSERT_TRUE(cn.Open(folder.CopyBaseDatabase()));
    // Starts at -1 so that the 1 expected later can only come from Execute.
    int affected = -1;
    // One row covers each conversion: the apostrophe passes unescaped because it is bound, an
    // empty QVariant becomes Null, true is stored as -1, and the time loses its milliseconds
    // without rounding, so 21:05:09.700 reads back as 21:05:09.
    ASSERT_TRUE(cn.Execute(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
                                          "VALUES (?, ?, ?, ?, ?, ?)"),
                           {7, QStringLiteral("O'Neil's"), QDateTime(QDate(2026, 3, 8), QTime(21, 5, 9, 700)), QVariant(), 1.25, true},
                           &affected))
        << cn.LastError().Description.toStdString();
    EXPECT_EQ(affected, 1);
    // Taken straight after the insert, since a later insert on the connection would change it. The
    // query below finds the row by TrxId with this value, which shows that the column is the rowid
    // key.
    const qint64 id = cn.LastInsertId();
    EXPECT_GT(id, 0);

    ado::Recordset rs;
    ASSERT_TRUE(rs.Open(QStringLiteral("SELECT * FROM TimeClock WHERE TrxId = ?"), cn, 3, 1, {id}));
    EXPECT_EQ(rs.Field(QStringLiteral("SessionType")).toString(), QStringLiteral("O'Neil's"));
    EXPECT_EQ(rs.Field(QStringLiteral("TimeIn")).toString(), QStringLiteral("2026-03-08 21:05:09"));
    EXPECT_TRUE(rs.Field(QStringLiteral("TimeOut")).isNull());
    EXPECT_EQ(rs.Field(QStringLiteral("Hours")).toDouble(), 1.25);
    EXPECT_EQ(rs.Field(QStringLiteral("Posted")).toLongLong(), -1);

    ASSERT_TRUE(cn.Execute(QStringLiteral("UPDATE TimeClock SET Posted = 0"), {}, &affected));
    // The update has no WHERE, so a count of 1 also shows that the base database starts with no
    // time clock rows.
    EXPECT_EQ(affected, 1);
}

TEST(AdoConnection, FailuresCarryTheirNumbers)
{
    TempProgramFolder folder;
    ado::Connection cn;
    ASSERT_TRUE(cn.Open(folder.CopyBaseDatabase()));
    // NOT NULL and UNIQUE sit on the same column so that a Null and a duplicate can be told apart
    // by number alone.
    ASSERT_TRUE(cn.Execute(QStringLiteral("CREATE TABLE Pair (Id INTEGER PRIMARY KEY, Name TEXT NOT NULL UNIQUE)")));
    // This row must go in first; it is what makes the same insert in the table below a duplicate.
    ASSERT_TRUE(cn.Execute(QStringLiteral("INSERT INTO Pair (Name) VALUES ('a')")));
    struct Case {
        const char* sql;
        QVariantList params;
        int number;
    };
    // The cases share one connection and each one fails, so Pair stays as it is from one to the
    // next. They cover faults in the text, a placeholder without a value (3001), a second
    // statement after the first (3142), a blank text (3129), broken constraints, a column that
    // exists already, and a function that rejects its argument.
    const Case cases[] = {
        {"SELEC * FROM Employees", {}, 3075},
        {"SELECT * FROM NoSuchTable", {}, 3078},
        {"SELECT NoSuchColumn FROM Employees", {}, 3061},
        {"SELECT * FROM Employees WHERE EmployeeId = ?", {}, 3001},
        {"SELECT 1; SELECT 2", {}, 3142},
        {"  ", {}, 3129},
        {"INSERT INTO Pair (Name) VALUES ('a')", {}, 3022},
        {"INSERT INTO Pair (Name) VALUES (NULL)", {}, 3314},
        {"ALTER TABLE Pair ADD Name TEXT", {}, 3380},
        {"SELECT DatePart('m', 'not a date')", {}, 3464},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(cn.Execute(QString::fromLatin1(c.sql), c.params)) << c.sql;
        EXPECT_EQ(cn.LastError().Number, c.number) << c.sql << ": " << cn.LastError().Description.toStdString();
        // The error keeps the text exactly as passed, even the one made of two blanks.
        EXPECT_EQ(cn.LastError().Sql, QString::fromLatin1(c.sql));
        EXPECT_FALSE(cn.LastError().Description.isEmpty());
    }
}

TEST(AdoConnection, RollbackLeavesNothing)
{
    TempProgramFolder folder;
    ado::Connection cn;
    ASSERT_TRUE(cn.Open(folder.CopyBaseDatabase()));
    ASSERT_TRUE(cn.BeginTrans());
    EXPECT_TRUE(cn.InTransaction());
    ASSERT_TRUE(cn.Execute(QStringLiteral("INSERT INTO Employees (LastName) VALUES ('Gone')")));
    // SQLite has no "Delete *" form, so success here also shows that the connection accepts that
    // spelling.
    ASSERT_TRUE(cn.Execute(QStringLiteral("Delete * from Passwords")));
    ASSERT_TRUE(cn.RollbackTrans());
    EXPECT_FALSE(cn.InTransaction());
    // The base database holds no employees and one password row, so 0 and 1 mean that both the
    // insert and the delete were undone.
    EXPECT_EQ(ReadOne(cn, QStringLiteral("SELECT count(*) FROM Employees")).toLongLong(), 0);
    EXPECT_EQ(ReadOne(cn, QStringLiteral("SELECT count(*) FROM Passwords")).toLongLong(), 1);
    // The rollback has already closed the only transaction, so a commit has nothing to act on and
    // must report that rather than succeed.
    EXPECT_FALSE(cn.CommitTrans());
    EXPECT_EQ(cn.LastError().Number, 3034);
}

TEST(AdoConnection, InnerTransactionRollsBackAloneInsideOuter)
{
    TempProgramFolder folder;
    ado::Connection cn;
    ASSERT_TRUE(cn.Open(folder.CopyBaseDatabase()));
    ASSERT_TRUE(cn.BeginTrans());
    ASSERT_TRUE(cn.Execute(QStringLiteral("INSERT INTO Employees (LastName) VALUES ('Kept')")));
    // SQLite refuses a BEGIN inside a transaction, so the connection has to keep track of inner
    // levels itself.
    ASSERT_TRUE(cn.BeginTrans());
    ASSERT_TRUE(cn.Execute(QStringLiteral("INSERT INTO Employees (LastName) VALUES ('Dropped')")));
    ASSERT_TRUE(cn.RollbackTrans());
    // The inner rollback ends one level only. The outer transaction is still open, and 'Kept'
    // needs the commit below to stay.
    EXPECT_TRUE(cn.InTransaction());
    ASSERT_TRUE(cn.CommitTrans());
    EXPECT_FALSE(cn.InTransaction());
    EXPECT_EQ(ReadOne(cn, QStringLiteral("SELECT group_concat(LastName) FROM Employees")).toString(), QStringLiteral("Kept"));
}

TEST(AdoConnection, TransactionObjectRollsBackUnlessCommitted)
{
    TempProgramFolder folder;
    ado::Connection cn;
    ASSERT_TRUE(cn.Open(folder.CopyBaseDatabase()));
    {
        // Nothing commits this transaction, so leaving the block rolls it back through the
        // destructor. The failing insert comes last so that its error is the one the rollback
        // could overwrite.
        ado::Transaction t(cn);
        ASSERT_TRUE(t.IsActive());
        ASSERT_TRUE(cn.Execute(QStringLiteral("INSERT INTO Employees (LastName) VALUES ('Gone')")));
        EXPECT_FALSE(cn.Execute(QStringLiteral("INSERT INTO Nowhere VALUES (1)")));
    }
    EXPECT_EQ(cn.LastError().Number, 3078) << "the rollback keeps the error that caused it";
    EXPECT_FALSE(cn.InTransaction());
    {
        ado::Transaction t(cn, true);
        ASSERT_TRUE(cn.Execute(QStringLiteral("INSERT INTO Employees (LastName) VALUES ('Kept')")));
        // After a commit the destructor has nothing left to undo, so 'Kept' is the only name found
        // below; 'Gone' from the first block must not show up.
        EXPECT_TRUE(t.Commit());
    }
    EXPECT_EQ(ReadOne(cn, QStringLiteral("SELECT group_concat(LastName) FROM Employees")).toString(), QStringLiteral("Kept"));
}

TEST(AdoConnection, ImmediateTransactionMakesAnotherWriterFailWith3211)
{
    TempProgramFolder folder;
    const QString path = folder.CopyBaseDatabase();
    ado::Connection holder;
    ado::Connection other;
    ASSERT_TRUE(holder.Open(path));
    ASSERT_TRUE(other.Open(path));
    // Without this the blocked update would wait for the lock up to the default timeout of 60
    // before it failed. With 0 it fails at once.
    other.SetConnectionTimeout(0);
    // Takes the write lock right away. The holder writes nothing in this test, so the conflict
    // comes from the begin alone.
    ASSERT_TRUE(holder.BeginTransImmediate());

    EXPECT_FALSE(other.Execute(QStringLiteral("UPDATE DbVersion SET OtCalcMethod = 1")));
    EXPECT_EQ(other.LastError().Number, 3211) << other.LastError().Description.toStdString();
    // SQLite keeps the primary result code in the low byte of an extended one, and 5 is its busy
    // code. An extended busy code such as 261 gives 261 & 0xff = 5 as well.
    EXPECT_EQ(other.LastError().NativeCode & 0xff, 5);
    EXPECT_EQ(ReadOne(other, QStringLiteral("SELECT VersionNmbr FROM DbVersion")).toLongLong(), 12) << "readers go on";

    ASSERT_TRUE(holder.CommitTrans());
    // The same statement goes through once the holder has committed, so the earlier refusal left
    // nothing behind on the connection.
    EXPECT_TRUE(other.Execute(QStringLiteral("UPDATE DbVersion SET OtCalcMethod = 1")));
}

TEST(AdoConnection, CommandTimeoutStopsARunawayStatement)
{
    TempProgramFolder folder;
    ado::Connection cn;
    ASSERT_TRUE(cn.Open(folder.CopyBaseDatabase()));
    ado::Command cmd(&cn);
    cmd.SetCommandTimeout(1);
    // The recursion has no end condition and count(*) needs every row before it gives one, so only
    // the time limit can end this statement.
    cmd.SetCommandText(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n"));
    EXPECT_FALSE(cmd.Execute());
    EXPECT_EQ(cmd.LastError().Number, 3234) << cmd.LastError().Description.toStdString();
    EXPECT_TRUE(cn.Execute(QStringLiteral("SELECT 1"))) << "the time limit does not outlive the statement";
}

TEST(AdoCommand, ExecutesItsTextAndCountsRows)
{
    TempProgramFolder folder;
    ado::Connection cn;
    ASSERT_TRUE(cn.Open(folder.CopyBaseDatabase()));
    ado::Command cmd;
    cmd.SetCommandText(QStringLiteral("INSERT INTO Employees (LastName) VALUES (?)"));
    // Without a connection there is nobody else to hold the error, so it is read from the command
    // itself.
    EXPECT_FALSE(cmd.Execute({QStringLiteral("x")}));
    EXPECT_EQ(cmd.LastError().Number, 3704);

    cmd.SetActiveConnection(&cn);
    cmd.SetCommandType(ado::Command::adCmdText);
    ASSERT_TRUE(cmd.Execute({QStringLiteral("Ames")}));
    ASSERT_TRUE(cmd.Execute({QStringLiteral("Baker")}));
    // The table holds Ames and Baker. Ignoring case, 'Ames' equals 'AMES' and only Baker is
    // updated; a case-sensitive comparison would count 2.
    cmd.SetCommandText(QStringLiteral("UPDATE Employees SET Wage = 10 WHERE LastName <> 'AMES'"));
    ASSERT_TRUE(cmd.Execute());
    EXPECT_EQ(cmd.RecordsAffected(), 1) << "text compares without regard to case";
    cmd.SetCommandText(QStringLiteral("CREATE INDEX EmployeesByWage ON Employees (Wage)"));
    ASSERT_TRUE(cmd.Execute());
    // SQLite's own change counter keeps the value of the last insert, update or delete, here 1,
    // when a CREATE INDEX runs. The command must report 0 and not that leftover.
    EXPECT_EQ(cmd.RecordsAffected(), 0);
}

TEST(AdoConnection, AlterTableInTheEngineFormAddsAndDropsColumns)
{
    TempProgramFolder folder;
    const QString path = folder.DatabaseFromSql(QStringLiteral("CREATE TABLE Small (Id INTEGER PRIMARY KEY, Code VARCHAR(1));"
                                                               "INSERT INTO Small (Code) VALUES ('r');"),
                                                QStringLiteral("small.mdb"));
    ado::Connection cn;
    ASSERT_TRUE(cn.Open(path));
    // The order matters: the update needs the added columns, and the drops come after it. In
    // SQLite ISNULL is an operator written after its operand, so the call isnull(Name) works only
    // because the connection accepts that form.
    const char* statements[] = {
        "ALTER TABLE Small ADD Name varchar(25) NULL",
        "ALTER TABLE Small ADD vhrs Money ",
        "ALTER TABLE Small ADD Hired Date",
        "ALTER TABLE Small ADD Count integer",
        "ALTER TABLE Small ADD Note Text",
        "Update Small set Name = 'Ames', vhrs = 1.5, Note = 'x' where isnull(Name) = True",
        "ALTER TABLE Small DROP vhrs ",
        "ALTER TABLE Small Drop column Code",
    };
    for (const char* sql : statements)
        EXPECT_TRUE(cn.Execute(QString::fromLatin1(sql))) << sql << ": " << cn.LastError().Description.toStdString();

    ado::Recordset rs;
    ASSERT_TRUE(rs.Open(QStringLiteral("SELECT * FROM Small WHERE Name = 'AMES' AND Note = 'X'"), cn));
    EXPECT_EQ(rs.RecordCount(), 1) << "added text columns compare without regard to case";
    // Two columns at the start, five added and two dropped leave Id, Name, Hired, Count and Note.
    EXPECT_EQ(rs.FieldCount(), 5);
    // An unknown field gives an empty QVariant, which could pass for a Null value; the error
    // number is what tells them apart.
    EXPECT_EQ(rs.Field(QStringLiteral("vhrs")), QVariant());
    EXPECT_EQ(rs.LastError().Number, 3265);
    EXPECT_EQ(rs.Field(QStringLiteral("Code")), QVariant());
    EXPECT_EQ(rs.LastError().Number, 3265);
}

TEST(AdoConnection, RepeatedStatementsFollowSchemaChangesAndHoldNoLocks)
{
    TempProgramFolder folder;
    const QString path = folder.CopyBaseDatabase();
    ado::Connection cn;
    ASSERT_TRUE(cn.Open(path));
    // The same text runs before and after the column is added, so a statement kept from the first
    // run must still see the new schema.
    const QString count = QStringLiteral("SELECT count(*) FROM pragma_table_info('Employees')");
    const qint64 before = ReadOne(cn, count).toLongLong();
    ASSERT_TRUE(cn.Execute(QStringLiteral("ALTER TABLE Employees ADD Extra varchar(5)")));
    EXPECT_EQ(ReadOne(cn, count).toLongLong(), before + 1);

    // The same insert twice with other values: nothing of the first run sticks to the second.
    const QString insert = QStringLiteral("INSERT INTO Employees (LastName, Extra) VALUES (?, ?)");
    ASSERT_TRUE(cn.Execute(insert, {QStringLiteral("One"), QStringLiteral("x")}));
    // Extra is Null this time. Had the 'x' bound in the first run been kept, the check below would
    // find it in the second row.
    ASSERT_TRUE(cn.Execute(insert, {QStringLiteral("Two"), QVariant()}));
    EXPECT_TRUE(ReadOne(cn, QStringLiteral("SELECT Extra FROM Employees WHERE LastName = 'Two'")).isNull());

    // A statement that failed to parse fails again, and a read just run leaves another writer free.
    EXPECT_FALSE(cn.Execute(QStringLiteral("SELEC 1")));
    EXPECT_FALSE(cn.Execute(QStringLiteral("SELEC 1")));
    EXPECT_EQ(cn.LastError().Number, 3075);
    ado::Connection other;
    ASSERT_TRUE(other.Open(path));
    other.SetConnectionTimeout(0);
    // Dropping a table needs the whole file to itself at commit. If one of the reads on cn were
    // still unfinished, its shared lock would block this, and with a timeout of 0 it would fail at
    // once.
    EXPECT_TRUE(other.Execute(QStringLiteral("DROP TABLE DbVersion")));
    // The table was dropped on the other connection, so cn has to notice the changed schema before
    // it can report 3078.
    EXPECT_FALSE(cn.Execute(QStringLiteral("SELECT count(*) FROM DbVersion")));
    EXPECT_EQ(cn.LastError().Number, 3078);
}

// A statement run row by row hands each row as it is stepped: the same values a collected run
// gives, text as its UTF-8, Null told apart; a failing statement reports its number as ever.
TEST(AdoConnection, RowByRowRunGivesTheSameValuesAsACollectedRun)
{
    TempProgramFolder folder;
    ado::Connection cn;
    ASSERT_TRUE(cn.Open(folder.CopyBaseDatabase()));
    // The two rows hold an integer, text with a letter outside ASCII, a real number, an empty
    // text, Nulls and a blob. The bound 1 makes WHERE true for both rows, so parameters are used
    // on both paths too.
    const QString sql = QStringLiteral("SELECT * FROM (VALUES (1, 'Zoë', 2.5, NULL), (-7, '', NULL, x'00ff')) WHERE ?");
    ado::ResultRows collected;
    ASSERT_TRUE(cn.Run(sql, {1}, 0, &collected));
    QList<QVariantList> stepped;
    QStringList texts;
    // What the test keeps is taken out of the row inside the callback, because the row stands for
    // the current step only.
    ASSERT_TRUE(cn.Run(sql, {1}, 0, [&](const ado::RowView& row) {
        stepped.append({row.Value(0), row.Value(1), row.Value(2), row.Value(3)});
        texts << QString::fromUtf8(row.Utf8(1)) + QLatin1Char('|') + QString::number(row.Int(0)) + QLatin1Char('|')
                + (row.IsNull(2) ? QStringLiteral("null") : QStringLiteral("value"));
    }));
    EXPECT_EQ(stepped, collected.Rows);
    // An empty text must come back as empty and not as Null, and the Null in column 2 must be seen
    // without reading its value.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Zoë|1|value"), QStringLiteral("|-7|null")}));

    int calls = 0;
    // The table is missing, so the statement fails before it has any row and the callback must not
    // run.
    EXPECT_FALSE(cn.Run(QStringLiteral("SELECT Amount FROM NoSuchTable"), {}, 0, [&](const ado::RowView&) { ++calls; }));
    EXPECT_EQ(cn.LastError().Number, 3078) << cn.LastError().Description.toStdString();
    EXPECT_EQ(calls, 0);
}

namespace {

// Puts a copy of the database under its name, keeping the file it replaces as `old` (what a compaction
// or restore does while a connection holds the file).
void ReplaceUnderItsName(const QString& db, const QString& old)
{
    // The copy is made first, and db is renamed away before the copy takes its name, because
    // QFile::rename does not overwrite. A connection that has db open stays with the file itself,
    // now called `old`.
    const QString copy = db + QStringLiteral(".copy");
    ASSERT_TRUE(QFile::copy(db, copy));
    ASSERT_TRUE(QFile::rename(db, old));
    ASSERT_TRUE(QFile::rename(copy, db));
}

// Opens the file now under this name on a connection of its own. A failure gives -1, which cannot
// be mistaken for a count of 0. The query must return a row, as count(*) does, because first()
// needs one.
qint64 CountOn(const QString& db, const QString& sql)
{
    ado::Connection cn;
    ado::ResultRows rows;
    if (!cn.Open(db) || !cn.Run(sql, {}, 0, &rows))
        return -1;
    return rows.Rows.first().value(0).toLongLong();
}

} // namespace

// Writing into a file that another was renamed over reaches nobody: the error says the file was
// replaced, not that it is read-only, since no right of the file is at fault.
TEST(AdoConnection, AWriteIntoAReplacedFileSaysItWasReplaced)
{
    TempProgramFolder folder;
    const QString db = folder.CopyBaseDatabase();
    ado::Connection cn;
    ASSERT_TRUE(cn.Open(db));
    ReplaceUnderItsName(db, folder.FilePath(QStringLiteral("old.mdb")));
    EXPECT_TRUE(cn.FileHasMoved());
    // No BeforeWrite check is set here, so the write is attempted on the moved file. SQLite
    // classes such a write as a read-only error, and the description must not pass that on.
    EXPECT_FALSE(cn.Execute(QStringLiteral("INSERT INTO Employees (LastName, FirstName) VALUES ('Lost', 'Write')")));
    EXPECT_TRUE(ado::IsReplacedFile(cn.LastError()));
    EXPECT_TRUE(cn.LastError().Description.contains(QStringLiteral("replaced"))) << cn.LastError().Description.toStdString();
    EXPECT_FALSE(cn.LastError().Description.contains(QStringLiteral("read-only"))) << cn.LastError().Description.toStdString();
}

// A transaction that wrote into the file before it was replaced and commits after: the commit would be
// reported done and sit only in the file renamed away, so it is rolled back and said so.
TEST(AdoConnection, ACommitIntoAFileReplacedSinceTheWriteIsRolledBack)
{
    TempProgramFolder folder;
    const QString db = folder.CopyBaseDatabase();
    const QString old = folder.FilePath(QStringLiteral("old.mdb"));
    ado::Connection cn;
    ASSERT_TRUE(cn.Open(db));
    // A check that agrees to everything, so the refusal below has to come from CommitTrans.
    cn.SetBeforeWrite([] { return true; });
    ASSERT_TRUE(cn.BeginTransImmediate());
    ASSERT_TRUE(cn.Execute(QStringLiteral("INSERT INTO Employees (LastName, FirstName) VALUES ('Late', 'Commit')")));
    // The swap falls between the write and the commit. The insert is not committed yet, so the
    // copy that takes over the name does not hold it either.
    ReplaceUnderItsName(db, old);
    EXPECT_FALSE(cn.CommitTrans());
    EXPECT_TRUE(ado::IsReplacedFile(cn.LastError())) << cn.LastError().Description.toStdString();
    EXPECT_FALSE(cn.InTransaction());
    // Closed first so that the counts are read with this connection out of the way. Both must be
    // 0: the old file because of the rollback, the new one because the row never reached it.
    cn.Close();
    EXPECT_EQ(CountOn(old, QStringLiteral("SELECT count(*) FROM Employees WHERE LastName = 'Late'")), 0);
    EXPECT_EQ(CountOn(db, QStringLiteral("SELECT count(*) FROM Employees WHERE LastName = 'Late'")), 0);
}

// Before a write outside a transaction the connection asks whether it may go on; the check can open
// the file now under the name on the same connection, and the write lands there.
TEST(AdoConnection, TheCheckBeforeAWriteMayReopenTheFileUnderItsName)
{
    TempProgramFolder folder;
    const QString db = folder.CopyBaseDatabase();
    ado::Connection cn;
    ASSERT_TRUE(cn.Open(db));
    int checks = 0;
    // While the file is in place the first half is true and nothing is reopened. Once it has
    // moved, the result of Open decides: true lets the write go on in the new file, false would
    // refuse it.
    cn.SetBeforeWrite([&] {
        ++checks;
        return !cn.FileHasMoved() || cn.Open(db);
    });
    ado::ResultRows rows;
    ASSERT_TRUE(cn.Run(QStringLiteral("SELECT count(*) FROM Employees"), {}, 0, &rows));
    EXPECT_EQ(checks, 0) << "a read asks nothing";
    ReplaceUnderItsName(db, folder.FilePath(QStringLiteral("old.mdb")));
    EXPECT_TRUE(cn.Execute(QStringLiteral("INSERT INTO Employees (LastName, FirstName) VALUES ('Landed', 'Here')")))
        << cn.LastError().Description.toStdString();
    // One write asks once, even though the check itself opened the file again on the same
    // connection.
    EXPECT_EQ(checks, 1);
    cn.Close();
    EXPECT_EQ(CountOn(db, QStringLiteral("SELECT count(*) FROM Employees WHERE LastName = 'Landed'")), 1);
}
