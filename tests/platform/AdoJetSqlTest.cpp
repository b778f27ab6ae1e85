/*
 * Checks SQL text handling at two levels. TranslateJet, IsoDateTime and ParseStoredDate are called
 * directly with plain values and need no database. The isnull, format and DatePart functions are
 * run inside real SELECT statements: a test opens a Connection on a database in its own temporary
 * folder, and a Recordset or the Evaluate helper reads the result back. The two levels depend on
 * each other, because date literals and True in those statements must be translated before the
 * functions see them.
 */
#include "platform/ado/Connection.h"
#include "platform/ado/JetSql.h"
#include "platform/ado/Recordset.h"

#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace {

// Runs the expression as a one-column SELECT and returns that column of the first row. The
// expression is pasted in as SQL, so text in it needs its own quotes. A failed Open is recorded
// with the engine's description but does not stop the test, so the caller's comparison still runs
// afterwards.
QVariant Evaluate(ado::Connection& cn, const QString& expression)
{
    ado::Recordset rs;
    EXPECT_TRUE(rs.Open(QStringLiteral("SELECT ") + expression, cn)) << expression.toStdString() << ": "
                                                                       << rs.LastError().Description.toStdString();
    return rs.Field(0);
}

}

TEST(AdoJetSql, TranslatesTheEngineFormsOutsideQuotes)
{
    struct Case {
        const char* jet;
        const char* sqlite;
    };
    // Each pair shows one rule. 12:00:01 AM becomes hour 00 and 11:59:59 PM hour 23, and a time
    // without a day is placed on 1899-12-30. True becomes -1 and False 0, but only as whole words,
    // so TrueName stays. Text in single quotes, double quotes or brackets is left alone, and the
    // doubled quote in It''s must not end the string early. Added varchar and Text columns get
    // COLLATE NOCASE, placed before NULL, while Money and Date columns do not.
    const Case cases[] = {
        {"SELECT * FROM TimeClock WHERE TimeIn >= #12/7/2026 12:00:01 AM# AND TimeIn <= #12/7/2026 11:59:59 PM#",
         "SELECT * FROM TimeClock WHERE TimeIn >= '2026-12-07 00:00:01' AND TimeIn <= '2026-12-07 23:59:59'"},
        {"WHERE d = #1/5/2026#", "WHERE d = '2026-01-05 00:00:00'"},
        {"WHERE d = #1/5/2026 3:04 PM#", "WHERE d = '2026-01-05 15:04:00'"},
        {"WHERE d = #1/5/2026 15:04:05#", "WHERE d = '2026-01-05 15:04:05'"},
        {"WHERE t = #3:04:05 PM#", "WHERE t = '1899-12-30 15:04:05'"},
        {"WHERE t = #15:04#", "WHERE t = '1899-12-30 15:04:00'"},
        {"WHERE isnull(TimeOut) = True AND Posted = False", "WHERE jet_isnull(TimeOut) = -1 AND Posted = 0"},
        {"Update T set a = TRUE, TrueName = 'x'", "Update T set a = -1, TrueName = 'x'"},
        {"Delete * from TimeClock where TrxId = 3", "DELETE FROM TimeClock where TrxId = 3"},
        {"delete   *\n  FROM Passwords", "DELETE FROM Passwords"},
        {"DELETE FROM Passwords", "DELETE FROM Passwords"},
        {"UPDATE Passwords SET Hint = 'It''s #1/2/2026# and True' WHERE [True Name] = \"False\"",
         "UPDATE Passwords SET Hint = 'It''s #1/2/2026# and True' WHERE [True Name] = \"False\""},
        {"SELECT '#' , # not a date #", "SELECT '#' , # not a date #"},
        {"ALTER TABLE Employees ADD SocSecNum varchar(11) NULL",
         "ALTER TABLE Employees ADD SocSecNum varchar(11) COLLATE NOCASE NULL"},
        {"ALTER TABLE TimeClock ADD ST varchar(12)", "ALTER TABLE TimeClock ADD ST varchar(12) COLLATE NOCASE"},
        {"alter table T add column Note Text", "alter table T add column Note Text COLLATE NOCASE"},
        {"ALTER TABLE Employees ADD vhrs Money ", "ALTER TABLE Employees ADD vhrs Money "},
        {"ALTER TABLE Employees ADD DateHired Date", "ALTER TABLE Employees ADD DateHired Date"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ado::TranslateJet(QString::fromLatin1(c.jet)).toStdString(), c.sqlite);
}

TEST(AdoJetSql, StoredDatesReadBackAndWriteAsIso)
{
    const QDateTime value(QDate(2026, 12, 7), QTime(15, 4, 5));
    EXPECT_EQ(ado::IsoDateTime(value), QStringLiteral("2026-12-07 15:04:05"));
    EXPECT_EQ(ado::IsoDateTime(QDate(2026, 1, 2)), QStringLiteral("2026-01-02 00:00:00"));
    // A stored value may be text with a time, text with a day alone, or a QDate. The last two are
    // read as midnight of that day.
    EXPECT_EQ(ado::ParseStoredDate(QStringLiteral("2026-12-07 15:04:05")), value);
    EXPECT_EQ(ado::ParseStoredDate(QStringLiteral("2026-12-07")), QDateTime(QDate(2026, 12, 7), QTime(0, 0)));
    EXPECT_EQ(ado::ParseStoredDate(QDate(2026, 12, 7)), QDateTime(QDate(2026, 12, 7), QTime(0, 0)));
    // These give no date at all rather than a guess: a Null, text in month/day/year order, a day
    // the calendar lacks, and an integer whose digits merely look like a date.
    EXPECT_FALSE(ado::ParseStoredDate(QVariant()));
    EXPECT_FALSE(ado::ParseStoredDate(QStringLiteral("12/7/2026")));
    EXPECT_FALSE(ado::ParseStoredDate(QStringLiteral("2026-02-30 10:00:00")));
    EXPECT_FALSE(ado::ParseStoredDate(QVariant(20261207)));
}

TEST(AdoJetSql, IsNullComparesWithTrue)
{
    TempProgramFolder folder;
    ado::Connection cn;
    // One row has no TimeOut and the other has one, so a filter that matched nothing or everything
    // would show in the record count.
    ASSERT_TRUE(cn.Open(folder.DatabaseWithSql(QStringLiteral(
        "INSERT INTO TimeClock (EmployeeId, TimeIn, TimeOut) VALUES (1, '2026-12-07 08:00:00', NULL);"
        "INSERT INTO TimeClock (EmployeeId, TimeIn, TimeOut) VALUES (1, '2026-12-06 08:00:00', '2026-12-06 16:00:00');"))));
    ado::Recordset rs;
    // True reaches the engine as -1, so isnull has to yield -1 for a Null; a result of 1 would
    // match no row here.
    ASSERT_TRUE(rs.Open(QStringLiteral("SELECT TimeIn FROM TimeClock WHERE isnull(TimeOut) = True"), cn));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Field(QStringLiteral("TimeIn")).toString(), QStringLiteral("2026-12-07 08:00:00"));
    // Empty text is a value, not a Null, so the answer is 0.
    EXPECT_EQ(Evaluate(cn, QStringLiteral("IsNull('')")).toLongLong(), 0);
}

TEST(AdoJetSql, FormatGivesTheEngineText)
{
    TempProgramFolder folder;
    ado::Connection cn;
    ASSERT_TRUE(cn.Open(folder.CopyBaseDatabase()));
    struct Case {
        const char* expression;
        const char* text;
    };
    // Without a pattern, text that reads as a date loses a midnight time, and the day 1899-12-30
    // is dropped so that only the time shows; numbers and other text pass through. 7.125 is exact
    // in binary, so 7.13 shows that a half is rounded away from zero, where rounding to even would
    // give 7.12. The text '8' is turned into a number when the pattern is numeric.
    const Case cases[] = {
        {"format('2026-12-07 15:04:05')", "12/7/2026 3:04:05 PM"},
        {"format('2026-12-07 00:00:00')", "12/7/2026"},
        {"format('2026-12-07')", "12/7/2026"},
        {"format('1899-12-30 09:30:00')", "9:30:00 AM"},
        {"format(12)", "12"},
        {"format(12.5)", "12.5"},
        {"format('Pay period 3')", "Pay period 3"},
        {"format('2026-12-07 15:04:05', 'Short Date')", "12/7/2026"},
        {"format('2026-03-08 15:04:05', 'mm/dd/yyyy')", "03/08/2026"},
        {"format('2026-03-08 15:04:05', 'm/d/yyyy')", "3/8/2026"},
        {"format('2026-03-08 15:04:05', 'General Date')", "3/8/2026 3:04:05 PM"},
        {"format('2026-03-08 15:04:05', 'yyyy')", "2026"},
        {"format(#3/8/2026#, 'mm/dd/yyyy')", "03/08/2026"},
        {"format(7.125, '0.00')", "7.13"},
        {"format(-0.5, '0.00')", "-0.50"},
        {"format(1234.5, 'Standard')", "1,234.50"},
        {"format('8', '0.00')", "8.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Evaluate(cn, QString::fromLatin1(c.expression)).toString().toStdString(), c.text) << c.expression;
    // Null passes through as Null and does not become empty text.
    EXPECT_TRUE(Evaluate(cn, QStringLiteral("format(NULL)")).isNull());
}

TEST(AdoJetSql, DatePartTakesEachInterval)
{
    TempProgramFolder folder;
    ado::Connection cn;
    ASSERT_TRUE(cn.Open(folder.CopyBaseDatabase()));
    // Sunday March 8, 2026; January 1, 2026 was a Thursday.
    struct Case {
        const char* interval;
        int part;
    };
    // March 8 is day 31 + 28 + 8 = 67 of the year. Weeks start on Sunday, so w is 1. Week 1 is
    // only January 1 to 3, week 2 starts on January 4, and nine weeks later March 8 opens week 11.
    // Minutes are n because m is the month.
    const Case cases[] = {{"yyyy", 2026}, {"q", 1}, {"m", 3}, {"y", 67}, {"d", 8}, {"w", 1},
                          {"ww", 11},     {"h", 21}, {"n", 5}, {"s", 9}};
    for (const Case& c : cases) {
        const QString expression = QStringLiteral("DatePart('%1', '2026-03-08 21:05:09')").arg(QString::fromLatin1(c.interval));
        EXPECT_EQ(Evaluate(cn, expression).toLongLong(), c.part) << c.interval;
    }
    // Saturday January 3 closes the short first week and Sunday January 4 already belongs to week
    // 2, so a week number can change after fewer than seven days.
    EXPECT_EQ(Evaluate(cn, QStringLiteral("DatePart('ww', '2026-01-03')")).toLongLong(), 1);
    EXPECT_EQ(Evaluate(cn, QStringLiteral("DatePart('ww', '2026-01-04')")).toLongLong(), 2);
    EXPECT_EQ(Evaluate(cn, QStringLiteral("DatePart('m', #12/7/2026 3:04:05 PM#)")).toLongLong(), 12);
    EXPECT_TRUE(Evaluate(cn, QStringLiteral("DatePart('m', NULL)")).isNull());
}

// A number beyond what the functions convert fails the statement; it is never turned into a
// wrapped figure or a date of another year.
TEST(AdoJetSql, FormatAndDatePartRefuseNumbersTheyCannotConvert)
{
    TempProgramFolder folder;
    ado::Connection cn;
    ASSERT_TRUE(cn.Open(folder.CopyBaseDatabase()));
    // The product 9e307 * 10 exceeds the largest double and becomes infinity inside the engine, so
    // the functions must refuse that as well as large finite numbers. 2958466 is only one day past
    // the last number accepted below.
    for (const char* expression : {"format(1e19, '0.00')", "format(-1e300, '#,##0.00')", "format(1e17, '0.00')",
                                   "format(9e307 * 10, '0.00')", "format(1e12, 'Short Date')", "format(-700000, 'yyyy')",
                                   "DatePart('yyyy', 1e12)", "DatePart('m', -1e300)", "DatePart('d', 2958466)"}) {
        // A new Recordset for each expression keeps an error number from an earlier round from
        // satisfying the check.
        ado::Recordset rs;
        EXPECT_FALSE(rs.Open(QStringLiteral("SELECT ") + QString::fromLatin1(expression), cn)) << expression;
        EXPECT_EQ(rs.LastError().Number, 6) << expression << ": " << rs.LastError().Description.toStdString();
    }
    // The accepted side of the limits: 1e14 still formats with every digit, 2958465 falls in year
    // 9999 and -657434 in year 100. Numbers count days from 1899-12-30, which puts 46000 on
    // December 9, 2025.
    EXPECT_EQ(Evaluate(cn, QStringLiteral("format(1e14, '0.00')")).toString(), QStringLiteral("100000000000000.00"));
    EXPECT_EQ(Evaluate(cn, QStringLiteral("DatePart('yyyy', 2958465)")).toLongLong(), 9999);
    EXPECT_EQ(Evaluate(cn, QStringLiteral("DatePart('yyyy', -657434)")).toLongLong(), 100);
    EXPECT_EQ(Evaluate(cn, QStringLiteral("format(46000, 'm/d/yyyy')")).toString(), QStringLiteral("12/9/2025"));
}
