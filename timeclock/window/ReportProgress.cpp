/*
 * Shows a report's progress in the window and keeps menu entries disabled while it runs.
 * ProgressInStatusPane returns three callbacks: Begin takes the hold and puts the bar into pane 5,
 * Step moves it and runs pending events, and End undoes what Begin did. The hold remembers just
 * the entries it disabled itself, which is what lets several holds nest.
 */
#include "timeclock/window/ReportProgress.h"

#include "platform/widgets/PaneHost.h"
#include "platform/widgets/StatusBar.h"
#include "timeclock/reports/PrintRoutines.h"
#include "timeclock/window/frmTimeClock.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QProgressBar>

#include <memory>
#include <utility>

namespace {

// Submenus are walked first, then their own entry is held like the others. An entry already
// disabled is not recorded, so releasing the hold cannot enable what someone else had turned off.
void HoldEntries(QMenu* menu, std::vector<QPointer<QAction>>& held)
{
    for (QAction* entry : menu->actions()) {
        if (entry->menu())
            HoldEntries(entry->menu(), held);
        if (entry->isSeparator() || !entry->isEnabled())
            continue;
        entry->setEnabled(false);
        held.emplace_back(entry);
    }
}

}

MenusHeldForReport::MenusHeldForReport(frmTimeClock& tc)
{
    for (QMenu* menu : {tc.mnuFile, tc.mnuAdmin, tc.mnuReports})
        HoldEntries(menu, held_);
    if (tc.mnuHelpAbout->isEnabled()) {
        tc.mnuHelpAbout->setEnabled(false);
        held_.emplace_back(tc.mnuHelpAbout);
    }
}

MenusHeldForReport::~MenusHeldForReport()
{
    // The QPointer is null for an entry deleted during the hold, and such an entry is skipped.
    for (const QPointer<QAction>& entry : held_) {
        if (entry)
            entry->setEnabled(true);
    }
}

ReportProgress ProgressInStatusPane(frmTimeClock& tc)
{
    ReportProgress progress;
    // Begin creates the hold and End releases it, so both callbacks share one holder. The
    // shared_ptr keeps them copyable, which a captured unique_ptr would not.
    auto held = std::make_shared<std::unique_ptr<MenusHeldForReport>>();
    progress.Begin = [&tc, held](int steps) {
        *held = std::make_unique<MenusHeldForReport>(tc);
        tc.StatusBar1->hide();
        tc.SSSplitter1->SetPaneControl(5, tc.ProgressBar);
        tc.ProgressBar->setRange(0, steps);
        tc.ProgressBar->setValue(tc.ProgressBar->minimum());
        tc.ProgressBar->setVisible(true);
    };
    progress.Step = [&tc](int done) {
        tc.ProgressBar->setValue(done);
        QCoreApplication::processEvents();
    };
    progress.End = [&tc, held] {
        held->reset();
        tc.ProgressBar->setValue(tc.ProgressBar->minimum());
        tc.ProgressBar->setVisible(false);
        tc.SSSplitter1->SetPaneControl(5, tc.StatusBar1);
        tc.StatusBar1->setVisible(true);
    };
    return WithProgressOnScrnPrint(*tc.Printing, std::move(progress));
}
