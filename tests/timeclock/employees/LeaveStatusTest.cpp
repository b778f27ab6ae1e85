/*
 * Checks the leave summary shown for an employee: the two balances and the vacation booked from
 * today on. Tests fill a temporary database through Open, then either read the figures with
 * ReadLeaveStatus or run DisplayEmpVacStatus against a scripted message box. A separate
 * parameterised suite covers how BalanceText writes a number.
 */
#include "platform/ado/Connection.h"
#include "platform/dialogs/Dialogs.h"
#include "support/DialogScript.h"
#include "support/TempProgramFolder.h"
#include "timeclock/employees/LeaveStatus.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Passed in as the current day, so that results do not depend on when the tests run.
const QDate Today(2026, 12, 15);

class LeaveStatusTest : public testing::Test {
protected:
    // Must stay void, since ASSERT_TRUE returns without a value.
    void Open(const QString& sql) { ASSERT_TRUE(cn.Open(folder.DatabaseWithSql(sql))); }

    // Declared before cn so that the connection is destroyed first, while the folder with its
    // database file still exists.
    TempProgramFolder folder;
    ado::Connection cn;
};

// The rows go in out of date order and must come out sorted. Left out are yesterday's row, the
// sick row and Rick's; the posted one stays. A row without hours shows as 0.0, and the balance
// 7.25 rounds up to 7.3.
TEST_F(LeaveStatusTest, BoxListsBalancesAndTodaysAndLaterVacationDaysInOrder)
{
    Open(QStringLiteral(
        "INSERT INTO Employees (EmployeeId, LastName, FirstName, Wage, VacationHrsAvailable, SickHrsAvailable) VALUES "
        "(1, 'Doe', 'Jane', 20, 40, 7.25), (2, 'Roe', 'Rick', 18, 80, 80);"
        "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) VALUES "
        "(1, 'VacationHrs', '2026-12-28 00:00:01', '2026-12-28 04:30:01', 4.5, 0),"
        "(1, 'VacationHrs', '2026-12-14 00:00:01', '2026-12-14 08:00:01', 8, 0),"
        "(1, 'VacationHrs', '2026-12-18 00:00:01', '2026-12-18 08:00:01', 8, -1),"
        "(1, 'VacationHrs', '2026-12-15 00:00:01', '2026-12-15 08:00:01', 8, 0),"
        "(1, 'SickHours', '2026-12-16 00:00:01', '2026-12-16 08:00:01', 8, 0),"
        "(1, 'VacationHrs', '2027-01-04 00:00:01', NULL, NULL, 0),"
        "(2, 'VacationHrs', '2026-12-20 00:00:01', '2026-12-20 08:00:01', 8, 0);"));
    // Set up before the call, because the box is answered while DisplayEmpVacStatus runs.
    DialogScript script;
    script.ExpectMsgBox(LeaveStatusTitle, dialogs::Ok)
        .Style(dialogs::Information)
        .TextIs(QStringLiteral("Available Sick Hours: 7.3\r\n"
                               "Available Vacation Hours: 40.0\r\n"
                               "Scheduled Vacation Hours:\r\n"
                               "\t12/15/2026  8.0\r\n"
                               "\t12/18/2026  8.0\r\n"
                               "\t12/28/2026  4.5\r\n"
                               "\t1/4/2027  0.0\r\n"));

    EXPECT_TRUE(DisplayEmpVacStatus(cn, QStringLiteral("TimeClock"), 1, 1, Today));
}

// The only vacation row is from the day before, so even the "Scheduled Vacation Hours" heading is
// dropped.
TEST_F(LeaveStatusTest, NoBookedVacationGivesTheTwoBalanceLinesOnly)
{
    Open(QStringLiteral("INSERT INTO Employees (EmployeeId, LastName, Wage) VALUES (1, 'Doe', 20);"
                        "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Hours) VALUES (1, 'VacationHrs', '2026-12-14 00:00:01', 8);"));
    const auto status = ReadLeaveStatus(cn, 1, Today);
    ASSERT_TRUE(status);
    EXPECT_EQ(LeaveStatusText(*status), QStringLiteral("Available Sick Hours: .0\r\nAvailable Vacation Hours: .0\r\n"));
}

// The printed time card lists the same rows: those after today's midnight.
TEST_F(LeaveStatusTest, ARowStampedAtTodaysMidnightIsNotListed)
{
    Open(QStringLiteral("INSERT INTO Employees (EmployeeId, LastName, Wage) VALUES (1, 'Doe', 20);"
                        "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Hours) VALUES "
                        "(1, 'VacationHrs', '2026-12-15 00:00:00', 2), (1, 'VacationHrs', '2026-12-15 00:00:01', 8);"));
    const auto status = ReadLeaveStatus(cn, 1, Today);
    ASSERT_TRUE(status);
    ASSERT_EQ(status->Booked.size(), 1u);
    EXPECT_EQ(status->Booked.front().TimeIn, QDateTime(Today, QTime(0, 0, 1)));
    EXPECT_EQ(status->Booked.front().Hours, Currency::FromWhole(8));
}

// An id without a row still gives a status, with zeros and no bookings, so a caller cannot use an
// empty result to detect a missing employee.
TEST_F(LeaveStatusTest, AnUnknownEmployeeHasNoHours)
{
    Open(QString());
    const auto status = ReadLeaveStatus(cn, 7, Today);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->Sick.IsZero());
    EXPECT_TRUE(status->Vacation.IsZero());
    EXPECT_TRUE(status->Booked.empty());
}

// The box needs the TimeClock name, an id in the optional argument and the same id in the next
// one. Each call breaks one of these and must return false without asking anything.
TEST_F(LeaveStatusTest, NothingIsShownOutsideTheCardOfTheListsEmployee)
{
    Open(QStringLiteral("INSERT INTO Employees (EmployeeId, LastName, Wage) VALUES (1, 'Doe', 20), (2, 'Doe', 20);"));
    DialogScript script;
    EXPECT_FALSE(DisplayEmpVacStatus(cn, QStringLiteral("AdminEmployees"), 1, 1, Today));
    // Employee 2 exists, so it is the differing ids that stop the box, not a missing row.
    EXPECT_FALSE(DisplayEmpVacStatus(cn, QStringLiteral("TimeClock"), 1, 2, Today));
    EXPECT_FALSE(DisplayEmpVacStatus(cn, QStringLiteral("TimeClock"), std::nullopt, 1, Today));
    EXPECT_TRUE(script.Asked().empty());
}

struct BalanceCase {
    Currency hours;
    const char* text;
};

// GoogleTest calls this to show the expected text when a case fails.
void PrintTo(const BalanceCase& c, std::ostream* os)
{
    *os << c.text;
}

class BalanceTextTest : public testing::TestWithParam<BalanceCase> {};

TEST_P(BalanceTextTest, HasOneDecimalAndNoLeadingZero)
{
    EXPECT_EQ(BalanceText(GetParam().hours), QString::fromUtf8(GetParam().text));
}

// FromRaw counts ten-thousandths: 72500 is 7.25 and rounds to 7.3, and -5000 is -0.5, written
// "-.5" with the sign kept and the zero dropped. Thousands get no separator.
INSTANTIATE_TEST_SUITE_P(Balances, BalanceTextTest,
                         testing::Values(BalanceCase{Currency(), ".0"}, BalanceCase{Currency::FromWhole(40), "40.0"},
                                         BalanceCase{Currency::FromRaw(5000), ".5"}, BalanceCase{Currency::FromRaw(72500), "7.3"},
                                         BalanceCase{Currency::FromWhole(-2), "-2.0"}, BalanceCase{Currency::FromRaw(-5000), "-.5"},
                                         BalanceCase{Currency::FromWhole(1234), "1234.0"}));

}
