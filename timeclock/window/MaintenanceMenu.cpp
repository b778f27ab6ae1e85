/*
 * Connects the maintenance entries of the File menu and the SQL command box to handlers that ask
 * the administrator gate, switch the window's views and leave the database work to the routines of
 * MaintenanceTools.h. The query box and the password listing both borrow the time card grid and
 * its data control Adodc1, so each calls DisableTimeCard and records itself in ScreenMode. Both
 * entries are toggles whose tick is their state: choosing a ticked one goes back through
 * SetTcModeToTimeClock without asking the gate.
 */
#include "timeclock/window/MaintenanceMenu.h"

#include "platform/trap/Trap.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/PaneHost.h"
#include "platform/widgets/StatusBar.h"
#include "timeclock/window/Gates.h"
#include "timeclock/window/MaintenanceTools.h"
#include "timeclock/reports/PrintRoutines.h"
#include "timeclock/window/frmTimeClock.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <functional>

namespace {

const QString Module = QStringLiteral("frmTimeClock");
// The status bar and the SQL command box take turns in this pane; opening and closing the box must
// name the same one.
constexpr int StatusPane = 5;

bool AdminAllowed(frmTimeClock& w)
{
    return Allowed(w.Prog(), QStringLiteral("Admin"), w.Hooks());
}

// The time card hides the columns it does not show by their place; another table shows them all.
void ShowEveryColumn(widgets::DataGrid& grid, const ado::DataControl& dc)
{
    for (int c = 0; c < dc.columnCount(); ++c)
        grid.SetColumnHidden(c, false);
}

// Handed to RunQueryBoxStatement as its callback and run after the read, so the columns counted
// here are those of the new result, not of the time card.
void ShowTimeCardGrid(frmTimeClock& w)
{
    widgets::DataGrid& grid = *w.grdTimeCard;
    grid.SetDataSource(w.Adodc1.Model());
    ShowEveryColumn(grid, w.Adodc1);
    grid.SetOddRowBackColor(w.Colors.ColorWhite);
    grid.SetEvenRowBackColor(w.Colors.ColorPaleYellow);
    w.InitTdbGrid(grid, true);
    grid.show();
    grid.SetWidestTexts({});
    grid.FitColumns();
}

} // namespace

void ConnectMaintenanceMenu(frmTimeClock& w, PrintContext& ctx)
{
    // A function instead of a stored flag: the print layer gets the tick as it stands at the
    // moment it asks.
    ctx.PrintToScreen = [&w] { return w.mnuPrintToScreen->isChecked(); };
    // A QAction that is not checkable reports itself unchecked, and the handlers of these two
    // entries need the tick to tell opening from closing.
    w.mnuFileQueryDb->setCheckable(true);
    w.mnuFileShowPws->setCheckable(true);

    const auto click = [&w](QAction* entry, std::function<void()> handler) {
        ConnectMenuEntry(entry, &w, std::move(handler));
    };
    click(w.mnuPrintToScreen, [&w, &ctx] { mnuPrintToScreen_Click(w, ctx); });
    click(w.mnuResetDb, [&w] { mnuResetDb_Click(w); });
    click(w.mnuFileDbSchema, [&w, &ctx] { mnuFileDbSchema_Click(w, ctx); });
    click(w.mnuFileDbProps, [&w] { mnuFileDbProps_Click(w); });
    click(w.mnuFileQueryDb, [&w] { mnuFileQueryDb_Click(w); });
    click(w.mnuFileTestFunction, [&w] { mnuFileTestFunction_Click(w); });
    click(w.mnuFileShowPws, [&w] { mnuFileShowPws_Click(w); });
    QObject::connect(w.txCmd, &QLineEdit::returnPressed, &w, [&w] { txCmd_Enter(w); });
}

void mnuPrintToScreen_Click(frmTimeClock& w, PrintContext& ctx)
{
    trap::Guard guard(Module, QStringLiteral("mnuPrintToScreen_Click"));
    // The tick still shows the old state here, so the wanted state is its opposite. It changes
    // only once the gate has agreed; a refusal leaves both the tick and the print layer as they
    // were.
    const bool ticked = !w.mnuPrintToScreen->isChecked();
    if (ticked && !AdminAllowed(w))
        return;
    w.mnuPrintToScreen->setChecked(ticked);
    ScrnPrintSwitched(ctx, ticked);
}

void mnuResetDb_Click(frmTimeClock& w)
{
    trap::Guard guard(Module, QStringLiteral("mnuResetDb_Click"));
    if (!AdminAllowed(w))
        return;
    // A card left on the screen would show, and could save over, entries that are gone.
    if (ResetDataBase(w.Prog()) && w.ScreenMode == QLatin1String("TimeClock"))
        w.SetTcModeToTimeClock();
}

void mnuFileDbSchema_Click(frmTimeClock& w, PrintContext& ctx)
{
    trap::Guard guard(Module, QStringLiteral("mnuFileDbSchema_Click"));
    if (!AdminAllowed(w))
        return;
    ShowDbSchema(w.Prog(), ctx);
    // Printed from the clock view, the listing ends there as the reports do, with nobody selected;
    // a panel open beside it stays.
    if (w.ScreenMode == QLatin1String("TimeClock") && w.SSSplitter1->PaneControl(0) == w.grdEmployees)
        w.SetTcModeToTimeClock();
}

void mnuFileDbProps_Click(frmTimeClock& w)
{
    trap::Guard guard(Module, QStringLiteral("mnuFileDbProps_Click"));
    if (AdminAllowed(w))
        ShowDbProperties(w.Prog());
}

void mnuFileQueryDb_Click(frmTimeClock& w)
{
    trap::Guard guard(Module, QStringLiteral("mnuFileQueryDb_Click"));
    if (w.mnuFileQueryDb->isChecked()) {
        CloseQueryBox(w);
        w.SetTcModeToTimeClock();
        return;
    }
    if (!AdminAllowed(w))
        return;
    // The query's rows are nobody's card: no name above them, and no clock button acting for the
    // employee who was shown before.
    w.DisableTimeCard();
    // CloseQueryBox takes these steps back one for one, so a change to the pane, the visibility or
    // the tick here needs its counterpart there.
    w.StatusBar1->hide();
    w.SSSplitter1->SetPaneControl(StatusPane, w.txCmd);
    w.txCmd->setVisible(true);
    w.txCmd->setText(QueryBoxStartText());
    w.mnuFileQueryDb->setChecked(true);
    w.ScreenMode = QStringLiteral("Query");
}

void CloseQueryBox(frmTimeClock& w)
{
    w.txCmd->hide();
    w.SSSplitter1->SetPaneControl(StatusPane, w.StatusBar1);
    w.StatusBar1->show();
    w.mnuFileQueryDb->setChecked(false);
}

void txCmd_Enter(frmTimeClock& w)
{
    trap::Guard guard(Module, QStringLiteral("txCmd_KeyPress"));
    const QString typed = w.txCmd->text();
    // Hides the old rows while the query runs. The grid comes back through ShowTimeCardGrid, which
    // is called after a failed read too, so a mistyped query does not leave it hidden. A command
    // has no such callback and must not hide the grid.
    if (IsQueryText(typed))
        w.grdTimeCard->hide();
    RunQueryBoxStatement(w.Prog(), w.Adodc1, typed, [&w] { ShowTimeCardGrid(w); });
}

void mnuFileTestFunction_Click(frmTimeClock& w)
{
    trap::Guard guard(Module, QStringLiteral("mnuFileTestFunction_Click"));
    if (AdminAllowed(w))
        TestFunction(w.Prog());
}

void mnuFileShowPws_Click(frmTimeClock& w)
{
    trap::Guard guard(Module, QStringLiteral("mnuFileShowPws_Click"));
    if (w.mnuFileShowPws->isChecked()) {
        w.mnuFileShowPws->setChecked(false);
        w.SetTcModeToTimeClock();
        return;
    }
    if (!AdminAllowed(w))
        return;
    w.mnuFileShowPws->setChecked(true);
    w.ScreenMode = QStringLiteral("AdminShowPws");
    w.DisableTimeCard();
    w.grdEmployees->hide();
    SetupPassWordGrid(w);
}

void SetupPassWordGrid(frmTimeClock& w)
{
    trap::Guard guard(Module, QStringLiteral("SetupPassWordGrid"));
    w.ScreenMode = QStringLiteral("AdminShowPws");
    // The rows listed here belong to no selected employee, so there is nobody for a clock button
    // to act for.
    for (QPushButton* button : w.cmdTimeClock)
        button->setEnabled(false);
    widgets::DataGrid& grid = *w.grdTimeCard;
    grid.SetCaption(QStringLiteral("Passwords"));
    // The rows are read before the grid is set up, because ShowEveryColumn goes by the number of
    // columns the data control has at that moment.
    BindPasswordGrid(w.Prog(), w.Adodc1);
    grid.SetDataSource(w.Adodc1.Model());
    ShowEveryColumn(grid, w.Adodc1);
    w.InitTdbGrid(grid, true);
    grid.SetWidestTexts({});
    grid.FitColumns();
}
