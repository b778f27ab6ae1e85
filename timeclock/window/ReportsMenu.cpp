/*
 * Connects the Reports menu and runs its entries, each behind the Admin permission. The two
 * employee lists print at once through RunEmployeeList; the annual summary opens the year-to-date
 * panel in pane 0 instead. ConnectReportsMenu also gives that panel its links back to the window,
 * so that it can print, show progress and return the view on closing without knowing the window.
 */
#include "timeclock/window/ReportsMenu.h"

#include "platform/trap/Trap.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/PaneHost.h"
#include "timeclock/reports/EmployeeLists.h"
#include "timeclock/startup/Program.h"
#include "timeclock/window/Gates.h"
#include "timeclock/window/Looks.h"
#include "timeclock/window/ReportProgress.h"
#include "timeclock/window/YtdRptPan.h"
#include "timeclock/window/frmTimeClock.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>

namespace {

const QString kModule = QStringLiteral("frmTimeClock");

void RunEmployeeList(frmTimeClock& tc, EmployeeListKind kind)
{
    Program& p = tc.Prog();
    // A cancelled list leaves the window as it stands; every other outcome returns it to the time
    // clock view.
    if (RptEmployeeList(*tc.Printing, *p.VmAdoCn, kind, p.Now(), ProgressInStatusPane(tc)) != PrintOutcome::Cancelled)
        tc.SetTcModeToTimeClock();
}

}

// Needs the year-to-date panel to exist, so it must run after BuildPanels. The callbacks hold the
// window by reference and must not be called once it is gone.
void ConnectReportsMenu(frmTimeClock& tc)
{
    ConnectMenuEntry(tc.mnuPrintEmpList, &tc, [&tc] { mnuPrintEmpList_Click(tc); });
    ConnectMenuEntry(tc.mnuRptBirthdayList, &tc, [&tc] { mnuRptBirthdayList_Click(tc); });
    ConnectMenuEntry(tc.mnuReportAnnualSummary, &tc, [&tc] { mnuReportAnnualSummary_Click(tc); });

    YtdRptPan& pan = *tc.YtdRptPan;
    // The panel borrows this pointer while the window stays the owner. If tc.Printing were
    // replaced, it would have to be set here again.
    pan.Printing = tc.Printing.get();
    pan.Progress = [&tc] { return ProgressInStatusPane(tc); };
    pan.ButtonClick = [&tc](QAbstractButton* b) { CmdBtnClick(tc, b); };
    pan.ButtonExit = [&tc](QAbstractButton* b) { CmdBtnExit(tc, b); };
    pan.StatusMsg = [&tc](const QString& text) { tc.SetStatusMsg(text); };
    // Reverses mnuReportAnnualSummary_Click: the employee grid returns to pane 0 and the two menus
    // that opening disabled are enabled again.
    pan.Closed = [&tc] {
        tc.SSSplitter1->SetPaneControl(0, tc.grdEmployees);
        tc.grdEmployees->setVisible(true);
        tc.SetTcModeToTimeClock();
        tc.mnuAdmin->menuAction()->setEnabled(true);
        tc.mnuReports->menuAction()->setEnabled(true);
    };
}

void mnuPrintEmpList_Click(frmTimeClock& tc)
{
    trap::Guard guard(kModule, QStringLiteral("mnuPrintEmpList_Click"));
    if (Allowed(tc.Prog(), QStringLiteral("Admin"), tc.Hooks()))
        RptPhoneList(tc);
}

void mnuRptBirthdayList_Click(frmTimeClock& tc)
{
    trap::Guard guard(kModule, QStringLiteral("mnuRptBirthdayList_Click"));
    if (Allowed(tc.Prog(), QStringLiteral("Admin"), tc.Hooks()))
        RptBirthdayList(tc);
}

// Does not ask for permission itself; mnuPrintEmpList_Click does so before calling it.
void RptPhoneList(frmTimeClock& tc)
{
    RunEmployeeList(tc, EmployeeListKind::Phone);
}

void RptBirthdayList(frmTimeClock& tc)
{
    RunEmployeeList(tc, EmployeeListKind::Birthday);
}

void mnuReportAnnualSummary_Click(frmTimeClock& tc)
{
    trap::Guard guard(kModule, QStringLiteral("mnuReportAnnualSummary_Click"));
    if (!Allowed(tc.Prog(), QStringLiteral("Admin"), tc.Hooks()))
        return;
    // As every other panel: no employee's card stays live beside it, to be punched while the
    // administrator prints.
    tc.DisableTimeCard();
    // The grid is hidden before the panel takes its pane, and the panel is opened before it is
    // made visible.
    tc.grdEmployees->setVisible(false);
    tc.SSSplitter1->SetPaneControl(0, tc.YtdRptPan);
    tc.YtdRptPan->Open();
    tc.YtdRptPan->setVisible(true);
    // Both menus stay disabled until the panel's Closed callback enables them.
    tc.mnuAdmin->menuAction()->setEnabled(false);
    tc.mnuReports->menuAction()->setEnabled(false);
}
