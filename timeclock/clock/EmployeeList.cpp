#include "timeclock/clock/EmployeeList.h"

#include "platform/ado/Connection.h"
#include "platform/ado/DataControl.h"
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
#include <set>
#include <utility>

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

bool SameName(const QString& a, const QString& b)
{
    const QString x = a.normalized(QString::NormalizationForm_C);
    const QString y = b.normalized(QString::NormalizationForm_C);
    if (x.size() != y.size())
        return false;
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
    return person && person != ShownEmployee::OtherName;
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
    const auto day = datetext::Parse(row[ListColName]);
    if (!day)
        return choice;
    choice.IsPeriod = true;
    choice.PpEnds = QDateTime(day->date(), QTime(23, 59, 59));
    return choice;
}

namespace {

// Periods closed by this program hold the stored date form, those carried over from older
// databases the general date text; either names the same period.
QVariantList PpEndsForms(const QDate& lastDay)
{
    const QDateTime end(lastDay, QTime(23, 59, 59));
    return {ado::IsoDateTime(end), datetext::GeneralDate(end)};
}

// An employee's week, by its Sunday: the unit in which one period's hours count toward another's.
using EmployeeWeek = std::pair<qint64, qint64>;

std::optional<EmployeeWeek> WeekOf(const QVariant& EmployeeId, const QVariant& TimeIn)
{
    const auto at = ClockSecondsFromStored(TimeIn);
    if (!at)
        return std::nullopt;
    const QDate day = DateOf(*at);
    return EmployeeWeek{EmployeeId.toLongLong(), day.addDays(-(day.dayOfWeek() % 7)).toJulianDay()};
}

QString DayList(const std::vector<QDate>& days, const QString& separator)
{
    QStringList names;
    for (const QDate& d : days)
        names << datetext::ShortDate(d);
    return names.join(separator);
}

}

std::optional<std::vector<QDate>> PeriodsReopenedTogether(ado::Connection& VmAdoCn, const QDate& lastDay)
{
    std::set<QDate, std::greater<QDate>> together{lastDay};
    std::vector<QDate> toLook{lastDay};
    std::set<EmployeeWeek> weeks;
    while (!toLook.empty()) {
        const QDate period = toLook.back();
        toLook.pop_back();
        const auto own = GuardedRead(VmAdoCn, QStringLiteral("Select EmployeeId, TimeIn From TimeClock Where PpEnds = ? Or PpEnds = ?"),
                                     PpEndsForms(period));
        if (!own)
            return std::nullopt;
        std::set<EmployeeWeek> added;
        for (const QVariantList& r : own->Rows) {
            const auto week = WeekOf(r.value(0), r.value(1));
            if (week && weeks.insert(*week).second)
                added.insert(*week);
        }
        // Each new week is read on its own through the index of an employee's times: the look then
        // grows with the rows of the weeks it looks at, never with the table, so a chain of periods
        // over years of punches reads each week once instead of the whole table for each period.
        for (const EmployeeWeek& w : added) {
            const QDate sunday = QDate::fromJulianDay(w.second);
            // Posted as the hours computation tells them: by the database's own comparison with 0.
            const auto others = GuardedRead(VmAdoCn, QStringLiteral("Select PpEnds From TimeClock Where EmployeeId = ? And TimeIn >= ? "
                                                                    "And TimeIn <= ? And (Posted = 0) Is Not 1"),
                                            {w.first, StoredText(DayBoundsOf(sunday).Start), StoredText(DayBoundsOf(sunday.addDays(6)).Last)});
            if (!others)
                return std::nullopt;
            for (const QVariantList& r : others->Rows) {
                if (r.value(0).isNull())
                    continue;
                const auto ends = datetext::Parse(r.value(0).toString().trimmed());
                if (ends && together.insert(ends->date()).second)
                    toLook.push_back(ends->date());
            }
        }
    }
    return std::vector<QDate>(together.begin(), together.end());
}

QString ReopenQuestion(const QDate& day, const std::vector<QDate>& together)
{
    const QString ask = QStringLiteral("Do you really want to reopen the Pay Period\r\nwhich ended %1?\r\n\r\n").arg(datetext::ShortDate(day));
    if (together.size() <= 1)
        return ask
            + QStringLiteral("Its sessions become open again. Its Final Report printed again writes an export that replaces the one "
                             "written when it was closed: import the new file in place of the earlier one, never beside it.");
    std::vector<QDate> others;
    for (const QDate& d : together) {
        if (d != day)
            others.push_back(d);
    }
    const std::vector<QDate> earliestFirst(together.rbegin(), together.rend());
    return ask
        + QStringLiteral("%1 %2 %3 a week with it (or with one another). Each Final Report counted the hours closed before it "
                         "first in a shared week, and the order in which they were closed is not known: reopened alone, one of "
                         "them could pay a week's overtime a second time. So all of them are reopened together: %4.\r\n\r\n"
                         "Their sessions become open again. Print their Final Reports again from the earliest on: %5. Each "
                         "one's new export replaces every export written for that period before: import the new files in place "
                         "of the earlier ones, never beside them. A period whose Final Report then closes nothing has no export: "
                         "its hours are in an earlier one's.")
              .arg(others.size() == 1 ? QStringLiteral("The closed Pay Period which ended") : QStringLiteral("The closed Pay Periods which ended"),
                   DayList(others, QStringLiteral(", ")), others.size() == 1 ? QStringLiteral("shares") : QStringLiteral("share"),
                   DayList(together, QStringLiteral(", ")), DayList(earliestFirst, QStringLiteral(", then ")));
}

ReopenOutcome ReopenPayPeriod(ado::Connection& VmAdoCn, const QDate& lastDay, const std::vector<QDate>& asked,
                              const std::function<void()>& afterLook)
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
    auto together = PeriodsReopenedTogether(VmAdoCn, lastDay);
    if (!together)
        return outcome;
    if (afterLook)
        afterLook();
    outcome.Periods = std::move(*together);
    if (outcome.Periods != asked) {
        outcome.Ok = true;
        outcome.Changed = true;
        return outcome;
    }
    int reopened = 0;
    for (const QDate& period : outcome.Periods) {
        int rows = 0;
        const auto reopen = [&] {
            return VmAdoCn.Execute(QStringLiteral("Update TimeClock set Posted = 0, PpEnds = '' Where PpEnds = ? Or PpEnds = ?"),
                                   PpEndsForms(period), &rows);
        };
        if (!trap::Attempt(reopen, error))
            return outcome;
        reopened += rows;
    }
    if (!trap::Attempt([&] { return trans->Commit(); }, error))
        return outcome;
    outcome.Ok = true;
    outcome.Reopened = reopened;
    return outcome;
}

QString ReopenChangedText(const QDate& day, const std::vector<QDate>& together)
{
    return QStringLiteral("The Pay Period which ended %1 has not been reopened: another clock closed or reopened a Pay Period "
                          "since the question was asked, and the periods that reopen together with it are now %2. Choose it "
                          "again from the list to be asked about those.")
        .arg(datetext::ShortDate(day), DayList(together, QStringLiteral(", ")));
}
