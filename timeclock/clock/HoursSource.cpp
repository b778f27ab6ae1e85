#include "timeclock/clock/HoursSource.h"

#include "platform/ado/Connection.h"
#include "platform/ado/JetSql.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

// 1970-01-01 counted as ClockSeconds.
constexpr ClockSeconds UnixEpoch = 2440588 * SecondsPerDay;

// Seconds east of UTC of the computer's time zone at an instant.
qint64 OffsetAt(qint64 instant)
{
    const std::time_t t = static_cast<std::time_t>(instant);
    std::tm local{};
    if (!::localtime_r(&t, &local))
        return 0;
    return local.tm_gmtoff;
}

// The instants at which the computer's clock shows `wall`, earliest first: one as a rule, two in
// the hour that the change back from summer time repeats. A reading the change forward skips is
// taken at the offset before the change.
std::vector<qint64> InstantsShowing(ClockSeconds wall)
{
    const qint64 w = wall - UnixEpoch;
    std::vector<qint64> found;
    // Changes lie months apart, so the offsets a day either side are the only ones in question.
    for (const qint64 offset : {OffsetAt(w - SecondsPerDay), OffsetAt(w + SecondsPerDay)}) {
        const qint64 instant = w - offset;
        if (OffsetAt(instant) == offset && std::find(found.begin(), found.end(), instant) == found.end())
            found.push_back(instant);
    }
    if (found.empty())
        found.push_back(w - OffsetAt(w - SecondsPerDay));
    std::sort(found.begin(), found.end());
    return found;
}

char16_t Code(QChar c)
{
    return c.unicode();
}

char16_t Code(char c)
{
    return static_cast<unsigned char>(c);
}

template <class Char>
int Digits(const Char* p, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = Code(p[i]);
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The stored form "YYYY-MM-DD HH:MM:SS" read without a regular expression or a QDateTime, as text
// or straight from the database's UTF-8: a two-year period call reads thousands of them.
template <class Char>
std::optional<ClockSeconds> FromStoredText(const Char* p, qsizetype size)
{
    if (size != 19 || Code(p[4]) != u'-' || Code(p[7]) != u'-' || Code(p[10]) != u' ' || Code(p[13]) != u':'
        || Code(p[16]) != u':')
        return std::nullopt;
    const QDate day(Digits(p, 4), Digits(p + 5, 2), Digits(p + 8, 2));
    const int h = Digits(p + 11, 2);
    const int m = Digits(p + 14, 2);
    const int s = Digits(p + 17, 2);
    if (!day.isValid() || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59)
        return std::nullopt;
    return day.toJulianDay() * SecondsPerDay + h * 3600 + m * 60 + s;
}

}

ClockSeconds ToClockSeconds(const QDate& day, const QTime& time)
{
    return day.toJulianDay() * SecondsPerDay + time.msecsSinceStartOfDay() / 1000;
}

ClockSeconds ToClockSeconds(const QDateTime& value)
{
    return ToClockSeconds(value.date(), value.time());
}

ClockSeconds DayStartOf(ClockSeconds value)
{
    ClockSeconds day = value / SecondsPerDay;
    if (value % SecondsPerDay < 0)
        --day;
    return day * SecondsPerDay;
}

QDate DateOf(ClockSeconds value)
{
    return QDate::fromJulianDay(DayStartOf(value) / SecondsPerDay);
}

DayBounds DayBoundsOf(const QDate& day)
{
    const ClockSeconds midnight = ToClockSeconds(day);
    ClockSeconds first = midnight;
    // Midnight is skipped only where the clock jumps forward at it; the offsets a day either side
    // of it (any zone's midnight lies within a day of the same reading taken as UTC) tell whether
    // it can be, so an ordinary day costs two offset look-ups and no QDateTime.
    const qint64 asUtc = midnight - UnixEpoch;
    if (OffsetAt(asUtc - SecondsPerDay) != OffsetAt(asUtc + SecondsPerDay)) {
        const QDateTime start = day.startOfDay();
        if (start.isValid() && start.date() == day)
            first = ToClockSeconds(start);
    }
    return DayBounds{midnight, first, first + 1, midnight + SecondsPerDay - 1};
}

QDateTime DayStart(const QDate& day)
{
    return FromClockSeconds(DayBoundsOf(day).First);
}

QDateTime DayEnd(const QDate& day)
{
    return FromClockSeconds(DayBoundsOf(day).Last);
}

QDateTime FromClockSeconds(ClockSeconds value)
{
    const ClockSeconds dayStart = DayStartOf(value);
    return QDateTime(QDate::fromJulianDay(dayStart / SecondsPerDay),
                     QTime::fromMSecsSinceStartOfDay(static_cast<int>((value - dayStart) * 1000)));
}

SessionMoment KnownMoment(const QDateTime& instant)
{
    return SessionMoment{ToClockSeconds(instant), instant.toSecsSinceEpoch()};
}

SessionMoment BoundMoment(ClockSeconds reading)
{
    return SessionMoment{reading, std::nullopt, true};
}

bool ShownTwice(ClockSeconds reading)
{
    return InstantsShowing(reading).size() > 1;
}

namespace {

// The instants a moment may stand for, earliest first.
std::vector<qint64> InstantsOf(const SessionMoment& moment, bool isEnd)
{
    if (moment.Instant)
        return {*moment.Instant};
    std::vector<qint64> showings = InstantsShowing(moment.Reading);
    if (moment.DayBound && showings.size() > 1)
        showings = {isEnd ? showings.back() : showings.front()};
    return showings;
}

}

qint64 ElapsedSeconds(const SessionMoment& from, const SessionMoment& to)
{
    const std::vector<qint64> starts = InstantsOf(from, false);
    const std::vector<qint64> ends = InstantsOf(to, true);
    // The real span differs from what the two clock faces say by the change of offset between the
    // showings taken; the least change wins.
    const qint64 faces = to.Reading - from.Reading;
    qint64 best = ends.front() - starts.front();
    for (const qint64 s : starts)
        for (const qint64 e : ends)
            if (std::abs((e - s) - faces) < std::abs(best - faces))
                best = e - s;
    if (best >= 0)
        return best;
    // An end that comes out before its start was stamped on the repeat's other showing, or by a
    // clock behind the one that stamped the start, or typed so. Time only goes forward: an out
    // stamped 01:20 on the second showing after an in at 01:30 on the first pays the fifty minutes
    // that went by, and where no showing puts the end after the start, no time went by.
    std::optional<qint64> forward;
    for (const qint64 s : starts)
        for (const qint64 e : ends)
            if (e - s >= 0 && (!forward || e - s < *forward))
                forward = e - s;
    return forward.value_or(0);
}

qint64 ElapsedSeconds(ClockSeconds from, ClockSeconds to)
{
    return ElapsedSeconds(SessionMoment{from, std::nullopt}, SessionMoment{to, std::nullopt});
}

QString StoredText(ClockSeconds value)
{
    const qint64 s = value - DayStartOf(value);
    return DateOf(value).toString(Qt::ISODate)
        + QString::asprintf(" %02d:%02d:%02d", int(s / 3600), int(s / 60 % 60), int(s % 60));
}

std::optional<ClockSeconds> ClockSecondsFromStored(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (auto fast = FromStoredText(text.constData(), text.size()))
            return fast;
    }
    if (const auto date = ado::ParseStoredDate(value))
        return ToClockSeconds(*date);
    return std::nullopt;
}

SessionKind SessionKindOf(const QString& SessionType)
{
    const auto is = [&](QLatin1String word) { return SessionType.compare(word, Qt::CaseInsensitive) == 0; };
    if (is(QLatin1String("HoursWorked")) || is(QLatin1String("Lunch/Break")))
        return SessionKind::Work;
    if (is(QLatin1String("VacationHrs")))
        return SessionKind::Vacation;
    if (is(QLatin1String("SickHours")))
        return SessionKind::Sick;
    if (is(QLatin1String("HolidayHours")))
        return SessionKind::Holiday;
    return SessionKind::Other;
}

std::optional<Currency> DatabaseHoursSource::ReadWage(qint64 EmployeeId)
{
    ado::ResultRows rs;
    if (!cn_.Run(QStringLiteral("SELECT Wage FROM Employees WHERE EmployeeId = ?"), {EmployeeId},
                 cn_.CommandTimeout(), &rs))
        return std::nullopt;
    if (rs.Rows.isEmpty() || rs.Rows.first().value(0).isNull())
        return Currency();
    return Currency::FromStored(rs.Rows.first().value(0));
}

std::optional<EarliestOpenRow> DatabaseHoursSource::ReadEarliestOpen(qint64 EmployeeId, ClockSeconds upTo)
{
    ado::ResultRows rs;
    if (!cn_.Run(QStringLiteral("SELECT Min(TimeIn) FROM TimeClock WHERE EmployeeId = ? AND Posted = 0 AND TimeIn <= ?"),
                 {EmployeeId, StoredText(upTo)}, cn_.CommandTimeout(), &rs))
        return std::nullopt;
    if (rs.Rows.isEmpty() || rs.Rows.first().value(0).isNull())
        return EarliestOpenRow{};
    const auto timeIn = ClockSecondsFromStored(rs.Rows.first().value(0));
    if (!timeIn)
        return std::nullopt;
    return EarliestOpenRow{true, *timeIn};
}

std::optional<std::vector<HoursRow>> DatabaseHoursSource::ReadRows(qint64 EmployeeId, ClockSeconds from, ClockSeconds to,
                                                                    ClockSeconds postedTo)
{
    // The session type is classified here, where the column's own collation ignores letter case.
    // Rows are taken as they are stepped: a long span reads thousands, and only the rows a posting
    // may close are kept as the values they were read with.
    std::vector<HoursRow> rows;
    bool unreadable = false;
    const auto take = [&](const ado::RowView& r) {
        if (unreadable)
            return;
        HoursRow row;
        const QByteArrayView timeIn = r.Utf8(0);
        auto at = FromStoredText(timeIn.data(), timeIn.size());
        if (!at)
            at = ClockSecondsFromStored(r.Value(0));
        if (!at) {
            unreadable = true;
            return;
        }
        row.TimeIn = *at;
        if (!r.IsNull(1)) {
            const auto hours = Currency::FromStored(r.Value(1));
            if (!hours) {
                unreadable = true;
                return;
            }
            row.Hours = *hours;
        }
        row.Open = r.Int(2) != 0;
        row.Kind = static_cast<SessionKind>(r.Int(3));
        if (FinishedOpenRows && row.Open && !r.IsNull(5))
            FinishedOpenRows->push_back(PostableRow{r.Int(4), EmployeeId, r.Value(0), r.Value(5), r.Value(1)});
        rows.push_back(row);
    };
    if (!cn_.Run(QStringLiteral("SELECT TimeIn, Hours, Posted = 0,"
                                " CASE WHEN SessionType IN ('HoursWorked', 'Lunch/Break') THEN 0"
                                " WHEN SessionType = 'VacationHrs' THEN 1 WHEN SessionType = 'SickHours' THEN 2"
                                " WHEN SessionType = 'HolidayHours' THEN 3 ELSE 4 END,"
                                " TrxId, TimeOut"
                                " FROM TimeClock WHERE EmployeeId = ? AND TimeIn >= ? AND TimeIn <= ?"
                                " AND ((Posted = 0) IS NOT 1 OR TimeIn <= ?) ORDER BY TimeIn"),
                 {EmployeeId, StoredText(from), StoredText(postedTo), StoredText(to)}, cn_.CommandTimeout(), take)
        || unreadable)
        return std::nullopt;
    return rows;
}
