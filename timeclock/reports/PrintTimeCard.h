#pragma once

#include "shared/Currency.h"
#include "timeclock/clock/TimeCardCells.h"
#include "timeclock/reports/ReportPage.h"

#include <QDateTime>
#include <QString>

#include <vector>

struct PrintContext;

namespace ado {
class Connection;
}


struct PrintTimeCardResult {
    PrintOutcome Outcome = PrintOutcome::Cancelled;
    // For the status line when the printout failed.
    QString StatusText;
};

// Prints the shown card of an employee: one line per card row with the total of their hours, the
// available sick and vacation hours, and the vacation booked from today's midnight on. `card` is
// the card as the grid shows it, `now` the moment printed in the heading. A failure part-way ends
// the document at once (the pages printed so far go to the printer) and says so in StatusText.
PrintTimeCardResult PrintTimeCard(PrintContext& ctx, ado::Connection& VmAdoCn, qint64 EmployeeId,
                                  const QString& EmployeeName, const std::vector<CardLine>& card, const QDateTime& now);

// The leading number of a cell's text as hours ("8.50", "-0.50", "12 h"); 0 for empty or non-numeric text.
Currency LeadingHours(const QString& text);
