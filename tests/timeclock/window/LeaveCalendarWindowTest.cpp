/*
 * Tests booking leave and breaks on the year calendar of the employee view, by real mouse clicks
 * on the buttons and days. The fixture starts the clock on a seeded database, opens the employee
 * view, selects Mary and presses the button of a kind, which puts the calendar in place of the
 * table. A click on a day then changes three things that must agree: the TimeClock rows, the
 * balance in Employees, and what the window shows in its boxes and day colours. The tests
 * therefore read the database and the widgets separately. All dates and sums rest on the seeded
 * rows and the fixed day given with them.
 */
#include "MainWindowTest.h"

#include "platform/ado/Connection.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/PaneHost.h"
#include "platform/widgets/ThreeDColors.h"
#include "platform/widgets/YearCalendar.h"
#include "timeclock/employees/LeaveBooking.h"
#include "timeclock/window/LeaveCalendar.h"
#include "timeclock/window/panEmpAdmin.h"

#include <QAction>
#include <QStyle>
#include <QStyleOptionButton>
#include <QCoreApplication>
#include <QImage>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Mary has two vacation entries on 13 March 2026; Al is away on 20 March. Today is 9 March 2026.
const QString Leave = QStringLiteral(
    "INSERT INTO Employees (EmployeeId, LastName, FirstName, MI, Wage, VacationHrsAvailable, SickHrsAvailable,"
    " HrsPerDay, EmpPwd) VALUES"
    " (1, 'Smith', 'Mary', 'J', 12.5, 40, 12.5, 8, ''),"
    " (2, 'Adams', 'Al', '', 10, 20, 0, 8, '');"
    "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) VALUES"
    " (2, 'VacationHrs', '2026-03-20 00:00:01', '2026-03-20 08:00:00', 8, 0),"
    " (1, 'VacationHrs', '2026-03-13 00:00:01', '2026-03-13 08:00:00', 8, 0),"
    " (1, 'VacationHrs', '2026-03-13 00:00:01', '2026-03-13 04:00:00', 4, 0);");

// The first colour marks vacation days of the employee shown, the second days on which only
// someone else is away. A day that is both takes the first.
const QColor VacationBack(139, 0, 0);
const QColor OthersBack(232, 227, 169);

// Buttons and boxes are addressed by index. Buttons 1, 2, 5 and 6 open vacation, sick days,
// holidays and breaks, 3 and 4 step a year back and forward, and 0 closes the editor. Boxes 0 and
// 1 hold the vacation and sick balances, 2 the hours per day and 3 the break hours.
class LeaveCalendarWindowTest : public MainWindowTest {
protected:
    // The employee view open on Mary, and the calendar of a button opened.
    frmTimeClock& OpenCalendar(int button, const QString& extraSql = {})
    {
        frmTimeClock& w = OpenOnMary(extraSql);
        DialogScript quiet;
        ClickButton(w, button);
        return w;
    }

    // The extra SQL comes after the seeded rows, so it can change them or add triggers on their
    // tables. Without an administrator password the menu entry leads straight to the employee
    // view.
    frmTimeClock& OpenOnMary(const QString& extraSql = {})
    {
        frmTimeClock& w = Start(NoAdminPassword + Leave + extraSql);
        DialogScript quiet;
        w.mnuAdminEmployee->trigger();
        ShowEmployee(w, 1);
        return w;
    }

    // Looks the row up by its id, so no test depends on the order of the table. Making a cell of
    // that row current is what moves the panel to the employee. An id that is not in the table
    // selects nothing and fails the assertion, which ends this helper but not the calling test.
    static void ShowEmployee(frmTimeClock& w, qint64 EmployeeId)
    {
        for (int row = 0; row < w.Adodc1.rowCount(); ++row) {
            if (w.Adodc1.Value(row, QStringLiteral("EmployeeId")).toLongLong() == EmployeeId)
                w.grdTimeCard->View()->setCurrentIndex(w.Adodc1.index(row, w.Adodc1.ColumnIndex(QStringLiteral("FirstName"))));
        }
        ASSERT_EQ(w.panEmpAdmin->AdminEmployeeId, QString::number(EmployeeId));
    }

    static void ClickButton(frmTimeClock& w, int index) { QTest::mouseClick(w.cmdEmpAdmin[index], Qt::LeftButton); }

    // The centre of the day in viewport coordinates, which is why the mouse events go to the
    // viewport and not to the calendar itself.
    static QPoint At(frmTimeClock& w, const QDate& day) { return w.Calendar->DayRect(day).center(); }
    static void ClickDay(frmTimeClock& w, const QDate& day, Qt::MouseButton button = Qt::LeftButton,
                         Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(w.Calendar->viewport(), button, mods, At(w, day));
    }

    // An invalid colour means that the day has none of its own. The year of the date is dropped:
    // after a step to 2027, asking for 12 March 2026 answers for 12 March 2027.
    static QColor Back(frmTimeClock& w, const QDate& day) { return w.Calendar->DayBackColor(day.month(), day.day()); }
    static QString Box(frmTimeClock& w, int index) { return w.panEmpAdmin->txtEmpAdmin[index]->text(); }

    // Reads the stored balance, while Box reads what the panel shows; the tests compare both
    // because either could change without the other.
    double Balance(const QString& column, qint64 id = 1)
    {
        return Query(QStringLiteral("SELECT %1 FROM Employees WHERE EmployeeId = %2").arg(column).arg(id)).toDouble();
    }
    // Mary's entries of a kind as "TimeIn|TimeOut|Hours".
    QStringList Entries(const QString& kind)
    {
        // The hours are printed with two decimals, so 8 reads "8.00" whatever its stored type.
        // Ordering by TrxId puts the newest entry last, which is what the tests take with last().
        ado::ResultRows rows;
        EXPECT_TRUE(p.VmAdoCn->Run(QStringLiteral("SELECT TimeIn, TimeOut, printf('%.2f', Hours) FROM TimeClock "
                                                  "WHERE EmployeeId = 1 AND SessionType = ? ORDER BY TrxId"),
                                   {kind}, 0, &rows));
        QStringList out;
        for (const QVariantList& r : rows.Rows)
            out << r.value(0).toString() + QLatin1Char('|') + r.value(1).toString() + QLatin1Char('|') + r.value(2).toString();
        return out;
    }

    // One day for each starting state: nobody away, two entries of Mary's own, and only Al away.
    const QDate free{2026, 3, 12};
    const QDate twoEntries{2026, 3, 13};
    const QDate alAway{2026, 3, 20};
};

TEST_F(LeaveCalendarWindowTest, TheVacationButtonPutsTheCalendarInPlaceOfTheTableWithItsLegend)
{
    frmTimeClock& w = OpenCalendar(1);
    // Pane 4 holds either the table or the calendar, so the control found there tells which of the
    // two is open.
    EXPECT_EQ(w.SSSplitter1->PaneControl(4), w.Calendar);
    EXPECT_TRUE(w.Calendar->isVisible());
    EXPECT_FALSE(w.grdTimeCard->isVisible());
    EXPECT_EQ(w.cmdEmpAdmin[1]->text(), QStringLiteral("Close Calendar"));
    EXPECT_TRUE(w.cmdEmpAdmin[3]->isVisible());
    EXPECT_TRUE(w.cmdEmpAdmin[4]->isVisible());
    EXPECT_TRUE(w.panEmpAdmin->CalendarLedgen->isVisible());
    EXPECT_EQ(w.panEmpAdmin->lblEmpAdmin[6]->text(), QStringLiteral("Mary's Vacation Days"));
    EXPECT_TRUE(w.panEmpAdmin->lblEmpAdmin[8]->isVisible());
    // The span begins with the month of the seeded today, not with January, although the caption
    // list still starts with JAN.
    EXPECT_EQ(w.Calendar->SpanStart(), QDate(2026, 3, 1));
    EXPECT_EQ(w.Calendar->MonthCaptions().first(), QStringLiteral("JAN"));
    EXPECT_EQ(w.Calendar->BackColor(), QColor(Qt::white));
    EXPECT_EQ(Back(w, twoEntries), VacationBack);
    EXPECT_EQ(Back(w, alAway), OthersBack);
    EXPECT_FALSE(Back(w, free).isValid());
}

TEST_F(LeaveCalendarWindowTest, OpeningAnotherKindSwitchesTheCalendarAndClosingPutsTheTableBack)
{
    frmTimeClock& w = OpenCalendar(1);
    // Another kind's button, pressed while the calendar is open, switches the kind without
    // closing. Both captions have to change, and the vacation colours must go because breaks are
    // now shown.
    ClickButton(w, 6);
    EXPECT_EQ(w.cmdEmpAdmin[1]->text(), QStringLiteral("Schedule Vacation Days"));
    EXPECT_EQ(w.cmdEmpAdmin[6]->text(), QStringLiteral("Close Calendar"));
    EXPECT_EQ(w.LeaveCalendar->CalendarSessionType, BreakKind);
    EXPECT_EQ(w.panEmpAdmin->lblEmpAdmin[6]->text(), QStringLiteral("Mary's LunchBreaks"));
    EXPECT_FALSE(w.panEmpAdmin->lblEmpAdmin[8]->isVisible());
    EXPECT_FALSE(Back(w, twoEntries).isValid());

    // Pressing the button of the kind that is open closes the calendar.
    ClickButton(w, 6);
    EXPECT_EQ(w.SSSplitter1->PaneControl(4), w.grdTimeCard);
    EXPECT_TRUE(w.grdTimeCard->isVisible());
    EXPECT_FALSE(w.Calendar->isVisible());
    EXPECT_FALSE(w.panEmpAdmin->CalendarLedgen->isVisible());
    EXPECT_FALSE(w.cmdEmpAdmin[3]->isVisible());
    EXPECT_EQ(w.cmdEmpAdmin[6]->text(), QStringLiteral("Lunch/Break"));
}

TEST_F(LeaveCalendarWindowTest, BookingAVacationDayTakesTheHoursPerDayFromTheStoredBalanceAtTheClick)
{
    frmTimeClock& w = OpenCalendar(1);
    DialogScript script;
    ClickDay(w, free);
    // The entry starts one second after midnight and ends at the hours per day, yet its hours are
    // stored as the full 8.00. The balance goes from 40 to 32.
    EXPECT_EQ(Entries(VacationKind).last(), QStringLiteral("2026-03-12 00:00:01|2026-03-12 08:00:00|8.00"));
    EXPECT_EQ(Balance(QStringLiteral("VacationHrsAvailable")), 32);
    EXPECT_EQ(Box(w, 0), QStringLiteral("32"));
    EXPECT_EQ(Back(w, free), VacationBack);
    EXPECT_EQ(w.Calendar->DayForeColor(3, 12), QColor(Qt::white));

    // Another clock changes the balance meanwhile: closing the editor writes nothing more for it.
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("UPDATE Employees SET VacationHrsAvailable = 10 WHERE EmployeeId = 1")));
    // If closing wrote the box back, the stored 10 would become 32 again and the other clock's
    // change would be lost.
    ClickButton(w, 0);
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
    EXPECT_EQ(w.SSSplitter1->PaneControl(4), w.grdTimeCard);
    EXPECT_FALSE(w.Calendar->isVisible());
    EXPECT_EQ(Balance(QStringLiteral("VacationHrsAvailable")), 10);
}

TEST_F(LeaveCalendarWindowTest, WhatWasTypedIntoTheBalanceBoxIsWhatTheBookingStartsFrom)
{
    frmTimeClock& w = OpenCalendar(1);
    // The stored balance is still 40, so the result tells which was used: 100 - 8 gives 92, while
    // starting from the stored value would give 32.
    w.panEmpAdmin->txtEmpAdmin[0]->setText(QStringLiteral("100"));
    DialogScript script;
    ClickDay(w, free);
    EXPECT_EQ(Balance(QStringLiteral("VacationHrsAvailable")), 92);
    EXPECT_EQ(Box(w, 0), QStringLiteral("92"));
}

TEST_F(LeaveCalendarWindowTest, RemovingADayGivesBackTheHoursOfBothItsEntries)
{
    frmTimeClock& w = OpenCalendar(1);
    DialogScript script;
    // One click removes both entries and returns the hours they hold, 8 + 4, so 40 becomes 52.
    // Returning the hours per day for each entry would give 56.
    ClickDay(w, twoEntries);
    EXPECT_TRUE(Entries(VacationKind).isEmpty());
    EXPECT_EQ(Balance(QStringLiteral("VacationHrsAvailable")), 52);
    EXPECT_EQ(Box(w, 0), QStringLiteral("52"));
    EXPECT_FALSE(Back(w, twoEntries).isValid());
}

TEST_F(LeaveCalendarWindowTest, ADayAnotherEmployeeIsAwayListsWhoFirstThenBooksOnTheSecondClick)
{
    frmTimeClock& w = OpenCalendar(1);
    DialogScript script;
    QLabel* away = w.panEmpAdmin->lblEmpsOnVacation;
    // Press and release are sent apart because the list of names shows only while the button is
    // held down.
    QTest::mousePress(w.Calendar->viewport(), Qt::LeftButton, {}, At(w, alAway));
    EXPECT_TRUE(away->isVisible());
    EXPECT_EQ(away->text(), QStringLiteral("(1)EmployessOnVacation AlAdams"));
    // The first click only informs: Mary still has just her two seeded entries.
    EXPECT_EQ(Entries(VacationKind).size(), 2);
    QTest::mouseRelease(w.Calendar->viewport(), Qt::LeftButton, {}, At(w, alAway));
    EXPECT_FALSE(away->isVisible());
    EXPECT_EQ(away->text(), QStringLiteral("To add a sick or vacation day, click on that day."));
    EXPECT_EQ(Back(w, alAway), OthersBack);

    QTest::mousePress(w.Calendar->viewport(), Qt::LeftButton, {}, At(w, alAway));
    // Mary is already counted while the second press is held, so the list now has two names.
    EXPECT_EQ(away->text(), QStringLiteral("(2)EmployessOnVacation AlAdams\r\nMaryJ.Smith"));
    QTest::mouseRelease(w.Calendar->viewport(), Qt::LeftButton, {}, At(w, alAway));
    EXPECT_EQ(Entries(VacationKind).last(), QStringLiteral("2026-03-20 00:00:01|2026-03-20 08:00:00|8.00"));
    EXPECT_EQ(Back(w, alAway), VacationBack);
    EXPECT_EQ(Balance(QStringLiteral("VacationHrsAvailable")), 32);

    // A third click takes the day off again: 32 + 8 gives 40. The colour falls back to the one for
    // others, since Al's entry stays, and his own balance of 20 is never touched.
    QTest::mouseClick(w.Calendar->viewport(), Qt::LeftButton, {}, At(w, alAway));
    EXPECT_EQ(Back(w, alAway), OthersBack);
    EXPECT_EQ(Balance(QStringLiteral("VacationHrsAvailable")), 40);
    EXPECT_EQ(Balance(QStringLiteral("VacationHrsAvailable"), 2), 20);
}

TEST_F(LeaveCalendarWindowTest, ARightClickOrShiftAloneDoesNothingButShiftWithCtrlBooks)
{
    frmTimeClock& w = OpenCalendar(1);
    DialogScript script;
    ClickDay(w, free, Qt::RightButton);
    ClickDay(w, free, Qt::LeftButton, Qt::ShiftModifier);
    // A click that counted here would remove both of Mary's entries, so the unchanged size of 2
    // and balance of 40 cover this day too.
    ClickDay(w, twoEntries, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(Entries(VacationKind).size(), 2);
    EXPECT_EQ(Balance(QStringLiteral("VacationHrsAvailable")), 40);
    EXPECT_FALSE(Back(w, free).isValid());
    ClickDay(w, free, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(Entries(VacationKind).size(), 3);
}

TEST_F(LeaveCalendarWindowTest, ABreakOfOneAndAQuarterHoursIsStoredBackwardsAndLeavesTheBalancesAlone)
{
    frmTimeClock& w = OpenOnMary();
    DialogScript script;
    // Set before the button is pressed, because opening the break calendar is what stores the box
    // as the default.
    w.panEmpAdmin->txtEmpAdmin[3]->setText(QStringLiteral("1.25"));
    ClickButton(w, 6);
    EXPECT_EQ(Stored(QStringLiteral("frmTimeClock"), QStringLiteral("DfltBrkHrs")), std::optional<QString>(QStringLiteral("1.25")));
    ClickDay(w, free);
    // An hour and a quarter becomes 01:15:00 as the time in, later than the time out, and the
    // hours are negative. Code that adds up a day's hours thus takes the break off.
    EXPECT_EQ(Entries(BreakKind), QStringList{QStringLiteral("2026-03-12 01:15:00|2026-03-12 00:00:01|-1.25")});
    EXPECT_EQ(Back(w, free), QColor(150, 150, 200));
    EXPECT_EQ(Balance(QStringLiteral("VacationHrsAvailable")), 40);
    EXPECT_EQ(Balance(QStringLiteral("SickHrsAvailable")), 12.5);
    ClickDay(w, free);
    EXPECT_TRUE(Entries(BreakKind).isEmpty());
    EXPECT_FALSE(Back(w, free).isValid());
}

TEST_F(LeaveCalendarWindowTest, ABlankBreakBoxBecomesZeroAndABreakOfZeroIsRefusedWithAMessage)
{
    frmTimeClock& w = OpenOnMary();
    DialogScript script;
    w.panEmpAdmin->txtEmpAdmin[3]->setText(QStringLiteral(" "));
    // Opening the calendar accepts the blank box and turns it into 0; the refusal comes only with
    // the click on a day.
    ClickButton(w, 6);
    EXPECT_EQ(Box(w, 3), QStringLiteral("0"));
    EXPECT_EQ(Stored(QStringLiteral("frmTimeClock"), QStringLiteral("DfltBrkHrs")), std::optional<QString>(QStringLiteral("0")));
    script.ExpectMsgBox(LeaveRefusalTitle, dialogs::Ok).TextIs(LeaveRefusalText(LeaveOutcome::NoBreakHours));
    ClickDay(w, free);
    EXPECT_TRUE(Entries(BreakKind).isEmpty());
    EXPECT_FALSE(Back(w, free).isValid());
}

TEST_F(LeaveCalendarWindowTest, AHolidayLeavesTheBalancesAloneAndSickDaysTakeFromTheSickBox)
{
    frmTimeClock& w = OpenCalendar(5);
    DialogScript script;
    // With the hours per day left empty, the booking fills the box with 8 and uses that.
    w.panEmpAdmin->txtEmpAdmin[2]->clear();
    ClickDay(w, free);
    EXPECT_EQ(Box(w, 2), QStringLiteral("8"));
    EXPECT_EQ(Entries(HolidayKind), QStringList{QStringLiteral("2026-03-12 00:00:01|2026-03-12 08:00:00|8.00")});
    EXPECT_EQ(Back(w, free), QColor(255, 120, 0));
    EXPECT_EQ(Balance(QStringLiteral("VacationHrsAvailable")), 40);
    EXPECT_EQ(Balance(QStringLiteral("SickHrsAvailable")), 12.5);

    ClickButton(w, 2);
    EXPECT_EQ(w.panEmpAdmin->lblEmpAdmin[6]->text(), QStringLiteral("Mary's Sick Days"));
    // The day already holds a holiday, which does not stop a sick day from being booked on it. The
    // sick balance goes from 12.5 to 4.5.
    ClickDay(w, free);
    EXPECT_EQ(Balance(QStringLiteral("SickHrsAvailable")), 4.5);
    EXPECT_EQ(Box(w, 1), QStringLiteral("4.5"));
    EXPECT_EQ(Back(w, free), QColor(100, 160, 0));
}

TEST_F(LeaveCalendarWindowTest, AFailureInsideTheBookingLeavesRowAndBalanceAndTheDayAsTheyWere)
{
    // The trigger aborts only an update that really changes the vacation balance, so the view can
    // still open and save other fields. The booking fails at its balance step, and the new row
    // must not remain without it.
    frmTimeClock& w = OpenCalendar(1,
                                   QStringLiteral("CREATE TRIGGER HoldBalance BEFORE UPDATE OF VacationHrsAvailable ON "
                                                  "Employees WHEN new.VacationHrsAvailable <> old.VacationHrsAvailable "
                                                  "BEGIN SELECT RAISE(ABORT, 'held'); END;"));
    DialogScript script;
    script.ExpectChoose(QStringLiteral("Error"), 1).TextContains(QStringLiteral("held"));
    ClickDay(w, free);
    // Row, stored balance, box and colour are checked one by one, since a failure halfway could
    // leave them disagreeing.
    EXPECT_EQ(Entries(VacationKind).size(), 2);
    EXPECT_EQ(Balance(QStringLiteral("VacationHrsAvailable")), 40);
    EXPECT_EQ(Box(w, 0), QStringLiteral("40"));
    EXPECT_FALSE(Back(w, free).isValid());
}

TEST_F(LeaveCalendarWindowTest, TheYearStepsKeepTheBookedColours)
{
    frmTimeClock& w = OpenCalendar(1);
    DialogScript script;
    ClickDay(w, free);
    ClickButton(w, 4);
    EXPECT_EQ(w.Calendar->SpanStart(), QDate(2027, 3, 1));
    // This asks about 12 March 2027, where nothing is booked.
    EXPECT_FALSE(Back(w, free).isValid());
    EXPECT_EQ(w.cmdEmpAdmin[1]->text(), QStringLiteral("Close Calendar"));
    ClickButton(w, 3);
    EXPECT_EQ(w.Calendar->SpanStart(), QDate(2026, 3, 1));
    // Stepping back must bring back the day booked in this session as well as the seeded ones.
    EXPECT_EQ(Back(w, free), VacationBack);
    EXPECT_EQ(Back(w, twoEntries), VacationBack);
    EXPECT_EQ(Back(w, alAway), OthersBack);
}

TEST_F(LeaveCalendarWindowTest, WithNoEmployeeShownAClickBooksNothingAndSaysWhy)
{
    frmTimeClock& w = OpenCalendar(1);
    DialogScript script;
    // Leaves the calendar open while no employee is shown any more, the state in which a click has
    // nobody to book for.
    w.panEmpAdmin->ShowAddNewRow();
    script.ExpectMsgBox(LeaveRefusalTitle, dialogs::Ok).TextIs(LeaveRefusalText(LeaveOutcome::NoEmployee));
    ClickDay(w, free);
    // Counts the entries of all employees, two of Mary's and one of Al's, because a row stored
    // under a wrong or empty id would not show in Entries.
    EXPECT_EQ(Query(QStringLiteral("SELECT COUNT(*) FROM TimeClock WHERE SessionType = 'VacationHrs'")).toInt(), 3);
    EXPECT_FALSE(Back(w, free).isValid());
}

TEST_F(LeaveCalendarWindowTest, TheCalendarButtonsWaitForAnEmployeeButAnOpenCalendarCanStillBeClosed)
{
    frmTimeClock& w = OpenOnMary();
    w.panEmpAdmin->ShowAddNewRow();
    for (const int button : {1, 2, 5, 6}) {
        EXPECT_FALSE(w.cmdEmpAdmin[button]->isEnabled()) << button;
        // Clicking anyway shows that the disabled button really opens nothing.
        ClickButton(w, button);
        EXPECT_FALSE(w.Calendar->isVisible()) << button;
    }
    ShowEmployee(w, 2);
    for (const int button : {1, 2, 5, 6})
        EXPECT_TRUE(w.cmdEmpAdmin[button]->isEnabled()) << button;
    {
        DialogScript quiet;
        ClickButton(w, 2);
    }
    ASSERT_TRUE(w.Calendar->isVisible());
    w.panEmpAdmin->ShowAddNewRow();
    // Only the button of the open kind stays usable, because it is the way to close the calendar.
    // Once the calendar is closed, it is disabled like the others.
    EXPECT_TRUE(w.cmdEmpAdmin[2]->isEnabled());
    EXPECT_FALSE(w.cmdEmpAdmin[1]->isEnabled());
    ClickButton(w, 2);
    EXPECT_FALSE(w.Calendar->isVisible());
    EXPECT_FALSE(w.cmdEmpAdmin[2]->isEnabled());
}

TEST_F(LeaveCalendarWindowTest, AnEmployeeDeletedMeanwhileIsNotBookedAndTheAdministratorIsTold)
{
    frmTimeClock& w = OpenCalendar(1);
    DialogScript script;
    // The panel still shows Mary after the row is gone, so the booking itself has to notice that
    // she no longer exists.
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("DELETE FROM Employees WHERE EmployeeId = 1")));
    script.ExpectMsgBox(LeaveRefusalTitle, dialogs::Ok).TextIs(LeaveRefusalText(LeaveOutcome::EmployeeGone));
    ClickDay(w, free);
    // Looks for the day under any employee, so an entry left behind for the deleted id would be
    // found.
    EXPECT_EQ(Query(QStringLiteral("SELECT COUNT(*) FROM TimeClock WHERE TimeIn LIKE '2026-03-12%'")).toInt(), 0);
    EXPECT_FALSE(Back(w, free).isValid());
}

// Draws the open vacation calendar: the booked days show in their colours on the window itself.
// With TL_SCREENSHOT set to a file name the picture is written there, for the documentation.
TEST_F(LeaveCalendarWindowTest, TheOpenCalendarShowsTheBookedDaysInTheirColours)
{
    // The size has to be stored before OpenCalendar starts the clock.
    Setting(QStringLiteral("frmTimeClock"), QStringLiteral("Width"), QStringLiteral("13500"));
    Setting(QStringLiteral("frmTimeClock"), QStringLiteral("Height"), QStringLiteral("8400"));
    frmTimeClock& w = OpenCalendar(1);
    DialogScript script;
    ClickDay(w, free);
    QCoreApplication::processEvents();

    const QImage shot = w.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // Reads a pixel just inside the day's top left corner, away from the centre. The point is
    // mapped from the viewport to the window and multiplied by the pixel ratio, because the
    // picture is in device pixels: at a ratio of 2, point (10, 20) is read at (20, 40).
    auto pixelOf = [&](const QDate& day) {
        const QPoint corner = w.Calendar->DayRect(day).topLeft() + QPoint(3, 3);
        return QColor(shot.pixel(w.Calendar->viewport()->mapTo(&w, corner) * shot.devicePixelRatio()));
    };
    EXPECT_EQ(pixelOf(free), VacationBack);
    EXPECT_EQ(pixelOf(alAway), OthersBack);
    // A day without an entry, showing that the colours stay within the booked days.
    EXPECT_EQ(pixelOf(QDate(2026, 3, 11)), QColor(Qt::white));

    const QString target = qEnvironmentVariable("TL_SCREENSHOT");
    if (!target.isEmpty()) {
        EXPECT_TRUE(shot.save(target, "PNG")) << target.toStdString();
    }
}

} // namespace

namespace {

TEST_F(LeaveCalendarWindowTest, EveryCalendarButtonShowsCloseCalendarWhole)
{
    for (int button : {1, 2, 5, 6}) {
        frmTimeClock& w = OpenCalendar(button);
        w.show();
        QPushButton* b = w.cmdEmpAdmin[button];
        ASSERT_EQ(b->text(), QStringLiteral("Close Calendar"));
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        // Asks the style for the whole button size, frame and margins included, since the text
        // width alone would pass even where the caption is cut.
        const QSize needed = b->style()->sizeFromContents(QStyle::CT_PushButton, &option,
                                                          QFontMetrics(b->font()).size(Qt::TextShowMnemonic, option.text), b);
        EXPECT_LE(needed.width(), b->width()) << "button " << button;
        // Taken while the long caption is up, when the font may have been made smaller to fit; it
        // must not be larger than the font after closing.
        const QFont shrunk = b->font();
        ClickButton(w, button);
        // Its own caption has the panel's font back.
        EXPECT_NE(b->text(), QStringLiteral("Close Calendar"));
        EXPECT_GE(b->font().pointSizeF(), shrunk.pointSizeF());
        // Button 3 keeps its caption throughout, so its font is the one to return to. A font left
        // shrunk would fail here.
        EXPECT_EQ(b->font(), w.cmdEmpAdmin[3]->font()) << "button " << button;
    }
}

TEST_F(LeaveCalendarWindowTest, WhoIsAwayStaysInsideThePanel)
{
    // The long first name makes the list wider than an ordinary one, so it has to wrap to stay in
    // the panel.
    frmTimeClock& w = OpenCalendar(1, QStringLiteral("UPDATE Employees SET FirstName = 'Alexandrina-Theodora' WHERE EmployeeId = 2;"));
    w.show();
    DialogScript script;
    QLabel* away = w.panEmpAdmin->lblEmpsOnVacation;
    QTest::mousePress(w.Calendar->viewport(), Qt::LeftButton, {}, At(w, alAway));
    ASSERT_TRUE(away->isVisible());
    EXPECT_TRUE(away->text().contains(QStringLiteral("Alexandrina-Theodora")));
    EXPECT_LE(away->geometry().right(), away->parentWidget()->width());
    // At its present width the label must be tall enough for the wrapped text, or the last line
    // would be cut off.
    EXPECT_GE(away->height(), away->heightForWidth(away->width()));
    QTest::mouseRelease(w.Calendar->viewport(), Qt::LeftButton, {}, At(w, alAway));
}

} // namespace
