/*
 * Prints a time card for one employee and checks the result as PDF text, as recorded operations
 * and as word boxes. The rows and the name are passed in by the caller, while the hour balances
 * and the booked vacation come from the database, so a test prepares both before it prints. The
 * time is passed in as well, since it appears in the heading and decides which vacation still lies
 * ahead. The reading of hours out of a row's text is checked on its own at the end.
 */
#include "ReportDbTest.h"

#include "support/DialogScript.h"
#include "timeclock/clock/EmployeeList.h"
#include "timeclock/reports/PrintRoutines.h"
#include "timeclock/reports/PrintTimeCard.h"
#include "timeclock/reports/frmScrnPrint.h"

#include <algorithm>

namespace {

class PrintTimeCardTest : public ReportDbTest {
protected:
    PrintTimeCardTest()
    {
        now = At(2024, 3, 13, 10, 0, 5);
        // 12.25 lies exactly between two tenths, which makes the direction of rounding visible in
        // the printed balance.
        Sql(QStringLiteral("UPDATE Employees SET VacationHrsAvailable = 12.25, SickHrsAvailable = 4.5 WHERE EmployeeId = ?"), {ann});
    }

    PrintTimeCardResult Print(const std::vector<CardLine>& card)
    {
        script.ExpectPrinter(QStringLiteral("Print"), pdf);
        return PrintTimeCard(ctx, *p.VmAdoCn, ann, name, card, now);
    }

    void Book(const char* timeIn, double hours, int posted = 0)
    {
        // TimeIn and TimeOut are the same moment, so the length of a booking is in Hours alone.
        Sql(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
                           "VALUES (?, 'VacationHrs', ?, ?, ?, ?)"),
            {ann, QString::fromLatin1(timeIn), QString::fromLatin1(timeIn), hours, posted});
    }

    // Runs while the members are initialised, so the employee exists when the constructor body
    // updates the row.
    qint64 ann = AddEmployee(QStringLiteral("Archer"), QStringLiteral("Ann"));
    // The trailing blank is part of the name as passed and is kept in the recorded heading.
    QString name = QStringLiteral("Archer, Ann ");
    // The vacation row runs from midnight to the same midnight and still has 8.00, so hours come
    // from the cell and not from the two times. The last row is an open session, with neither end
    // nor hours.
    std::vector<CardLine> card{
        {QStringLiteral("03/11/2024 08:00:00 AM"), QStringLiteral("03/11/2024 04:30:00 PM"), QStringLiteral("8.50"), QStringLiteral("HoursWorked")},
        {QStringLiteral("03/11/2024 12:00:00 PM"), QStringLiteral("03/11/2024 12:30:00 PM"), QStringLiteral("-0.50"), QStringLiteral("Lunch/Break")},
        {QStringLiteral("03/12/2024 12:00:00 AM"), QStringLiteral("03/12/2024 12:00:00 AM"), QStringLiteral("8.00"), QStringLiteral("VacationHrs")},
        {QStringLiteral("03/13/2024 08:00:00 AM"), QString(), QString(), QStringLiteral("HoursWorked")},
    };
};

TEST_F(PrintTimeCardTest, CancelledPrinterChoicePrintsNothing)
{
    script.ExpectPrinter(QStringLiteral("Print"), std::nullopt);
    const PrintTimeCardResult r = PrintTimeCard(ctx, *p.VmAdoCn, ann, name, card, now);
    EXPECT_EQ(r.Outcome, PrintOutcome::Cancelled);
    EXPECT_TRUE(r.StatusText.isEmpty());
    EXPECT_TRUE(Texts(ctx.Printer).empty());
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PrintTimeCardTest, CardPrintsItsRowsTotalBalancesAndBookedVacation)
{
    Book("2024-03-13 00:00:00", 8);    // today's midnight: not after it
    Book("2024-03-13 13:00:00", 4, -1); // later today, posted: listed
    Book("2024-04-02 00:00:00", 8);
    Book("2024-03-01 00:00:00", 8);     // past

    const PrintTimeCardResult r = Print(card);
    ASSERT_EQ(r.Outcome, PrintOutcome::Printed) << r.StatusText.toStdString();
    EXPECT_FALSE(ctx.Printer.DocumentOpen());

    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Tempolark"))) << text.toStdString();
    EXPECT_EQ(LineWith(text, QStringLiteral("Time Card:")),
              QStringLiteral("Time Card: Archer, Ann Wednesday, March 13, 2024 10:00:05 AM"));
    EXPECT_EQ(LineWith(text, QStringLiteral("Time In")), QStringLiteral("Time In Time Out Hours Session Type"));
    EXPECT_EQ(LineWith(text, QStringLiteral("Lunch/Break")),
              QStringLiteral("03/11/2024 12:00:00 PM 03/11/2024 12:30:00 PM -0.50 Lunch/Break"));
    EXPECT_EQ(LineWith(text, QStringLiteral("03/13/2024 08:00:00 AM")), QStringLiteral("03/13/2024 08:00:00 AM HoursWorked"));
    // 8.50 - 0.50 + 8.00; the open row adds nothing.
    EXPECT_EQ(LineWith(text, QStringLiteral("16.00")), QStringLiteral("16.00"));
    EXPECT_EQ(LineWith(text, QStringLiteral("Sick Hours")), QStringLiteral("4.5 Sick Hours Available"));
    // 12.25 becomes 12.3, so the half is rounded up; rounding to the even digit would give 12.2.
    EXPECT_EQ(LineWith(text, QStringLiteral("Unscheduled")), QStringLiteral("12.3 Unscheduled Vacation Hours Available"));
    EXPECT_EQ(LineWith(text, QStringLiteral("Scheduled Vacation Hours:")), QStringLiteral("Scheduled Vacation Hours: 3/13/2024 4.0"));
    EXPECT_EQ(LineWith(text, QStringLiteral("4/2/2024")), QStringLiteral("4/2/2024 8.0"));
    EXPECT_FALSE(text.contains(QStringLiteral("3/1/2024")));
    EXPECT_EQ(LineWith(text, QStringLiteral("Page")), QStringLiteral("Page 1"));
}

TEST_F(PrintTimeCardTest, ColumnsStandInTheirPlaces)
{
    ASSERT_EQ(Print(card).Outcome, PrintOutcome::Printed);
    const double xo = ctx.Xo;
    const auto hours = TextsOf(QStringLiteral("8.50"));
    ASSERT_EQ(hours.size(), 1u);
    // Hours are right-aligned: the start plus the measured width must come to 8500 and the offset,
    // with half a twip allowed for the rounded start.
    EXPECT_NEAR(hours[0].x + ctx.Printer.TextWidth(hours[0].font, QStringLiteral("8.50")), 8500 + xo, 0.5);
    const auto type = TextsOf(QStringLiteral("Lunch/Break"));
    ASSERT_EQ(type.size(), 1u);
    EXPECT_DOUBLE_EQ(type[0].x, 9000 + xo);
    EXPECT_EQ(type[0].font, ctx.ReportFont(4));
    const auto timeOut = TextsOf(QStringLiteral("03/11/2024 04:30:00 PM"));
    ASSERT_EQ(timeOut.size(), 1u);
    EXPECT_DOUBLE_EQ(timeOut[0].x, 5000 + xo);
    EXPECT_DOUBLE_EQ(TextsOf(QStringLiteral("Time Card: Archer, Ann "))[0].x, xo);
    EXPECT_DOUBLE_EQ(TextsOf(QStringLiteral("Tempolark"))[0].y, 10);
    // The page number stands 800 twips above the bottom of the printable height.
    EXPECT_DOUBLE_EQ(TextsOf(QStringLiteral("Page 1"))[0].y, 15000 - 800);
    EXPECT_EQ(RulesAcrossThePage().size(), 1u);
}

// Names of 40 and 60 characters, and the longest the table holds (50 + 50 + 5): the heading
// prints the whole name and the date and time beside it, or below it where the name needs the
// room, and no word of the page stands over another.
TEST_F(PrintTimeCardTest, ALongNameNeverRunsOverTheDate)
{
    const QStringList names = {
        QStringLiteral("Wolfeschlegel-Steinhausen, Bartholomew B"),
        QStringLiteral("Wolfeschlegel-Steinhausenbergerdorff, Bartholomew-Maximilian"),
        QStringLiteral("Featherstonehaugh-Cholmondeley-Wolfeschlegelsteinhausen, Maximilian-Alexander-Bartholomew-Fitzgerald ABCDE"),
        QStringLiteral("Archer, Ann "),
    };
    // The longest date of the year; the report fonts as the printer measures them.
    now = At(2024, 9, 25, 10, 0, 5);
    ctx.Metrics = nullptr;
    for (const QString& longName : names) {
        SCOPED_TRACE(longName.toStdString());
        // The same PDF is written anew for each name, so a dialog answer is queued in each round.
        script.ExpectPrinter(QStringLiteral("Print"), pdf);
        ASSERT_EQ(PrintTimeCard(ctx, *p.VmAdoCn, ann, longName, card, now).Outcome, PrintOutcome::Printed);

        const std::vector<PdfWord> words = PdfWords(pdf);
        ASSERT_FALSE(words.empty());
        // The boxes of two lines one under the other touch by a hundredth of a point.
        const auto inked = [](const PdfWord& w) { return w.Box.adjusted(0.5, 0.5, -0.5, -0.5); };
        // Each pair is compared once. Words on different pages may share coordinates, so only
        // those on the same page can collide.
        for (std::size_t i = 0; i < words.size(); ++i) {
            for (std::size_t j = i + 1; j < words.size(); ++j)
                EXPECT_FALSE(words[i].Page == words[j].Page && inked(words[i]).intersects(inked(words[j])))
                    << words[i].Text.toStdString() << " over " << words[j].Text.toStdString();
        }
        // Every word of the name, whole and in its order, after "Card:"; then the whole stamp.
        QStringList printed;
        for (const PdfWord& w : words)
            printed << w.Text;
        // Joining the words with single blanks makes the search independent of line breaks, so a
        // name spread over two lines is still found. simplified() drops the trailing blank of the
        // last name for the same reason.
        const QString all = printed.join(QLatin1Char(' '));
        EXPECT_TRUE(all.contains(QStringLiteral("Time Card: ") + longName.simplified())) << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral("Wednesday, September 25, 2024 10:00:05 AM"))) << all.toStdString();
        // Everything of the heading stands within the page's width and above the column headings.
        const auto heading = std::find_if(words.begin(), words.end(), [](const PdfWord& w) { return w.Text == QLatin1String("Session"); });
        // The word Session marks the row of column headings, which the name and the date must not
        // reach.
        ASSERT_NE(heading, words.end());
        for (const PdfWord& w : words) {
            if (w.Text == QLatin1String("Wednesday,") || longName.contains(w.Text)) {
                EXPECT_LT(w.Box.bottom(), heading->Box.top()) << w.Text.toStdString();
            }
            // Twips become points: 12220 / 20 = 611, plus half a point of tolerance.
            EXPECT_LE(w.Box.right(), 12220.0 / 20 + 0.5) << w.Text.toStdString();
        }
    }
}

TEST_F(PrintTimeCardTest, EmptyCardAndMissingBalancesPrintZeroes)
{
    Sql(QStringLiteral("UPDATE Employees SET VacationHrsAvailable = NULL, SickHrsAvailable = NULL"));
    ASSERT_EQ(Print({}).Outcome, PrintOutcome::Printed);
    const QString text = PdfText(pdf);
    EXPECT_EQ(LineWith(text, QStringLiteral("0.00")), QStringLiteral("0.00"));
    EXPECT_EQ(LineWith(text, QStringLiteral("Sick Hours")), QStringLiteral("0.0 Sick Hours Available"));
    EXPECT_EQ(LineWith(text, QStringLiteral("Unscheduled")), QStringLiteral("0.0 Unscheduled Vacation Hours Available"));
    // The capital S and the colon keep this from matching the Unscheduled line, which is still
    // printed.
    EXPECT_FALSE(text.contains(QStringLiteral("Scheduled Vacation Hours:")));
}

TEST_F(PrintTimeCardTest, LongCardGoesOnWithTheHeaderOnPageTwo)
{
    // A height of 5000 puts the page number at 4200, so 40 rows and the heading cannot fit above
    // it on one page.
    SetPrintablePage(ctx.Printer, 12220, 5000);
    // Turns the preview on, so the last check can see that the screen page keeps only page one.
    ctx.PrintToScreen = [] { return true; };
    std::vector<CardLine> longCard;
    for (int i = 0; i < 40; ++i)
        longCard.push_back({QStringLiteral("row %1").arg(i), QString(), QStringLiteral("1.00"), QStringLiteral("HoursWorked")});
    ASSERT_EQ(Print(longCard).Outcome, PrintOutcome::Printed);

    // A form feed separates the pages in the extracted text; the empty piece after a closing one
    // is dropped.
    const QStringList pages = PdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Time Card: Archer, Ann")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Page 2")));
    // 40 rows of 1.00: the total runs on across the pages and stands on the last one.
    EXPECT_TRUE(pages.last().contains(QStringLiteral("40.00")));
    // The page number itself stands at 4200, which the added 1 lets through.
    for (const print::Op& op : Texts(ctx.Printer))
        EXPECT_LT(op.y, 5000 - 800 + 1) << op.text.toStdString();
    ExpectFirstPageOnly(ctx.ScrnPrint());
}

TEST_F(PrintTimeCardTest, FailurePartWayEndsTheDocumentAndTellsTheStatusLine)
{
    // The rows come from memory and print before the balances are needed from this table, so the
    // failure falls in the middle of the report.
    Sql(QStringLiteral("DROP TABLE Employees"));
    const PrintTimeCardResult r = Print(card);
    EXPECT_EQ(r.Outcome, PrintOutcome::Failed);
    EXPECT_TRUE(r.StatusText.contains(QStringLiteral("not printed completely"))) << r.StatusText.toStdString();
    EXPECT_FALSE(ctx.Printer.DocumentOpen());
    // The recording holds a single abort, and the document is closed rather than left for the next
    // report to find.
    EXPECT_EQ(Ops(ctx.Printer, print::Op::Kind::Abort).size(), 1u);
    // What was printed before the failure was sent.
    EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("Lunch/Break")));
}

TEST(LeadingHoursTest, ReadsTheLeadingNumberOfTheCell)
{
    EXPECT_EQ(LeadingHours(QStringLiteral("8.50")), Currency::FromText(QStringLiteral("8.5")));
    EXPECT_EQ(LeadingHours(QStringLiteral("-0.50")), Currency::FromText(QStringLiteral("-0.5")));
    // Text after the number is ignored. A cell that starts with no number, or is empty like that
    // of an open session, counts as 0.
    EXPECT_EQ(LeadingHours(QStringLiteral("12 h")), Currency::FromWhole(12));
    EXPECT_EQ(LeadingHours(QString()), Currency());
    EXPECT_EQ(LeadingHours(QStringLiteral("abc")), Currency());
}

}
