/*
 * Checks the year-end summary from reading the punches to deleting them. ReadYtdSummary turns the
 * closed rows of one year into lines of hours, totals and a row count; PrintYtdSummary draws that
 * result into a PDF, whose words and positions are read back; PurgeYtdYear compares the same
 * result with the year as it stands now. A summary therefore has to be read before it can be
 * printed or purged. The fixture supplies three employees and a hand-built 2024 whose rows sit on
 * the edges of months, quarters and years. Two short tables at the end cover leap years and a
 * typed year.
 */
#include "ReportDbTest.h"

#include "timeclock/reports/YtdSummary.h"
#include "timeclock/reports/frmScrnPrint.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace {

class YtdSummaryTest : public ReportDbTest {
protected:
    // Writes a punch straight into TimeClock without checking that Hours fits the two times, so a
    // test can set hours that the times would not give. A null TimeOut makes an open punch. The
    // fixture year gives one row a Posted of -1, and that row is counted and purged like the rest.
    void Row(qint64 id, const QVariant& timeIn, const QVariant& timeOut, const QVariant& hours,
             const QString& type = QStringLiteral("HoursWorked"), int posted = 0)
    {
        Sql(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) VALUES (?, ?, ?, ?, ?, ?)"),
            {id, type, timeIn, timeOut, hours, posted});
    }

    // A fixture year, 2024 (a leap year), for Archer; Baker has no rows; Cole is hidden from the clock.
    void FixtureYear()
    {
        Row(ann, QStringLiteral("2023-12-31 22:00:00"), QStringLiteral("2024-01-01 02:30:00"), 4.5); // over New Year: January
        Row(ann, QStringLiteral("2024-02-29 09:00:00"), QStringLiteral("2024-02-29 17:00:00"), 8, QStringLiteral("HoursWorked"), -1);
        Row(ann, QStringLiteral("2024-03-31 22:00:00"), QStringLiteral("2024-03-31 23:30:00"), 1.5);
        // March gets its rows out of date order, 1.5 and then 1, so its sum of 2.5 does not lean
        // on the rows being sorted by time.
        Row(ann, QStringLiteral("2024-03-05 08:00:00"), QStringLiteral("2024-03-05 09:00:00"), 1);
        Row(ann, QStringLiteral("2024-03-31 23:40:00"), QStringLiteral("2024-04-01 00:10:00"), 0.5);   // April
        Row(ann, QStringLiteral("2024-05-02 08:00:00"), QVariant(), QVariant());                        // open: nowhere
        Row(ann, QStringLiteral("2024-06-03 08:00:00"), QStringLiteral("2024-06-03 16:30:00"), 8.5);
        // The break carries negative hours, so plain addition takes it off the day: 8.5 - 0.5 = 8
        // for June.
        Row(ann, QStringLiteral("2024-06-03 12:00:00"), QStringLiteral("2024-06-03 12:30:00"), -0.5, QStringLiteral("Lunch/Break"));
        // Both times are the same midnight, so the span is zero and the 7.5 can come only from the
        // Hours column.
        Row(ann, QStringLiteral("2024-07-01 00:00:00"), QStringLiteral("2024-07-01 00:00:00"), 7.5, QStringLiteral("VacationHrs"));
        Row(ann, QStringLiteral("2024-08-01 00:00:00"), QStringLiteral("2024-08-01 00:00:00"), 6.5, QStringLiteral("SickHours"));
        // Ends in the last second of the year. An upper bound of midnight at the start of December
        // 31 would lose this row.
        Row(ann, QStringLiteral("2024-12-31 23:00:00"), QStringLiteral("2024-12-31 23:59:59"), 1);
        Row(ann, QStringLiteral("2024-12-31 22:00:00"), QStringLiteral("2025-01-01 01:00:00"), 3); // next year
        Row(cole, QStringLiteral("2024-11-04 08:00:00"), QStringLiteral("2024-11-04 10:00:00"), 2);
    }

    PrintOutcome Print(const YtdSummary& s, YtdReportType type, bool final = false)
    {
        // The answer to the printer dialog has to be in the script before printing starts, because
        // the call asks for it on its way. The tests read the output back from the same pdf path.
        script.ExpectPrinter(QStringLiteral("Print"), pdf);
        return PrintYtdSummary(ctx, s, type, QStringLiteral("2024"), final, now);
    }

    // Builds expected columns from a list that may be short: the array starts as zeros, so
    // Cols({3}) means 3 for January and 0 for the other months. The list must not be longer than
    // YtdColumns, since the copy does not check the room.
    static YtdColumns Cols(std::initializer_list<qint64> v)
    {
        YtdColumns c{};
        std::copy(v.begin(), v.end(), c.begin());
        return c;
    }

    // These initialisers run while the test object is built, after its ReportDbTest part and
    // before SetUp, in the order they are declared. Row takes the ids kept here as EmployeeId.
    qint64 ann = AddEmployee(QStringLiteral("Archer"), QStringLiteral("Ann"));
    qint64 bob = AddEmployee(QStringLiteral("Baker"), QStringLiteral("Bob"), 12.5, QVariant(), QStringLiteral("Q"));
    // Cole's hours count and his line is printed although the clock hides him. Leaving him out
    // would make November's total 0 instead of 2.
    qint64 cole = AddEmployee(QStringLiteral("Cole"), QStringLiteral("Cy"), -1);
};

// Hours are rounded to whole ones month by month, a half going to the even neighbour: 4.5 gives 4
// and 6.5 gives 6, but 7.5 gives 8. Rounding halves upwards would make January 5 and April 1.
TEST_F(YtdSummaryTest, MonthsCountEachRowWhereItsTimeOutFalls)
{
    FixtureYear();
    const auto s = ReadYtdSummary(*p.VmAdoCn, 2024, YtdReportType::MonthByMonth);
    ASSERT_TRUE(s);
    // Baker has no punch and still takes a line, so the lines follow the employees and not the
    // rows found.
    ASSERT_EQ(s->Lines.size(), 3u);
    EXPECT_EQ(s->Lines[0].Name, QStringLiteral("Archer, Ann"));
    // Jan 4.5 -> 4, Feb 29 counted, Mar 2.5 -> 2, Apr 0.5 -> 0, Jun 8.5 - 0.5, Jul 7.5 -> 8, Aug 6.5 -> 6, Dec 31 23:59:59.
    EXPECT_EQ(s->Lines[0].Hours, Cols({4, 8, 2, 0, 0, 8, 8, 6, 0, 0, 0, 1}));
    EXPECT_EQ(s->Lines[1].Name, QStringLiteral("Baker, Bob Q."));
    EXPECT_EQ(s->Lines[1].Hours, YtdColumns{});
    EXPECT_EQ(s->Lines[2].Name, QStringLiteral("Cole, Cy"));
    EXPECT_EQ(s->Lines[2].Hours, Cols({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0}));
    EXPECT_EQ(s->Totals, Cols({4, 8, 2, 0, 0, 8, 8, 6, 0, 0, 2, 1}));
    // Every closed row of the year: not the open punch, not the row that ends in 2025.
    EXPECT_EQ(s->Rows, 11);
}

// A quarter adds up the unrounded hours and is rounded once. Archer's first quarter is 15, while
// the monthly figures 4, 8 and 2 would add up to 14, so quarters cannot be derived from a monthly
// summary.
TEST_F(YtdSummaryTest, QuartersRoundTheirOwnSums)
{
    FixtureYear();
    // Quarters use the same array as the months. Their figures sit at the middle month of the
    // quarter, indexes 1, 4, 7 and 10, and the other places stay zero.
    const auto s = ReadYtdSummary(*p.VmAdoCn, 2024, YtdReportType::QtrByQtr);
    ASSERT_TRUE(s);
    // Q1 4.5 + 8 + 2.5 = 15; Q2 0.5 + 8 = 8.5 -> 8; Q3 7.5 + 6.5 = 14; Q4 1.
    EXPECT_EQ(s->Lines[0].Hours, Cols({0, 15, 0, 0, 8, 0, 0, 14, 0, 0, 1, 0}));
    EXPECT_EQ(s->Totals, Cols({0, 15, 0, 0, 8, 0, 0, 14, 0, 0, 3, 0}));
}

TEST_F(YtdSummaryTest, NextYearTakesTheRowOverNewYear)
{
    FixtureYear();
    const auto s = ReadYtdSummary(*p.VmAdoCn, 2025, YtdReportType::MonthByMonth);
    ASSERT_TRUE(s);
    // The punch from 22:00 on December 31 to 01:00 gives all its 3 hours to January; nothing is
    // split at midnight.
    EXPECT_EQ(s->Lines[0].Hours, Cols({3}));
    EXPECT_EQ(s->Rows, 1);
}

TEST_F(YtdSummaryTest, MonthlyReportPrintsFiguresAndTotalsRow)
{
    FixtureYear();
    const auto s = ReadYtdSummary(*p.VmAdoCn, 2024, YtdReportType::MonthByMonth);
    ASSERT_TRUE(s);
    ASSERT_EQ(Print(*s, YtdReportType::MonthByMonth), PrintOutcome::Printed);

    const QString text = PdfText(pdf);
    // The heading is built from the year text passed in and the fixture's now, so the expected
    // date does not move with the day of the run.
    EXPECT_EQ(LineWith(text, QStringLiteral("Summary")), QStringLiteral("2024 Time Clock Summary Wednesday, March 13, 2024 08:00 AM"));
    EXPECT_EQ(LineWith(text, QStringLiteral("Employee")),
              QStringLiteral("Employee Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec"));
    EXPECT_EQ(LineWith(text, QStringLiteral("Archer")),
              QStringLiteral("Archer, Ann 4.00 8.00 2.00 0.00 0.00 8.00 8.00 6.00 0.00 0.00 0.00 1.00"));
    EXPECT_EQ(LineWith(text, QStringLiteral("Baker")),
              QStringLiteral("Baker, Bob Q. 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00"));
    EXPECT_EQ(LineWith(text, QStringLiteral("Cole")),
              QStringLiteral("Cole, Cy 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 2.00 0.00"));
    EXPECT_EQ(LineWith(text, QStringLiteral("Totals")),
              QStringLiteral("Totals 4.00 8.00 2.00 0.00 0.00 8.00 8.00 6.00 0.00 0.00 2.00 1.00"));

    // Figures end at their column, in the figures' font; the totals follow one empty line on.
    const auto dec = TextsOf(QStringLiteral(" 1.00"));
    // One is Archer's December and the other the December total; no other cell has this value.
    ASSERT_EQ(dec.size(), 2u);
    // x is where the text starts, so adding the measured width gives the right edge. That edge has
    // to fall on 10700 plus the offset Xo, however wide the figure is.
    EXPECT_NEAR(dec[0].x + ctx.Printer.TextWidth(dec[0].font, QStringLiteral(" 1.00")), 10700 + ctx.Xo, 0.5);
    EXPECT_EQ(dec[0].font, ctx.ReportFont(7));
    EXPECT_EQ(dec[1].font, ctx.ReportFont(7));
    // Measured on the report's own printer, so the expected gap follows the font in use. The step
    // is rounded before it is doubled: two steps of 10.4 make 20 that way, but 21 if the sum is
    // rounded.
    const double lineStep = ctx.Printer.TextHeight(ctx.ReportFont(4), QStringLiteral("X"));
    const auto cole = TextsOf(QStringLiteral("Cole, Cy"));
    const auto totals = TextsOf(QStringLiteral("Totals"));
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(totals[0].font, ctx.ReportFont(4));
    EXPECT_NEAR(totals[0].y - cole[0].y, 2 * std::round(lineStep), 1);
}

TEST_F(YtdSummaryTest, QuarterlyReportPrintsFourColumnsAndTotalsInTheNameFont)
{
    FixtureYear();
    const auto s = ReadYtdSummary(*p.VmAdoCn, 2024, YtdReportType::QtrByQtr);
    ASSERT_TRUE(s);
    // The last argument marks the summary as final, which changes the heading: "Final" comes in
    // and TimeClock becomes one word.
    ASSERT_EQ(Print(*s, YtdReportType::QtrByQtr, true), PrintOutcome::Printed);

    const QString text = PdfText(pdf);
    EXPECT_EQ(LineWith(text, QStringLiteral("Summary")),
              QStringLiteral("2024 Final TimeClock Summary Wednesday, March 13, 2024 08:00 AM"));
    EXPECT_EQ(LineWith(text, QStringLiteral("Employee")), QStringLiteral("Employee Qtr1 Qtr2 Qtr3 Qtr4"));
    EXPECT_EQ(LineWith(text, QStringLiteral("Archer")), QStringLiteral("Archer, Ann 15.00 8.00 14.00 1.00"));
    EXPECT_EQ(LineWith(text, QStringLiteral("Totals")), QStringLiteral("Totals 15.00 8.00 14.00 3.00"));
    const auto q4 = TextsOf(QStringLiteral(" 3.00"));
    // Only the total of the fourth quarter, Archer's 1 plus Cole's 2, comes to 3, so this text
    // picks out a cell of the totals row.
    ASSERT_EQ(q4.size(), 1u);
    // The monthly report draws the figures of its totals in font 7; here they share font 4 with
    // the names.
    EXPECT_EQ(q4[0].font, ctx.ReportFont(4));
    EXPECT_NEAR(q4[0].x + ctx.Printer.TextWidth(q4[0].font, QStringLiteral(" 3.00")), 10000 + ctx.Xo, 0.5);
}

TEST_F(YtdSummaryTest, LongSummaryGoesOnWithItsHeaderOnPageTwo)
{
    // A page 5000 units high is too short for 33 employees, the fixture's three and the thirty
    // added below, which forces a page break.
    SetPrintablePage(ctx.Printer, 12220, 5000);
    ctx.PrintToScreen = [] { return true; };
    for (int i = 0; i < 30; ++i)
        AddEmployee(QStringLiteral("Worker%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Wes"));
    const auto s = ReadYtdSummary(*p.VmAdoCn, 2024, YtdReportType::QtrByQtr);
    ASSERT_TRUE(s);
    ASSERT_EQ(Print(*s, YtdReportType::QtrByQtr), PrintOutcome::Printed);
    const QList<QStringList> pages = Pages();
    ASSERT_GE(pages.size(), 2);
    EXPECT_EQ(pages[1].mid(0, 3), (QStringList{QStringLiteral("Tempolark"),
                                               QStringLiteral("2024 Time Clock Summary Wednesday, March 13, 2024 08:00 AM"),
                                               QStringLiteral("Employee Qtr1 Qtr2 Qtr3 Qtr4")}));
    EXPECT_EQ(pages[1].last(), QStringLiteral("Page 2"));
    // Exactly one hit is wanted for each worker over the whole printout: none would be a line lost
    // at the page break, two a line printed on both pages.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(TextsOf(QStringLiteral("Worker%1, Wes").arg(i, 2, 10, QLatin1Char('0'))).size(), 1u) << i;
    ExpectFirstPageOnly(ctx.ScrnPrint());
}

TEST_F(YtdSummaryTest, NoEmployeesPrintsNothing)
{
    Sql(QStringLiteral("DELETE FROM Employees"));
    const auto s = ReadYtdSummary(*p.VmAdoCn, 2024, YtdReportType::MonthByMonth);
    ASSERT_TRUE(s);
    // Called directly and not through Print, which would script a printer dialog. An empty summary
    // has to return Empty before the user is asked anything.
    EXPECT_EQ(PrintYtdSummary(ctx, *s, YtdReportType::MonthByMonth, QStringLiteral("2024"), true, now), PrintOutcome::Empty);
    EXPECT_TRUE(script.Asked().empty());
}

TEST_F(YtdSummaryTest, PurgeDeletesExactlyTheYearsClosedRows)
{
    FixtureYear();
    const auto s = ReadYtdSummary(*p.VmAdoCn, 2024, YtdReportType::MonthByMonth);
    ASSERT_TRUE(s);
    // The purge picks rows by TimeOut, as the count does. The row that began in 2023 therefore
    // goes, while the open punch and the row that ends in 2025 remain.
    EXPECT_EQ(PurgeYtdYear(*p.VmAdoCn, 2024, *s), YtdPurgeOutcome::Deleted);
    EXPECT_EQ(Rows(QStringLiteral("SELECT TimeIn, TimeOut FROM TimeClock ORDER BY TrxId")),
              (QStringList{QStringLiteral("2024-05-02 08:00:00|<null>"), QStringLiteral("2024-12-31 22:00:00|2025-01-01 01:00:00")}));
}

TEST_F(YtdSummaryTest, PurgeOfRowsChangedSinceTheCountDeletesNothing)
{
    FixtureYear();
    const auto s = ReadYtdSummary(*p.VmAdoCn, 2024, YtdReportType::MonthByMonth);
    ASSERT_TRUE(s);
    // The summary counted 11 closed rows; this punch makes 12 for 2024, so the summary no longer
    // vouches for the year.
    Row(bob, QStringLiteral("2024-09-02 08:00:00"), QStringLiteral("2024-09-02 09:00:00"), 1);
    EXPECT_EQ(PurgeYtdYear(*p.VmAdoCn, 2024, *s), YtdPurgeOutcome::Changed);
    // The fixture's 13 rows and the late one are all still there.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM TimeClock")), QStringList{QStringLiteral("14")});
    // A refusal has to end its transaction as well, or the connection would carry it into later
    // work.
    EXPECT_FALSE(p.VmAdoCn->InTransaction());
}

// Another clock changes the year between the report and the Yes, keeping the number of rows: the
// purge finds out and deletes nothing.
TEST_F(YtdSummaryTest, PurgeAfterAnotherClockChangedTheYearKeepingItsRowCountDeletesNothing)
{
    // All of these leave 11 closed rows in 2024, so a row count alone cannot notice them. They
    // alter the hours, the employee or the end time, replace a row by an equal one under a new
    // key, or reopen one punch while closing another.
    const char* const changes[] = {
        "UPDATE TimeClock SET Hours = 9 WHERE TimeIn = '2024-03-05 08:00:00'",
        "UPDATE TimeClock SET EmployeeId = %2 WHERE EmployeeId = %1 AND TimeIn = '2024-03-05 08:00:00'",
        "UPDATE TimeClock SET TimeOut = '2024-03-05 10:00:00' WHERE TimeIn = '2024-03-05 08:00:00'",
        "DELETE FROM TimeClock WHERE TimeIn = '2024-03-05 08:00:00'; "
        "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
        "VALUES (%1, 'HoursWorked', '2024-03-05 08:00:00', '2024-03-05 09:00:00', 1, 0)",
        "UPDATE TimeClock SET TimeOut = NULL WHERE TimeIn = '2024-03-05 08:00:00'; "
        "UPDATE TimeClock SET TimeOut = '2024-05-02 09:00:00', Hours = 1 WHERE TimeIn = '2024-05-02 08:00:00'",
    };
    for (const char* change : changes) {
        SCOPED_TRACE(change);
        // Puts the same 13 rows back for each pass, so that one change is judged at a time.
        Sql(QStringLiteral("DELETE FROM TimeClock"));
        FixtureYear();
        const auto s = ReadYtdSummary(*p.VmAdoCn, 2024, YtdReportType::MonthByMonth);
        ASSERT_TRUE(s);
        const QStringList before = Rows(QStringLiteral("SELECT COUNT(*) FROM TimeClock"));
        {
            ado::Connection otherClock;
            ASSERT_TRUE(otherClock.Open(path));
            // arg fills the lowest-numbered marker still in the text, so ann replaces %1 and cole
            // %2; a change without markers passes through as it is. Splitting lets a failing
            // statement report its own error.
            for (const QString& sql : QString::fromLatin1(change).arg(ann).arg(cole).split(QStringLiteral("; ")))
                ASSERT_TRUE(otherClock.Execute(sql)) << otherClock.LastError().Description.toStdString();
        }
        // Guards the test itself: if a change altered the count, the purge could refuse for the
        // simpler reason and prove nothing.
        ASSERT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM TimeClock WHERE TimeOut >= '2024-01-01' AND TimeOut <= '2024-12-31 23:59:59'")),
                  QStringList{QString::number(s->Rows)});
        EXPECT_EQ(PurgeYtdYear(*p.VmAdoCn, 2024, *s), YtdPurgeOutcome::Changed);
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM TimeClock")), before);
        EXPECT_FALSE(p.VmAdoCn->InTransaction());
    }
}

// Names too long for the room before January's figures, beside hours in the hundreds: every name
// ends before the figures of its line, a long one shortened from its end, a short one whole.
TEST_F(YtdSummaryTest, NoNameIsPrintedOverAFigure)
{
    const QString longest = QStringLiteral("Featherstonehaugh-Cholmondeley");
    const qint64 fc = AddEmployee(longest, QStringLiteral("Maximilian-Alexander"), 15, QVariant(), QStringLiteral("Q"));
    const qint64 ws = AddEmployee(QStringLiteral("Wolfeschlegel-Steinhausenbergerdorff"), QStringLiteral("Hubert"));
    // The short name gets the same hours as the long ones. Hours is what gets summed, so a
    // four-hour punch can carry 188 and give a figure three digits wide, 188.00.
    for (const qint64 id : {fc, ws, ann}) {
        Row(id, QStringLiteral("2024-01-02 08:00:00"), QStringLiteral("2024-01-02 12:00:00"), 188);
        Row(id, QStringLiteral("2024-04-02 08:00:00"), QStringLiteral("2024-04-02 12:00:00"), 8);
    }
    for (const YtdReportType type : {YtdReportType::MonthByMonth, YtdReportType::QtrByQtr}) {
        SCOPED_TRACE(type == YtdReportType::MonthByMonth ? "month by month" : "quarter by quarter");
        const auto s = ReadYtdSummary(*p.VmAdoCn, 2024, type);
        ASSERT_TRUE(s.has_value());
        ASSERT_EQ(Print(*s, type), PrintOutcome::Printed);

        const std::vector<PdfWord> words = PdfWords(pdf);
        // Rounded hours print as digits followed by .00, and a word of that form alone counts as a
        // figure. Being static, the expression can be used in the lambda below without a capture.
        static const QRegularExpression figure(QStringLiteral(R"(^\d+\.00$)"));
        std::vector<PdfWord> figures;
        std::copy_if(words.begin(), words.end(), std::back_inserter(figures), [](const PdfWord& w) { return figure.match(w.Text).hasMatch(); });
        // Three names with two filled columns give at least six figures. Without this check the
        // overlap loop could pass by finding none.
        ASSERT_GE(figures.size(), 6U);
        for (const PdfWord& word : words) {
            if (figure.match(word.Text).hasMatch())
                continue;
            // Boxes are compared within one page only, since equal coordinates on different pages
            // do not touch.
            for (const PdfWord& f : figures)
                EXPECT_FALSE(word.Page == f.Page && word.Box.intersects(f.Box))
                    << word.Text.toStdString() << " over " << f.Text.toStdString();
        }
        // The long names show their beginning and an ellipsis; Archer's shows whole.
        const QString text = PdfText(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("Archer, Ann")));
        // Searches by the start of the name, because the number of letters left depends on the
        // font and the room.
        const auto shortened = std::find_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.Text.startsWith(QStringLiteral("Featherstone")); });
        ASSERT_NE(shortened, words.end());
        EXPECT_TRUE(text.contains(QChar(0x2026))) << text.toStdString();
    }
}

TEST(LeapYearTest, FourHundredsAndFoursButNotHundreds)
{
    struct Case {
        int year;
        bool leap;
    };
    // 2004 divides by 4 and 2000 by 400, so both are leap years. 1900 and 2100 divide by 100 but
    // not by 400, and 2005 does not divide by 4.
    for (const Case& c : {Case{2004, true}, Case{2000, true}, Case{2100, false}, Case{2005, false}, Case{1900, false}})
        EXPECT_EQ(LeapYear(c.year), c.leap) << c.year;
}

TEST(YtdYearTest, TakesFourDigitsOnly)
{
    struct Case {
        const char* text;
        std::optional<int> year;
    };
    // Blanks around the digits are allowed. Among the refused texts, 2O05 has a letter O, -200 is
    // four characters long but has a sign, and 2e03 is one that a general number parser would read
    // as 2000.
    for (const Case& c : {Case{"2005", 2005}, Case{" 2005 ", 2005}, Case{"2O05", std::nullopt}, Case{"05", std::nullopt},
                          Case{"20055", std::nullopt}, Case{"-200", std::nullopt}, Case{"", std::nullopt},
                          Case{"xx/xx/xxxx", std::nullopt}, Case{"2e03", std::nullopt}})
        EXPECT_EQ(YtdYear(QString::fromLatin1(c.text)), c.year) << c.text;
}

}
