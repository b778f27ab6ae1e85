#pragma once

#include "timeclock/reports/ReportPage.h"

#include <QDateTime>

struct PrintContext;

namespace ado {
class Connection;
}

enum class EmployeeListKind {
    Phone,    // by name, with each phone number
    Birthday, // by birth month, then day, then name, with each birth date
};

// Prints every employee, also those a negative wage hides from the clock, with their phone number
// or birth date. Empty when there is nobody to list (no printer dialog then); Failed also when the
// employees could not be read (the failure has gone to the error-trap guard in force). `now` is
// the moment printed in the heading.
PrintOutcome RptEmployeeList(PrintContext& ctx, ado::Connection& VmAdoCn, EmployeeListKind kind, const QDateTime& now,
                             const ReportProgress& progress = {});
