#pragma once

#include "shared/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

// What a time typed into the time card becomes. Display-free, with "today" given by the caller.

// The character codes the time card's key filter works with.
inline constexpr int KeyBackspace = 8;
inline constexpr int KeyTab = 9;
inline constexpr int KeyReturn = 13;
inline constexpr int KeyEscape = 27;

struct CardKey {
    // What reaches the cell; 0 when the key is discarded.
    int KeyAscii = 0;
    // The key is not one a date or time is written with.
    bool Beep = false;
    // The key went to TimeOut while the row has no TimeIn: the status line asks for TimeIn first.
    bool TimeInFirst = false;
};

// Only what a date and time are written with reaches a time cell: digits, blank, slash, colon and
// the letters of AM and PM, plus Backspace, Tab and Esc. A hyphen becomes a slash and a semicolon a
// colon, so "12-15-2026 8;30" can be typed on the number pad. Nothing reaches TimeOut before the
// row has a TimeIn, not even Esc.
CardKey FilterCardKey(int KeyAscii, bool timeOutBeforeTimeIn);

// The hyphens and semicolons of a text replaced as the key filter replaces them when typed.
QString NormalizeTypedTime(const QString& typed);

// The value an accepted time cell takes: the typed date and time, completed and checked against
// today. A time typed alone, or a date whose year lies more than 10 years from today's (either
// way), gets today's date and keeps its time of day. nullopt for an empty text or one that is no
// date and time: the cell then keeps its previous value.
std::optional<QDateTime> CompleteTypedTime(const QString& typed, const QDate& today);

// Which of a row's times the punch wrote as its day's bound (see DayBoundTimes), if either.
enum class DayBoundEnd { None, TimeIn, TimeOut };

// The hours from TimeIn to TimeOut in hundredths, rounded as a punch rounds them, so an edited row
// stores what a punch of the same span would; 0 when no showing of TimeOut lies after TimeIn. A
// "Lunch/Break" row counts against the worked hours, so its hours carry the opposite sign, as the
// leave calendar stores them.
Currency SessionHours(const QDateTime& TimeIn, const QDateTime& TimeOut, const QString& SessionType,
                      DayBoundEnd bound = DayBoundEnd::None);

// The hours a row gets after one of its times was accepted.
struct HoursRecompute {
    enum Outcome {
        Unchanged, // the other time is empty (an open session): Hours stays as it is
        Computed,
        Failed,    // the other time holds something that is no date and time
    };
    Outcome Result = Unchanged;
    Currency Hours;
    QString Message; // for Failed, in words for the person editing
};
// `bound`: the time, accepted or other, that holds the reading the punch wrote as its day's bound.
HoursRecompute RecomputeHours(const QDateTime& accepted, bool acceptedIsTimeIn, const QVariant& other,
                              const QString& SessionType, DayBoundEnd bound = DayBoundEnd::None);
