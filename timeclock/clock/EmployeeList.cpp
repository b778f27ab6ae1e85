/*
 * Builds the text rows of the employee lists, decides what a click on a row asks for, and checks
 * that an employee key still belongs to the name on screen. Both list builders share one filter,
 * order and row layout, and close a filled list with a toggle row that DecideListClick knows by
 * its caption. DisplayName makes both the caption and the text FindShownEmployee compares, so its
 * format must stay the same on both sides.
 */
#include "timeclock/clock/EmployeeList.h"

#include "platform/ado/Connection.h"
#include "platform/ado/DataControl.h"
#include "platform/format/DateText.h"
#include "timeclock/startup/DbHelpers.h"

#include <algorithm>

namespace {

QString TextOf(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// Reads by position: the Select must deliver EmployeeId, LastName, FirstName, MI and EmpPwd in
// this order.
ListRow EmployeeRow(const QVariantList& r)
{
    return {EmployeeIdText(r.value(0).toLongLong()), DisplayName(r.value(1), r.value(2), r.value(3)), TextOf(r.value(4)),
            QString()};
}

// The "0" parses as a key like any other, so only the caption tells a toggle row from an employee.
ListRow ToggleRow(const QString& caption)
{
    return {QStringLiteral("0"), caption, QString(), QString()};
}

}

QString DisplayName(const QVariant& LastName, const QVariant& FirstName, const QVariant& MI)
{
    // An empty MI still leaves the blank before it, giving "Last, First " with a blank at the end.
    // Names compared by SameName must carry that blank too.
    return TextOf(LastName).trimmed() + QStringLiteral(", ") + TextOf(FirstName).trimmed() + QLatin1Char(' ') + TextOf(MI);
}

QString EmployeeIdText(qint64 EmployeeId)
{
    return EmployeeId < 0 ? QString::number(EmployeeId) : QLatin1Char(' ') + QString::number(EmployeeId);
}

std::optional<qint64> EmployeeIdOf(const QString& cell)
{
    bool ok = false;
    // Trimming removes the blank EmployeeIdText puts before a key, so " 12" gives 12, while an
    // empty cell fails to parse.
    const qint64 id = cell.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

std::optional<ListRows> EmployeeListRows(ado::Connection& VmAdoCn)
{
    const auto read = GuardedRead(VmAdoCn, QStringLiteral("Select EmployeeId, LastName, FirstName, MI, EmpPwd ") + ListedEmployees + ListOrder);
    if (!read)
        return std::nullopt;
    ListRows rows;
    if (read->Rows.isEmpty())
        return rows;
    rows.reserve(static_cast<size_t>(read->Rows.size()) + 1);
    for (const QVariantList& r : read->Rows)
        rows.push_back(EmployeeRow(r));
    rows.push_back(ToggleRow(WorkingEmployeesRow));
    return rows;
}

std::optional<ListRows> PunchedInListRows(ado::Connection& VmAdoCn)
{
    // One statement for the whole list: the build never pauses between employees, so nothing
    // started meanwhile can mix its rows into it. Every listed employee comes back, so that an
    // empty list (no toggle row) still tells "nobody listed" from "nobody at work".
    const auto read = GuardedRead(VmAdoCn, QStringLiteral("Select EmployeeId, LastName, FirstName, MI, EmpPwd, "
                                                          "Exists (Select 1 From TimeClock Where TimeOut Is Null "
                                                          "And TimeClock.EmployeeId = Employees.EmployeeId) ")
                                               + ListedEmployees + ListOrder);
    if (!read)
        return std::nullopt;
    ListRows rows;
    if (read->Rows.isEmpty())
        return rows;
    for (const QVariantList& r : read->Rows) {
        // Column 5 is the Exists result, 0 or 1. When employees are listed but none has an open
        // row, the toggle row alone is returned.
        if (r.value(5).toLongLong() != 0)
            rows.push_back(EmployeeRow(r));
    }
    rows.push_back(ToggleRow(AllEmployeesRow));
    return rows;
}

// Lengths are compared after normalizing, because an accented letter can be one unit composed and
// two decomposed. The folding below swaps unit for unit, so it can't change the length.
bool SameName(const QString& a, const QString& b)
{
    const QString x = a.normalized(QString::NormalizationForm_C);
    const QString y = b.normalized(QString::NormalizationForm_C);
    if (x.size() != y.size())
        return false;
    // 'A' (65) becomes 'a' (97), but an accented capital stays as it is and differs from its small
    // letter.
    const auto folded = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? QChar(c.unicode() + ('a' - 'A')) : c; };
    for (qsizetype i = 0; i < x.size(); ++i) {
        if (folded(x[i]) != folded(y[i]))
            return false;
    }
    return true;
}

std::optional<ShownEmployee> FindShownEmployee(ado::Connection& cn, qint64 EmployeeId, const QString& shownName)
{
    ado::ResultRows found;
    if (!cn.Run(QStringLiteral("Select LastName, FirstName, MI From Employees Where EmployeeId = ?"), {EmployeeId},
                cn.CommandTimeout(), &found))
        return std::nullopt;
    if (found.Rows.isEmpty())
        return ShownEmployee::Gone;
    const QVariantList& r = found.Rows.first();
    return SameName(DisplayName(r.value(0), r.value(1), r.value(2)), shownName) ? ShownEmployee::Held : ShownEmployee::OtherName;
}

QString NameAsRead(const ado::DataControl& dc, int row)
{
    return DisplayName(dc.StoredValue(row, QStringLiteral("LastName")), dc.StoredValue(row, QStringLiteral("FirstName")),
                       dc.StoredValue(row, QStringLiteral("MI")));
}

bool StillUnderTheNameRead(ado::Connection& cn, qint64 EmployeeId, const QString& readName, const QString& done)
{
    // A restore of an older copy may have given the number to someone hired since, whose row the
    // write would change or take away.
    const auto person = FindShownEmployee(cn, EmployeeId, readName);
    if (person == ShownEmployee::OtherName)
        cn.Refuse(ado::MakeError(3197, QStringLiteral("the database now holds another name than %1 under this employee number (it "
                                                      "may have been replaced by an older copy, or the employee renamed on "
                                                      "another clock), so nothing was %2")
                                           .arg(readName.trimmed(), done)));
    // An empty `person` is a failed read: the result is false, with the read's own error left on
    // `cn`. Gone gives true, so the caller's write must cope with finding no row.
    return person && person != ShownEmployee::OtherName;
}

// The order matters. Toggle captions come first because their "0" would otherwise be taken for a
// key, and closing comes before the password test, so closing an open card asks for none.
ListClick DecideListClick(const ListRow& row, std::optional<qint64> shownEmployeeId, bool TimeCardLocked)
{
    const QString& name = row[ListColName];
    if (name == AllEmployeesRow)
        return ListClick::ShowAllEmployees;
    if (name == WorkingEmployeesRow)
        return ListClick::ShowWorkingEmployees;
    // Without the first test, a cell that holds no number would equal an empty shownEmployeeId,
    // and the click would close a card that isn't open.
    if (shownEmployeeId && EmployeeIdOf(row[ListColEmployeeId]) == shownEmployeeId)
        return ListClick::CloseCard;
    if (!row[ListColPassword].isEmpty() && TimeCardLocked)
        return ListClick::AskPassword;
    return ListClick::Select;
}

ReopenChoice DecideReopenClick(const ListRow& row)
{
    ReopenChoice choice;
    // A caption that doesn't parse as a date returns the default choice, with IsPeriod false and
    // PpEnds invalid.
    const auto day = datetext::Parse(row[ListColName]);
    if (!day)
        return choice;
    choice.IsPeriod = true;
    // Only the date of the parsed caption is used; any time in it is replaced by 23:59:59.
    choice.PpEnds = QDateTime(day->date(), QTime(23, 59, 59));
    return choice;
}

