#pragma once

#include "shared/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

#include <optional>
#include <vector>

namespace ado {
class Connection;
}

// A wall-clock date and time to the second, as TimeIn is stored: no time zone and no daylight
// saving, so day and week bounds are plain arithmetic. Counted from the start of Julian day 0.
using ClockSeconds = qint64;

constexpr ClockSeconds SecondsPerDay = 86400;
constexpr ClockSeconds SecondsPerWeek = 7 * SecondsPerDay;

ClockSeconds ToClockSeconds(const QDate& day, const QTime& time = QTime(0, 0));
// Milliseconds are dropped, as dates written into SQL carry whole seconds.
ClockSeconds ToClockSeconds(const QDateTime& value);
// A local date and time; invalid for a reading the computer's clock skips (use DayBoundsOf for a
// day's first moment, which always exists).
QDateTime FromClockSeconds(ClockSeconds value);
// 00:00:00 of the day value falls on, as a number: it need not exist on the computer's clock.
ClockSeconds DayStartOf(ClockSeconds value);
// The date value falls on.
QDate DateOf(ClockSeconds value);
// The one rule for what belongs to a day, used by the figures, the pay-period detail, the export
// days, the posting and the midnight split alike: every time stored with its date, from Start
// (00:00:00) up to and including Last (23:59:59). Times are stored to the second, so nothing falls
// between two days; a session that starts at 23:59:59 is paid with its day and closed with it.
// Where a change of time skips midnight (America/Santiago, America/Havana) the day begins on the
// computer's clock at First, its first moment that exists (01:00:00): a local date and time of the
// day is made from First, never from a midnight the clock does not show. Start stays the bound of
// what the day holds, so a time the clock skipped (a leave row at 00:00:01) is still in its day.
// Resume, one second after First, is where the second row of a midnight split starts, so the two
// rows hold two times the clock shows and the second is never read as the day's bare date.
struct DayBounds {
    ClockSeconds Start = 0;
    ClockSeconds First = 0;
    ClockSeconds Resume = 0;
    ClockSeconds Last = 0;
};
DayBounds DayBoundsOf(const QDate& day);
// The day's first and last moments as dates and times, as day computations and period ends are given.
QDateTime DayStart(const QDate& day);
QDateTime DayEnd(const QDate& day);

// "2024-03-13 10:00:00", the stored form, made from the number alone: never empty.
QString StoredText(ClockSeconds value);
// A stored date: ISO text, with or without its time, or a date value; nullopt for Null or garbage.
std::optional<ClockSeconds> ClockSecondsFromStored(const QVariant& value);

// A start or end of a session: the reading its row stores and, where the program knows it, the
// instant (seconds since the epoch) the reading stood for, or that the program wrote the reading as
// its day's bound (a midnight split's 23:59:59 end and 00:00:01 start, an empty TimeIn's first
// moment of the day), which stands for the day's end or beginning.
struct SessionMoment {
    ClockSeconds Reading = 0;
    std::optional<qint64> Instant;
    bool DayBound = false;
};
// A moment the program knows: the computer's clock at `instant`.
SessionMoment KnownMoment(const QDateTime& instant);
// A reading the program wrote as its day's bound.
SessionMoment BoundMoment(ClockSeconds reading);
// Whether the computer's clock shows the reading twice (the hour a change back from summer time repeats).
bool ShownTwice(ClockSeconds reading);

// The real seconds from one moment of a session to another, by the one rule the punch, its midnight
// split and a row typed on the card share, so a session across a change of daylight saving time
// counts the time that went by where its moments tell it. Never negative.
// - A moment whose instant the program knows stands for that instant.
// - A reading the clock shows once stands for that showing; one the clock skips is read at the
//   offset before the change.
// - Of a reading the clock shows twice, a day's bound stands for its last showing as an end and its
//   first as a start, so the two rows of a split night add up to the time that went by. Only a
//   reading the program wrote as the bound is one: a punch-in or a typed time at 00:00:01 is a time
//   like any other.
// - Any other reading the clock shows twice stands for the showing that puts the least change of
//   offset between the two moments, and the repeated hour is counted only between moments known to
//   lie on either side of it.
// - Where that reading runs backwards, the shortest forward span the showings allow is taken (an
//   end on the second showing earlier on the clock than a start on the first counts the minutes
//   that went by); where none goes forward (a clock a little behind the one that stamped the start,
//   an end typed before its start) the session counts no time.
qint64 ElapsedSeconds(const SessionMoment& from, const SessionMoment& to);
// The same for two readings alone, as a typed row has them.
qint64 ElapsedSeconds(ClockSeconds from, ClockSeconds to);

// The session types as the hours computation groups them; other types count only as rows of a day.
enum class SessionKind { Work, Vacation, Sick, Holiday, Other };

// "HoursWorked" and "Lunch/Break" are work; the words compare without regard to letter case.
SessionKind SessionKindOf(const QString& SessionType);

// One TimeClock row as the hours computation needs it.
struct HoursRow {
    ClockSeconds TimeIn = 0;
    Currency Hours;   // an empty Hours counts as 0
    SessionKind Kind = SessionKind::Other;
    bool Open = true; // Posted = 0
};

// An open, finished row as the figures read it: what a posting of those figures may close, and
// only while the row still holds these values.
struct PostableRow {
    qint64 TrxId = 0;
    qint64 EmployeeId = 0;
    QVariant TimeIn;
    QVariant TimeOut;
    QVariant Hours;
};

struct EarliestOpenRow {
    bool Found = false;
    ClockSeconds TimeIn = 0;
};

// Where the hours computation reads an employee's wage and rows. Every read returns nullopt when
// it fails, so a computation never goes on with half its data.
class HoursSource {
public:
    virtual ~HoursSource() = default;

    // The employee's hourly wage; 0 when the employee or the wage is missing.
    virtual std::optional<Currency> ReadWage(qint64 EmployeeId) = 0;
    // The earliest TimeIn of the employee's open rows of every type at or before upTo.
    virtual std::optional<EarliestOpenRow> ReadEarliestOpen(qint64 EmployeeId, ClockSeconds upTo) = 0;
    // The employee's rows of every type with from <= TimeIn, ordered by TimeIn: the open ones up to
    // `to`, the posted ones up to `postedTo` (at or after `to`).
    virtual std::optional<std::vector<HoursRow>> ReadRows(qint64 EmployeeId, ClockSeconds from, ClockSeconds to,
                                                          ClockSeconds postedTo) = 0;
};

// Reads the rows from the program's database, one statement per read.
class DatabaseHoursSource : public HoursSource {
public:
    explicit DatabaseHoursSource(ado::Connection& VmAdoCn) : cn_(VmAdoCn) { }

    std::optional<Currency> ReadWage(qint64 EmployeeId) override;
    std::optional<EarliestOpenRow> ReadEarliestOpen(qint64 EmployeeId, ClockSeconds upTo) override;
    std::optional<std::vector<HoursRow>> ReadRows(qint64 EmployeeId, ClockSeconds from, ClockSeconds to,
                                                  ClockSeconds postedTo) override;

    // When set, ReadRows adds every open row with a TimeOut it reads, as it read it: the rows a
    // posting of the figures may close, and no row written or changed after they were computed.
    std::vector<PostableRow>* FinishedOpenRows = nullptr;

private:
    ado::Connection& cn_;
};
