/*
 * Lists the closed pay periods and puts chosen ones back to open. PeriodsReopenedTogether works
 * out which periods must go together, ReopenQuestion words that for the clerk, and the same list
 * comes back to ReopenPayPeriod as the periods asked about. ReopenPayPeriod looks again inside its
 * write transaction and changes rows only when both looks agree; otherwise ReopenChangedText words
 * the refusal. The lists of periods run latest first throughout, and that comparison depends on
 * it.
 */
#include "timeclock/payroll/ClosedPeriods.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Transaction.h"
#include "platform/format/DateText.h"
#include "platform/trap/AdoFailure.h"
#include "platform/trap/Trap.h"
#include "timeclock/clock/Hours.h"
#include "timeclock/clock/HoursSource.h"
#include "timeclock/payroll/CloseRecord.h"
#include "timeclock/startup/DbHelpers.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <utility>

std::optional<ListRows> ClosedPayPeriodRows(ado::Connection& VmAdoCn)
{
    const auto rs = GuardedRead(VmAdoCn, QStringLiteral("Select distinct PpEnds From TimeClock"));
    if (!rs)
        return std::nullopt;
    ListRows rows;
    if (rs->Rows.isEmpty())
        return rows;
    // Older databases may hold a period in another text form than the one posting writes now; the
    // list names each ending day once, and reopening it matches either form.
    std::set<QDate, std::greater<QDate>> days;
    for (const QVariantList& r : rs->Rows) {
        if (r.value(0).isNull())
            continue;
        if (const auto day = datetext::Parse(r.value(0).toString().trimmed()))
            days.insert(day->date());
    }
    // Sized by the distinct texts, before forms of one day are merged. Two periods plus one value
    // that names no day make three texts and so four rows: Cancel, two days and a blank one.
    rows.resize(static_cast<std::size_t>(rs->Rows.size()) + 1);
    rows[0][ListColEmployeeId] = QStringLiteral("0");
    rows[0][ListColName] = QStringLiteral("Cancel");
    std::size_t next = 1;
    for (const QDate& day : days) {
        // The key equals the row's index, with 0 left to Cancel.
        rows[next][ListColEmployeeId] = QString::number(next);
        rows[next][ListColName] = datetext::ShortDate(day);
        ++next;
    }
    return rows;
}

namespace {

// An employee's week, by its Sunday: the unit in which one period's hours count toward another's.
using EmployeeWeek = std::pair<qint64, qint64>;

std::optional<EmployeeWeek> WeekOf(const QVariant& EmployeeId, const QVariant& TimeIn)
{
    const auto at = ClockSecondsFromStored(TimeIn);
    if (!at)
        return std::nullopt;
    const QDate day = DateOf(*at);
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so the remainder is the number of days
    // since Sunday: a Wednesday goes back 3 days, a Sunday none.
    return EmployeeWeek{EmployeeId.toLongLong(), day.addDays(-(day.dayOfWeek() % 7)).toJulianDay()};
}

QString DayList(const std::vector<QDate>& days, const QString& separator)
{
    QStringList names;
    for (const QDate& d : days)
        names << datetext::ShortDate(d);
    return names.join(separator);
}

} // namespace

// Searches outward from lastDay: each period taken from toLook adds those closed after it that
// share an employee's week, and these are looked at in turn. The set of periods found also serves
// as the record of those already queued, so the search ends even when periods lead back to one
// another.
std::optional<std::vector<QDate>> PeriodsReopenedTogether(ado::Connection& VmAdoCn, const QDate& lastDay)
{
    const auto order = ReadCloseOrder(VmAdoCn);
    if (!order) {
        // ReadCloseOrder only returns nullopt, so its error is handed to the trap here; the
        // GuardedRead calls below need no such step.
        trap::Report(trap::FailureFrom<ado::Error>::Of(VmAdoCn.LastError()));
        return std::nullopt;
    }
    std::set<QDate, std::greater<QDate>> together{lastDay};
    std::vector<QDate> toLook{lastDay};
    // The closed periods holding a session of each week looked at.
    std::map<EmployeeWeek, std::set<QDate>> periodsOf;
    while (!toLook.empty()) {
        const QDate period = toLook.back();
        toLook.pop_back();
        const auto closedAt = order->find(period);
        // A period without a place in the close order pulls in no others, but lastDay stays in the
        // result even then.
        if (closedAt == order->end())
            continue;
        const auto own = GuardedRead(VmAdoCn, QStringLiteral("Select EmployeeId, TimeIn From TimeClock Where PpEnds = ? Or PpEnds = ?"),
                                     PpEndsForms(period));
        if (!own)
            return std::nullopt;
        std::set<EmployeeWeek> weeks;
        for (const QVariantList& r : own->Rows) {
            // A session whose TimeIn cannot be read belongs to no week and links no periods.
            if (const auto week = WeekOf(r.value(0), r.value(1)))
                weeks.insert(*week);
        }
        for (const EmployeeWeek& w : weeks) {
            auto [at, added] = periodsOf.try_emplace(w);
            // Each week is read once, through the index of an employee's times: the look grows
            // with the rows of the weeks it looks at, never with the table.
            if (added) {
                // The week goes from the start of Sunday to the last moment of Saturday, six days
                // on. The limits are bound as stored text, so the comparison needs a stored form
                // that sorts in time order.
                const QDate sunday = QDate::fromJulianDay(w.second);
                // Posted as the hours computation tells them: by the database's own comparison with 0.
                const auto others = GuardedRead(VmAdoCn, QStringLiteral("Select Distinct PpEnds From TimeClock Where EmployeeId = ? "
                                                                        "And TimeIn >= ? And TimeIn <= ? And (Posted = 0) Is Not 1"),
                                                {w.first, StoredText(DayBoundsOf(sunday).Start),
                                                 StoredText(DayBoundsOf(sunday.addDays(6)).Last)});
                if (!others)
                    return std::nullopt;
                for (const QVariantList& r : others->Rows) {
                    const auto ends = r.value(0).isNull() ? std::nullopt : datetext::Parse(r.value(0).toString().trimmed());
                    if (ends)
                        at->second.insert(ends->date());
                }
            }
            // This runs for weeks read earlier as well: the periods in the week are the same, but
            // now they are compared with a different period's close.
            for (const QDate& other : at->second) {
                const auto otherAt = order->find(other);
                // The insert is tested last, so a period joins the set only once it is known to be
                // closed later, and is queued only the first time.
                if (otherAt != order->end() && ClosedAfter(other, otherAt->second, period, closedAt->second)
                    && together.insert(other).second)
                    toLook.push_back(other);
            }
        }
    }
    return std::vector<QDate>(together.begin(), together.end());
}

QString ReopenQuestion(const QDate& day, const std::vector<QDate>& together)
{
    const QString ask = QStringLiteral("Do you really want to reopen the Pay Period\r\nwhich ended %1?\r\n\r\n").arg(datetext::ShortDate(day));
    // The list holds the chosen day itself, so a size of 1 means that nothing else reopens.
    if (together.size() <= 1)
        return ask
            + QStringLiteral("Its sessions become open again. Its Final Report printed again writes an export that replaces the one "
                             "written when it was closed: import the new file in place of the earlier one, never beside it.");
    std::vector<QDate> others;
    for (const QDate& d : together) {
        if (d != day)
            others.push_back(d);
    }
    // Turns latest first into the order of the reruns: 3/31, 2/28, 1/31 becomes 1/31, then 2/28,
    // then 3/31.
    const std::vector<QDate> earliestFirst(together.rbegin(), together.rend());
    return ask
        + QStringLiteral("%1 %2 %3 closed after it, and %4 a week with it (or with one another). Each Final Report counted the hours "
                         "closed before it first in a shared week: printed again while those stay closed, its Final Report would "
                         "count their hours first and pay a week's overtime a second time. So all of them are reopened together: "
                         "%5.\r\n\r\nTheir sessions become open again. Print their Final Reports again from the earliest on: %6. "
                         "Each one's new export replaces every export written for that period before: import the new files in "
                         "place of the earlier ones, never beside them. A period whose Final Report then closes nothing has no "
                         "export: its hours are in an earlier one's.")
              .arg(others.size() == 1 ? QStringLiteral("The Pay Period which ended") : QStringLiteral("The Pay Periods which ended"),
                   DayList(others, QStringLiteral(", ")), others.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"),
                   others.size() == 1 ? QStringLiteral("shares") : QStringLiteral("share"), DayList(together, QStringLiteral(", ")),
                   DayList(earliestFirst, QStringLiteral(", then ")));
}

ReopenOutcome ReopenPayPeriod(ado::Connection& VmAdoCn, const QDate& lastDay, const std::vector<QDate>& asked,
                              const std::function<void()>& afterLook)
{
    ReopenOutcome outcome;
    const auto error = [&] { return VmAdoCn.LastError(); };
    // Kept outside the lambda so that one transaction spans the look and all the changes. Each
    // return before the commit ends it uncommitted, so no period is left reopened without the
    // others.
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
    // The comparison includes the order, so the same days listed earliest first would count as
    // changed. Ok is true here because no read or write failed; a caller has to test Changed
    // before it reports a reopen.
    if (outcome.Periods != asked) {
        outcome.Ok = true;
        outcome.Changed = true;
        return outcome;
    }
    int reopened = 0;
    for (const QDate& period : outcome.Periods) {
        int rows = 0;
        const auto reopen = [&] {
            // PpEnds is emptied along with Posted because ReadClosedPeriod finds a period's
            // sessions by PpEnds alone. The record is marked in the same attempt, so rows never
            // open without the period being set to wait for its rerun.
            return VmAdoCn.Execute(QStringLiteral("Update TimeClock set Posted = 0, PpEnds = '' Where PpEnds = ? Or PpEnds = ?"),
                                   PpEndsForms(period), &rows)
                && RecordReopen(VmAdoCn, period);
        };
        if (!trap::Attempt(reopen, error))
            return outcome;
        reopened += rows;
    }
    if (!trap::Attempt([&] { return trans->Commit(); }, error))
        return outcome;
    // Set only after the commit: a failure on the way leaves Ok false and Reopened 0, although
    // Periods is already filled.
    outcome.Ok = true;
    outcome.Reopened = reopened;
    return outcome;
}

// Expects the periods found by the second look, which ReopenPayPeriod leaves in Periods, not those
// the clerk was first asked about.
QString ReopenChangedText(const QDate& day, const std::vector<QDate>& together)
{
    return QStringLiteral("The Pay Period which ended %1 has not been reopened: another clock closed or reopened a Pay Period "
                          "since the question was asked, and the periods that reopen together with it are now %2. Choose it "
                          "again from the list to be asked about those.")
        .arg(datetext::ShortDate(day), DayList(together, QStringLiteral(", ")));
}
