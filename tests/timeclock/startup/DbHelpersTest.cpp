/*
 * Pins the text that two helpers put into SQL: quote doubling for string literals, and date
 * literals between # signs, with Null for whatever holds no date.
 */
#include "timeclock/startup/DbHelpers.h"

#include <QDateTime>

#include <gtest/gtest.h>

TEST(ApostropheEscape, DoublesEverySingleQuote)
{
    EXPECT_EQ(ApostropheEscape(QStringLiteral("O'Neil")), QStringLiteral("O''Neil"));
    EXPECT_EQ(ApostropheEscape(QString()), QString());
    EXPECT_EQ(ApostropheEscape(QStringLiteral("''")), QStringLiteral("''''"));
    EXPECT_EQ(ApostropheEscape(QStringLiteral("no quotes")), QStringLiteral("no quotes"));
}

TEST(ApostropheEscape, HandlesTextsLongerThanSixteenBits)
{
    // 40001 characters go in, past 32767, the largest signed 16-bit number, and 40002 must come
    // out. The quote stands last, so a length cut short on the way would lose it.
    const QString in = QString(40000, QLatin1Char('a')) + QLatin1Char('\'');
    const QString out = ApostropheEscape(in);
    EXPECT_EQ(out.size(), in.size() + 1);
    EXPECT_TRUE(out.endsWith(QStringLiteral("a''")));
}

TEST(tcQryDate, WritesMonthDayYearOrNull)
{
    EXPECT_EQ(tcQryDate(QVariant()), QStringLiteral("Null"));
    EXPECT_EQ(tcQryDate(QVariant(QString())), QStringLiteral("Null"));
    EXPECT_EQ(tcQryDate(QVariant(QStringLiteral("not a date"))), QStringLiteral("Null"));
    EXPECT_EQ(tcQryDate(QDateTime(QDate(2026, 12, 7), QTime(0, 0))), QStringLiteral("#12/7/2026#"));
    // A time of midnight is left out of the literal; any other is written on the 12-hour clock.
    EXPECT_EQ(tcQryDate(QDateTime(QDate(2026, 12, 7), QTime(23, 59, 59))), QStringLiteral("#12/7/2026 11:59:59 PM#"));
    EXPECT_EQ(tcQryDate(QVariant(QStringLiteral("12/7/2026 11:59:59 PM"))), QStringLiteral("#12/7/2026 11:59:59 PM#"));
    EXPECT_EQ(tcQryDate(QDate(2026, 1, 5)), QStringLiteral("#1/5/2026#"));
}
