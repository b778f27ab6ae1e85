#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>
#include <vector>

namespace ado {
class Connection;
}

// The rows of the list control grdEmployees: text cells, four columns, shared by the employee list,
// the punched-in list and the list of closed pay periods. Column 0 holds the EmployeeId as text
// (" 12"), column 1 the caption of the row's button, column 2 the employee's clock password;
// column 3 is never used.
using ListRow = std::array<QString, 4>;
using ListRows = std::vector<ListRow>;

inline constexpr int ListColEmployeeId = 0;
inline constexpr int ListColName = 1;
inline constexpr int ListColPassword = 2;

// The toggle rows, always last: each names the other list.
inline const QString WorkingEmployeesRow = QStringLiteral("Working Employees");
inline const QString AllEmployeesRow = QStringLiteral("All Employees");
// The list captions above the rows.
inline const QString AllEmployeesCaption = QStringLiteral("All Employees");
inline const QString PunchedInCaption = QStringLiteral("Working Emp");

// The employees the clock and the pay period list, and their order. A wage the database cannot read
// as a number (an empty text) hides the employee like a Null one; without the type test SQLite
// would rank any text above every number and list them.
inline const QString ListedEmployees = QStringLiteral("From Employees Where Wage >= 0 And typeof(Wage) In ('integer', 'real') ");
inline const QString ListOrder = QStringLiteral("Order By LastName Collate LOCALE, FirstName Collate LOCALE, EmployeeId");

// "Last, First MI": last and first name trimmed, the middle initial exactly as stored, Null parts
// taken as empty.
QString DisplayName(const QVariant& LastName, const QVariant& FirstName, const QVariant& MI);

// The key as a list cell: a blank where a minus sign would stand (" 12", "-3").
QString EmployeeIdText(qint64 EmployeeId);
// The key of a list cell; nullopt for an empty cell or anything that is not a whole number.
std::optional<qint64> EmployeeIdOf(const QString& cell);

// Employees whose wage is 0 or more, by last and first name, then the toggle row "Working
// Employees"; no row at all (not even the toggle) when nobody is listed. nullopt when the read
// failed; the failure has gone to the error-trap guard in force, which may have run it again.
std::optional<ListRows> EmployeeListRows(ado::Connection& VmAdoCn);

// The same employees, only those with a row of TimeClock that has no TimeOut (of any type, posted
// or not), then the toggle row "All Employees"; no row at all when nobody is listed at all.
// nullopt when the read failed.
std::optional<ListRows> PunchedInListRows(ado::Connection& VmAdoCn);

// What a click on a row of the time clock's list asks for, first match wins.
enum class ListClick {
    ShowAllEmployees,     // the toggle row "All Employees"
    ShowWorkingEmployees, // the toggle row "Working Employees"
    CloseCard,            // the employee whose card is shown: a second click closes it
    AskPassword,          // the employee has a clock password and the card is locked
    Select,
};

// shownEmployeeId is the employee whose card is open, if any. Employees are told apart by their
// key, never by their name, so two people with the same name are never mixed up.
ListClick DecideListClick(const ListRow& row, std::optional<qint64> shownEmployeeId, bool TimeCardLocked);

// A click in the list of closed pay periods: a row whose caption is a date asks to reopen the
// period that ended that day; "Cancel" (or anything else) only leaves the list.
struct ReopenChoice {
    bool IsPeriod = false;
    // The day at 11:59:59 PM, the moment in which posting records a period's end.
    QDateTime PpEnds;
    QString Prompt;
};
ReopenChoice DecideReopenClick(const ListRow& row);

// The closed periods ending after PpEnds's day that hold a session in one of the weeks of that
// period's sessions, latest first. Their Final Reports counted this period's hours first in those
// weeks, so this period run again would pay the shared weeks' overtime a second time: they are to
// be reopened first. nullopt when the read failed (the failure has gone to the error-trap guard).
std::optional<std::vector<QDate>> LaterPeriodsSharingAWeek(ado::Connection& VmAdoCn, const QDateTime& PpEnds);

struct ReopenOutcome {
    bool Ok = false;   // false: the failure has gone to the error-trap guard in force
    int Reopened = 0;  // rows put back to open
    // Nothing was reopened: these later closed periods share a week with it (latest first).
    std::vector<QDate> LaterPeriods;
};

// Puts the period's rows back to open, unless a later closed period shares one of its weeks: then
// nothing changes and LaterPeriods names them. The check and the reopen are one transaction, so a
// period another clock closes meanwhile is seen.
ReopenOutcome ReopenPayPeriod(ado::Connection& VmAdoCn, const QDateTime& PpEnds);

// Why the period cannot be reopened now, and what to do.
QString ReopenRefusedText(const QDate& day, const std::vector<QDate>& later);
inline const QString ReopenRefusedTitle = QStringLiteral("Unable to Reopen");

inline const QString ReopenConfirmTitle = QStringLiteral("Please Confirm Intention");
inline const QString ReopenDoneTitle = QStringLiteral("Alright");
inline const QString ReopenDoneText = QStringLiteral("Remember to re close the pay period when finished.");
