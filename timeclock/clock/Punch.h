#pragma once

#include "platform/ado/Error.h"
#include "shared/Currency.h"
#include "timeclock/clock/HoursSource.h"
#include "timeclock/startup/Program.h"

#include <QDateTime>

#include <functional>
#include <map>
#include <optional>

namespace ado {
class Connection;
}

enum class PunchKind {
    None,     // nothing was written
    In,       // a new "HoursWorked" row was opened
    Out,      // the open row was closed in one piece
    OutSplit, // the open row was closed at 11:59:59 PM and a second row runs from 12:00:01 AM to now
};

// What one punch wrote.
struct PunchResult {
    bool Ok = false;
    PunchKind Kind = PunchKind::None;
    qint64 TrxId = 0;       // the row opened or closed
    qint64 SecondTrxId = 0; // OutSplit: the row of the punch-out day
    Currency Hours;         // Out, OutSplit: the hours stored on TrxId
    Currency SecondHours;   // OutSplit: the hours stored on SecondTrxId
    ado::Error Error;       // why it failed; nothing of the punch was written then
};

// Hours of a span of whole seconds, rounded half away from zero to hundredths, as every punch
// stores them.
Currency PunchHoursOf(qint64 seconds);
// Hours from one wall-clock reading to another: the real time elapsed (see ElapsedSeconds).
Currency PunchHours(ClockSeconds from, ClockSeconds to);

// Punches an employee in or out in one transaction that takes the write lock before it reads the
// clock and looks for the open row, so two clocks punching at once are served one after the other,
// each at the time it was served: no row is closed before it was opened. With several open rows the
// one that began first is closed (an empty TimeIn counting as the first moment of today, and being
// stored as such), ties going to the lowest TrxId. A punch-out on the calendar day after the start
// is split at midnight. Hours are the time elapsed by the rule of ElapsedSeconds, the punch-out being
// a known moment, and a TimeIn `seen` holds (this clock's own punch-in, unchanged since) as well.
// `seen` learns the punch-ins made at a time the clock shows twice and forgets the rows it sees
// closed. `shownName` is the name the screen shows beside the key: the punch is refused when the
// database holds the key under another name (FindShownEmployee), as it is when no employee has the
// key. Shows nothing; on failure everything is rolled back and Error says why.
PunchResult PunchOnce(ado::Connection& VmAdoCn, qint64 EmployeeId, const std::function<QDateTime()>& clock,
                      std::map<qint64, Program::PunchIn>* seen = nullptr, const std::optional<QString>& shownName = std::nullopt);
// The same at a fixed `now`, by a clock that keeps no punch-ins.
PunchResult PunchOnce(ado::Connection& VmAdoCn, qint64 EmployeeId, const QDateTime& now);

// The clock button's punch at p.Now(), knowing this clock's punch-ins (p.PunchInsShownTwice): a
// failure goes to the error-trap guard in force, whose Retry runs the whole punch again (reading the
// clock and the open row anew).
PunchResult PunchClock(Program& p, qint64 EmployeeId, const std::optional<QString>& shownName = std::nullopt);

// The punch was refused because the database does not hold the person the clock shows (see
// PunchOnce): the person is to be chosen again from the list.
bool IsNotThePersonShown(const ado::Error& error);
