/*
 * Runs the pay-period panel from its menu entry to the finished report. Opening it checks
 * permission, puts the panel into pane 0 and fills its boxes; cmdRpts_Click then makes a proof,
 * closes the panel or posts the period. Proof and post both go through the window's
 * RptProcessTimeCards, which packs the boxes into a request, supplies hooks for status, progress
 * and settings, and calls the free function of the same name. The export folder is kept in the
 * registry between runs, so that FinishExportsLeftPending can look there for an export a stopped
 * run left behind.
 */
#include "timeclock/window/frmTimeClock.h"

// The pay-period panel's view: opening it, its buttons, the run behind the proof and final
// reports, and the list of closed periods that reopening starts from.

#include "platform/dialogs/Dialogs.h"
#include "platform/format/DateText.h"
#include "platform/registry/Registry.h"
#include "platform/trap/Trap.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/PaneHost.h"
#include "timeclock/payroll/PayPeriodRun.h"
#include "timeclock/reports/PrintRoutines.h"
#include "timeclock/startup/Program.h"
#include "timeclock/window/ReportProgress.h"
#include "timeclock/window/RptPanel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <optional>

namespace {

const QString kModule = QStringLiteral("frmTimeClock");

// Where the last pay-period run exported to: where a run stopped after its close left its export.
const QString LastExportFolderKey = QStringLiteral("ExportFolder");

// Gives an empty string when no run has saved a folder yet.
QString LastExportFolder()
{
    return registry::GetSetting(Program::Product(), QStringLiteral("frmTimeClock"), LastExportFolderKey, QString());
}

} // namespace

void frmTimeClock::ConnectPayPeriod()
{
    // Each connection captures its own copy of i, so the handler learns which button was pressed:
    // 0 proof, 1 close, 2 post.
    for (int i = 0; i < static_cast<int>(cmdRpts.size()); ++i)
        connect(cmdRpts[i], &QPushButton::clicked, this, [this, i] { cmdRpts_Click(i); });
    ConnectMenuEntry(mnuAdminProcessPayPeriod, this, [this] { mnuAdminProcessPayPeriod_Click(); });
    ConnectMenuEntry(mnuReOpenPP, this, [this] { mnuReOpenPP_Click(); });
}

// Permission is asked first, so a refusal leaves the view as it was. The panel starts with detail
// checked and today's date, whatever was there before; the export choices come from the stored
// settings.
void frmTimeClock::mnuAdminProcessPayPeriod_Click()
{
    trap::Guard guard(kModule, QStringLiteral("mnuAdminProcessPayPeriod_Click"));
    if (!Allowed(p_, QStringLiteral("Admin"), Hooks()))
        return;
    DisableTimeCard();
    grdEmployees->setVisible(false);
    SSSplitter1->SetPaneControl(0, RptPanel);
    cbxIncludeDetail->setChecked(true);
    RptPanel->setVisible(true);
    txtPpEnding->setText(datetext::ShortDate(p_.Now().date()));
    RptPanel->LoadExportSettings();
    txtPpEnding->setFocus();
    // Only the menu titles are disabled, which keeps another panel from being opened from them
    // while this one is in the pane.
    mnuAdmin->menuAction()->setEnabled(false);
    mnuReports->menuAction()->setEnabled(false);
}

void frmTimeClock::cmdRpts_Click(int Index)
{
    trap::Guard guard(kModule, QStringLiteral("cmdRpts_Click"), {Index});
    CmdBtnClick(*this, cmdRpts[static_cast<std::size_t>(Index)]);
    switch (Index) {
    // A date that fails the check ends the click before any setting is saved or any run starts.
    case 0:
        if (!RptPanel->DateCheck())
            return;
        RptPanel->SaveExportSettings();
        RptProcessTimeCards(QStringLiteral("Proof"));
        break;
    case 1:
        RptPanel->setVisible(false);
        SSSplitter1->SetPaneControl(0, grdEmployees);
        grdEmployees->setVisible(true);
        RptPanel->SaveExportSettings();
        SetTcModeToTimeClock();
        break;
    case 2:
        // The date is checked before the question, so the question never names a date that failed.
        // Any answer but Yes leaves the period open.
        if (!RptPanel->DateCheck())
            return;
        if (dialogs::MsgBox(QStringLiteral("Are you sure you want to close the Pay Period ending ") + txtPpEnding->text()
                                + QLatin1Char('?'),
                            dialogs::YesNo, ClosePeriodTitle)
            == dialogs::Yes)
            RptProcessTimeCards(QStringLiteral("Post"));
        break;
    default:
        break;
    }
}

void frmTimeClock::FinishExportsLeftPending()
{
    trap::Guard guard(kModule, QStringLiteral("FinishExportsLeftPending"));
    SettleAndTellPendingExports(*p_.VmAdoCn, {LastExportFolder()});
}

void frmTimeClock::RptProcessTimeCards(const QString& ProofOrPost)
{
    trap::Guard guard(kModule, QStringLiteral("RptProcessTimeCards"), {ProofOrPost});
    // The request is filled before the run starts. The run lets window events through, and what is
    // typed meanwhile must not change a run half done.
    PayPeriodRequest request;
    request.ProofOrPost = ProofOrPost;
    request.PpEndingText = txtPpEnding->text();
    request.IncludeDetail = cbxIncludeDetail->isChecked();
    request.Export = cbxExport->isChecked();
    request.ExportTo = cmboExportTo->currentText();
    request.OvertimeMethod = p_.OvertimeMethod;

    // The run reaches the window only through these hooks. Yield lets pending events run, which is
    // why buttons and menus have to be held below.
    PayPeriodHooks hooks;
    hooks.Status = [this](const QString& text) { SetStatusMsg(text); };
    hooks.Yield = [] { QApplication::processEvents(); };
    const ReportProgress progress = ProgressInStatusPane(*this);
    hooks.ProgressBegin = progress.Begin;
    hooks.ProgressStep = progress.Step;
    hooks.ProgressEnd = progress.End;
    hooks.Now = p_.Now;
    // Read before the run, while the setting still names the folder of the previous run;
    // SaveExportFolder may replace it.
    hooks.LastExportFolder = LastExportFolder();
    // The next start looks there for an export a stopped run left pending, whatever folder it exports to.
    hooks.SaveExportFolder = [](const QString& folder) {
        registry::SaveSetting(Program::Product(), QStringLiteral("frmTimeClock"), LastExportFolderKey, folder);
    };

    // The window stays live while the run works; its buttons do not, so no run starts inside it,
    // and no menu entry changes or replaces the database the run reads and closes.
    RptPanel->SetRunning(true);
    // The optional lets the hold end at reset, before the panel's buttons return, and still ends
    // it if the method is left early. The progress hooks take a second hold inside this one; it
    // finds the entries already disabled and skips them, so its end does not enable them too soon.
    std::optional<MenusHeldForReport> held(std::in_place, *this);
    // The leading :: calls the free function; without it the name would mean this method.
    const PayPeriodOutcome outcome = ::RptProcessTimeCards(*Printing, *p_.VmAdoCn, request, hooks);
    held.reset();
    RptPanel->SetRunning(false);
    // After a cancelled export the box is cleared, so the next press runs without exporting unless
    // it is checked again.
    if (outcome.End == PayPeriodEnd::ExportCancelled)
        cbxExport->setChecked(false);
}

void frmTimeClock::mnuReOpenPP_Click()
{
    trap::Guard guard(kModule, QStringLiteral("mnuReOpenPP_Click"));
    if (!Allowed(p_, QStringLiteral("Admin"), Hooks()))
        return;
    DisableTimeCard();
    ReOpenClosedPP();
}
