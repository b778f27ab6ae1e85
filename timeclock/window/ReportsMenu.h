#pragma once

class frmTimeClock;

// The employee lists and the annual summary of the "Reports" menu, behind the administrator gate.
void ConnectReportsMenu(frmTimeClock& tc);

void mnuPrintEmpList_Click(frmTimeClock& tc);
void mnuRptBirthdayList_Click(frmTimeClock& tc);
// A list ends in the time clock view, unless the printer choice was cancelled.
void RptPhoneList(frmTimeClock& tc);
void RptBirthdayList(frmTimeClock& tc);
// Opens the summary panel in the first pane; the Administration and Reports menus wait meanwhile.
void mnuReportAnnualSummary_Click(frmTimeClock& tc);
