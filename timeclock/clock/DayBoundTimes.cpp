/*
 * Keeps a record of which ambiguous clock readings the punch wrote as a day's bound, and answers
 * later whether a stored time is one of them. RecordDayBound writes one half of a row's record;
 * IsRecordedDayBound compares that half with the value now in the row. Both ask ShownTwice first,
 * so a reading the clock shows once never reaches the table.
 */
#include "timeclock/clock/DayBoundTimes.h"

#include "platform/ado/Connection.h"

namespace {

// `has` is set only when the query succeeds, so the return value must be checked before it is
// used.
bool HasRecords(ado::Connection& cn, bool& has)
{
    ado::ResultRows found;
    if (!cn.Run(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'DayBoundTimes' COLLATE NOCASE"), {},
                cn.CommandTimeout(), &found))
        return false;
    has = !found.Rows.isEmpty();
    return true;
}

}

bool RecordDayBound(ado::Connection& cn, qint64 TrxId, bool isTimeIn, ClockSeconds reading)
{
    if (!ShownTwice(reading))
        return true;
    const int timeout = cn.CommandTimeout();
    // The TrxId ties each record to its row; ids are never given twice, so the record of a row
    // deleted since is never taken for another row's.
    if (!cn.Run(QStringLiteral("CREATE TABLE IF NOT EXISTS DayBoundTimes (TrxId INTEGER PRIMARY KEY, TimeIn DATETIME, TimeOut DATETIME)"),
                {}, timeout))
        return false;
    // Each statement names one time column, so recording TimeOut keeps a TimeIn recorded earlier
    // for the same row.
    const QString sql = isTimeIn ? QStringLiteral("INSERT INTO DayBoundTimes (TrxId, TimeIn) VALUES (?, ?) "
                                                  "ON CONFLICT (TrxId) DO UPDATE SET TimeIn = excluded.TimeIn")
                                 : QStringLiteral("INSERT INTO DayBoundTimes (TrxId, TimeOut) VALUES (?, ?) "
                                                  "ON CONFLICT (TrxId) DO UPDATE SET TimeOut = excluded.TimeOut");
    return cn.Run(sql, {TrxId, StoredText(reading)}, timeout);
}

std::optional<bool> IsRecordedDayBound(ado::Connection& cn, qint64 TrxId, bool isTimeIn, const QVariant& value)
{
    const auto time = ClockSecondsFromStored(value);
    if (!time || !ShownTwice(*time))
        return false;
    bool has = false;
    // Selecting from a table not yet made would fail and come back as nullopt instead of a plain
    // false.
    if (!HasRecords(cn, has))
        return std::nullopt;
    if (!has)
        return false;
    ado::ResultRows found;
    if (!cn.Run(isTimeIn ? QStringLiteral("SELECT TimeIn FROM DayBoundTimes WHERE TrxId = ?")
                         : QStringLiteral("SELECT TimeOut FROM DayBoundTimes WHERE TrxId = ?"),
                {TrxId}, cn.CommandTimeout(), &found))
        return std::nullopt;
    if (found.Rows.isEmpty())
        return false;
    return ClockSecondsFromStored(found.Rows.first().value(0)) == time;
}
