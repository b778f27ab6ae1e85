/*
 * Takes a time typed into the time card from single keys to the recomputed hours of its row.
 * FilterCardKey screens each key, CompleteTypedTime normalizes and parses the whole text and
 * supplies a missing day, and RecomputeHours pairs the accepted time with the row's other one and
 * hands both to SessionHours. No state is kept between calls; the caller carries each result to
 * the next step.
 */
#include "timeclock/clock/TypedTime.h"

#include "platform/format/DateText.h"
#include "timeclock/clock/HoursSource.h"
#include "timeclock/clock/Punch.h"

#include <cstdlib>

namespace {

bool IsTimeKey(int k)
{
    switch (k) {
    case KeyBackspace:
    case KeyTab:
    case KeyEscape:
    case ' ':
    case '/':
    case ':':
    case 'A':
    case 'M':
    case 'P':
    case 'a':
    case 'm':
    case 'p':
        return true;
    default:
        return k >= '0' && k <= '9';
    }
}

}

CardKey FilterCardKey(int KeyAscii, bool timeOutBeforeTimeIn)
{
    CardKey key;
    if (KeyAscii == '-')
        key.KeyAscii = '/';
    else if (KeyAscii == ';')
        key.KeyAscii = ':';
    else if (IsTimeKey(KeyAscii))
        key.KeyAscii = KeyAscii;
    else
        key.Beep = true;
    // This comes after the filter so that it overrides a key already let through. Beep is left as
    // set, so an 'x' typed here reports both Beep and TimeInFirst.
    if (timeOutBeforeTimeIn) {
        key.KeyAscii = 0;
        key.TimeInFirst = true;
    }
    return key;
}

QString NormalizeTypedTime(const QString& typed)
{
    QString text = typed;
    text.replace(QLatin1Char('-'), QLatin1Char('/'));
    text.replace(QLatin1Char(';'), QLatin1Char(':'));
    return text;
}

std::optional<QDateTime> CompleteTypedTime(const QString& typed, const QDate& today)
{
    // With today in 2026, "8;30" becomes "8:30", parses into 1899 and is moved to today at 08:30.
    // A typed year of 2016 is exactly 10 away and stays; 2015 is replaced.
    const auto value = datetext::Parse(NormalizeTypedTime(typed));
    if (!value)
        return std::nullopt;
    // A time typed alone lies on the zero date of 1899 and so gets today's date here too.
    const QDateTime typedAt = std::abs(value->date().year() - today.year()) > 10 ? QDateTime(today, value->time()) : *value;
    if (typedAt.isValid())
        return typedAt;
    // The clock skips this reading (a change of time at midnight): midnight stands for the day's
    // first moment, any other skipped time is no time at all.
    if (typedAt.time() == QTime(0, 0))
        return DayStart(typedAt.date());
    return std::nullopt;
}

Currency SessionHours(const QDateTime& TimeIn, const QDateTime& TimeOut, const QString& SessionType, DayBoundEnd bound)
{
    // The real time between the two readings, as a punch counts it.
    SessionMoment from{ToClockSeconds(TimeIn), std::nullopt, bound == DayBoundEnd::TimeIn};
    SessionMoment to{ToClockSeconds(TimeOut), std::nullopt, bound == DayBoundEnd::TimeOut};
    const Currency hours = PunchHoursOf(ElapsedSeconds(from, to));
    return SessionType.compare(QLatin1String("Lunch/Break"), Qt::CaseInsensitive) == 0 ? -hours : hours;
}

HoursRecompute RecomputeHours(const QDateTime& accepted, bool acceptedIsTimeIn, const QVariant& other,
                              const QString& SessionType, DayBoundEnd bound)
{
    HoursRecompute r;
    // Blank is tested before parsing, so an empty cell gives Unchanged and not Failed.
    if (other.isNull() || other.toString().trimmed().isEmpty())
        return r;
    const auto otherTime = datetext::FromVariant(other);
    if (!otherTime) {
        r.Result = HoursRecompute::Failed;
        r.Message = QStringLiteral("The Hours of this session can not be computed because its %1 is not a valid date "
                                   "and time. Correct the %1 first.")
                        .arg(acceptedIsTimeIn ? QStringLiteral("TimeOut") : QStringLiteral("TimeIn"));
        return r;
    }
    r.Result = HoursRecompute::Computed;
    // The arguments are swapped by which end was accepted, so TimeIn comes first in both cases:
    // accepting TimeOut 17:00 against a stored 08:00 measures 08:00 to 17:00.
    r.Hours = acceptedIsTimeIn ? SessionHours(accepted, *otherTime, SessionType, bound)
                               : SessionHours(*otherTime, accepted, SessionType, bound);
    return r;
}
