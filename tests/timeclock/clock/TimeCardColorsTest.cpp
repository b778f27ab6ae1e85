/*
 * Checks how a time card's cells look: the text colour that a session type gives, which columns
 * take that colour, and the text shown for a stored value. The colour lookups return an optional,
 * and an empty one means that no colour of its own applies. The cell colour tests use the vacation
 * colour from the session type table, so a change to that colour has to be made in both places.
 */
#include "timeclock/clock/TimeCardColors.h"
#include "timeclock/clock/TimeCardCells.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

struct ColourCase {
    const char* type;
    QColor colour;
};

class SessionTextColorTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(SessionTextColorTest, EachSessionTypeHasItsColour)
{
    const auto colour = SessionTextColor(QString::fromLatin1(GetParam().type));
    ASSERT_TRUE(colour.has_value());
    EXPECT_EQ(*colour, GetParam().colour);
}

// The last row repeats VacationHrs in lower case and expects the same colour, so the lookup must
// ignore case.
INSTANTIATE_TEST_SUITE_P(Types, SessionTextColorTest,
                         ::testing::Values(ColourCase{"HoursWorked", QColor(0, 0, 0)},
                                           ColourCase{"VacationHrs", QColor(139, 0, 0)},
                                           ColourCase{"SickHours", QColor(100, 160, 0)},
                                           ColourCase{"HolidayHours", QColor(255, 120, 0)},
                                           ColourCase{"Lunch/Break", QColor(150, 150, 200)},
                                           ColourCase{"vacationhrs", QColor(139, 0, 0)}),
                         [](const ::testing::TestParamInfo<ColourCase>& info) {
                             std::string name;
                             for (const char* c = info.param.type; *c; ++c) {
                                 // GoogleTest parameter names may hold only letters, digits and
                                 // underscores, so "Lunch/Break" becomes "LunchBreak4". The cast
                                 // is needed because std::isalnum is undefined for negative char
                                 // values.
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             }
                             // The index keeps names unique even where two types differ only in
                             // case, as in "VacationHrs1" and "vacationhrs5".
                             return name + std::to_string(info.index);
                         });

TEST(TimeCardColorsTest, OtherTypesKeepTheColumnsColours)
{
    EXPECT_FALSE(SessionTextColor(QString()).has_value());
    EXPECT_FALSE(SessionTextColor(QStringLiteral("Overtime")).has_value());
}

TEST(TimeCardColorsTest, OnlyHoursAndSessionTypeOfALockedCardAreColoured)
{
    const QString vacation = QStringLiteral("VacationHrs");
    // An empty optional never equals a colour, so these comparisons also fail if none is returned.
    EXPECT_EQ(CardCellTextColor(true, QStringLiteral("Hours"), vacation), QColor(139, 0, 0));
    EXPECT_EQ(CardCellTextColor(true, QStringLiteral("SessionType"), vacation), QColor(139, 0, 0));
    EXPECT_FALSE(CardCellTextColor(true, QStringLiteral("TimeIn"), vacation).has_value());
    EXPECT_FALSE(CardCellTextColor(true, QStringLiteral("TimeOut"), vacation).has_value());
    // The same column and type as the first check, with only the flag changed, shows that the flag
    // alone can withhold the colour.
    EXPECT_FALSE(CardCellTextColor(false, QStringLiteral("Hours"), vacation).has_value());
}

TEST(TimeCardCellsTest, CardShowsTimesAndHoursInItsFormats)
{
    EXPECT_EQ(CardCellText(QStringLiteral("TimeIn"), QStringLiteral("2024-03-13 16:30:05")), QStringLiteral("03/13/2024 04:30:05 PM"));
    // Just after midnight the hour reads 12 AM, not 00.
    EXPECT_EQ(CardCellText(QStringLiteral("TimeOut"), QStringLiteral("2024-03-13 00:00:01")), QStringLiteral("03/13/2024 12:00:01 AM"));
    EXPECT_EQ(CardCellText(QStringLiteral("Hours"), 8.5), QStringLiteral("8.50"));
    EXPECT_EQ(CardCellText(QStringLiteral("Hours"), -0.5), QStringLiteral("-0.50"));
    // A null value gives empty text rather than "0.00".
    EXPECT_EQ(CardCellText(QStringLiteral("Hours"), QVariant()), QString());
    EXPECT_EQ(CardCellText(QStringLiteral("SessionType"), QStringLiteral("SickHours")), QStringLiteral("SickHours"));
}

}
