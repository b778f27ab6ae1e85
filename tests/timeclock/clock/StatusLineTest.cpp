/*
 * Checks the week line and its tooltip for each overtime method from 0 to 3, and for a number
 * outside that range. One fixed set of hours feeds every case, so the differences between the
 * expected strings come from the method number alone.
 */
#include "timeclock/clock/StatusLine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

HoursResult Figures()
{
    // No two figures are equal, so a value printed under the wrong label changes the text and
    // fails the comparison.
    HoursResult h;
    h.HrsThisWk = QStringLiteral("41.00");
    h.RgHrs = QStringLiteral("40.00");
    h.OtHrs = QStringLiteral("1.00");
    h.DblOtHrs = QStringLiteral("0.50");
    h.VacHrs = QStringLiteral("8.00");
    h.SickHrs = QStringLiteral("4.00");
    h.HolidayHrs = QStringLiteral("2.00");
    return h;
}

struct StatusCase {
    int method;
    const char* toolTip;
    const char* text;
};

class StatusLineTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusLineTest, WeekLineFollowsTheOvertimeMethod)
{
    const StatusCase& c = GetParam();
    const StatusLine line = StatusLineFor(c.method, Figures());
    // Stops the test here when there is no tip, since dereferencing an empty optional is
    // undefined.
    ASSERT_TRUE(line.ToolTip.has_value());
    EXPECT_EQ(*line.ToolTip, QString::fromLatin1(c.toolTip));
    EXPECT_EQ(line.Text, QString::fromLatin1(c.text));
}

// The match is exact, blanks included: four stand before "As of" for methods 0 and 3, one for 1
// and two for 2. Method 0 leaves out DblOtHrs although Figures() sets it to 0.50.
INSTANTIATE_TEST_SUITE_P(
    Methods, StatusLineTest,
    ::testing::Values(
        StatusCase{0, "Total Hrs This Week, Regular Hours, Overtime Hours, Vacation Hours, Sick Hours, Holiday Hours",
                   "HrsThisWk:41.00  RgHrs:40.00  OtHrs:1.00  VacHrs:8.00  SickHrs:4.00  HolidayHrs:2.00    As of -->"},
        StatusCase{1, "Total Hrs This Week, Regular Hours, Standard Overtime Hours, Double Overtime Hours, Holiday Hours",
                   "HrsThisWk:41.00  RgHrs:40.00  OtHrs:1.00  DblOtHrs:0.50  VacHrs:8.00  SickHrs:4.00  HolidayHrs:2.00 As of -->"},
        StatusCase{2, "Total Hrs This Week, Regular Hours, Standard Overtime Hours, Double Overtime Hours, Holiday Hours",
                   "HrsThisWk:41.00  RgHrs:40.00  OtHrs:1.00  DblOtHrs:0.50  VacHrs:8.00  SickHrs:4.00  HolidayHrs:2.00  As of -->"},
        StatusCase{3, "Total Hrs This Week, Regular Hours, Vacation Hours, Sick Hours, Holiday Hours",
                   "HrsThisWk:41.00  RgHrs:40.00  VacHrs:8.00  SickHrs:4.00  HolidayHrs:2.00    As of this date -->"}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return "Method" + std::to_string(info.param.method); });

TEST(StatusLineOtherMethodTest, UnknownMethodKeepsTheTipAndEmptiesTheText)
{
    const StatusLine line = StatusLineFor(7, Figures());
    // An empty optional is distinct from an empty tip, so a caller can tell "no new tip" from
    // "clear it".
    EXPECT_FALSE(line.ToolTip.has_value());
    EXPECT_TRUE(line.Text.isEmpty());
}

}
