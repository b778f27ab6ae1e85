#include "timeclock/clock/TypedTime.h"

#include "platform/ado/JetSql.h"
#include "support/LocalTimeZone.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <optional>
#include <tuple>

namespace {

const QDate Today(2026, 12, 15);

QDateTime At(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

struct TypedCase {
    const char* typed;
    std::optional<QDateTime> expected;
};

// Test names must not hold a semicolon, which would split the name in the test list.
void PrintTo(const TypedCase& c, std::ostream* os)
{
    const QString typed = QString::fromUtf8(c.typed);
    if (typed.isEmpty())
        *os << "(empty)";
    else if (typed.trimmed().isEmpty())
        *os << "(blanks)";
    else
        *os << QString(typed).replace(QLatin1Char(';'), QStringLiteral("(semicolon)")).toStdString();
}

class CompleteTypedTimeTest : public testing::TestWithParam<TypedCase> {};

TEST_P(CompleteTypedTimeTest, CompletesOrRefusesTheTypedText)
{
    const TypedCase& c = GetParam();
    EXPECT_EQ(CompleteTypedTime(QString::fromUtf8(c.typed), Today), c.expected) << c.typed;
}

INSTANTIATE_TEST_SUITE_P(
    TypedTimes, CompleteTypedTimeTest,
    testing::Values(
        // A time alone gets today's date.
        TypedCase{"8:30 PM", At(2026, 12, 15, 20, 30)},
        TypedCase{"8 pm", At(2026, 12, 15, 20, 0)},
        TypedCase{"07:15:09", At(2026, 12, 15, 7, 15, 9)},
        // Hyphens and semicolons as the number pad types them.
        TypedCase{"12-15-2026 8;30 am", At(2026, 12, 15, 8, 30)},
        TypedCase{"12/15/2026 8:30 am", At(2026, 12, 15, 8, 30)},
        // The card's own form is accepted back as it shows.
        TypedCase{"12/14/2026 08:30:00 PM", At(2026, 12, 14, 20, 30)},
        // A date alone is that day at midnight.
        TypedCase{"12/1/2026", At(2026, 12, 1, 0, 0)},
        // The year numbers decide, not the time elapsed: 2015 is 11 years off even on December 31.
        TypedCase{"12/31/2015 11:59 PM", At(2026, 12, 15, 23, 59)},
        TypedCase{"1/2/2016 6:00 AM", At(2016, 1, 2, 6, 0)},
        TypedCase{"3/4/2037 7:00 AM", At(2026, 12, 15, 7, 0)},
        TypedCase{"3/4/2036 7:00 AM", At(2036, 3, 4, 7, 0)},
        // Empty or no date: the cell keeps its previous value.
        TypedCase{"", std::nullopt},
        TypedCase{"   ", std::nullopt},
        TypedCase{"soon", std::nullopt},
        TypedCase{"13/45/2026 8:00 AM", std::nullopt},
        TypedCase{"25:00", std::nullopt},
        TypedCase{"13:00 PM", std::nullopt}));

TEST(CardKeyFilter, TypingADateOnTheNumberPadArrivesWithSlashesAndColons)
{
    QString cell;
    int beeps = 0;
    for (const QChar c : QStringLiteral("12-15-2026 8;30 am")) {
        const CardKey key = FilterCardKey(c.unicode(), false);
        beeps += key.Beep ? 1 : 0;
        if (key.KeyAscii != 0)
            cell += QChar(key.KeyAscii);
    }
    EXPECT_EQ(cell, QStringLiteral("12/15/2026 8:30 am"));
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(CompleteTypedTime(cell, Today), At(2026, 12, 15, 8, 30));
}

TEST(CardKeyFilter, AcceptsOnlyWhatDatesAndTimesAreWrittenWith)
{
    for (int k = 1; k < 128; ++k) {
        const bool accepted = k == KeyBackspace || k == KeyTab || k == KeyEscape || k == ' ' || k == '/' || k == ':'
            || (k >= '0' && k <= '9') || k == 'A' || k == 'M' || k == 'P' || k == 'a' || k == 'm' || k == 'p';
        const bool replaced = k == '-' || k == ';';
        const CardKey key = FilterCardKey(k, false);
        EXPECT_EQ(key.Beep, !accepted && !replaced) << k;
        EXPECT_EQ(key.KeyAscii, replaced ? (k == '-' ? '/' : ':') : (accepted ? k : 0)) << k;
        EXPECT_FALSE(key.TimeInFirst) << k;
    }
}

TEST(CardKeyFilter, RefusedKeysIncludeEnterFullStopAndOtherLetters)
{
    for (const int k : std::initializer_list<int>{13, '.', 'x', 'X', 'b', ','}) {
        const CardKey key = FilterCardKey(k, false);
        EXPECT_TRUE(key.Beep) << k;
        EXPECT_EQ(key.KeyAscii, 0) << k;
    }
}

TEST(CardKeyFilter, NothingReachesTimeOutBeforeTimeInNotEvenEsc)
{
    for (const int k : std::initializer_list<int>{'8', KeyEscape, KeyBackspace}) {
        const CardKey key = FilterCardKey(k, true);
        EXPECT_EQ(key.KeyAscii, 0) << k;
        EXPECT_TRUE(key.TimeInFirst) << k;
        EXPECT_FALSE(key.Beep) << k;
    }
    // A refused key still beeps there.
    EXPECT_TRUE(FilterCardKey('x', true).Beep);
}

struct HoursCase {
    QDateTime in;
    QDateTime out;
    const char* type;
    Currency expected;
};

void PrintTo(const HoursCase& c, std::ostream* os)
{
    *os << c.in.toString(Qt::ISODate).toStdString() << " to " << c.out.toString(Qt::ISODate).toStdString() << ' ' << c.type;
}

class SessionHoursTest : public testing::TestWithParam<HoursCase> {};

TEST_P(SessionHoursTest, CountsWholeSecondsAsHours)
{
    const HoursCase& c = GetParam();
    EXPECT_EQ(SessionHours(c.in, c.out, QString::fromUtf8(c.type)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, SessionHoursTest,
    testing::Values(HoursCase{At(2026, 12, 14, 8, 0), At(2026, 12, 14, 16, 0), "HoursWorked", Currency::FromWhole(8)},
                    // Hundredths, as a punch of the same span stores them.
                    HoursCase{At(2026, 12, 14, 8, 0), At(2026, 12, 14, 16, 20), "VacationHrs", Currency::FromRaw(83300)},
                    HoursCase{At(2026, 12, 14, 8, 0), At(2026, 12, 14, 16, 40), "HoursWorked", Currency::FromRaw(86700)},
                    // TimeOut before TimeIn: no time went by, never negative hours.
                    HoursCase{At(2026, 12, 14, 16, 0), At(2026, 12, 14, 14, 30), "HoursWorked", Currency()},
                    HoursCase{At(2026, 12, 14, 16, 0), At(2026, 12, 14, 14, 30), "Lunch/Break", Currency()},
                    // Across midnight.
                    HoursCase{At(2026, 12, 14, 22, 0), At(2026, 12, 15, 1, 0), "HoursWorked", Currency::FromWhole(3)},
                    // A break counts against the worked hours.
                    HoursCase{At(2026, 12, 14, 12, 0), At(2026, 12, 14, 12, 30), "Lunch/Break", Currency::FromRaw(-5000)},
                    HoursCase{At(2026, 12, 14, 12, 0), At(2026, 12, 14, 12, 30), "lunch/break", Currency::FromRaw(-5000)},
                    // A 40-minute break is -0.6666..: its hundredths round away from zero.
                    HoursCase{At(2026, 12, 14, 12, 0), At(2026, 12, 14, 12, 40), "Lunch/Break", Currency::FromRaw(-6700)}));

TEST(SessionHours, CountTheRealTimeAcrossADaylightChange)
{
    const LocalTimeZone berlin("Europe/Berlin");
    struct Case {
        QDateTime in;
        QDateTime out;
        Currency expected;
    };
    const Case cases[] = {
        // Typed 02:45 then 02:15 on the night the clocks go back: out half an hour before in on the
        // same showing, or half an hour after it on the next: the half hour that went by.
        {At(2024, 10, 27, 2, 45), At(2024, 10, 27, 2, 15), Currency::FromRaw(5000)},
        {At(2024, 10, 27, 2, 50), At(2024, 10, 27, 2, 10), Currency::FromRaw(3300)},
        // Out ten minutes before in: only the first 02:20 to the second 02:10 goes forward.
        {At(2024, 10, 27, 2, 20), At(2024, 10, 27, 2, 10), Currency::FromRaw(8300)},
        // In before the repeated hour, out after it: the hour repeated went by.
        {At(2024, 10, 27, 1, 45), At(2024, 10, 27, 3, 15), Currency::FromRaw(25000)},
        {At(2024, 10, 27, 1, 0), At(2024, 10, 27, 7, 0), Currency::FromWhole(7)},
        // The night the clocks go forward: 00:30 to 07:30 is six hours.
        {At(2024, 3, 31, 0, 30), At(2024, 3, 31, 7, 30), Currency::FromWhole(6)},
        {At(2024, 3, 30, 22, 0), At(2024, 3, 31, 4, 0), Currency::FromWhole(5)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SessionHours(c.in, c.out, QStringLiteral("HoursWorked")), c.expected)
            << c.in.toString(Qt::ISODate).toStdString() << " to " << c.out.toString(Qt::ISODate).toStdString();
}

TEST(RecomputeHours, AnOpenSessionRecomputesNothing)
{
    for (const QVariant& other : {QVariant(), QVariant(QString()), QVariant(QStringLiteral("  "))})
        EXPECT_EQ(RecomputeHours(At(2026, 12, 14, 8, 0), true, other, QStringLiteral("HoursWorked")).Result,
                  HoursRecompute::Unchanged);
}

TEST(RecomputeHours, UsesTheStoredFormOfTheOtherTime)
{
    const HoursRecompute r =
        RecomputeHours(At(2026, 12, 14, 14, 0), false, QStringLiteral("2026-12-14 08:00:00"), QStringLiteral("VacationHrs"));
    EXPECT_EQ(r.Result, HoursRecompute::Computed);
    EXPECT_EQ(r.Hours, Currency::FromWhole(6));
}

TEST(RecomputeHours, AnUnreadableOtherTimeFailsWithAMessageNamingIt)
{
    const HoursRecompute r =
        RecomputeHours(At(2026, 12, 14, 8, 0), true, QStringLiteral("tomorrow"), QStringLiteral("HoursWorked"));
    EXPECT_EQ(r.Result, HoursRecompute::Failed);
    EXPECT_TRUE(r.Message.contains(QStringLiteral("TimeOut"))) << r.Message.toStdString();
    EXPECT_TRUE(r.Hours.IsZero());
}

}

namespace {

// Where the clock goes from 00:00 straight to 01:00, a typed date alone (or its midnight) is the
// day's first moment, which a card can store, and a time of the skipped hour is refused.
TEST(CompleteTypedTimeZone, SkippedMidnightIsTheDaysFirstMomentAndTheSkippedHourIsRefused)
{
    for (const auto& [zone, day, typedDay] : {std::tuple{"America/Santiago", QDate(2024, 9, 8), "9/8/2024"},
                                              std::tuple{"America/Havana", QDate(2024, 3, 10), "3/10/2024"}}) {
        SCOPED_TRACE(zone);
        const LocalTimeZone local(zone);
        for (const QString& typed : {QString::fromLatin1(typedDay), QString::fromLatin1(typedDay) + QStringLiteral(" 12:00 AM")}) {
            const auto value = CompleteTypedTime(typed, day);
            ASSERT_TRUE(value) << typed.toStdString();
            EXPECT_TRUE(value->isValid());
            EXPECT_EQ(ado::IsoDateTime(*value).toStdString(), day.toString(Qt::ISODate).toStdString() + " 01:00:00");
        }
        EXPECT_FALSE(CompleteTypedTime(QString::fromLatin1(typedDay) + QStringLiteral(" 12:30 AM"), day));
        EXPECT_FALSE(CompleteTypedTime(QStringLiteral("12:30 AM"), day));
        EXPECT_EQ(CompleteTypedTime(QStringLiteral("1:30 AM"), day), QDateTime(day, QTime(1, 30)));
    }
}

}

namespace {

// Where the clock goes back at midnight a row of a split night is counted again on the card as the
// punch counted it, where the punch wrote its 23:59:59 end or 00:00:01 start as the day's bound: the
// row that ends at 23:59:59 runs to the end of its day (Santiago and Tehran show the hour before
// midnight twice), the one that starts at 00:00:01 starts with its day (Havana shows the hour after
// it twice). The same readings typed on a row no split wrote are times like any other, read on the
// showing with the least change of offset. New York goes back at 02:00 and counts them all the
// plain way.
struct RepeatedMidnightRow {
    const char* Zone;
    QDateTime In;
    QDateTime Out;
    DayBoundEnd Bound; // the end the split wrote as the day's bound
    const char* SplitHours;
    const char* TypedHours;
};

class SessionHoursRepeatedMidnightTest : public testing::TestWithParam<RepeatedMidnightRow> {};

TEST_P(SessionHoursRepeatedMidnightTest, OnlyTheBoundASplitWroteStandsForTheDaysEndOrBeginning)
{
    const RepeatedMidnightRow& row = GetParam();
    const LocalTimeZone zone(row.Zone);
    const Currency split = *Currency::FromText(QString::fromLatin1(row.SplitHours));
    const Currency typed = *Currency::FromText(QString::fromLatin1(row.TypedHours));
    EXPECT_EQ(SessionHours(row.In, row.Out, QStringLiteral("HoursWorked"), row.Bound), split);
    EXPECT_EQ(SessionHours(row.In, row.Out, QStringLiteral("HoursWorked")), typed);
    // The time typed is the one the split did not write; the other keeps what it stands for.
    const bool typingIn = row.Bound == DayBoundEnd::TimeOut;
    const QDateTime accepted = typingIn ? row.In : row.Out;
    const QVariant other = ado::IsoDateTime(typingIn ? row.Out : row.In);
    for (const DayBoundEnd bound : {row.Bound, DayBoundEnd::None}) {
        const HoursRecompute r = RecomputeHours(accepted, typingIn, other, QStringLiteral("HoursWorked"), bound);
        EXPECT_EQ(r.Result, HoursRecompute::Computed);
        EXPECT_EQ(r.Hours, bound == row.Bound ? split : typed) << (bound == row.Bound ? "bound" : "typed");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Zones, SessionHoursRepeatedMidnightTest,
    testing::Values(
        RepeatedMidnightRow{"America/Santiago", At(2024, 4, 6, 21, 0), At(2024, 4, 6, 23, 59, 59), DayBoundEnd::TimeOut, "4.00", "3.00"},
        RepeatedMidnightRow{"America/Santiago", At(2024, 4, 7, 0, 0, 1), At(2024, 4, 7, 3, 0), DayBoundEnd::TimeIn, "3.00", "3.00"},
        RepeatedMidnightRow{"Asia/Tehran", At(2022, 9, 21, 21, 0), At(2022, 9, 21, 23, 59, 59), DayBoundEnd::TimeOut, "4.00", "3.00"},
        RepeatedMidnightRow{"America/Havana", At(2024, 11, 2, 21, 0), At(2024, 11, 2, 23, 59, 59), DayBoundEnd::TimeOut, "3.00", "3.00"},
        RepeatedMidnightRow{"America/Havana", At(2024, 11, 3, 0, 0, 1), At(2024, 11, 3, 3, 0), DayBoundEnd::TimeIn, "4.00", "3.00"},
        RepeatedMidnightRow{"America/New_York", At(2024, 11, 2, 21, 0), At(2024, 11, 2, 23, 59, 59), DayBoundEnd::TimeOut, "3.00", "3.00"},
        RepeatedMidnightRow{"America/New_York", At(2024, 11, 3, 0, 0, 1), At(2024, 11, 3, 3, 0), DayBoundEnd::TimeIn, "4.00", "4.00"}),
    [](const auto& info) {
        return QString::fromLatin1(info.param.Zone).section(QLatin1Char('/'), 1).toStdString() + "_" + std::to_string(info.index);
    });

}
