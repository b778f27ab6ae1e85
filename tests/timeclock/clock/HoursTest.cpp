/*
 * Checks how GetHoursWorked turns an employee's punches into regular, overtime, double time and
 * leave hours, and into pay, for a whole pay period or for a single day. Helper functions build
 * the punches as short row lists joined with +, and a Scenario adds the wage. The typed tests run
 * on two sources filled from the same Scenario, one in memory and one a database, so both must
 * lead to the same figures. The fixture's Run makes a fresh source for every call, so calls share
 * only the earlier result passed in. Many cases also add up the seven day calls of a week and
 * compare them with the period call. The last tests set a local time zone first, for days on which
 * the clock skips midnight.
 */
#include "timeclock/clock/Hours.h"
#include "timeclock/clock/StatusLine.h"

#include "platform/ado/Connection.h"
#include "platform/ado/JetSql.h"
#include "support/LocalTimeZone.h"
#include "support/TempProgramFolder.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Every figure below is worked out by hand. The week most cases use runs from Sunday 10 March 2024
// to Saturday 16 March 2024; the week before starts on Sunday 3 March.
namespace {

// A TimeClock row in text form, which both backends read. The helpers fill it with braces, so the
// order of the fields matters; EmployeeId comes last and stays 1 unless ForEmployee changes it.
struct Row {
    QString SessionType;
    QString TimeIn; // stored form
    QString Hours;  // empty for an empty Hours
    bool Posted = false;
    qint64 EmployeeId = 1;
};
using Rows = std::vector<Row>;

// Takes the left list by value, so a chain of + leaves the named lists as they were. The result
// need not be in time order: a case may add a Sunday after a Saturday.
Rows operator+(Rows a, const Rows& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One row per day of the week starting on sunday, at the given time; "-" leaves the day empty.
// "- 9 9 9 9 9 -" is nine hours Monday to Friday.
Rows Daily(const QString& type, const char* hoursSundayToSaturday, bool posted, QDate sunday, const char* time)
{
    Rows rows;
    const QStringList hours = QString::fromLatin1(hoursSundayToSaturday).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The position in the text is the number of days after sunday, so every skipped day needs its
    // dash. In "- 9" the 9 has index 1 and lands on Monday; days after the last entry stay empty.
    for (int d = 0; d < hours.size(); ++d) {
        // The whole entry is compared, so the "-1" of a break is kept as a negative number and
        // only a lone dash skips the day.
        if (hours[d] != QLatin1String("-"))
            rows.push_back({type, sunday.addDays(d).toString(Qt::ISODate) + QLatin1Char(' ') + QLatin1String(time), hours[d], posted});
    }
    return rows;
}

Rows Worked(const char* hours, QDate sunday = QDate(2024, 3, 10))
{
    return Daily(QStringLiteral("HoursWorked"), hours, false, sunday, "08:00:00");
}

// Uses the same 08:00:00 as Worked. A case with both on one day therefore has two rows with an
// equal TimeIn, which are told apart by Posted and Hours only.
Rows PostedWork(const char* hours, QDate sunday = QDate(2024, 3, 10))
{
    return Daily(QStringLiteral("HoursWorked"), hours, true, sunday, "08:00:00");
}

// Callers pass negative hours, because a break is a row that lowers its day: 9 worked and -1 here
// leave 8.
Rows Breaks(const char* hours)
{
    return Daily(QStringLiteral("Lunch/Break"), hours, false, QDate(2024, 3, 10), "12:00:00");
}

// Takes the full date and time, for rows whose exact second matters or that fall outside the fixed
// times of the weekly helpers.
Rows One(const char* type, const char* timeIn, const char* hours, bool posted = false)
{
    return {{QString::fromLatin1(type), QString::fromLatin1(timeIn), QString::fromLatin1(hours), posted}};
}

Rows ForEmployee(qint64 id, Rows rows)
{
    for (Row& r : rows)
        r.EmployeeId = id;
    return rows;
}

// The parse result is dereferenced without a check, so the literal must be a valid date in the
// stored form. The same holds for the number given to Amount.
QDateTime At(const char* stored)
{
    return *ado::ParseStoredDate(QString::fromLatin1(stored));
}

Currency Amount(const char* text)
{
    return *Currency::FromText(QString::fromLatin1(text));
}

// Employee 1 with the given wage text ("" for an empty wage; nullptr for no employee row).
struct Scenario {
    // The three states lead to different rows but not to three different wages: an empty wage and
    // a missing employee both read as zero. With the default of 10, pay is easy to check: an
    // overtime hour is 15 and a double time hour 20.
    const char* Wage = "10";
    Rows TimeClock;
};

// Answers the three reads from a Scenario by applying the row filters in plain C++. Fail makes one
// chosen read return nullopt, which stands for a read that failed and not for one that found
// nothing.
class MemoryHoursSource : public HoursSource {
public:
    enum class Fail { Nothing, Wage, EarliestOpen, Rows };

    explicit MemoryHoursSource(const Scenario& s, Fail fail = Fail::Nothing) : scenario_(s), fail_(fail) { }

    std::optional<Currency> ReadWage(qint64 EmployeeId) override
    {
        if (fail_ == Fail::Wage)
            return std::nullopt;
        // The pointer is tested before it is dereferenced. No employee row and an empty wage give
        // a zero amount and not nullopt, since nullopt would turn the whole call into a failure.
        if (EmployeeId != 1 || !scenario_.Wage || !*scenario_.Wage)
            return Currency();
        return Amount(scenario_.Wage);
    }

    // Finds the smallest TimeIn among the employee's open rows, with upTo itself included. The
    // session type is not looked at, so an open vacation row can be the earliest one too. With no
    // such row, Found keeps its default.
    std::optional<EarliestOpenRow> ReadEarliestOpen(qint64 EmployeeId, ClockSeconds upTo) override
    {
        if (fail_ == Fail::EarliestOpen)
            return std::nullopt;
        EarliestOpenRow earliest;
        for (const Row& r : scenario_.TimeClock) {
            const ClockSeconds t = *ClockSecondsFromStored(r.TimeIn);
            if (r.EmployeeId == EmployeeId && !r.Posted && t <= upTo && (!earliest.Found || t < earliest.TimeIn))
                earliest = {true, t};
        }
        return earliest;
    }

    // Both ends of the range are included. Posted rows have their own upper limit, so a caller can
    // ask for paid rows that lie later than the last open row it wants.
    std::optional<std::vector<HoursRow>> ReadRows(qint64 EmployeeId, ClockSeconds from, ClockSeconds to, ClockSeconds postedTo) override
    {
        if (fail_ == Fail::Rows)
            return std::nullopt;
        std::vector<HoursRow> rows;
        for (const Row& r : scenario_.TimeClock) {
            const ClockSeconds t = *ClockSecondsFromStored(r.TimeIn);
            if (r.EmployeeId != EmployeeId || t < from || t > (r.Posted ? postedTo : to))
                continue;
            // The last field is true for an open row, the reverse of Posted. An empty Hours counts
            // as zero and the row is still returned.
            rows.push_back({t, r.Hours.isEmpty() ? Currency() : *Currency::FromText(r.Hours), SessionKindOf(r.SessionType), !r.Posted});
        }
        // Scenario lists are not in time order, so the rows are sorted here. The stable sort keeps
        // rows with the same TimeIn in the order the case lists them, which keeps the result
        // repeatable.
        std::stable_sort(rows.begin(), rows.end(), [](const HoursRow& a, const HoursRow& b) { return a.TimeIn < b.TimeIn; });
        return rows;
    }

private:
    // A copy, so a source can be built from a temporary Scenario and used after that is gone.
    Scenario scenario_;
    Fail fail_;
};

// Has the same shape as DatabaseBackend, a constructor from a Scenario and a Source() method. That
// is all the typed fixture asks of a backend.
class MemoryBackend {
public:
    explicit MemoryBackend(const Scenario& s) : source_(s) { }
    HoursSource& Source() { return source_; }

private:
    MemoryHoursSource source_;
};

// Writes the Scenario as INSERT statements, one to a line. A null Wage writes no employee at all,
// while an empty one writes a row with NULL, so the database source meets both situations for
// real.
QString InsertSql(const Scenario& s)
{
    QString sql;
    if (s.Wage) {
        sql += QStringLiteral("INSERT INTO Employees (EmployeeId, LastName, Wage) VALUES (1, 'Ortiz', %1);\n")
                   .arg(*s.Wage ? QString::fromLatin1(s.Wage) : QStringLiteral("NULL"));
    }
    for (const Row& r : s.TimeClock) {
        // The number fills %1, the three texts fill %2 to %4 in a single call, and the flag fills
        // %5. Hours go in without quotes as a number or NULL, and Posted is -1 because Jet stores
        // true that way.
        sql += QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Hours, Posted) VALUES (%1, '%2', '%3', %4, %5);\n")
                   .arg(r.EmployeeId)
                   .arg(r.SessionType, r.TimeIn, r.Hours.isEmpty() ? QStringLiteral("NULL") : r.Hours)
                   .arg(r.Posted ? -1 : 0);
    }
    return sql;
}

// The same scenario as rows of a copy of the base database.
class DatabaseBackend {
public:
    explicit DatabaseBackend(const Scenario& s)
    {
        // GoogleTest's ASSERT macros cannot be used in a constructor, so a database that does not
        // open is recorded as a failure and the run goes on.
        EXPECT_TRUE(cn_.Open(folder_.DatabaseWithSql(InsertSql(s))));
    }
    HoursSource& Source() { return source_; }

private:
    // The order of these members matters. source_ is built from cn_, so cn_ must come first, and
    // destruction runs backwards: the source goes, then the connection, and only then the folder
    // that holds the open database.
    TempProgramFolder folder_;
    ado::Connection cn_;
    DatabaseHoursSource source_{cn_};
};

// "regular/overtime/double", the three texts as the status line shows them.
std::string Hrs(const HoursResult& r)
{
    // Joins the texts and not the amounts, so a comparison also covers the format. "0" is a figure
    // the method leaves alone, "0.00" one that it worked out as zero: the weekly method gives
    // "40.00/0.00/0" and the daily one "40.00/8.00/0.00".
    return (r.RgHrs + QLatin1Char('/') + r.OtHrs + QLatin1Char('/') + r.DblOtHrs).toStdString();
}

std::string Text(const QString& s)
{
    return s.toStdString();
}

struct HoursCase {
    const char* Name;
    Rows TimeClock;
    const char* Expected; // Hrs()
};

// The backend is a template parameter, so every TYPED_TEST body runs once for each type in
// Backends. The base class then depends on that parameter, which is why the test bodies must reach
// these methods through this->.
template <class Backend>
class GetHoursWorkedTest : public testing::Test {
protected:
    // Builds the backend anew for each call, so no rows are left over from an earlier one. The
    // check of Ok sits here, which means each figure compared later comes with a check that the
    // call succeeded.
    HoursResult Run(const Scenario& s, const char* endDate, bool todayOnly, int method, const HoursResult& previous = {})
    {
        Backend backend(s);
        const HoursResult r = GetHoursWorked(backend.Source(), 1, At(endDate), todayOnly, method, previous);
        EXPECT_TRUE(r.Ok);
        return r;
    }

    // The default end is the last second of Saturday, so all seven days of the usual week are
    // inside. Wage is fixed at 10.
    HoursResult Period(const Rows& rows, int method, const char* endDate = "2024-03-16 23:59:59")
    {
        return Run({"10", rows}, endDate, false, method);
    }

    // The time in day only helps to name the date: the cases pass midnight, and one passes noon,
    // and expect the figures of the whole day.
    HoursResult Day(const Rows& rows, int method, const char* day, const HoursResult& previous = {})
    {
        return Run({"10", rows}, day, true, method, previous);
    }

    // The day calls of Sunday 10 to Saturday 16 March 2024, added up.
    HoursResult SumOfDays(const Rows& rows, int method)
    {
        // Only the amounts are added. The text fields and the other fields of the sum keep their
        // defaults, so they must not be compared with a period result.
        HoursResult sum;
        for (int d = 10; d <= 16; ++d) {
            // The days 10 to 16 all have two digits, so the number fits the date as it is. The
            // byte array must be a named variable, since Day reads its buffer through a plain
            // pointer.
            const QByteArray day = QStringLiteral("2024-03-%1 00:00:00").arg(d).toLatin1();
            const HoursResult r = Day(rows, method, day.constData());
            sum.Regular += r.Regular;
            sum.Overtime += r.Overtime;
            sum.DoubleTime += r.DoubleTime;
            sum.Vacation += r.Vacation;
            sum.TotalHours += r.TotalHours;
            sum.TotalWages += r.TotalWages;
        }
        return sum;
    }
};

using Backends = testing::Types<MemoryBackend, DatabaseBackend>;
// Registers the two backends for the fixture and has to stand before the first TYPED_TEST that
// uses it.
TYPED_TEST_SUITE(GetHoursWorkedTest, Backends);

TYPED_TEST(GetHoursWorkedTest, WeeklyMethodPaysOpenHoursBeyondFortyAsOvertime)
{
    // The expected figures are the split of the whole week less the split of its posted part.
    // Posted 30 and open 20 make 50, which is 40/10; the posted part alone is 30/0, so 10/10 is
    // left. Posted 45 is already 40/5 and adding 3 gives 40/8, which leaves 0/3. Two weeks of 45
    // give 80/10, because each has its own 40.
    const std::vector<HoursCase> cases = {
        {"nine hours Monday to Friday", Worked("- 9 9 9 9 9 -"), "40.00/5.00/0"},
        {"exactly forty hours", Worked("- 8 8 8 8 8 -"), "40.00/0.00/0"},
        {"posted rows push open hours over forty", PostedWork("- 10 10 10 - - -") + Worked("- - - - 10 10 -"), "10.00/10.00/0"},
        {"overtime never exceeds the open hours", PostedWork("- 11.25 11.25 11.25 11.25 - -") + Worked("- - - - - 3 -"), "0.00/3.00/0"},
        {"posted and open rows under forty", PostedWork("- 8 8 8 - - -") + Worked("- - - - 8 8 -"), "16.00/0.00/0"},
        {"forty applies to each week", Worked("- 9 9 9 9 9 -", QDate(2024, 3, 3)) + Worked("- 9 9 9 9 9 -"), "80.00/10.00/0"},
        {"breaks lower the week", Worked("- 9 9 9 9 9 -") + Breaks("- -1 -1 -1 -1 -1 -"), "40.00/0.00/0"},
        {"rows of another employee are left out", Worked("- 9 9 9 9 9 -") + ForEmployee(2, Worked("10 10 10 10 10 10 10")), "40.00/5.00/0"},
    };
    for (const HoursCase& c : cases) {
        // All cases share the same assertion lines, so the trace is what tells which case failed.
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Hrs(this->Period(c.TimeClock, OvertimeWeekly)), c.Expected);
    }
}

TYPED_TEST(GetHoursWorkedTest, DailyMethodSplitsDaysAndWeeks)
{
    // A day gives 8 regular hours, then overtime up to 12, then double time; regular hours beyond
    // 40 in the week become overtime. Six days of 10, three of them posted: the days give 48
    // regular and 12 overtime, the week turns that into 40/20, and the posted part took 24/6, so
    // 16/14 remains. The 50-hour row shows that all hours belong to the date of TimeIn: Monday is
    // 8/4/38 and Tuesday adds 8.
    const std::vector<HoursCase> cases = {
        {"9-hour day", Worked("- 9 - - - - -"), "8.00/1.00/0.00"},
        {"12-hour day has no double time", Worked("- 12 - - - - -"), "8.00/4.00/0.00"},
        {"12.5-hour day", Worked("- 12.5 - - - - -"), "8.00/4.00/0.50"},
        {"13-hour day", Worked("- 13 - - - - -"), "8.00/4.00/1.00"},
        {"daily overtime covers the weekly excess", Worked("- 10 10 10 10 10 -"), "40.00/10.00/0.00"},
        {"week over 40 regular hours", Worked("- 8 8 8 8 8 8"), "40.00/8.00/0.00"},
        {"a break lowers its day", Worked("- 13 - - - - -") + Breaks("- -1 - - - - -"), "8.00/4.00/0.00"},
        {"open rows of a day with a posted row are its later hours", PostedWork("- 4 - - - - -") + Worked("- 6 8 - - - -"),
         "12.00/2.00/0.00"},
        {"posted days keep their share of the first 40", PostedWork("- 10 10 10 - - -") + Worked("- - - - 10 10 10"), "16.00/14.00/0.00"},
        {"posted daily overtime never makes regular negative", PostedWork("- 12 12 12 12 - -") + Worked("- - - - - 8 -"), "8.00/0.00/0.00"},
        {"open seventh day after posted days", PostedWork("8 8 8 8 8 8 -") + Worked("- - - - - - 5"), "0.00/5.00/0.00"},
        {"a row at a day's last second is in that day", One("HoursWorked", "2024-03-11 23:59:59", "50") + Worked("- - 8 - - - -"),
         "16.00/4.00/38.00"},
    };
    for (const HoursCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Hrs(this->Period(c.TimeClock, OvertimeDaily)), c.Expected);
    }
}

// The seventh worked day of a week has no regular hours: its first 8 are overtime, the rest double
// time. Its hours still count toward the week's 40. The day call of the Saturday gives that day's
// own split, and the day calls of the week add up to the period call.
TYPED_TEST(GetHoursWorkedTest, SeventhWorkedDayPaysOvertimeThenDoubleTime)
{
    struct SeventhCase {
        const char* Name;
        Rows TimeClock;
        const char* Period;
        const char* Saturday;
    };
    // Nine hours every day: the first six days give 48 regular and 6 overtime, and the seventh
    // gives 8 overtime and 1 double time. The week allows only 40 regular, so 8 more move over and
    // the overtime is 6 + 8 + 8 = 22. In the last case the lone break on Sunday takes nothing from
    // the other days: the result is 36.00, not 35.50.
    const std::vector<SeventhCase> cases = {
        {"six hours every day", Worked("6 6 6 6 6 6 6"), "36.00/6.00/0.00", "0.00/6.00/0.00"},
        {"nine hours every day", Worked("9 9 9 9 9 9 9"), "40.00/22.00/1.00", "0.00/8.00/1.00"},
        {"a 14-hour seventh day is not split at 12", Worked("1 1 1 1 1 1 14"), "6.00/8.00/6.00", "0.00/8.00/6.00"},
        {"exactly eight hours on the seventh day", Worked("1 1 1 1 1 1 8"), "6.00/8.00/0.00", "0.00/8.00/0.00"},
        {"a day with only a break is not a worked day", Breaks("-0.5 - - - - - -") + Worked("- 6 6 6 6 6 6"), "36.00/0.00/0.00",
         "6.00/0.00/0.00"},
    };
    for (const SeventhCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const HoursResult period = this->Period(c.TimeClock, OvertimeDaily);
        EXPECT_EQ(Hrs(period), c.Period);
        EXPECT_EQ(Hrs(this->Day(c.TimeClock, OvertimeDaily, "2024-03-16 00:00:00")), c.Saturday);
        const HoursResult sum = this->SumOfDays(c.TimeClock, OvertimeDaily);
        EXPECT_EQ(sum.Regular, period.Regular);
        EXPECT_EQ(sum.Overtime, period.Overtime);
        EXPECT_EQ(sum.DoubleTime, period.DoubleTime);
    }
}

TYPED_TEST(GetHoursWorkedTest, ExemptMethodCountsEveryOpenHourAsRegular)
{
    // The posted Sunday is left out, so 60 hours and not 65 are paid: 60 x 10 = $600.00. Nothing
    // is split here, although every day and the week exceed the limits of the other methods.
    const HoursResult r = this->Period(Worked("- 10 10 10 10 10 10") + PostedWork("5 - - - - - -"), OvertimeNone);
    EXPECT_EQ(Hrs(r), "60.00/0/0");
    EXPECT_EQ(r.OvertimeWage, Currency());
    EXPECT_EQ(Text(r.TotalWagesText), "$600.00");
}

TYPED_TEST(GetHoursWorkedTest, AlternativeOrUnknownMethodLeavesFiguresAtZeroAndDropsEarlierWages)
{
    // The weekly run comes first to produce real wages: 40 x 12.50 = 500, 5 x 18.75 = 93.75 and 8
    // vacation hours = 100, together $693.75. That result is then passed in as the previous one,
    // so any wage carried over would show.
    const Scenario s {"12.50", Worked("- 9 9 9 9 9 -") + One("VacationHrs", "2024-03-16 08:00:00", "8")};
    const HoursResult weekly = this->Run(s, "2024-03-16 23:59:59", false, OvertimeWeekly);
    ASSERT_EQ(Text(weekly.TotalWagesText), "$693.75");

    for (const int method : {int(OvertimeAlternative), 7}) {
        SCOPED_TRACE(method);
        const HoursResult r = this->Run(s, "2024-03-16 23:59:59", false, method, weekly);
        EXPECT_EQ(Hrs(r), "0/0/0");
        EXPECT_EQ(Text(r.VacHrs), "0");
        EXPECT_EQ(r.TotalHours, Currency());
        EXPECT_EQ(r.TotalWages, Currency());
        EXPECT_EQ(Text(r.TotalWagesText), "$0.00");
        // The week's hours, the wage and the start of the span do not depend on the method, so
        // they are still filled in. The line shows 45.00 and not 53.00, because vacation is not
        // counted in it.
        EXPECT_EQ(Text(r.HrsThisWk), "45.00");
        EXPECT_EQ(r.EmpWage, Amount("12.50"));
        EXPECT_EQ(r.SpanStart, DayStart(QDate(2024, 3, 10)));
    }
}

TYPED_TEST(GetHoursWorkedTest, LeaveHoursOfEachTypeArePaidAtThePlainWage)
{
    const Rows rows = Worked("- 8 8 8 8 8 -") + One("VacationHrs", "2024-03-16 08:00:00", "8")
        + One("SickHours", "2024-03-12 13:00:00", "4") + One("HolidayHours", "2024-03-16 09:00:00", "8");
    // Leave stays out of the 40: with 40 worked and 20 leave hours there is still no overtime. All
    // 60 hours are paid at 15, which gives $900.00.
    const HoursResult r = this->Run({"15", rows}, "2024-03-16 23:59:59", false, OvertimeWeekly);
    EXPECT_EQ(Hrs(r), "40.00/0.00/0");
    EXPECT_EQ(Text(r.VacHrs), "8.00");
    EXPECT_EQ(Text(r.SickHrs), "4.00");
    EXPECT_EQ(Text(r.HolidayHrs), "8.00");
    EXPECT_EQ(r.VacationWage, Amount("120"));
    EXPECT_EQ(r.TotalHours, Amount("60"));
    EXPECT_EQ(Text(r.TotalWagesText), "$900.00");
}

TYPED_TEST(GetHoursWorkedTest, LeaveCountsOpenRowsUpToTheLastSecondOfTheEndDay)
{
    // Three vacation rows of 8 hours, of which one counts. The row at 23:59:59 is on the end day's
    // last second and is in; the one on the 16th is past the end, and the one on the 12th is
    // already posted.
    const Rows rows = Worked("- 8 - - - - -") + One("VacationHrs", "2024-03-15 23:59:59", "8")
        + One("VacationHrs", "2024-03-16 08:00:00", "8") + One("VacationHrs", "2024-03-12 08:00:00", "8", true);
    const HoursResult r = this->Period(rows, OvertimeWeekly, "2024-03-15 23:59:59");
    EXPECT_EQ(Text(r.VacHrs), "8.00");
}

TYPED_TEST(GetHoursWorkedTest, WageIsAppliedWithExactRounding)
{
    struct WageCase {
        const char* Name;
        int Method;
        const char* Wage;
        Rows TimeClock;
        const char* RegularWage;
        const char* OvertimeWage;
        const char* DoubleTimeWage;
        const char* TotalWagesText;
    };
    const std::vector<WageCase> cases = {
        {"weekly overtime at time and a half", OvertimeWeekly, "12.50", Worked("- 9 9 9 9 9 -"), "500", "93.75", "0", "$593.75"},
        {"daily method with double time", OvertimeDaily, "10", Worked("9 9 9 9 9 9 9"), "400", "330", "20", "$750.00"},
        // 1.5 x 12.3455 = 18.51825: the half goes to the even digit, and no item is cut to cents.
        {"overtime wage rounds half to even", OvertimeWeekly, "12.3455", Worked("- 10 10 10 10 1 -"), "493.82", "18.5182", "0", "$512.34"},
        // 12.3455 x 1.5 x 0.5 = 9.259125, rounded once; rounding 12.3455 x 0.5 first would pay 9.2592.
        {"fractional overtime hours round once", OvertimeWeekly, "12.3455", Worked("- 10 10 10 10 0.5 -"), "493.82", "9.2591", "0",
         "$503.08"},
        {"regular wage keeps four decimals", OvertimeNone, "10.01", Worked("- 7.3333 - - - - -"), "73.4063", "0", "0", "$73.41"},
    };
    for (const WageCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const HoursResult r = this->Run({c.Wage, c.TimeClock}, "2024-03-16 23:59:59", false, c.Method);
        EXPECT_EQ(r.RegularWage, Amount(c.RegularWage));
        EXPECT_EQ(r.OvertimeWage, Amount(c.OvertimeWage));
        EXPECT_EQ(r.DoubleTimeWage, Amount(c.DoubleTimeWage));
        // The total adds the items with their four decimals, and only the text is rounded to
        // cents: 493.82 + 18.5182 = 512.3382 is shown as $512.34. These cases have no leave, so
        // three items make up the whole.
        EXPECT_EQ(r.TotalWages, r.RegularWage + r.OvertimeWage + r.DoubleTimeWage);
        EXPECT_EQ(Text(r.TotalWagesText), c.TotalWagesText);
    }
    // Total hours count each hour once, whatever its rate: 40 + 22 + 1 = 63.
    const HoursResult daily = this->Run({"10", Worked("9 9 9 9 9 9 9")}, "2024-03-16 23:59:59", false, OvertimeDaily);
    EXPECT_EQ(daily.TotalHours, Amount("63"));
}

TYPED_TEST(GetHoursWorkedTest, ZeroNegativeOrMissingWagePaysNothingButCountsHours)
{
    struct WageCase {
        const char* Wage;
        const char* EmpWage;
    };
    // A wage of -5 is reported back unchanged in EmpWage but pays nothing, so the wage and the pay
    // are checked apart. The hours do not depend on it: 45 worked and 8 vacation make 53.
    for (const WageCase& c : {WageCase{"0", "0"}, WageCase{"-5", "-5"}, WageCase{"", "0"}, WageCase{nullptr, "0"}}) {
        SCOPED_TRACE(c.Wage ? c.Wage : "no employee row");
        const Rows rows = Worked("- 9 9 9 9 9 -") + One("VacationHrs", "2024-03-16 08:00:00", "8");
        const HoursResult r = this->Run({c.Wage, rows}, "2024-03-16 23:59:59", false, OvertimeWeekly);
        EXPECT_EQ(r.EmpWage, Amount(c.EmpWage));
        EXPECT_EQ(Hrs(r), "40.00/5.00/0");
        EXPECT_EQ(Text(r.VacHrs), "8.00");
        EXPECT_EQ(r.TotalHours, Amount("53"));
        EXPECT_EQ(r.TotalWages, Currency());
        EXPECT_EQ(Text(r.TotalWagesText), "$0.00");
    }
}

TYPED_TEST(GetHoursWorkedTest, SpanStartsOnTheSundayOfTheEarliestOpenRow)
{
    struct SpanCase {
        const char* Name;
        Rows TimeClock;
        const char* End;
        int Method;
        const char* SpanStart;
        const char* Expected;
        const char* HrsThisWk;
    };
    // The span starts on the Sunday of the earliest open row up to the end time, of whatever type,
    // or on the Sunday of the week before the end if there is none. With an end at 09:00 a punch
    // at 10:00 does not count for that search, so the start is 3 March, yet its 6 hours are still
    // paid. HrsThisWk covers the week of the end date only, posted hours included: 38 posted and 4
    // open give 42.00.
    const std::vector<SpanCase> cases = {
        {"first punch on a Wednesday", One("HoursWorked", "2024-03-13 10:00:00", "8") + One("HoursWorked", "2024-03-18 08:00:00", "9"),
         "2024-03-22 23:59:59", OvertimeWeekly, "2024-03-10 00:00:00", "17.00/0.00/0", "9.00"},
        {"open row from last week, weekly method", Worked("- - - 10 - - -", QDate(2024, 3, 3)) + Worked("- 9 9 9 9 9 -"),
         "2024-03-16 23:59:59", OvertimeWeekly, "2024-03-03 00:00:00", "50.00/5.00/0", "45.00"},
        {"open row from last week, daily method", Worked("- - - 10 - - -", QDate(2024, 3, 3)) + Worked("- 9 9 9 9 9 -"),
         "2024-03-16 23:59:59", OvertimeDaily, "2024-03-03 00:00:00", "48.00/7.00/0.00", "45.00"},
        {"open vacation before every punch", One("VacationHrs", "2024-03-07 08:00:00", "8") + Worked("- 8 - - - - -"),
         "2024-03-16 23:59:59", OvertimeWeekly, "2024-03-03 00:00:00", "8.00/0.00/0", "8.00"},
        {"no open row goes back a week", PostedWork("- 8 8 - - - -"), "2024-03-13 17:00:00", OvertimeWeekly,
         "2024-03-03 00:00:00", "0.00/0.00/0", "16.00"},
        {"a later punch of the end day does not move the start", One("HoursWorked", "2024-03-13 10:00:00", "6"),
         "2024-03-13 09:00:00", OvertimeWeekly, "2024-03-03 00:00:00", "6.00/0.00/0", "6.00"},
        {"posted hours count in the week line", PostedWork("- 10 10 10 8 - -") + Worked("- - - - - 4 -"),
         "2024-03-15 17:00:00", OvertimeWeekly, "2024-03-10 00:00:00", "2.00/2.00/0", "42.00"},
    };
    for (const SpanCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const HoursResult r = this->Run({"10", c.TimeClock}, c.End, false, c.Method);
        // Only the date of the SpanStart text is used; DayStart then supplies the moment at which
        // that day begins.
        EXPECT_EQ(r.SpanStart, DayStart(At(c.SpanStart).date()));
        EXPECT_EQ(Hrs(r), c.Expected);
        EXPECT_EQ(Text(r.HrsThisWk), c.HrsThisWk);
    }
}

TYPED_TEST(GetHoursWorkedTest, DayCallJudgesOvertimeWithinTheWeekToDate)
{
    struct DayCase {
        const char* Name;
        Rows TimeClock;
        int Method;
        const char* Day;
        const char* Expected;
    };
    // A day is judged by the hours up to and including it. With 10 10 10 10 8, Thursday brings the
    // week to exactly 40 and stays regular, and Friday's 8 are all overtime. Under the daily
    // method the sixth day of 8 hours follows 40 regular ones, so it is all overtime as well.
    const std::vector<DayCase> cases = {
        {"weekly, day reaching exactly 40", Worked("- 10 10 10 10 8 -"), OvertimeWeekly, "2024-03-14 00:00:00", "10.00/0.00/0"},
        {"weekly, day beyond 40", Worked("- 10 10 10 10 8 -"), OvertimeWeekly, "2024-03-15 00:00:00", "0.00/8.00/0"},
        {"weekly, posted days count toward 40", PostedWork("- 10 10 10 10 - -") + Worked("- - - - - 8 -"), OvertimeWeekly,
         "2024-03-15 12:00:00", "0.00/8.00/0"},
        {"daily, sixth day beyond 40", Worked("- 8 8 8 8 8 8"), OvertimeDaily, "2024-03-16 00:00:00", "0.00/8.00/0.00"},
        {"daily, midweek day", Worked("- 8 8 8 8 8 8"), OvertimeDaily, "2024-03-13 00:00:00", "8.00/0.00/0.00"},
        {"daily, day without any row", Worked("- 8 - - - - -"), OvertimeDaily, "2024-03-12 00:00:00", "0.00/0.00/0.00"},
        {"daily, day with a posted row", PostedWork("- 4 - - - - -") + Worked("- 6 - - - - -"), OvertimeDaily,
         "2024-03-11 00:00:00", "4.00/2.00/0.00"},
        {"exempt, the day's open hours", Worked("- 8 9 - - - -"), OvertimeNone, "2024-03-12 00:00:00", "9.00/0/0"},
    };
    // No case has hours that add up to 12.34, so finding this text in the result proves that a day
    // call passes the earlier week line on and does not work it out again.
    HoursResult previous;
    previous.HrsThisWk = QStringLiteral("12.34");
    for (const DayCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const HoursResult r = this->Day(c.TimeClock, c.Method, c.Day, previous);
        EXPECT_EQ(Hrs(r), c.Expected);
        EXPECT_EQ(r.SpanStart, DayStart(QDate(2024, 3, 10)));
        EXPECT_EQ(Text(r.HrsThisWk), "12.34");
    }
}

TYPED_TEST(GetHoursWorkedTest, DayCallsOfAWeekAddUpToThePeriodCall)
{
    // The week holds 59 hours. Under the daily method the first six days give 43 regular, 9
    // overtime and 1 double time, and Saturday as the seventh day gives 6 overtime. The 3 regular
    // hours over 40 move, so the result is 40/18/1.
    const Rows rows = Worked("3 10 9 13 8 10 6") + One("VacationHrs", "2024-03-13 14:00:00", "4");
    struct MethodCase {
        int Method;
        const char* Expected;
    };
    for (const MethodCase& c : {MethodCase{OvertimeWeekly, "40.00/19.00/0"}, MethodCase{OvertimeDaily, "40.00/18.00/1.00"},
                                MethodCase{OvertimeNone, "59.00/0/0"}}) {
        SCOPED_TRACE(c.Method);
        const HoursResult period = this->Period(rows, c.Method);
        EXPECT_EQ(Hrs(period), c.Expected);

        const HoursResult sum = this->SumOfDays(rows, c.Method);
        EXPECT_EQ(sum.Regular, period.Regular);
        EXPECT_EQ(sum.Overtime, period.Overtime);
        EXPECT_EQ(sum.DoubleTime, period.DoubleTime);
        EXPECT_EQ(sum.Vacation, period.Vacation);
        EXPECT_EQ(sum.TotalHours, period.TotalHours);
        // Whole hours at a wage of 10 need no rounding, so seven separate products can equal the
        // product of the period exactly.
        EXPECT_EQ(sum.TotalWages, period.TotalWages);
    }
}

TYPED_TEST(GetHoursWorkedTest, RowAtMidnightBelongsToItsDay)
{
    // The first second of a day is inside its range. The ten hours also show the method at work:
    // 8/2 by the day, but all regular by the week, which is far below 40.
    const Rows rows = One("HoursWorked", "2024-03-11 00:00:00", "10");
    EXPECT_EQ(Hrs(this->Period(rows, OvertimeDaily)), "8.00/2.00/0.00");
    EXPECT_EQ(Hrs(this->Day(rows, OvertimeDaily, "2024-03-11 00:00:00")), "8.00/2.00/0.00");
    EXPECT_EQ(Hrs(this->Day(rows, OvertimeWeekly, "2024-03-11 00:00:00")), "10.00/0.00/0");
    EXPECT_EQ(Hrs(this->Day(rows, OvertimeNone, "2024-03-11 00:00:00")), "10.00/0/0");
}

// Every second of a date is in its day, 23:59:59 too, mid-period and on the end day alike: the
// period call pays what the day calls of the export pay, and nothing the rows hold is left out.
TYPED_TEST(GetHoursWorkedTest, WorkRowAtADaysLastSecondCountsInThatDay)
{
    // The last row has the same second as the end of the period, so it is lost if the upper limit
    // leaves its own second out. In all 8 + 10 + 10 = 28 hours; by the day that is 24 regular and
    // 4 overtime.
    const Rows rows = Worked("- 8 - - - - -") + One("HoursWorked", "2024-03-12 23:59:59", "10")
        + One("HoursWorked", "2024-03-16 23:59:59", "10");
    struct MethodCase {
        int Method;
        const char* Period;
        const char* Tuesday;
    };
    for (const MethodCase& c : {MethodCase{OvertimeWeekly, "28.00/0.00/0", "10.00/0.00/0"},
                                MethodCase{OvertimeDaily, "24.00/4.00/0.00", "8.00/2.00/0.00"},
                                MethodCase{OvertimeNone, "28.00/0/0", "10.00/0/0"}}) {
        SCOPED_TRACE(c.Method);
        const HoursResult period = this->Period(rows, c.Method);
        EXPECT_EQ(Hrs(period), c.Period);
        EXPECT_EQ(Text(period.HrsThisWk), "28.00");
        // The sum over the week would stay the same if this row slipped into Wednesday, so Tuesday
        // is checked on its own.
        EXPECT_EQ(Hrs(this->Day(rows, c.Method, "2024-03-12 00:00:00")), c.Tuesday);
        const HoursResult sum = this->SumOfDays(rows, c.Method);
        EXPECT_EQ(sum.Regular, period.Regular);
        EXPECT_EQ(sum.Overtime, period.Overtime);
        EXPECT_EQ(sum.TotalWages, period.TotalWages);
    }
}

// A day an earlier pay period closed can still get open work rows: an afternoon punched after the
// close, a forgotten session typed in later, the night shift of a period's last day. Their hours are
// paid as the day's and the week's later hours: the rules applied to the whole week, less what they
// give the posted rows, which were paid then. The day calls of the export add up to the period call.
TYPED_TEST(GetHoursWorkedTest, OpenRowsOfADayWithAPostedRowArePaidAsItsLaterHours)
{
    struct LaterCase {
        const char* Name;
        Rows TimeClock;
        const char* Daily;
        const char* Weekly;
    };
    // Posted 11 and open 3 make a day of 14, which is 8/4/2; the posted part was 8/3/0, so 0/1/2
    // is left. The forgotten Sunday needs care: it makes the posted Saturday the seventh day, and
    // a plain difference would give -4 regular and 6 overtime. The case expects the two open hours
    // as regular and the paid Saturday left alone. In the last case 44 hours give 40/4 and the
    // posted 42 gave 40/2, which leaves 0/2.
    const std::vector<LaterCase> cases = {
        {"a 4-hour morning posted, a 4-hour afternoon open",
         One("HoursWorked", "2024-03-16 08:00:00", "4", true) + One("HoursWorked", "2024-03-16 13:00:00", "4"), "4.00/0.00/0.00",
         "4.00/0.00/0"},
        {"an 8-hour morning posted: the afternoon is overtime",
         One("HoursWorked", "2024-03-16 06:00:00", "8", true) + One("HoursWorked", "2024-03-16 15:00:00", "4"), "0.00/4.00/0.00",
         "4.00/0.00/0"},
        {"past 12 hours of the day it is double time",
         One("HoursWorked", "2024-03-13 06:00:00", "11", true) + One("HoursWorked", "2024-03-13 18:00:00", "3"), "0.00/1.00/2.00",
         "3.00/0.00/0"},
        {"a forgotten afternoon in a closed week of 40 hours", PostedWork("- 8 8 8 8 8 -") + One("HoursWorked", "2024-03-13 14:00:00", "2"),
         "0.00/2.00/0.00", "0.00/2.00/0"},
        {"a forgotten day makes the posted Saturday the seventh", PostedWork("- 6 6 6 6 6 6") + Worked("2 - - - - - -"),
         "2.00/0.00/0.00", "2.00/0.00/0"},
        {"a week's days added after its Saturday was closed: the paid Saturday holds its place in the 40",
         PostedWork("- - - - - - 8") + Worked("- 8 8 8 8 8 -"), "32.00/8.00/0.00", "32.00/8.00/0"},
        {"a forgotten morning on a day closed short, before a paid Saturday: overtime on its own day",
         PostedWork("- 8 6 8 8 8 4") + One("HoursWorked", "2024-03-12 06:00:00", "2"), "0.00/2.00/0.00", "0.00/2.00/0"},
    };
    for (const LaterCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const HoursResult daily = this->Period(c.TimeClock, OvertimeDaily);
        EXPECT_EQ(Hrs(daily), c.Daily);
        EXPECT_EQ(Hrs(this->Period(c.TimeClock, OvertimeWeekly)), c.Weekly);
        const HoursResult sum = this->SumOfDays(c.TimeClock, OvertimeDaily);
        EXPECT_EQ(sum.Regular, daily.Regular);
        EXPECT_EQ(sum.Overtime, daily.Overtime);
        EXPECT_EQ(sum.DoubleTime, daily.DoubleTime);
        // Every day's figure is whole on its own: none below zero, so an export that writes only
        // the lines above zero pays what the period pays.
        for (int d = 10; d <= 16; ++d) {
            const QByteArray day = QStringLiteral("2024-03-%1 00:00:00").arg(d).toLatin1();
            const HoursResult one = this->Day(c.TimeClock, OvertimeDaily, day.constData());
            EXPECT_GE(one.Regular, Currency());
            EXPECT_GE(one.Overtime, Currency());
            EXPECT_GE(one.DoubleTime, Currency());
        }
        const HoursResult weekly = this->Period(c.TimeClock, OvertimeWeekly);
        const HoursResult weeklySum = this->SumOfDays(c.TimeClock, OvertimeWeekly);
        EXPECT_EQ(weeklySum.Regular, weekly.Regular);
        EXPECT_EQ(weeklySum.Overtime, weekly.Overtime);
    }
}

// The status line's week line comes from the same period call: after the morning was closed, the
// afternoon shows as the hours it is paid.
TYPED_TEST(GetHoursWorkedTest, WeekLineShowsTheOpenAfternoonOfAClosedMorning)
{
    const Rows rows = One("HoursWorked", "2024-03-16 06:00:00", "8", true) + One("HoursWorked", "2024-03-16 15:00:00", "4");
    const HoursResult r = this->Run({"10", rows}, "2024-03-16 19:30:00", false, OvertimeDaily);
    // The week line has posted and open hours together, 8 + 4 = 12, while the figures after it
    // hold the open ones only. The four hours follow a full 8-hour morning, so they are paid at 15
    // and give $60.00.
    EXPECT_EQ(Text(StatusLineFor(OvertimeDaily, r).Text),
              "HrsThisWk:12.00  RgHrs:0.00  OtHrs:4.00  DblOtHrs:0.00  VacHrs:0.00  SickHrs:0.00  HolidayHrs:0.00 As of -->");
    EXPECT_EQ(Text(r.TotalWagesText), "$60.00");
}

TYPED_TEST(GetHoursWorkedTest, SessionTypesIgnoreLetterCase)
{
    // A type that was not recognised would leave its figure at zero, so the 8.00 and 4.00 show
    // that both spellings were matched.
    const Rows rows = One("hoursworked", "2024-03-11 08:00:00", "8") + One("VACATIONHRS", "2024-03-12 08:00:00", "4");
    const HoursResult r = this->Period(rows, OvertimeWeekly);
    EXPECT_EQ(Hrs(r), "8.00/0.00/0");
    EXPECT_EQ(Text(r.VacHrs), "4.00");
}

TEST(GetHoursWorked, FailedReadReportsFailure)
{
    const Scenario s {"10", Worked("- 9 9 9 9 9 -")};
    using Fail = MemoryHoursSource::Fail;
    // Each of the three reads fails in turn while the others work, so a failure that is passed
    // over at any one of them shows up.
    for (const Fail fail : {Fail::Wage, Fail::EarliestOpen, Fail::Rows}) {
        SCOPED_TRACE(static_cast<int>(fail));
        MemoryHoursSource source(s, fail);
        EXPECT_FALSE(GetHoursWorked(source, 1, At("2024-03-16 23:59:59"), false, OvertimeWeekly).Ok);
    }
    MemoryHoursSource source(s);
    // This source has no fault set, so the failure can come only from the invalid end date.
    EXPECT_FALSE(GetHoursWorked(source, 1, QDateTime(), false, OvertimeWeekly).Ok);
}

TEST(GetHoursWorked, DatabaseWithoutTimeClockTableReportsFailure)
{
    TempProgramFolder folder;
    ado::Connection cn;
    // Must stop the test when it fails: with a database that never opened, the expected failure
    // below would say nothing about the dropped table.
    ASSERT_TRUE(cn.Open(folder.DatabaseWithSql(QStringLiteral("DROP TABLE TimeClock;"))));
    DatabaseHoursSource source(cn);
    HoursResult previous;
    previous.TotalWagesText = QStringLiteral("$12.00");
    const HoursResult r = GetHoursWorked(source, 1, At("2024-03-16 23:59:59"), true, OvertimeDaily, previous);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(Text(r.RgHrs), "0");
}

}

namespace {

struct ZoneDay {
    const char* Zone;
    QDate Day;
    const char* First; // the day's first moment on that zone's clock
};

class DayBoundsZoneTest : public testing::TestWithParam<ZoneDay> {};

// Santiago and Havana move their clocks from 00:00 to 01:00 on these Sundays: the day begins at
// 01:00:00. New York changes at 02:00 and keeps its midnight.
TEST_P(DayBoundsZoneTest, DayBeginsAtItsFirstMomentThatExists)
{
    // Must be made before the first date calculation and stay in scope for the whole test, because
    // the results depend on the local zone.
    const LocalTimeZone zone(GetParam().Zone);
    const QDate day = GetParam().Day;
    const DayBounds bounds = DayBoundsOf(day);
    EXPECT_EQ(Text(StoredText(bounds.First)), GetParam().First);
    // Start and Last keep the plain clock texts of the date even when midnight does not exist;
    // only First moves. For Santiago that is 00:00:00 against 01:00:00, so the two cannot be used
    // for each other.
    EXPECT_EQ(Text(StoredText(bounds.Start)), Text(day.toString(Qt::ISODate) + QStringLiteral(" 00:00:00")));
    EXPECT_EQ(Text(StoredText(bounds.Last)), Text(day.toString(Qt::ISODate) + QStringLiteral(" 23:59:59")));
    EXPECT_TRUE(DayStart(day).isValid());
    EXPECT_EQ(ToClockSeconds(DayStart(day)), bounds.First);
    // The day before has an ordinary midnight, so the shift must not spread to it.
    EXPECT_EQ(Text(StoredText(DayBoundsOf(day.addDays(-1)).First)), Text(day.addDays(-1).toString(Qt::ISODate) + QStringLiteral(" 00:00:00")));
}

// New York is listed twice: once on a day without any change, and once on its own change day, when
// the clock moves after midnight and the day must still begin at 00:00:00.
INSTANTIATE_TEST_SUITE_P(
    Zones, DayBoundsZoneTest,
    testing::Values(ZoneDay{"America/Santiago", QDate(2024, 9, 8), "2024-09-08 01:00:00"},
                    ZoneDay{"America/Havana", QDate(2024, 3, 10), "2024-03-10 01:00:00"},
                    ZoneDay{"America/New_York", QDate(2024, 9, 8), "2024-09-08 00:00:00"},
                    ZoneDay{"America/New_York", QDate(2024, 3, 10), "2024-03-10 00:00:00"}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores here, so the part up to the slash
        // is cut off. The index keeps the names unique, as with New_York_2 and New_York_3.
        return QString::fromLatin1(info.param.Zone).section(QLatin1Char('/'), 1).toStdString() + "_" + std::to_string(info.index);
    });

// A week whose Sunday skips midnight is computed, and its span starts at that Sunday's first moment.
TEST(GetHoursWorkedZone, WeekWhoseSundaySkipsMidnightIsComputed)
{
    for (const ZoneDay& z : {ZoneDay{"America/Santiago", QDate(2024, 9, 8), "2024-09-08 01:00:00"},
                             ZoneDay{"America/Havana", QDate(2024, 3, 10), "2024-03-10 01:00:00"},
                             ZoneDay{"America/New_York", QDate(2024, 9, 8), "2024-09-08 00:00:00"}}) {
        SCOPED_TRACE(z.Zone);
        const LocalTimeZone zone(z.Zone);
        // The rows fall on Monday to Friday, so the span has to be taken back to a Sunday that has
        // no row itself, and that is the day whose midnight may be missing.
        MemoryHoursSource source({"10", Worked("- 9 9 9 9 9 -", z.Day)});
        const HoursResult period = GetHoursWorked(source, 1, DayEnd(z.Day.addDays(6)), false, OvertimeWeekly);
        ASSERT_TRUE(period.Ok);
        EXPECT_EQ(Hrs(period), "40.00/5.00/0");
        EXPECT_TRUE(period.SpanStart.isValid());
        EXPECT_EQ(Text(ado::IsoDateTime(period.SpanStart)), z.First);
        const HoursResult sunday = GetHoursWorked(source, 1, DayStart(z.Day), true, OvertimeWeekly);
        ASSERT_TRUE(sunday.Ok);
        EXPECT_EQ(Hrs(sunday), "0.00/0.00/0");
        // A caller that names the day by its midnight, which the clock skips, gets the same day.
        const HoursResult monday = GetHoursWorked(source, 1, QDateTime(z.Day.addDays(1), QTime(0, 0)), true, OvertimeWeekly);
        const HoursResult byMidnight = GetHoursWorked(source, 1, QDateTime(z.Day, QTime(0, 0)), true, OvertimeWeekly);
        ASSERT_TRUE(byMidnight.Ok);
        EXPECT_EQ(Hrs(byMidnight), Hrs(sunday));
        // Sunday has no hours and Monday has nine, so a call by midnight that slid on to Monday
        // would not match the zeros of Sunday.
        EXPECT_EQ(Hrs(monday), "9.00/0.00/0");
    }
}

}
