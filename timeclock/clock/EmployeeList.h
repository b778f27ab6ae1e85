#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>
#include <vector>

namespace ado {
class Connection;
class DataControl;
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

// Whether two names are one name to the database: its text columns compare with NOCASE, which ignores
// the letter case of A to Z only, and a name is compared in one normal form (NFC), so the same letters
// stored composed or decomposed (as some systems write them) are the same name.
bool SameName(const QString& a, const QString& b);

// Whether the database holds the person the screen shows: the key under the name shown beside it.
// A restore of an older copy gives the keys made since then to whoever is added next, so the key
// alone may name another person now; a name that changed since the screen showed it is taken as
// another person too, since the clock cannot tell a new name from a new person.
enum class ShownEmployee {
    Held,      // the key, under the name shown
    Gone,      // no employee has the key
    OtherName, // the key is another name's now
};
// nullopt when the read failed: cn.LastError() says why.
std::optional<ShownEmployee> FindShownEmployee(ado::Connection& cn, qint64 EmployeeId, const QString& shownName);

// The name an employee row of `dc` was read under, as the list shows it.
QString NameAsRead(const ado::DataControl& dc, int row);
// Inside a write to the employee's row: false where the database now holds the number under
// another name than `readName`, the write then refused on `cn` (error 3197) saying nothing was
// `done` ("changed", "deleted"), or where the read failed. True where the number is gone.
bool StillUnderTheNameRead(ado::Connection& cn, qint64 EmployeeId, const QString& readName, const QString& done);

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
};
ReopenChoice DecideReopenClick(const ListRow& row);

inline const QString ReopenConfirmTitle = QStringLiteral("Please Confirm Intention");
inline const QString ReopenDoneTitle = QStringLiteral("Alright");
inline const QString ReopenDoneText = QStringLiteral("Remember to re close the pay period when finished.");
