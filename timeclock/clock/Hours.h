#pragma once

#include "shared/Currency.h"
#include "timeclock/clock/HoursSource.h"

#include <QDateTime>
#include <QString>

// The overtime rules, by the values of OvertimeMethod.
enum OvertimeMethods : int {
    OvertimeWeekly = 0,       // "US Dep Of Labor (FLSA)": over 40 hours a week
    OvertimeDaily = 1,        // "CA Labor Code (Sec 510)": over 8 and 12 hours a day, seventh day, weekly 40
    OvertimeAlternative = 2,  // "CA Labor Code (Sec 511)": nothing is computed
    OvertimeNone = 3,         // "Don't Calculate Overtime": every hour is regular
};

// What one hours computation leaves for the main window to copy into its members. The texts are
// made from the amounts at the end; the amounts are exact.
struct HoursResult {
    // False when a read failed: the figures are then not the employee's and must not be posted,
    // exported or shown as such.
    bool Ok = true;

    QString RgHrs = QStringLiteral("0");
    QString OtHrs = QStringLiteral("0");
    QString DblOtHrs = QStringLiteral("0");
    QString VacHrs = QStringLiteral("0");
    QString SickHrs = QStringLiteral("0");
    QString HolidayHrs = QStringLiteral("0");
    // Work hours of the end date's week up to the end of that day, posted rows included; only the
    // period computation sets it, a day computation carries the previous value.
    QString HrsThisWk = QStringLiteral("0");
    Currency TotalHours;
    Currency TotalWages;
    QString TotalWagesText = Currency().MoneyText();
    Currency EmpWage;
    // The first moment of the Sunday that starts the first week covered: 00:00:00, or where the
    // clock skips that midnight, its first moment that exists. The span holds that whole date.
    QDateTime SpanStart;

    // The amounts behind the texts, for callers that compute with them.
    Currency Regular;
    Currency Overtime;
    Currency DoubleTime;
    Currency Vacation;
    Currency Sick;
    Currency Holiday;
    Currency WeekHours; // behind HrsThisWk
    Currency RegularWage;
    Currency OvertimeWage;
    Currency DoubleTimeWage;
    Currency VacationWage;
    Currency SickWage;
    Currency HolidayWage;
};

// The last moment whose posted rows count toward figures that end on endDay: the end of that day's
// week (Sunday to Saturday), since hours an earlier period paid later in the week still hold their
// place in its 40 hours. Whatever checks the rows the figures counted reads up to here.
ClockSeconds PostedCountedUntil(const QDate& endDay);

// The pay calculation of one employee's open hours up to the end of PpEdt's day, or, with
// TodayOnly, of PpEdt's day alone with overtime judged within its week. previous holds what the
// caller's members hold now: the figures a computation does not set are carried from it.
// Nothing is cached: every call reads the source anew.
HoursResult GetHoursWorked(HoursSource& source, qint64 EmployeeId, const QDateTime& PpEdt, bool TodayOnly,
                           int OvertimeMethod, const HoursResult& previous = HoursResult());
