#pragma once

#include "platform/ado/Error.h"
#include "shared/Currency.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace ado {
class Connection;
}

// The rules of the employee editor: what its boxes may hold, what is stored from them and what
// is shown for an employee. Nothing here draws anything.

inline constexpr int EmpPwdMaxLength = 10;
inline const Currency MaxHrsPerDay = Currency::FromWhole(24);

// The record source of the employee table.
inline const QString EmployeeAdminSource = QStringLiteral(
    "Select EmployeeId,FirstName,MI,LastName,Wage,Phone,SocSecNum,Birthdate,DateHired from Employees order by LastName Collate LOCALE");

// The box indexes of txtEmpAdmin, and the password box after them.
inline constexpr int BoxVacation = 0;
inline constexpr int BoxSick = 1;
inline constexpr int BoxHrsPerDay = 2;
inline constexpr int BoxBreakHrs = 3;
inline constexpr int BoxPassword = 4;

// What the editor's boxes hold when the administrator leaves an employee.
struct EmpAdminBoxes {
    QString Vacation;  // txtEmpAdmin(0)
    QString Sick;      // txtEmpAdmin(1)
    QString HrsPerDay; // txtEmpAdmin(2)
    QString Password;  // txtPassword
};

// The values stored for an employee.
struct EmpAdminValues {
    Currency VacationHrsAvailable;
    Currency SickHrsAvailable;
    Currency HrsPerDay;
    QString EmpPwd;
};

// The boxes read as values, or the first box that cannot be stored and why.
struct EmpAdminCheck {
    std::optional<EmpAdminValues> Values;
    int BadBox = -1; // BoxVacation, BoxSick, BoxHrsPerDay or BoxPassword
    QString Message;
};

// Every box trimmed; blank boxes count as 0, 0 and 8 hours; hours per day above 24 become 24.
// A box that holds no plain number (digits with at most one point) is refused, and so is a
// password longer than the column.
EmpAdminCheck CheckEmpAdminBoxes(const EmpAdminBoxes& boxes);

// A box's text as a number: digits with at most one point, at least one digit, at most nine
// digits before the point; rounded to four decimals. nullopt for anything else.
std::optional<Currency> BoxNumber(const QString& text);

// The number a text starts with, as far as it reads (blanks first skipped): "24.5x" gives 24.5,
// "" and "x" give 0.
Currency LeadingNumber(const QString& text);

// The hours-per-day box as the key is released: "24" when its leading number exceeds 24,
// otherwise the text as it stands.
QString CapHrsPerDay(const QString& text);

// The characters the number boxes take: the digits and the point.
bool IsEmpAdminBoxChar(QChar c);
// A text (pasted, say) held to those characters.
QString HeldToEmpAdminBoxChars(const QString& text);

// Which boxes differ (blanks at either end aside) from what they were filled with; all of them
// unless said otherwise.
struct EmpAdminChanges {
    bool Vacation = true;
    bool Sick = true;
    bool HrsPerDay = true;
    bool Password = true;
    bool Any() const { return Vacation || Sick || HrsPerDay || Password; }
};
EmpAdminChanges ChangedBoxes(const EmpAdminBoxes& filled, const EmpAdminBoxes& now);

// Writes the values the changes name to the employee's row with bound parameters, and no other:
// a balance another clock changed meanwhile is kept unless the administrator changed it too. An
// id that names no row changes nothing and is no failure; an id that is not a whole number
// writes nothing either.
bool StoreEmpInfo(ado::Connection& VmAdoCn, const QString& EmployeeId, const EmpAdminValues& values,
                  ado::Error* error = nullptr, const EmpAdminChanges& which = {});

// A stored balance or hours value as the boxes show it: the plain number ("40", "12.5"), empty
// for Null.
QString BoxText(const QVariant& stored);

// A wage as the employee table shows it: "$12.50", "-$1.00"; empty for Null.
QString WageCellText(const QVariant& Wage);

// What a column of the employee table holds: money (Wage), a day (Birthdate, DateHired) or text.
enum class EmployeeCellKind { Text, Money, Date };
EmployeeCellKind EmployeeCellKindOf(const QString& column);

// What a text typed into an employee table cell is stored as: money rounded to four decimals as
// a real, whatever the cell held before; a day in the one form the program stores dates in
// ("1980-03-07 00:00:00"), read as the time card reads a typed date; any other column's text as
// typed. An empty money or date cell stores Null. nullopt when the text is no money or no date:
// the cell keeps what it held.
std::optional<QVariant> EmployeeCellValue(const QString& column, const QString& typed);

// The text an employee table cell shows ("$12.50", "3/7/1980": a stored day in either form, the
// stored one or the typed one of older rows); other columns' values as they are.
QString EmployeeCellText(const QString& column, const QVariant& stored);
// The text an employee table cell's editor opens with: money as a plain number ("12.5"), a day as
// the table shows it.
QString EmployeeCellEditText(const QString& column, const QVariant& stored);
// Why a typed money or date cell was refused, in the person's words.
QString EmployeeCellRefusalText(const QString& column, const QString& typed);
inline const QString EmployeeCellRefusedTitle = QStringLiteral("Oops!");

// The employee's editor values as the boxes show them.
struct EmpInfo {
    QString Vacation;
    QString Sick;
    QString HrsPerDay;
    QString EmpPwd;
};

// nullopt when the employee has no row or the read failed (error says which).
std::optional<EmpInfo> ReadEmpInfo(ado::Connection& VmAdoCn, const QString& EmployeeId, ado::Error* error = nullptr);

// "Mary J Smith": first name, the middle initial when there is one, last name; Null parts empty.
QString EmpFullName(const QVariant& FirstName, const QVariant& MI, const QVariant& LastName);
// "Mary's Vacation Days"
QString EmpVacationLegend(const QVariant& FirstName);

// "Employed for: 4.25 Yrs": calendar months from the hiring to now over 12; empty when DateHired
// is empty or no date.
QString EmployedForText(const QVariant& DateHired, const QDateTime& now);

// Deletes the employee's own time-clock rows (posted ones too) and the employee's row, in one
// transaction: both go or neither. Given the name the row was read under, nothing is deleted
// where the database now holds the number under another name (error 3197).
bool DeleteEmployeeWithSessions(ado::Connection& VmAdoCn, qint64 EmployeeId, ado::Error* error = nullptr,
                                const std::optional<QString>& readName = std::nullopt);

inline const QString EmployeeDeleteTitle = QStringLiteral("Caution, you are about to delete an employee");
// The question asked before an employee row goes.
QString EmployeeDeleteText();
