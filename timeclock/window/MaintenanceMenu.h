#pragma once

#include <QString>

class frmTimeClock;
struct PrintContext;

// The maintenance group of the main window's File menu and the SQL command box. Every entry first
// asks the administrator gate: these entries run any statement and show and change passwords, and
// the group's visibility by computer name is no access control. Turning a switch off needs no
// password; it only returns to the time clock view.

// Connects the seven entries and the SQL command box to the handlers below, and makes the tick of
// "Print To Screen" the preview switch of the window's print layer. The window calls it once,
// when its menus are built; `ctx` lives as long as the window.
void ConnectMaintenanceMenu(frmTimeClock& w, PrintContext& ctx);

void mnuPrintToScreen_Click(frmTimeClock& w, PrintContext& ctx);
void mnuResetDb_Click(frmTimeClock& w);
void mnuFileDbSchema_Click(frmTimeClock& w, PrintContext& ctx);
void mnuFileDbProps_Click(frmTimeClock& w);
void mnuFileQueryDb_Click(frmTimeClock& w);
void mnuFileTestFunction_Click(frmTimeClock& w);
void mnuFileShowPws_Click(frmTimeClock& w);

// The SQL command box hidden, the status bar back in its place and "Query Databases" unticked;
// the caller leaves the query view.
void CloseQueryBox(frmTimeClock& w);

// Enter in the SQL command box: runs its statement and shows a query's rows in the time card grid.
void txCmd_Enter(frmTimeClock& w);

// The Passwords table in the time card grid, editable, passwords in clear: the listing is there
// for the administrator, behind the administrator's gate, to read them.
void SetupPassWordGrid(frmTimeClock& w);

