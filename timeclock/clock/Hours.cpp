#include "timeclock/clock/Hours.h"

#include <algorithm>
#include <array>

namespace {

const Currency Zero;
const Currency Four = Currency::FromWhole(4);
const Currency Eight = Currency::FromWhole(8);
const Currency Twelve = Currency::FromWhole(12);
const Currency Forty = Currency::FromWhole(40);

struct DayTotals {
    Currency Hours;       // work rows, posted and open
    Currency OpenHours;
    Currency PostedHours;
};

struct WeekTotals {
    ClockSeconds Start = 0;
    Currency Hours;       // every work row of the week
    Currency OpenHours;
    std::array<DayTotals, 7> Days;
};

struct Split {
    Currency Regular;
    Currency Overtime;
    Currency DoubleTime;

    Split& operator+=(const Split& o)
    {
        Regular += o.Regular;
        Overtime += o.Overtime;
        DoubleTime += o.DoubleTime;
        return *this;
    }
};

QDate SundayOnOrBefore(const QDate& day)
{
    return day.addDays(-(day.dayOfWeek() % 7));
}

// Sums the rows with spanStart <= TimeIn <= last by Sunday-to-Sunday week (spanStart is a Sunday)
// and by day, each row in the day DayBoundsOf gives it, so every row of the span is in a day. The
// posted rows of last's week after it count too: what an earlier period paid later in the week
// still holds its place in the week's 40 hours, for a day's figures as for the period's.
// Weeks without rows add nothing under any method and are left out, so the work grows with the
// rows, not with the length of the span. The rows must be ordered by TimeIn.
std::vector<WeekTotals> TotalsByWeek(const std::vector<HoursRow>& rows, ClockSeconds spanStart, ClockSeconds last)
{
    std::vector<WeekTotals> weeks;
    for (const HoursRow& row : rows) {
        if (row.TimeIn < spanStart || (row.Open && row.TimeIn > last))
            continue;
        const ClockSeconds weekStart = spanStart + (row.TimeIn - spanStart) / SecondsPerWeek * SecondsPerWeek;
        if (weeks.empty() || weeks.back().Start != weekStart) {
            weeks.emplace_back();
            weeks.back().Start = weekStart;
        }
        WeekTotals& week = weeks.back();
        if (row.Kind != SessionKind::Work)
            continue;
        DayTotals& day = week.Days[static_cast<size_t>((row.TimeIn - weekStart) / SecondsPerDay)];
        week.Hours += row.Hours;
        day.Hours += row.Hours;
        if (row.Open) {
            week.OpenHours += row.Hours;
            day.OpenHours += row.Hours;
        } else {
            day.PostedHours += row.Hours;
        }
    }
    return weeks;
}

const WeekTotals* WeekStarting(const std::vector<WeekTotals>& weeks, ClockSeconds start)
{
    for (const WeekTotals& week : weeks) {
        if (week.Start == start)
            return &week;
    }
    return nullptr;
}

// Every work row of the week counts toward the 40 hours, posted ones included, but only the open
// hours are paid: hours an earlier pay period paid push later ones into overtime.
Split WeeklySplit(Currency weekHours, Currency openHours)
{
    if (weekHours > Forty) {
        const Currency overtime = std::min(weekHours - Forty, openHours);
        return {openHours - overtime, overtime, Zero};
    }
    return {openHours, Zero, Zero};
}

// Comparisons are strict: exactly 8 hours are all regular, exactly 12 give no double time. The
// seventh worked day of a week has no regular hours: its first 8 are overtime, the rest double time.
Split DailySplit(Currency hours, bool seventhWorkedDay)
{
    if (seventhWorkedDay)
        return hours > Eight ? Split{Zero, Eight, hours - Eight} : Split{Zero, hours, Zero};
    if (hours > Twelve)
        return {Eight, Four, hours - Twelve};
    if (hours > Eight)
        return {Eight, hours - Eight, Zero};
    return {hours, Zero, Zero};
}

// The regular hours an earlier pay period paid in the week: the daily rules applied to the posted
// work rows alone, at most the week's 40.
Currency PaidRegular(const WeekTotals& week)
{
    int worked = 0;
    Currency regular;
    for (const DayTotals& day : week.Days) {
        if (day.PostedHours <= Zero)
            continue;
        ++worked;
        regular += DailySplit(day.PostedHours, worked == 7).Regular;
    }
    return std::min(regular, Forty);
}

// What a day's open rows are paid. The hours an earlier pay period paid stay as they were paid,
// and the open rows come after them: a day's 8 and 12 hours count its posted hours first (after a
// posted 8-hour morning an open afternoon is overtime), the seventh worked day counts posted days
// too, and the week's 40 regular hours count every regular hour already paid that week, on any of
// its days. So every hour is paid once, the days add up to the week, and no day's figure is below
// zero. In a week without posted rows this is the daily rules' split itself, the earliest days
// holding the first 40 regular hours.
std::array<Split, 7> DailyOpenDays(const WeekTotals& week)
{
    Currency usedRegular = PaidRegular(week);
    std::array<Split, 7> open{};
    int worked = 0;
    for (size_t d = 0; d < open.size(); ++d) {
        const DayTotals& day = week.Days[d];
        if (day.Hours <= Zero)
            continue;
        ++worked;
        if (day.OpenHours == Zero)
            continue;
        const bool seventh = worked == 7;
        const Split whole = DailySplit(day.Hours, seventh);
        const Split before = day.PostedHours > Zero ? DailySplit(day.PostedHours, seventh) : Split{};
        Split split{whole.Regular - before.Regular, whole.Overtime - before.Overtime, whole.DoubleTime - before.DoubleTime};
        const Currency allowed = std::max(Forty - usedRegular, Zero);
        if (split.Regular > allowed) {
            split.Overtime += split.Regular - allowed;
            split.Regular = allowed;
        }
        usedRegular += split.Regular;
        open[d] = split;
    }
    return open;
}

Split DailyWeek(const WeekTotals& week)
{
    Split total;
    for (const Split& day : DailyOpenDays(week))
        total += day;
    return total;
}

Currency LeaveHours(const std::vector<HoursRow>& rows, SessionKind kind, ClockSeconds from, ClockSeconds to)
{
    Currency sum;
    for (const HoursRow& row : rows) {
        if (row.Kind == kind && row.Open && row.TimeIn >= from && row.TimeIn <= to)
            sum += row.Hours;
    }
    return sum;
}

// wage × 1.5 × hours with a single rounding, so the result does not depend on the order of the
// factors. The raw product stays far inside 64 bits for any real wage and period.
Currency TimeAndAHalf(Currency wage, Currency hours)
{
    return Currency::FromRaw(wage.Raw() * 3 * hours.Raw()) / Currency::FromWhole(2 * Currency::Scale);
}

}

ClockSeconds PostedCountedUntil(const QDate& endDay)
{
    return DayBoundsOf(SundayOnOrBefore(endDay).addDays(6)).Last;
}

HoursResult GetHoursWorked(HoursSource& source, qint64 EmployeeId, const QDateTime& PpEdt, bool TodayOnly,
                           int OvertimeMethod, const HoursResult& previous)
{
    HoursResult r;
    r.HrsThisWk = previous.HrsThisWk;
    r.WeekHours = previous.WeekHours;
    r.TotalWages = previous.TotalWages;
    r.TotalWagesText = previous.TotalWagesText;
    r.EmpWage = previous.EmpWage;
    r.SpanStart = previous.SpanStart;
    const auto failed = [&r] {
        r.Ok = false;
        return r;
    };
    // A reading the clock skips (a day's midnight in Santiago) still names its day.
    if (!PpEdt.date().isValid() || !PpEdt.time().isValid())
        return failed();

    const auto wage = source.ReadWage(EmployeeId);
    if (!wage)
        return failed();
    r.EmpWage = *wage;

    const QDate endDay = PpEdt.date();
    const ClockSeconds end = DayBoundsOf(endDay).Last;
    QDate firstDay = endDay;
    if (!TodayOnly) {
        const auto earliest = source.ReadEarliestOpen(EmployeeId, ToClockSeconds(PpEdt));
        if (!earliest)
            return failed();
        firstDay = earliest->Found ? DateOf(earliest->TimeIn) : endDay.addDays(-7);
    }
    const ClockSeconds firstDayStart = DayBoundsOf(firstDay).Start;
    const QDate spanSunday = SundayOnOrBefore(firstDay);
    const ClockSeconds spanStart = DayBoundsOf(spanSunday).Start;

    auto rows = source.ReadRows(EmployeeId, spanStart, end, PostedCountedUntil(endDay));
    if (!rows)
        return failed();
    const auto byTimeIn = [](const HoursRow& a, const HoursRow& b) { return a.TimeIn < b.TimeIn; };
    if (!std::is_sorted(rows->begin(), rows->end(), byTimeIn))
        std::stable_sort(rows->begin(), rows->end(), byTimeIn);
    const std::vector<WeekTotals> weeks = TotalsByWeek(*rows, spanStart, end);

    r.SpanStart = DayStart(spanSunday);
    if (!TodayOnly) {
        const WeekTotals* endWeek = WeekStarting(weeks, ToClockSeconds(SundayOnOrBefore(endDay)));
        r.WeekHours = endWeek ? endWeek->Hours : Zero;
        r.HrsThisWk = r.WeekHours.Fixed(2);
    }

    // In the day computation the span is the target day's week, so there is at most one week.
    const WeekTotals* targetWeek = TodayOnly && !weeks.empty() ? &weeks.front() : nullptr;
    const size_t targetDay = static_cast<size_t>((firstDayStart - spanStart) / SecondsPerDay);

    Split hours;
    switch (OvertimeMethod) {
    case OvertimeWeekly:
        if (TodayOnly) {
            if (targetWeek)
                hours = WeeklySplit(targetWeek->Hours, targetWeek->Days[targetDay].OpenHours);
        } else {
            for (const WeekTotals& week : weeks)
                hours += WeeklySplit(week.Hours, week.OpenHours);
        }
        break;
    case OvertimeDaily:
        if (TodayOnly) {
            if (targetWeek)
                hours = DailyOpenDays(*targetWeek)[targetDay];
        } else {
            for (const WeekTotals& week : weeks)
                hours += DailyWeek(week);
        }
        break;
    case OvertimeNone:
        if (TodayOnly) {
            if (targetWeek)
                hours.Regular = targetWeek->Days[targetDay].OpenHours;
        } else {
            for (const WeekTotals& week : weeks)
                hours.Regular += week.OpenHours;
        }
        break;
    default:
        // No computation: the figures stay 0 and no earlier employee's wages are carried.
        r.TotalWages = Zero;
        r.TotalWagesText = Zero.MoneyText();
        return r;
    }

    r.Regular = hours.Regular;
    r.Overtime = hours.Overtime;
    r.DoubleTime = hours.DoubleTime;
    r.RgHrs = r.Regular.Fixed(2);
    if (OvertimeMethod != OvertimeNone)
        r.OtHrs = r.Overtime.Fixed(2);
    if (OvertimeMethod == OvertimeDaily)
        r.DblOtHrs = r.DoubleTime.Fixed(2);

    // Leave is paid at the plain wage and never takes part in overtime.
    r.Vacation = LeaveHours(*rows, SessionKind::Vacation, firstDayStart, end);
    r.Sick = LeaveHours(*rows, SessionKind::Sick, firstDayStart, end);
    r.Holiday = LeaveHours(*rows, SessionKind::Holiday, firstDayStart, end);
    r.VacHrs = r.Vacation.Fixed(2);
    r.SickHrs = r.Sick.Fixed(2);
    r.HolidayHrs = r.Holiday.Fixed(2);

    if (r.EmpWage > Zero) {
        r.RegularWage = r.Regular * r.EmpWage;
        r.OvertimeWage = TimeAndAHalf(r.EmpWage, r.Overtime);
        r.DoubleTimeWage = r.DoubleTime * (r.EmpWage * 2);
        r.VacationWage = r.Vacation * r.EmpWage;
        r.SickWage = r.Sick * r.EmpWage;
        r.HolidayWage = r.Holiday * r.EmpWage;
    }
    r.TotalHours = r.Regular + r.Overtime + r.DoubleTime + r.Vacation + r.Sick + r.Holiday;
    r.TotalWages = r.RegularWage + r.OvertimeWage + r.DoubleTimeWage + r.VacationWage + r.SickWage + r.HolidayWage;
    r.TotalWagesText = r.TotalWages.MoneyText();
    return r;
}
