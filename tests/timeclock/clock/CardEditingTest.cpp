/*
 * Checks what typing into, saving and deleting rows does to the card, the database and the leave
 * balances. A test types through CardEditor::CommitCell, which changes the data control's row
 * alone, and then calls SaveRow or removeRows on the data control, where the editor's checks,
 * questions and balance changes come in. Results are read back both from the data control and by
 * separate queries, as the two may rightly differ. A DialogScript has to exist, with its expected
 * boxes, before the step that opens them.
 */
#include "platform/ado/Connection.h"
#include "platform/ado/DataControl.h"
#include "platform/ado/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "support/DialogScript.h"
#include "support/LocalTimeZone.h"
#include "support/TempProgramFolder.h"
#include "timeclock/clock/CardEditing.h"
#include "timeclock/clock/Punch.h"
#include "timeclock/startup/Program.h"
#include "timeclock/clock/TypedTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

// Sessions 1 and 2 are leave of 8 and 4 hours, session 3 is work, and session 4 a break whose half
// hour is stored as -0.5. The ids are given, so tests can name a session by number. Employee 2 has
// no session here, and tests use him as the other person.
const QString Fixture = QStringLiteral(
    "INSERT INTO Employees (EmployeeId, LastName, FirstName, MI, Wage, VacationHrsAvailable, SickHrsAvailable) VALUES "
    "(1, 'Doe', 'Jane', 'Q', 20, 40, 10), (2, 'Roe', 'Rick', '', 18, 5, 5);"
    "INSERT INTO TimeClock (TrxId, EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) VALUES "
    "(1, 1, 'VacationHrs', '2026-12-10 00:00:01', '2026-12-10 08:00:01', 8, 0),"
    "(2, 1, 'SickHours', '2026-12-11 08:00:00', '2026-12-11 12:00:00', 4, 0),"
    "(3, 1, 'HoursWorked', '2026-12-14 08:00:00', '2026-12-14 16:00:00', 8, 0),"
    "(4, 1, 'Lunch/Break', '2026-12-14 12:00:00', '2026-12-14 12:30:00', -0.5, 0);");

// Sorting by TimeIn puts sessions 1 to 4 in grid rows 0 to 3.
const QString CardSource = QStringLiteral("Select * From TimeClock Where EmployeeId = 1 and Posted = 0 Order By TimeIn ");
const QString ErrorTitle = QStringLiteral("Error");
constexpr int NextButton = 1;

// Wires a CardEditor to a data control on the open database. The window is replaced by callbacks
// that read mode, locked and selected and record into status and calls.
class CardEditingTest : public testing::Test {
protected:
    void SetUp() override { Open(Fixture); }

    // The connection is opened before Bind, which loads rows through it, and the editor is made
    // last on the filled data control. The clock stands at 15 December 2026, a day after the last
    // session, so a date filled in from today differs from one kept from the row.
    void Open(const QString& sql)
    {
        ASSERT_TRUE(p.VmAdoCn->Open(folder.DatabaseWithSql(sql)));
        p.Now = [] { return QDateTime(QDate(2026, 12, 15), QTime(10, 0)); };
        Bind(CardSource);
        editor = std::make_unique<CardEditor>(p, dc, Window());
    }

    // Tests also call this to show another table through the same data control. The editor stays
    // the same, so mode has to be set to match the new source.
    void Bind(const QString& source)
    {
        dc.SetConnection(p.VmAdoCn.get());
        dc.SetRecordSource(source);
        ASSERT_TRUE(dc.Refresh());
    }

    // The getters read the fields at the call, so a test can change the mode, the lock or the
    // selected employee after the editor exists. The name is fixed to the one the fixture gives
    // employee 1.
    CardWindow Window()
    {
        CardWindow w;
        w.ScreenMode = [this] { return mode; };
        w.TimeCardLocked = [this] { return locked; };
        w.SelectedEmployeeId = [this] { return selected; };
        w.SelectedEmployeeName = [] { return QStringLiteral("Doe, Jane Q"); };
        w.SetStatus = [this](const QString& text) { status = text; };
        w.ApplyHoursLook = [this] { calls << QStringLiteral("ApplyHoursLook"); };
        w.SetTcModeToTimeClock = [this] { calls << QStringLiteral("SetTcModeToTimeClock"); };
        w.EnableEmployeeList = [this] { calls << QStringLiteral("EnableEmployeeList"); };
        w.EmployeeSelected = [this] { calls << QStringLiteral("EmployeeSelected"); };
        w.DisplayEmpVacStatus = [this] { calls << QStringLiteral("DisplayEmpVacStatus"); };
        return w;
    }

    // Searches the data control's rows, not the table: -1 means the card does not show the
    // session, whatever the database holds.
    int RowOf(qint64 TrxId) const
    {
        for (int row = 0; row < dc.rowCount(); ++row) {
            if (dc.Key(row).toLongLong() == TrxId)
                return row;
        }
        return -1;
    }

    QVariant Query(const QString& sql, const QVariantList& params = {})
    {
        ado::ResultRows rows;
        EXPECT_TRUE(p.VmAdoCn->Run(sql, params, 0, &rows)) << p.VmAdoCn->LastError().Description.toStdString();
        return rows.Rows.isEmpty() ? QVariant() : rows.Rows.first().value(0);
    }

    // The column name goes into the SQL text because a name cannot be a bound parameter. A missing
    // row or Null gives -999, which no test expects, instead of passing for zero.
    Currency Balance(const QString& column, qint64 EmployeeId = 1)
    {
        return Currency::FromStored(Query(QStringLiteral("Select %1 From Employees Where EmployeeId = ?").arg(column), {EmployeeId}))
            .value_or(Currency::FromWhole(-999));
    }

    Currency StoredHours(qint64 TrxId)
    {
        return Currency::FromStored(Query(QStringLiteral("Select Hours From TimeClock Where TrxId = ?"), {TrxId}))
            .value_or(Currency::FromWhole(-999));
    }

    // Hours that give no amount count as zero here but as -999 in StoredHours, so a check for zero
    // needs the stored row too.
    Currency CellHours(int row) const { return Currency::FromStored(dc.Value(row, QStringLiteral("Hours"))).value_or(Currency()); }

    // Members go away in reverse order: the editor before the data control and program it was
    // given, and these before the folder with the database file.
    TempProgramFolder folder;
    Program p;
    ado::DataControl dc;
    std::unique_ptr<CardEditor> editor;
    QString mode = ModeTimeClock;
    bool locked = false;
    std::optional<qint64> selected = 1;
    QString status;
    QStringList calls;
};

// The table holds 8 hours and the row now 6, so the save gives back 2: 40 + 2 = 42.
TEST_F(CardEditingTest, VacationRowCutFromEightToSixHoursGivesTwoBackOnceSaved)
{
    const int row = RowOf(1);
    ASSERT_TRUE(editor->CommitCell(row, QStringLiteral("TimeOut"), QStringLiteral("12/10/2026 6:00:01 AM")));
    EXPECT_EQ(CellHours(row), Currency::FromWhole(6));
    // Accepting the cell changes no balance; the save does.
    EXPECT_EQ(Balance(QStringLiteral("VacationHrsAvailable")), Currency::FromWhole(40));

    ASSERT_TRUE(dc.SaveRow(row));

    EXPECT_EQ(Balance(QStringLiteral("VacationHrsAvailable")), Currency::FromWhole(42));
    EXPECT_EQ(StoredHours(1), Currency::FromWhole(6));
    EXPECT_EQ(Query(QStringLiteral("Select TimeOut From TimeClock Where TrxId = 1")).toString(), QStringLiteral("2026-12-10 06:00:01"));
    EXPECT_EQ(status, VacationUpdatedText);
}

// From 7:00 AM to noon is 5 hours against the stored 4, so the sick balance goes from 10 to 9.
TEST_F(CardEditingTest, LengthenedSickRowTakesMoreHoursOnceSaved)
{
    const int row = RowOf(2);
    ASSERT_TRUE(editor->CommitCell(row, QStringLiteral("TimeIn"), QStringLiteral("12/11/2026 7:00 AM")));
    ASSERT_TRUE(dc.SaveRow(row));

    EXPECT_EQ(Balance(QStringLiteral("SickHrsAvailable")), Currency::FromWhole(9));
    EXPECT_EQ(StoredHours(2), Currency::FromWhole(5));
    EXPECT_EQ(status, SickUpdatedText);
}

// The cell had gone down to 4 hours, but balances move in the save alone, so RevertRow leaves
// nothing to undo in the database.
TEST_F(CardEditingTest, AChangeThatIsNotSavedChangesNoBalance)
{
    const int row = RowOf(1);
    ASSERT_TRUE(editor->CommitCell(row, QStringLiteral("TimeOut"), QStringLiteral("12/10/2026 4:00:01 AM")));
    dc.RevertRow(row);
    ASSERT_TRUE(dc.Refresh());

    EXPECT_EQ(Balance(QStringLiteral("VacationHrsAvailable")), Currency::FromWhole(40));
    EXPECT_EQ(StoredHours(1), Currency::FromWhole(8));
}

// The change is reckoned from the hours the table holds: the first save finds 8 against 6 and
// gives back 2, the second finds 6 against 6 and reports LeaveKind::None. Storing Hours with the
// balance is what makes the second difference zero.
TEST_F(CardEditingTest, SavingTheSameHoursAgainChangesTheBalanceOnlyOnce)
{
    QVariantMap values{{QStringLiteral("TimeIn"), QStringLiteral("2026-12-10 00:00:01")},
                       {QStringLiteral("TimeOut"), QStringLiteral("2026-12-10 06:00:01")},
                       {QStringLiteral("Hours"), 6.0}};
    // Each save as the data control makes it: the balance, then the row, in one transaction.
    const auto save = [&]() -> std::optional<BalanceChange> {
        ado::Transaction trx(*p.VmAdoCn, true);
        // Has to come before the update, while the table still holds the old hours to compare
        // with.
        const auto change = SaveCardRowBalance(*p.VmAdoCn, 1, values);
        if (!change || !p.VmAdoCn->Run(QStringLiteral("Update TimeClock Set Hours = ? Where TrxId = 1"), {values.value(QStringLiteral("Hours"))}, 0)
            || !trx.Commit())
            return std::nullopt;
        return change;
    };
    const auto first = save();
    const auto second = save();

    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Kind, LeaveKind::Vacation);
    EXPECT_EQ(first->Hours, Currency::FromWhole(2));
    EXPECT_EQ(second->Kind, LeaveKind::None);
    EXPECT_EQ(Balance(QStringLiteral("VacationHrsAvailable")), Currency::FromWhole(42));
}

TEST_F(CardEditingTest, ABalanceTheDatabaseRefusesLeavesTheRowUnsavedToo)
{
    // Makes the balance update fail inside the save. Row and balance go together, so 8 hours and
    // 40 stay stored, while the row stays dirty with the typed time.
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral(
        "CREATE TRIGGER FrozenBalances BEFORE UPDATE ON Employees BEGIN SELECT RAISE(ABORT, 'balances are frozen'); END")));
    DialogScript script;
    script.ExpectChoose(ErrorTitle, NextButton).TextContains(QStringLiteral("balances are frozen"));
    const int row = RowOf(1);
    ASSERT_TRUE(editor->CommitCell(row, QStringLiteral("TimeOut"), QStringLiteral("12/10/2026 6:00:01 AM")));

    EXPECT_FALSE(dc.SaveRow(row));

    EXPECT_EQ(StoredHours(1), Currency::FromWhole(8));
    EXPECT_EQ(Balance(QStringLiteral("VacationHrsAvailable")), Currency::FromWhole(40));
    EXPECT_TRUE(dc.IsRowDirty(row));
}

// A new TimeIn needs a readable TimeOut to work out the hours. With 'later' stored there the whole
// edit is turned down: the box names TimeOut, and the old TimeIn and the 8 hours stay.
TEST_F(CardEditingTest, HoursThatCannotBeComputedRefuseTheEditAndAreNeverZeroed)
{
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("Update TimeClock Set TimeOut = 'later' Where TrxId = 3")));
    // The SQL went round the data control, which would otherwise still hold the old TimeOut.
    ASSERT_TRUE(dc.Refresh());
    DialogScript script;
    script.ExpectMsgBox(HoursRefusedTitle, dialogs::Ok).TextContains(QStringLiteral("TimeOut")).Style(dialogs::Exclamation);
    const int row = RowOf(3);

    EXPECT_FALSE(editor->CommitCell(row, QStringLiteral("TimeIn"), QStringLiteral("7:00 AM")));

    EXPECT_EQ(dc.Value(row, QStringLiteral("TimeIn")).toString(), QStringLiteral("2026-12-14 08:00:00"));
    EXPECT_EQ(CellHours(row), Currency::FromWhole(8));
    EXPECT_FALSE(dc.IsRowDirty(row));
}

TEST_F(CardEditingTest, BlankOrUnreadableTimeKeepsTheOldValueWithoutAMessage)
{
    const int row = RowOf(3);
    // Filled beforehand, so the empty check at the end proves that a refused edit clears it.
    status = QStringLiteral("something");
    for (const QString& typed : {QString(), QStringLiteral("soon")}) {
        EXPECT_FALSE(editor->CommitCell(row, QStringLiteral("TimeIn"), typed));
        EXPECT_EQ(dc.Value(row, QStringLiteral("TimeIn")).toString(), QStringLiteral("2026-12-14 08:00:00"));
        EXPECT_FALSE(dc.IsRowDirty(row));
    }
    EXPECT_TRUE(status.isEmpty());
}

// From 14 December 8:00 AM to 15 December 8:30 PM is 36.5 hours. Currency keeps four decimals, so
// the raw value is 365000.
TEST_F(CardEditingTest, ATimeTypedAloneGetsTodaysDate)
{
    const int row = RowOf(3);
    ASSERT_TRUE(editor->CommitCell(row, QStringLiteral("TimeOut"), QStringLiteral("8:30 PM")));
    EXPECT_EQ(dc.Value(row, QStringLiteral("TimeOut")).toString(), QStringLiteral("2026-12-15 20:30:00"));
    EXPECT_EQ(CellHours(row), Currency::FromRaw(365000));
}

// A TimeOut typed before its TimeIn counts no time: the row never stores negative hours.
TEST_F(CardEditingTest, TimeOutBeforeTimeInCountsNoHours)
{
    const int row = RowOf(3);
    // From 8:00 AM back to 6:00 AM would be -2 hours; the work row gets 0 instead.
    ASSERT_TRUE(editor->CommitCell(row, QStringLiteral("TimeOut"), QStringLiteral("12/14/2026 6:00 AM")));
    EXPECT_EQ(CellHours(row), Currency());
    ASSERT_TRUE(dc.SaveRow(row));
    EXPECT_EQ(StoredHours(3), Currency());
}

// Havana shows 00:00-00:59:59 of 3 November 2024 twice. The second row of a night the punch split
// there starts at 00:00:01 as the day's beginning, the first showing: a TimeOut corrected on the
// card still counts from it. A row typed with the same 00:00:01 is a time like any other.
TEST_F(CardEditingTest, OnlyARowTheMidnightSplitWroteCountsFromTheDaysBeginning)
{
    // Made before the date-times, since local QDateTime values are reckoned in the zone in force.
    const LocalTimeZone havana("America/Havana");
    const QDateTime in = QDateTime(QDate(2024, 11, 2), QTime(22, 0));
    const QDateTime out = QDateTime(QDate(2024, 11, 3), QTime(3, 0));
    ASSERT_TRUE(PunchOnce(*p.VmAdoCn, 1, in).Ok);
    const PunchResult split = PunchOnce(*p.VmAdoCn, 1, out);
    ASSERT_EQ(split.Kind, PunchKind::OutSplit);
    // From the first midnight to 3:00 AM four hours go by, one more than the clock face suggests.
    EXPECT_EQ(split.SecondHours, Currency::FromWhole(4));
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("INSERT INTO TimeClock (TrxId, EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
                                                  "VALUES (40, 1, 'HoursWorked', '2024-11-03 00:00:01', '2024-11-03 03:00:00', 3, 0)")));
    ASSERT_TRUE(dc.Refresh());
    // Up to 3:30 AM the split row counts 4.5 hours and the typed one, reckoned from the second
    // showing, 3.5. The second after midnight does not show because hours are rounded to
    // hundredths.
    for (const auto& [TrxId, hours] : {std::pair{split.SecondTrxId, 45000}, std::pair{qint64(40), 35000}}) {
        SCOPED_TRACE(TrxId);
        const int row = RowOf(TrxId);
        ASSERT_GE(row, 0);
        ASSERT_TRUE(editor->CommitCell(row, QStringLiteral("TimeOut"), QStringLiteral("11/3/2024 3:30 AM")));
        EXPECT_EQ(CellHours(row), Currency::FromRaw(hours));
        ASSERT_TRUE(dc.SaveRow(row));
        EXPECT_EQ(StoredHours(TrxId), Currency::FromRaw(hours));
    }
    // A start typed over the split's bound is a time like any other (00:10 of the second showing,
    // by the least change); typed back, the row holds the bound again.
    const int row = RowOf(split.SecondTrxId);
    ASSERT_TRUE(editor->CommitCell(row, QStringLiteral("TimeIn"), QStringLiteral("11/3/2024 12:10 AM")));
    // From the second 00:10 to 3:30 AM is 3 hours 20 minutes, 3.3333 rounded to 3.33.
    EXPECT_EQ(CellHours(row), Currency::FromRaw(33300));
    ASSERT_TRUE(editor->CommitCell(row, QStringLiteral("TimeIn"), QStringLiteral("11/3/2024 12:00:01 AM")));
    EXPECT_EQ(CellHours(row), Currency::FromRaw(45000));
}

// On the night Berlin's clocks go back, a shift typed 2:45 AM to 2:15 AM is the half hour from the
// first 2:45 to the second 2:15: the card shows and stores +0.50, not a negative half hour.
TEST_F(CardEditingTest, AShiftTypedAcrossTheRepeatedHourStoresTheHalfHourThatWentBy)
{
    const LocalTimeZone berlin("Europe/Berlin");
    const int row = RowOf(3);
    // TimeOut is still in December 2026 at this point, so the hours are checked after both cells
    // are typed.
    ASSERT_TRUE(editor->CommitCell(row, QStringLiteral("TimeIn"), QStringLiteral("10/27/2024 2:45 AM")));
    ASSERT_TRUE(editor->CommitCell(row, QStringLiteral("TimeOut"), QStringLiteral("10/27/2024 2:15 AM")));
    EXPECT_EQ(CellHours(row), Currency::FromRaw(5000));
    ASSERT_TRUE(dc.SaveRow(row));
    EXPECT_EQ(StoredHours(3), Currency::FromRaw(5000));
}

TEST_F(CardEditingTest, RecomputedLunchBreakKeepsNegativeHours)
{
    const int row = RowOf(4);
    ASSERT_TRUE(editor->CommitCell(row, QStringLiteral("TimeOut"), QStringLiteral("12/14/2026 1:00 PM")));
    ASSERT_TRUE(dc.SaveRow(row));
    EXPECT_EQ(StoredHours(4), Currency::FromWhole(-1));
}

// Work, a break and a holiday are changed to 9, -1 and 6 hours. Both balances are read after each
// save, so a session type wrongly taken for leave shows up under its own TrxId.
TEST_F(CardEditingTest, SavingAChangedRowThatIsNoLeaveChangesNoBalance)
{
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("INSERT INTO TimeClock (TrxId, EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
                                                  "VALUES (5, 1, 'HolidayHours', '2026-12-12 00:00:00', '2026-12-12 08:00:00', 8, 0)")));
    ASSERT_TRUE(dc.Refresh());
    const struct {
        qint64 TrxId;
        const char* TimeOut;
        Currency Stored;
    } cases[] = {
        {3, "12/14/2026 5:00 PM", Currency::FromWhole(9)},
        {4, "12/14/2026 1:00 PM", Currency::FromWhole(-1)},
        {5, "12/12/2026 6:00 AM", Currency::FromWhole(6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.TrxId);
        const int row = RowOf(c.TrxId);
        ASSERT_TRUE(editor->CommitCell(row, QStringLiteral("TimeOut"), QString::fromLatin1(c.TimeOut)));
        ASSERT_TRUE(dc.SaveRow(row));
        EXPECT_EQ(StoredHours(c.TrxId), c.Stored);
        EXPECT_EQ(Balance(QStringLiteral("VacationHrsAvailable")), Currency::FromWhole(40));
        EXPECT_EQ(Balance(QStringLiteral("SickHrsAvailable")), Currency::FromWhole(10));
    }
}

// What was typed reaches no row: the save is refused with a box, the typed time stays in the row.
TEST_F(CardEditingTest, SavingARowAnotherClockDeletedIsRefusedAndChangesNoBalance)
{
    DialogScript script;
    script.ExpectMsgBox(RowRefusedTitle, dialogs::Ok).TextIs(GoneRowText(false));
    const int row = RowOf(1);
    ASSERT_TRUE(editor->CommitCell(row, QStringLiteral("TimeOut"), QStringLiteral("12/10/2026 6:00:01 AM")));
    // Deleted after the edit, so the card still has the row and the save is what finds it gone.
    // Giving back two hours for it would make the balance 42.
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("Delete From TimeClock Where TrxId = 1")));

    EXPECT_FALSE(dc.SaveRow(row));

    EXPECT_EQ(Query(QStringLiteral("Select Count(*) From TimeClock Where TrxId = 1")).toLongLong(), 0);
    EXPECT_EQ(Balance(QStringLiteral("VacationHrsAvailable")), Currency::FromWhole(40));
    EXPECT_TRUE(dc.IsRowDirty(row));
    EXPECT_EQ(status, StuckText);
}

// The question still comes, as the card shows the row. The 4 hours are not given back for a
// session that is no longer stored: the balance stays 10, not 14.
TEST_F(CardEditingTest, DeletingARowAnotherClockDeletedGoesThroughQuietlyAndChangesNoBalance)
{
    DialogScript script;
    script.ExpectMsgBox(DeleteRowTitle, dialogs::Yes);
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("Delete From TimeClock Where TrxId = 2")));

    EXPECT_TRUE(dc.removeRows(RowOf(2), 1));

    EXPECT_EQ(RowOf(2), -1);
    EXPECT_EQ(Balance(QStringLiteral("SickHrsAvailable")), Currency::FromWhole(10));
    EXPECT_TRUE(status.isEmpty());
}

namespace {

// What an older copy put in place holds where the card shows Doe, Jane Q's sick row 2, and the box the
// delete of that row is refused with.
struct NotHerRow {
    const char* name;
    const char* sql;
    QString box;
};

// gtest uses this to print the parameter by its name; it has to stand in the namespace of the type
// to be found.
void PrintTo(const NotHerRow& c, std::ostream* os)
{
    *os << c.name;
}

class CardRowNotHersToDelete : public CardEditingTest, public testing::WithParamInterface<NotHerRow> {};

} // namespace

// The row's number now holds Roe, Rick's sick session, or the card's number holds another person:
// deleting the row on the card would delete that person's session and give its hours to a balance.
// The delete is refused with a box, and nothing changes.
TEST_P(CardRowNotHersToDelete, IsNotDeleted)
{
    ASSERT_TRUE(p.VmAdoCn->Execute(QString::fromLatin1(GetParam().sql)));
    // Both tables are turned into one text each, in a fixed order, so a change to another person's
    // row shows as well.
    const QString all = QStringLiteral("Select group_concat(TrxId || ' ' || EmployeeId || ' ' || SessionType || ' ' || Hours, '; ') "
                                       "From (Select * From TimeClock Order By TrxId)");
    const QString balances = QStringLiteral("Select group_concat(EmployeeId || ' ' || VacationHrsAvailable || ' ' || SickHrsAvailable, '; ') "
                                            "From (Select * From Employees Order By EmployeeId)");
    // Read after the parameter's SQL, so that change belongs to the starting state and the
    // comparison shows what the delete did.
    const QString before = Query(all).toString();
    const QString balancesBefore = Query(balances).toString();
    DialogScript script;
    script.ExpectMsgBox(DeleteRowTitle, dialogs::Yes);
    script.ExpectMsgBox(RowNotDeletedTitle, dialogs::Ok).TextIs(GetParam().box);

    EXPECT_FALSE(dc.removeRows(RowOf(2), 1));

    EXPECT_EQ(Query(all).toString().toStdString(), before.toStdString());
    EXPECT_EQ(Query(balances).toString().toStdString(), balancesBefore.toStdString());
    EXPECT_GE(RowOf(2), 0);
    EXPECT_EQ(script.Pending(), 0);
}

// The first case moves session 2 to the other employee; the second leaves the session alone and
// renames the employee, which brings a different refusal text. The names become part of the test
// names, where gtest takes letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Restored, CardRowNotHersToDelete,
    testing::Values(NotHerRow{"AnotherPersonsSessionUnderTheRowsNumber", "Update TimeClock Set EmployeeId = 2 Where TrxId = 2", GoneRowText(true)},
                    NotHerRow{"TheCardsNumberUnderAnotherName", "Update Employees Set LastName = 'Poe', FirstName = 'Pat' Where EmployeeId = 1",
                              NotThePersonShownText(QStringLiteral("Doe, Jane Q"), true)}),
    [](const testing::TestParamInfo<NotHerRow>& info) { return std::string(info.param.name); });

// TimeIn is the one value typed; employee 1, HoursWorked, Posted 0 and today's date are filled in.
// With no TimeOut, Hours stays Null and not zero, as the session is still running.
TEST_F(CardEditingTest, NewRowWithOnlyTimeInBecomesAnOpenWorkSessionOfTheSelectedEmployee)
{
    ASSERT_TRUE(dc.insertRows(dc.rowCount(), 1));
    const int row = dc.rowCount() - 1;
    editor->OnAddNew();
    ASSERT_TRUE(editor->CommitCell(row, QStringLiteral("TimeIn"), QStringLiteral("8:30 AM")));

    ASSERT_TRUE(dc.SaveRow(row));

    ado::ResultRows rows;
    // After the save the row's key is the TrxId under which the new session is stored.
    ASSERT_TRUE(p.VmAdoCn->Run(QStringLiteral("Select EmployeeId, SessionType, Posted, TimeIn, TimeOut, Hours From TimeClock "
                                              "Where TrxId = ?"),
                               {dc.Key(row)}, 0, &rows));
    ASSERT_EQ(rows.Rows.size(), 1);
    const QVariantList& r = rows.Rows.first();
    EXPECT_EQ(r[0].toLongLong(), 1);
    EXPECT_EQ(r[1].toString(), QStringLiteral("HoursWorked"));
    EXPECT_EQ(r[2].toLongLong(), 0);
    EXPECT_EQ(r[3].toString(), QStringLiteral("2026-12-15 08:30:00"));
    EXPECT_TRUE(r[4].isNull());
    EXPECT_TRUE(r[5].isNull());
    // Compared as a whole, so an extra, missing or reordered call to the window fails.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("ApplyHoursLook"), QStringLiteral("EnableEmployeeList"),
                                  QStringLiteral("ApplyHoursLook")}));
}

// The card shows Doe, Jane Q; the database now holds her number under another name (a restore of an
// older copy gave it to someone hired since, or another clock renamed her). Neither a new row nor a
// changed one is written for whoever the number names now: a box says why, and what was typed stays.
TEST_F(CardEditingTest, NoRowIsSavedWhileTheDatabaseHoldsTheCardsNumberUnderAnotherName)
{
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("Update Employees Set LastName = 'Poe', FirstName = 'Pat' Where EmployeeId = 1")));
    DialogScript script;
    script.ExpectMsgBox(RowRefusedTitle, dialogs::Ok).TextIs(NotThePersonShownText(QStringLiteral("Doe, Jane Q"), false));
    script.ExpectMsgBox(RowRefusedTitle, dialogs::Ok).TextIs(NotThePersonShownText(QStringLiteral("Doe, Jane Q"), false));
    const int changed = RowOf(3);
    ASSERT_TRUE(editor->CommitCell(changed, QStringLiteral("TimeOut"), QStringLiteral("12/14/2026 5:00 PM")));
    EXPECT_FALSE(dc.SaveRow(changed));
    EXPECT_EQ(Query(QStringLiteral("Select TimeOut From TimeClock Where TrxId = 3")).toString(), QStringLiteral("2026-12-14 16:00:00"));
    EXPECT_TRUE(dc.IsRowDirty(changed));
    EXPECT_EQ(status, StuckText);

    // The refused edit is dropped and status emptied, so the checks below speak for the new row
    // alone.
    dc.RevertRow(changed);
    status.clear();
    ASSERT_TRUE(dc.insertRows(dc.rowCount(), 1));
    const int added = dc.rowCount() - 1;
    editor->OnAddNew();
    ASSERT_TRUE(editor->CommitCell(added, QStringLiteral("TimeIn"), QStringLiteral("8:30 AM")));
    EXPECT_FALSE(dc.SaveRow(added));
    EXPECT_EQ(Query(QStringLiteral("Select Count(*) From TimeClock")).toLongLong(), 4);
    EXPECT_TRUE(dc.IsRowDirty(added));
    EXPECT_EQ(status, StuckText);
}

// Without a selected employee there is nobody to write the session for. The script expects no box:
// the refusal shows in the status text, and the table keeps its 4 sessions.
TEST_F(CardEditingTest, NoRowIsSavedWhileNoEmployeeIsShown)
{
    selected.reset();
    DialogScript script;
    ASSERT_TRUE(dc.insertRows(dc.rowCount(), 1));
    const int row = dc.rowCount() - 1;
    ASSERT_TRUE(editor->CommitCell(row, QStringLiteral("TimeIn"), QStringLiteral("8:30 AM")));

    EXPECT_FALSE(dc.SaveRow(row));

    EXPECT_EQ(Query(QStringLiteral("Select Count(*) From TimeClock")).toLongLong(), 4);
    EXPECT_EQ(status, StuckText);
}

struct DeleteCase {
    int answer;
    bool deleted;
};

// An answer other than Yes or No prints as Cancel, which fits the three cases below.
void PrintTo(const DeleteCase& c, std::ostream* os)
{
    *os << (c.answer == dialogs::Yes ? "Yes" : c.answer == dialogs::No ? "No" : "Cancel");
}

class CardDeleteTest : public CardEditingTest, public testing::WithParamInterface<DeleteCase> {};

// After Yes the 4 hours of session 2 go back to the sick balance, 10 + 4 = 14. No and Cancel act
// alike: row, balance and status stay as they were.
TEST_P(CardDeleteTest, SickRowGoesWithItsHoursOnlyAfterYes)
{
    const DeleteCase c = GetParam();
    DialogScript script;
    script.ExpectMsgBox(DeleteRowTitle, c.answer).TextIs(DeleteRowText).Style(dialogs::YesNoCancel | dialogs::DefaultButton1);

    EXPECT_EQ(dc.removeRows(RowOf(2), 1), c.deleted);

    EXPECT_EQ(Query(QStringLiteral("Select Count(*) From TimeClock Where TrxId = 2")).toLongLong(), c.deleted ? 0 : 1);
    EXPECT_EQ(RowOf(2) < 0, c.deleted);
    EXPECT_EQ(Balance(QStringLiteral("SickHrsAvailable")), Currency::FromWhole(c.deleted ? 14 : 10));
    EXPECT_EQ(status, c.deleted ? SickGivenBackText : QString());
}

INSTANTIATE_TEST_SUITE_P(Answers, CardDeleteTest,
                         testing::Values(DeleteCase{dialogs::Yes, true}, DeleteCase{dialogs::No, false},
                                         DeleteCase{dialogs::Cancel, false}));

// Session 3 holds 8 hours, so a delete that gave hours back without looking at the session type
// would move a balance.
TEST_F(CardEditingTest, DeletingAWorkRowAfterYesChangesNoBalance)
{
    DialogScript script;
    script.ExpectMsgBox(DeleteRowTitle, dialogs::Yes);

    ASSERT_TRUE(dc.removeRows(RowOf(3), 1));

    EXPECT_EQ(Query(QStringLiteral("Select Count(*) From TimeClock")).toLongLong(), 3);
    EXPECT_EQ(Balance(QStringLiteral("VacationHrsAvailable")), Currency::FromWhole(40));
    EXPECT_EQ(Balance(QStringLiteral("SickHrsAvailable")), Currency::FromWhole(10));
}

TEST_F(CardEditingTest, PasswordListingRefusesToDeleteTheAdministratorRow)
{
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("Insert Into Passwords (Type, UserName, PasWrd, Hint) Values ('Clock', 'Front', 'x', '')")));
    mode = ModeAdminShowPws;
    Bind(QStringLiteral("Select * from Passwords"));
    int admin = -1;
    // The source has no Order By, so the Admin row is searched for and not taken by position.
    for (int row = 0; row < dc.rowCount(); ++row) {
        if (dc.Value(row, QStringLiteral("Type")).toString() == QLatin1String("Admin"))
            admin = row;
    }
    ASSERT_GE(admin, 0);
    DialogScript script;
    // The refusal takes the place of the delete question, which is not expected here.
    script.ExpectMsgBox(AdminRowKeptTitle, dialogs::Ok).TextIs(AdminRowKeptText);

    EXPECT_FALSE(dc.removeRows(admin, 1));

    EXPECT_EQ(Query(QStringLiteral("Select Count(*) From Passwords Where Type = 'Admin' And UserName = 'Admin'")).toLongLong(), 1);
}

TEST_F(CardEditingTest, PasswordListingAsksBeforeDeletingAnyOtherRow)
{
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("Insert Into Passwords (Type, UserName, PasWrd, Hint) Values ('Clock', 'Front', 'x', '')")));
    mode = ModeAdminShowPws;
    // Sorting by Type puts Admin in row 0 and Clock in row 1. After No the row is still there, so
    // the same position serves for the second try, which takes the count from 2 to 1.
    Bind(QStringLiteral("Select * from Passwords Order By Type"));
    ASSERT_EQ(dc.Value(1, QStringLiteral("Type")).toString(), QStringLiteral("Clock"));
    DialogScript script;
    script.ExpectMsgBox(DeleteRowTitle, dialogs::No).TextIs(DeleteRowText);
    script.ExpectMsgBox(DeleteRowTitle, dialogs::Yes).TextIs(DeleteRowText);

    EXPECT_FALSE(dc.removeRows(1, 1));
    EXPECT_EQ(Query(QStringLiteral("Select Count(*) From Passwords")).toLongLong(), 2);
    EXPECT_TRUE(dc.removeRows(1, 1));
    EXPECT_EQ(Query(QStringLiteral("Select Count(*) From Passwords")).toLongLong(), 1);
}

// Question and balance depend on the mode, not on the table: this is the vacation session of 8
// hours, yet under this mode it goes at once.
TEST_F(CardEditingTest, InAnotherModeARowIsDeletedWithoutAQuestion)
{
    mode = QStringLiteral("Query");
    DialogScript script;
    ASSERT_TRUE(dc.removeRows(RowOf(1), 1));
    EXPECT_EQ(Query(QStringLiteral("Select Count(*) From TimeClock")).toLongLong(), 3);
    // Outside the card no balance follows the row.
    EXPECT_EQ(Balance(QStringLiteral("VacationHrsAvailable")), Currency::FromWhole(40));
}

// While no BeforeEmployeeDelete hook is set the delete is refused; once one returns true it goes
// ahead. Row 0 is Doe, the first by LastName.
TEST_F(CardEditingTest, EmployeeRowsAreKeptUntilTheEmployeeEditorDecides)
{
    mode = ModeAdminEmployees;
    Bind(QStringLiteral("Select EmployeeId, LastName From Employees Order By LastName"));
    EXPECT_FALSE(dc.removeRows(0, 1));
    editor->AdminHooks().BeforeEmployeeDelete = [](int) { return true; };
    EXPECT_TRUE(dc.removeRows(0, 1));
    EXPECT_EQ(Query(QStringLiteral("Select Count(*) From Employees")).toLongLong(), 1);
}

// The employee editor read Roe, Rick under number 2; the database now holds another name there (a
// restore of an older copy gave the number to someone hired since). The wage typed for Rick is not
// written onto that person's row: the box says why, and the typed wage stays.
TEST_F(CardEditingTest, AnEmployeeRowIsNotSavedOverAnotherNameUnderItsNumber)
{
    mode = ModeAdminEmployees;
    Bind(QStringLiteral("Select EmployeeId, FirstName, MI, LastName, Wage From Employees Order By LastName"));
    const int row = dc.Key(0).toLongLong() == 2 ? 0 : 1;
    ASSERT_EQ(dc.Key(row).toLongLong(), 2);
    ASSERT_TRUE(dc.setData(dc.index(row, dc.ColumnIndex(QStringLiteral("Wage"))), 25));
    // The wage 16 differs from the 18 that was read and the 25 that is typed, so the check below
    // shows that neither was written.
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("Update Employees Set LastName = 'Poe', FirstName = 'Pat', Wage = 16 Where EmployeeId = 2")));
    DialogScript script;
    script.ExpectMsgBox(RowRefusedTitle, dialogs::Ok).TextContains(QStringLiteral("another name than Roe, Rick"));

    EXPECT_FALSE(dc.SaveRow(row));

    EXPECT_EQ(Query(QStringLiteral("Select Wage From Employees Where EmployeeId = 2")).toDouble(), 16.0);
    EXPECT_TRUE(dc.IsRowDirty(row));
    EXPECT_EQ(dc.Value(row, QStringLiteral("Wage")).toDouble(), 25.0);
}

// Unlike a changed name: the row is saved as before.
TEST_F(CardEditingTest, AnEmployeeRowRenamedInTheEditorIsSaved)
{
    mode = ModeAdminEmployees;
    Bind(QStringLiteral("Select EmployeeId, FirstName, MI, LastName, Wage From Employees Order By LastName"));
    const int row = dc.Key(0).toLongLong() == 2 ? 0 : 1;
    // The database still holds Roe, the name that was read, so the save passes although the row
    // now says Rowe: the typed name is not the one compared.
    ASSERT_TRUE(dc.setData(dc.index(row, dc.ColumnIndex(QStringLiteral("LastName"))), QStringLiteral("Rowe")));
    DialogScript script;
    EXPECT_TRUE(dc.SaveRow(row));
    EXPECT_EQ(Query(QStringLiteral("Select LastName From Employees Where EmployeeId = 2")).toString(), QStringLiteral("Rowe"));
}

// BeforeColEdit returns true to cancel the edit, so true means the column is closed to typing.
TEST_F(CardEditingTest, OnlyTheTimesOfTheCardAreTyped)
{
    for (const char* column : {"Hours", "SessionType", "EmployeeId", "Posted", "PpEnds"})
        EXPECT_TRUE(editor->BeforeColEdit(RowOf(3), QString::fromLatin1(column))) << column;
    EXPECT_FALSE(editor->BeforeColEdit(RowOf(3), QStringLiteral("TimeIn")));
    EXPECT_FALSE(editor->BeforeColEdit(RowOf(3), QStringLiteral("TimeOut")));
}

// Under another mode the text goes in unparsed; on the card it would be refused as no readable
// time.
TEST_F(CardEditingTest, OutsideTheTimeClockEveryCellIsTypedAsItIs)
{
    mode = ModeAdminShowPws;
    Bind(QStringLiteral("Select * from Passwords"));
    EXPECT_FALSE(editor->BeforeColEdit(0, QStringLiteral("Hint")));
    ASSERT_TRUE(editor->CommitCell(0, QStringLiteral("Hint"), QStringLiteral("8;30 x")));
    EXPECT_EQ(dc.Value(0, QStringLiteral("Hint")).toString(), QStringLiteral("8;30 x"));
}

// TimeOut of a new row is closed in two places: starting the edit and pressing a key in the cell.
// KeyPress returns the key to use, and 0 swallows it. Turning to TimeIn takes the message away.
TEST_F(CardEditingTest, TimeOutOfANewRowWaitsForTimeIn)
{
    ASSERT_TRUE(dc.insertRows(dc.rowCount(), 1));
    const int row = dc.rowCount() - 1;

    EXPECT_TRUE(editor->BeforeColEdit(row, QStringLiteral("TimeOut")));
    EXPECT_EQ(status, TimeInFirstText);
    status.clear();
    EXPECT_EQ(editor->KeyPress('8', row, QStringLiteral("TimeOut")), 0);
    EXPECT_EQ(status, TimeInFirstText);
    EXPECT_FALSE(editor->BeforeColEdit(row, QStringLiteral("TimeIn")));
    EXPECT_TRUE(status.isEmpty());
}

// A refused key gives 0 and a beep. The minus is turned into the date separator '/', and 'p', as
// in PM, passes. The two beeps counted therefore belong to '.' and 'x'.
TEST_F(CardEditingTest, KeysOutsideTheAcceptedSetBeepAndAddNothing)
{
    DialogScript script;
    const int row = RowOf(3);
    EXPECT_EQ(editor->KeyPress('.', row, QStringLiteral("TimeIn")), 0);
    EXPECT_EQ(editor->KeyPress('x', row, QStringLiteral("TimeIn")), 0);
    EXPECT_EQ(editor->KeyPress('-', row, QStringLiteral("TimeIn")), '/');
    EXPECT_EQ(editor->KeyPress('p', row, QStringLiteral("TimeIn")), 'p');
    ASSERT_EQ(script.Asked().size(), 2u);
    EXPECT_EQ(script.Asked()[0].kind, DialogScript::Kind::Beep);
    EXPECT_EQ(script.Asked()[1].kind, DialogScript::Kind::Beep);
}

// Esc is handed back, not swallowed. Besides the hints box it makes three window calls, whose
// order is part of the check.
TEST_F(CardEditingTest, EscOnAnUnlockedCardShowsTheHintsAndLeavesALockedCard)
{
    DialogScript script;
    script.ExpectMsgBox(EntryHintsTitle, dialogs::Ok).TextIs(EntryHintsText()).Style(dialogs::Information);

    EXPECT_EQ(editor->KeyPress(KeyEscape, RowOf(3), QStringLiteral("TimeIn")), KeyEscape);

    EXPECT_EQ(calls, (QStringList{QStringLiteral("SetTcModeToTimeClock"), QStringLiteral("EnableEmployeeList"),
                                  QStringLiteral("EmployeeSelected")}));
}

// On a locked card Esc still comes back unchanged, but with no box and no window call.
TEST_F(CardEditingTest, EscOnALockedCardShowsNoHints)
{
    locked = true;
    DialogScript script;
    EXPECT_EQ(editor->KeyPress(KeyEscape, RowOf(3), QStringLiteral("TimeIn")), KeyEscape);
    EXPECT_TRUE(calls.isEmpty());
}

// Splitting at CR LF gives 15 pieces for 14 line ends; one more after the last line would add an
// empty sixteenth. Pieces 3, 9 and 13, counted from 0, are the blank lines between paragraphs.
TEST_F(CardEditingTest, EntryHintsEndEveryLineButTheLast)
{
    const QStringList lines = EntryHintsText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 15);
    EXPECT_EQ(lines.first(), QStringLiteral("Once any data has been entered into the TimeIn or TimeOut"));
    EXPECT_TRUE(lines[3].isEmpty());
    EXPECT_TRUE(lines[9].isEmpty());
    EXPECT_TRUE(lines[13].isEmpty());
    EXPECT_EQ(lines.last(), QStringLiteral("If only the Time is entered, the Date will be set to today's date."));
}

// The error is handed in directly, without a failing save. The beep is all the script records, so
// no box opens for it.
TEST_F(CardEditingTest, ARefusedRowBeepsAndPointsToEsc)
{
    DialogScript script;
    editor->Error(ado::MakeError(3314));
    EXPECT_EQ(status, StuckText);
    ASSERT_EQ(script.Asked().size(), 1u);
    EXPECT_EQ(script.Asked()[0].kind, DialogScript::Kind::Beep);
}

// Rows 0 and 1 are the two employees, row 2 the one just added. Before a move UpdateEmpInfo runs,
// and the false returned lets the move go on. Arriving at row 1 calls DisplayEmpInfo, while the
// new row 2, with no employee stored yet, calls ClearEmpInfo.
TEST_F(CardEditingTest, EmployeeTableEventsGoToTheEmployeeEditor)
{
    mode = ModeAdminEmployees;
    Bind(QStringLiteral("Select EmployeeId, LastName From Employees Order By LastName"));
    QStringList admin;
    editor->AdminHooks().UpdateEmpInfo = [&] { admin << QStringLiteral("UpdateEmpInfo"); };
    editor->AdminHooks().DisplayEmpInfo = [&](int row) { admin << QStringLiteral("DisplayEmpInfo %1").arg(row); };
    editor->AdminHooks().ClearEmpInfo = [&] { admin << QStringLiteral("ClearEmpInfo"); };
    ASSERT_TRUE(dc.insertRows(dc.rowCount(), 1));

    EXPECT_FALSE(editor->BeforeRowColChange());
    editor->RowColChange(1);
    editor->RowColChange(2);

    EXPECT_EQ(admin, (QStringList{QStringLiteral("UpdateEmpInfo"), QStringLiteral("DisplayEmpInfo 1"), QStringLiteral("ClearEmpInfo")}));
}

TEST_F(CardEditingTest, AColumnHeadingClickAsksForTheLeaveStatus)
{
    editor->HeadClick();
    EXPECT_EQ(calls, QStringList{QStringLiteral("DisplayEmpVacStatus")});
}

}
