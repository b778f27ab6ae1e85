/*
 * Drives the employee administration view of the main window through menu, key and mouse events,
 * then checks the widgets and the database rows behind them. A test seeds a database, opens the
 * view and makes a table cell current, which also chooses the employee the editor beside the table
 * shows. Edits stay pending in the table row or the editor's boxes until the row or the view is
 * left, so most tests edit, move to another row and then query. A dialog's answer has to be queued
 * on a DialogScript before the action that raises it.
 */
#include "MainWindowTest.h"

#include "platform/ado/Connection.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/PaneHost.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/Twips.h"
#include "timeclock/employees/EmployeeAdmin.h"
#include "timeclock/clock/CardEditing.h"
#include "timeclock/clock/EmployeeList.h"
#include "timeclock/window/PwPanel.h"
#include "timeclock/window/frmLogin.h"
#include "timeclock/window/panEmpAdmin.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QHelpEvent>
#include <QToolTip>
#include <QWindow>
#include <QApplication>
#include <QTableView>
#include <QTest>

#include <ostream>
#include <utility>

namespace {

// Mary has worked sessions, one of them posted; Al is a new employee whose editor values were
// never set. The table lists Adams before Smith.
const QString Staff = QStringLiteral(
    "INSERT INTO Employees (EmployeeId, LastName, FirstName, MI, Wage, DateHired, VacationHrsAvailable,"
    " SickHrsAvailable, HrsPerDay, EmpPwd) VALUES"
    " (1, 'Smith', 'Mary', 'J', 12.5, '2001-03-15 00:00:00', 40, 12.5, 8, ''),"
    " (2, 'Adams', 'Al', '', 10, NULL, NULL, NULL, NULL, NULL);"
    "INSERT INTO TimeClock (TrxId, EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted, PpEnds) VALUES"
    " (1, 1, 'HoursWorked', '2026-03-02 08:00:00', '2026-03-02 16:00:00', 8, -1, '3/7/2026 11:59:59 PM'),"
    " (2, 1, 'HoursWorked', '2026-03-09 08:00:00', NULL, NULL, 0, ''),"
    " (3, 2, 'HoursWorked', '2026-03-09 07:00:00', NULL, NULL, 0, '');");

// Gives the administrator a password, so the admin menu entries ask for a login first. The blanks
// around the hint are deliberate: the password panel is expected to show and store it without
// them. As an UPDATE it needs the Passwords row to exist already.
const QString AdminPassword = QStringLiteral("UPDATE Passwords SET PasWrd = 'Dorad', Hint = '  the bird ';");

// Fixture for the tests of this view. Its helpers find rows by employee key, because the table is
// ordered by last name and a row's number shifts when employees are added, renamed or deleted.
class EmployeeAdminWindowTest : public MainWindowTest {
protected:
    // Starts the window on the given SQL and enters the view through its menu entry. The default
    // SQL leaves no administrator password, so no login stands in the way. A test that passes its
    // own SQL has to include NoAdminPassword as well, or queue a login itself.
    frmTimeClock& OpenView(const QString& sql = NoAdminPassword + Staff)
    {
        frmTimeClock& w = Start(sql);
        // Ends with this function, so the test can create its own script afterwards.
        DialogScript quiet;
        w.mnuAdminEmployee->trigger();
        // EXPECT rather than ASSERT, because a googletest ASSERT returns without a value and this
        // function has to return the window.
        EXPECT_EQ(w.ScreenMode, QStringLiteral("AdminEmployees"));
        return w;
    }

    // The grid that shows the time card in the clock view shows the employee table here, so both
    // views share this one table widget.
    static QTableView* View(frmTimeClock& w) { return w.grdTimeCard->View(); }

    // Searches the rows for the employee's key. With Staff loaded, employee 2 (Adams) is row 0 and
    // employee 1 (Smith) row 1. The answer is -1 when no row has the key, which the delete tests
    // use to see that a row is gone.
    static int RowOf(frmTimeClock& w, qint64 EmployeeId)
    {
        for (int row = 0; row < w.Adodc1.rowCount(); ++row) {
            if (w.Adodc1.Value(row, QStringLiteral("EmployeeId")).toLongLong() == EmployeeId)
                return row;
        }
        return -1;
    }

    // Looks the row up at the time of the call. Ask again after rows were added, deleted or saved
    // instead of keeping an index, as the employee may by then stand in another row.
    static QModelIndex Cell(frmTimeClock& w, qint64 EmployeeId, const QString& column)
    {
        return w.Adodc1.index(RowOf(w, EmployeeId), w.Adodc1.ColumnIndex(column));
    }

    // Changing the current cell is what leaves a row: the pending row is saved and the editor's
    // boxes are stored. The move can be refused, so a test that expects a refusal checks the
    // current row afterwards.
    static void Go(frmTimeClock& w, const QModelIndex& cell) { View(w)->setCurrentIndex(cell); }

    // Types into a cell as a person does: the cell opened, the text typed, Tab to accept it.
    static void TypeInto(frmTimeClock& w, const QModelIndex& cell, const QString& text)
    {
        // Moving first lets the row being left finish its saving before an editor opens in the new
        // one.
        Go(w, cell);
        View(w)->edit(cell);
        // For a cell being edited, indexWidget gives back the editor that edit() has just opened.
        QWidget* editor = View(w)->indexWidget(cell);
        // A failed ASSERT returns from this helper but not from the calling test, which runs on
        // with nothing typed.
        ASSERT_NE(editor, nullptr);
        // Text cells open a line, number cells a spin box.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->selectAll();
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor))
            spin->selectAll();
        // The old text is selected at this point, so the first key replaces it. Keys go in one by
        // one and the editor can refuse some of them: "15.1234x" ends as 15.1234.
        QTest::keyClicks(editor, text);
        // Tab hands the text to the table's row but does not save it: the database keeps its old
        // value until the row is left.
        QTest::keyClick(editor, Qt::Key_Tab);
    }

    // Reads the stored value straight from the database, past the table and its pending edits. A
    // NULL column comes back as a null QVariant, which lets a test tell "never set" from zero or
    // an empty text.
    QVariant Employee(const QString& column, qint64 EmployeeId)
    {
        return Query(QStringLiteral("SELECT %1 FROM Employees WHERE EmployeeId = %2").arg(column).arg(EmployeeId));
    }
    // Takes the table name with an optional condition after it, such as "Employees WHERE Wage =
    // 12".
    int Count(const QString& where) { return Query(QStringLiteral("SELECT COUNT(*) FROM ") + where).toInt(); }


    // Plays the person at the login dialog: types the password and presses OK.
    static std::function<void(QDialog&)> Type(const QString& password)
    {
        // The password is captured by copy because the script calls this later, when the dialog is
        // open and Type has long returned.
        return [password](QDialog& dlg) {
            // The cast is unchecked, so this may only be queued for the dialog titled "Login".
            auto& login = static_cast<frmLogin&>(dlg);
            login.txtPassword->setText(password);
            login.cmdOk->click();
        };
    }
};

// Checks the state right after opening, before an employee is chosen: what takes the place of the
// clock's list, what the table allows, and which menus and buttons are held.
TEST_F(EmployeeAdminWindowTest, TheMenuEntryPutsTheEmployeeTableBesideTheEditor)
{
    frmTimeClock& w = OpenView();
    EXPECT_EQ(w.SSSplitter1->PaneControl(0), w.panEmpAdmin);
    EXPECT_TRUE(w.panEmpAdmin->isVisible());
    EXPECT_FALSE(w.grdEmployees->isVisible());
    EXPECT_EQ(w.grdTimeCard->Caption(), QStringLiteral("Employees"));
    // Two employees and the empty line a new one is typed into.
    EXPECT_EQ(w.Adodc1.rowCount(), 3);
    // A row without a valid key is the line for a new employee; other tests here recognize it the
    // same way.
    EXPECT_FALSE(w.Adodc1.Key(2).isValid());
    EXPECT_EQ(w.Adodc1.Value(0, QStringLiteral("LastName")).toString(), QStringLiteral("Adams"));
    // The key column is in the data but hidden, and it is the single hidden one. Code that needs
    // the last or next visible column has to step over it.
    for (int c = 0; c < w.Adodc1.columnCount(); ++c)
        EXPECT_EQ(w.grdTimeCard->IsColumnHidden(c), c == w.Adodc1.ColumnIndex(QStringLiteral("EmployeeId"))) << c;
    EXPECT_TRUE(w.grdTimeCard->Switches().AllowAddNew);
    EXPECT_TRUE(w.grdTimeCard->Switches().AllowDelete);
    // The view holds the menus and the clock's buttons, so no other view can be opened and no
    // punch made until it is closed.
    for (QMenu* menu : {w.mnuFile, w.mnuAdmin, w.mnuReports})
        EXPECT_FALSE(menu->menuAction()->isEnabled());
    for (QPushButton* b : w.cmdTimeClock)
        EXPECT_FALSE(b->isEnabled());
    // isHidden asks about the button's own state, where isVisible would also be false if just a
    // parent were not shown.
    EXPECT_TRUE(w.cmdEmpAdmin[3]->isHidden());
    EXPECT_EQ(w.cmdEmpAdmin[2]->text(), QStringLiteral("Dispense Sick Days"));
    // This box starts at 1 although no employee is chosen, unlike boxes 0 to 2, which hold an
    // employee's values and start empty.
    EXPECT_EQ(w.panEmpAdmin->txtEmpAdmin[3]->text(), QStringLiteral("1"));
}

// The pointer brought to the editor's close button and pressed at once, before its tip shows: once
// the editor is gone, no tip of the button put away shows over the list that took its place.
TEST_F(EmployeeAdminWindowTest, TheCloseButtonsTipDoesNotOutliveTheEditor)
{
    frmTimeClock& w = OpenView();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Button 0 stores the editor's boxes and goes back to the clock view; the other tests here
    // leave the view with it too.
    QPushButton* close = w.cmdEmpAdmin[0];
    ASSERT_EQ(close->toolTip(), QStringLiteral("Save Data and Close Admin Panel"));
    // Through the window, as the window system hands the pointer's moves and presses over.
    const QPoint at = close->mapTo(&w, close->rect().center());
    // Sending the move to the window handle makes Qt find the widget under the pointer and start
    // its tip wait, which an event sent straight to the button might bypass.
    QTest::mouseMove(w.windowHandle(), at);
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    ASSERT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
    ASSERT_FALSE(close->isVisible());
    // Longer than the tip's wait, as the person's pointer rests over the list; then the tip's
    // call to the button the pointer last moved over, as a window system that keeps the wait
    // running across the press (X11) makes it.
    QTest::qWait(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay) + 200);
    // Delivered to a button that is already hidden, so a tip showing now would be the one left
    // over from the editor.
    QHelpEvent wake(QEvent::ToolTip, close->rect().center(), close->mapToGlobal(close->rect().center()));
    QCoreApplication::sendEvent(close, &wake);
    EXPECT_FALSE(QToolTip::isVisible()) << QToolTip::text().toStdString();
    // Tips are shared by the whole application, so one left showing by a failed check is put away
    // before the next test.
    QToolTip::hideText();
}

// The view needs a width of 11500 twips. A narrower window is widened to that and gets its old
// width back on closing, while a wider one is left as it is.
TEST_F(EmployeeAdminWindowTest, ANarrowWindowIsWidenedForTheViewAndNarrowedAgainAfterIt)
{
    frmTimeClock& w = Start(NoAdminPassword + Staff);
    w.SetWidthTwips(9750);
    DialogScript quiet;
    w.mnuAdminEmployee->trigger();
    // Compared in pixels, through the same conversion, because a twip width is rounded to whole
    // pixels and might not convert back exactly.
    EXPECT_EQ(w.width(), widgets::ToPixels(11500, &w));
    w.cmdEmpAdmin[0]->click();
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
    EXPECT_EQ(w.width(), widgets::ToPixels(9750, &w));
    EXPECT_EQ(w.SSSplitter1->PaneControl(0), w.grdEmployees);
    EXPECT_TRUE(w.mnuAdmin->menuAction()->isEnabled());

    w.SetWidthTwips(12000);
    // Takes the width the window really got as the baseline; 12000 is above the 11500 needed, so
    // opening the view must not change it.
    const int wide = w.width();
    w.mnuAdminEmployee->trigger();
    EXPECT_EQ(w.width(), wide);
}

// Moving between rows refills the editor. The second move goes to an employee with NULL balances
// and no hire date, to show that nothing of the first one stays behind.
TEST_F(EmployeeAdminWindowTest, MovingToAnEmployeeShowsTheirValuesAndYearsOfService)
{
    frmTimeClock& w = OpenView();
    Go(w, Cell(w, 1, QStringLiteral("FirstName")));
    panEmpAdmin& pan = *w.panEmpAdmin;
    EXPECT_EQ(pan.lblEmpAdmin[2]->text(), QStringLiteral("Mary J Smith"));
    EXPECT_EQ(pan.lblEmpAdmin[6]->text(), QStringLiteral("Mary's Vacation Days"));
    EXPECT_EQ(pan.txtEmpAdmin[0]->text(), QStringLiteral("40"));
    EXPECT_EQ(pan.txtEmpAdmin[1]->text(), QStringLiteral("12.5"));
    EXPECT_EQ(pan.txtEmpAdmin[2]->text(), QStringLiteral("8"));
    EXPECT_EQ(pan.AdminEmployeeId, QStringLiteral("1"));
    // Counted from the hire date in Staff, 2001-03-15, so changing that date changes this text.
    EXPECT_EQ(Msg(w), QStringLiteral("Employed for: 25.00 Yrs"));

    Go(w, Cell(w, 2, QStringLiteral("FirstName")));
    // The empty middle initial leaves a single blank between the names, not two.
    EXPECT_EQ(pan.lblEmpAdmin[2]->text(), QStringLiteral("Al Adams"));
    EXPECT_EQ(pan.txtEmpAdmin[0]->text(), QString());
    // Without a hire date there are no years to show, and the previous employee's message has to
    // go too.
    EXPECT_EQ(Msg(w), QString());
}

// Follows a new employee from the empty line to a stored row: Insert goes to the line, leaving it
// saves, and the table then shows the row in its sorted place with the database's key.
TEST_F(EmployeeAdminWindowTest, AnEmployeeAddedInTheTableIsSavedAndShownWithItsNewKey)
{
    frmTimeClock& w = OpenView();
    Go(w, Cell(w, 1, QStringLiteral("FirstName")));
    DialogScript script;
    QTest::keyClick(View(w), Qt::Key_Insert);
    // Insert moves to the empty line that was there already and adds no row, so the count is still
    // two employees and that line.
    ASSERT_EQ(w.Adodc1.rowCount(), 3);
    EXPECT_EQ(View(w)->currentIndex().row(), 2);
    EXPECT_EQ(w.panEmpAdmin->lblEmpAdmin[2]->text(), QString());
    EXPECT_EQ(w.panEmpAdmin->txtEmpAdmin[0]->text(), QString());
    EXPECT_EQ(w.panEmpAdmin->txtEmpAdmin[1]->text(), QString());
    EXPECT_TRUE(w.panEmpAdmin->AdminEmployeeId.isEmpty());

    // The new line has no key to look up, so it is addressed by its number, 2.
    TypeInto(w, w.Adodc1.index(2, w.Adodc1.ColumnIndex(QStringLiteral("FirstName"))), QStringLiteral("Zoe"));
    TypeInto(w, w.Adodc1.index(2, w.Adodc1.ColumnIndex(QStringLiteral("LastName"))), QStringLiteral("Zed"));
    TypeInto(w, w.Adodc1.index(2, w.Adodc1.ColumnIndex(QStringLiteral("Wage"))), QStringLiteral("9.5"));
    // Leaving the line is what inserts the employee.
    Go(w, Cell(w, 2, QStringLiteral("FirstName")));
    // Gives queued events their turn before the table's rows are checked.
    QCoreApplication::processEvents();

    EXPECT_EQ(Count(QStringLiteral("Employees WHERE FirstName = 'Zoe' AND LastName = 'Zed' AND Wage = 9.5")), 1);
    ASSERT_EQ(w.Adodc1.rowCount(), 4);
    // The key was made by the database, so it has to be read from there before the row can be
    // found.
    const int zed = RowOf(w, Query(QStringLiteral("SELECT EmployeeId FROM Employees WHERE LastName = 'Zed'")).toLongLong());
    EXPECT_EQ(zed, 2); // ordered by last name, with the key the database gave it
    EXPECT_EQ(View(w)->currentIndex().row(), RowOf(w, 2));
    EXPECT_EQ(w.panEmpAdmin->lblEmpAdmin[2]->text(), QStringLiteral("Al Adams"));
    EXPECT_TRUE(script.Asked().empty());
}

// Two cells of one row are changed before it is left, so the row has to collect both edits and
// write them together.
TEST_F(EmployeeAdminWindowTest, WageAndNameTypedIntoTheTableAreSavedWhenTheRowIsLeft)
{
    frmTimeClock& w = OpenView();
    DialogScript script;
    TypeInto(w, Cell(w, 1, QStringLiteral("Wage")), QStringLiteral("15.75"));
    TypeInto(w, Cell(w, 1, QStringLiteral("LastName")), QStringLiteral("Jones"));
    EXPECT_EQ(Employee(QStringLiteral("Wage"), 1).toDouble(), 12.5); // not yet: the row is still current
    Go(w, Cell(w, 2, QStringLiteral("FirstName")));
    // The new last name may change the sort order, but the lookups go by key and still find the
    // employee.
    EXPECT_EQ(Employee(QStringLiteral("Wage"), 1).toDouble(), 15.75);
    EXPECT_EQ(Employee(QStringLiteral("LastName"), 1).toString(), QStringLiteral("Jones"));
    EXPECT_EQ(WageCellText(w.Adodc1.Value(RowOf(w, 1), QStringLiteral("Wage"))), QStringLiteral("$15.75"));
}

// Boxes 0, 1 and 2 are vacation hours, sick hours and hours per day. The last is capped at 24,
// both while it is typed and when it is stored, because text can get into the box without passing
// through the keyboard.
TEST_F(EmployeeAdminWindowTest, BalancesAndHoursPerDayAreStoredAsTheEditorLeavesTheEmployee)
{
    frmTimeClock& w = OpenView();
    panEmpAdmin& pan = *w.panEmpAdmin;
    DialogScript script;
    Go(w, Cell(w, 1, QStringLiteral("FirstName")));
    pan.txtEmpAdmin[0]->setText(QStringLiteral("16"));
    pan.txtEmpAdmin[1]->setText(QStringLiteral("2.5"));
    pan.txtEmpAdmin[2]->clear();
    // Typed as keys, since setText would not go through the checks made on typing. The 3 is
    // accepted, the 0 makes it 30, and the box ends at 24.
    QTest::keyClicks(pan.txtEmpAdmin[2], QStringLiteral("30"));
    EXPECT_EQ(pan.txtEmpAdmin[2]->text(), QStringLiteral("24"));
    Go(w, Cell(w, 2, QStringLiteral("FirstName")));
    EXPECT_EQ(Employee(QStringLiteral("VacationHrsAvailable"), 1).toDouble(), 16.0);
    EXPECT_EQ(Employee(QStringLiteral("SickHrsAvailable"), 1).toDouble(), 2.5);
    EXPECT_EQ(Employee(QStringLiteral("HrsPerDay"), 1).toDouble(), 24.0);

    // Al's boxes are empty and stay so: leaving him writes nothing.
    Go(w, Cell(w, 1, QStringLiteral("FirstName")));
    // Empty boxes stay NULL and are not turned into 0, which would look like a balance that has
    // been used up.
    EXPECT_TRUE(Employee(QStringLiteral("VacationHrsAvailable"), 2).isNull());
    EXPECT_TRUE(Employee(QStringLiteral("HrsPerDay"), 2).isNull());

    pan.txtEmpAdmin[2]->clear();
    QTest::keyClicks(pan.txtEmpAdmin[2], QStringLiteral("24.5"));
    EXPECT_EQ(pan.txtEmpAdmin[2]->text(), QStringLiteral("24"));
    pan.txtEmpAdmin[2]->setText(QStringLiteral("24.5")); // as if pasted by mouse: still capped when stored
    Go(w, Cell(w, 2, QStringLiteral("FirstName")));
    EXPECT_EQ(Employee(QStringLiteral("HrsPerDay"), 1).toDouble(), 24.0);
    EXPECT_TRUE(script.Asked().empty());
}

// One bad box stops the whole editor. The vacation hours are valid here, yet they are not stored
// until the sick hours beside them can be read, so an employee is never left half saved by this
// step.
TEST_F(EmployeeAdminWindowTest, AMalformedBoxKeepsTheAdministratorOnTheEmployeeWithNothingLost)
{
    frmTimeClock& w = OpenView();
    panEmpAdmin& pan = *w.panEmpAdmin;
    Go(w, Cell(w, 1, QStringLiteral("FirstName")));
    pan.txtEmpAdmin[0]->setText(QStringLiteral("20"));
    pan.txtEmpAdmin[1]->setText(QStringLiteral("1.2.3"));
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Oops!"), dialogs::Ok).TextContains(QStringLiteral("Sick Hours Available"));
    // The box appears during this move, so its answer is queued before it. The move is then undone
    // and the employee stays current.
    Go(w, Cell(w, 2, QStringLiteral("FirstName")));

    EXPECT_EQ(View(w)->currentIndex().row(), RowOf(w, 1));
    EXPECT_EQ(pan.AdminEmployeeId, QStringLiteral("1"));
    EXPECT_EQ(pan.lblEmpAdmin[2]->text(), QStringLiteral("Mary J Smith"));
    EXPECT_EQ(pan.txtEmpAdmin[0]->text(), QStringLiteral("20"));
    EXPECT_EQ(pan.txtEmpAdmin[1]->text(), QStringLiteral("1.2.3"));
    // Still 40 although the box holds a valid 20: the boxes are checked before any of them is
    // written.
    EXPECT_EQ(Employee(QStringLiteral("VacationHrsAvailable"), 1).toDouble(), 40.0);

    pan.txtEmpAdmin[1]->setText(QStringLiteral("3"));
    // With the bad box corrected the same move goes through and stores both values, 20 and 3.
    Go(w, Cell(w, 2, QStringLiteral("FirstName")));
    EXPECT_EQ(Employee(QStringLiteral("VacationHrsAvailable"), 1).toDouble(), 20.0);
    EXPECT_EQ(Employee(QStringLiteral("SickHrsAvailable"), 1).toDouble(), 3.0);
    EXPECT_EQ(pan.lblEmpAdmin[2]->text(), QStringLiteral("Al Adams"));
}

// Insert leaves the employee just as a click on another row does, so it must pass the same check
// of the boxes before it reaches the empty line.
TEST_F(EmployeeAdminWindowTest, AMalformedBoxKeepsTheAdministratorOffTheAddNewRow)
{
    frmTimeClock& w = OpenView();
    Go(w, Cell(w, 1, QStringLiteral("FirstName")));
    w.panEmpAdmin->txtEmpAdmin[2]->setText(QStringLiteral("8.."));
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Oops!"), dialogs::Ok).TextContains(QStringLiteral("Hours per Day"));
    QTest::keyClick(View(w), Qt::Key_Insert);
    EXPECT_EQ(View(w)->currentIndex().row(), RowOf(w, 1));
    EXPECT_EQ(w.Adodc1.rowCount(), 3);
    EXPECT_EQ(w.panEmpAdmin->AdminEmployeeId, QStringLiteral("1"));
    EXPECT_EQ(w.panEmpAdmin->txtEmpAdmin[2]->text(), QStringLiteral("8.."));
}

// On the empty line there is no key to store the boxes under. A value put there must not land on
// the employee shown before it, nor create a new one.
TEST_F(EmployeeAdminWindowTest, TheAddNewRowHoldsNoEmployeeSoLeavingItWritesNothing)
{
    frmTimeClock& w = OpenView();
    Go(w, Cell(w, 1, QStringLiteral("FirstName")));
    DialogScript script;
    QTest::keyClick(View(w), Qt::Key_Insert);
    EXPECT_TRUE(w.panEmpAdmin->txtEmpAdmin[0]->isReadOnly());
    // Read-only stops typing but not setText, so this reaches the box and tests that the storing
    // step holds back by itself.
    w.panEmpAdmin->txtEmpAdmin[0]->setText(QStringLiteral("99"));
    Go(w, Cell(w, 2, QStringLiteral("FirstName")));
    EXPECT_EQ(w.Adodc1.rowCount(), 3);
    EXPECT_EQ(Employee(QStringLiteral("VacationHrsAvailable"), 1).toDouble(), 40.0);
    // Looks through the whole table, in case the value landed on an employee other than the one
    // checked above.
    EXPECT_EQ(Count(QStringLiteral("Employees WHERE VacationHrsAvailable = 99")), 0);
}

// Sets a password in the editor, leaves by the close button and then picks the same employee in
// the clock's list, which has to ask for it. The blanks around the password are dropped on
// storing, so the login takes it without them.
TEST_F(EmployeeAdminWindowTest, AnEmployeePasswordSetHereIsAskedByTheClock)
{
    frmTimeClock& w = OpenView();
    DialogScript script;
    Go(w, Cell(w, 2, QStringLiteral("FirstName")));
    w.panEmpAdmin->txtPassword->setText(QStringLiteral(" pw1 "));
    w.cmdEmpAdmin[0]->click();
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
    EXPECT_EQ(Employee(QStringLiteral("EmpPwd"), 2).toString(), QStringLiteral("pw1"));

    const int row = ListRowOf(w, 2);
    ASSERT_GE(row, 0);
    script.ExpectModal(QStringLiteral("Login"), Type(QStringLiteral("pw1")));
    // The click handler is called directly here, so the list's current row is set by hand first,
    // as a real click would do.
    w.grdEmployees->View()->setCurrentIndex(w.ListRs.index(row, ListColName));
    w.grdEmployees_ButtonClick(row, ListColName);
    EXPECT_EQ(w.SelectedEmployeeId(), std::optional<qint64>(2));
}

// Closing the window leaves the view first, so a changed box is stored just as with the close
// button, although the employee was never left.
TEST_F(EmployeeAdminWindowTest, ClosingTheWindowInTheViewStoresTheEditorsBoxes)
{
    frmTimeClock& w = OpenView();
    DialogScript script;
    Go(w, Cell(w, 1, QStringLiteral("FirstName")));
    w.panEmpAdmin->txtEmpAdmin[0]->setText(QStringLiteral("12"));
    EXPECT_TRUE(w.close());
    EXPECT_EQ(Employee(QStringLiteral("VacationHrsAvailable"), 1).toDouble(), 12.0);
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
}

// The cell is left open with no Tab after the text. Calling click() on a button does not move the
// focus, so the open editor gets no focus loss to accept its text; leaving the view has to do that
// itself before the row is saved.
TEST_F(EmployeeAdminWindowTest, LeavingTheViewKeepsACellStillBeingTyped)
{
    frmTimeClock& w = OpenView();
    DialogScript script;
    const QModelIndex cell = Cell(w, 1, QStringLiteral("LastName"));
    Go(w, cell);
    View(w)->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(View(w)->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Brown"));
    w.cmdEmpAdmin[0]->click();
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
    EXPECT_EQ(Employee(QStringLiteral("LastName"), 1).toString(), QStringLiteral("Brown"));
}

// The counterpart of closing with good boxes: a refused store has to refuse the close as well, or
// the typed text would be lost with the window.
TEST_F(EmployeeAdminWindowTest, ClosingTheWindowWithAMalformedBoxKeepsItOpen)
{
    frmTimeClock& w = OpenView();
    Go(w, Cell(w, 1, QStringLiteral("FirstName")));
    w.panEmpAdmin->txtEmpAdmin[0]->setText(QStringLiteral("1..2"));
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Oops!"), dialogs::Ok);
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.ScreenMode, QStringLiteral("AdminEmployees"));
    EXPECT_EQ(w.panEmpAdmin->txtEmpAdmin[0]->text(), QStringLiteral("1..2"));
}

// Runs once for each answer to the delete question; a DeleteAnswer pairs the button pressed with
// whether the employee should be gone.
class EmployeeDeleteWindowTest : public EmployeeAdminWindowTest, public testing::WithParamInterface<DeleteAnswer> {};

// The question has to come before anything is deleted, since the employee's sessions go with the
// employee. The other employee's session is counted too, to catch a delete that reaches too far.
TEST_P(EmployeeDeleteWindowTest, DeletingAnEmployeeTakesTheirSessionsOnlyAfterYes)
{
    frmTimeClock& w = OpenView();
    Go(w, Cell(w, 1, QStringLiteral("FirstName")));
    DialogScript script;
    script.ExpectMsgBox(EmployeeDeleteTitle, GetParam().answer)
        .TextIs(EmployeeDeleteText())
        .Style(dialogs::YesNoCancel | dialogs::DefaultButton1);
    QTest::keyClick(View(w), Qt::Key_Delete);

    const bool gone = GetParam().deleted;
    EXPECT_EQ(Count(QStringLiteral("Employees WHERE EmployeeId = 1")), gone ? 0 : 1);
    // Employee 1 has two sessions in Staff, one posted and one still open; both go or both stay.
    EXPECT_EQ(Count(QStringLiteral("TimeClock WHERE EmployeeId = 1")), gone ? 0 : 2);
    EXPECT_EQ(Count(QStringLiteral("TimeClock WHERE EmployeeId = 2")), 1);
    EXPECT_EQ(RowOf(w, 1) >= 0, !gone);
    EXPECT_EQ(w.Adodc1.rowCount(), gone ? 2 : 3); // with the new-row line
}

// No and Cancel have the same effect here: the employee and the sessions are kept.
INSTANTIATE_TEST_SUITE_P(Answers, EmployeeDeleteWindowTest,
                         testing::Values(DeleteAnswer{dialogs::Yes, true}, DeleteAnswer{dialogs::No, false},
                                         DeleteAnswer{dialogs::Cancel, false}));

// The row to delete is given to the model directly while another employee is current. The delete
// has to take its key from that row and not from the editor, which would remove the wrong person's
// sessions.
TEST_F(EmployeeAdminWindowTest, TheDeletedRowNamesTheEmployeeNotTheOneTheEditorShows)
{
    frmTimeClock& w = OpenView();
    Go(w, Cell(w, 1, QStringLiteral("FirstName")));
    DialogScript script;
    script.ExpectMsgBox(EmployeeDeleteTitle, dialogs::Yes);
    ASSERT_TRUE(w.Adodc1.removeRows(RowOf(w, 2), 1));
    EXPECT_EQ(Count(QStringLiteral("Employees WHERE EmployeeId = 2")), 0);
    EXPECT_EQ(Count(QStringLiteral("TimeClock WHERE EmployeeId = 2")), 0);
    EXPECT_EQ(Count(QStringLiteral("TimeClock WHERE EmployeeId = 1")), 2);
    // The employee in the editor was not the one deleted, so the editor keeps showing them.
    EXPECT_EQ(w.panEmpAdmin->AdminEmployeeId, QStringLiteral("1"));
}

// A change typed into a row and the row then deleted: the delete asked about is all that happens.
// No box follows saying the changed row could not be saved because it is gone.
TEST_F(EmployeeAdminWindowTest, ARowDeletedWithAChangeNotYetSavedGoesWithoutAnotherBox)
{
    frmTimeClock& w = OpenView();
    DialogScript script;
    TypeInto(w, Cell(w, 1, QStringLiteral("LastName")), QStringLiteral("Jones"));
    // Moves within the same row, so the change stays pending and is not saved by leaving.
    Go(w, Cell(w, 1, QStringLiteral("FirstName")));
    // Makes sure that there is an unsaved change at all; without one the rest would prove nothing.
    ASSERT_TRUE(w.Adodc1.IsRowDirty(RowOf(w, 1)));
    script.ExpectMsgBox(EmployeeDeleteTitle, dialogs::Yes);
    QTest::keyClick(View(w), Qt::Key_Delete);
    EXPECT_EQ(Count(QStringLiteral("Employees WHERE EmployeeId = 1")), 0);
    EXPECT_EQ(Count(QStringLiteral("TimeClock WHERE EmployeeId = 1")), 0);
    EXPECT_EQ(RowOf(w, 1), -1);
    // The delete question is the single box that came up.
    EXPECT_EQ(script.Asked().size(), 1u);
}

// Walks through the password panel: a mismatch changes nothing, a match is stored with its hint,
// and the next login already asks for the new password.
TEST_F(EmployeeAdminWindowTest, TheAdministratorPasswordIsChangedOnlyWhenBothBoxesAgree)
{
    frmTimeClock& w = Start(AdminPassword + Staff);
    ::PwPanel& pw = *w.PwPanel;
    {
        // In its own block, so that this script is gone before the next one is created.
        DialogScript script;
        script.ExpectModal(QStringLiteral("Login"), Type(QStringLiteral("Dorad")));
        w.mnuAdminPassword->trigger();
    }
    EXPECT_EQ(w.SSSplitter1->PaneControl(0), w.PwPanel);
    EXPECT_TRUE(pw.isVisible());
    EXPECT_FALSE(w.mnuAdmin->menuAction()->isEnabled());
    EXPECT_EQ(pw.Text(0), QStringLiteral("Dorad")); // the login's accepted password
    EXPECT_EQ(pw.Text(1), QStringLiteral("Dorad"));
    EXPECT_EQ(pw.Text(2), QStringLiteral("the bird"));

    DialogScript script;
    // The two texts differ in case alone, so the comparison has to tell capitals from small
    // letters.
    pw.SetText(0, QStringLiteral("abc"));
    pw.SetText(1, QStringLiteral("ABC"));
    script.ExpectMsgBox(QStringLiteral("Oops!"), dialogs::Ok).TextIs(QStringLiteral("The passwords do not match, try again or cancel"));
    // Button 0 of the panel saves and button 1 closes it.
    pw.cmdPw[0]->click();
    EXPECT_EQ(Query(QStringLiteral("SELECT PasWrd FROM Passwords WHERE Type = 'Admin'")).toString(), QStringLiteral("Dorad"));

    pw.SetText(1, QStringLiteral("abc"));
    pw.cmdPw[0]->click();
    EXPECT_EQ(Query(QStringLiteral("SELECT PasWrd FROM Passwords WHERE Type = 'Admin'")).toString(), QStringLiteral("abc"));
    // The seeded hint had blanks around it; saving wrote it back without them.
    EXPECT_EQ(Query(QStringLiteral("SELECT Hint FROM Passwords WHERE Type = 'Admin'")).toString(), QStringLiteral("the bird"));
    pw.cmdPw[1]->click();
    EXPECT_FALSE(pw.isVisible());
    EXPECT_TRUE(w.mnuAdmin->menuAction()->isEnabled());
    EXPECT_EQ(w.SSSplitter1->PaneControl(0), w.grdEmployees);

    // The login takes the password just saved, with the same window still open.
    script.ExpectModal(QStringLiteral("Login"), Type(QStringLiteral("abc")));
    w.mnuAdminEmployee->trigger();
    EXPECT_EQ(w.ScreenMode, QStringLiteral("AdminEmployees"));
}

// Two empty boxes agree, so this is a valid change that removes the password. The admin views then
// open without a login at once, not just after a restart.
TEST_F(EmployeeAdminWindowTest, AClearedAdministratorPasswordOpensTheGatesWithoutALogin)
{
    frmTimeClock& w = Start(AdminPassword + Staff);
    ::PwPanel& pw = *w.PwPanel;
    {
        DialogScript script;
        script.ExpectModal(QStringLiteral("Login"), Type(QStringLiteral("Dorad")));
        w.mnuAdminPassword->trigger();
    }
    DialogScript script;
    pw.SetText(0, QString());
    pw.SetText(1, QString());
    pw.cmdPw[0]->click();
    pw.cmdPw[1]->click();
    // The program's own flag has to follow the stored password, or the menu entry below would
    // still ask.
    EXPECT_FALSE(p.AdminPasswordIsSet);

    w.mnuAdminEmployee->trigger();
    EXPECT_EQ(w.ScreenMode, QStringLiteral("AdminEmployees"));
    EXPECT_TRUE(script.Asked().empty());
}

// Cancels the login for both admin views and checks that the window stays in the clock view with
// its menus working.
TEST_F(EmployeeAdminWindowTest, ARefusedLoginOpensNeitherView)
{
    frmTimeClock& w = Start(AdminPassword + Staff);
    DialogScript script;
    // One refusal for each of the two menu entries triggered below.
    for (int i = 0; i < 2; ++i)
        script.ExpectModal(QStringLiteral("Login"), [](QDialog& dlg) { static_cast<frmLogin&>(dlg).cmdCancel->click(); });
    w.mnuAdminEmployee->trigger();
    w.mnuAdminPassword->trigger();
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
    EXPECT_EQ(w.SSSplitter1->PaneControl(0), w.grdEmployees);
    EXPECT_TRUE(w.mnuAdmin->menuAction()->isEnabled());
}

}

// The letter is refused as it is typed and the four decimals survive the saving; rounding to cents
// would give 15.12.
TEST_F(EmployeeAdminWindowTest, AWageKeepsItsFourDecimalsAndTakesNoLetters)
{
    frmTimeClock& w = OpenView();
    DialogScript script;
    TypeInto(w, Cell(w, 1, QStringLiteral("Wage")), QStringLiteral("15.1234x"));
    Go(w, Cell(w, 2, QStringLiteral("FirstName")));
    EXPECT_EQ(Employee(QStringLiteral("Wage"), 1).toDouble(), 15.1234);
}

// The editor starts empty every time the view opens, and writes back only what was changed: a
// balance changed while the view was closed (a deleted vacation row gives hours back) is kept.
TEST_F(EmployeeAdminWindowTest, ReopeningTheViewShowsNoEmployeeAndWritesNothingUnchanged)
{
    // The employee gets a password here, so that a password box wrongly written back empty would
    // show at the end.
    frmTimeClock& w = OpenView(NoAdminPassword + Staff + QStringLiteral("UPDATE Employees SET EmpPwd = 'pw' WHERE EmployeeId = 1;"));
    panEmpAdmin& pan = *w.panEmpAdmin;
    DialogScript script;
    Go(w, Cell(w, 1, QStringLiteral("FirstName")));
    ASSERT_EQ(pan.txtEmpAdmin[0]->text(), QStringLiteral("40"));
    w.cmdEmpAdmin[0]->click();
    ASSERT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
    // Changes the database behind the window while the view is closed. Old box values kept from
    // the first visit would later overwrite these.
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("UPDATE Employees SET VacationHrsAvailable = 48, SickHrsAvailable = 20 WHERE EmployeeId = 1")));

    w.mnuAdminEmployee->trigger();

    EXPECT_TRUE(pan.AdminEmployeeId.isEmpty());
    for (int box = 0; box < 3; ++box)
        EXPECT_EQ(pan.txtEmpAdmin[box]->text(), QString()) << box;
    EXPECT_EQ(pan.txtPassword->text(), QString());
    EXPECT_EQ(pan.lblEmpAdmin[2]->text(), QString());
    EXPECT_EQ(pan.lblEmpsOnVacation->text(), QString());

    // Showing Mary and moving on, or closing, with nothing changed writes nothing, even over a
    // balance another clock changes meanwhile.
    Go(w, Cell(w, 1, QStringLiteral("FirstName")));
    // Read anew from the database: 48, not the 40 shown on the first visit.
    EXPECT_EQ(pan.txtEmpAdmin[0]->text(), QStringLiteral("48"));
    // The sick hours box still shows 20 while the database now holds 22, so writing back an
    // untouched box would undo this change.
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("UPDATE Employees SET SickHrsAvailable = 22 WHERE EmployeeId = 1")));
    pan.txtEmpAdmin[0]->setText(QStringLiteral("50"));
    Go(w, Cell(w, 2, QStringLiteral("FirstName")));
    w.cmdEmpAdmin[0]->click();

    EXPECT_EQ(Employee(QStringLiteral("VacationHrsAvailable"), 1).toDouble(), 50.0);
    // Vacation was changed in its box and is stored as 50; sick hours were not touched, so the 22
    // stands.
    EXPECT_EQ(Employee(QStringLiteral("SickHrsAvailable"), 1).toDouble(), 22.0);
    EXPECT_EQ(Employee(QStringLiteral("EmpPwd"), 1).toString(), QStringLiteral("pw"));
    EXPECT_TRUE(Employee(QStringLiteral("VacationHrsAvailable"), 2).isNull());
    EXPECT_TRUE(script.Asked().empty());
}

// Esc leads back to the clock view when the card is unlocked, so the test unlocks it before it
// opens the view. The boxes have to be stored on this road as well.
TEST_F(EmployeeAdminWindowTest, EscLeavingTheViewStoresTheBoxesAsTheCloseButtonDoes)
{
    frmTimeClock& w = Start(NoAdminPassword + Staff);
    {
        DialogScript quiet;
        const int row = ListRowOf(w, 1);
        w.grdEmployees->View()->setCurrentIndex(w.ListRs.index(row, ListColName));
        w.grdEmployees_ButtonClick(row, ListColName);
        w.cmdTimeClock[1]->click();
        ASSERT_FALSE(w.TimeCardLocked);
        w.mnuAdminEmployee->trigger();
    }
    ASSERT_EQ(w.ScreenMode, QStringLiteral("AdminEmployees"));
    DialogScript script;
    // Leaving by Esc shows the entry hints once; the count at the end makes sure that they came.
    script.ExpectMsgBox(EntryHintsTitle, dialogs::Ok);
    Go(w, Cell(w, 1, QStringLiteral("FirstName")));
    w.panEmpAdmin->txtEmpAdmin[1]->setText(QStringLiteral("3.5"));

    QTest::keyClick(View(w), Qt::Key_Escape);

    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
    EXPECT_EQ(Employee(QStringLiteral("SickHrsAvailable"), 1).toDouble(), 3.5);
    EXPECT_EQ(script.Pending(), 0);
}

// The bad box stops Esc before the hints are shown, so the one answer queued is for the refusal.
TEST_F(EmployeeAdminWindowTest, EscWithAMalformedBoxKeepsTheViewAndTheText)
{
    frmTimeClock& w = OpenView();
    // Sets the flag directly instead of going through the lock button in the clock view, so that
    // Esc tries to leave.
    w.TimeCardLocked = false;
    Go(w, Cell(w, 1, QStringLiteral("FirstName")));
    w.panEmpAdmin->txtEmpAdmin[1]->setText(QStringLiteral("3..5"));
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Oops!"), dialogs::Ok);

    QTest::keyClick(View(w), Qt::Key_Escape);

    EXPECT_EQ(w.ScreenMode, QStringLiteral("AdminEmployees"));
    EXPECT_EQ(w.panEmpAdmin->txtEmpAdmin[1]->text(), QStringLiteral("3..5"));
    EXPECT_EQ(Employee(QStringLiteral("SickHrsAvailable"), 1).toDouble(), 12.5);
}

// Types one employee into the table's new-row line; the Wage cell is left open, as a person
// leaves it who presses Down or Enter next.
static void TypeNewEmployee(QTableView* view, ado::DataControl& dc, const QString& first, const QString& last, const QString& wage)
{
    // The line for a new employee is the last row of the table.
    const int row = dc.rowCount() - 1;
    // Guards against typing over an existing employee when the last row is not the empty line.
    ASSERT_FALSE(dc.Key(row).isValid());
    // Wage comes last because its cell is the one left open; the two names are closed with Tab.
    for (const auto& [column, text] : {std::pair{QStringLiteral("FirstName"), first}, std::pair{QStringLiteral("LastName"), last},
                                       std::pair{QStringLiteral("Wage"), wage}}) {
        const QModelIndex cell = dc.index(row, dc.ColumnIndex(column));
        view->setCurrentIndex(cell);
        view->edit(cell);
        QWidget* editor = view->indexWidget(cell);
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, text);
        if (column != QLatin1String("Wage"))
            QTest::keyClick(editor, Qt::Key_Tab);
    }
}

// A key pressed where the person types: into the open cell, else into the table.
static void Press(QTableView* view, Qt::Key key)
{
    // An open cell has an editor over it and takes the key; with none open the key goes to the
    // table itself.
    QWidget* open = view->indexWidget(view->currentIndex());
    QTest::keyClick(open ? open : view, key);
}

// Down from the last line has to accept the open Wage cell, save the row and move on to a new
// empty line. Typing three employees in a row shows that none overwrites the one before.
TEST_F(EmployeeAdminWindowTest, ThreeEmployeesTypedOneAfterAnotherWithDownAreThreeRows)
{
    frmTimeClock& w = OpenView();
    DialogScript script;
    const struct {
        const char* First;
        const char* Last;
        const char* Wage;
    } people[] = {{"John", "Adams", "12"}, {"Ann", "Lee", "20"}, {"Bob", "Cho", "15.5"}};
    for (const auto& person : people) {
        TypeNewEmployee(View(w), w.Adodc1, QString::fromLatin1(person.First), QString::fromLatin1(person.Last),
                        QString::fromLatin1(person.Wage));
        Press(View(w), Qt::Key_Down);
        QCoreApplication::processEvents();
        // The next new-row line is empty and current.
        const int last = w.Adodc1.rowCount() - 1;
        // Had the saved row stayed current, the next employee would be typed over it, so key,
        // content and position are all checked.
        EXPECT_FALSE(w.Adodc1.Key(last).isValid());
        EXPECT_TRUE(w.Adodc1.Value(last, QStringLiteral("FirstName")).isNull());
        EXPECT_EQ(View(w)->currentIndex().row(), last);
    }

    // Two employees from Staff and the three typed ones. The table has one row more, its empty
    // line.
    EXPECT_EQ(Count(QStringLiteral("Employees")), 5);
    EXPECT_EQ(Count(QStringLiteral("Employees WHERE FirstName = 'John' AND LastName = 'Adams' AND Wage = 12")), 1);
    EXPECT_EQ(Count(QStringLiteral("Employees WHERE FirstName = 'Ann' AND LastName = 'Lee' AND Wage = 20")), 1);
    EXPECT_EQ(Count(QStringLiteral("Employees WHERE FirstName = 'Bob' AND LastName = 'Cho' AND Wage = 15.5")), 1);
    EXPECT_EQ(w.Adodc1.rowCount(), 6);
    EXPECT_TRUE(script.Asked().empty());
}

// Enter on the last visible cell finishes the row like Down does: it saves and goes to a new empty
// line.
TEST_F(EmployeeAdminWindowTest, EnterOnTheLastCellSavesTheNewRowAndOpensAnother)
{
    frmTimeClock& w = OpenView();
    DialogScript script;
    TypeNewEmployee(View(w), w.Adodc1, QStringLiteral("Zoe"), QStringLiteral("Zed"), QStringLiteral("9"));
    // Closes the Wage cell left open by the helper, so that Enter goes to the table and not to an
    // editor.
    QTest::keyClick(View(w)->indexWidget(View(w)->currentIndex()), Qt::Key_Tab);
    const int row = w.Adodc1.rowCount() - 1;
    int lastShown = w.Adodc1.columnCount() - 1;
    // Steps back over hidden columns, because Enter ends the row at the last column a person can
    // see.
    while (View(w)->isColumnHidden(lastShown))
        --lastShown;
    Go(w, w.Adodc1.index(row, lastShown));

    QTest::keyClick(View(w), Qt::Key_Return);
    QCoreApplication::processEvents();

    EXPECT_EQ(Count(QStringLiteral("Employees WHERE FirstName = 'Zoe' AND LastName = 'Zed' AND Wage = 9")), 1);
    EXPECT_EQ(w.Adodc1.rowCount(), 4);
    EXPECT_FALSE(w.Adodc1.Key(3).isValid());
    EXPECT_EQ(View(w)->currentIndex().row(), 3);
}

// A trigger makes the database refuse an employee without a last name. The row has to stay, with
// its text, through two attempts to leave it, and be saved once the missing name is typed.
TEST_F(EmployeeAdminWindowTest, ARefusedNewRowSaysWhyAndKeepsWhatWasTyped)
{
    frmTimeClock& w = OpenView(NoAdminPassword + Staff
                               + QStringLiteral("CREATE TRIGGER NamedEmployees BEFORE INSERT ON Employees WHEN NEW.LastName IS NULL "
                                                "BEGIN SELECT RAISE(ABORT, 'an employee needs a last name'); END;"));
    DialogScript script;
    const int row = w.Adodc1.rowCount() - 1;
    const QModelIndex first = w.Adodc1.index(row, w.Adodc1.ColumnIndex(QStringLiteral("FirstName")));
    // Gives no last name, so that column is NULL when the insert is tried and the trigger refuses
    // it.
    TypeInto(w, first, QStringLiteral("Nameless"));
    script.ExpectMsgBox(RowRefusedTitle, dialogs::Ok).TextContains(QStringLiteral("an employee needs a last name"));

    QTest::keyClick(View(w), Qt::Key_Down);
    QCoreApplication::processEvents();

    EXPECT_EQ(script.Pending(), 0);
    // Nothing was inserted, and the table still has the two employees and the line being typed.
    EXPECT_EQ(Count(QStringLiteral("Employees")), 2);
    EXPECT_EQ(w.Adodc1.rowCount(), 3);
    EXPECT_EQ(w.Adodc1.Value(row, QStringLiteral("FirstName")).toString(), QStringLiteral("Nameless"));
    EXPECT_EQ(View(w)->currentIndex().row(), row);

    // Clicking another employee is refused the same way and comes back to the row.
    script.ExpectMsgBox(RowRefusedTitle, dialogs::Ok);
    Go(w, Cell(w, 1, QStringLiteral("FirstName")));
    // Lets queued events run, so that the check sees where the table finally settles.
    QCoreApplication::processEvents();
    EXPECT_EQ(View(w)->currentIndex().row(), row);
    EXPECT_EQ(w.Adodc1.Value(row, QStringLiteral("FirstName")).toString(), QStringLiteral("Nameless"));

    // Supplies what the trigger asks for; the same row, with the first name kept, then goes in.
    TypeInto(w, w.Adodc1.index(row, w.Adodc1.ColumnIndex(QStringLiteral("LastName"))), QStringLiteral("Named"));
    QTest::keyClick(View(w), Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(Count(QStringLiteral("Employees WHERE FirstName = 'Nameless' AND LastName = 'Named'")), 1);
}

// Goes from an employee with a password to the empty line. The password must neither be copied to
// the new employee nor be cleared from the old one.
TEST_F(EmployeeAdminWindowTest, ANewRowStartsWithABlankPasswordBoxAndStoresNoPassword)
{
    frmTimeClock& w = OpenView(NoAdminPassword + Staff + QStringLiteral("UPDATE Employees SET EmpPwd = 'secret' WHERE EmployeeId = 1;"));
    panEmpAdmin& pan = *w.panEmpAdmin;
    DialogScript script;
    Go(w, Cell(w, 1, QStringLiteral("FirstName")));
    ASSERT_EQ(pan.txtPassword->text(), QStringLiteral("secret"));

    // Reaches the empty line by moving there, where other tests use Insert; the editor has to be
    // emptied on this way as well.
    Go(w, w.Adodc1.index(w.Adodc1.rowCount() - 1, w.Adodc1.ColumnIndex(QStringLiteral("FirstName"))));
    EXPECT_EQ(pan.txtPassword->text(), QString());
    EXPECT_TRUE(pan.txtPassword->isReadOnly());
    TypeNewEmployee(View(w), w.Adodc1, QStringLiteral("New"), QStringLiteral("Person"), QStringLiteral("10"));
    Press(View(w), Qt::Key_Down);
    QCoreApplication::processEvents();

    // NULL and not an empty text: the box was never used, so the column is left unset.
    EXPECT_TRUE(Query(QStringLiteral("SELECT EmpPwd FROM Employees WHERE LastName = 'Person'")).isNull());
    EXPECT_EQ(Employee(QStringLiteral("EmpPwd"), 1).toString(), QStringLiteral("secret"));
}

// A wage cell takes only money whether the stored wage is a whole number, a real or nothing yet.
TEST_F(EmployeeAdminWindowTest, EveryWageCellTakesOnlyMoneyWhateverItHeld)
{
    // Employee 2 has a whole number as wage, which SQLite can store as an integer. The cell has to
    // open the same money editor for it as for a real.
    frmTimeClock& w = OpenView(NoAdminPassword + Staff + QStringLiteral("UPDATE Employees SET Wage = 10 WHERE EmployeeId = 2;"));
    ASSERT_EQ(Query(QStringLiteral("SELECT typeof(Wage) FROM Employees WHERE EmployeeId = 2")).toString(), QStringLiteral("integer"));
    DialogScript script;
    TypeInto(w, Cell(w, 2, QStringLiteral("Wage")), QStringLiteral("12.123456x"));
    Go(w, Cell(w, 1, QStringLiteral("FirstName")));
    // Digits after the fourth decimal are refused, not rounded, and the letter too: 12.123456x is
    // stored as 12.1234, now as a real.
    EXPECT_EQ(Query(QStringLiteral("SELECT typeof(Wage) || ' ' || Wage FROM Employees WHERE EmployeeId = 2")).toString(),
              QStringLiteral("real 12.1234"));

    // An empty Wage cell gets sixteen digits and a letter. The first nine digits are taken and the
    // rest refused, which leaves 100000000.
    TypeNewEmployee(View(w), w.Adodc1, QStringLiteral("Zoe"), QStringLiteral("Zed"), QStringLiteral("1000000000000000x"));
    Press(View(w), Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(Query(QStringLiteral("SELECT typeof(Wage) || ' ' || Wage FROM Employees WHERE FirstName = 'Zoe'")).toString(),
              QStringLiteral("integer 100000000"));
    EXPECT_TRUE(script.Asked().empty());
}

// Dates typed into the table are stored in the program's one form, and the table shows them as
// typed; an older row's typed date shows the same way.
TEST_F(EmployeeAdminWindowTest, DatesTypedIntoTheTableAreStoredInTheProgramsForm)
{
    // SQLite ignores case in column names, so BirthDate here and Birthdate below are the same
    // column. The value is deliberately left as typed text, not in the stored form.
    frmTimeClock& w = OpenView(NoAdminPassword + Staff + QStringLiteral("UPDATE Employees SET BirthDate = '12/25/1975' WHERE EmployeeId = 2;"));
    DialogScript script;
    // Month first, with slashes or dashes: 3/7/1980 is March 7, and 12-1-2019 is December 1.
    TypeInto(w, Cell(w, 1, QStringLiteral("Birthdate")), QStringLiteral("3/7/1980"));
    TypeInto(w, Cell(w, 1, QStringLiteral("DateHired")), QStringLiteral("12-1-2019"));
    Go(w, Cell(w, 2, QStringLiteral("FirstName")));
    EXPECT_EQ(Employee(QStringLiteral("Birthdate"), 1).toString(), QStringLiteral("1980-03-07 00:00:00"));
    EXPECT_EQ(Employee(QStringLiteral("DateHired"), 1).toString(), QStringLiteral("2019-12-01 00:00:00"));
    EXPECT_EQ(EmployeeCellText(QStringLiteral("Birthdate"), w.Adodc1.Value(RowOf(w, 1), QStringLiteral("Birthdate"))),
              QStringLiteral("3/7/1980"));
    // Both forms of stored date show alike, so an older row looks no different from a new one.
    EXPECT_EQ(EmployeeCellText(QStringLiteral("Birthdate"), w.Adodc1.Value(RowOf(w, 2), QStringLiteral("Birthdate"))),
              QStringLiteral("12/25/1975"));

    // What is no date is said so, and the cell keeps what it held.
    script.ExpectMsgBox(EmployeeCellRefusedTitle, dialogs::Ok).TextContains(QStringLiteral("\"2/30/1980\" is not"));
    // February has no 30th. The text has the right shape, so the refusal has to come from checking
    // the calendar.
    TypeInto(w, Cell(w, 1, QStringLiteral("Birthdate")), QStringLiteral("2/30/1980"));
    Go(w, Cell(w, 2, QStringLiteral("FirstName")));
    EXPECT_EQ(Employee(QStringLiteral("Birthdate"), 1).toString(), QStringLiteral("1980-03-07 00:00:00"));
}

// How a text reaches a cell of the employee table.
enum class Entry { OpenCellAndTab, TypedIntoTheTableAndDown, NewRowAndDown };

// One case: the date column, the text typed into it and the way it gets there.
struct TimeWithoutDate {
    const char* column;
    const char* typed;
    Entry entry;
};

// Lets googletest print a failing case readably instead of as raw bytes. The entry shows as its
// number: 0 for the open cell, 1 for typing into the table, 2 for a new row.
std::ostream& operator<<(std::ostream& os, const TimeWithoutDate& c)
{
    return os << c.column << " \"" << c.typed << "\" " << static_cast<int>(c.entry);
}

class TimeTypedAsADateTest : public EmployeeAdminWindowTest, public ::testing::WithParamInterface<TimeWithoutDate> {};

// A time typed alone names no day: the date cells refuse it as they refuse any other text that is
// no date, and keep what they held, instead of storing the day a time alone lies on (12/30/1899).
TEST_P(TimeTypedAsADateTest, IsRefusedAndTheCellKeepsWhatItHeld)
{
    const TimeWithoutDate& c = GetParam();
    const QString column = QString::fromLatin1(c.column);
    const QString typed = QString::fromLatin1(c.typed);
    // Staff gives employee 1 a hire date but no birth date. Setting one means that either column
    // has a value to keep.
    frmTimeClock& w = OpenView(NoAdminPassword + Staff
                               + QStringLiteral("UPDATE Employees SET BirthDate = '1975-12-25 00:00:00' WHERE EmployeeId = 1;"));
    const qint64 employees = Count(QStringLiteral("Employees"));
    DialogScript script;
    // Queued before the typing, since the refusal comes while the cell is being accepted.
    script.ExpectMsgBox(EmployeeCellRefusedTitle, dialogs::Ok)
        .TextContains(QStringLiteral("must be a date"))
        .TextContains(QStringLiteral("\"%1\" is not").arg(typed));

    switch (c.entry) {
    case Entry::OpenCellAndTab:
        TypeInto(w, Cell(w, 1, column), typed);
        Go(w, Cell(w, 2, QStringLiteral("FirstName")));
        break;
    case Entry::TypedIntoTheTableAndDown:
        Go(w, Cell(w, 1, column));
        // The first key opens the cell; the rest goes into it.
        QTest::keyClick(View(w), typed.at(0).toLatin1());
        ASSERT_NE(View(w)->indexWidget(View(w)->currentIndex()), nullptr);
        QTest::keyClicks(View(w)->indexWidget(View(w)->currentIndex()), typed.mid(1));
        // The key goes to the open editor if there is one and otherwise to the table.
        QTest::keyClick(View(w)->indexWidget(View(w)->currentIndex()) ? View(w)->indexWidget(View(w)->currentIndex()) : View(w),
                        Qt::Key_Down);
        break;
    case Entry::NewRowAndDown: {
        const int row = w.Adodc1.rowCount() - 1;
        // The last name is what the new row is found by afterwards.
        TypeInto(w, w.Adodc1.index(row, w.Adodc1.ColumnIndex(QStringLiteral("LastName"))), QStringLiteral("Newman"));
        TypeInto(w, w.Adodc1.index(row, w.Adodc1.ColumnIndex(column)), typed);
        QTest::keyClick(View(w)->indexWidget(View(w)->currentIndex()) ? View(w)->indexWidget(View(w)->currentIndex()) : View(w),
                        Qt::Key_Down);
        break;
    }
    }
    QCoreApplication::processEvents();

    EXPECT_EQ(script.Pending(), 0);
    if (c.entry == Entry::NewRowAndDown) {
        // The refusal concerns the cell and not the row: the new employee is saved with the date
        // left NULL.
        EXPECT_EQ(Count(QStringLiteral("Employees")), employees + 1);
        EXPECT_TRUE(Query(QStringLiteral("SELECT %1 FROM Employees WHERE LastName = 'Newman'").arg(column)).isNull());
    } else {
        // The stored value each column held before the typing: the birth date set above, or the
        // hire date from Staff.
        EXPECT_EQ(Employee(column, 1).toString(), column == QLatin1String("Birthdate") ? QStringLiteral("1975-12-25 00:00:00")
                                                                                       : QStringLiteral("2001-03-15 00:00:00"));
        EXPECT_EQ(EmployeeCellText(column, w.Adodc1.Value(RowOf(w, 1), column)),
                  column == QLatin1String("Birthdate") ? QStringLiteral("12/25/1975") : QStringLiteral("3/15/2001"));
    }
}

// "12 AM" and "0:00" are midnight, where the time part is zero and the value alone looks like a
// plain date. They make sure that the refusal goes by the text typed.
INSTANTIATE_TEST_SUITE_P(
    Cells, TimeTypedAsADateTest,
    ::testing::Values(TimeWithoutDate{"Birthdate", "8:30", Entry::OpenCellAndTab},
                      TimeWithoutDate{"Birthdate", "12 AM", Entry::OpenCellAndTab},
                      TimeWithoutDate{"DateHired", "8:30 PM", Entry::OpenCellAndTab},
                      TimeWithoutDate{"DateHired", "0:00", Entry::OpenCellAndTab},
                      TimeWithoutDate{"Birthdate", "8:30", Entry::TypedIntoTheTableAndDown},
                      TimeWithoutDate{"DateHired", "8:30", Entry::TypedIntoTheTableAndDown},
                      TimeWithoutDate{"Birthdate", "8:30", Entry::NewRowAndDown},
                      TimeWithoutDate{"DateHired", "8:30", Entry::NewRowAndDown}));

namespace {

// Saving with Down moves the current row by program. A click afterwards has to replace the
// highlight, not add to it, so the highlighted rows are counted after each of two clicks.
TEST_F(EmployeeAdminWindowTest, AfterANewRowSavedWithDownAClickedRowIsTheOnlyOneHighlighted)
{
    frmTimeClock& w = OpenView();
    // Shown on screen so that the cells have real positions to click at.
    w.show();
    DialogScript script;
    TypeNewEmployee(View(w), w.Adodc1, QStringLiteral("John"), QStringLiteral("Adams"), QStringLiteral("12"));
    Press(View(w), Qt::Key_Down);
    QCoreApplication::processEvents();
    ASSERT_EQ(Count(QStringLiteral("Employees")), 3);

    // A person clicks the first row's name, then the second's.
    for (int row : {0, 1}) {
        const int column = w.Adodc1.ColumnIndex(QStringLiteral("LastName"));
        const QRect cell = View(w)->visualRect(View(w)->model()->index(row, column));
        ASSERT_TRUE(cell.isValid());
        // visualRect counts from the viewport, so the click has to be sent there and not to the
        // table around it.
        QTest::mouseClick(View(w)->viewport(), Qt::LeftButton, {}, cell.center());
        QCoreApplication::processEvents();
        // selectedRows lists rows highlighted over their whole width, so this also shows that a
        // click picks the full row.
        const QModelIndexList highlighted = View(w)->selectionModel()->selectedRows();
        ASSERT_EQ(highlighted.size(), 1) << "after clicking row " << row;
        EXPECT_EQ(highlighted.first().row(), row);
        EXPECT_EQ(View(w)->currentIndex().row(), row);
    }
    EXPECT_TRUE(script.Asked().empty());
}

} // namespace
