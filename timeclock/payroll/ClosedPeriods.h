#pragma once

#include "timeclock/clock/EmployeeList.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace ado {
class Connection;
}

// The rows of the list of closed pay periods: "Cancel" first, then the ending day of every
// closed period, newest first, each once, as "1/13/2024" with its row number in the key column.
// The list keeps one row for each distinct PpEnds value; those that name no period (the open
// rows' empty text) stay blank at its end. No row at all when TimeClock is empty. nullopt when the
// read failed (the failure has gone to the error-trap guard in force).
std::optional<ListRows> ClosedPayPeriodRows(ado::Connection& VmAdoCn);

// The closed periods that reopen together with the one that ended lastDay, latest first, lastDay
// itself among them. A Final Report counted, in each of its weeks (Sunday to Saturday), the hours
// closed before it first; the hours closed after it counted after its own. Run again while a period
// closed after it that shares one of its weeks stays closed, it would count that period's hours
// first and pay a week's overtime twice. So the periods closed after it that hold a session of one of
// its employees in one of that employee's weeks reopen with it, and so on from each of those; the
// period closed last reopens alone, and its rerun pays what it paid plus any correction. The order
// of the closes is the close record's (CloseRecord). nullopt when the read failed (the failure has
// gone to the error-trap guard in force).
std::optional<std::vector<QDate>> PeriodsReopenedTogether(ado::Connection& VmAdoCn, const QDate& lastDay);

// The question asked before the reopen, naming every period it reopens (PeriodsReopenedTogether).
QString ReopenQuestion(const QDate& day, const std::vector<QDate>& together);

struct ReopenOutcome {
    bool Ok = false;   // false: the failure has gone to the error-trap guard in force
    int Reopened = 0;  // rows put back to open
    // The periods reopened, latest first; when Changed, those that would be reopened now.
    std::vector<QDate> Periods;
    // The periods that reopen together are no longer those the clerk was asked about (another
    // clock closed or reopened one meanwhile): nothing was reopened.
    bool Changed = false;
};

// Puts the rows of every period that reopens with the one that ended lastDay back to open, when
// those are the periods `asked` named (latest first), and records each as reopened, waiting for its
// rerun. The look and the reopen are one write transaction, so a period another clock closes
// meanwhile is seen, and all of them reopen or none. afterLook, when given, runs inside that
// transaction between the look and the first change.
ReopenOutcome ReopenPayPeriod(ado::Connection& VmAdoCn, const QDate& lastDay, const std::vector<QDate>& asked,
                              const std::function<void()>& afterLook = {});

// The periods to reopen changed between the question and the reopen; what to do.
QString ReopenChangedText(const QDate& day, const std::vector<QDate>& together);
inline const QString ReopenRefusedTitle = QStringLiteral("Unable to Reopen");
