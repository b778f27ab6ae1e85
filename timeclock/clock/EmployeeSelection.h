#pragma once

#include "timeclock/clock/Hours.h"
#include "timeclock/clock/StatusLine.h"

#include <QString>

struct Program;

namespace ado {
class DataControl;
}

// What selecting an employee reads: the week line of the status bar and the card.
struct SelectionData {
    bool Ok = false;
    HoursResult Hours;
    StatusLine Line;
    // When something failed: the status line's text saying what. The card must then be cleared,
    // so no row is shown under the wrong name.
    QString Failure;
};

// Computes the employee's hours up to p.Now() under p.OvertimeMethod and loads their card into
// Adodc1. `previous` holds the figures a computation carries over.
SelectionData LoadSelection(Program& p, ado::DataControl& Adodc1, qint64 EmployeeId, const HoursResult& previous);
