#include "timeclock/window/frmTimeClock.h"

#include "platform/trap/Trap.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/PaneHost.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/ThreeDColors.h"
#include "platform/widgets/Twips.h"
#include "timeclock/window/MaintenanceMenu.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

const QString kModule = QStringLiteral("frmTimeClock");

} // namespace

void frmTimeClock::SetTcModeToTimeClock()
{
    trap::Guard guard(kModule, QStringLiteral("SetTcModeToTimeClock"));
    SetMainMenusEnabled(true);
    // The clock view has no SQL command box: a way back taken while it is open closes it too.
    if (mnuFileQueryDb->isChecked())
        CloseQueryBox(*this);
    ScreenMode = QStringLiteral("TimeClock");
    SetupEmployeeGrid();
    grdEmployees->setVisible(true);
    SetupTimeCardGrid();
    TimeCardLock();
    SSSplitter1->SetPaneControl(0, grdEmployees);
    // Whatever view is left, nobody stays selected: a name above the empty card, or a clock
    // button still live, would punch the last employee for the next person who presses it.
    ForgetSelection();
    grdEmployees->setVisible(true);
    // Compared in whole pixels, as the window is sized: the width the employee view gave it.
    if (width() == widgets::ToPixels(EmployeeViewWidth, this))
        SetWidthTwips(TimeClockWidth);
}

void frmTimeClock::SetMainMenusEnabled(bool enabled)
{
    for (QMenu* menu : {mnuFile, mnuAdmin, mnuReports})
        menu->menuAction()->setEnabled(enabled);
}

void frmTimeClock::ReSetCntrlPositions()
{
    trap::Guard guard(kModule, QStringLiteral("ReSetCntrlPositions"));
    FillDefaultPanes();
    for (QPushButton* b : cmdTimeClock) {
        b->setVisible(false);
        b->setVisible(true);
    }
    RestoreControlColors();
}

void frmTimeClock::RestoreControlColors()
{
    auto normal = [this](QObject* b) { SetNormalLook(Colors, b); };
    auto close = [this](QObject* b) { SetCloseLook(Colors, b); };
    for (QPushButton* b : cmdTimeClock)
        normal(b);
    close(cmdEmpAdmin[0]);
    normal(cmdPw[0]);
    close(cmdPw[1]);
    normal(cmdOvtMethod[0]);
    close(cmdOvtMethod[1]);
    normal(cmdRpts[0]);
    close(cmdRpts[1]);
    normal(cmdRpts[2]);
    normal(cmdYtdRpt[0]);
    normal(cmdYtdRpt[1]);
    close(cmdYtdRpt[2]);
    for (std::size_t i = 1; i < cmdEmpAdmin.size(); ++i)
        normal(cmdEmpAdmin[i]);

    widgets::SetBackColor(cmboExportTo, Colors.ColorPaleYellow);
    widgets::SetListColors(cmboExportTo, Colors.ColorWhite, Colors.ColorPaleYellow);
    widgets::SetBackColor(Calendar, Colors.ColorBtnBack);
}

void frmTimeClock::SetStatusMsg(const QString& text)
{
    if (QLabel* msg = StatusBar1->Panel(QStringLiteral("Msg")))
        msg->setText(text);
}

void frmTimeClock::StatusBar1_PanelClick(int)
{
}
