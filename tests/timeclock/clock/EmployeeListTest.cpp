/*
 * Tests the employee pick list of the time clock: how its rows are built and what a click on one
 * of them leads to. The database tests add employees and TimeClock rows through the fixture, read
 * the list back over the connection p.VmAdoCn and compare whole rows, order included. Name
 * formatting, key conversion and click decisions are tested as plain functions without a database,
 * mostly from tables of cases. Both halves share the ListRow layout built by Row, and a toggle row
 * with key "0" that switches between all and working employees.
 */
#include "ClockDbTest.h"

#include "timeclock/clock/EmployeeList.h"

#include "platform/ado/Connection.h"


namespace {

// The fourth column is left empty, so a whole-row comparison also requires the list code to leave
// it empty.
ListRow Row(const QString& id, const QString& name, const QString& pwd = {})
{
    return {id, name, pwd, QString()};
}

class EmployeeListTest : public ClockDbTest {
protected:
    // TimeOut and Hours are left out of the insert; the missing TimeOut is what makes the session
    // open.
    void OpenRow(qint64 id, const QString& type = QStringLiteral("HoursWorked"), int posted = 0)
    {
        Sql(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Posted) VALUES (?, ?, '2024-03-13 08:00:00', ?)"),
            {id, type, posted});
    }
    // The counterpart of OpenRow: the same kind of session with TimeOut filled in, which must not
    // count as punched in.
    void ClosedRow(qint64 id)
    {
        Sql(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
                           "VALUES (?, 'HoursWorked', '2024-03-12 08:00:00', '2024-03-12 09:00:00', 1, 0)"),
            {id});
    }
};

// The name parts are QVariant so that a case can pass a database null as well as text.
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

// Last and first name are trimmed but the middle initial is not: " B " after the fixed space gives
// "Ann  B " with two spaces. The separators stay even when parts are null, so three nulls still
// give a comma and two spaces. The names contain characters gtest rejects in test names, hence the
// index suffix.
INSTANTIATE_TEST_SUITE_P(Names, DisplayNameTest,
                         ::testing::Values(NameCase{QStringLiteral("Archer"), QStringLiteral("Ann"), QStringLiteral("B"), "Archer, Ann B"},
                                           NameCase{QStringLiteral("  Archer "), QStringLiteral(" Ann "), QStringLiteral(" B "), "Archer, Ann  B "},
                                           NameCase{QStringLiteral("Archer"), QStringLiteral("Ann"), QVariant(), "Archer, Ann "},
                                           NameCase{QStringLiteral("Archer"), QVariant(), QVariant(), "Archer,  "},
                                           NameCase{QVariant(), QVariant(), QVariant(), ",  "}),
                         [](const ::testing::TestParamInfo<NameCase>& info) { return "Case" + std::to_string(info.index); });

// A non-negative id gets a leading space where a negative one has its minus. EmployeeIdOf must
// accept that space, and gives no value for empty or non-numeric text.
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
    // The lower-case "archer" checks that sorting ignores case: Ann comes before bea by first
    // name, whereas a case-sensitive order would put "Archer" first.
    const qint64 ann = AddEmployee(QStringLiteral("archer"), QStringLiteral("Ann"), 15, QVariant(), QStringLiteral("Q"));
    const qint64 bea = AddEmployee(QStringLiteral("Archer"), QStringLiteral("bea"), 15);

    const auto rows = EmployeeListRows(*p.VmAdoCn);
    ASSERT_TRUE(rows.has_value());
    // The toggle key is a bare "0", without the leading space that EmployeeIdText puts before
    // employee ids.
    EXPECT_EQ(*rows, (ListRows{Row(EmployeeIdText(ann), QStringLiteral("archer, Ann Q")),
                               Row(EmployeeIdText(bea), QStringLiteral("Archer, bea ")),
                               Row(EmployeeIdText(zed), QStringLiteral("Zed, Zoe "), QStringLiteral("pw")),
                               Row(QStringLiteral("0"), QStringLiteral("Working Employees"))}));
}

TEST_F(EmployeeListTest, NobodyListedGivesNoRowsNotEvenTheToggle)
{
    // A wage just below zero tests the boundary: the only employee is unlisted, so both lists drop
    // even their toggle row.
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
    // Two employees plus the toggle row; the assert also guards the indexing below.
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[0][ListColName], (*rows)[1][ListColName]);
    EXPECT_EQ(EmployeeIdOf((*rows)[0][ListColEmployeeId]), first);
    EXPECT_EQ(EmployeeIdOf((*rows)[1][ListColEmployeeId]), second);
}

// Bob has two open rows but appears once, and Cat counts despite another session type and Posted
// of -1. Dan is punched in but left out for his negative wage, and Ann because her only session is
// closed.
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

// Unlike the case with no listable employee, the toggle row stays here, since Ann has a valid wage
// and is merely not punched in.
TEST_F(EmployeeListTest, NobodyAtWorkLeavesOnlyTheToggleRow)
{
    ClosedRow(AddEmployee(QStringLiteral("Archer"), QStringLiteral("Ann")));
    const auto rows = PunchedInListRows(*p.VmAdoCn);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(*rows, ListRows{Row(QStringLiteral("0"), QStringLiteral("All Employees"))});
}

// shown is the employee id of the card now open, or nullopt when there is none; locked says
// whether a row's password has to be asked for. name becomes the test name suffix, so it must be
// unique and alphanumeric.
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

// The cases fix the order of the checks. "AllEmployees" has key 0 and shown 0, yet toggles rather
// than closing a card, so the toggle check comes first. "ShownAgain" has a password and is locked,
// yet closes the card, so that check precedes the password. Identity goes by key: row 6 with the
// same name as shown 5 is a new selection.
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

// The text is read month first, so "1/10/2026" is January 10, and the period end is the last
// second of that day, not midnight at its start.
TEST(ReopenClickTest, ADateAsksToReopenThePeriodEndingThatDay)
{
    const ReopenChoice c = DecideReopenClick(Row(QString(), QStringLiteral("1/10/2026")));
    ASSERT_TRUE(c.IsPeriod);
    EXPECT_EQ(c.PpEnds, QDateTime(QDate(2026, 1, 10), QTime(23, 59, 59)));
}

// Text that is not a date must not be taken for a period, which is how the Cancel row in the same
// list is told apart.
TEST(ReopenClickTest, CancelIsNoPeriod)
{
    EXPECT_FALSE(DecideReopenClick(Row(QString(), QStringLiteral("Cancel"))).IsPeriod);
}

}
