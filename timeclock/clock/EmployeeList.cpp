#include "timeclock/clock/EmployeeList.h"

#include "platform/ado/Connection.h"
#include "platform/ado/JetSql.h"
#include "platform/format/DateText.h"
#include "platform/trap/AdoFailure.h"
#include "platform/ado/Transaction.h"
#include "timeclock/clock/Hours.h"
#include "timeclock/clock/HoursSource.h"
#include "timeclock/startup/DbHelpers.h"

#include <QStringList>

#include <algorithm>
#include <functional>

namespace {

QString TextOf(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

ListRow EmployeeRow(const QVariantList& r)
{
    return {EmployeeIdText(r.value(0).toLongLong()), DisplayName(r.value(1), r.value(2), r.value(3)), TextOf(r.value(4)),
            QString()};
}

ListRow ToggleRow(const QString& caption)
{
    return {QStringLiteral("0"), caption, QString(), QString()};
}

}

QString DisplayName(const QVariant& LastName, const QVariant& FirstName, const QVariant& MI)
{
    return TextOf(LastName).trimmed() + QStringLiteral(", ") + TextOf(FirstName).trimmed() + QLatin1Char(' ') + TextOf(MI);
}

QString EmployeeIdText(qint64 EmployeeId)
{
    return EmployeeId < 0 ? QString::number(EmployeeId) : QLatin1Char(' ') + QString::number(EmployeeId);
}

std::optional<qint64> EmployeeIdOf(const QString& cell)
{
    bool ok = false;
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
        if (r.value(5).toLongLong() != 0)
            rows.push_back(EmployeeRow(r));
    }
    rows.push_back(ToggleRow(AllEmployeesRow));
    return rows;
}

ListClick DecideListClick(const ListRow& row, std::optional<qint64> shownEmployeeId, bool TimeCardLocked)
{
    const QString& name = row[ListColName];
    if (name == AllEmployeesRow)
        return ListClick::ShowAllEmployees;
    if (name == WorkingEmployeesRow)
        return ListClick::ShowWorkingEmployees;
    if (shownEmployeeId && EmployeeIdOf(row[ListColEmployeeId]) == shownEmployeeId)
        return ListClick::CloseCard;
    if (!row[ListColPassword].isEmpty() && TimeCardLocked)
        return ListClick::AskPassword;
    return ListClick::Select;
}

ReopenChoice DecideReopenClick(const ListRow& row)
{
    ReopenChoice choice;
    const QString& cell = row[ListColName];
    const auto day = datetext::Parse(cell);
    if (!day)
        return choice;
    choice.IsPeriod = true;
    choice.PpEnds = QDateTime(day->date(), QTime(23, 59, 59));
    choice.Prompt = QStringLiteral("Do you really want to reopen the Pay Period\r\nwhich ended ") + cell + QLatin1Char('?')
        + QStringLiteral("\r\n\r\nIts sessions become open again. Its Final Report printed again writes an export that "
                         "replaces the one written when it was closed: import the new file in place of the earlier one, "
                         "never beside it.\r\n\r\nA period can be reopened only while no later closed period shares one of "
                         "its weeks: reopen from the latest back.");
    return choice;
}

std::optional<std::vector<QDate>> LaterPeriodsSharingAWeek(ado::Connection& VmAdoCn, const QDateTime& PpEnds)
{
    // Periods closed by this program hold the stored date form, those carried over from older
    // databases the general date text; either names the same period.
    const auto own = GuardedRead(VmAdoCn, QStringLiteral("Select TimeIn From TimeClock Where PpEnds = ? Or PpEnds = ?"),
                                 {ado::IsoDateTime(PpEnds), datetext::GeneralDate(PpEnds)});
    if (!own)
        return std::nullopt;
    std::optional<ClockSeconds> first;
    std::optional<ClockSeconds> last;
    for (const QVariantList& r : own->Rows) {
        const auto at = ClockSecondsFromStored(r.value(0));
        if (!at)
            continue;
        first = first ? std::min(*first, *at) : *at;
        last = last ? std::max(*last, *at) : *at;
    }
    std::vector<QDate> later;
    if (!first)
        return later;
    const QDate firstSunday = DateOf(*first).addDays(-(DateOf(*first).dayOfWeek() % 7));
    const auto others = GuardedRead(VmAdoCn, QStringLiteral("Select Distinct PpEnds From TimeClock Where (Posted = 0) Is Not 1 "
                                                            "And TimeIn >= ? And TimeIn <= ?"),
                                    {StoredText(DayBoundsOf(firstSunday).Start), StoredText(PostedCountedUntil(DateOf(*last)))});
    if (!others)
        return std::nullopt;
    for (const QVariantList& r : others->Rows) {
        const auto ends = r.value(0).isNull() ? std::nullopt : datetext::Parse(r.value(0).toString().trimmed());
        if (ends && ends->date() > PpEnds.date()
            && std::find(later.begin(), later.end(), ends->date()) == later.end())
            later.push_back(ends->date());
    }
    std::sort(later.begin(), later.end(), std::greater<QDate>());
    return later;
}

ReopenOutcome ReopenPayPeriod(ado::Connection& VmAdoCn, const QDateTime& PpEnds)
{
    ReopenOutcome outcome;
    const auto error = [&] { return VmAdoCn.LastError(); };
    std::optional<ado::Transaction> trans;
    const auto begin = [&] {
        trans.emplace(VmAdoCn, true);
        if (trans->IsActive())
            return true;
        trans.reset();
        return false;
    };
    if (!trap::Attempt(begin, error))
        return outcome;
    auto later = LaterPeriodsSharingAWeek(VmAdoCn, PpEnds);
    if (!later)
        return outcome;
    if (!later->empty()) {
        outcome.Ok = true;
        outcome.LaterPeriods = std::move(*later);
        return outcome;
    }
    int reopened = 0;
    const auto reopen = [&] {
        return VmAdoCn.Execute(QStringLiteral("Update TimeClock set Posted = 0, PpEnds = '' Where PpEnds = ? Or PpEnds = ?"),
                               {ado::IsoDateTime(PpEnds), datetext::GeneralDate(PpEnds)}, &reopened);
    };
    if (!trap::Attempt(reopen, error) || !trap::Attempt([&] { return trans->Commit(); }, error))
        return outcome;
    outcome.Ok = true;
    outcome.Reopened = reopened;
    return outcome;
}

QString ReopenRefusedText(const QDate& day, const std::vector<QDate>& later)
{
    QStringList names;
    for (const QDate& d : later)
        names << datetext::ShortDate(d);
    return QStringLiteral("The Pay Period which ended %1 has not been reopened: %2 %3 shares a week with it, and the "
                          "Final Report that closed %4 counted this period's hours first in that week. Reopened alone, this "
                          "period would pay that week's overtime a second time.\r\n\r\nReopen from the latest back: first %5, "
                          "then this one.")
        .arg(datetext::ShortDate(day),
             later.size() == 1 ? QStringLiteral("the closed Pay Period which ended") : QStringLiteral("the closed Pay Periods which ended"),
             names.join(QStringLiteral(", ")), later.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"),
             names.join(QStringLiteral(", then ")));
}
