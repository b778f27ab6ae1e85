/*
 * Exercises the logic behind the employee admin boxes: typed text is checked and turned into
 * currency values, the values are written to the Employees table and read back as box text, and an
 * employee is deleted together with their TimeClock sessions. The plain TEST cases work on strings
 * and variants alone and need no database. The TEST_F cases each get their own seeded database
 * from the fixture, so they can change or delete rows without disturbing one another, and they
 * look at the tables with direct SQL as well as through the functions they call.
 */
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "support/TempProgramFolder.h"
#include "timeclock/employees/EmployeeAdmin.h"
#include "timeclock/clock/EmployeeList.h"

#include <gtest/gtest.h>

namespace {

class EmployeeAdminTest : public ::testing::Test {
protected:
    // Employee 1 has every admin value plus one finished and one open session; employee 2 has only
    // a name, so the other columns are left unset, and one open session. The tests count on these
    // numbers: two sessions for employee 1, one for employee 2. A failed ASSERT here makes gtest
    // skip the test body.
    void SetUp() override
    {
        ASSERT_TRUE(cn.Open(folder.DatabaseWithSql(QStringLiteral(
            "INSERT INTO Employees (EmployeeId, LastName, FirstName, Wage, VacationHrsAvailable, SickHrsAvailable, HrsPerDay, EmpPwd)"
            " VALUES (1, 'Smith', 'Mary', 12.5, 40, 12.5, 8, 'abc');"
            "INSERT INTO Employees (EmployeeId, LastName, FirstName) VALUES (2, 'Jones', 'Al');"
            "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted, PpEnds) VALUES"
            " (1, 'HoursWorked', '2026-03-02 08:00:00', '2026-03-02 16:00:00', 8, -1, '3/7/2026 11:59:59 PM'),"
            " (1, 'HoursWorked', '2026-03-09 08:00:00', NULL, NULL, 0, ''),"
            " (2, 'HoursWorked', '2026-03-09 09:00:00', NULL, NULL, 0, '');"))));
    }

    // Gives the first field of the first row, so the query should yield a single value. It uses
    // EXPECT because the ASSERT macros return without a value and can't be used in a function that
    // returns one.
    QVariant Stored(const QString& sql)
    {
        ado::Recordset rs;
        EXPECT_TRUE(rs.Open(sql, cn));
        return rs.Field(0);
    }

    // Members are destroyed in reverse order, so the connection goes before the folder that holds
    // its database. Keep folder declared first.
    TempProgramFolder folder;
    ado::Connection cn;
};

TEST(EmpAdminBoxesTest, BlankBoxesCountAsZeroZeroAndEightHours)
{
    // The box order is vacation, sick, hours per day, password. A box of spaces counts as blank
    // just as an empty one does, and the password loses its outer spaces.
    const EmpAdminCheck check = CheckEmpAdminBoxes({QString(), QStringLiteral("   "), QString(), QStringLiteral("  pw ")});
    ASSERT_TRUE(check.Values);
    EXPECT_EQ(check.Values->VacationHrsAvailable, Currency());
    EXPECT_EQ(check.Values->SickHrsAvailable, Currency());
    EXPECT_EQ(check.Values->HrsPerDay, Currency::FromWhole(8));
    EXPECT_EQ(check.Values->EmpPwd, QStringLiteral("pw"));
}

TEST(EmpAdminBoxesTest, HoursPerDayAboveTwentyFourAreStoredAsTwentyFour)
{
    // A raw Currency unit is a ten-thousandth, so 7.5 hours is 75000. Values above 24 are lowered
    // without being refused, and a typed 0 stays 0: the default of 8 is for a blank box only.
    const struct {
        const char* typed;
        Currency stored;
    } cases[] = {
        {"30", Currency::FromWhole(24)},
        {"24.5", Currency::FromWhole(24)},
        {"24", Currency::FromWhole(24)},
        {"7.5", Currency::FromRaw(75000)},
        {" 0 ", Currency()},
    };
    for (const auto& c : cases) {
        const EmpAdminCheck check = CheckEmpAdminBoxes({QStringLiteral("1"), QStringLiteral("2"), QString::fromLatin1(c.typed), {}});
        ASSERT_TRUE(check.Values) << c.typed;
        EXPECT_EQ(check.Values->HrsPerDay, c.stored) << c.typed;
    }
}

TEST(EmpAdminBoxesTest, MalformedNumbersAreRefusedNamingTheBox)
{
    // Each row has one bad box, and BadBox must name that one. The ten-digit number is refused for
    // its size though it is well formed, and the password has eleven characters, one more than
    // EmpPwdMaxLength.
    const struct {
        EmpAdminBoxes boxes;
        int bad;
    } cases[] = {
        {{QStringLiteral("1.2.3"), QStringLiteral("2"), QStringLiteral("8"), {}}, BoxVacation},
        {{QStringLiteral("4"), QStringLiteral("."), QStringLiteral("8"), {}}, BoxSick},
        {{QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("8..5"), {}}, BoxHrsPerDay},
        {{QStringLiteral("1234567890"), QStringLiteral("2"), QStringLiteral("8"), {}}, BoxVacation},
        {{QStringLiteral("-4"), QStringLiteral("2"), QStringLiteral("8"), {}}, BoxVacation},
        {{QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("8"), QStringLiteral("elevenchars")}, BoxPassword},
    };
    for (const auto& c : cases) {
        const EmpAdminCheck check = CheckEmpAdminBoxes(c.boxes);
        EXPECT_FALSE(check.Values) << c.bad;
        EXPECT_EQ(check.BadBox, c.bad);
        EXPECT_FALSE(check.Message.isEmpty());
    }
    EXPECT_TRUE(CheckEmpAdminBoxes({QStringLiteral("1.2.3"), {}, {}, {}}).Message.contains(QStringLiteral("Vacation Hrs Available")));
}

TEST(EmpAdminBoxesTest, PlainNumbersAreRead)
{
    EXPECT_EQ(BoxNumber(QStringLiteral("40")), Currency::FromWhole(40));
    EXPECT_EQ(BoxNumber(QStringLiteral(".5")), Currency::FromRaw(5000));
    EXPECT_EQ(BoxNumber(QStringLiteral("5.")), Currency::FromWhole(5));
    // Leading zeros don't count towards the size limit that refuses 1234567890 above. The fraction
    // is rounded to four places: 12.34567 becomes 12.3457, raw 123457.
    EXPECT_EQ(BoxNumber(QStringLiteral("000000000012.34567")), Currency::FromRaw(123457));
    EXPECT_FALSE(BoxNumber(QStringLiteral("1,000")));
    // Here an empty text is no number at all; the defaults for blank boxes belong to
    // CheckEmpAdminBoxes.
    EXPECT_FALSE(BoxNumber(QString()));
}

TEST(EmpAdminBoxesTest, TheHoursBoxIsCappedByItsLeadingNumber)
{
    // The cap looks only at the number the text starts with. "8.5.5" starts with 8.5 and is left
    // as typed, for CheckEmpAdminBoxes to refuse later, and "24." survives because 24 is not above
    // the limit. The twenty-digit entry must still come out as 24 and not overflow into something
    // small.
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"30", "24"}, {"24.5", "24"}, {"24", "24"}, {"24.", "24."}, {"245", "24"},
        {"8.5.5", "8.5.5"}, {"", ""}, {".", "."}, {"99999999999999999999", "24"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CapHrsPerDay(QString::fromLatin1(c.typed)), QString::fromLatin1(c.shown)) << c.typed;
}

TEST(EmpAdminBoxesTest, BoxesHoldOnlyDigitsAndThePoint)
{
    // Characters that don't belong are dropped one by one and the rest closes up, so the minus
    // sign goes too and a negative number can't be left in the box.
    EXPECT_EQ(HeldToEmpAdminBoxChars(QStringLiteral(" 1a2.-3,x")), QStringLiteral("12.3"));
    EXPECT_TRUE(IsEmpAdminBoxChar(QLatin1Char('.')));
    EXPECT_FALSE(IsEmpAdminBoxChar(QLatin1Char(',')));
}

TEST_F(EmployeeAdminTest, StoredValuesReadBackAsTheBoxesShowThem)
{
    // The apostrophe in the password would end an SQL text literal early if it were not escaped or
    // bound. Raw 25000 is shown as 2.5, without trailing zeros.
    EmpAdminValues v{Currency::FromWhole(16), Currency::FromRaw(25000), Currency::FromRaw(75000), QStringLiteral("O'Hara")};
    ASSERT_TRUE(StoreEmpInfo(cn, QStringLiteral("2"), v));
    const auto info = ReadEmpInfo(cn, QStringLiteral("2"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Vacation, QStringLiteral("16"));
    EXPECT_EQ(info->Sick, QStringLiteral("2.5"));
    EXPECT_EQ(info->HrsPerDay, QStringLiteral("7.5"));
    EXPECT_EQ(info->EmpPwd, QStringLiteral("O'Hara"));
    // The other employee's password must be untouched, which shows the update is limited to the
    // given id.
    EXPECT_EQ(Stored(QStringLiteral("SELECT EmpPwd FROM Employees WHERE EmployeeId = 1")).toString(), QStringLiteral("abc"));
}

TEST_F(EmployeeAdminTest, APasswordOfTheLongestLengthTheBoxTakesIsStoredWhole)
{
    const QString longest = QStringLiteral("Ten-chars!");
    // Ties the sample to the constant: if the limit changes, this line fails first and the sample
    // needs a new length.
    ASSERT_EQ(longest.size(), EmpPwdMaxLength);
    const EmpAdminCheck check = CheckEmpAdminBoxes({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("8"), longest});
    ASSERT_TRUE(check.Values) << check.Message.toStdString();
    ASSERT_TRUE(StoreEmpInfo(cn, QStringLiteral("2"), *check.Values));
    const auto info = ReadEmpInfo(cn, QStringLiteral("2"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->EmpPwd, longest);
}

TEST_F(EmployeeAdminTest, AnEmployeeWithoutValuesShowsEmptyBoxes)
{
    const auto info = ReadEmpInfo(cn, QStringLiteral("2"));
    ASSERT_TRUE(info);
    // QString compares a null string equal to an empty one, so these lines accept either.
    EXPECT_EQ(info->Vacation, QString());
    EXPECT_EQ(info->Sick, QString());
    EXPECT_EQ(info->HrsPerDay, QString());
    EXPECT_EQ(info->EmpPwd, QString());
    // An unknown or empty id gives no result, unlike an employee whose columns are merely unset.
    EXPECT_FALSE(ReadEmpInfo(cn, QStringLiteral("99")));
    EXPECT_FALSE(ReadEmpInfo(cn, QString()));
}

TEST_F(EmployeeAdminTest, StoringForAnEmployeeNoLongerThereChangesNothing)
{
    EmpAdminValues v{Currency::FromWhole(1), Currency::FromWhole(1), Currency::FromWhole(1), QStringLiteral("x")};
    // True means only that the statement ran; a caller can't learn from it whether a row was
    // changed.
    EXPECT_TRUE(StoreEmpInfo(cn, QStringLiteral("99"), v));
    // Spliced into a WHERE clause as it stands, this id would match every row. The count below
    // shows it matched none.
    EXPECT_TRUE(StoreEmpInfo(cn, QStringLiteral("1 or 1=1"), v));
    EXPECT_EQ(Stored(QStringLiteral("SELECT COUNT(*) FROM Employees WHERE EmpPwd = 'x'")).toInt(), 0);
}

TEST(EmpAdminTextsTest, NamesAndLegend)
{
    EXPECT_EQ(EmpFullName(QStringLiteral("Mary"), QStringLiteral("J"), QStringLiteral("Smith")), QStringLiteral("Mary J Smith"));
    EXPECT_EQ(EmpFullName(QStringLiteral("Mary"), QString(), QStringLiteral("Smith")), QStringLiteral("Mary Smith"));
    // A missing middle name takes its space with it, but a missing first name leaves the space
    // before the last name.
    EXPECT_EQ(EmpFullName(QVariant(), QVariant(), QStringLiteral("Smith")), QStringLiteral(" Smith"));
    EXPECT_EQ(EmpVacationLegend(QStringLiteral("Mary")), QStringLiteral("Mary's Vacation Days"));
}

TEST(EmpAdminTextsTest, WagesShowAsDollarsAndCents)
{
    EXPECT_EQ(WageCellText(12.5), QStringLiteral("$12.50"));
    EXPECT_EQ(WageCellText(0), QStringLiteral("$0.00"));
    EXPECT_EQ(WageCellText(-1), QStringLiteral("-$1.00"));
    // Cents are rounded, 1234.567 to 1234.57, with no thousands separator. A null gives an empty
    // cell, and text that is no number is shown unchanged.
    EXPECT_EQ(WageCellText(1234.567), QStringLiteral("$1234.57"));
    EXPECT_EQ(WageCellText(QVariant()), QString());
    EXPECT_EQ(WageCellText(QStringLiteral("n/a")), QStringLiteral("n/a"));
}

TEST(EmpAdminTextsTest, EmployedForCountsCalendarMonths)
{
    // Only year and month count, never the day. March 2001 to June 2005 is 51 months, and 51 / 12
    // = 4.25, although the 15th has not yet come round; 31 May to 10 June counts as one month, 1 /
    // 12 = 0.08.
    const QDateTime now(QDate(2005, 6, 10), QTime(9, 0));
    EXPECT_EQ(EmployedForText(QStringLiteral("2001-03-15 00:00:00"), now), QStringLiteral("Employed for: 4.25 Yrs"));
    EXPECT_EQ(EmployedForText(QStringLiteral("2004-06-30 00:00:00"), now), QStringLiteral("Employed for: 1.00 Yrs"));
    EXPECT_EQ(EmployedForText(QStringLiteral("2005-05-31 00:00:00"), now), QStringLiteral("Employed for: 0.08 Yrs"));
    EXPECT_EQ(EmployedForText(QVariant(), now), QString());
    EXPECT_EQ(EmployedForText(QStringLiteral(""), now), QString());
    EXPECT_EQ(EmployedForText(QStringLiteral("soon"), now), QString());
}

TEST_F(EmployeeAdminTest, DeletingAnEmployeeTakesAllTheirSessionsAndNoOneElses)
{
    ASSERT_TRUE(DeleteEmployeeWithSessions(cn, 1));
    EXPECT_EQ(Stored(QStringLiteral("SELECT COUNT(*) FROM TimeClock WHERE EmployeeId = 1")).toInt(), 0);
    EXPECT_EQ(Stored(QStringLiteral("SELECT COUNT(*) FROM Employees WHERE EmployeeId = 1")).toInt(), 0);
    EXPECT_EQ(Stored(QStringLiteral("SELECT COUNT(*) FROM TimeClock WHERE EmployeeId = 2")).toInt(), 1);
    EXPECT_EQ(Stored(QStringLiteral("SELECT COUNT(*) FROM Employees")).toInt(), 1);
}

// The editor's row read as "Jones, Al"; an older copy put in place since may hold the number under
// someone hired after it: nothing of theirs goes, and the refusal says why.
TEST_F(EmployeeAdminTest, ADeleteOfARowReadUnderAnotherNameDeletesNothing)
{
    ASSERT_TRUE(cn.Execute(QStringLiteral("UPDATE Employees SET LastName = 'Newhire', FirstName = 'Nina' WHERE EmployeeId = 2")));
    ado::Error error;
    // The last argument is the name the row was read under. It has to match the stored name before
    // anything is deleted.
    EXPECT_FALSE(DeleteEmployeeWithSessions(cn, 2, &error, DisplayName(QStringLiteral("Jones"), QStringLiteral("Al"), QVariant())));
    EXPECT_EQ(error.Number, 3197);
    EXPECT_TRUE(error.Description.contains(QStringLiteral("Jones, Al"))) << error.Description.toStdString();
    EXPECT_EQ(Stored(QStringLiteral("SELECT COUNT(*) FROM Employees WHERE EmployeeId = 2")).toInt(), 1);
    EXPECT_EQ(Stored(QStringLiteral("SELECT COUNT(*) FROM TimeClock WHERE EmployeeId = 2")).toInt(), 1);

    // Under the name it was read with, and when already gone, the delete goes through.
    EXPECT_TRUE(DeleteEmployeeWithSessions(cn, 2, &error, DisplayName(QStringLiteral("Newhire"), QStringLiteral("Nina"), QVariant())));
    EXPECT_EQ(Stored(QStringLiteral("SELECT COUNT(*) FROM TimeClock WHERE EmployeeId = 2")).toInt(), 0);
    // The name is compared only when a row exists. With the row gone, even a name that no longer
    // matched is accepted and the call succeeds.
    EXPECT_TRUE(DeleteEmployeeWithSessions(cn, 2, &error, QStringLiteral("Jones, Al")));
}

TEST_F(EmployeeAdminTest, AFailedEmployeeDeleteKeepsTheSessions)
{
    // The trigger makes the database refuse the employee row, so the delete fails partway through
    // its work.
    ASSERT_TRUE(cn.Execute(QStringLiteral(
        "CREATE TRIGGER KeepMary BEFORE DELETE ON Employees WHEN old.EmployeeId = 1 BEGIN SELECT RAISE(ABORT, 'kept'); END")));
    ado::Error error;
    EXPECT_FALSE(DeleteEmployeeWithSessions(cn, 1, &error));
    EXPECT_TRUE(error.IsSet());
    EXPECT_EQ(Stored(QStringLiteral("SELECT COUNT(*) FROM TimeClock WHERE EmployeeId = 1")).toInt(), 2);
    EXPECT_EQ(Stored(QStringLiteral("SELECT COUNT(*) FROM Employees WHERE EmployeeId = 1")).toInt(), 1);
    // A transaction left open would take in whatever is run next on this connection, so a failure
    // has to end it as well as undo the changes.
    EXPECT_FALSE(cn.InTransaction());
}

}
