#pragma once

#include "platform/ado/Error.h"
#include "shared/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace ado {
class Connection;
}

// Leave booked on the year calendar: one TimeClock row per employee, kind and day. Booking and
// removing keep the employee's stored balance in step within one transaction. Nothing here draws.

inline const QString VacationKind = QStringLiteral("VacationHrs");
inline const QString SickKind = QStringLiteral("SickHours");
inline const QString HolidayKind = QStringLiteral("HolidayHours");
inline const QString BreakKind = QStringLiteral("Lunch/Break");

// The row a booking writes. Leave days run from the day's first second to midnight plus the
// hours; a lunch or break runs backwards, from midnight plus its hours to the day's first second,
// with negative hours, so it takes its time off the day's worked hours. The times are clock text
// (held as UTC, whose text is the stored text): a day's hours never move with its zone's clocks.
struct LeaveEntry {
    QDateTime TimeIn;
    QDateTime TimeOut;
    Currency Hours;
};
LeaveEntry LeaveEntryFor(const QString& kind, const QDate& day, Currency hrsPerDay, Currency breakHrs);

// The column that holds the day's first second: TimeIn of a leave day, TimeOut of a break. A
// day's entries are found by it, so an entry of 24 hours still belongs to its own day.
QString LeaveDayColumn(const QString& kind);
// "VacationHrsAvailable", "SickHrsAvailable", or empty for kinds that leave the balances alone.
QString BalanceColumn(const QString& kind);

enum class LeaveOutcome {
    Done,
    NoEmployee,   // no stored employee is shown
    EmployeeGone, // the employee shown is no longer in the table
    NoBreakHours, // a break of 0 hours or less could never be found again
    Failed,       // the database refused; error says why and nothing was written
};

struct LeaveChange {
    LeaveOutcome Outcome = LeaveOutcome::Failed;
    // The employee's stored balance after the change, for kinds that have one.
    std::optional<Currency> Balance;
    ado::Error Error;
};

// Books one entry of the kind on the day and lowers the balance by its hours, in one transaction.
LeaveChange BookLeave(ado::Connection& cn, const QString& EmployeeId, const QString& kind, const QDate& day,
                      Currency hrsPerDay, Currency breakHrs);
// Deletes every entry of the kind the employee has on the day and gives back all their hours, in
// one transaction. Finding nothing is no failure.
LeaveChange RemoveLeave(ado::Connection& cn, const QString& EmployeeId, const QString& kind, const QDate& day);

// Why a booking or removal did nothing, in the person's words; empty for Done and Failed.
QString LeaveRefusalText(LeaveOutcome outcome);
inline const QString LeaveRefusalTitle = QStringLiteral("Oops!");

// The days in [start, end) on which entries of the kind lie, of one employee or, with no
// employee, of all employees. nullopt when the read failed (error says why).
std::optional<QList<QDate>> LeaveDays(ado::Connection& cn, const QString& kind, std::optional<qint64> EmployeeId,
                                      const QDate& start, const QDate& end, ado::Error* error = nullptr);

// How many vacation entries of all employees lie on the day.
std::optional<int> VacationCountOn(ado::Connection& cn, const QDate& day, ado::Error* error = nullptr);

// Who is on vacation on the day: "(2)EmployessOnVacation " and one name a line ("MaryJ.Smith").
// Empty when nobody is; nullopt when a read failed.
std::optional<QString> EmpsOnVacationText(ado::Connection& cn, const QDate& day, ado::Error* error = nullptr);

inline const QString EmpsOnVacationHint = QStringLiteral("To add a sick or vacation day, click on that day.");
