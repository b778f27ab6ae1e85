#include "timeclock/clock/Punch.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Transaction.h"
#include "platform/trap/AdoFailure.h"
#include "timeclock/clock/DayBoundTimes.h"
#include "timeclock/clock/EmployeeList.h"
#include "timeclock/startup/Program.h"

namespace {

// A shift that ends on the next calendar day is split at the day bounds the hours computation
// uses, so each row falls wholly in its own day: the first row ends at the punch-in day's Last,
// the second starts at the punch-out day's Resume (00:00:01, or 01:00:01 where the clock skips
// midnight), so both rows hold times the clock shows. Where the clock goes back at midnight the
// two rows still add up to the time that went by: ElapsedSeconds reads the first row's end as the
// last 23:59:59 and the second row's start as the first 00:00:01, and where the clock shows those
// twice the punch records them as bounds (DayBoundTimes), so the card counts the rows as it did.

PunchResult Failed(const ado::Error& error)
{
    PunchResult r;
    r.Error = error;
    return r;
}

// A punch refused for a person the database does not hold as the clock shows them.
constexpr int kNotShown = 3201;

// Punches made again, each on the database reopened under its name, before the failure is shown:
// every one of them would need another swap of the file just then.
constexpr int kReplacedAttempts = 3;

bool IsEmptyTimeIn(const QVariant& v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

}

Currency PunchHours(ClockSeconds from, ClockSeconds to)
{
    return PunchHoursOf(ElapsedSeconds(from, to));
}

Currency PunchHoursOf(qint64 seconds)
{
    const qint64 hundredths = seconds >= 0 ? (seconds + 18) / 36 : -((-seconds + 18) / 36);
    return Currency::FromRaw(hundredths * (Currency::Scale / 100));
}

PunchResult PunchOnce(ado::Connection& VmAdoCn, qint64 EmployeeId, const std::function<QDateTime()>& clock,
                      std::map<qint64, Program::PunchIn>* seen, const std::optional<QString>& shownName)
{
    ado::Connection& cn = VmAdoCn;
    const int timeout = cn.CommandTimeout();

    ado::Transaction trx(cn, true);
    if (!trx.IsActive())
        return Failed(cn.LastError());

    // Read only now that the write lock is held: a clock that waited for another one's punch
    // stamps the moment it is served, not the one it began to wait at.
    const QDateTime now = clock();
    const ClockSeconds at = ToClockSeconds(now);
    const ClockSeconds today = DayStartOf(at);
    const DayBounds todayBounds = DayBoundsOf(DateOf(at));
    const ClockSeconds todayFirst = todayBounds.First;

    // The clock chose the person from what the database held then; a restore of an older copy may
    // have put one under the name that does not hold them, or holds the key as someone hired since:
    // a row for nobody pays nobody, and one for another person pays the wrong one.
    const auto person = FindShownEmployee(cn, EmployeeId, shownName.value_or(QString()));
    if (!person)
        return Failed(cn.LastError());
    if (*person == ShownEmployee::Gone)
        return Failed(ado::MakeError(kNotShown, QStringLiteral("employee %1 is not in the database, which may have been replaced by an "
                                                               "older copy; nothing was punched")
                                                    .arg(EmployeeId)));
    if (*person == ShownEmployee::OtherName && shownName)
        return Failed(ado::MakeError(kNotShown, QStringLiteral("employee number %1 is not %2 in the database now but another name, "
                                                               "so nothing was punched: the database may have been replaced by an "
                                                               "older copy, or the name changed on another clock. Choose your name "
                                                               "again from the list")
                                                    .arg(EmployeeId)
                                                    .arg(shownName->trimmed())));

    ado::ResultRows open;
    if (!cn.Run(QStringLiteral("Select TrxId, TimeIn From TimeClock Where EmployeeId = ? And TimeOut Is Null "
                               "Order By Coalesce(NullIf(Trim(TimeIn), ''), ?), TrxId Limit 1"),
                {EmployeeId, StoredText(todayFirst)}, timeout, &open))
        return Failed(cn.LastError());

    PunchResult r;
    if (open.Rows.isEmpty()) {
        if (!cn.Run(QStringLiteral("Insert Into TimeClock (EmployeeId, SessionType, TimeIn, Posted) Values (?, 'HoursWorked', ?, 0)"),
                    {EmployeeId, StoredText(at)}, timeout))
            return Failed(cn.LastError());
        r.Kind = PunchKind::In;
        r.TrxId = cn.LastInsertId();
    } else {
        r.TrxId = open.Rows.first().value(0).toLongLong();
        const QVariant storedIn = open.Rows.first().value(1);
        const bool emptyIn = IsEmptyTimeIn(storedIn);
        // A split never leaves a row open, so the open row's TimeIn is a punch-in or a typed time,
        // never a day's bound; an empty one counts from the day's first moment, which it gets.
        SessionMoment start = BoundMoment(todayFirst);
        if (!emptyIn) {
            start.DayBound = false;
            const auto parsed = ClockSecondsFromStored(storedIn);
            if (!parsed)
                return Failed(ado::MakeError(3464, QStringLiteral("the open time card row %1 has a TimeIn that is not a date: %2")
                                                       .arg(r.TrxId)
                                                       .arg(storedIn.toString())));
            start.Reading = *parsed;
            if (seen) {
                const auto known = seen->find(r.TrxId);
                if (known != seen->end() && known->second.TimeIn == storedIn.toString())
                    start.Instant = known->second.Instant;
            }
        }

        const bool split = DayStartOf(start.Reading) + SecondsPerDay == today;
        const SessionMoment end = split ? BoundMoment(DayBoundsOf(DateOf(start.Reading)).Last) : KnownMoment(now);
        r.Hours = PunchHoursOf(ElapsedSeconds(start, end));
        // An empty TimeIn gets the start its hours were counted from, so every later computation sees them.
        const QString close = emptyIn ? QStringLiteral("Update TimeClock Set TimeOut = ?, Hours = ?, TimeIn = ? Where TrxId = ?")
                                      : QStringLiteral("Update TimeClock Set TimeOut = ?, Hours = ? Where TrxId = ?");
        QVariantList params{StoredText(end.Reading), r.Hours.ToStored()};
        if (emptyIn)
            params << StoredText(start.Reading);
        params << r.TrxId;
        if (!cn.Run(close, params, timeout) || (emptyIn && !RecordDayBound(cn, r.TrxId, true, start.Reading))
            || (split && !RecordDayBound(cn, r.TrxId, false, end.Reading)))
            return Failed(cn.LastError());
        r.Kind = PunchKind::Out;

        if (split) {
            const ClockSeconds secondStart = todayBounds.Resume;
            r.SecondHours = PunchHoursOf(ElapsedSeconds(BoundMoment(secondStart), KnownMoment(now)));
            if (!cn.Run(QStringLiteral("Insert Into TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
                                       "Values (?, 'HoursWorked', ?, ?, ?, 0)"),
                        {EmployeeId, StoredText(secondStart), StoredText(at), r.SecondHours.ToStored()}, timeout))
                return Failed(cn.LastError());
            r.Kind = PunchKind::OutSplit;
            r.SecondTrxId = cn.LastInsertId();
            if (!RecordDayBound(cn, r.SecondTrxId, true, secondStart))
                return Failed(cn.LastError());
        }
    }

    if (!trx.Commit())
        return Failed(cn.LastError());
    r.Ok = true;
    // Only once committed: a row rolled back frees its TrxId for the next punch-in.
    if (seen) {
        if (r.Kind == PunchKind::In && ShownTwice(at))
            (*seen)[r.TrxId] = Program::PunchIn{StoredText(at), now.toSecsSinceEpoch()};
        else if (r.Kind != PunchKind::In)
            seen->erase(r.TrxId);
    }
    return r;
}

PunchResult PunchOnce(ado::Connection& VmAdoCn, qint64 EmployeeId, const QDateTime& now)
{
    return PunchOnce(VmAdoCn, EmployeeId, [&] { return now; });
}

bool IsNotThePersonShown(const ado::Error& error)
{
    return error.Number == kNotShown;
}

PunchResult PunchClock(Program& p, qint64 EmployeeId, const std::optional<QString>& shownName)
{
    trap::Guard guard(QStringLiteral("frmTimeClock"), QStringLiteral("PunchClock"), {EmployeeId});
    PunchResult r;
    trap::Attempt(
        [&] {
            // A compaction or restore that put its file in place between the check before the punch
            // and the punch's first write leaves the punch written nowhere: it is made again, on the
            // database now under the name (the check before it reopens that), before anybody is told.
            for (int attempt = 0; attempt < kReplacedAttempts; ++attempt) {
                r = PunchOnce(*p.VmAdoCn, EmployeeId, p.Now, &p.PunchInsShownTwice, shownName);
                if (r.Ok || !ado::IsReplacedFile(r.Error))
                    break;
            }
            return r.Ok;
        },
        [&] { return r.Error; });
    return r;
}
