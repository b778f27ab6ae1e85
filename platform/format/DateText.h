#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

// Date and time texts in the program's one fixed (United States) form, whatever the machine's locale.
namespace datetext {

// The day a time-only value carries (day zero of the program's date values); a date on it shows as
// its time alone.
inline const QDate& ZeroDate()
{
    static const QDate zero(1899, 12, 30);
    return zero;
}

// "12/7/2026 3:04:05 PM"; the date alone at midnight exactly; the time alone on the zero date.
QString GeneralDate(const QDateTime& value);
// "12/7/2026"
QString ShortDate(const QDate& value);
// "3:04:05 PM"
QString LongTime(const QTime& value);

// Formats with the program's own format tokens: yyyy yy mmmm mmm mm m dddd ddd dd d
// hh h nn n ss s, AMPM AM/PM am/pm A/P; "mm" after an hour token means minutes. Named formats
// "General Date", "Short Date", "Long Date", "Long Time", "Medium Time" ("03:04 PM"), "Short Time" are understood.
QString Format(const QDateTime& value, const QString& pattern);

// Reads what a person or a file may write as a date: "12/7/2026", "12/07/26", "12/7/2026 3:04 PM",
// "12/7/2026 15:04:05", "2026-12-07", "2026-12-07 15:04:05", "3:04 PM". Anything else gives nullopt.
std::optional<QDateTime> Parse(const QString& text);
// Reads what is typed where a day belongs: as Parse, but a text that names no day of its own (a time
// alone, which Parse puts on the zero date) gives nullopt, as any other text that is no date.
std::optional<QDateTime> ParseDated(const QString& text);
// Reads a day typed alone: as ParseDated, but a text that also names a time of day ("1/9/2024 5 PM",
// "1/9/2024 12 AM", "2024-01-09 00:00") gives nullopt, so a time is never dropped unseen.
std::optional<QDate> ParseDay(const QString& text);
// A value as the program holds dates: QDateTime, QDate, QTime or a text Parse reads; Null gives nullopt.
std::optional<QDateTime> FromVariant(const QVariant& value);

}
