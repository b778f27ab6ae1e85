/*
 * Works the time card of the main window as an administrator does: open a card, unlock it, type
 * into cells, add and delete rows, and leave again. An edit passes through stages that the tests
 * keep apart. A typed text is accepted or refused when its cell is left, an accepted one marks the
 * row as changed and recalculates its hours on the card, and the database and leave balances
 * follow once the row or the card is left, except with Esc. Most tests start from the same
 * unlocked card and find their rows by TrxId.
 */
#include "MainWindowTest.h"

#include "platform/ado/Connection.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/StatusBar.h"
#include "timeclock/clock/CardEditing.h"
#include "timeclock/clock/EmployeeList.h"
#include "timeclock/employees/LeaveStatus.h"
#include "timeclock/clock/TimeCardCells.h"
#include "timeclock/window/TimeCardEvents.h"

#include <QAction>
#include <QAbstractItemDelegate>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>
#include <ostream>

namespace {

// Today is Monday 9 March 2026 (MainWindowTest's clock).
const QString CardFixture = QStringLiteral(
    "INSERT INTO Employees (EmployeeId, LastName, FirstName, MI, Wage, VacationHrsAvailable, SickHrsAvailable) VALUES "
    "(1, 'Doe', 'Jane', 'Q', 20, 40, 10), (2, 'Roe', 'Rick', '', 18, 5, 5);"
    "INSERT INTO TimeClock (TrxId, EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) VALUES "
    "(1, 1, 'VacationHrs', '2026-03-02 00:00:01', '2026-03-02 08:00:01', 8, 0),"
    "(2, 1, 'SickHours', '2026-03-03 08:00:00', '2026-03-03 12:00:00', 4, 0),"
    "(3, 1, 'HoursWorked', '2026-03-04 08:00:00', '2026-03-04 16:00:00', 8, 0),"
    "(4, 1, 'VacationHrs', '2026-03-12 00:00:01', '2026-03-12 08:00:01', 8, 0),"
    "(5, 1, 'VacationHrs', '2026-03-09 00:00:01', '2026-03-09 04:00:01', 4, 0),"
    "(6, 2, 'VacationHrs', '2026-03-10 00:00:01', '2026-03-10 08:00:01', 8, 0);");

// The fixture numbers its rows itself, so a test can name one by TrxId. Jane has five rows but the
// card shows four: the vacation row of 12 March lies after today and is not on it. Her balances
// start at 40 vacation and 10 sick hours, Rick's at 5 and 5, so a mix-up of the two people shows
// in the figures.
class TimeCardEditingWindowTest : public MainWindowTest {
protected:
    // Jane Doe's card, unlocked, as an administrator has it before correcting it: her list row
    // clicked, then the lock opened (no administrator password is set).
    frmTimeClock& OpenUnlockedCard()
    {
        frmTimeClock& w = Start(NoAdminPassword + CardFixture);
        DialogScript quiet;
        const int row = ListRowOf(w, 1);
        w.grdEmployees->View()->setCurrentIndex(w.ListRs.index(row, ListColName));
        w.grdEmployees_ButtonClick(row, ListColName);
        w.TimeCardUnLock();
        // These checks confirm the starting state in each test that calls this method. They are
        // EXPECT and not ASSERT because ASSERT returns without a value and so compiles only in a
        // void function.
        EXPECT_EQ(w.SelectedEmployeeId(), std::optional<qint64>(1));
        EXPECT_FALSE(w.TimeCardLocked);
        EXPECT_EQ(w.Adodc1.rowCount(), 4);
        return w;
    }

    static QTableView* View(frmTimeClock& w) { return w.grdTimeCard->View(); }

    // Searches by key, since row numbers shift when other rows are added or deleted. A row that is
    // gone gives an invalid index, which the delete tests rely on. A plain QModelIndex is not
    // updated when the model changes, so look the cell up again after rows come or go.
    static QModelIndex Cell(frmTimeClock& w, qint64 TrxId, const QString& column)
    {
        for (int row = 0; row < w.Adodc1.rowCount(); ++row) {
            if (w.Adodc1.Key(row).toLongLong() == TrxId)
                return w.Adodc1.index(row, w.Adodc1.ColumnIndex(column));
        }
        return {};
    }

    // Opens the cell as a double click would and returns its editor.
    static QLineEdit* OpenCell(frmTimeClock& w, const QModelIndex& cell)
    {
        // Making the cell current first can itself leave another row, and leaving a changed row
        // saves it.
        View(w)->setCurrentIndex(cell);
        View(w)->edit(cell);
        // Null when no editor opened, as for a read-only cell. The test on the Hours column
        // depends on that; other callers assert against it.
        return qobject_cast<QLineEdit*>(View(w)->indexWidget(cell));
    }

    // Types a time into a cell as a person does and accepts it with Tab.
    static void TypeTime(frmTimeClock& w, const QModelIndex& cell, const QString& text)
    {
        QLineEdit* editor = OpenCell(w, cell);
        ASSERT_NE(editor, nullptr);
        // The first key replaces the text the editor opened with, so a test types the whole new
        // value without clearing the old one.
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Tab);
    }


    // A value that cannot be read becomes -999, which no test expects, so it fails the comparison
    // instead of passing for a zero balance.
    Currency Stored(const QString& sql) { return Currency::FromStored(Query(sql)).value_or(Currency::FromWhole(-999)); }
    Currency Vacation() { return Stored(QStringLiteral("Select VacationHrsAvailable From Employees Where EmployeeId = 1")); }
    Currency Sick() { return Stored(QStringLiteral("Select SickHrsAvailable From Employees Where EmployeeId = 1")); }

};

TEST_F(TimeCardEditingWindowTest, VacationRowCutFromEightToSixHoursGivesTwoBackOnceSaved)
{
    frmTimeClock& w = OpenUnlockedCard();
    QLineEdit* editor = OpenCell(w, Cell(w, 1, QStringLiteral("TimeOut")));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("03/02/2026 08:00:01 AM"));

    // Dashes and semicolons are taken for slashes and colons. The row starts at 00:00:01, so
    // ending at 06:00:01 makes it 6 hours.
    QTest::keyClicks(editor, QStringLiteral("3-2-2026 6;00;01 am"));
    QTest::keyClick(editor, Qt::Key_Tab);

    EXPECT_EQ(CardCellText(QStringLiteral("Hours"), Cell(w, 1, QStringLiteral("Hours")).data()), QStringLiteral("6.00"));
    EXPECT_EQ(Vacation(), Currency::FromWhole(40)); // accepted, not yet saved

    // Standing on another row is what saves the changed one. Only now do the 2 hours cut from the
    // row go back to the balance: 40 + 8 - 6 = 42.
    View(w)->setCurrentIndex(Cell(w, 3, QStringLiteral("TimeIn")));

    EXPECT_EQ(Vacation(), Currency::FromWhole(42));
    EXPECT_EQ(Stored(QStringLiteral("Select Hours From TimeClock Where TrxId = 1")), Currency::FromWhole(6));
    EXPECT_EQ(Msg(w), VacationUpdatedText);
}

class TimeCardDeleteWindowTest : public TimeCardEditingWindowTest, public testing::WithParamInterface<DeleteAnswer> {};

TEST_P(TimeCardDeleteWindowTest, DeletingAFourHourSickRowGivesItsHoursBackOnlyAfterYes)
{
    frmTimeClock& w = OpenUnlockedCard();
    View(w)->setCurrentIndex(Cell(w, 2, QStringLiteral("TimeIn")));
    DialogScript script;
    script.ExpectMsgBox(DeleteRowTitle, GetParam().answer).TextIs(DeleteRowText);

    QTest::keyClick(View(w), Qt::Key_Delete);

    // A Yes returns the 4 hours of the row, 10 + 4 = 14; after No or Cancel the balance keeps its
    // 10.
    EXPECT_EQ(Sick(), Currency::FromWhole(GetParam().deleted ? 14 : 10));
    EXPECT_EQ(Query(QStringLiteral("Select Count(*) From TimeClock Where TrxId = 2")).toLongLong(), GetParam().deleted ? 0 : 1);
    EXPECT_EQ(Cell(w, 2, QStringLiteral("TimeIn")).isValid(), !GetParam().deleted);
}

// A time typed into a card row and the row then deleted: the delete asked about is all that
// happens. No box follows refusing to save the changed row because it is gone.
TEST_F(TimeCardEditingWindowTest, ARowDeletedWithATimeNotYetSavedGoesWithoutAnotherBox)
{
    frmTimeClock& w = OpenUnlockedCard();
    TypeTime(w, Cell(w, 3, QStringLiteral("TimeOut")), QStringLiteral("3-4-2026 3;00;00 pm"));
    // Moves within the same row, so the row is not left and the new time stays unsaved. The ASSERT
    // makes sure of it: on a row already saved this test would prove nothing.
    View(w)->setCurrentIndex(Cell(w, 3, QStringLiteral("TimeIn")));
    ASSERT_TRUE(w.Adodc1.IsRowDirty(Cell(w, 3, QStringLiteral("TimeIn")).row()));
    DialogScript script;
    script.ExpectMsgBox(DeleteRowTitle, dialogs::Yes).TextIs(DeleteRowText);
    QTest::keyClick(View(w), Qt::Key_Delete);
    EXPECT_EQ(Query(QStringLiteral("Select Count(*) From TimeClock Where TrxId = 3")).toLongLong(), 0);
    EXPECT_FALSE(Cell(w, 3, QStringLiteral("TimeIn")).isValid());
    EXPECT_EQ(script.Asked().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Answers, TimeCardDeleteWindowTest,
                         testing::Values(DeleteAnswer{dialogs::Yes, true}, DeleteAnswer{dialogs::No, false},
                                         DeleteAnswer{dialogs::Cancel, false}));

TEST_F(TimeCardEditingWindowTest, NewRowWithOnlyTimeInBecomesAnOpenWorkSessionOfTheSelectedEmployee)
{
    frmTimeClock& w = OpenUnlockedCard();
    const int rows = w.Adodc1.rowCount();
    View(w)->setCurrentIndex(Cell(w, 5, QStringLiteral("TimeIn")));
    // Insert appends: the new row gets the index the old count had, and the cell it makes current
    // is the one to type TimeIn into.
    QTest::keyClick(View(w), Qt::Key_Insert);
    ASSERT_EQ(w.Adodc1.rowCount(), rows + 1);
    const QModelIndex timeIn = View(w)->currentIndex();
    ASSERT_EQ(timeIn.row(), rows);
    QLineEdit* editor = OpenCell(w, timeIn);
    ASSERT_NE(editor, nullptr);

    // No date is typed; the session is stored under 9 March, which is today by the test's clock.
    QTest::keyClicks(editor, QStringLiteral("8:30 am"));
    QTest::keyClick(editor, Qt::Key_Tab);
    View(w)->setCurrentIndex(Cell(w, 3, QStringLiteral("TimeIn")));

    ado::ResultRows stored;
    // The fixture's ids end at 6, so a higher TrxId can only be the new row.
    ASSERT_TRUE(p.VmAdoCn->Run(QStringLiteral("Select EmployeeId, SessionType, Posted, TimeIn, TimeOut, Hours From TimeClock "
                                              "Where TrxId > 6"),
                               {}, 0, &stored));
    ASSERT_EQ(stored.Rows.size(), 1);
    const QVariantList& r = stored.Rows.first();
    EXPECT_EQ(r[0].toLongLong(), 1);
    EXPECT_EQ(r[1].toString(), QStringLiteral("HoursWorked"));
    EXPECT_EQ(r[2].toLongLong(), 0);
    EXPECT_EQ(r[3].toString(), QStringLiteral("2026-03-09 08:30:00"));
    EXPECT_TRUE(r[4].isNull());
    EXPECT_TRUE(r[5].isNull());
}

TEST_F(TimeCardEditingWindowTest, AnUntouchedNewRowGoesAwayWhenLeft)
{
    frmTimeClock& w = OpenUnlockedCard();
    const int rows = w.Adodc1.rowCount();
    View(w)->setCurrentIndex(Cell(w, 5, QStringLiteral("TimeIn")));
    QTest::keyClick(View(w), Qt::Key_Down);
    ASSERT_EQ(w.Adodc1.rowCount(), rows + 1);

    // Leaving a changed row would save it. One with nothing typed is dropped instead, so the table
    // keeps the fixture's 6 rows.
    View(w)->setCurrentIndex(Cell(w, 3, QStringLiteral("TimeIn")));

    EXPECT_EQ(w.Adodc1.rowCount(), rows);
    EXPECT_EQ(Query(QStringLiteral("Select Count(*) From TimeClock")).toLongLong(), 6);
}

TEST_F(TimeCardEditingWindowTest, KeysOutsideTheAcceptedSetBeepAndAddNothingToTheCell)
{
    frmTimeClock& w = OpenUnlockedCard();
    QLineEdit* editor = OpenCell(w, Cell(w, 3, QStringLiteral("TimeOut")));
    ASSERT_NE(editor, nullptr);
    DialogScript script;

    QTest::keyClicks(editor, QStringLiteral("4.x"));

    EXPECT_EQ(editor->text(), QStringLiteral("4"));
    // The 4 is taken, while the point and the x each beep. The script records beeps along with
    // boxes; the size is asserted first because the entries are then read by index.
    ASSERT_EQ(script.Asked().size(), 2u);
    EXPECT_EQ(script.Asked()[0].kind, DialogScript::Kind::Beep);
    EXPECT_EQ(script.Asked()[1].kind, DialogScript::Kind::Beep);
}

TEST_F(TimeCardEditingWindowTest, HoursCannotBeOpenedWhileTheTimesCan)
{
    frmTimeClock& w = OpenUnlockedCard();
    const QModelIndex hours = Cell(w, 3, QStringLiteral("Hours"));
    // Without this, a cell that was not found would give a null editor too, and the test would
    // pass for the wrong reason.
    ASSERT_TRUE(hours.isValid());
    EXPECT_EQ(OpenCell(w, hours), nullptr);
    EXPECT_NE(OpenCell(w, Cell(w, 3, QStringLiteral("TimeIn"))), nullptr);
}

TEST_F(TimeCardEditingWindowTest, EscShowsTheHintsAndLeavesALockedCardWithoutTheUnsavedChange)
{
    frmTimeClock& w = OpenUnlockedCard();
    TypeTime(w, Cell(w, 1, QStringLiteral("TimeOut")), QStringLiteral("3/2/2026 6:00:01 AM"));
    DialogScript script;
    script.ExpectMsgBox(EntryHintsTitle, dialogs::Ok).TextIs(EntryHintsText()).Style(dialogs::Information);

    // Tab has already closed the editor, so Esc goes to the view. Esc throws the accepted edit
    // away, unlike the ways out in CardWayOutTest, which store it; the checks below therefore
    // expect 8 hours on the card and in the table, and an untouched balance.
    QTest::keyClick(View(w), Qt::Key_Escape);

    EXPECT_TRUE(w.TimeCardLocked);
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
    // Back in the clock view nobody is selected; the employee's card, picked again, is as stored.
    EXPECT_FALSE(w.SelectedEmployee.has_value());
    EXPECT_TRUE(w.grdTimeCard->Caption().isEmpty());
    const int row = ListRowOf(w, 1);
    w.grdEmployees_ButtonClick(row, ListColName);
    ASSERT_EQ(w.SelectedEmployeeId(), std::optional<qint64>(1));
    EXPECT_EQ(w.Adodc1.rowCount(), 4);
    EXPECT_EQ(Cell(w, 1, QStringLiteral("Hours")).data().toDouble(), 8.0);
    EXPECT_EQ(Vacation(), Currency::FromWhole(40));
    EXPECT_EQ(Stored(QStringLiteral("Select Hours From TimeClock Where TrxId = 1")), Currency::FromWhole(8));
}

TEST_F(TimeCardEditingWindowTest, ColumnHeadingClickShowsBalancesAndTodaysAndLaterVacationDaysInOrder)
{
    frmTimeClock& w = OpenUnlockedCard();
    w.show();
    // Vacation counts as scheduled from today on: rows 5 and 4 are listed, by date and not by
    // TrxId, while the one of 2 March is past and left out. Rick's day on 10 March must not appear
    // either.
    DialogScript script;
    const DialogScript::Expect box =
        script.ExpectMsgBox(LeaveStatusTitle, dialogs::Ok)
            .Style(dialogs::Information)
            .TextIs(QStringLiteral("Available Sick Hours: 10.0\r\nAvailable Vacation Hours: 40.0\r\n"
                                   "Scheduled Vacation Hours:\r\n\t3/9/2026  4.0\r\n\t3/12/2026  8.0\r\n"));

    QHeaderView* header = View(w)->horizontalHeader();
    const int timeIn = w.Adodc1.ColumnIndex(QStringLiteral("TimeIn"));
    // Mouse clicks on a header go to its viewport, whose coordinates sectionViewportPosition
    // gives; 5 pixels further lands inside the TimeIn section.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(timeIn) + 5, header->height() / 2));

    EXPECT_TRUE(box.Happened());
}

// The list cannot be made to stand on another employee than the card's: the box names the card's
// person's hours, never Rick's.
TEST_F(TimeCardEditingWindowTest, StatusBoxShowsTheCardsEmployeeWhateverTriesToMoveTheList)
{
    frmTimeClock& w = OpenUnlockedCard();
    // Tries to move the list to Rick both from code and with a key; his 5 and 5 hours would show
    // in the box if either worked.
    w.grdEmployees->View()->setCurrentIndex(w.ListRs.index(ListRowOf(w, 2), ListColName));
    QTest::keyClick(w.grdEmployees->View(), Qt::Key_Down);
    EXPECT_EQ(w.grdEmployees->View()->currentIndex().row(), ListRowOf(w, 1));
    DialogScript script;
    const DialogScript::Expect box = script.ExpectMsgBox(LeaveStatusTitle, dialogs::Ok)
                                         .TextContains(QStringLiteral("Available Sick Hours: 10"))
                                         .TextContains(QStringLiteral("Available Vacation Hours: 40"));

    w.mnuReportsDspVacSckStatus->trigger();

    EXPECT_TRUE(box.Happened());
}

TEST_F(TimeCardEditingWindowTest, MenuEntryShowsTheStatusBoxToo)
{
    frmTimeClock& w = OpenUnlockedCard();
    DialogScript script;
    const DialogScript::Expect box = script.ExpectMsgBox(LeaveStatusTitle, dialogs::Ok);

    w.mnuReportsDspVacSckStatus->trigger();

    EXPECT_TRUE(box.Happened());
}

TEST_F(TimeCardEditingWindowTest, PasswordListingKeepsTheAdministratorRowAndAsksForAnyOther)
{
    frmTimeClock& w = Start(NoAdminPassword + QStringLiteral(
        "INSERT INTO Passwords (Type, UserName, PasWrd, Hint) VALUES ('Clock', 'Front', 'x', '');"));
    {
        DialogScript quiet;
        w.mnuFileShowPws->trigger();
    }
    ASSERT_EQ(w.ScreenMode, ModeAdminShowPws);
    ASSERT_EQ(w.Adodc1.rowCount(), 2);
    // The order of the listing is not assumed. With just two rows, 1 - admin is the other one.
    const int admin = w.Adodc1.Value(0, QStringLiteral("Type")).toString() == QLatin1String("Admin") ? 0 : 1;
    DialogScript script;
    // Two boxes in this order: the administrator row is refused with a notice and no question, so
    // it is still there, at the same index, when the other row is deleted.
    script.ExpectMsgBox(AdminRowKeptTitle, dialogs::Ok).TextIs(AdminRowKeptText);
    script.ExpectMsgBox(DeleteRowTitle, dialogs::Yes).TextIs(DeleteRowText);

    View(w)->setCurrentIndex(w.Adodc1.index(admin, 0));
    QTest::keyClick(View(w), Qt::Key_Delete);
    View(w)->setCurrentIndex(w.Adodc1.index(1 - admin, 0));
    QTest::keyClick(View(w), Qt::Key_Delete);

    ado::ResultRows left;
    ASSERT_TRUE(p.VmAdoCn->Run(QStringLiteral("Select Type, UserName From Passwords"), {}, 0, &left));
    ASSERT_EQ(left.Rows.size(), 1);
    EXPECT_EQ(left.Rows.first().value(0).toString(), QStringLiteral("Admin"));
}

// Every way out of the unlocked card saves the edit the card accepted. Jane's work row of
// Wednesday 4 March runs 08:00 to 16:00; its TimeOut is typed as 4:20 PM and accepted with Tab.
struct WayOut {
    const char* Name;
    // Performs one way of leaving. The script is passed in so that a way which prints can add its
    // dialog, and pdf is the file to print to.
    std::function<void(frmTimeClock&, DialogScript&, const QString& pdf)> Leave;
};

// googletest finds this by its parameter type and uses the name in its messages, where it would
// otherwise print the raw bytes of the struct.
void PrintTo(const WayOut& way, std::ostream* os)
{
    *os << way.Name;
}

class CardWayOutTest : public TimeCardEditingWindowTest, public testing::WithParamInterface<WayOut> {};

TEST_P(CardWayOutTest, AnAcceptedEditIsStoredInHundredthsBeforeTheCardIsLeft)
{
    frmTimeClock& w = OpenUnlockedCard();
    // 08:00 to 16:20 is 8 hours 20 minutes, or 8.3333. The card shows 8.33 already while the table
    // still has the old end.
    TypeTime(w, Cell(w, 3, QStringLiteral("TimeOut")), QStringLiteral("3/4/2026 4:20 PM"));
    ASSERT_EQ(CardCellText(QStringLiteral("Hours"), Cell(w, 3, QStringLiteral("Hours")).data()), QStringLiteral("8.33"));
    ASSERT_EQ(Query(QStringLiteral("Select TimeOut From TimeClock Where TrxId = 3")).toString(), QStringLiteral("2026-03-04 16:00:00"));

    DialogScript script;
    GetParam().Leave(w, script, folder.FilePath(QStringLiteral("card.pdf")));

    // Raw currency counts in ten-thousandths, so the 83300 expected below is exactly 8.33; an
    // unrounded 8.3333 would be 83333 and fail.
    EXPECT_EQ(Query(QStringLiteral("Select TimeOut From TimeClock Where TrxId = 3")).toString(), QStringLiteral("2026-03-04 16:20:00"));
    // Stored as a punch of the same span stores it, not 8.3333.
    EXPECT_EQ(Stored(QStringLiteral("Select Hours From TimeClock Where TrxId = 3")), Currency::FromRaw(83300));
    EXPECT_EQ(script.Pending(), 0);
}

// Of the cmdTimeClock buttons, 0 punches, 1 locks and unlocks, and 2 prints. An ASSERT that fails
// inside one of these lambdas ends just the lambda, and the checks after Leave still run.
INSTANTIATE_TEST_SUITE_P(
    Ways, CardWayOutTest,
    testing::Values(
        WayOut{"lock", [](frmTimeClock& w, DialogScript&, const QString&) {
                   w.cmdTimeClock[1]->click();
                   EXPECT_TRUE(w.TimeCardLocked);
               }},
        // The punch button is held on an unlocked card: a press on it leaves the edit where it is,
        // and the lock that follows stores it.
        WayOut{"punch held, then the lock", [](frmTimeClock& w, DialogScript&, const QString&) {
                   EXPECT_FALSE(w.cmdTimeClock[0]->isEnabled());
                   w.cmdTimeClock[0]->click();
                   w.cmdTimeClock[1]->click();
                   EXPECT_TRUE(w.TimeCardLocked);
               }},
        WayOut{"print", [](frmTimeClock& w, DialogScript& script, const QString& pdf) {
                   script.ExpectPrinter(QStringLiteral("Print"), pdf);
                   w.cmdTimeClock[2]->click();
               }},
        WayOut{"another name", [](frmTimeClock& w, DialogScript&, const QString&) {
                   w.show();
                   QTableView* list = w.grdEmployees->View();
                   // If Rick is not listed, -1 gives an invalid index and so an invalid rectangle,
                   // which the ASSERT catches before the click.
                   int rick = -1;
                   for (int row = 0; row < w.ListRs.RowCount(); ++row) {
                       if (EmployeeIdOf(w.ListRs.Value(row, ListColEmployeeId)) == 2)
                           rick = row;
                   }
                   const QRect cell = list->visualRect(list->model()->index(rick, ListColName));
                   ASSERT_TRUE(cell.isValid());
                   QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
                   EXPECT_EQ(w.SelectedEmployeeId(), std::optional<qint64>(2));
               }},
        WayOut{"a menu that changes the view", [](frmTimeClock& w, DialogScript&, const QString&) {
                   w.mnuAdminEmployee->trigger();
                   EXPECT_EQ(w.ScreenMode, QStringLiteral("AdminEmployees"));
               }},
        WayOut{"closing the window", [](frmTimeClock& w, DialogScript&, const QString&) { EXPECT_TRUE(w.close()); }},
        WayOut{"focus to the employee list", [](frmTimeClock& w, DialogScript&, const QString&) {
                   w.show();
                   w.activateWindow();
                   ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
                   // The card must have the focus before it can lose it, and neither step counts
                   // unless the window is active.
                   w.grdTimeCard->View()->setFocus();
                   w.grdEmployees->View()->setFocus();
               }}));

TEST_F(TimeCardEditingWindowTest, TheOnlyRowOfACardIsSavedWhenTheCardIsLocked)
{
    // Rick's vacation row 6 is of 10 March, after today, so row 7 is alone on his card.
    frmTimeClock& w = Start(NoAdminPassword + CardFixture
                            + QStringLiteral("INSERT INTO TimeClock (TrxId, EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
                                             "VALUES (7, 2, 'HoursWorked', '2026-03-05 08:00:00', '2026-03-05 16:00:00', 8, 0);"));
    DialogScript quiet;
    const int row = ListRowOf(w, 2);
    w.grdEmployees->View()->setCurrentIndex(w.ListRs.index(row, ListColName));
    w.grdEmployees_ButtonClick(row, ListColName);
    w.cmdTimeClock[1]->click();
    ASSERT_FALSE(w.TimeCardLocked);
    ASSERT_EQ(w.Adodc1.rowCount(), 1);
    TypeTime(w, Cell(w, 7, QStringLiteral("TimeOut")), QStringLiteral("3/5/2026 4:30 PM"));

    // With one row there is no other row to move to, so the lock itself has to save. 08:00 to
    // 16:30 is 8.5 hours, 85000 in ten-thousandths.
    w.cmdTimeClock[1]->click();

    EXPECT_TRUE(w.TimeCardLocked);
    EXPECT_EQ(Stored(QStringLiteral("Select Hours From TimeClock Where TrxId = 7")), Currency::FromRaw(85000));
}

TEST_F(TimeCardEditingWindowTest, ACellThatHoldsNoTimeStopsTheLockAndSaysWhy)
{
    frmTimeClock& w = OpenUnlockedCard();
    QLineEdit* editor = OpenCell(w, Cell(w, 3, QStringLiteral("TimeOut")));
    ASSERT_NE(editor, nullptr);
    // No Tab follows, so the text is still in an open editor when the lock button is pressed, and
    // the lock has to take it from there.
    QTest::keyClicks(editor, QStringLiteral("99:99"));
    DialogScript script;
    script.ExpectMsgBox(HoursRefusedTitle, dialogs::Ok).TextIs(UnreadableTimeText(QStringLiteral("TimeOut")));

    w.cmdTimeClock[1]->click();

    EXPECT_FALSE(w.TimeCardLocked);
    // The cell is open with what was typed, whether or not the message box closed it meanwhile.
    auto* open = qobject_cast<QLineEdit*>(View(w)->indexWidget(Cell(w, 3, QStringLiteral("TimeOut"))));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), QStringLiteral("99:99"));
    EXPECT_EQ(Query(QStringLiteral("Select TimeOut From TimeClock Where TrxId = 3")).toString(), QStringLiteral("2026-03-04 16:00:00"));
    EXPECT_EQ(script.Pending(), 0);
}

TEST_F(TimeCardEditingWindowTest, ATimeRefusedAsTheFocusLeftItsCellStopsTheLockAndComesBack)
{
    frmTimeClock& w = OpenUnlockedCard();
    const QModelIndex timeOut = Cell(w, 3, QStringLiteral("TimeOut"));
    QLineEdit* editor = OpenCell(w, timeOut);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("99:99"));
    // The focus goes to another window: the cell hands over its text and closes, as its
    // delegate makes it do then.
    QMetaObject::invokeMethod(View(w), "commitData", Q_ARG(QWidget*, editor));
    // Both calls go by name because the slots are protected in QAbstractItemView. The text is
    // committed before the editor closes, and NoHint closes it without opening a neighbouring
    // cell.
    QMetaObject::invokeMethod(View(w), "closeEditor", Q_ARG(QWidget*, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    QCoreApplication::processEvents();
    // Confirms that the cell is closed, which sets this apart from the test above: the refused
    // text has to be remembered after its editor is gone.
    ASSERT_EQ(View(w)->indexWidget(timeOut), nullptr);
    DialogScript script;
    script.ExpectMsgBox(HoursRefusedTitle, dialogs::Ok).TextIs(UnreadableTimeText(QStringLiteral("TimeOut")));

    w.cmdTimeClock[1]->click();

    EXPECT_FALSE(w.TimeCardLocked);
    auto* open = qobject_cast<QLineEdit*>(View(w)->indexWidget(timeOut));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), QStringLiteral("99:99"));
    EXPECT_EQ(script.Pending(), 0);
}

}

namespace {

// The parameter is the key that leaves the cell: forwards with Tab, or backwards with Shift+Tab,
// which Qt reports as Key_Backtab.
class RefusedTimeLeavingByKeyTest : public TimeCardEditingWindowTest, public ::testing::WithParamInterface<Qt::Key> {};

TEST_P(RefusedTimeLeavingByKeyTest, SaysSoAtOnceAndKeepsTheCellOpenWithTheText)
{
    const Qt::Key key = GetParam();
    frmTimeClock& w = OpenUnlockedCard();
    w.show();
    const QModelIndex timeOut = Cell(w, 3, QStringLiteral("TimeOut"));
    QLineEdit* editor = OpenCell(w, timeOut);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("99:99"));
    {
        DialogScript script;
        auto box = script.ExpectMsgBox(HoursRefusedTitle, dialogs::Ok).TextIs(UnreadableTimeText(QStringLiteral("TimeOut")));
        QTest::keyClick(editor, key);
        QCoreApplication::processEvents();
        EXPECT_TRUE(box.Happened());
    }
    auto* open = qobject_cast<QLineEdit*>(View(w)->indexWidget(timeOut));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), QStringLiteral("99:99"));
    // Both keys normally move to a neighbouring cell; a refusal has to cancel that move.
    EXPECT_EQ(View(w)->currentIndex(), timeOut);
    EXPECT_EQ(Query(QStringLiteral("Select TimeOut From TimeClock Where TrxId = 3")).toString(),
              QStringLiteral("2026-03-04 16:00:00"));

    // Leaving it the same way again says it again: the text is still not accepted.
    DialogScript again;
    auto second = again.ExpectMsgBox(HoursRefusedTitle, dialogs::Ok);
    QTest::keyClick(open, key);
    QCoreApplication::processEvents();
    EXPECT_TRUE(second.Happened());
    ASSERT_NE(View(w)->indexWidget(timeOut), nullptr);
}

INSTANTIATE_TEST_SUITE_P(TabAndShiftTab, RefusedTimeLeavingByKeyTest, ::testing::Values(Qt::Key_Tab, Qt::Key_Backtab));

// Answers as DialogScript does, but each message box first takes the focus as a real one does
// when it opens: another window becomes active, and the cell that was open loses the focus (its
// delegate hands over its text and closes it then).
class FocusTakingScript : public DialogScript {
public:
    explicit FocusTakingScript(QTableView* view) : view_(view) {}

    // Takes the focus first and only then lets DialogScript match the box against its
    // expectations. The widget lives on the stack, so it is gone before the caller gets the
    // answer.
    int MsgBox(const QString& text, int style, const QString& title) override
    {
        QWidget box;
        box.setWindowTitle(title);
        box.show();
        box.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
        QCoreApplication::processEvents();
        // Once true it stays true, so a later box that finds the cell open does not undo it. No
        // editor at the current cell means that the loss of focus closed it.
        cellClosedByABox_ = cellClosedByABox_ || view_->indexWidget(view_->currentIndex()) == nullptr;
        return DialogScript::MsgBox(text, style, title);
    }
    bool CellClosedByABox() const { return cellClosedByABox_; }

private:
    QTableView* view_;
    bool cellClosedByABox_ = false;
};

// The box that refuses a typed time takes the focus from its cell, which then closes and hands
// over its text again. That text was already taken: the person sees one box, the text is committed
// once, and once corrected nothing of it comes back (no second box when the card is locked).
TEST_F(TimeCardEditingWindowTest, ARefusedTimesBoxTakesTheFocusYetTheTextIsTakenOnce)
{
    frmTimeClock& w = OpenUnlockedCard();
    w.show();
    w.activateWindow();
    // Without an active window the cell would have no focus to lose, and the box would change
    // nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const QModelIndex timeOut = Cell(w, 3, QStringLiteral("TimeOut"));
    QLineEdit* editor = OpenCell(w, timeOut);
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("99:99"));
    {
        FocusTakingScript script(View(w));
        auto box = script.ExpectMsgBox(HoursRefusedTitle, dialogs::Ok).TextIs(UnreadableTimeText(QStringLiteral("TimeOut")));
        QTest::keyClick(editor, Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_TRUE(box.Happened());
        // Guards the test itself: if the cell had stayed open, the count of one box would say
        // nothing about a text handed over twice.
        ASSERT_TRUE(script.CellClosedByABox()) << "the box never took the focus from the cell";
        EXPECT_EQ(script.Asked().size(), 1u);
    }
    auto* open = qobject_cast<QLineEdit*>(View(w)->indexWidget(timeOut));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), QStringLiteral("99:99"));

    DialogScript quiet; // no box from here on
    // The reopened cell holds the refused text; selecting all of it makes the new time replace it.
    open->selectAll();
    QTest::keyClicks(open, QStringLiteral("3/4/2026 5:00 PM"));
    QTest::keyClick(open, Qt::Key_Tab);
    QCoreApplication::processEvents();
    w.cmdTimeClock[1]->click();

    EXPECT_TRUE(w.TimeCardLocked);
    // Reads both values with one query, joined by a space: 08:00 to 17:00 is 9 hours.
    EXPECT_EQ(Query(QStringLiteral("Select TimeOut || ' ' || Hours From TimeClock Where TrxId = 3")).toString(),
              QStringLiteral("2026-03-04 17:00:00 9"));
    EXPECT_TRUE(quiet.Asked().empty());
}

TEST_F(TimeCardEditingWindowTest, AnAcceptedTimeLeftWithTabMovesOnAndAsksNothing)
{
    frmTimeClock& w = OpenUnlockedCard();
    w.show();
    const QModelIndex timeOut = Cell(w, 3, QStringLiteral("TimeOut"));
    DialogScript script; // no box
    TypeTime(w, timeOut, QStringLiteral("3/4/2026 5:00:00 PM"));
    QCoreApplication::processEvents();
    // The counterpart of the refused case: Tab leaves the cell, and the hours on the card follow
    // at once, 9 for 08:00 to 17:00.
    EXPECT_NE(View(w)->currentIndex(), timeOut);
    EXPECT_EQ(Cell(w, 3, QStringLiteral("Hours")).data().toDouble(), 9.0);
}

TEST_F(TimeCardEditingWindowTest, AfterEscNobodysLeaveStatusIsShownUntilANameIsPicked)
{
    frmTimeClock& w = OpenUnlockedCard();
    w.show();
    // Checked first so that the disabled entry below is known to be the work of Esc.
    ASSERT_TRUE(w.mnuReportsDspVacSckStatus->isEnabled());
    {
        DialogScript script;
        script.ExpectMsgBox(EntryHintsTitle, dialogs::Ok);
        QTest::keyClick(View(w), Qt::Key_Escape);
    }
    // The clock view with an empty card, as after a report: nobody's status is there to show.
    EXPECT_FALSE(w.SelectedEmployee.has_value());
    EXPECT_FALSE(w.mnuReportsDspVacSckStatus->isEnabled());
    {
        DialogScript script;
        QHeaderView* header = View(w)->horizontalHeader();
        // A click on a column heading brings up the status box when a card is open, so this route
        // has to stay silent too while nobody is selected.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        EXPECT_TRUE(script.Asked().empty());
    }

    // The list was filled afresh and stands on no row; the name picked again is whose status shows.
    w.grdEmployees_ButtonClick(ListRowOf(w, 1), ListColName);
    ASSERT_EQ(w.SelectedEmployeeId(), std::optional<qint64>(1));
    ASSERT_TRUE(w.mnuReportsDspVacSckStatus->isEnabled());
    DialogScript script;
    auto box = script.ExpectMsgBox(LeaveStatusTitle, dialogs::Ok).TextContains(QStringLiteral("Available Vacation Hours: 40.0"));
    w.mnuReportsDspVacSckStatus->trigger();
    EXPECT_TRUE(box.Happened());
}

} // namespace
