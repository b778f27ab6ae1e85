/*
 * Computes an employee's hours and then loads their card, stopping at the first failure with a
 * text for the status line. Ok becomes true only after both steps succeed.
 */
#include "timeclock/clock/EmployeeSelection.h"

#include "platform/ado/Connection.h"
#include "platform/ado/DataControl.h"
#include "timeclock/startup/DbHelpers.h"
#include "timeclock/clock/HoursSource.h"
#include "timeclock/startup/Program.h"
#include "timeclock/clock/TimeCardCells.h"

SelectionData LoadSelection(Program& p, ado::DataControl& Adodc1, qint64 EmployeeId, const HoursResult& previous)
{
    SelectionData s;
    // Read once, so the hours and the card rest on the same day even when midnight passes between
    // them.
    const QDateTime now = p.Now();
    DatabaseHoursSource source(*p.VmAdoCn);
    s.Hours = GetHoursWorked(source, EmployeeId, now, false, p.OvertimeMethod, previous);
    // Adodc1 is still untouched here, so it keeps the rows it held before.
    if (!s.Hours.Ok) {
        s.Failure = QStringLiteral("The hours could not be computed: %1").arg(p.VmAdoCn->LastError().Description);
        return s;
    }
    s.Line = StatusLineFor(p.OvertimeMethod, s.Hours);

    Adodc1.SetRecordSource(CardRecordSource(EmployeeId, now.date()));
    InitDcClientSide(Adodc1, *p.VmAdoCn);
    if (!Adodc1.Refresh()) {
        s.Failure = QStringLiteral("The time card could not be loaded: %1").arg(Adodc1.LastError().Description);
        return s;
    }
    s.Ok = true;
    return s;
}
