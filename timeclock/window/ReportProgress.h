#pragma once

#include "timeclock/reports/ReportPage.h"

#include <QPointer>

#include <vector>

class QAction;
class frmTimeClock;

// A report lets window events through while it works, so for its length every menu entry that
// could change or replace the open database, or write anything, is held disabled: the entries of
// File, Administration and Reports, and About (which refreshes the utility panel). Entries come
// back as they were; holds nest.
class MenusHeldForReport {
public:
    explicit MenusHeldForReport(frmTimeClock& tc);
    ~MenusHeldForReport();
    MenusHeldForReport(const MenusHeldForReport&) = delete;
    MenusHeldForReport& operator=(const MenusHeldForReport&) = delete;

private:
    std::vector<QPointer<QAction>> held_;
};

// A report's progress as the window shows it: the progress bar stands in the status bar's pane
// while the report runs, the menus are held (above), and pending window events run after every
// step. The screen page shows the same progress while it holds the report.
ReportProgress ProgressInStatusPane(frmTimeClock& tc);
