/*
 * Drives ado::DataControl as a Qt item model over a real database and checks that edits, inserts
 * and deletes reach the file when they should and not before. A test sets a record source, calls
 * Refresh, changes cells through setData and then saves by SaveRow, Submit or a move to another
 * row. Hooks placed on the control add values, refuse a change or write more within the same
 * transaction. The results are compared with what a separate connection reads from the file, so
 * the model's own view is not taken as proof.
 */
#include "platform/ado/Connection.h"
#include "platform/ado/DataControl.h"
#include "platform/ado/Recordset.h"

#include "support/TempProgramFolder.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// The order of the members matters because they are destroyed in reverse: dc holds a pointer to
// cn, so it must go first, and the folder with the database file goes last.
class AdoDataControl : public testing::Test {
protected:
    void SetUp() override
    {
        // One employee with two sessions of the same day: 08:00 to 12:00 with 4 hours, and one
        // from 13:00 that is still open, with Null for TimeOut and Hours. Ordered by TimeIn they
        // are rows 0 and 1.
        path = folder.DatabaseWithSql(QStringLiteral(
            "INSERT INTO Employees (EmployeeId, LastName, FirstName) VALUES (1, 'Ames', 'Ann');"
            "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted)"
            "  VALUES (1, 'HoursWorked', '2026-12-07 08:00:00', '2026-12-07 12:00:00', 4, 0);"
            "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted)"
            "  VALUES (1, 'HoursWorked', '2026-12-07 13:00:00', NULL, NULL, 0);"));
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on an
        // open connection.
        ASSERT_TRUE(cn.Open(path));
        dc.SetConnection(&cn);
    }

    // What the database holds, read on a connection of its own.
    QVariant Stored(const QString& sql, const QVariantList& params = {})
    {
        // A new connection sees only committed data. A change still pending in the model or in an
        // open transaction therefore cannot make a check pass.
        ado::Connection reader;
        EXPECT_TRUE(reader.Open(path));
        ado::Recordset rs;
        EXPECT_TRUE(rs.Open(sql, reader, 3, 1, params)) << rs.LastError().Description.toStdString();
        return rs.Field(0);
    }

    // The column is looked up by name at each call, since its position depends on the record
    // source in use.
    QModelIndex At(int row, const char* column) { return dc.index(row, dc.ColumnIndex(QString::fromLatin1(column))); }

    TempProgramFolder folder;
    QString path;
    ado::Connection cn;
    ado::DataControl dc;
};

// TrxId is selected so that each row can be keyed. EmployeeId appears only in the filter, so a row
// inserted through this source needs it from elsewhere.
const char* const kTimeCard = "SELECT TrxId, SessionType, TimeIn, TimeOut, Hours FROM TimeClock WHERE EmployeeId = 1 "
                              "AND isnull(TimeIn) = False ORDER BY TimeIn";

}

TEST_F(AdoDataControl, TimeCardEditsInsertsAndDeletesRows)
{
    dc.SetRecordSource(QString::fromLatin1(kTimeCard));
    ASSERT_TRUE(dc.Refresh()) << dc.LastError().Description.toStdString();
    ASSERT_TRUE(dc.IsUpdatable());
    EXPECT_EQ(dc.BaseTable(), QStringLiteral("TimeClock"));
    EXPECT_EQ(dc.RecordCount(), 2);
    ASSERT_EQ(dc.columnCount(), 5);
    EXPECT_EQ(dc.headerData(2, Qt::Horizontal).toString(), QStringLiteral("TimeIn"));
    EXPECT_FALSE(dc.flags(At(0, "TrxId")) & Qt::ItemIsEditable) << "the key is the database's";
    EXPECT_TRUE(dc.flags(At(0, "TimeOut")) & Qt::ItemIsEditable);

    // Row 1 is the open session; its key is kept so that the stored row can be found whatever
    // happens to the row numbers.
    const qint64 openTrx = dc.Value(1, QStringLiteral("TrxId")).toLongLong();
    ASSERT_TRUE(dc.setData(At(1, "TimeOut"), QDateTime(QDate(2026, 12, 7), QTime(17, 0))));
    ASSERT_TRUE(dc.setData(At(1, "Hours"), 4.0));
    EXPECT_TRUE(dc.IsRowDirty(1));
    EXPECT_TRUE(Stored(QStringLiteral("SELECT TimeOut FROM TimeClock WHERE TrxId = ?"), {openTrx}).isNull())
        << "edits wait for the row to be saved";
    ASSERT_TRUE(dc.Submit()) << dc.LastError().Description.toStdString();
    EXPECT_FALSE(dc.IsRowDirty(1));
    EXPECT_EQ(Stored(QStringLiteral("SELECT TimeOut FROM TimeClock WHERE TrxId = ?"), {openTrx}).toString(),
              QStringLiteral("2026-12-07 17:00:00"));

    qint64 insertedKey = 0;
    // The source does not show EmployeeId, so the hook adds it to the values about to be written.
    // Without it the new session would belong to no employee. Returning true lets the save go on.
    dc.BeforeSaveRow = [](int, QVariantMap& values) {
        values.insert(QStringLiteral("EmployeeId"), 1);
        return true;
    };
    dc.AfterInsert = [&](int, qint64 key) { insertedKey = key; };
    // Inserting at rowCount() appends, so the new row is row 2.
    ASSERT_TRUE(dc.insertRows(dc.rowCount(), 1));
    ASSERT_TRUE(dc.setData(At(2, "SessionType"), QStringLiteral("VacationHrs")));
    ASSERT_TRUE(dc.setData(At(2, "TimeIn"), QDate(2026, 12, 8)));
    ASSERT_TRUE(dc.setData(At(2, "Hours"), 8));
    ASSERT_TRUE(dc.SaveRow(2)) << dc.LastError().Description.toStdString();
    EXPECT_GT(insertedKey, openTrx);
    EXPECT_EQ(dc.Value(2, QStringLiteral("TrxId")).toLongLong(), insertedKey) << "the new key is read back";
    EXPECT_EQ(dc.Key(2).toLongLong(), insertedKey);
    // In SQL a Null in a || chain makes the whole result Null, so this one text shows that all
    // three columns are filled: the hook's employee, the plain date stored as midnight, and a
    // Posted of 0 that nobody set here.
    EXPECT_EQ(Stored(QStringLiteral("SELECT EmployeeId || ' ' || TimeIn || ' ' || Posted FROM TimeClock WHERE TrxId = ?"), {insertedKey})
                  .toString(),
              QStringLiteral("1 2026-12-08 00:00:00 0"));

    ASSERT_TRUE(dc.removeRows(0, 1)) << dc.LastError().Description.toStdString();
    EXPECT_EQ(dc.rowCount(), 2);
    // Two rows at the start, one inserted and one deleted leave 2. The smallest key is now that of
    // the open session, which shows that the 08:00 row was the one removed.
    EXPECT_EQ(Stored(QStringLiteral("SELECT count(*) FROM TimeClock")).toLongLong(), 2);
    EXPECT_EQ(Stored(QStringLiteral("SELECT min(TrxId) FROM TimeClock")).toLongLong(), openTrx);
}

TEST_F(AdoDataControl, EditingAnotherRowSavesTheRowLeft)
{
    dc.SetRecordSource(QString::fromLatin1(kTimeCard));
    ASSERT_TRUE(dc.Refresh());
    // Read before the edits, so the checks below follow the same database row.
    const QVariant firstKey = dc.Key(0);
    ASSERT_TRUE(dc.setData(At(0, "SessionType"), QStringLiteral("SickHours")));
    EXPECT_EQ(Stored(QStringLiteral("SELECT SessionType FROM TimeClock WHERE TrxId = ?"), {firstKey}).toString(),
              QStringLiteral("HoursWorked"));
    // Starting to edit row 1 saves row 0 first. That is why the value set above is not in the file
    // at the check before this line but is there at the one after it.
    ASSERT_TRUE(dc.setData(At(1, "SessionType"), QStringLiteral("Lunch/Break")));
    EXPECT_EQ(Stored(QStringLiteral("SELECT SessionType FROM TimeClock WHERE TrxId = ?"), {firstKey}).toString(),
              QStringLiteral("SickHours"));
    // Only the row that was left is written; the new edit waits for its own save.
    EXPECT_TRUE(dc.IsRowDirty(1));
}

TEST_F(AdoDataControl, HooksCanRefuseSavesAndDeletes)
{
    dc.SetRecordSource(QString::fromLatin1(kTimeCard));
    ASSERT_TRUE(dc.Refresh());
    dc.BeforeSaveRow = [](int, QVariantMap&) { return false; };
    dc.BeforeDelete = [](int) { return false; };
    ASSERT_TRUE(dc.setData(At(0, "Hours"), 9));
    EXPECT_FALSE(dc.SaveRow(0));
    EXPECT_EQ(dc.LastError().Number, 3426);
    // A refused save leaves the edit pending, so the user's input is not lost. It takes RevertRow
    // to go back from 9 to the loaded 4.
    EXPECT_TRUE(dc.IsRowDirty(0));
    dc.RevertRow(0);
    EXPECT_FALSE(dc.IsRowDirty(0));
    EXPECT_EQ(dc.Value(0, QStringLiteral("Hours")).toLongLong(), 4);

    // Asks for both rows at once; after the refusal neither the model nor the table may have lost
    // one.
    EXPECT_FALSE(dc.removeRows(0, 2));
    EXPECT_EQ(dc.rowCount(), 2);
    EXPECT_EQ(Stored(QStringLiteral("SELECT count(*) FROM TimeClock")).toLongLong(), 2);
}

// The row was deleted meanwhile (on another clock, or it is not in an older copy a restore put in
// place): the change reaches no row, so the save is refused and the change stays in the row.
TEST_F(AdoDataControl, AChangedRowNoLongerInTheTableIsNotSaved)
{
    dc.SetRecordSource(QString::fromLatin1(kTimeCard));
    ASSERT_TRUE(dc.Refresh());
    const QVariant key = dc.Key(0);
    {
        // The inner block ends this connection before the save, so the failure below is due to the
        // missing row and not to a lock.
        ado::Connection other;
        ASSERT_TRUE(other.Open(path));
        ASSERT_TRUE(other.Execute(QStringLiteral("DELETE FROM TimeClock WHERE TrxId = ?"), {key}));
    }
    ASSERT_TRUE(dc.setData(At(0, "Hours"), 9));
    EXPECT_FALSE(dc.SaveRow(0));
    // An UPDATE that matches no row is not an error in SQL, so the control has to notice that
    // nothing was changed.
    EXPECT_EQ(dc.LastError().Number, 3021);
    EXPECT_TRUE(dc.IsRowDirty(0));
    EXPECT_EQ(dc.Value(0, QStringLiteral("Hours")).toLongLong(), 9);
    EXPECT_EQ(Stored(QStringLiteral("SELECT count(*) FROM TimeClock WHERE TrxId = ?"), {key}).toLongLong(), 0);
}

TEST_F(AdoDataControl, WritesInsideTheTransactionLandWithTheRow)
{
    dc.SetRecordSource(QString::fromLatin1(kTimeCard));
    ASSERT_TRUE(dc.Refresh());
    // Writes on the connection it is handed, which puts the update in the same transaction as the
    // row. VacationHrsAvailable starts as Null, and Null + 2 would stay Null, hence the coalesce.
    const auto addToBalance = [](ado::Connection& cn, double hours) {
        return cn.Run(QStringLiteral("UPDATE Employees SET VacationHrsAvailable = coalesce(VacationHrsAvailable, 0) + ? "
                                     "WHERE EmployeeId = 1"),
                      {hours}, 0);
    };
    QVariant hoursSeen;
    // Receives the values being saved, so Hours is already the edited 6 and not the loaded 4. The
    // result of the update is returned because a false would undo the row as well.
    dc.WithinSave = [&](ado::Connection& cn, int, const QVariantMap& values) {
        hoursSeen = values.value(QStringLiteral("Hours"));
        return addToBalance(cn, 2);
    };
    dc.WithinDelete = [&](ado::Connection& cn, int) { return addToBalance(cn, 5); };

    ASSERT_TRUE(dc.setData(At(0, "Hours"), 6));
    ASSERT_TRUE(dc.SaveRow(0)) << dc.LastError().Description.toStdString();
    EXPECT_EQ(hoursSeen.toLongLong(), 6);
    EXPECT_EQ(Stored(QStringLiteral("SELECT Hours FROM TimeClock WHERE TrxId = ?"), {dc.Key(0)}).toLongLong(), 6);
    EXPECT_EQ(Stored(QStringLiteral("SELECT VacationHrsAvailable FROM Employees")).toLongLong(), 2);

    ASSERT_TRUE(dc.removeRows(0, 1)) << dc.LastError().Description.toStdString();
    EXPECT_EQ(Stored(QStringLiteral("SELECT count(*) FROM TimeClock")).toLongLong(), 1);
    // The save added 2 to an empty balance and the delete added 5, so 0 + 2 + 5 = 7; each hook ran
    // exactly once.
    EXPECT_EQ(Stored(QStringLiteral("SELECT VacationHrsAvailable FROM Employees")).toLongLong(), 7);
}

TEST_F(AdoDataControl, AFailingWriteInsideTheTransactionTakesTheRowBackToo)
{
    dc.SetRecordSource(QString::fromLatin1(kTimeCard));
    ASSERT_TRUE(dc.Refresh());
    // The first statement succeeds, the second fails: neither may stay.
    const auto writeThenFail = [](ado::Connection& cn) {
        return cn.Run(QStringLiteral("UPDATE Employees SET VacationHrsAvailable = 99"), {}, 0)
            && cn.Run(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)"), {}, 0);
    };
    dc.WithinSave = [&](ado::Connection& cn, int, const QVariantMap&) { return writeThenFail(cn); };
    dc.WithinDelete = [&](ado::Connection& cn, int) { return writeThenFail(cn); };
    QList<int> failedRows;
    // Called for a failed delete as well as for a failed save, so the list ends up with row 0
    // twice.
    dc.SaveFailed = [&](int row, const ado::Error& error) {
        failedRows << row;
        EXPECT_TRUE(error.IsSet());
    };
    const QVariant key = dc.Key(0);

    ASSERT_TRUE(dc.setData(At(0, "Hours"), 6));
    EXPECT_FALSE(dc.SaveRow(0));
    EXPECT_TRUE(dc.IsRowDirty(0));
    // The row still has its 4 hours and the balance is still Null, although its first UPDATE to 99
    // had succeeded before the second statement failed.
    EXPECT_EQ(Stored(QStringLiteral("SELECT Hours FROM TimeClock WHERE TrxId = ?"), {key}).toLongLong(), 4);
    EXPECT_TRUE(Stored(QStringLiteral("SELECT VacationHrsAvailable FROM Employees")).isNull());

    // Drops the pending edit so that the delete is tried on an unchanged row.
    dc.RevertRow(0);
    EXPECT_FALSE(dc.removeRows(0, 1));
    EXPECT_EQ(dc.rowCount(), 2);
    EXPECT_EQ(Stored(QStringLiteral("SELECT count(*) FROM TimeClock")).toLongLong(), 2);
    EXPECT_TRUE(Stored(QStringLiteral("SELECT VacationHrsAvailable FROM Employees")).isNull());
    EXPECT_EQ(failedRows, (QList<int>{0, 0}));
}

TEST_F(AdoDataControl, TableWithoutKeyIsEditedThroughRowid)
{
    // A control with a connection string of its own, so it works without the fixture's connection.
    ado::DataControl own;
    own.SetConnectionString(path);
    own.SetRecordSource(QStringLiteral("SELECT * FROM Passwords"));
    ASSERT_TRUE(own.Refresh()) << own.LastError().Description.toStdString();
    ASSERT_TRUE(own.IsUpdatable());
    ASSERT_EQ(own.columnCount(), 4) << "the rowid stays hidden";
    EXPECT_EQ(own.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Type"));

    // Row 0 is the Admin row and column 3 is Hint. The table has no key column to find the row by,
    // so the update relies on the hidden rowid.
    ASSERT_TRUE(own.setData(own.index(0, 3), QStringLiteral("the usual")));
    ASSERT_TRUE(own.insertRows(1, 1));
    ASSERT_TRUE(own.setData(own.index(1, 0), QStringLiteral("User")));
    ASSERT_TRUE(own.setData(own.index(1, 1), QStringLiteral("O'Neil")));
    // The changed first row and the inserted second one must both be in the file after this.
    ASSERT_TRUE(own.Submit()) << own.LastError().Description.toStdString();
    EXPECT_EQ(Stored(QStringLiteral("SELECT Hint FROM Passwords WHERE UserName = 'Admin'")).toString(), QStringLiteral("the usual"));
    EXPECT_EQ(Stored(QStringLiteral("SELECT Type FROM Passwords WHERE UserName = ?"), {QStringLiteral("O'Neil")}).toString(),
              QStringLiteral("User"));

    // Only Admin may go; a wrong rowid would remove the other user or nobody.
    ASSERT_TRUE(own.removeRows(0, 1));
    EXPECT_EQ(Stored(QStringLiteral("SELECT group_concat(UserName) FROM Passwords")).toString(), QStringLiteral("O'Neil"));
}

TEST_F(AdoDataControl, QueriesBeyondOneTableAreReadOnly)
{
    // In each of these a cell cannot be traced to one stored row and column: joins in both
    // spellings, grouping, DISTINCT, UNION and a computed column.
    const char* sources[] = {
        "SELECT e.LastName, t.TimeIn FROM Employees e INNER JOIN TimeClock t ON t.EmployeeId = e.EmployeeId",
        "SELECT LastName, TimeIn FROM Employees, TimeClock WHERE Employees.EmployeeId = TimeClock.EmployeeId",
        "SELECT EmployeeId, sum(Hours) AS Total FROM TimeClock GROUP BY EmployeeId",
        "SELECT DISTINCT SessionType FROM TimeClock",
        "SELECT TimeIn FROM TimeClock UNION SELECT DateHired FROM Employees",
        "SELECT format(TimeIn, 'yyyy') AS Year FROM TimeClock",
    };
    for (const char* source : sources) {
        dc.SetRecordSource(QString::fromLatin1(source));
        ASSERT_TRUE(dc.Refresh()) << source << ": " << dc.LastError().Description.toStdString();
        EXPECT_FALSE(dc.IsUpdatable()) << source;
        // Without a row, index(0, 0) would be invalid and the refusals below would prove nothing.
        ASSERT_GT(dc.rowCount(), 0) << source;
        EXPECT_FALSE(dc.flags(dc.index(0, 0)) & Qt::ItemIsEditable) << source;
        EXPECT_FALSE(dc.setData(dc.index(0, 0), QStringLiteral("x"))) << source;
        EXPECT_EQ(dc.LastError().Number, 3326) << source;
        EXPECT_FALSE(dc.insertRows(0, 1)) << source;
        EXPECT_FALSE(dc.removeRows(0, 1)) << source;
    }
    dc.SetRecordSource(QStringLiteral("SELECT * FROM Passwords"));
    // The source is the same plain table that another test edits, so here the lock type alone
    // makes it read-only. It is set before Refresh.
    dc.SetLockType(ado::DataControl::adLockReadOnly);
    ASSERT_TRUE(dc.Refresh());
    EXPECT_FALSE(dc.IsUpdatable());
    EXPECT_EQ(dc.RecordCount(), 1);
}

TEST_F(AdoDataControl, TextLongerThanItsColumnIsRefusedAndStaysInTheCell)
{
    dc.SetRecordSource(QStringLiteral("SELECT EmployeeId, LastName, MI FROM Employees"));
    ASSERT_TRUE(dc.Refresh());
    ado::Error told;
    dc.SaveFailed = [&](int, const ado::Error& e) { told = e; };
    struct Case {
        const char* column;
        int limit;
    };
    // SQLite does not enforce a declared text length, so the control has to. Each case types one
    // character too many: 51 for LastName and 6 for MI.
    for (const Case c : {Case{"LastName", 50}, Case{"MI", 5}}) {
        const QString stored = Stored(QStringLiteral("SELECT %1 FROM Employees").arg(QLatin1String(c.column))).toString();
        const QString typed(c.limit + 1, QLatin1Char('x'));
        // The cell takes the long text; the refusal comes only when the row is saved.
        ASSERT_TRUE(dc.setData(At(0, c.column), typed));
        EXPECT_FALSE(dc.SaveRow(0));
        EXPECT_EQ(told.Number, 3163);
        EXPECT_TRUE(told.Description.contains(QStringLiteral("%1 holds at most %2 characters").arg(QLatin1String(c.column)).arg(c.limit)))
            << told.Description.toStdString();
        EXPECT_EQ(dc.data(At(0, c.column)).toString(), typed);
        EXPECT_TRUE(dc.IsRowDirty(0));
        EXPECT_EQ(Stored(QStringLiteral("SELECT %1 FROM Employees").arg(QLatin1String(c.column))).toString(), stored);
        // Clears the pending text, or the next case would still carry the overlong value of this
        // one.
        dc.RevertRow(0);
    }

    // Exactly the declared length is taken; characters beyond the 16-bit range count once.
    const QString fifty = QString(49, QLatin1Char('y')) + QString::fromUcs4(U"\U0001F600");
    // 49 letters and one emoji are 50 characters but 51 UTF-16 units, so QString::size() would
    // give 51 and refuse a text that fits.
    ASSERT_TRUE(dc.setData(At(0, "LastName"), fifty));
    EXPECT_TRUE(dc.SaveRow(0)) << dc.LastError().Description.toStdString();
    EXPECT_EQ(Stored(QStringLiteral("SELECT LastName FROM Employees")).toString(), fifty);
}
