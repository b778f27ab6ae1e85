/*
 * Runs leave bookings and removals against a test database and checks both places they touch: the
 * TimeClock row and the employee's balance. The fixture stores two employees with known balances;
 * tests book through Book or BookLeave, then compare the rows from Card, the figure from Balance
 * and the returned LeaveChange. Two parameterised suites cover the row written for each kind and
 * the days on which clocks change. The other tests cover removal, refusals, rollback after a
 * failed statement, the span of LeaveDays and the vacation list. The order of bookings within a
 * test matters, since expected rows and names follow it.
 */
#include "ClockDbTest.h"

#include "support/LocalTimeZone.h"
#include "timeclock/employees/LeaveBooking.h"

#include <ostream>

namespace {

class LeaveBookingTest : public ClockDbTest {
protected:
    LeaveBookingTest()
    {
        // Mary has a middle initial and Al has none, so the vacation list shows both forms of a
        // name: MaryJ.Smith and AlAdams.
        mary = AddEmployee(QStringLiteral("Smith"), QStringLiteral("Mary"), 12.5, QVariant(), QStringLiteral("J"));
        al = AddEmployee(QStringLiteral("Adams"), QStringLiteral("Al"));
        // Has no WHERE clause and so must follow both inserts. Al starts with the same figures as
        // Mary, which lets a test see whether her booking touched his balance.
        Sql(QStringLiteral("UPDATE Employees SET VacationHrsAvailable = 40, SickHrsAvailable = 12.5"));
    }

    QString Id(qint64 id) const { return QString::number(id); }

    double Balance(const QString& column, qint64 id)
    {
        return Rows(QStringLiteral("SELECT %1 FROM Employees WHERE EmployeeId = ?").arg(column), {id}).value(0).toDouble();
    }

    // An id of 0 stands for mary, because a default argument cannot name a member. Vacation, sick
    // and holiday take their length from hrsPerDay and a break takes it from breakHrs, so both are
    // passed whatever the kind.
    LeaveChange Book(const QString& kind, const QDate& day, double hrsPerDay = 8, double breakHrs = 1, qint64 id = 0)
    {
        return BookLeave(*p.VmAdoCn, Id(id ? id : mary), kind, day, Currency::FromDouble(hrsPerDay),
                         Currency::FromDouble(breakHrs));
    }

    qint64 mary = 0;
    qint64 al = 0;
    const QDate day{2026, 3, 10};
};

struct EntryCase {
    // Held by reference: a case must name a string that outlives the test run, as a temporary
    // would be gone before the test reads it.
    const QString& kind;
    double hrsPerDay;
    double breakHrs;
    const char* row;      // TimeIn|TimeOut|Hours|SessionType
    double vacationAfter;
    double sickAfter;
};

class LeaveEntryTest : public LeaveBookingTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(LeaveEntryTest, ABookingWritesTheKindsRowAndMovesOnlyItsBalanceInTheSameStep)
{
    const EntryCase& c = GetParam();
    const LeaveChange change = Book(c.kind, day, c.hrsPerDay, c.breakHrs);
    ASSERT_EQ(change.Outcome, LeaveOutcome::Done);
    EXPECT_EQ(Card(mary), QStringList{QString::fromLatin1(c.row)});
    EXPECT_DOUBLE_EQ(Balance(QStringLiteral("VacationHrsAvailable"), mary), c.vacationAfter);
    EXPECT_DOUBLE_EQ(Balance(QStringLiteral("SickHrsAvailable"), mary), c.sickAfter);
    // Holiday and break hours have no balance column. For them the returned Balance must be unset,
    // not zero, so a caller can tell "no balance" from "none left".
    if (const QString column = BalanceColumn(c.kind); !column.isEmpty()) {
        ASSERT_TRUE(change.Balance);
        EXPECT_DOUBLE_EQ(change.Balance->ToDouble(), Balance(column, mary));
    } else {
        EXPECT_FALSE(change.Balance);
    }
    EXPECT_DOUBLE_EQ(Balance(QStringLiteral("VacationHrsAvailable"), al), 40);
}

// Leave runs from the day's first second to midnight plus the hours: 7.5 hours ends at 07:30:00,
// 24 at the next day's 00:00:00. A break is turned round: 1.25 hours puts 01:15:00 in TimeIn,
// 00:00:01 in TimeOut and -1.25 in Hours. The balance moves by the unrounded hours: 0.0125 hours
// is 45 seconds and reads 0.01, yet sick goes from 12.5 to 12.4875.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LeaveEntryTest,
    ::testing::Values(
        EntryCase{VacationKind, 8, 1, "2026-03-10 00:00:01|2026-03-10 08:00:00|8.00|VacationHrs", 32, 12.5},
        EntryCase{SickKind, 7.5, 1, "2026-03-10 00:00:01|2026-03-10 07:30:00|7.50|SickHours", 40, 5},
        EntryCase{HolidayKind, 24, 1, "2026-03-10 00:00:01|2026-03-11 00:00:00|24.00|HolidayHours", 40, 12.5},
        EntryCase{BreakKind, 8, 1.25, "2026-03-10 01:15:00|2026-03-10 00:00:01|-1.25|Lunch/Break", 40, 12.5},
        // Midnight plus the hours is rounded to a whole second: 0.0001 hours is 0.36 seconds.
        EntryCase{VacationKind, 0.0001, 1, "2026-03-10 00:00:01|2026-03-10 00:00:00|0.00|VacationHrs", 39.9999, 12.5},
        EntryCase{SickKind, 0.0125, 1, "2026-03-10 00:00:01|2026-03-10 00:00:45|0.01|SickHours", 40, 12.4875}));

struct ZoneDayCase {
    const char* label;
    const char* zone;
    QDate day;
};

// GoogleTest finds this through the type's namespace and prints the label for a failed case
// instead of the struct's bytes.
std::ostream& operator<<(std::ostream& os, const ZoneDayCase& c) { return os << c.label; }

class LeaveZoneTest : public LeaveBookingTest, public ::testing::WithParamInterface<ZoneDayCase> {};

// Leave is hours on a day whatever the clocks do: the day's clock text plus the hours, found and
// removed again by its day, with its balance back where it was.
TEST_P(LeaveZoneTest, LeaveOnAClockChangeDayIsTheDaysClockTextPlusItsHours)
{
    const ZoneDayCase& c = GetParam();
    // Stands before the first booking and lives to the end of the test, so that booking, lookup
    // and removal all run under the case's zone.
    LocalTimeZone zone(c.zone);
    const QString d = c.day.toString(QStringLiteral("yyyy-MM-dd"));
    const QString next = c.day.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    ASSERT_EQ(Book(VacationKind, c.day, 8).Outcome, LeaveOutcome::Done);
    // Twenty-four hours against 12.5 available is still Done: a booking is not refused for lack of
    // balance. Sick stands at -11.5 until the removal below brings it back to 12.5.
    ASSERT_EQ(Book(SickKind, c.day, 24).Outcome, LeaveOutcome::Done);
    // 7.3333 hours is 26399.88 seconds, which rounds to 26400 and gives the 07:20:00 expected
    // below.
    ASSERT_EQ(Book(HolidayKind, c.day, 7.3333).Outcome, LeaveOutcome::Done);
    ASSERT_EQ(Book(BreakKind, c.day, 8, 1.5).Outcome, LeaveOutcome::Done);
    EXPECT_EQ(Card(mary), QStringList({d + QStringLiteral(" 00:00:01|") + d + QStringLiteral(" 08:00:00|8.00|VacationHrs"),
                                       d + QStringLiteral(" 00:00:01|") + next + QStringLiteral(" 00:00:00|24.00|SickHours"),
                                       d + QStringLiteral(" 00:00:01|") + d + QStringLiteral(" 07:20:00|7.33|HolidayHours"),
                                       d + QStringLiteral(" 01:30:00|") + d + QStringLiteral(" 00:00:01|-1.50|Lunch/Break")}));
    // The span is wider than the day on both sides, so a row wrongly placed on a neighbouring day
    // would show. The sick row ends at the next day's midnight and must still count for this day
    // only.
    for (const QString& kind : {VacationKind, SickKind, HolidayKind, BreakKind})
        EXPECT_EQ(LeaveDays(*p.VmAdoCn, kind, mary, c.day.addDays(-1), c.day.addDays(2)), QList<QDate>{c.day}) << kind.toStdString();
    EXPECT_EQ(VacationCountOn(*p.VmAdoCn, c.day), 1);

    for (const QString& kind : {VacationKind, SickKind, HolidayKind, BreakKind})
        EXPECT_EQ(RemoveLeave(*p.VmAdoCn, Id(mary), kind, c.day).Outcome, LeaveOutcome::Done);
    EXPECT_TRUE(Card(mary).isEmpty());
    EXPECT_DOUBLE_EQ(Balance(QStringLiteral("VacationHrsAvailable"), mary), 40);
    EXPECT_DOUBLE_EQ(Balance(QStringLiteral("SickHrsAvailable"), mary), 12.5);
}

// Where midnight is skipped, 00:00:01 does not exist on the local clock, yet the row must hold it.
// Where the change falls later in the night, counting elapsed time would go wrong: eight hours
// after midnight reads 09:00 in Berlin's spring case and 07:00 in its autumn case, while the row
// must say 08:00:00.
INSTANTIATE_TEST_SUITE_P(
    Zones, LeaveZoneTest,
    ::testing::Values(ZoneDayCase{"SantiagoMidnightSkipped", "America/Santiago", QDate(2022, 9, 11)},
                      ZoneDayCase{"SantiagoMidnightRepeated", "America/Santiago", QDate(2022, 4, 2)},
                      ZoneDayCase{"HavanaMidnightSkipped", "America/Havana", QDate(2022, 3, 13)},
                      ZoneDayCase{"HavanaHourRepeated", "America/Havana", QDate(2022, 11, 6)},
                      ZoneDayCase{"SaoPaulo2018MidnightSkipped", "America/Sao_Paulo", QDate(2018, 11, 4)},
                      ZoneDayCase{"SaoPaulo2018MidnightRepeated", "America/Sao_Paulo", QDate(2018, 2, 17)},
                      ZoneDayCase{"BerlinSpring", "Europe/Berlin", QDate(2021, 3, 28)},
                      ZoneDayCase{"BerlinAutumn", "Europe/Berlin", QDate(2021, 10, 31)},
                      ZoneDayCase{"NewYorkSpring", "America/New_York", QDate(2021, 3, 14)},
                      ZoneDayCase{"NewYorkAutumn", "America/New_York", QDate(2021, 11, 7)}),
    [](const auto& info) { return std::string(info.param.label); });

// Mary's vacation goes 40 - 8 - 4 - 8 = 20. Removing the first day gives back 8 + 4, which makes
// 32. Her next day, her sick hours on the same day and Al's vacation must all survive, so the
// removal has to match employee, kind and day together.
TEST_F(LeaveBookingTest, ARemovalDeletesEveryEntryOfTheDayAndGivesBackAllTheirHours)
{
    ASSERT_EQ(Book(VacationKind, day, 8).Outcome, LeaveOutcome::Done);
    ASSERT_EQ(Book(VacationKind, day, 4).Outcome, LeaveOutcome::Done);
    ASSERT_EQ(Book(VacationKind, day.addDays(1), 8).Outcome, LeaveOutcome::Done);
    ASSERT_EQ(Book(VacationKind, day, 8, 1, al).Outcome, LeaveOutcome::Done);
    ASSERT_EQ(Book(SickKind, day, 2).Outcome, LeaveOutcome::Done);
    EXPECT_DOUBLE_EQ(Balance(QStringLiteral("VacationHrsAvailable"), mary), 20);

    const LeaveChange change = RemoveLeave(*p.VmAdoCn, Id(mary), VacationKind, day);
    ASSERT_EQ(change.Outcome, LeaveOutcome::Done);
    ASSERT_TRUE(change.Balance);
    EXPECT_DOUBLE_EQ(change.Balance->ToDouble(), 32);
    EXPECT_DOUBLE_EQ(Balance(QStringLiteral("VacationHrsAvailable"), mary), 32);
    EXPECT_EQ(Card(mary), QStringList({QStringLiteral("2026-03-11 00:00:01|2026-03-11 08:00:00|8.00|VacationHrs"),
                                       QStringLiteral("2026-03-10 00:00:01|2026-03-10 02:00:00|2.00|SickHours")}));
    EXPECT_EQ(Card(al).size(), 1);
}

// A break of 25 hours has its TimeIn at 01:00:00 on the next day; only its TimeOut, 00:00:01, lies
// on the day booked. A removal that searched breaks by TimeIn's date would miss it.
TEST_F(LeaveBookingTest, EntriesOfAFullDayAndBreaksAreFoundByTheDaysFirstSecond)
{
    ASSERT_EQ(Book(HolidayKind, day, 24).Outcome, LeaveOutcome::Done);
    ASSERT_EQ(Book(BreakKind, day, 8, 25).Outcome, LeaveOutcome::Done);
    EXPECT_EQ(RemoveLeave(*p.VmAdoCn, Id(mary), HolidayKind, day).Outcome, LeaveOutcome::Done);
    EXPECT_EQ(RemoveLeave(*p.VmAdoCn, Id(mary), BreakKind, day).Outcome, LeaveOutcome::Done);
    EXPECT_TRUE(Card(mary).isEmpty());
    EXPECT_DOUBLE_EQ(Balance(QStringLiteral("VacationHrsAvailable"), mary), 40);
}

// Done means that the removal ran, not that it found a row. The balance still comes back, unmoved.
TEST_F(LeaveBookingTest, ARemovalThatFindsNothingChangesNothing)
{
    const LeaveChange change = RemoveLeave(*p.VmAdoCn, Id(mary), SickKind, day);
    ASSERT_EQ(change.Outcome, LeaveOutcome::Done);
    EXPECT_DOUBLE_EQ(change.Balance->ToDouble(), 12.5);
    EXPECT_DOUBLE_EQ(Balance(QStringLiteral("SickHrsAvailable"), mary), 12.5);
}

// The refusal rests on breakHrs alone; the 8 passed as hrsPerDay does not rescue the booking.
TEST_F(LeaveBookingTest, ABreakOfNoHoursIsRefusedAndNothingIsWritten)
{
    for (double hours : {0.0, -1.0}) {
        EXPECT_EQ(Book(BreakKind, day, 8, hours).Outcome, LeaveOutcome::NoBreakHours) << hours;
        EXPECT_FALSE(LeaveRefusalText(LeaveOutcome::NoBreakHours).isEmpty());
    }
    EXPECT_TRUE(Card(mary).isEmpty());
}

// An empty id and an id with no row in Employees are told apart, as NoEmployee and EmployeeGone,
// and each has its own text for the user.
TEST_F(LeaveBookingTest, WithoutAStoredEmployeeNothingIsBookedOrRemoved)
{
    EXPECT_EQ(BookLeave(*p.VmAdoCn, QString(), VacationKind, day, Currency::FromWhole(8), {}).Outcome,
              LeaveOutcome::NoEmployee);
    EXPECT_EQ(RemoveLeave(*p.VmAdoCn, QString(), VacationKind, day).Outcome, LeaveOutcome::NoEmployee);
    EXPECT_EQ(BookLeave(*p.VmAdoCn, QStringLiteral("999"), VacationKind, day, Currency::FromWhole(8), {}).Outcome,
              LeaveOutcome::EmployeeGone);
    EXPECT_EQ(RemoveLeave(*p.VmAdoCn, QStringLiteral("999"), VacationKind, day).Outcome, LeaveOutcome::EmployeeGone);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM TimeClock")), QStringList{QStringLiteral("0")});
    EXPECT_NE(LeaveRefusalText(LeaveOutcome::NoEmployee), LeaveRefusalText(LeaveOutcome::EmployeeGone));
}

TEST_F(LeaveBookingTest, AFailureInsideTheBookingLeavesRowAndBalanceAsTheyWere)
{
    // Makes the balance update fail while the TimeClock insert can still succeed. Unless both
    // share one transaction, a row would stay behind without its hours taken off.
    Sql(QStringLiteral("CREATE TRIGGER HoldBalance BEFORE UPDATE OF VacationHrsAvailable ON Employees "
                       "BEGIN SELECT RAISE(ABORT, 'held'); END"));
    const LeaveChange change = Book(VacationKind, day);
    EXPECT_EQ(change.Outcome, LeaveOutcome::Failed);
    EXPECT_TRUE(change.Error.IsSet());
    EXPECT_TRUE(Card(mary).isEmpty());
    EXPECT_DOUBLE_EQ(Balance(QStringLiteral("VacationHrsAvailable"), mary), 40);
    // The fixture's other calls use this same connection, so a failed booking must not leave its
    // transaction open on it.
    EXPECT_FALSE(p.VmAdoCn->InTransaction());
}

TEST_F(LeaveBookingTest, AFailureInsideTheRemovalLeavesRowsAndBalanceAsTheyWere)
{
    ASSERT_EQ(Book(SickKind, day).Outcome, LeaveOutcome::Done);
    // Created only after the booking, which itself updates SickHrsAvailable and would be stopped
    // by the trigger. The 4.5 expected below is 12.5 less the booked 8.
    Sql(QStringLiteral("CREATE TRIGGER HoldBalance BEFORE UPDATE OF SickHrsAvailable ON Employees "
                       "BEGIN SELECT RAISE(ABORT, 'held'); END"));
    EXPECT_EQ(RemoveLeave(*p.VmAdoCn, Id(mary), SickKind, day).Outcome, LeaveOutcome::Failed);
    EXPECT_EQ(Card(mary).size(), 1);
    EXPECT_DOUBLE_EQ(Balance(QStringLiteral("SickHrsAvailable"), mary), 4.5);
    EXPECT_FALSE(p.VmAdoCn->InTransaction());
}

// The span includes its start and excludes its end: leave on 2027-03-01 is left out. The sick
// entry of 2027-02-28 runs 24 hours to that very midnight and still counts, under the day it was
// booked on.
TEST_F(LeaveBookingTest, TheSpanMarksItsFirstDayButNotTheDayItEndsOn)
{
    const QDate start(2026, 3, 1);
    const QDate end(2027, 3, 1);
    for (const QDate& d : {start, QDate(2026, 7, 4), end})
        ASSERT_EQ(Book(VacationKind, d).Outcome, LeaveOutcome::Done);
    ASSERT_EQ(Book(VacationKind, QDate(2026, 8, 1), 8, 1, al).Outcome, LeaveOutcome::Done);
    ASSERT_EQ(Book(SickKind, QDate(2027, 2, 28), 24).Outcome, LeaveOutcome::Done);
    ASSERT_EQ(Book(BreakKind, QDate(2026, 5, 5), 8, 1.5).Outcome, LeaveOutcome::Done);

    EXPECT_EQ(LeaveDays(*p.VmAdoCn, VacationKind, mary, start, end), QList<QDate>({start, QDate(2026, 7, 4)}));
    // Without an employee id the search takes in everyone, which adds Al's 2026-08-01.
    EXPECT_EQ(LeaveDays(*p.VmAdoCn, VacationKind, std::nullopt, start, end),
              QList<QDate>({start, QDate(2026, 7, 4), QDate(2026, 8, 1)}));
    EXPECT_EQ(LeaveDays(*p.VmAdoCn, SickKind, mary, start, end), QList<QDate>{QDate(2027, 2, 28)});
    EXPECT_EQ(LeaveDays(*p.VmAdoCn, BreakKind, mary, start, end), QList<QDate>{QDate(2026, 5, 5)});
    EXPECT_EQ(LeaveDays(*p.VmAdoCn, HolidayKind, mary, start, end), QList<QDate>{});
}

// Al booked first and so is named first, and his sick entry adds no second line. A day without
// vacation gives an empty text, not a heading with a count of zero.
TEST_F(LeaveBookingTest, TheVacationListNamesEveryoneAwayInBookingOrder)
{
    EXPECT_EQ(EmpsOnVacationText(*p.VmAdoCn, day), QString());
    ASSERT_EQ(Book(VacationKind, day, 8, 1, al).Outcome, LeaveOutcome::Done);
    ASSERT_EQ(Book(VacationKind, day).Outcome, LeaveOutcome::Done);
    ASSERT_EQ(Book(SickKind, day, 8, 1, al).Outcome, LeaveOutcome::Done);
    EXPECT_EQ(EmpsOnVacationText(*p.VmAdoCn, day), QStringLiteral("(2)EmployessOnVacation AlAdams\r\nMaryJ.Smith"));
    EXPECT_EQ(VacationCountOn(*p.VmAdoCn, day), 2);
    EXPECT_EQ(VacationCountOn(*p.VmAdoCn, day.addDays(1)), 0);
}

TEST_F(LeaveBookingTest, AnEntryWhoseEmployeeIsGoneKeepsItsLineInTheList)
{
    // Written straight to the table, because BookLeave answers EmployeeGone for 999. The entry
    // counts towards the 2 and leaves an empty line where its name would stand.
    Sql(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
                       "VALUES (999, 'VacationHrs', '2026-03-10 00:00:01', '2026-03-10 08:00:00', 8, 0)"));
    ASSERT_EQ(Book(VacationKind, day, 8, 1, al).Outcome, LeaveOutcome::Done);
    EXPECT_EQ(EmpsOnVacationText(*p.VmAdoCn, day), QStringLiteral("(2)EmployessOnVacation \r\nAlAdams"));
}

} // namespace
