#include "ClockDbTest.h"

#include "timeclock/payroll/ClosedPeriods.h"

#include "platform/ado/Connection.h"
#include "timeclock/payroll/CloseRecord.h"

#include <ostream>
#include <tuple>

namespace {

class ClosedPeriodsTest : public ClockDbTest {
protected:
    void Row(const QVariant& PpEnds, int posted)
    {
        Sql(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Posted, PpEnds) VALUES (?, 'HoursWorked', '2026-01-05 08:00:00', ?, ?)"),
            {ann, posted, PpEnds});
    }

    static QStringList Names(const ListRows& rows)
    {
        QStringList names;
        for (const ListRow& r : rows)
            names << r[ListColEmployeeId] + QLatin1Char('|') + r[ListColName];
        return names;
    }

    qint64 ann = AddEmployee(QStringLiteral("Archer"), QStringLiteral("Ann"));
};

TEST_F(ClosedPeriodsTest, EmptyTableGivesNoRowsAtAll)
{
    const auto rows = ClosedPayPeriodRows(*p.VmAdoCn);
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->empty());
}

TEST_F(ClosedPeriodsTest, OpenRowsOnlyGiveCancelAndABlankRow)
{
    Row(QString(), 0);
    Row(QString(), 0);
    const auto rows = ClosedPayPeriodRows(*p.VmAdoCn);
    ASSERT_TRUE(rows);
    EXPECT_EQ(Names(*rows), (QStringList{QStringLiteral("0|Cancel"), QStringLiteral("|")}));
}

TEST_F(ClosedPeriodsTest, PeriodsComeNewestFirstEachOnceWhateverTheirTextForm)
{
    Row(QStringLiteral("2025-12-27 23:59:59"), -1);
    Row(QStringLiteral("2026-01-10 23:59:59"), -1);
    Row(QStringLiteral("1/10/2026 11:59:59 PM"), -1);
    Row(QStringLiteral("2025-02-01 23:59:59"), -1);
    Row(QVariant(), 0);
    Row(QStringLiteral("not a date"), -1);
    const auto rows = ClosedPayPeriodRows(*p.VmAdoCn);
    ASSERT_TRUE(rows);
    EXPECT_EQ(Names(*rows), (QStringList{QStringLiteral("0|Cancel"), QStringLiteral("1|1/10/2026"), QStringLiteral("2|12/27/2025"),
                                         QStringLiteral("3|2/1/2025"), QStringLiteral("|"), QStringLiteral("|"),
                                         QStringLiteral("|")}));
}

// The reopen of a closed period: which periods go with it, the question, and the write.
class ReopenTest : public ClockDbTest {};

TEST(ReopenQuestionTest, APeriodThatSharesNoWeekIsAskedAboutAlone)
{
    const QString q = ReopenQuestion(QDate(2026, 1, 10), {QDate(2026, 1, 10)});
    EXPECT_TRUE(q.startsWith(QStringLiteral("Do you really want to reopen the Pay Period\r\nwhich ended 1/10/2026?\r\n"))) << q.toStdString();
    EXPECT_TRUE(q.contains(QStringLiteral("replaces the one written when it was closed"))) << q.toStdString();
    EXPECT_FALSE(q.contains(QStringLiteral("together"))) << q.toStdString();
}

// The question names every period the reopen takes with it, the order to run them again in, and
// that each one's new export replaces its earlier ones.
TEST(ReopenQuestionTest, NamesEveryPeriodReopenedTogetherAndTheOrderToRunThemAgain)
{
    const QString q = ReopenQuestion(QDate(2024, 1, 10), {QDate(2024, 1, 20), QDate(2024, 1, 13), QDate(2024, 1, 10)});
    EXPECT_TRUE(q.startsWith(QStringLiteral("Do you really want to reopen the Pay Period\r\nwhich ended 1/10/2024?\r\n"))) << q.toStdString();
    EXPECT_TRUE(q.contains(QStringLiteral("The Pay Periods which ended 1/20/2024, 1/13/2024 were closed after it, and share a week with it")))
        << q.toStdString();
    EXPECT_TRUE(q.contains(QStringLiteral("all of them are reopened together: 1/20/2024, 1/13/2024, 1/10/2024."))) << q.toStdString();
    EXPECT_TRUE(q.contains(QStringLiteral("from the earliest on: 1/10/2024, then 1/13/2024, then 1/20/2024."))) << q.toStdString();
    EXPECT_TRUE(q.contains(QStringLiteral("Each one's new export replaces every export written for that period before")))
        << q.toStdString();
    const QString two = ReopenQuestion(QDate(2024, 1, 13), {QDate(2024, 1, 13), QDate(2024, 1, 10)});
    EXPECT_TRUE(two.contains(QStringLiteral("The Pay Period which ended 1/10/2024 was closed after it, and shares a week with it"))) << two.toStdString();
}

TEST_F(ReopenTest, ReopenPutsBackOnlyThatPeriodsRows)
{
    const qint64 ann = AddEmployee(QStringLiteral("Archer"), QStringLiteral("Ann"));
    // The later period holds a session of its own week only: it shares none with the first.
    for (const auto& [in, ends] : {std::pair{"2026-01-05 08:00:00", "2026-01-10 23:59:59"}, std::pair{"2026-01-06 08:00:00", "1/10/2026 11:59:59 PM"},
                                   std::pair{"2026-01-19 08:00:00", "2026-01-24 23:59:59"}})
        Sql(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Posted, PpEnds) VALUES (?, 'HoursWorked', ?, -1, ?)"),
            {ann, QString::fromLatin1(in), QString::fromLatin1(ends)});
    const auto reopened = ReopenPayPeriod(*p.VmAdoCn, QDate(2026, 1, 10), {QDate(2026, 1, 10)});
    ASSERT_TRUE(reopened.Ok);
    EXPECT_EQ(reopened.Reopened, 2);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Posted, PpEnds FROM TimeClock ORDER BY TrxId")),
              (QStringList{QStringLiteral("0|"), QStringLiteral("0|"), QStringLiteral("-1|2026-01-24 23:59:59")}));
}

// Which closed periods reopen together: a closed period holds rows by (TimeIn, PpEnds) of Ann
// unless another employee is named. Without closes in the record the periods count as closed in
// the order of their days; `closes` records closes in the order given.
struct TogetherCase {
    const char* name;
    std::vector<std::tuple<const char*, const char*, const char*>> rows; // employee ("ann"/"bob"), TimeIn, PpEnds
    QDate chosen;
    std::vector<QDate> together;
    std::vector<const char*> closes = {};
};

void PrintTo(const TogetherCase& c, std::ostream* os)
{
    *os << c.name;
}

class PeriodsReopenedTogetherTest : public ClockDbTest, public ::testing::WithParamInterface<TogetherCase> {};

TEST_P(PeriodsReopenedTogetherTest, AreThePeriodsClosedAfterItSharingAnEmployeesWeekAndNoOther)
{
    const qint64 ann = AddEmployee(QStringLiteral("Archer"), QStringLiteral("Ann"));
    const qint64 bob = AddEmployee(QStringLiteral("Baker"), QStringLiteral("Bob"));
    for (const auto& [who, in, ends] : GetParam().rows)
        Sql(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted, PpEnds) "
                           "VALUES (?, 'HoursWorked', ?, ?, 8, ?, ?)"),
            {QByteArray(who) == "bob" ? bob : ann, QString::fromLatin1(in), QString::fromLatin1(in), *ends ? -1 : 0,
             QString::fromLatin1(ends)});
    for (const char* ends : GetParam().closes)
        Sql(QStringLiteral("INSERT INTO PpCloses (PpEnds, CloseMark) VALUES (?, ?)"), {QString::fromLatin1(ends), NewCloseMark()});
    const QStringList before = Rows(QStringLiteral("SELECT TrxId, Posted, PpEnds FROM TimeClock ORDER BY TrxId"));
    const auto together = PeriodsReopenedTogether(*p.VmAdoCn, GetParam().chosen);
    ASSERT_TRUE(together);
    EXPECT_EQ(*together, GetParam().together);
    EXPECT_EQ(Rows(QStringLiteral("SELECT TrxId, Posted, PpEnds FROM TimeClock ORDER BY TrxId")), before) << "a look changes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PeriodsReopenedTogetherTest,
    ::testing::Values(
        // Wednesday's and Saturday's periods of one week, whichever is chosen.
        TogetherCase{"SharedWeekFromTheEarlier",
                     {{"ann", "2024-01-08 08:00:00", "2024-01-10 23:59:59"}, {"ann", "2024-01-11 08:00:00", "2024-01-13 23:59:59"}},
                     QDate(2024, 1, 10), {QDate(2024, 1, 13), QDate(2024, 1, 10)}},
        // The period closed last reopens alone: its rerun counts the earlier one's hours first, as it did.
        TogetherCase{"SharedWeekFromTheLaterClosedLast",
                     {{"ann", "2024-01-08 08:00:00", "2024-01-10 23:59:59"}, {"ann", "2024-01-11 08:00:00", "2024-01-13 23:59:59"}},
                     QDate(2024, 1, 13), {QDate(2024, 1, 13)}},
        // The order of the closes is the record's, whatever the days.
        TogetherCase{"RecordedOrderFromTheLaterClosedFirst",
                     {{"ann", "2024-01-08 08:00:00", "2024-01-10 23:59:59"}, {"ann", "2024-01-11 08:00:00", "2024-01-13 23:59:59"}},
                     QDate(2024, 1, 13), {QDate(2024, 1, 13), QDate(2024, 1, 10)}, {"2024-01-13 23:59:59", "2024-01-10 23:59:59"}},
        TogetherCase{"RecordedOrderFromTheEarlierClosedLast",
                     {{"ann", "2024-01-08 08:00:00", "2024-01-10 23:59:59"}, {"ann", "2024-01-11 08:00:00", "2024-01-13 23:59:59"}},
                     QDate(2024, 1, 10), {QDate(2024, 1, 10)}, {"2024-01-13 23:59:59", "2024-01-10 23:59:59"}},
        // A period recorded is closed after every one closed before the record existed.
        TogetherCase{"RecordedAfterTheUnrecorded",
                     {{"ann", "2024-01-08 08:00:00", "2024-01-10 23:59:59"}, {"ann", "2024-01-11 08:00:00", "2024-01-13 23:59:59"}},
                     QDate(2024, 1, 13), {QDate(2024, 1, 13), QDate(2024, 1, 10)}, {"2024-01-10 23:59:59"}},
        // A clock of an older version, which records nothing, closed the next period after a recorded
        // close: its Saturday shares the week, and it may have been closed after, so it reopens too.
        TogetherCase{"UnrecordedLaterDayAfterARecorded",
                     {{"ann", "2024-01-03 08:00:00", "2024-01-05 23:59:59"}, {"ann", "2024-01-06 08:00:00", "2024-01-12 23:59:59"}},
                     QDate(2024, 1, 5), {QDate(2024, 1, 12), QDate(2024, 1, 5)}, {"2024-01-05 23:59:59"}},
        // An unrecorded period ending before the recorded one was closed before it: it stays closed.
        TogetherCase{"UnrecordedEarlierDayBeforeARecorded",
                     {{"ann", "2024-01-03 08:00:00", "2024-01-05 23:59:59"}, {"ann", "2024-01-06 08:00:00", "2024-01-12 23:59:59"}},
                     QDate(2024, 1, 12), {QDate(2024, 1, 12)}, {"2024-01-12 23:59:59"}},
        // Pay weeks ending Friday: the next period's Saturday is in the week of this one's Sunday to Friday.
        TogetherCase{"FridayPeriodsSharingTheSaturday",
                     {{"ann", "2023-12-11 08:00:00", "2023-12-15 23:59:59"}, {"ann", "2023-12-16 08:00:00", "2023-12-22 23:59:59"},
                      {"ann", "2023-12-18 08:00:00", "2023-12-22 23:59:59"}},
                     QDate(2023, 12, 15), {QDate(2023, 12, 22), QDate(2023, 12, 15)}, {"2023-12-15 23:59:59", "2023-12-22 23:59:59"}},
        // A two-week period whose second week a later period shares.
        TogetherCase{"TwoWeekPeriodsSecondWeek",
                     {{"ann", "2024-01-01 08:00:00", "2024-01-10 23:59:59"},
                      {"ann", "2024-01-09 08:00:00", "2024-01-10 23:59:59"},
                      {"ann", "2024-01-12 08:00:00", "2024-01-13 23:59:59"}},
                     QDate(2024, 1, 10), {QDate(2024, 1, 13), QDate(2024, 1, 10)}},
        // A later period's session typed in earlier in the first week than this period's first.
        TogetherCase{"LaterSessionEarlierInTheFirstWeek",
                     {{"ann", "2024-01-10 08:00:00", "2024-01-13 23:59:59"},
                      {"ann", "2024-01-08 08:00:00", "2024-01-20 23:59:59"},
                      {"ann", "2024-01-16 08:00:00", "2024-01-20 23:59:59"}},
                     QDate(2024, 1, 13), {QDate(2024, 1, 20), QDate(2024, 1, 13)}},
        // An earlier period's week that this one holds a session of, typed in after the earlier closed:
        // that one was closed before, and this one's rerun counts its hours first as it did.
        TogetherCase{"EarlierPeriodsWeek",
                     {{"ann", "2024-01-08 08:00:00", "2024-01-10 23:59:59"}, {"ann", "2024-01-05 08:00:00", "2024-01-10 23:59:59"},
                      {"ann", "2024-01-02 08:00:00", "2024-01-06 23:59:59"}},
                     QDate(2024, 1, 10), {QDate(2024, 1, 10)}},
        TogetherCase{"EarlierPeriodsWeekFromTheEarlier",
                     {{"ann", "2024-01-08 08:00:00", "2024-01-10 23:59:59"}, {"ann", "2024-01-05 08:00:00", "2024-01-10 23:59:59"},
                      {"ann", "2024-01-02 08:00:00", "2024-01-06 23:59:59"}},
                     QDate(2024, 1, 6), {QDate(2024, 1, 10), QDate(2024, 1, 6)}},
        // Through one another: 1/6 shares a week with 1/10, which shares the next with 1/17.
        TogetherCase{"ThroughOneAnother",
                     {{"ann", "2024-01-04 08:00:00", "2024-01-06 23:59:59"}, {"ann", "2024-01-05 08:00:00", "2024-01-10 23:59:59"},
                      {"ann", "2024-01-09 08:00:00", "2024-01-10 23:59:59"}, {"ann", "2024-01-11 08:00:00", "2024-01-17 23:59:59"},
                      {"ann", "2024-01-22 08:00:00", "2024-01-27 23:59:59"}},
                     QDate(2024, 1, 6), {QDate(2024, 1, 17), QDate(2024, 1, 10), QDate(2024, 1, 6)}},
        // The older general-date text names a period too.
        TogetherCase{"GeneralDateText",
                     {{"ann", "2024-01-08 08:00:00", "1/10/2024 11:59:59 PM"}, {"ann", "2024-01-11 08:00:00", "1/13/2024 11:59:59 PM"}},
                     QDate(2024, 1, 10), {QDate(2024, 1, 13), QDate(2024, 1, 10)}},
        // Neighbouring weeks, another employee's week, open rows: nothing shares.
        TogetherCase{"NothingShared",
                     {{"ann", "2024-01-08 08:00:00", "2024-01-13 23:59:59"}, {"ann", "2024-01-14 00:00:00", "2024-01-20 23:59:59"},
                      {"ann", "2024-01-06 23:59:59", "2024-01-06 23:59:59"}, {"bob", "2024-01-09 08:00:00", "2024-01-10 23:59:59"},
                      {"ann", "2024-01-09 08:00:00", ""}},
                     QDate(2024, 1, 13), {QDate(2024, 1, 13)}},
        TogetherCase{"NoSuchPeriod", {{"ann", "2024-01-08 08:00:00", "2024-01-13 23:59:59"}}, QDate(2024, 1, 12), {QDate(2024, 1, 12)}}),
    [](const ::testing::TestParamInfo<TogetherCase>& info) { return std::string(info.param.name); });

// The look and the reopen are one write transaction: between them no other clock can close or
// reopen a period.
TEST_F(ReopenTest, ReopenHoldsTheWriteLockFromTheLookToTheCommit)
{
    const qint64 ann = AddEmployee(QStringLiteral("Archer"), QStringLiteral("Ann"));
    Sql(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Posted, PpEnds) VALUES "
                       "(?, 'HoursWorked', '2024-01-08 08:00:00', -1, '2024-01-10 23:59:59'), "
                       "(?, 'HoursWorked', '2024-01-11 08:00:00', -1, '2024-01-13 23:59:59')"),
        {ann, ann});
    ado::Connection other;
    ASSERT_TRUE(other.Open(p.DbFilePath));
    other.SetConnectionTimeout(0);
    bool otherCouldWrite = true;
    const std::vector<QDate> both{QDate(2024, 1, 13), QDate(2024, 1, 10)};
    const ReopenOutcome r = ReopenPayPeriod(*p.VmAdoCn, QDate(2024, 1, 10), both, [&] {
        otherCouldWrite = other.BeginTransImmediate();
        if (otherCouldWrite)
            other.RollbackTrans();
    });
    EXPECT_FALSE(otherCouldWrite);
    ASSERT_TRUE(r.Ok);
    EXPECT_FALSE(r.Changed);
    EXPECT_EQ(r.Periods, both);
    EXPECT_EQ(r.Reopened, 2);
    EXPECT_EQ(Rows(QStringLiteral("SELECT DISTINCT Posted, PpEnds FROM TimeClock")), QStringList{QStringLiteral("0|")});
}

// Another clock closed a period into the shared week after the question: nothing is reopened, and
// the clerk is told which periods would reopen now.
TEST_F(ReopenTest, ReopenOfOtherPeriodsThanAskedReopensNothing)
{
    const qint64 ann = AddEmployee(QStringLiteral("Archer"), QStringLiteral("Ann"));
    Sql(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Posted, PpEnds) VALUES "
                       "(?, 'HoursWorked', '2024-01-08 08:00:00', -1, '2024-01-10 23:59:59'), "
                       "(?, 'HoursWorked', '2024-01-11 08:00:00', -1, '2024-01-13 23:59:59')"),
        {ann, ann});
    const QStringList before = Rows(QStringLiteral("SELECT TrxId, Posted, PpEnds FROM TimeClock ORDER BY TrxId"));
    const ReopenOutcome r = ReopenPayPeriod(*p.VmAdoCn, QDate(2024, 1, 10), {QDate(2024, 1, 10)});
    ASSERT_TRUE(r.Ok);
    EXPECT_TRUE(r.Changed);
    EXPECT_EQ(r.Reopened, 0);
    EXPECT_EQ(r.Periods, (std::vector<QDate>{QDate(2024, 1, 13), QDate(2024, 1, 10)}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT TrxId, Posted, PpEnds FROM TimeClock ORDER BY TrxId")), before);
    const QString why = ReopenChangedText(QDate(2024, 1, 10), r.Periods);
    EXPECT_TRUE(why.contains(QStringLiteral("reopen together with it are now 1/13/2024, 1/10/2024"))) << why.toStdString();
}


// Another clock changed the periods meanwhile to another set of the same size: the period that
// shared the week was reopened and closed again to another end. Nothing is reopened.
TEST_F(ReopenTest, ReopenOfAnotherSetOfTheSameSizeReopensNothing)
{
    const qint64 ann = AddEmployee(QStringLiteral("Archer"), QStringLiteral("Ann"));
    Sql(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Posted, PpEnds) VALUES "
                       "(?, 'HoursWorked', '2024-01-08 08:00:00', -1, '2024-01-10 23:59:59'), "
                       "(?, 'HoursWorked', '2024-01-11 08:00:00', -1, '2024-01-13 23:59:59')"),
        {ann, ann});
    const auto asked = PeriodsReopenedTogether(*p.VmAdoCn, QDate(2024, 1, 10));
    ASSERT_TRUE(asked);
    ASSERT_EQ(*asked, (std::vector<QDate>{QDate(2024, 1, 13), QDate(2024, 1, 10)}));
    ado::Connection other;
    ASSERT_TRUE(other.Open(p.DbFilePath));
    ASSERT_TRUE(ReopenPayPeriod(other, QDate(2024, 1, 13), {QDate(2024, 1, 13)}).Ok);
    ASSERT_TRUE(other.Execute(QStringLiteral("UPDATE TimeClock SET Posted = -1, PpEnds = '2024-01-12 23:59:59' WHERE Posted = 0")));
    ASSERT_TRUE(other.Execute(QStringLiteral("INSERT INTO PpCloses (PpEnds, CloseMark) VALUES ('2024-01-12 23:59:59', ?)"), {NewCloseMark()}));
    const QStringList before = Rows(QStringLiteral("SELECT TrxId, Posted, PpEnds FROM TimeClock ORDER BY TrxId"));

    const ReopenOutcome r = ReopenPayPeriod(*p.VmAdoCn, QDate(2024, 1, 10), *asked);
    ASSERT_TRUE(r.Ok);
    EXPECT_TRUE(r.Changed);
    EXPECT_EQ(r.Reopened, 0);
    EXPECT_EQ(r.Periods, (std::vector<QDate>{QDate(2024, 1, 12), QDate(2024, 1, 10)}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT TrxId, Posted, PpEnds FROM TimeClock ORDER BY TrxId")), before);
}

// A reopen records every period it reopens as waiting for its rerun, those closed before the record
// existed too; the close that wrote a period's export no longer holds it.
TEST_F(ReopenTest, ReopenRecordsEachPeriodAsWaitingForItsRerun)
{
    const qint64 ann = AddEmployee(QStringLiteral("Archer"), QStringLiteral("Ann"));
    Sql(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted, PpEnds) VALUES "
                       "(?, 'HoursWorked', '2024-01-08 08:00:00', '2024-01-08 16:00:00', 8, -1, '2024-01-10 23:59:59'), "
                       "(?, 'HoursWorked', '2024-01-11 08:00:00', '2024-01-11 16:00:00', 8, -1, '2024-01-13 23:59:59')"),
        {ann, ann});
    Sql(QStringLiteral("INSERT INTO PpCloses (PpEnds, CloseMark) VALUES ('2024-01-13 23:59:59', '0123456789abcdef')"));
    ASSERT_EQ(CloseOfPendingExport(*p.VmAdoCn, QDate(2024, 1, 13), QStringLiteral("0123456789abcdef"))->State, PendingClose::Held);
    const auto together = PeriodsReopenedTogether(*p.VmAdoCn, QDate(2024, 1, 10));
    ASSERT_TRUE(together);
    ASSERT_TRUE(ReopenPayPeriod(*p.VmAdoCn, QDate(2024, 1, 10), *together).Ok);
    EXPECT_EQ(Rows(QStringLiteral("SELECT PpEnds, Reopened FROM PpCloses ORDER BY PpEnds")),
              (QStringList{QStringLiteral("2024-01-10 23:59:59|-1"), QStringLiteral("2024-01-13 23:59:59|-1")}));
    EXPECT_EQ(CloseOfPendingExport(*p.VmAdoCn, QDate(2024, 1, 13), QStringLiteral("0123456789abcdef"))->State, PendingClose::NotClosed);
    // A Final Report of the later one would close the earlier one's sessions under its own end.
    EXPECT_EQ(PeriodToPrintFirst(*p.VmAdoCn, QDate(2024, 1, 13)), QDate(2024, 1, 10));
    EXPECT_EQ(PeriodToPrintFirst(*p.VmAdoCn, QDate(2024, 1, 10)), QDate());
}
}
