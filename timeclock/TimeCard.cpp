// The time clock view's employee list and empty, locked time card as the window's life cycle
// needs them; selecting, punching, unlocking and the card's column formats build on these.

#include "timeclock/frmTimeClock.h"

#include "platform/trap/Trap.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/StatusBar.h"
#include "timeclock/Bitmaps.h"
#include "timeclock/DbHelpers.h"
#include "timeclock/EmployeeList.h"
#include "timeclock/Program.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

namespace {

const QString kModule = QStringLiteral("frmTimeClock");

} // namespace

// Asks for every TimeClock column of employee 0, so the card gets its full set of fields to hide
// or show before an employee is chosen.
QString frmTimeClock::EmptyTimeCardQuery()
{
    return QStringLiteral("Select * From TimeClock Where EmployeeId = 0 and Posted = 0 Order By TimeIn ");
}

// Copies the employee rows into ListRs, binds it to the list grid and then shows the name column
// alone. The id and password columns stay in ListRs, so a chosen row can still be matched to them.
void frmTimeClock::SetupEmployeeGrid()
{
    trap::Guard guard(kModule, QStringLiteral("SetupEmployeeGrid"));
    mnuAdminWhosPunchedIn->setChecked(false);
    grdEmployees->SetCaption(AllEmployeesCaption);

    // Sizing to no rows first means a failed read leaves an empty list with its four columns, not
    // the names of an earlier call.
    ListRs.ReDim(0, 4);
    if (const auto rows = EmployeeListRows(*p_.VmAdoCn)) {
        // Sized before the loop, because SetValue writes by row and column position.
        ListRs.ReDim(static_cast<int>(rows->size()), 4);
        for (std::size_t r = 0; r < rows->size(); ++r) {
            for (std::size_t c = 0; c < (*rows)[r].size(); ++c)
                ListRs.SetValue(static_cast<int>(r), static_cast<int>(c), (*rows)[r][c]);
        }
    }
    ListRs.SetColumnTitle(ListColEmployeeId, QStringLiteral("EmployeeId"));
    ListRs.SetColumnTitle(ListColName, QStringLiteral("Employees"));
    ListRs.SetColumnTitle(ListColPassword, QStringLiteral("Password"));
    grdEmployees->SetDataSource(&ListRs);

    InitTdbGrid(*grdEmployees, false);
    grdEmployees->SetColumnHeadersVisible(false);
    for (int c = 0; c < ListRs.ColumnCount(); ++c)
        grdEmployees->SetColumnHidden(c, c != ListColName);
    grdEmployees->SetButtonColumn(ListColName, true);
    // The switches are read after InitTdbGrid, changed in one field and written back, so the other
    // settings stay as they were.
    widgets::GridSwitches s = grdEmployees->Switches();
    s.CellTips = 0;
    grdEmployees->SetSwitches(s);
    grdEmployees->SetForeColor(Qt::black);

    SetEmployeeBtnSize();
    grdEmployees->View()->viewport()->update();
    StatusBar1->setFont(GridBodyFont);
}

void frmTimeClock::SetupTimeCardGrid()
{
    // A step that fails is passed over: the view must end in the time clock mode whatever happens.
    trap::Guard guard(kModule, QStringLiteral("SetupTimeCardGrid"), {}, trap::OnError::Silent);
    // The source and connection have to be in place before Refresh, and the columns hidden below
    // exist only once Refresh has run.
    Adodc1.SetRecordSource(EmptyTimeCardQuery());
    InitDcClientSide(Adodc1, *p_.VmAdoCn);
    Adodc1.Refresh();
    grdTimeCard->SetDataSource(&Adodc1);
    grdTimeCard->setVisible(true);
    grdTimeCard->SetEvenRowBackColor(Colors.ColorWhite);
    grdTimeCard->SetOddRowBackColor(Colors.ColorPaleYellow);
    const QStringList shown = {QStringLiteral("TimeIn"), QStringLiteral("TimeOut"), QStringLiteral("Hours")};
    for (int c = 0; c < Adodc1.columnCount(); ++c)
        grdTimeCard->SetColumnHidden(c, true);
    // Shown by name after all are hidden, so the order of the columns in the query does not
    // matter. A name the query lacks gives a negative index and is skipped.
    for (const QString& name : shown) {
        const int c = Adodc1.ColumnIndex(name);
        if (c >= 0)
            grdTimeCard->SetColumnHidden(c, false);
    }
    InitTdbGrid(*grdTimeCard, false);
    widgets::GridSwitches s = grdTimeCard->Switches();
    s.CellTips = 0;
    grdTimeCard->SetSwitches(s);
    ScreenMode = QStringLiteral("TimeClock");
}

// Puts the card's grid, the TimeCardLocked flag and the picture on button 1 into the locked state
// together, so that they agree.
void frmTimeClock::TimeCardLock()
{
    trap::Guard guard(kModule, QStringLiteral("TimeCardLock"), {}, trap::OnError::Silent);
    InitTdbGrid(*grdTimeCard, false);
    TimeCardLocked = true;
    grdTimeCard->View()->viewport()->update();
    cmdTimeClock[1]->setIcon(ClockBitmap(ClosedLockBitmap));
}

// Empties the caption, message panel and displayed rows, and turns off every card button, the lock
// button among them. The lock flag and ScreenMode are left alone.
void frmTimeClock::DisableTimeCard()
{
    trap::Guard guard(kModule, QStringLiteral("DisableTimeCard"));
    grdTimeCard->SetCaption(QString());
    // The panel is looked up by name and may be absent, in which case there is no message to
    // clear.
    if (QLabel* msg = StatusBar1->Panel(QStringLiteral("Msg")))
        msg->clear();
    grdTimeCard->ClearDisplay();
    for (QPushButton* b : cmdTimeClock)
        b->setEnabled(false);
    mnuReportsDspVacSckStatus->setEnabled(false);
}
