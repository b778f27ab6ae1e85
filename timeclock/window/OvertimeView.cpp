#include "timeclock/window/frmTimeClock.h"

// The overtime panel: the administrator picks which overtime rule the hours computation follows.

#include "platform/trap/Trap.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/PaneHost.h"
#include "timeclock/clock/OvertimeRules.h"
#include "timeclock/startup/Program.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace {

const QString kModule = QStringLiteral("frmTimeClock");

// Shows the method in force without storing it again; a stored method no option names leaves none chosen.
void ShowChosen(std::array<QRadioButton*, 4>& options, int method)
{
    for (int i = 0; i < static_cast<int>(options.size()); ++i) {
        QRadioButton* option = options[static_cast<std::size_t>(i)];
        const QSignalBlocker quiet(option);
        option->setAutoExclusive(false);
        option->setChecked(i == method);
        option->setAutoExclusive(true);
    }
}

} // namespace

void frmTimeClock::mnuAdminOvtCal_Click()
{
    trap::Guard guard(kModule, QStringLiteral("mnuAdminOvtCal_Click"));
    if (!Allowed(p_, QStringLiteral("Admin"), Hooks()))
        return;
    ScreenMode = QStringLiteral("AdminOvtCal");
    DisableTimeCard();
    grdEmployees->setVisible(false);
    SSSplitter1->SetPaneControl(0, pnlOvtMethod);
    pnlOvtMethod->setVisible(true);
    SetMainMenusEnabled(false);
    ShowOvertimeMethodChosen();
}

void frmTimeClock::ShowOvertimeMethodChosen()
{
    ShowChosen(optOvtMethod, p_.OvertimeMethod);
    setOvtCalcDescription();
}

void frmTimeClock::setOvtCalcDescription()
{
    if (const auto text = OvtCalcDescription(p_.OvertimeMethod))
        txtOvtMethod->setPlainText(*text);
}

void frmTimeClock::optOvtMethod_Click(int Index)
{
    trap::Guard guard(kModule, QStringLiteral("optOvtMethod_Click"), {Index});
    if (Index < 0 || Index >= static_cast<int>(optOvtMethod.size()))
        return;
    CmdBtnExit(*this, optOvtMethod[static_cast<std::size_t>(Index)]);
    // The database is written first: this clock never works by a rule the others would not find stored.
    if (!ChooseOvertimeMethod(p_, Index))
        ShowChosen(optOvtMethod, p_.OvertimeMethod);
    setOvtCalcDescription();
}

void frmTimeClock::cmdOvtMethod_Click(int Index)
{
    trap::Guard guard(kModule, QStringLiteral("cmdOvtMethod_Click"), {Index});
    if (Index != 0 && Index != 1)
        return;
    CmdBtnClick(*this, cmdOvtMethod[static_cast<std::size_t>(Index)]);
    pnlOvtMethod->setVisible(false);
    SetTcModeToTimeClock();
}
