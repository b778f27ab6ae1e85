/*
 * Drives the time clock's main window the way a clerk would, with mouse clicks, menu entries and
 * scripted dialogs, then checks both what the window shows and what the database holds. A typical
 * test opens the window over seeded employees with Open, picks a person with Select, moves the
 * clock and punches with PunchAt, and reads the outcome back through Captions, CardShown and
 * Stored. Time comes from a fixture member the program reads through p.Now, so expected times are
 * exact. A DialogScript has to be in place before the click that raises its dialogs. The later
 * tests put the employee list into its closed-period mode and follow a reopen, including exports
 * left pending.
 */
#include "MainWindowTest.h"

#include "PrintRoutinesTest.h"
#include "platform/ado/Connection.h"
#include "platform/ado/JetSql.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/PaneHost.h"
#include "platform/registry/Registry.h"
#include "platform/widgets/StatusBar.h"
#include "timeclock/window/Bitmaps.h"
#include "timeclock/startup/Declares.h"
#include "timeclock/clock/EmployeeList.h"
#include "timeclock/clock/OvertimeRules.h"
#include "timeclock/payroll/ClosedPeriods.h"
#include "timeclock/payroll/ExportFiles.h"
#include "timeclock/payroll/PayPeriodRun.h"
#include "timeclock/reports/PrintRoutines.h"
#include "timeclock/window/TimeCardPainter.h"
#include "timeclock/window/frmLogin.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <functional>
#include <utility>

namespace {

// Ann and her namesake, Bob with a clock password, and three employees the clock never lists.
const QString People = QStringLiteral(
    "INSERT INTO Employees (EmployeeId, LastName, FirstName, MI, Wage, EmpPwd, VacationHrsAvailable, SickHrsAvailable) VALUES "
    "(1, 'Archer', 'Ann', NULL, 15, NULL, 16, 8),"
    "(2, 'Baker', 'Bob', 'J', 0, 'bob1', 0, 0),"
    "(3, 'Gone', 'Negative', NULL, -1, NULL, 0, 0),"
    "(4, 'Gone', 'Null', NULL, NULL, NULL, 0, 0),"
    "(5, 'Gone', 'Empty', NULL, '', NULL, 0, 0),"
    "(6, 'Archer', 'Ann', NULL, 12, NULL, 0, 0);");

// Plays the person at the login dialog: types the password and presses OK, or cancels.
std::function<void(QDialog&)> Answer(const QString& password)
{
    // The password is captured by value, because the returned function runs later, when the dialog
    // opens and the caller's string may be gone.
    return [password](QDialog& dlg) {
        // The cast is unchecked, so this answer may be scripted only for a dialog that really is a
        // frmLogin.
        auto& login = static_cast<frmLogin&>(dlg);
        login.txtPassword->setText(password);
        login.cmdOk->click();
        // A refused password can leave the dialog on screen. Cancelling it then ends the modal
        // call, which would otherwise wait for input that no one gives.
        if (login.isVisible())
            login.cmdCancel->click();
    };
}

// What a drawn card cell looks like.
class PainterProbe : public TimeCardPainter {
public:
    // initStyleOption is protected in Qt's delegates, so deriving from the painter is what lets a
    // test read a cell's final text, colours and background without painting it.
    QStyleOptionViewItem Option(const QModelIndex& index) const
    {
        QStyleOptionViewItem option;
        initStyleOption(&option, index);
        return option;
    }
};

// Ann Archer (1) worked from 6:00 to 7:30 this morning, her row not posted.
const char* const AnnsMorning = "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) VALUES "
                                "(1, 'HoursWorked', '2026-03-09 06:00:00', '2026-03-09 07:30:00', 1.5, 0);";

// Fixture for the window tests. It adds to MainWindowTest a settable clock, the seeded people, and
// helpers that act through the widgets and read back either the screen or the table.
class TimeClockRoadTest : public MainWindowTest {
protected:
    // The lambda captures this and not a time, so assigning to now moves the program's clock at
    // once, with the window already open.
    TimeClockRoadTest() { p.Now = [this] { return now; }; }

    // The people are inserted first, so extraSql can add rows that refer to employees 1 to 6. Both
    // parts are joined into one script, which works because People ends with a semicolon.
    frmTimeClock& Open(const QString& extraSql = {}) { return Start(People + extraSql); }

    // Reads the list's data and not the grid, and includes the toggle row at the end. Names keep
    // the space before a missing middle initial, hence "Archer, Ann " in the expectations.
    static QStringList Captions(frmTimeClock& w)
    {
        QStringList names;
        for (int r = 0; r < w.ListRs.RowCount(); ++r)
            names << w.ListRs.Value(r, ListColName);
        return names;
    }

    // Presses the button of a list row as a person does, with the mouse.
    static void ClickRow(frmTimeClock& w, int row)
    {
        // The click lands on the middle of the cell's rectangle in the viewport, so it passes
        // through the same hit testing as a real press. The model index must exist: row -1 from
        // RowOf gives an empty rectangle and fails the check below.
        QTableView* view = w.grdEmployees->View();
        const QRect cell = view->visualRect(view->model()->index(row, ListColName));
        // ASSERT_TRUE leaves only this helper. The calling test records the failure but carries on
        // with its next line.
        ASSERT_TRUE(cell.isValid()) << "row " << row << " is not on screen";
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // Searches by key because two employees share the caption "Archer, Ann ". Returns -1 when the
    // employee is not on the current list, as happens to people not at work while the punched-in
    // list is up.
    static int RowOf(frmTimeClock& w, qint64 EmployeeId)
    {
        for (int r = 0; r < w.ListRs.RowCount(); ++r) {
            if (EmployeeIdOf(w.ListRs.Value(r, ListColEmployeeId)) == EmployeeId)
                return r;
        }
        return -1;
    }

    // Selecting works as a toggle in the window: a second Select of the same employee closes the
    // card instead of showing it again.
    void Select(frmTimeClock& w, qint64 EmployeeId) { ClickRow(w, RowOf(w, EmployeeId)); }

    // The clock has to be set before the click, since the punch takes its time while the click is
    // handled. The punch goes to whoever is selected, and nothing happens if the button is
    // disabled.
    void PunchAt(frmTimeClock& w, const QDateTime& when)
    {
        now = when;
        w.cmdTimeClock[0]->click();
    }


    // This is not the opposite of ButtonsDisabled. If the three buttons disagree, both functions
    // return false, so a test that uses either one also proves that they change together.
    static bool ButtonsEnabled(frmTimeClock& w)
    {
        return w.cmdTimeClock[0]->isEnabled() && w.cmdTimeClock[1]->isEnabled() && w.cmdTimeClock[2]->isEnabled();
    }
    static bool ButtonsDisabled(frmTimeClock& w)
    {
        return !w.cmdTimeClock[0]->isEnabled() && !w.cmdTimeClock[1]->isEnabled() && !w.cmdTimeClock[2]->isEnabled();
    }

    // The card's rows as the grid shows them: "TimeIn|TimeOut|Hours|SessionType".
    static QStringList CardShown(frmTimeClock& w)
    {
        QStringList rows;
        // The grid has no model until a card has been bound to it; that counts as an empty card
        // here.
        const QAbstractItemModel* model = w.grdTimeCard->View()->model();
        if (!model)
            return rows;
        // Text is taken through the painter and not from the model, so the formatting is tested
        // too: a stored 2026-03-09 06:00:00 comes out as 03/09/2026 06:00:00 AM. Columns are
        // looked up by field name, so their order in the query does not matter.
        PainterProbe probe;
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (const char* field : {"TimeIn", "TimeOut", "Hours", "SessionType"})
                cells << probe.Option(model->index(r, w.Adodc1.ColumnIndex(QString::fromLatin1(field)))).text;
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    // The employee's rows as the table has them, in TrxId order, written "TimeIn|TimeOut|Hours".
    // Reading the table directly keeps a wrong display from hiding a wrong record, and the other
    // way round.
    QStringList Stored(qint64 id)
    {
        ado::ResultRows rs;
        // Hours are rounded to two decimals in SQL, so 8.5 reads "8.50" and a split shift's 1.9997
        // reads "2.00".
        EXPECT_TRUE(p.VmAdoCn->Run(QStringLiteral("SELECT TimeIn, TimeOut, printf('%.2f', Hours) FROM TimeClock "
                                                  "WHERE EmployeeId = ? ORDER BY TrxId"),
                                   {id}, 0, &rs));
        QStringList out;
        // A missing TimeOut decides both dashes: an open row reads "2026-03-09 08:00:00|-|-"
        // whatever its Hours column contains.
        for (const QVariantList& r : rs.Rows)
            out << QStringLiteral("%1|%2|%3").arg(r[0].toString(), r[1].isNull() ? QStringLiteral("-") : r[1].toString(),
                                                   r[1].isNull() ? QStringLiteral("-") : r[2].toString());
        return out;
    }

    // A Monday morning at 8:00, the time in force for tests that set no other. AnnsMorning lies
    // earlier on the same day and so falls within the current week.
    QDateTime now = QDateTime(QDate(2026, 3, 9), QTime(8, 0));
};

// Six employees are seeded and three are listed. Wages of -1, NULL and '' drop out, while Bob's 0
// stays. The empty text is a case of its own: SQLite ranks text above numbers, so a plain
// comparison with zero would let it through.
TEST_F(TimeClockRoadTest, ListShowsWagesOfZeroOrMoreByNameWithTheToggleRowLast)
{
    frmTimeClock& w = Open();
    EXPECT_EQ(Captions(w), (QStringList{QStringLiteral("Archer, Ann "), QStringLiteral("Archer, Ann "), QStringLiteral("Baker, Bob J"),
                                        QStringLiteral("Working Employees")}));
    EXPECT_EQ(w.grdEmployees->Caption(), QStringLiteral("All Employees"));
    EXPECT_EQ(w.ListRs.Value(2, ListColPassword), QStringLiteral("bob1"));
    EXPECT_FALSE(w.mnuAdminWhosPunchedIn->isChecked());
}

// With no employees the toggle row is left out as well. That differs from a punched-in list with
// nobody on it, which keeps its row so that the user can get back.
TEST_F(TimeClockRoadTest, ListWithoutEmployeesHasNoToggleRow)
{
    frmTimeClock& w = Start();
    EXPECT_EQ(w.ListRs.RowCount(), 0);
    EXPECT_EQ(w.grdEmployees->Caption(), QStringLiteral("All Employees"));
}

TEST_F(TimeClockRoadTest, ClickOnANameWithoutPasswordShowsTheCardAndWeekLine)
{
    frmTimeClock& w = Open(AnnsMorning);
    // No dialog is scripted, because Ann has no clock password and her card opens without the
    // login.
    DialogScript none;
    Select(w, 1);
    EXPECT_EQ(w.grdTimeCard->Caption(), QStringLiteral("Archer, Ann "));
    EXPECT_EQ(w.SelectedEmployeeId(), 1);
    // 6:00 to 7:30 gives 1.50 hours, all of them regular. VacHrs counts vacation taken this week
    // and not the balance, so it reads 0.00 although Ann has 16 hours available.
    EXPECT_EQ(Msg(w), QStringLiteral("HrsThisWk:1.50  RgHrs:1.50  OtHrs:0.00  VacHrs:0.00  SickHrs:0.00  HolidayHrs:0.00    As of -->"));
    EXPECT_TRUE(ButtonsEnabled(w));
    EXPECT_TRUE(w.mnuReportsDspVacSckStatus->isEnabled());
    EXPECT_EQ(CardShown(w), QStringList{QStringLiteral("03/09/2026 06:00:00 AM|03/09/2026 07:30:00 AM|1.50|HoursWorked")});
    EXPECT_EQ(Player().Last(), SoundResourceNumber(QStringLiteral("ListBar")));
}

TEST_F(TimeClockRoadTest, LockedCardAsksTheEmployeesPassword)
{
    frmTimeClock& w = Open();
    DialogScript script;
    script.ExpectModal(QStringLiteral("Login"), Answer(QStringLiteral("bob1")));
    Select(w, 2);
    // Nothing pending means the login really was raised. Without this check the test would also
    // pass if Bob's card opened unasked.
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(w.SelectedEmployeeId(), 2);
    EXPECT_TRUE(ButtonsEnabled(w));
}

TEST_F(TimeClockRoadTest, WrongPasswordClearsTheCardAndRebuildsTheList)
{
    frmTimeClock& w = Open();
    // Ann's card is opened first, so the checks below show that a refused password takes down the
    // card already on screen, and does not merely fail to open Bob's.
    Select(w, 1);
    DialogScript script;
    script.ExpectModal(QStringLiteral("Login"), Answer(QStringLiteral("guess")));
    script.ExpectMsgBox(QStringLiteral("Login"), dialogs::Ok).TextIs(QStringLiteral("Invalid Password, Please try again!"));
    Select(w, 2);
    EXPECT_FALSE(w.SelectedEmployee.has_value());
    EXPECT_TRUE(w.grdTimeCard->Caption().isEmpty());
    EXPECT_TRUE(w.grdTimeCard->IsDisplayCleared());
    EXPECT_TRUE(ButtonsDisabled(w));
    EXPECT_EQ(Captions(w).size(), 4);
}

TEST_F(TimeClockRoadTest, UnlockedCardSkipsTheEmployeesPassword)
{
    frmTimeClock& w = Open(NoAdminPassword);
    Select(w, 1);
    // The second button toggles the card's lock. With no administrator password it unlocks without
    // a login, and an unlocked card then opens for Bob although he has a password.
    w.cmdTimeClock[1]->click();
    ASSERT_FALSE(w.TimeCardLocked);
    DialogScript none;
    Select(w, 2);
    EXPECT_EQ(w.SelectedEmployeeId(), 2);
}

TEST_F(TimeClockRoadTest, SecondClickClosesTheCardAndAThirdOpensItAgain)
{
    frmTimeClock& w = Open();
    Select(w, 1);
    // The same row again: the caption, week line, buttons and report menu must all go back to
    // their state with no one selected.
    Select(w, 1);
    EXPECT_FALSE(w.SelectedEmployee.has_value());
    EXPECT_TRUE(w.grdTimeCard->Caption().isEmpty());
    EXPECT_TRUE(Msg(w).isEmpty());
    EXPECT_TRUE(ButtonsDisabled(w));
    EXPECT_FALSE(w.mnuReportsDspVacSckStatus->isEnabled());
    Select(w, 1);
    EXPECT_EQ(w.SelectedEmployeeId(), 1);
}

TEST_F(TimeClockRoadTest, NamesakesAreToldApartByKey)
{
    // The hours belong to employee 6 alone. Since both captions read the same, the number of rows
    // on the card is what shows whose card it is.
    frmTimeClock& w = Open("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) VALUES "
                           "(6, 'HoursWorked', '2026-03-09 06:00:00', '2026-03-09 07:00:00', 1, 0);");
    Select(w, 1);
    ASSERT_TRUE(CardShown(w).isEmpty());
    Select(w, 6);
    EXPECT_EQ(w.SelectedEmployeeId(), 6);
    EXPECT_EQ(w.grdTimeCard->Caption(), QStringLiteral("Archer, Ann "));
    EXPECT_EQ(CardShown(w).size(), 1);
}

// One shift for PunchRoadTest: the moments of the two punches and the rows Stored must then
// return. The name becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores.
struct RoadCase {
    const char* name;
    QDateTime in;
    QDateTime out;
    QStringList stored;
};

// Takes the helpers from the fixture and the shift from GoogleTest's parameter interface, so each
// RoadCase runs against a window of its own.
class PunchRoadTest : public TimeClockRoadTest, public ::testing::WithParamInterface<RoadCase> {};

TEST_P(PunchRoadTest, PunchInThenOutThroughTheWindow)
{
    const RoadCase& c = GetParam();
    // The clock is set before the window opens, so that the window starts on the shift's own day.
    // The New Year case would otherwise open in March 2026 and then jump back to December 2025.
    now = c.in;
    frmTimeClock& w = Open();
    Select(w, 1);
    DialogScript none;
    PunchAt(w, c.in);
    // Punching in writes the row at once, with no end and no hours; punching out completes it
    // later.
    ASSERT_EQ(Stored(1), QStringList{ado::IsoDateTime(c.in) + QStringLiteral("|-|-")});
    ASSERT_EQ(CardShown(w).size(), 1);
    // Two bars side by side before the type mean that the Hours cell is blank. A 0.00 there would
    // break the match.
    EXPECT_TRUE(CardShown(w).first().contains(QStringLiteral("||HoursWorked"))) << CardShown(w).first().toStdString();
    EXPECT_TRUE(w.grdTimeCard->isVisible());

    PunchAt(w, c.out);
    EXPECT_EQ(Stored(1), c.stored);
    // A shift stored as two rows must appear as two rows on the card without another selection.
    EXPECT_EQ(CardShown(w).size(), c.stored.size());
    EXPECT_TRUE(ButtonsEnabled(w));
    EXPECT_EQ(Player().Last(), SoundResourceNumber(p.ClickSound));
}

// A shift that ends the next day is split at midnight: 22:00 to 2:00 becomes one row to 23:59:59
// and another from 00:00:01. Each is a second short of two hours, 1.9997, and reads 2.00. The same
// holds over New Year. The shift from Friday 20:00 to Sunday 4:00 passes two midnights and stays
// one row of 4 + 24 + 4 = 32 hours.
INSTANTIATE_TEST_SUITE_P(
    Shifts, PunchRoadTest,
    ::testing::Values(
        RoadCase{"SameDay", QDateTime(QDate(2026, 3, 9), QTime(8, 0)), QDateTime(QDate(2026, 3, 9), QTime(16, 30)),
                 {QStringLiteral("2026-03-09 08:00:00|2026-03-09 16:30:00|8.50")}},
        RoadCase{"AcrossMidnight", QDateTime(QDate(2026, 3, 9), QTime(22, 0)), QDateTime(QDate(2026, 3, 10), QTime(2, 0)),
                 {QStringLiteral("2026-03-09 22:00:00|2026-03-09 23:59:59|2.00"),
                  QStringLiteral("2026-03-10 00:00:01|2026-03-10 02:00:00|2.00")}},
        RoadCase{"AcrossNewYear", QDateTime(QDate(2025, 12, 31), QTime(22, 0)), QDateTime(QDate(2026, 1, 1), QTime(2, 0)),
                 {QStringLiteral("2025-12-31 22:00:00|2025-12-31 23:59:59|2.00"),
                  QStringLiteral("2026-01-01 00:00:01|2026-01-01 02:00:00|2.00")}},
        RoadCase{"FridayToSunday", QDateTime(QDate(2026, 2, 6), QTime(20, 0)), QDateTime(QDate(2026, 2, 8), QTime(4, 0)),
                 {QStringLiteral("2026-02-06 20:00:00|2026-02-08 04:00:00|32.00")}}),
    [](const ::testing::TestParamInfo<RoadCase>& info) { return std::string(info.param.name); });

TEST_F(TimeClockRoadTest, TwoOpenRowsAreClosedOneAfterTheOther)
{
    // The 7:00 row is inserted before the 6:00 row, so the order of the table and the order of the
    // start times differ.
    frmTimeClock& w = Open("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Posted) VALUES "
                           "(1, 'HoursWorked', '2026-03-09 07:00:00', 0), (1, 'HoursWorked', '2026-03-09 06:00:00', 0);");
    Select(w, 1);
    PunchAt(w, QDateTime(QDate(2026, 3, 9), QTime(9, 0)));
    // The first punch closes one row only, the one begun at 6:00, giving 9 - 6 = 3 hours. The 7:00
    // row stays open.
    EXPECT_EQ(Stored(1), (QStringList{QStringLiteral("2026-03-09 07:00:00|-|-"), QStringLiteral("2026-03-09 06:00:00|2026-03-09 09:00:00|3.00")}));
    PunchAt(w, QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
    EXPECT_EQ(Stored(1).first(), QStringLiteral("2026-03-09 07:00:00|2026-03-09 10:00:00|3.00"));
    // Still two rows: while an open row remains, a punch closes it and does not start a new one.
    EXPECT_EQ(Stored(1).size(), 2);
}

TEST_F(TimeClockRoadTest, MovingTheListsCurrentRowDoesNotChangeWhoIsPunched)
{
    frmTimeClock& w = Open();
    Select(w, 1);
    // Moves the grid's current row to the other Ann without a click, as the arrow keys could. The
    // punch must follow the selected employee and not the grid's cursor, or hours would go to the
    // wrong person.
    w.grdEmployees->View()->setCurrentIndex(w.ListRs.index(RowOf(w, 6), ListColName));
    PunchAt(w, now);
    EXPECT_EQ(Stored(1).size(), 1);
    EXPECT_TRUE(Stored(6).isEmpty());
}

TEST_F(TimeClockRoadTest, WorkingEmployeesRowShowsWhoIsPunchedInAndBack)
{
    frmTimeClock& w = Open("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Posted) VALUES (2, 'HoursWorked', '2026-03-09 07:00:00', 0);");
    Select(w, 1);
    // The toggle row is the last one, wherever the length of the list puts it. Ann's card is open
    // at this point, so the switch also has a card to close.
    ClickRow(w, w.ListRs.RowCount() - 1);
    EXPECT_EQ(Captions(w), (QStringList{QStringLiteral("Baker, Bob J"), QStringLiteral("All Employees")}));
    EXPECT_EQ(w.grdEmployees->Caption(), QStringLiteral("Working Emp"));
    EXPECT_EQ(w.grdEmployees->ForeColor(), QColor(0, 0, 255));
    EXPECT_TRUE(w.mnuAdminWhosPunchedIn->isChecked());
    EXPECT_FALSE(w.SelectedEmployee.has_value());
    EXPECT_TRUE(ButtonsDisabled(w));

    // The working list has two rows, Bob at 0 and the toggle at 1, so this click leads back to the
    // full list.
    ClickRow(w, 1);
    EXPECT_EQ(Captions(w).size(), 4);
    EXPECT_FALSE(w.mnuAdminWhosPunchedIn->isChecked());
}

TEST_F(TimeClockRoadTest, PunchedInMenuTogglesTheListsAndClosesAnOpenCard)
{
    frmTimeClock& w = Open();
    Select(w, 1);
    w.mnuAdminWhosPunchedIn->trigger();
    EXPECT_TRUE(w.mnuAdminWhosPunchedIn->isChecked());
    // No one is punched in, so the toggle row stands alone.
    EXPECT_EQ(Captions(w), QStringList{QStringLiteral("All Employees")});
    // As the list's own toggle row does: Ann is not on the list now, so her card goes too.
    EXPECT_TRUE(w.grdTimeCard->Caption().isEmpty());
    EXPECT_FALSE(w.SelectedEmployee.has_value());
    EXPECT_TRUE(ButtonsDisabled(w));
    w.mnuAdminWhosPunchedIn->trigger();
    EXPECT_FALSE(w.mnuAdminWhosPunchedIn->isChecked());
    EXPECT_EQ(Captions(w).size(), 4);
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
    // The card's data source is back on the query for an empty card, so no earlier employee's rows
    // remain behind the blank caption.
    EXPECT_EQ(w.Adodc1.RecordSource(), frmTimeClock::EmptyTimeCardQuery());
}

TEST_F(TimeClockRoadTest, PunchedInListAndBackLeavesTheEmptyCardUnderNoName)
{
    frmTimeClock& w = Open(AnnsMorning);
    DialogScript none;
    Select(w, 1);
    ASSERT_EQ(w.grdTimeCard->Caption(), QStringLiteral("Archer, Ann "));
    ASSERT_FALSE(Msg(w).isEmpty());
    // Goes through the opened menu, unlike the test above, which triggers the action directly.
    // Anything the window does as the menu opens is covered too.
    ChooseFromMenu(w, w.mnuAdmin, w.mnuAdminWhosPunchedIn);
    ASSERT_TRUE(w.mnuAdminWhosPunchedIn->isChecked());
    ChooseFromMenu(w, w.mnuAdmin, w.mnuAdminWhosPunchedIn);
    ASSERT_FALSE(w.mnuAdminWhosPunchedIn->isChecked());

    EXPECT_TRUE(CardShown(w).isEmpty());
    EXPECT_TRUE(w.grdTimeCard->Caption().isEmpty());
    EXPECT_TRUE(Msg(w).isEmpty());
    EXPECT_FALSE(w.SelectedEmployee.has_value());
    EXPECT_TRUE(ButtonsDisabled(w));
    EXPECT_FALSE(w.mnuReportsDspVacSckStatus->isEnabled());
    // A press on the clock now punches nobody in.
    PunchAt(w, now);
    // The one row is the morning shift seeded at the start. Qt's click() does nothing on a
    // disabled button, so the punch added nothing.
    EXPECT_EQ(Stored(1).size(), 1);
    // The next press on a name shows that employee's card.
    Select(w, 1);
    EXPECT_EQ(w.SelectedEmployeeId(), 1);
    EXPECT_EQ(w.grdTimeCard->Caption(), QStringLiteral("Archer, Ann "));
}

TEST_F(TimeClockRoadTest, StatusLineFollowsTheOvertimeMethod)
{
    frmTimeClock& w = Open();
    // The line is composed when a card is opened, so the method has to be set before the click.
    // With no overtime method the OtHrs figure is left out of both the line and its tooltip.
    p.OvertimeMethod = OvertimeNone;
    Select(w, 1);
    EXPECT_EQ(Msg(w), QStringLiteral("HrsThisWk:0.00  RgHrs:0.00  VacHrs:0.00  SickHrs:0.00  HolidayHrs:0.00    As of this date -->"));
    EXPECT_EQ(w.StatusBar1->Panel(QStringLiteral("Msg"))->toolTip(),
              QStringLiteral("Total Hrs This Week, Regular Hours, Vacation Hours, Sick Hours, Holiday Hours"));
    // This click closes the card. Without it the next Select would be the closing one, and the
    // line for the daily method would not be built.
    Select(w, 1);
    p.OvertimeMethod = OvertimeDaily;
    Select(w, 1);
    EXPECT_TRUE(Msg(w).contains(QStringLiteral("  OtHrs:0.00  DblOtHrs:0.00  VacHrs:"))) << Msg(w).toStdString();
    EXPECT_TRUE(Msg(w).endsWith(QStringLiteral("HolidayHrs:0.00 As of -->")));
}

TEST_F(TimeClockRoadTest, DateAndTimePanelsShowTheClock)
{
    frmTimeClock& w = Open();
    now = QDateTime(QDate(2026, 3, 10), QTime(14, 5));
    // Refreshes the panels directly instead of waiting for a timer. Months, days and hours carry
    // no leading zero, so 14:05 on March 10 reads 3/10/2026 and 2:05 PM.
    w.StatusBar1->RefreshClock();
    EXPECT_EQ(w.StatusBar1->Panel(1)->text(), QStringLiteral("3/10/2026"));
    EXPECT_EQ(w.StatusBar1->Panel(2)->text(), QStringLiteral("2:05 PM"));
}

TEST_F(TimeClockRoadTest, ACardThatCannotBeReadIsClearedAndSaysWhy)
{
    frmTimeClock& w = Open();
    Select(w, 1);
    // Renaming the table makes the next read of a card fail while the employee list keeps its
    // data.
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("ALTER TABLE TimeClock RENAME TO Elsewhere")));
    // Another employee has to be chosen here. Clicking Ann again would only close her card, and
    // nothing would be read.
    Select(w, 6);
    EXPECT_FALSE(w.SelectedEmployee.has_value());
    EXPECT_TRUE(w.grdTimeCard->Caption().isEmpty());
    EXPECT_TRUE(w.grdTimeCard->IsDisplayCleared());
    EXPECT_TRUE(ButtonsDisabled(w));
    EXPECT_TRUE(Msg(w).contains(QStringLiteral("could not"))) << Msg(w).toStdString();
}

TEST_F(TimeClockRoadTest, LockButtonUnlocksAfterTheAdministratorLoginAndLocksAgain)
{
    frmTimeClock& w = Open();
    Select(w, 1);
    {
        // The inner block ends this script before the next one begins, so the expected login
        // covers the unlocking click alone.
        DialogScript script;
        script.ExpectModal(QStringLiteral("Login"), Answer(QStringLiteral("Dorad")));
        w.cmdTimeClock[1]->click();
    }
    EXPECT_FALSE(w.TimeCardLocked);
    EXPECT_TRUE(w.grdTimeCard->Switches().AllowUpdate);
    // Images are equal only if their size and pixels match, so the icon is asked for at 145 by 60,
    // the size the clock's bitmaps are compared at.
    EXPECT_EQ(w.cmdTimeClock[1]->icon().pixmap(145, 60).toImage(), ClockBitmap(OpenLockBitmap).toImage());
    DialogScript none;
    // Locking again asks for no login, so the script for this step is empty.
    w.cmdTimeClock[1]->click();
    EXPECT_TRUE(w.TimeCardLocked);
    EXPECT_FALSE(w.grdTimeCard->Switches().AllowUpdate);
    EXPECT_EQ(w.cmdTimeClock[1]->icon().pixmap(145, 60).toImage(), ClockBitmap(ClosedLockBitmap).toImage());
}

TEST_F(TimeClockRoadTest, CancelledAdministratorLoginKeepsTheCardLocked)
{
    frmTimeClock& w = Open();
    Select(w, 1);
    DialogScript script;
    // Rejecting the dialog stands for the person pressing Cancel or closing it. Without a valid
    // login the lock must not move.
    script.ExpectModal(QStringLiteral("Login"), [](QDialog& dlg) { dlg.reject(); });
    w.cmdTimeClock[1]->click();
    EXPECT_TRUE(w.TimeCardLocked);
}

TEST_F(TimeClockRoadTest, WithoutAdministratorPasswordTheCardUnlocksAtOnce)
{
    frmTimeClock& w = Open(NoAdminPassword);
    Select(w, 1);
    DialogScript none;
    w.cmdTimeClock[1]->click();
    EXPECT_FALSE(w.TimeCardLocked);
}

TEST_F(TimeClockRoadTest, ButtonsWithNobodyShownOnlyLockAnUnlockedCard)
{
    frmTimeClock& w = Open(NoAdminPassword);
    Select(w, 1);
    w.cmdTimeClock[1]->click();
    ASSERT_FALSE(w.TimeCardLocked);
    // Takes the employee off the screen, which disables the buttons. The handler is then called
    // directly, since a click on a disabled button would not reach it.
    w.DisableTimeCard();
    // Earlier clicks made sounds of their own. Clearing the record leaves only what the direct
    // call plays, which must be nothing.
    Player().Clear();
    w.cmdTimeClock_Click(0);
    EXPECT_TRUE(w.TimeCardLocked);
    EXPECT_TRUE(Player().Played().empty());
    // With the card locked by now and still no employee, a second call has nothing left to do and
    // must not write a punch.
    w.cmdTimeClock_Click(0);
    EXPECT_TRUE(Stored(1).isEmpty());
}

TEST_F(TimeClockRoadTest, LockedCardColoursHoursAndTypeBySession)
{
    // Row 0 is vacation and row 1 is worked time. The vacation row comes first by insertion and by
    // date, so the row numbers below hold under either order.
    frmTimeClock& w = Open(NoAdminPassword + QStringLiteral(
        "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) VALUES "
        "(1, 'VacationHrs', '2026-03-02 00:00:01', '2026-03-02 08:00:01', 8, 0),"
        "(1, 'HoursWorked', '2026-03-03 08:00:00', '2026-03-03 12:00:00', 4, 0);"));
    Select(w, 1);
    PainterProbe probe;
    // The probe is a separate painter, so it is given its own view of the lock. As a function it
    // is asked again at each reading, and the colours below follow the lock button without a new
    // probe.
    probe.Locked = [&w] { return w.TimeCardLocked; };
    const QAbstractItemModel* card = w.grdTimeCard->View()->model();
    const auto option = [&](int row, const char* field) {
        return probe.Option(card->index(row, w.Adodc1.ColumnIndex(QString::fromLatin1(field))));
    };
    EXPECT_EQ(option(0, "Hours").palette.color(QPalette::Text), QColor(139, 0, 0));
    EXPECT_EQ(option(0, "SessionType").palette.color(QPalette::Text), QColor(139, 0, 0));
    EXPECT_EQ(option(0, "Hours").backgroundBrush.color(), QColor(230, 230, 230));
    EXPECT_EQ(option(1, "Hours").palette.color(QPalette::Text), QColor(0, 0, 0));
    // The dark red is for Hours and SessionType alone; the times of a vacation row keep another
    // colour.
    EXPECT_NE(option(0, "TimeIn").palette.color(QPalette::Text), QColor(139, 0, 0));
    EXPECT_FALSE(w.grdTimeCard->IsColumnHidden(w.Adodc1.ColumnIndex(QStringLiteral("SessionType"))));

    w.cmdTimeClock[1]->click();
    ASSERT_FALSE(w.TimeCardLocked);
    // Unlocking removes the session colour. The check excludes dark red without fixing which
    // colour takes its place.
    EXPECT_NE(option(0, "Hours").palette.color(QPalette::Text), QColor(139, 0, 0));
    w.cmdTimeClock[1]->click();
    EXPECT_EQ(option(0, "Hours").palette.color(QPalette::Text), QColor(139, 0, 0));
}

TEST_F(TimeClockRoadTest, OvertimePanelStoresAChoiceAtOnceAndCloses)
{
    frmTimeClock& w = Open(NoAdminPassword);
    Select(w, 1);
    w.mnuAdminOvtCal->trigger();
    EXPECT_EQ(w.ScreenMode, QStringLiteral("AdminOvtCal"));
    // The panel takes the employee list's place in the splitter's first pane, so no employee can
    // be picked while it is up. The Admin menu is disabled for the same time.
    EXPECT_EQ(w.SSSplitter1->PaneControl(0), w.pnlOvtMethod);
    EXPECT_TRUE(w.optOvtMethod[0]->isChecked());
    EXPECT_EQ(w.txtOvtMethod->toPlainText(), *OvtCalcDescription(0));
    EXPECT_FALSE(w.mnuAdmin->menuAction()->isEnabled());
    EXPECT_FALSE(w.SelectedEmployee.has_value());
    EXPECT_TRUE(ButtonsDisabled(w));

    // The option's index is the number of the method. Clicking it stores the choice right away,
    // before any button of the panel is pressed.
    w.optOvtMethod[2]->click();
    EXPECT_EQ(p.OvertimeMethod, 2);
    EXPECT_EQ(w.txtOvtMethod->toPlainText(), *OvtCalcDescription(2));
    ado::ResultRows rs;
    // Reads the database and not p.OvertimeMethod, which would show the new value even if nothing
    // had been stored.
    ASSERT_TRUE(p.VmAdoCn->Run(QStringLiteral("SELECT OtCalcMethod FROM DbVersion"), {}, 0, &rs));
    EXPECT_EQ(rs.Rows.first().first().toInt(), 2);

    w.cmdOvtMethod[1]->click();
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
    EXPECT_EQ(w.SSSplitter1->PaneControl(0), w.grdEmployees);
    EXPECT_TRUE(w.mnuAdmin->menuAction()->isEnabled());
    // The panel is opened and closed with no employee shown, and the card must come back locked.
    EXPECT_TRUE(w.TimeCardLocked);
    EXPECT_EQ(p.OvertimeMethod, 2);
}

TEST_F(TimeClockRoadTest, ApplyWithoutAChoiceStoresNothingAndCloses)
{
    frmTimeClock& w = Open(NoAdminPassword + QStringLiteral("UPDATE DbVersion SET OtCalcMethod = 3;"));
    w.mnuAdminOvtCal->trigger();
    EXPECT_TRUE(w.optOvtMethod[3]->isChecked());
    EXPECT_EQ(w.txtOvtMethod->toPlainText(), *OvtCalcDescription(3));
    // The stored method is changed behind the open panel, which still shows 3. If Apply wrote what
    // it shows, the table would return to 3; finding 1 afterwards proves that it wrote nothing.
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("UPDATE DbVersion SET OtCalcMethod = 1")));
    w.cmdOvtMethod[0]->click();
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
    ado::ResultRows rs;
    ASSERT_TRUE(p.VmAdoCn->Run(QStringLiteral("SELECT OtCalcMethod FROM DbVersion"), {}, 0, &rs));
    EXPECT_EQ(rs.Rows.first().first().toInt(), 1);
    EXPECT_EQ(p.OvertimeMethod, 3);
}

TEST_F(TimeClockRoadTest, OvertimeChoiceThatCannotBeStoredKeepsTheMethodInForce)
{
    frmTimeClock& w = Open(NoAdminPassword);
    w.mnuAdminOvtCal->trigger();
    // The trigger aborts any update of DbVersion, so the choice fails at the moment it is stored.
    // It is created after the panel has opened, so opening is not affected.
    ASSERT_TRUE(p.VmAdoCn->Execute(
        QStringLiteral("CREATE TRIGGER Frozen BEFORE UPDATE ON DbVersion BEGIN SELECT RAISE(ABORT, 'frozen'); END")));
    DialogScript script;
    script.ExpectChoose(QStringLiteral("Error"), 1);
    w.optOvtMethod[1]->click();
    // The method in memory, the option buttons and the description must all fall back to 0
    // together. Otherwise the panel would show a method that is not in force.
    EXPECT_EQ(p.OvertimeMethod, 0);
    EXPECT_TRUE(w.optOvtMethod[0]->isChecked());
    EXPECT_FALSE(w.optOvtMethod[1]->isChecked());
    EXPECT_EQ(w.txtOvtMethod->toPlainText(), *OvtCalcDescription(0));
}

TEST_F(TimeClockRoadTest, OvertimePanelAsksForTheAdministrator)
{
    frmTimeClock& w = Open();
    DialogScript script;
    script.ExpectModal(QStringLiteral("Login"), [](QDialog& dlg) { dlg.reject(); });
    w.mnuAdminOvtCal->trigger();
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
    EXPECT_EQ(w.SSSplitter1->PaneControl(0), w.grdEmployees);
}

TEST_F(TimeClockRoadTest, PrintButtonPrintsTheShownCard)
{
    // The vacation day, March 20, lies after the clock's March 9, so the print has a future day
    // off to list beside this morning's work.
    frmTimeClock& w = Open("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) VALUES "
                           "(1, 'HoursWorked', '2026-03-09 06:00:00', '2026-03-09 07:30:00', 1.5, 0),"
                           "(1, 'VacationHrs', '2026-03-20 00:00:01', '2026-03-20 08:00:01', 8, 0);");
    Select(w, 1);
    const QString pdf = folder.FilePath(QStringLiteral("card.pdf"));
    DialogScript script;
    script.ExpectPrinter(QStringLiteral("Print"), pdf);
    w.cmdTimeClock[2]->click();
    // Stops here if no printer was asked for, since there would then be no PDF to read.
    ASSERT_EQ(script.Pending(), 0);
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Time Card: Archer, Ann"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("03/09/2026 06:00:00 AM"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("8.0 Sick Hours Available")));
    EXPECT_TRUE(text.contains(QStringLiteral("16.0 Unscheduled Vacation Hours Available")));
    // Text taken out of a PDF may keep one or both of the spaces between date and hours, so either
    // form passes.
    EXPECT_TRUE(text.contains(QStringLiteral("3/20/2026  8.0")) || text.contains(QStringLiteral("3/20/2026 8.0"))) << text.toStdString();
    EXPECT_EQ(w.SelectedEmployeeId(), 1);
    EXPECT_TRUE(w.TimeCardLocked);
}

// The list of closed periods as the reopen menu entry shows it, with these captions.
void ShowClosedPeriodList(frmTimeClock& w, const QStringList& captions)
{
    // The mode is what tells the list's click handler that a row now stands for a closed period
    // and not for an employee.
    w.ScreenMode = QStringLiteral("OldPP");
    // The list keeps its usual four columns, but only the caption is filled. The click handler has
    // nothing except that text to learn the period from, so a caption must be a date as the list
    // writes it, or Cancel.
    w.ListRs.ReDim(static_cast<int>(captions.size()), 4);
    for (int i = 0; i < captions.size(); ++i)
        w.ListRs.SetValue(i, ListColName, captions[i]);
    // The grid must pick up the new rows before ClickRow asks it where a row lies on screen.
    w.grdEmployees->Rebind();
}

TEST_F(TimeClockRoadTest, ReopenListClickAsksThenReopensAndReturnsToTheClock)
{
    // A closed row has Posted set to -1 and PpEnds set to the last second of its period. Reopening
    // must undo both, or the row would still count towards the closed period.
    frmTimeClock& w = Open("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted, PpEnds) VALUES "
                           "(1, 'HoursWorked', '2026-01-05 08:00:00', '2026-01-05 16:00:00', 8, -1, '2026-01-10 23:59:59');");
    ShowClosedPeriodList(w, {QStringLiteral("Cancel"), QStringLiteral("1/10/2026")});
    DialogScript script;
    script.ExpectMsgBox(ReopenConfirmTitle, dialogs::Yes)
        .TextIs(ReopenQuestion(QDate(2026, 1, 10), {QDate(2026, 1, 10)}))
        .TextContains(QStringLiteral("Do you really want to reopen the Pay Period\r\nwhich ended 1/10/2026?"))
        .Style(dialogs::YesNo);
    script.ExpectMsgBox(ReopenDoneTitle, dialogs::Ok).TextIs(ReopenDoneText).Style(dialogs::Information);
    ClickRow(w, 1);
    ado::ResultRows rs;
    ASSERT_TRUE(p.VmAdoCn->Run(QStringLiteral("SELECT Posted, PpEnds FROM TimeClock"), {}, 0, &rs));
    EXPECT_EQ(rs.Rows.first().value(0).toInt(), 0);
    // An empty text and a NULL both read as an empty string here, so either one counts as no
    // period.
    EXPECT_EQ(rs.Rows.first().value(1).toString(), QString());
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
    EXPECT_EQ(Captions(w).size(), 4);
}

// A period that shares a week with another closed one is reopened together with it: the question
// names both, and Yes reopens both.
TEST_F(TimeClockRoadTest, ReopenOfAPeriodSharingAWeekAsksAboutBothAndReopensBoth)
{
    // The periods ended on Wednesday 1/7 and Saturday 1/10 divide one week between them. The
    // third, ended 1/17, lies in the following week and is there to show that reopening goes no
    // further than the shared week.
    frmTimeClock& w = Open("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted, PpEnds) VALUES "
                           "(1, 'HoursWorked', '2026-01-05 08:00:00', '2026-01-05 16:00:00', 8, -1, '2026-01-07 23:59:59'),"
                           "(1, 'HoursWorked', '2026-01-09 08:00:00', '2026-01-09 16:00:00', 8, -1, '2026-01-10 23:59:59'),"
                           "(1, 'HoursWorked', '2026-01-12 08:00:00', '2026-01-12 16:00:00', 8, -1, '2026-01-17 23:59:59');");
    ShowClosedPeriodList(w, {QStringLiteral("1/7/2026")});
    DialogScript script;
    script.ExpectMsgBox(ReopenConfirmTitle, dialogs::Yes)
        .TextIs(ReopenQuestion(QDate(2026, 1, 7), {QDate(2026, 1, 10), QDate(2026, 1, 7)}))
        .TextContains(QStringLiteral("The Pay Period which ended 1/10/2026 was closed after it, and shares a week with it"))
        .Style(dialogs::YesNo);
    script.ExpectMsgBox(ReopenDoneTitle, dialogs::Ok).TextIs(ReopenDoneText);
    ClickRow(w, 0);
    EXPECT_EQ(script.Pending(), 0);
    ado::ResultRows rs;
    ASSERT_TRUE(p.VmAdoCn->Run(QStringLiteral("SELECT Posted, PpEnds FROM TimeClock ORDER BY TrxId"), {}, 0, &rs));
    ASSERT_EQ(rs.Rows.size(), 3);
    EXPECT_EQ(rs.Rows[0].value(0).toInt(), 0);
    EXPECT_EQ(rs.Rows[1].value(0).toInt(), 0);
    // The following week's period keeps its end date, so it is still closed.
    EXPECT_EQ(rs.Rows[2].value(1).toString(), QStringLiteral("2026-01-17 23:59:59"));
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
}

// Another clock closes a period into the shared week while the question is open: nothing is
// reopened, and the clerk is told which periods would reopen now.
TEST_F(TimeClockRoadTest, ReopenAfterAnotherClockClosedIntoTheWeekReopensNothingAndSaysSo)
{
    // The second row is still open, with Posted 0 and no period end. At the time of the question,
    // 1/7 is therefore the only closed period in its week.
    frmTimeClock& w = Open("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted, PpEnds) VALUES "
                           "(1, 'HoursWorked', '2026-01-05 08:00:00', '2026-01-05 16:00:00', 8, -1, '2026-01-07 23:59:59'),"
                           "(1, 'HoursWorked', '2026-01-09 08:00:00', '2026-01-09 16:00:00', 8, 0, '');");
    ShowClosedPeriodList(w, {QStringLiteral("1/7/2026")});
    // The other clock closes the period ending 1/10 while the question is on the screen.
    struct ClosingMeanwhile : DialogScript {
        std::function<void()> Act;
        // Lets a test act between the answer to a question and the window's receiving it.
        int MsgBox(const QString& text, int style, const QString& title) override
        {
            // The base class answers first, so the question is compared with the script as it
            // stood before the other clock acted.
            const int answer = DialogScript::MsgBox(text, style, title);
            // The action is taken out of Act before it runs, so it happens once even if the same
            // question is asked again.
            if (title == ReopenConfirmTitle && Act)
                std::exchange(Act, nullptr)();
            return answer;
        }
    } script;
    // A second connection to the same file stands for the other clock. Its update can succeed only
    // if the window holds no lock on the database while it waits for the answer.
    ado::Connection other;
    ASSERT_TRUE(other.Open(p.DbFilePath));
    script.Act = [&] {
        EXPECT_TRUE(other.Execute(QStringLiteral("UPDATE TimeClock SET Posted = -1, PpEnds = '2026-01-10 23:59:59' WHERE Posted = 0")));
    };
    script.ExpectMsgBox(ReopenConfirmTitle, dialogs::Yes).TextIs(ReopenQuestion(QDate(2026, 1, 7), {QDate(2026, 1, 7)}));
    script.ExpectMsgBox(ReopenRefusedTitle, dialogs::Ok)
        .TextIs(ReopenChangedText(QDate(2026, 1, 7), {QDate(2026, 1, 10), QDate(2026, 1, 7)}))
        .Style(dialogs::Exclamation);
    ClickRow(w, 0);
    EXPECT_EQ(script.Pending(), 0);
    // No row may be open. The period the clerk asked for stays closed, and so does the one the
    // other clock closed in the meantime.
    ado::ResultRows rs;
    ASSERT_TRUE(p.VmAdoCn->Run(QStringLiteral("SELECT Posted FROM TimeClock WHERE Posted = 0"), {}, 0, &rs));
    EXPECT_TRUE(rs.Rows.isEmpty());
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
}

// An export a Final Report of the period ending 1/10/2026 left pending in folder `in`.
QString PendingExportIn(const QTemporaryDir& in)
{
    // The name is built by the program's own function, so the search for pending exports
    // recognises the file by its target, its period and its mark.
    const QString pending = PendingExportName(in.filePath(QStringLiteral("tlExport.csv")), QDate(2026, 1, 10),
                                              QStringLiteral("0123456789abcdef"));
    QFile f(pending);
    // The path is returned even if the file could not be written. Callers check that the file
    // exists before they rely on it.
    if (f.open(QIODevice::WriteOnly))
        f.write("lines\r\n");
    return pending;
}

// At start the clock looks where the last pay-period run exported to for an export a stopped
// Final Report left pending, and says what it did with it.
TEST_F(TimeClockRoadTest, StartThrowsAwayAnExportLeftPendingForAPeriodThatIsNotClosedAndSaysSo)
{
    // No time rows are seeded, so the period ending 1/10/2026 cannot be a closed one and its
    // export has no close to belong to.
    frmTimeClock& w = Open();
    QTemporaryDir exports;
    const QString pending = PendingExportIn(exports);
    ASSERT_TRUE(QFileInfo::exists(pending));
    // The folder is saved after the window has opened, so it is the direct call to
    // FinishExportsLeftPending below that finds the file.
    registry::SaveSetting(Program::Product(), QStringLiteral("frmTimeClock"), QStringLiteral("ExportFolder"), exports.path());
    DialogScript script;
    script.ExpectMsgBox(PendingExportsTitle, dialogs::Ok)
        .TextContains(QStringLiteral("An export of the Pay Period which ended 1/10/2026 was left by a Final Report that stopped "
                                     "before the close"))
        .TextContains(QDir::toNativeSeparators(pending));
    w.FinishExportsLeftPending();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_FALSE(QFileInfo::exists(pending));
}

// Where a pending export lies is known beyond the folders this user exported to: a Final Report
// records it with its close before the close commits, where every user of the database finds it; an
// older version noted it in the user's settings. The start finds it either way, says what it did with
// it, and then lets go of the note.
struct NotedPendingCase {
    // One place where a pending export can be noted. Note writes the path there and StillNoted
    // looks for it again, so one test body serves both places.
    const char* Name;
    std::function<void(ado::Connection&, const QString& pending)> Note;
    std::function<bool(ado::Connection&)> StillNoted;
};

class StartFindsNotedPendingTest : public TimeClockRoadTest, public ::testing::WithParamInterface<NotedPendingCase> {};

TEST_P(StartFindsNotedPendingTest, InAnyFolderAndLetsGoOfTheNote)
{
    frmTimeClock& w = Open();
    // An empty folder is recorded as the last export folder, while the file lies in another. The
    // note is then the only way to find it.
    QTemporaryDir last;
    QTemporaryDir exports;
    const QString pending = PendingExportIn(exports);
    ASSERT_TRUE(QFileInfo::exists(pending));
    registry::SaveSetting(Program::Product(), QStringLiteral("frmTimeClock"), QStringLiteral("ExportFolder"), last.path());
    GetParam().Note(*p.VmAdoCn, pending);
    // Proves that the note was written and can be read. Without this, the last check of the test
    // would pass even if there had been no note at all.
    ASSERT_TRUE(GetParam().StillNoted(*p.VmAdoCn));
    DialogScript script;
    script.ExpectMsgBox(PendingExportsTitle, dialogs::Ok).TextContains(QDir::toNativeSeparators(pending));
    w.FinishExportsLeftPending();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_FALSE(QFileInfo::exists(pending));
    EXPECT_FALSE(GetParam().StillNoted(*p.VmAdoCn));
}

INSTANTIATE_TEST_SUITE_P(
    Notes, StartFindsNotedPendingTest,
    ::testing::Values(
        NotedPendingCase{"InTheCloseRecord",
                         [](ado::Connection& cn, const QString& pending) {
                             // The record carries the same mark as the file's name and is flagged
                             // as reopened. The period therefore counts as not closed, and the
                             // export is thrown away and not finished.
                             EXPECT_TRUE(cn.Execute(QStringLiteral("INSERT INTO PpCloses (PpEnds, CloseMark, PendingExport, Reopened) "
                                                                   "VALUES ('2026-01-10 23:59:59', '0123456789abcdef', ?, -1)"),
                                                    {pending}));
                         },
                         [](ado::Connection& cn) {
                             ado::ResultRows rs;
                             // Looks for a non-null PendingExport and not for a missing record, so
                             // the program may let go of the note by clearing the column and
                             // keeping the close.
                             EXPECT_TRUE(cn.Run(QStringLiteral("SELECT 1 FROM PpCloses WHERE PendingExport IS NOT NULL"), {}, 0, &rs));
                             return !rs.Rows.isEmpty();
                         }},
        NotedPendingCase{"InTheSettingsOfAnOlderVersion",
                         [](ado::Connection&, const QString& pending) {
                             // The setting contains a JSON list with one path. Qt writes paths
                             // with forward slashes on every platform, so there is no backslash to
                             // escape.
                             registry::SaveSetting(Program::Product(), QStringLiteral("frmTimeClock"), QStringLiteral("PendingExports"),
                                                   QStringLiteral("[\"%1\"]").arg(pending));
                         },
                         [](ado::Connection&) { return !NotedPendingExportFolders().isEmpty(); }}),
    [](const ::testing::TestParamInfo<NotedPendingCase>& info) { return std::string(info.param.Name); });

// A Final Report of 1/10/2026 stopped just after its close committed: its export waits under its
// pending name, recorded with its close. The clerk reopens the period. That file must never be
// finished afterwards, even when a later close of the same rows matches it value for value: it is
// settled as the reopen commits, while its period is open, and the clerk hears of it then.
TEST_F(TimeClockRoadTest, ReopenSettlesTheExportItsPeriodLeftPendingSoItIsNeverFinishedLater)
{
    frmTimeClock& w = Open("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted, PpEnds) VALUES "
                           "(1, 'HoursWorked', '2026-01-05 08:00:00', '2026-01-05 16:00:00', 8, -1, '2026-01-10 23:59:59');");
    // The period's mark is read before the reopen, to be compared after the same rows are closed
    // again.
    const auto closed = ReadClosedPeriod(*p.VmAdoCn, QDate(2026, 1, 10));
    ASSERT_TRUE(closed);
    QTemporaryDir exports;
    const QString pending = PendingExportName(exports.filePath(QStringLiteral("tlExport.csv")), QDate(2026, 1, 10),
                                              QStringLiteral("0123456789abcdef"));
    {
        QFile f(pending);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("8 hours of 1/10\r\n");
    }
    // Records the export with its close, under the mark used in the file's name. Unlike the record
    // in the test above, this one is not flagged as reopened: the period is closed until the
    // clerk's click.
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("INSERT INTO PpCloses (PpEnds, CloseMark, PendingExport) "
                                                  "VALUES ('2026-01-10 23:59:59', '0123456789abcdef', ?)"),
                                   {pending}));
    ShowClosedPeriodList(w, {QStringLiteral("1/10/2026")});
    DialogScript script;
    script.ExpectMsgBox(ReopenConfirmTitle, dialogs::Yes);
    // The notice about the export is scripted between the question and the closing reminder, since
    // the file is settled as part of the reopen and not at the next start.
    script.ExpectMsgBox(PendingExportsTitle, dialogs::Ok)
        .TextContains(QStringLiteral("An export of the Pay Period which ended 1/10/2026 was left by a Final Report that stopped "
                                     "before the close, or the period was reopened since"))
        .TextContains(QDir::toNativeSeparators(pending));
    script.ExpectMsgBox(ReopenDoneTitle, dialogs::Ok).TextIs(ReopenDoneText);
    ClickRow(w, 0);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_FALSE(QFileInfo::exists(pending));

    // Another clock closes the same rows again as they were: nothing left behind is finished.
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("UPDATE TimeClock SET Posted = -1, PpEnds = '2026-01-10 23:59:59'")));
    // The same rows give the same mark again, so comparing marks could not tell the old export
    // from one that belongs to this new close. That is why the file has to be gone already.
    ASSERT_EQ(ReadClosedPeriod(*p.VmAdoCn, QDate(2026, 1, 10))->Mark, closed->Mark);
    // Points the start at the folder where the export lay, so finding nothing there is a real
    // result and not a search in the wrong place.
    registry::SaveSetting(Program::Product(), QStringLiteral("frmTimeClock"), QStringLiteral("ExportFolder"), exports.path());
    DialogScript none;
    w.FinishExportsLeftPending();
    EXPECT_EQ(none.Pending(), 0);
    // This is the final name a finished export would have been given. Its absence shows that
    // nothing was completed under the second close.
    EXPECT_FALSE(QFileInfo::exists(exports.filePath(QStringLiteral("tlExport.csv"))));
}

TEST_F(TimeClockRoadTest, ReopenThatFailsIsReportedWithoutTheDoneReminder)
{
    // The trigger aborts any update of TimeClock, so the reopen fails after the clerk has said
    // Yes. The insert comes before it in the script and is not affected.
    frmTimeClock& w = Open("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted, PpEnds) VALUES "
                           "(1, 'HoursWorked', '2026-01-05 08:00:00', '2026-01-05 16:00:00', 8, -1, '2026-01-10 23:59:59');"
                           "CREATE TRIGGER NoReopen BEFORE UPDATE ON TimeClock BEGIN SELECT RAISE(ABORT, 'locked'); END;");
    ShowClosedPeriodList(w, {QStringLiteral("1/10/2026")});
    DialogScript script;
    script.ExpectMsgBox(ReopenConfirmTitle, dialogs::Yes);
    // Next: the failed step is passed over.
    script.ExpectChoose(QStringLiteral("Error"), 1).TextContains(QStringLiteral("grdEmployees_ButtonClick"));
    ClickRow(w, 0);
    EXPECT_EQ(script.Pending(), 0);
    ado::ResultRows rs;
    ASSERT_TRUE(p.VmAdoCn->Run(QStringLiteral("SELECT Posted FROM TimeClock"), {}, 0, &rs));
    // Posted is still -1, so the failed reopen changed nothing. The window returns to the clock
    // all the same, and does not stay in the list of periods.
    EXPECT_EQ(rs.Rows.first().value(0).toInt(), -1);
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
}

TEST_F(TimeClockRoadTest, ReopenListCancelChangesNothing)
{
    frmTimeClock& w = Open();
    // A list with Cancel as its only row. Clicking it must lead back to the employees without a
    // question.
    ShowClosedPeriodList(w, {QStringLiteral("Cancel")});
    DialogScript none;
    ClickRow(w, 0);
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
    EXPECT_EQ(Captions(w).size(), 4);
}

}

namespace {

// Pixels of the employee list drawn in a strong blue: the names' text, where it is blue.
int BluePixels(frmTimeClock& w)
{
    // Grabbing the viewport renders the list as it would appear, so the colour is tested where the
    // text is drawn and not only as a property of the grid.
    const QImage shot = w.grdEmployees->View()->viewport()->grab().toImage();
    int blue = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The limits let through pure blue (0, 0, 255) and strongly coloured edges. Pale
            // smoothed edges are left out: a pixel halfway to white, about (128, 128, 255), does
            // not count.
            if (c.blue() > 180 && c.red() < 90 && c.green() < 90)
                ++blue;
        }
    }
    return blue;
}

TEST_F(TimeClockRoadTest, ThePunchedInListNamesItsPeopleInBlue)
{
    frmTimeClock& w = Open("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Posted) VALUES (2, 'HoursWorked', '2026-03-09 07:00:00', 0);");
    // The window is shown and its events handled before the grab, so that the list has its layout
    // and first painting behind it.
    w.show();
    QCoreApplication::processEvents();
    // Taken while all employees are listed. Zero here shows that neither a highlight nor the frame
    // adds blue that could be mistaken for text later.
    EXPECT_EQ(BluePixels(w), 0);
    w.mnuAdminWhosPunchedIn->trigger();
    ASSERT_TRUE(w.mnuAdminWhosPunchedIn->isChecked());
    QCoreApplication::processEvents();
    // Far more than 20 pixels are expected from two captions. The low limit allows for fonts and
    // screen scaling that differ between machines.
    EXPECT_GT(BluePixels(w), 20);
}

// The working list names who is at work now: Bob, punched out from it, leaves it at once, while
// his card stays in front of him.
TEST_F(TimeClockRoadTest, WhoPunchesOutFromTheWorkingListLeavesIt)
{
    // Bob's row is inserted first, yet Ann leads the list below, so the working list is ordered by
    // name and not by punch.
    frmTimeClock& w = Open("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Posted) VALUES "
                           "(2, 'HoursWorked', '2026-03-09 07:00:00', 0), (1, 'HoursWorked', '2026-03-09 07:30:00', 0);");
    w.show();
    w.mnuAdminWhosPunchedIn->trigger();
    ASSERT_EQ(Captions(w), (QStringList{QStringLiteral("Archer, Ann "), QStringLiteral("Baker, Bob J"), QStringLiteral("All Employees")}));
    // The script holds one login, for opening Bob's card. Punching him out must not ask for the
    // password again.
    DialogScript script;
    script.ExpectModal(QStringLiteral("Login"), Answer(QStringLiteral("bob1")));
    Select(w, 2);
    ASSERT_EQ(w.SelectedEmployeeId(), std::optional<qint64>(2));
    // Bob came at 7:00 and leaves at 12:00, five hours. This closes his only open row, and with it
    // his reason to be on the working list.
    PunchAt(w, QDateTime(QDate(2026, 3, 9), QTime(12, 0)));

    EXPECT_EQ(Stored(2), QStringList{QStringLiteral("2026-03-09 07:00:00|2026-03-09 12:00:00|5.00")});
    EXPECT_TRUE(w.mnuAdminWhosPunchedIn->isChecked());
    EXPECT_EQ(w.grdEmployees->Caption(), PunchedInCaption);
    EXPECT_EQ(Captions(w), (QStringList{QStringLiteral("Archer, Ann "), QStringLiteral("All Employees")}));
    // The list was rebuilt without Bob's row, but his card and the selection remain. The selection
    // is kept by employee and does not depend on a row of the list.
    EXPECT_EQ(w.grdTimeCard->Caption(), QStringLiteral("Baker, Bob J"));
    EXPECT_EQ(w.SelectedEmployeeId(), std::optional<qint64>(2));
}

} // namespace
