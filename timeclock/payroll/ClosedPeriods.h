#pragma once

#include "timeclock/clock/EmployeeList.h"

#include <optional>

namespace ado {
class Connection;
}

// The rows of the list of closed pay periods: "Cancel" first, then the ending day of every
// closed period, newest first, each once, as "1/13/2024" with its row number in the key column.
// The list keeps one row for each distinct PpEnds value; those that name no period (the open
// rows' empty text) stay blank at its end. No row at all when TimeClock is empty. nullopt when the
// read failed (the failure has gone to the error-trap guard in force).
std::optional<ListRows> ClosedPayPeriodRows(ado::Connection& VmAdoCn);
