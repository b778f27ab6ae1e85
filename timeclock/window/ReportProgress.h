#pragma once

#include "timeclock/reports/ReportPage.h"

class frmTimeClock;

// A report's progress as the window shows it: the progress bar stands in the status bar's pane
// while the report runs, and pending window events run after every step.
ReportProgress ProgressInStatusPane(frmTimeClock& tc);
