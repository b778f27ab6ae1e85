/*
 * Writes dates as United States text and reads such text back without asking the system locale.
 * Format settles named formats first, through a simple writer or by calling itself with a token
 * pattern, and otherwise walks the pattern from left to right. ParseText does the reading and
 * reports in two flags what the text named; Parse, ParseDated and ParseDay differ in which flags
 * they act on. The zero date joins both directions: a time read alone is put on it, and
 * GeneralDate leaves it out again.
 */
#include "platform/format/DateText.h"

#include <QRegularExpression>
#include <QStringList>

namespace datetext {

namespace {

const char* const kMonths[] = {"January", "February", "March", "April", "May", "June", "July",
                               "August", "September", "October", "November", "December"};
// QDate counts weekdays from Monday = 1 to Sunday = 7, so the list starts with Monday and is
// indexed by dayOfWeek() - 1.
const char* const kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

QString Two(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

int Hour12(int h)
{
    // The remainder is 0 at both midnight and noon, and a twelve-hour clock shows both as 12; 15
    // gives 3.
    const int r = h % 12;
    return r == 0 ? 12 : r;
}

// Case-insensitive test of a token at position i.
bool At(const QString& s, qsizetype i, QLatin1StringView token)
{
    return s.size() - i >= token.size() && QStringView(s).mid(i, token.size()).compare(token, Qt::CaseInsensitive) == 0;
}

}

QString ShortDate(const QDate& d)
{
    return QStringLiteral("%1/%2/%3").arg(d.month()).arg(d.day()).arg(d.year());
}

QString LongTime(const QTime& t)
{
    return QStringLiteral("%1:%2:%3 %4")
        .arg(Hour12(t.hour()))
        .arg(Two(t.minute()), Two(t.second()), t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString GeneralDate(const QDateTime& value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    // The zero date is tested before midnight, so midnight on that day shows as "12:00:00 AM" and
    // not as a date in 1899.
    if (d == ZeroDate())
        return LongTime(t);
    if (t == QTime(0, 0))
        return ShortDate(d);
    return ShortDate(d) + QLatin1Char(' ') + LongTime(t);
}

QString Format(const QDateTime& value, const QString& pattern)
{
    const QString named = pattern.trimmed().toLower();
    if (named.isEmpty() || named == QLatin1String("general date"))
        return GeneralDate(value);
    if (named == QLatin1String("short date"))
        return ShortDate(value.date());
    if (named == QLatin1String("long date"))
        return Format(value, QStringLiteral("dddd, mmmm d, yyyy"));
    if (named == QLatin1String("long time"))
        return LongTime(value.time());
    if (named == QLatin1String("short time"))
        return Format(value, QStringLiteral("hh:nn"));
    if (named == QLatin1String("medium time"))
        return Format(value, QStringLiteral("hh:nn AM/PM"));

    const QDate d = value.date();
    const QTime t = value.time();
    // The marker may stand after the hour it governs, so the whole pattern is searched before any
    // token is written: 15:04 gives "3:04 PM" under "h:nn AM/PM" but "15:04" under "h:nn".
    const bool twelveHour = pattern.contains(QLatin1String("AM/PM"), Qt::CaseInsensitive)
        || pattern.contains(QLatin1String("AMPM"), Qt::CaseInsensitive)
        || pattern.contains(QLatin1String("A/P"), Qt::CaseInsensitive);
    const int hour = twelveHour ? Hour12(t.hour()) : t.hour();
    QString out;
    bool afterHour = false;
    // Each pass consumes one token or one plain character. Longer tokens must be tested before
    // their own beginnings, or "mmmm" would be taken as "mm" twice; the markers must be matched
    // whole, or their M would be written as a month.
    for (qsizetype i = 0; i < pattern.size();) {
        if (At(pattern, i, QLatin1StringView("AMPM"))) {
            out += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 4;
        } else if (const bool full = At(pattern, i, QLatin1StringView("AM/PM"));
                   full || At(pattern, i, QLatin1StringView("A/P"))) {
            // The marker takes the letter case of the pattern's first letter.
            QString marker = t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            if (!full)
                marker.truncate(1);
            out += pattern[i].isLower() ? marker.toLower() : marker;
            i += full ? 5 : 3;
        } else if (At(pattern, i, QLatin1StringView("yyyy"))) {
            out += QString::number(d.year());
            i += 4;
        } else if (At(pattern, i, QLatin1StringView("yy"))) {
            out += Two(d.year() % 100);
            i += 2;
        } else if (At(pattern, i, QLatin1StringView("mmmm"))) {
            out += QLatin1String(kMonths[d.month() - 1]);
            i += 4;
        } else if (At(pattern, i, QLatin1StringView("mmm"))) {
            out += QLatin1String(kMonths[d.month() - 1]).left(3);
            i += 3;
        } else if (At(pattern, i, QLatin1StringView("mm"))) {
            // In "mm/dd hh:mm" the first mm is the month and the second the minutes, as the colon
            // between leaves the flag set. The flag is spent here, so a further mm means the month
            // again.
            out += afterHour ? Two(t.minute()) : Two(d.month());
            afterHour = false;
            i += 2;
        } else if (At(pattern, i, QLatin1StringView("m"))) {
            out += QString::number(afterHour ? t.minute() : d.month());
            afterHour = false;
            i += 1;
        } else if (At(pattern, i, QLatin1StringView("dddd"))) {
            out += QLatin1String(kDays[d.dayOfWeek() - 1]);
            i += 4;
        } else if (At(pattern, i, QLatin1StringView("ddd"))) {
            out += QLatin1String(kDays[d.dayOfWeek() - 1]).left(3);
            i += 3;
        } else if (At(pattern, i, QLatin1StringView("dd"))) {
            out += Two(d.day());
            i += 2;
        } else if (At(pattern, i, QLatin1StringView("d"))) {
            out += QString::number(d.day());
            i += 1;
        } else if (At(pattern, i, QLatin1StringView("hh"))) {
            out += Two(hour);
            afterHour = true;
            i += 2;
        } else if (At(pattern, i, QLatin1StringView("h"))) {
            out += QString::number(hour);
            afterHour = true;
            i += 1;
        } else if (At(pattern, i, QLatin1StringView("nn"))) {
            out += Two(t.minute());
            i += 2;
        } else if (At(pattern, i, QLatin1StringView("n"))) {
            out += QString::number(t.minute());
            i += 1;
        } else if (At(pattern, i, QLatin1StringView("ss"))) {
            out += Two(t.second());
            afterHour = false;
            i += 2;
        } else if (At(pattern, i, QLatin1StringView("s"))) {
            out += QString::number(t.second());
            afterHour = false;
            i += 1;
        } else {
            out += pattern[i];
            i += 1;
        }
    }
    return out;
}

namespace {

// What Parse reads; `dated` tells whether the text named a day of its own, `timed` whether it
// named a time of day.
std::optional<QDateTime> ParseText(const QString& input, bool& dated, bool& timed)
{
    dated = true;
    timed = false;
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;

    // All three patterns are anchored at both ends, so extra words make a text fail instead of
    // being ignored. A time in this one needs minutes; absent seconds read as 0.
    static const QRegularExpression iso(
        QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2}))?)?$)"));
    static const QRegularExpression us(QStringLiteral(
        R"(^(\d{1,2})[/-](\d{1,2})[/-](\d{2}|\d{4})(?:\s+(\d{1,2})(?::(\d{1,2}))?(?::(\d{1,2}))?\s*([AaPp][Mm]?)?)?$)"));
    // Groups 1 to 4 are a time with minutes, where AM or PM may be missing; groups 5 and 6 are an
    // hour alone, which needs at least an A or P. A bare "5" matches neither.
    static const QRegularExpression timeOnly(
        QStringLiteral(R"(^(\d{1,2})(?::(\d{1,2}))(?::(\d{1,2}))?\s*([AaPp][Mm]?)?$|^(\d{1,2})\s*([AaPp][Mm]?)$)"));

    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    QString ampm;
    bool hasTime = false;
    if (const auto m = iso.match(text); m.hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
        hasTime = m.hasCaptured(4);
        hour = m.captured(4).toInt();
        minute = m.captured(5).toInt();
        second = m.captured(6).toInt();
    } else if (const auto u = us.match(text); u.hasMatch()) {
        month = u.captured(1).toInt();
        day = u.captured(2).toInt();
        year = u.captured(3).toInt();
        // Two-digit years fall between 1930 and 2029: 29 becomes 2029 and 30 becomes 1930. The
        // digit count decides, so a written "0026" stays year 26.
        if (u.captured(3).size() == 2)
            year += year < 30 ? 2000 : 1900;
        hasTime = u.hasCaptured(4);
        hour = u.captured(4).toInt();
        minute = u.captured(5).toInt();
        second = u.captured(6).toInt();
        ampm = u.captured(7);
        // An hour without minutes counts only with its marker: "1/9/2024 5 PM" is read, "1/9/2024
        // 5" is refused.
        if (hasTime && !u.hasCaptured(5) && ampm.isEmpty())
            return std::nullopt;
    } else if (const auto t = timeOnly.match(text); t.hasMatch()) {
        dated = false;
        const QDate zero = ZeroDate();
        year = zero.year();
        month = zero.month();
        day = zero.day();
        hasTime = true;
        if (t.hasCaptured(5)) {
            hour = t.captured(5).toInt();
            ampm = t.captured(6);
        } else {
            hour = t.captured(1).toInt();
            minute = t.captured(2).toInt();
            second = t.captured(3).toInt();
            ampm = t.captured(4);
        }
    } else {
        return std::nullopt;
    }

    if (!ampm.isEmpty()) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        const bool pm = ampm.startsWith(QLatin1Char('p'), Qt::CaseInsensitive);
        // Twelve becomes 0 before the PM offset goes on: 12 AM gives 0, 12 PM gives 12 and 3 PM
        // gives 15. Without the range check above, "15:00 PM" would pass as 3 PM.
        hour = (hour % 12) + (pm ? 12 : 0);
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // The patterns check digit counts, not ranges; it is here that "2/30/2024" and "25:00" are
    // turned away.
    if (!date.isValid() || (hasTime && !time.isValid()))
        return std::nullopt;
    timed = hasTime;
    return QDateTime(date, hasTime ? time : QTime(0, 0));
}

}

std::optional<QDateTime> Parse(const QString& text)
{
    bool dated = true;
    bool timed = false;
    return ParseText(text, dated, timed);
}

std::optional<QDateTime> ParseDated(const QString& text)
{
    bool dated = true;
    bool timed = false;
    const auto value = ParseText(text, dated, timed);
    // A time alone yields a valid value on the zero date, so the flag has to decide, not the
    // value. A typed "12/30/1899" still counts as a day.
    return dated ? value : std::nullopt;
}

std::optional<QDate> ParseDay(const QString& text)
{
    bool dated = true;
    bool timed = false;
    const auto value = ParseText(text, dated, timed);
    // The timed flag is needed because a typed midnight and no time at all both give a value at
    // 00:00.
    if (!value || !dated || timed)
        return std::nullopt;
    return value->date();
}

std::optional<QDateTime> FromVariant(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    // Valid dates get midnight and valid times get the zero date, so GeneralDate shows a plain
    // date or a plain time again. Other types, numbers among them, are not converted.
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.isValid() ? std::optional<QDateTime>(dt) : std::nullopt;
    }
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        return d.isValid() ? std::optional<QDateTime>(QDateTime(d, QTime(0, 0))) : std::nullopt;
    }
    case QMetaType::QTime: {
        const QTime t = value.toTime();
        return t.isValid() ? std::optional<QDateTime>(QDateTime(ZeroDate(), t)) : std::nullopt;
    }
    case QMetaType::QString:
        return Parse(value.toString());
    default:
        return std::nullopt;
    }
}

}
