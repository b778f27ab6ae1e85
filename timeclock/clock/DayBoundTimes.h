#pragma once

#include "timeclock/clock/HoursSource.h"

#include <QVariant>

#include <optional>

namespace ado {
class Connection;
}

// The times the punch wrote as a day's bound (a midnight split's 23:59:59 end and 00:00:01 start, an
// empty TimeIn's first moment of the day) where the computer's clock shows that reading twice: a
// split night across a change back from summer time, in zones that make the change at midnight.
// There the reading alone does not say which showing it stands for, and the row does not say who
// wrote it; a row typed on the card with the same reading stands for a time like any other. So the
// punch records them in a table of their own, DayBoundTimes (made the first time one is recorded),
// and the card reads it back when it counts the row's hours again.

// Records that the row's TimeIn (or TimeOut) holds `reading` as its day's bound. Nothing is written
// where the clock shows the reading once: there the bound is the reading. Runs inside the punch's
// transaction; false when the write failed (LastError says why).
bool RecordDayBound(ado::Connection& cn, qint64 TrxId, bool isTimeIn, ClockSeconds reading);

// Whether the row's TimeIn (or TimeOut), holding `value`, holds the bound the punch wrote: one was
// recorded for it, at this very reading (a time typed over it is a time like any other). nullopt
// when the record could not be read.
std::optional<bool> IsRecordedDayBound(ado::Connection& cn, qint64 TrxId, bool isTimeIn, const QVariant& value);
