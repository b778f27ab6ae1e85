/*
 * Books and removes leave and breaks as TimeClock rows, and reads back which days and people have
 * them. Both changes go through ChangeLeave, which resolves the employee, opens the transaction,
 * reads the stored balance, hands it to the caller's lambda and commits only if that succeeds.
 * Booking and searching share one convention: an entry carries the first second of its day in the
 * column LeaveDayColumn names, so a search bounded by midnights finds it. The kind decides that
 * column, the sign of the hours and whether a balance is touched.
 */
#include "timeclock/employees/LeaveBooking.h"

#include "platform/ado/Connection.h"
#include "platform/ado/JetSql.h"
#include "platform/ado/Transaction.h"
#include "timeclock/clock/EmployeeList.h"

namespace {

// Leave is hours on a day, not a stretch of time: its times are the day's clock text plus the
// hours, whatever the zone's clocks do that day (a day whose midnight is skipped, or an hour
// repeated or lost). They are reckoned on a clock without jumps, whose text is the stored text.
QDateTime WallClock(const QDate& day, const QTime& time)
{
    return QDateTime(day, time, Qt::UTC);
}

QDateTime Midnight(const QDate& day)
{
    return WallClock(day, QTime(0, 0));
}

// Midnight plus the hours, to the nearest whole second.
QDateTime MidnightPlus(const QDate& day, Currency hours)
{
    // Multiplying before dividing keeps fractions of an hour: 7.5 hours become 27000 seconds,
    // 07:30:00. The half unit takes the sign of the value because integer division cuts toward
    // zero.
    const std::int64_t scaled = hours.Raw() * 3600;
    const std::int64_t half = Currency::Scale / 2;
    const std::int64_t seconds = (scaled >= 0 ? scaled + half : scaled - half) / Currency::Scale;
    return Midnight(day).addSecs(seconds);
}

Currency HoursOf(const QVariant& v)
{
    return Currency::FromStored(v).value_or(Currency());
}

QString Text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

LeaveChange Outcome(LeaveOutcome outcome)
{
    LeaveChange change;
    change.Outcome = outcome;
    return change;
}

// Outcome keeps its default, Failed. In a return statement this runs before the transaction's
// destructor, so the error is the one of the statement that failed.
LeaveChange Failure(const ado::Connection& cn)
{
    LeaveChange change;
    change.Error = cn.LastError();
    return change;
}

bool Read(ado::Connection& cn, const QString& sql, const QVariantList& params, ado::ResultRows& rows)
{
    return cn.Run(sql, params, cn.CommandTimeout(), &rows);
}

void SetError(ado::Error* out, const ado::Connection& cn)
{
    if (out)
        *out = cn.LastError();
}

// The employee's row read inside the change's transaction: Found false when the employee is gone.
struct StoredBalance {
    bool Found = false;
    Currency Hours;
};

// False means the query failed; a missing employee returns true with Found false, so the caller
// can tell the two apart.
bool ReadBalance(ado::Connection& cn, qint64 id, const QString& column, StoredBalance& out)
{
    ado::ResultRows rows;
    // Kinds without a balance still need to know that the employee exists, so the key is selected
    // in place of a balance column.
    const QString field = column.isEmpty() ? QStringLiteral("EmployeeId") : column;
    if (!Read(cn, QStringLiteral("Select %1 from Employees where EmployeeId = ?").arg(field), {id}, rows))
        return false;
    out.Found = !rows.Rows.isEmpty();
    if (out.Found && !column.isEmpty())
        out.Hours = HoursOf(rows.Rows.first().value(0));
    return true;
}

bool WriteBalance(ado::Connection& cn, qint64 id, const QString& column, Currency hours)
{
    return cn.Execute(QStringLiteral("Update Employees Set %1 = ? Where EmployeeId = ?").arg(column), {hours.ToStored(), id});
}

// The employee's entries of the kind whose first second lies on the day.
QString DayEntries(const QString& kind)
{
    // The placeholders take kind, employee, the day's midnight and the next midnight, in that
    // order. The upper bound is exclusive, so the next day's entries stay out.
    const QString column = LeaveDayColumn(kind);
    return QStringLiteral("from TimeClock where SessionType = ? and EmployeeId = ? and %1 >= ? and %1 < ?").arg(column);
}

// Runs `write` (id, stored balance, change) inside one transaction, after reading the employee's
// row and the balance the kind draws on; the row and the balance land together or not at all.
template <class Write>
LeaveChange ChangeLeave(ado::Connection& cn, const QString& EmployeeId, const QString& kind, Write write)
{
    const auto id = EmployeeIdOf(EmployeeId);
    if (!id)
        return Outcome(LeaveOutcome::NoEmployee);
    ado::Transaction transaction(cn, true);
    if (!transaction.IsActive())
        return Failure(cn);
    StoredBalance balance;
    if (!ReadBalance(cn, *id, BalanceColumn(kind), balance))
        return Failure(cn);
    if (!balance.Found)
        return Outcome(LeaveOutcome::EmployeeGone);
    LeaveChange change;
    // Commit is tried only when every write succeeded. On failure a fresh LeaveChange is returned,
    // so a balance the lambda already filled in is not reported as stored.
    if (!write(*id, balance.Hours, change) || !transaction.Commit())
        return Failure(cn);
    change.Outcome = LeaveOutcome::Done;
    return change;
}

} // namespace

// With 8 hours a day, leave runs from 00:00:01 to 08:00:00 and counts 8. A break of 0.5 has TimeIn
// 00:30:00, TimeOut 00:00:01 and counts -0.5. Hours is set by itself, as the difference of the
// times is one second short.
LeaveEntry LeaveEntryFor(const QString& kind, const QDate& day, Currency hrsPerDay, Currency breakHrs)
{
    const QDateTime firstSecond = WallClock(day, QTime(0, 0, 1));
    if (kind == BreakKind)
        return {MidnightPlus(day, breakHrs), firstSecond, -breakHrs};
    return {firstSecond, MidnightPlus(day, hrsPerDay), hrsPerDay};
}

QString LeaveDayColumn(const QString& kind)
{
    return kind == BreakKind ? QStringLiteral("TimeOut") : QStringLiteral("TimeIn");
}

QString BalanceColumn(const QString& kind)
{
    if (kind == VacationKind)
        return QStringLiteral("VacationHrsAvailable");
    if (kind == SickKind)
        return QStringLiteral("SickHrsAvailable");
    return {};
}

LeaveChange BookLeave(ado::Connection& cn, const QString& EmployeeId, const QString& kind, const QDate& day,
                      Currency hrsPerDay, Currency breakHrs)
{
    // The employee is tested here too, so that with no employee shown the call falls through to
    // ChangeLeave and answers NoEmployee, not NoBreakHours.
    if (kind == BreakKind && breakHrs <= Currency() && EmployeeIdOf(EmployeeId))
        return Outcome(LeaveOutcome::NoBreakHours);
    return ChangeLeave(cn, EmployeeId, kind, [&](qint64 id, Currency stored, LeaveChange& change) {
        const LeaveEntry entry = LeaveEntryFor(kind, day, hrsPerDay, breakHrs);
        if (!cn.Execute(QStringLiteral("Insert Into TimeClock (EmployeeId,SessionType,TimeIn,TimeOut,Hours,Posted) "
                                       "Values (?, ?, ?, ?, ?, 0)"),
                        {id, kind, entry.TimeIn, entry.TimeOut, entry.Hours.ToStored()}))
            return false;
        const QString column = BalanceColumn(kind);
        if (column.isEmpty())
            return true;
        // Only vacation and sick leave get here. 40 stored less 8 booked leaves 32; there is no
        // floor, so 4 less 8 gives -4.
        change.Balance = stored - entry.Hours;
        return WriteBalance(cn, id, column, *change.Balance);
    });
}

LeaveChange RemoveLeave(ado::Connection& cn, const QString& EmployeeId, const QString& kind, const QDate& day)
{
    return ChangeLeave(cn, EmployeeId, kind, [&](qint64 id, Currency stored, LeaveChange& change) {
        // One list serves both the Select and the Delete, so the rows summed and the rows deleted
        // meet the same condition.
        const QVariantList where{kind, id, Midnight(day), Midnight(day.addDays(1))};
        ado::ResultRows rows;
        if (!Read(cn, QStringLiteral("Select Hours ") + DayEntries(kind), where, rows))
            return false;
        // Every entry that goes gives its hours back, not only the first.
        Currency returned;
        // The hours come from the rows, so they must be read before the Delete. What was booked is
        // given back even if the hours per day have changed since: two entries of 8 on a balance
        // of 24 give 40.
        for (const QVariantList& r : rows.Rows)
            returned += HoursOf(r.value(0));
        if (!cn.Execute(QStringLiteral("Delete * ") + DayEntries(kind), where))
            return false;
        const QString column = BalanceColumn(kind);
        if (column.isEmpty())
            return true;
        change.Balance = stored + returned;
        // With no entries the balance row is left unwritten, and the result is still Done with the
        // unchanged balance.
        return rows.Rows.isEmpty() || WriteBalance(cn, id, column, *change.Balance);
    });
}

QString LeaveRefusalText(LeaveOutcome outcome)
{
    // Without a default label, compilers can warn when a new outcome is not handled here.
    switch (outcome) {
    case LeaveOutcome::NoEmployee:
        return QStringLiteral("No employee is shown. Click on an employee in the table first; leave is booked for "
                              "the employee whose name the panel shows.");
    case LeaveOutcome::EmployeeGone:
        return QStringLiteral("This employee is no longer in the table, so nothing was booked or removed. "
                              "Click on an employee in the table first.");
    case LeaveOutcome::NoBreakHours:
        return QStringLiteral("Enter the lunch or break hours, more than 0, in the box beside \"Lunch/Break\" first.");
    case LeaveOutcome::Done:
    case LeaveOutcome::Failed:
        break;
    }
    return {};
}

// Gives one date per entry, so a day repeats when several entries lie on it, and the query sets no
// order.
std::optional<QList<QDate>> LeaveDays(ado::Connection& cn, const QString& kind, std::optional<qint64> EmployeeId,
                                      const QDate& start, const QDate& end, ado::Error* error)
{
    const QString column = LeaveDayColumn(kind);
    QString sql = QStringLiteral("Select %1 from TimeClock where SessionType = ?").arg(column);
    QVariantList params{kind};
    if (EmployeeId) {
        sql += QStringLiteral(" and EmployeeId = ?");
        params << *EmployeeId;
    }
    // The end day stays out despite the <=, because its entries begin at 00:00:01, one second
    // after the bound.
    sql += QStringLiteral(" and %1 >= ? and %1 <= ?").arg(column);
    params << Midnight(start) << Midnight(end);
    // A vacation is bounded by its day alone; the other kinds end within the span too.
    if (kind != VacationKind) {
        // A sick day of 24 hours on the last day ends exactly at the bound and is kept; one of 25
        // hours is dropped, where a vacation would be kept.
        sql += QStringLiteral(" and TimeOut <= ?");
        params << Midnight(end);
    }
    ado::ResultRows rows;
    if (!Read(cn, sql, params, rows)) {
        SetError(error, cn);
        return std::nullopt;
    }
    QList<QDate> days;
    // When the parsed value is missing or invalid, the first ten characters are taken as the date;
    // a row that yields neither is skipped.
    for (const QVariantList& r : rows.Rows) {
        // The day is read from the text itself: on a day whose first hour the clocks skip, the
        // entry's first second is no local time.
        if (const auto at = ado::ParseStoredDate(r.value(0)); at && at->isValid())
            days << at->date();
        else if (const QDate d = QDate::fromString(r.value(0).toString().left(10), QStringLiteral("yyyy-MM-dd")); d.isValid())
            days << d;
    }
    return days;
}

std::optional<int> VacationCountOn(ado::Connection& cn, const QDate& day, ado::Error* error)
{
    ado::ResultRows rows;
    // Entries are counted, not people: an employee with two vacation rows on the day counts twice.
    if (!Read(cn, QStringLiteral("Select count(TrxId) from TimeClock where SessionType = ? and TimeIn >= ? and TimeIn < ?"),
              {VacationKind, Midnight(day), Midnight(day.addDays(1))}, rows)) {
        SetError(error, cn);
        return std::nullopt;
    }
    return rows.Rows.isEmpty() ? 0 : rows.Rows.first().value(0).toInt();
}

std::optional<QString> EmpsOnVacationText(ado::Connection& cn, const QDate& day, ado::Error* error)
{
    ado::ResultRows rows;
    // The left join keeps an entry whose employee row is gone. Its names are null, so it shows as
    // a blank line but still counts in the number.
    if (!Read(cn,
              QStringLiteral("Select e.FirstName, e.MI, e.LastName from TimeClock t left join Employees e "
                             "on e.EmployeeId = t.EmployeeId where t.SessionType = ? and t.TimeIn >= ? and t.TimeIn < ? "
                             "order by t.TrxId"),
              {VacationKind, Midnight(day), Midnight(day.addDays(1))}, rows)) {
        SetError(error, cn);
        return std::nullopt;
    }
    if (rows.Rows.isEmpty())
        return QString();
    QStringList names;
    for (const QVariantList& r : rows.Rows) {
        // The dot is added only when there is an initial, so without one the name reads
        // "MarySmith".
        const QString mi = Text(r.value(1));
        names << Text(r.value(0)).trimmed() + (mi.isEmpty() ? QString() : mi + QLatin1Char('.'))
                + Text(r.value(2)).trimmed();
    }
    // The number is filled in before the names are appended, so a percent sign in a name is not
    // taken for a placeholder. The first name stands on the heading's own line.
    return QStringLiteral("(%1)EmployessOnVacation ").arg(rows.Rows.size()) + names.join(QStringLiteral("\r\n"));
}
