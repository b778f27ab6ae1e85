#pragma once

#include "shared/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace ado {
class Connection;
}

// The box that tells an employee their sick and vacation balances and the vacation days booked.

inline const QString LeaveStatusTitle = QStringLiteral("Sick & Vacation Hour Status");

// The vacation rows an employee has booked from today on, posted or open, by TimeIn: the rows
// after today's midnight, so a calendar entry of today (at 00:00:01) is listed and a row stamped
// exactly at midnight is not. The status box and the printed time card both list these. Binds
// today's midnight in stored form, then the EmployeeId.
inline const QString BookedVacationQuery =
    QStringLiteral("Select TimeIn, Hours From TimeClock Where SessionType = 'VacationHrs' "
                   "And TimeIn > ? And EmployeeId = ? Order By TimeIn, TrxId");

struct BookedVacation {
    QDateTime TimeIn;
    Currency Hours;
};

struct LeaveStatus {
    Currency Sick;
    Currency Vacation;
    // The employee's vacation rows after today's midnight (BookedVacationQuery).
    std::vector<BookedVacation> Booked;
};

// A balance without a value counts as 0, and both are 0 for an unknown employee. nullopt when a
// read failed; the failure has gone to the error-trap guard in force.
std::optional<LeaveStatus> ReadLeaveStatus(ado::Connection& cn, qint64 EmployeeId, const QDate& today);

// The "###.0" form of a balance: one decimal, no zero before the point (".0", "40.0").
QString BalanceText(Currency hours);

// The box's text: the two balances, then the booked days, one a line, each line ended by CR LF.
QString LeaveStatusText(const LeaveStatus& status);

// Shows the box in the time clock view while the card is that of the list's current employee;
// nothing otherwise. True when it was shown.
bool DisplayEmpVacStatus(ado::Connection& cn, const QString& ScreenMode, std::optional<qint64> cardEmployeeId,
                         std::optional<qint64> listEmployeeId, const QDate& today);
