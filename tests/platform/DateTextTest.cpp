/*
 * Checks turning dates into text and typed text into dates. GeneralDate and Format write a
 * QDateTime, the first by fixed rules and the second by a pattern or a named format. Parse,
 * ParseDated and ParseDay read text with growing strictness: Parse takes a day, a time or both,
 * ParseDated insists on a day, and ParseDay allows nothing but a day. All three give an empty
 * result for text they refuse. A time without a day is carried on ZeroDate, which is why that date
 * gets special treatment in both directions.
 */
#include "platform/format/DateText.h"

#include <gtest/gtest.h>

TEST(DateText, GeneralDateDropsMidnightAndZeroDate)
{
    EXPECT_EQ(datetext::GeneralDate(QDateTime(QDate(2026, 12, 7), QTime(15, 4, 5))), QStringLiteral("12/7/2026 3:04:05 PM"));
    // One second past midnight is enough to keep the time, and hour 0 is written as 12 AM. Only
    // exact midnight is dropped.
    EXPECT_EQ(datetext::GeneralDate(QDateTime(QDate(2026, 1, 2), QTime(0, 0, 1))), QStringLiteral("1/2/2026 12:00:01 AM"));
    EXPECT_EQ(datetext::GeneralDate(QDateTime(QDate(2026, 1, 2), QTime(12, 0))), QStringLiteral("1/2/2026 12:00:00 PM"));
    EXPECT_EQ(datetext::GeneralDate(QDateTime(QDate(2026, 1, 2), QTime(0, 0))), QStringLiteral("1/2/2026"));
    EXPECT_EQ(datetext::GeneralDate(QDateTime(datetext::ZeroDate(), QTime(9, 30))), QStringLiteral("9:30:00 AM"));
}

TEST(DateText, FormatPatterns)
{
    const QDateTime v(QDate(2026, 3, 8), QTime(21, 5, 9));
    struct Case {
        const char* pattern;
        const char* text;
    };
    // The meaning of mm depends on its place: after hh it is the minute (05), elsewhere the month
    // (03), while nn is the minute wherever it stands. An AM/PM marker switches the hour to
    // twelve-hour form, so 21 becomes 09 or 9. The marker's own letters decide the case and length
    // of what is written, as in pm, PM, P and p.
    const Case cases[] = {
        {"mm/dd/yyyy hh:mm:ss AMPM", "03/08/2026 09:05:09 PM"},
        {"m/d/yyyy", "3/8/2026"},
        {"Short Date", "3/8/2026"},
        {"General Date", "3/8/2026 9:05:09 PM"},
        {"yyyy-mm-dd hh:nn:ss", "2026-03-08 21:05:09"},
        {"ddd mmm d", "Sun Mar 8"},
        {"dddd, mmmm d, yyyy", "Sunday, March 8, 2026"},
        {"h:nn am/pm", "9:05 pm"},
        {"h:nn AM/PM", "9:05 PM"},
        {"h:nn A/P", "9:05 P"},
        {"h:nn a/p", "9:05 p"},
        {"yy", "26"},
        {"Medium Time", "09:05 PM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(datetext::Format(v, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.text)) << c.pattern;
}

TEST(DateText, ParsesWhatPeopleType)
{
    struct Case {
        const char* text;
        QDateTime expected; // invalid = not a date
    };
    const QDate d(2026, 12, 7);
    // The two-digit year 26 is read as 2026. Month 13 is refused, not swapped with the day, and
    // 13:00 PM is refused although 24-hour times are accepted without a marker. A month and day
    // without a year is no date.
    const Case cases[] = {
        {"12/7/2026", QDateTime(d, QTime(0, 0))},
        {"12/07/26", QDateTime(d, QTime(0, 0))},
        {"12/7/2026 3:04 PM", QDateTime(d, QTime(15, 4))},
        {"12/7/2026 3:04:05 pm", QDateTime(d, QTime(15, 4, 5))},
        {"12/7/2026 12:00:01 AM", QDateTime(d, QTime(0, 0, 1))},
        {"12/7/2026 15:04:05", QDateTime(d, QTime(15, 4, 5))},
        {"2026-12-07", QDateTime(d, QTime(0, 0))},
        {"2026-12-07 15:04:05", QDateTime(d, QTime(15, 4, 5))},
        {"3:04 PM", QDateTime(datetext::ZeroDate(), QTime(15, 4))},
        {"2/30/2026", QDateTime()},
        {"13/1/2026", QDateTime()},
        {"12/7/2026 13:00 PM", QDateTime()},
        {"12/7/2026 25:00", QDateTime()},
        {"hello", QDateTime()},
        {"", QDateTime()},
        {"12/7", QDateTime()},
    };
    for (const auto& c : cases) {
        const auto v = datetext::Parse(QString::fromLatin1(c.text));
        // Stops the test on a mismatch, so the value is compared below only when both sides hold a
        // date.
        ASSERT_EQ(v.has_value(), c.expected.isValid()) << c.text;
        if (v) {
            EXPECT_EQ(*v, c.expected) << c.text;
        }
    }
}

// Where a day belongs, a text must name one: a time alone lies on no day of its own.
TEST(DateText, ParseDatedRefusesATimeAloneAndReadsWhatNamesADay)
{
    // Parse must accept each text first; this proves that ParseDated refuses it for lacking a day
    // and not for being unreadable.
    for (const char* alone : {"8:30", "8:30 PM", "12 AM", "12a", "0:00", "23:59:59"}) {
        EXPECT_TRUE(datetext::Parse(QString::fromLatin1(alone))) << alone;
        EXPECT_FALSE(datetext::ParseDated(QString::fromLatin1(alone))) << alone;
    }
    EXPECT_EQ(datetext::ParseDated(QStringLiteral("3/7/1980")), QDateTime(QDate(1980, 3, 7), QTime(0, 0)));
    EXPECT_EQ(datetext::ParseDated(QStringLiteral("1980-03-07 08:30")), QDateTime(QDate(1980, 3, 7), QTime(8, 30)));
    // Typing the zero date itself names a day and is accepted, although its value is the one that
    // marks a bare time. The text has to decide, not the resulting date.
    EXPECT_EQ(datetext::ParseDated(QStringLiteral("12/30/1899")), QDateTime(datetext::ZeroDate(), QTime(0, 0)));
    EXPECT_FALSE(datetext::ParseDated(QStringLiteral("2/30/1980")));
    EXPECT_FALSE(datetext::ParseDated(QString()));
}

// Where a day alone belongs, a text that names a time of day too is refused, midnight included.
TEST(DateText, ParseDayReadsADayAloneAndRefusesAnyTimeOfDay)
{
    // Blanks around the day are ignored.
    EXPECT_EQ(datetext::ParseDay(QStringLiteral(" 1/9/2024 ")), QDate(2024, 1, 9));
    EXPECT_EQ(datetext::ParseDay(QStringLiteral("01/09/24")), QDate(2024, 1, 9));
    EXPECT_EQ(datetext::ParseDay(QStringLiteral("2024-01-09")), QDate(2024, 1, 9));
    // A time of 12 AM or 0:00 gives the same moment as the day alone, so looking for a
    // non-midnight result would let these through. The time must be noticed in the text.
    for (const char* bad : {"1/9/2024 5 PM", "1/9/2024 5", "1/9/2024 12 AM", "1/9/2024 0:00", "2024-01-09 00:00",
                            "2024-01-09 00:00:00", "5 PM", "12 AM", "2/30/2024", ""})
        EXPECT_FALSE(datetext::ParseDay(QString::fromLatin1(bad))) << bad;
}
