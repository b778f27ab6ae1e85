#include "timeclock/window/ReportProgress.h"

#include "platform/widgets/PaneHost.h"
#include "platform/widgets/StatusBar.h"
#include "timeclock/window/frmTimeClock.h"

#include <QCoreApplication>
#include <QProgressBar>

ReportProgress ProgressInStatusPane(frmTimeClock& tc)
{
    ReportProgress progress;
    progress.Begin = [&tc](int steps) {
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
    progress.End = [&tc] {
        tc.ProgressBar->setValue(tc.ProgressBar->minimum());
        tc.ProgressBar->setVisible(false);
        tc.SSSplitter1->SetPaneControl(5, tc.StatusBar1);
        tc.StatusBar1->setVisible(true);
    };
    return progress;
}
