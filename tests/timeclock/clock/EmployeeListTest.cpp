#include "ClockDbTest.h"

#include "timeclock/clock/EmployeeList.h"

#include "platform/ado/Connection.h"

#include <ostream>
#include <tuple>

namespace {

ListRow Row(const QString& id, const QString& name, const QString& pwd = {})
{
    return {id, name, pwd, QString()};
}

class EmployeeListTest : public ClockDbTest {
protected:
    void OpenRow(qint64 id, const QString& type = QStringLiteral("HoursWorked"), int posted = 0)
    {
        Sql(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Posted) VALUES (?, ?, '2024-03-13 08:00:00', ?)"),
            {id, type, posted});
    }
    void ClosedRow(qint64 id)
    {
        Sql(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
                           "VALUES (?, 'HoursWorked', '2024-03-12 08:00:00', '2024-03-12 09:00:00', 1, 0)"),
            {id});
    }
};

struct NameCase {
    QVariant last;
    QVariant first;
    QVariant mi;
    const char* shown;
};

class DisplayNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(DisplayNameTest, LastCommaFirstThenMiAsStored)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(DisplayName(c.last, c.first, c.mi), QString::fromLatin1(c.shown));
}

INSTANTIATE_TEST_SUITE_P(Names, DisplayNameTest,
                         ::testing::Values(NameCase{QStringLiteral("Archer"), QStringLiteral("Ann"), QStringLiteral("B"), "Archer, Ann B"},
                                           NameCase{QStringLiteral("  Archer "), QStringLiteral(" Ann "), QStringLiteral(" B "), "Archer, Ann  B "},
                                           NameCase{QStringLiteral("Archer"), QStringLiteral("Ann"), QVariant(), "Archer, Ann "},
                                           NameCase{QStringLiteral("Archer"), QVariant(), QVariant(), "Archer,  "},
                                           NameCase{QVariant(), QVariant(), QVariant(), ",  "}),
                         [](const ::testing::TestParamInfo<NameCase>& info) { return "Case" + std::to_string(info.index); });

TEST(EmployeeIdTextTest, KeepsASignPosition)
{
    EXPECT_EQ(EmployeeIdText(12), QStringLiteral(" 12"));
    EXPECT_EQ(EmployeeIdText(-3), QStringLiteral("-3"));
    EXPECT_EQ(EmployeeIdOf(QStringLiteral(" 12")), 12);
    EXPECT_FALSE(EmployeeIdOf(QString()).has_value());
    EXPECT_FALSE(EmployeeIdOf(QStringLiteral("Cancel")).has_value());
}

TEST_F(EmployeeListTest, ListsWagesOfZeroOrMoreByNameWithTheToggleRowLast)
{
    const qint64 zed = AddEmployee(QStringLiteral("Zed"), QStringLiteral("Zoe"), 0, QStringLiteral("pw"));
    AddEmployee(QStringLiteral("Gone"), QStringLiteral("Negative"), -1);
    AddEmployee(QStringLiteral("Gone"), QStringLiteral("Null"), QVariant());
    AddEmployee(QStringLiteral("Gone"), QStringLiteral("Empty"), QString());
    const qint64 ann = AddEmployee(QStringLiteral("archer"), QStringLiteral("Ann"), 15, QVariant(), QStringLiteral("Q"));
    const qint64 bea = AddEmployee(QStringLiteral("Archer"), QStringLiteral("bea"), 15);

    const auto rows = EmployeeListRows(*p.VmAdoCn);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(*rows, (ListRows{Row(EmployeeIdText(ann), QStringLiteral("archer, Ann Q")),
                               Row(EmployeeIdText(bea), QStringLiteral("Archer, bea ")),
                               Row(EmployeeIdText(zed), QStringLiteral("Zed, Zoe "), QStringLiteral("pw")),
                               Row(QStringLiteral("0"), QStringLiteral("Working Employees"))}));
}

TEST_F(EmployeeListTest, NobodyListedGivesNoRowsNotEvenTheToggle)
{
    AddEmployee(QStringLiteral("Gone"), QStringLiteral("Negative"), -0.01);
    const auto rows = EmployeeListRows(*p.VmAdoCn);
    ASSERT_TRUE(rows.has_value());
    EXPECT_TRUE(rows->empty());
    const auto punchedIn = PunchedInListRows(*p.VmAdoCn);
    ASSERT_TRUE(punchedIn.has_value());
    EXPECT_TRUE(punchedIn->empty());
}

TEST_F(EmployeeListTest, SameNamesStayTwoRowsToldApartByKey)
{
    const qint64 first = AddEmployee(QStringLiteral("Smith"), QStringLiteral("Jo"));
    const qint64 second = AddEmployee(QStringLiteral("Smith"), QStringLiteral("Jo"));
    const auto rows = EmployeeListRows(*p.VmAdoCn);
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[0][ListColName], (*rows)[1][ListColName]);
    EXPECT_EQ(EmployeeIdOf((*rows)[0][ListColEmployeeId]), first);
    EXPECT_EQ(EmployeeIdOf((*rows)[1][ListColEmployeeId]), second);
}

TEST_F(EmployeeListTest, PunchedInListHoldsOpenRowsOfAnyTypeOnceEach)
{
    const qint64 ann = AddEmployee(QStringLiteral("Archer"), QStringLiteral("Ann"));
    const qint64 bob = AddEmployee(QStringLiteral("Baker"), QStringLiteral("Bob"), 10, QStringLiteral("pw"));
    const qint64 cat = AddEmployee(QStringLiteral("Carter"), QStringLiteral("Cat"));
    const qint64 dan = AddEmployee(QStringLiteral("Dunn"), QStringLiteral("Dan"), -1);
    OpenRow(bob);
    OpenRow(bob, QStringLiteral("Lunch/Break"));
    OpenRow(cat, QStringLiteral("SickHours"), -1);
    OpenRow(dan);
    ClosedRow(ann);

    const auto rows = PunchedInListRows(*p.VmAdoCn);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(*rows, (ListRows{Row(EmployeeIdText(bob), QStringLiteral("Baker, Bob "), QStringLiteral("pw")),
                               Row(EmployeeIdText(cat), QStringLiteral("Carter, Cat ")),
                               Row(QStringLiteral("0"), QStringLiteral("All Employees"))}));
}

TEST_F(EmployeeListTest, NobodyAtWorkLeavesOnlyTheToggleRow)
{
    ClosedRow(AddEmployee(QStringLiteral("Archer"), QStringLiteral("Ann")));
    const auto rows = PunchedInListRows(*p.VmAdoCn);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(*rows, ListRows{Row(QStringLiteral("0"), QStringLiteral("All Employees"))});
}

struct ClickCase {
    const char* name;
    ListRow row;
    std::optional<qint64> shown;
    bool locked;
    ListClick action;
};

class ListClickTest : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ListClickTest, FirstMatchingCaseWins)
{
    const ClickCase& c = GetParam();
    EXPECT_EQ(DecideListClick(c.row, c.shown, c.locked), c.action);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListClickTest,
    ::testing::Values(ClickCase{"AllEmployees", Row(QStringLiteral("0"), QStringLiteral("All Employees")), 0, true, ListClick::ShowAllEmployees},
                      ClickCase{"Working", Row(QStringLiteral("0"), QStringLiteral("Working Employees")), std::nullopt, true, ListClick::ShowWorkingEmployees},
                      ClickCase{"ShownAgain", Row(QStringLiteral(" 5"), QStringLiteral("Smith, Jo "), QStringLiteral("pw")), 5, true, ListClick::CloseCard},
                      ClickCase{"SameNameOtherKey", Row(QStringLiteral(" 6"), QStringLiteral("Smith, Jo ")), 5, true, ListClick::Select},
                      ClickCase{"PasswordLocked", Row(QStringLiteral(" 6"), QStringLiteral("Smith, Jo "), QStringLiteral("pw")), 5, true, ListClick::AskPassword},
                      ClickCase{"PasswordUnlocked", Row(QStringLiteral(" 6"), QStringLiteral("Smith, Jo "), QStringLiteral("pw")), 5, false, ListClick::Select},
                      ClickCase{"NoPassword", Row(QStringLiteral(" 6"), QStringLiteral("Smith, Jo ")), std::nullopt, true, ListClick::Select}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

TEST(ReopenClickTest, ADateAsksToReopenThePeriodEndingThatDay)
{
    const ReopenChoice c = DecideReopenClick(Row(QString(), QStringLiteral("1/10/2026")));
    ASSERT_TRUE(c.IsPeriod);
    EXPECT_EQ(c.PpEnds, QDateTime(QDate(2026, 1, 10), QTime(23, 59, 59)));
}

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
    EXPECT_TRUE(q.contains(QStringLiteral("The closed Pay Periods which ended 1/20/2024, 1/13/2024 share a week with it")))
        << q.toStdString();
    EXPECT_TRUE(q.contains(QStringLiteral("all of them are reopened together: 1/20/2024, 1/13/2024, 1/10/2024."))) << q.toStdString();
    EXPECT_TRUE(q.contains(QStringLiteral("from the earliest on: 1/10/2024, then 1/13/2024, then 1/20/2024."))) << q.toStdString();
    EXPECT_TRUE(q.contains(QStringLiteral("Each one's new export replaces every export written for that period before")))
        << q.toStdString();
    const QString two = ReopenQuestion(QDate(2024, 1, 13), {QDate(2024, 1, 13), QDate(2024, 1, 10)});
    EXPECT_TRUE(two.contains(QStringLiteral("The closed Pay Period which ended 1/10/2024 shares a week with it"))) << two.toStdString();
}

TEST(ReopenClickTest, CancelIsNoPeriod)
{
    EXPECT_FALSE(DecideReopenClick(Row(QString(), QStringLiteral("Cancel"))).IsPeriod);
}

TEST_F(EmployeeListTest, ReopenPutsBackOnlyThatPeriodsRows)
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
// unless another employee is named.
struct TogetherCase {
    const char* name;
    std::vector<std::tuple<const char*, const char*, const char*>> rows; // employee ("ann"/"bob"), TimeIn, PpEnds
    QDate chosen;
    std::vector<QDate> together;
};

void PrintTo(const TogetherCase& c, std::ostream* os)
{
    *os << c.name;
}

class PeriodsReopenedTogetherTest : public ClockDbTest, public ::testing::WithParamInterface<TogetherCase> {};

TEST_P(PeriodsReopenedTogetherTest, AreEveryClosedPeriodSharingAnEmployeesWeekWithThemAndNoOther)
{
    const qint64 ann = AddEmployee(QStringLiteral("Archer"), QStringLiteral("Ann"));
    const qint64 bob = AddEmployee(QStringLiteral("Baker"), QStringLiteral("Bob"));
    for (const auto& [who, in, ends] : GetParam().rows)
        Sql(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted, PpEnds) "
                           "VALUES (?, 'HoursWorked', ?, ?, 8, ?, ?)"),
            {QByteArray(who) == "bob" ? bob : ann, QString::fromLatin1(in), QString::fromLatin1(in), *ends ? -1 : 0,
             QString::fromLatin1(ends)});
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
        TogetherCase{"SharedWeekFromTheLater",
                     {{"ann", "2024-01-08 08:00:00", "2024-01-10 23:59:59"}, {"ann", "2024-01-11 08:00:00", "2024-01-13 23:59:59"}},
                     QDate(2024, 1, 13), {QDate(2024, 1, 13), QDate(2024, 1, 10)}},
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
        // An earlier period's week that this one holds a session of, typed in after the earlier closed.
        TogetherCase{"EarlierPeriodsWeek",
                     {{"ann", "2024-01-08 08:00:00", "2024-01-10 23:59:59"}, {"ann", "2024-01-05 08:00:00", "2024-01-10 23:59:59"},
                      {"ann", "2024-01-02 08:00:00", "2024-01-06 23:59:59"}},
                     QDate(2024, 1, 10), {QDate(2024, 1, 10), QDate(2024, 1, 6)}},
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
TEST_F(EmployeeListTest, ReopenHoldsTheWriteLockFromTheLookToTheCommit)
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
TEST_F(EmployeeListTest, ReopenOfOtherPeriodsThanAskedReopensNothing)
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

}
