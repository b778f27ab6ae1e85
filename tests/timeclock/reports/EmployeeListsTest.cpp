/*
 * Fills the Employees table with a few rows, prints the phone or birthday list through
 * RptEmployeeList, and checks the outcome from two sides: the operations recorded by ctx.Printer,
 * which give exact positions and fonts, and the text or word boxes read back from the PDF. The
 * printer question is answered by a script queued before the report runs, so a test has to state
 * beforehand what will be asked. Further tests watch the progress callbacks, the on-screen page
 * kept in ctx and the outcomes where nothing is printed. One test calls the name formatter alone,
 * with no database.
 */
#include "ReportDbTest.h"

#include "timeclock/reports/EmployeeLists.h"
#include "timeclock/reports/frmScrnPrint.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

class EmployeeListsTest : public ReportDbTest {
protected:
    // Binds the values as they come, so a null QVariant and an empty string stay two different
    // inputs for the report. A failed insert is recorded as a test failure but does not stop the
    // test.
    qint64 Add(const QVariant& last, const QVariant& first, const QVariant& mi, const QVariant& phone,
               const QVariant& birth, double wage = 12.5)
    {
        EXPECT_TRUE(p.VmAdoCn->Execute(
            QStringLiteral("INSERT INTO Employees (LastName, FirstName, MI, Phone, BirthDate, Wage) VALUES (?, ?, ?, ?, ?, ?)"),
            {last, first, mi, phone, birth, wage}));
        return p.VmAdoCn->LastInsertId();
    }

    // Queues one printer answer and then prints, in that order, because the question comes up
    // while the report runs. Tests that expect a cancelled choice or no question at all call
    // RptEmployeeList themselves instead.
    PrintOutcome Print(EmployeeListKind kind, const ReportProgress& progress = {})
    {
        script.ExpectPrinter(QStringLiteral("Print"), pdf);
        return RptEmployeeList(ctx, *p.VmAdoCn, kind, now, progress);
    }

    // The names in the order printed: the texts at the name column in the list's font.
    QStringList PrintedNames()
    {
        QStringList names;
        for (const print::Op& op : Texts(ctx.Printer)) {
            // The position alone would also match a heading that starts at the left margin in
            // another font. The comparison of x is exact, so it relies on the list printing names
            // at ctx.Xo unchanged.
            if (op.x == ctx.Xo && op.font == ctx.ReportFont(5))
                names << op.text;
        }
        return names;
    }

    // Five rows, each with its own edge: a plain one, one with blanks around its parts, one with
    // no first name or phone, one with an empty rather than null initial, and one with no birth
    // date. They go in by name, so the birthday order cannot come from the order of insertion.
    void AddStaff()
    {
        Add(QStringLiteral("Archer"), QStringLiteral("Ann"), QVariant(), QStringLiteral("555-0101"), QStringLiteral("1990-07-04 00:00:00"));
        Add(QStringLiteral("Baker "), QStringLiteral(" Bob"), QStringLiteral(" Q "), QStringLiteral("555-0102"),
            QStringLiteral("1985-07-04 00:00:00"));
        Add(QStringLiteral("Cole"), QVariant(), QVariant(), QVariant(), QStringLiteral("2000-07-01 00:00:00"));
        Add(QStringLiteral("Dunn"), QStringLiteral("Dee"), QString(), QStringLiteral("555-0104"), QStringLiteral("1970-01-20 00:00:00"));
        // Hidden from the clock by a negative wage, listed all the same.
        Add(QStringLiteral("Eames"), QStringLiteral("Eve"), QVariant(), QStringLiteral("555-0105"), QVariant(), -1);
    }
};

TEST_F(EmployeeListsTest, PhoneListPrintsEveryEmployeeByNameWithTheFrame)
{
    AddStaff();
    ASSERT_EQ(Print(EmployeeListKind::Phone), PrintOutcome::Printed);
    EXPECT_FALSE(ctx.Printer.DocumentOpen());

    // A missing first name still leaves the comma and blank, as in "Cole, "; the page text below
    // loses that last blank. " Q " is trimmed before it gets its point, while the null and the
    // empty initial add nothing.
    EXPECT_EQ(PrintedNames(), (QStringList{QStringLiteral("Archer, Ann"), QStringLiteral("Baker, Bob Q."), QStringLiteral("Cole, "),
                                           QStringLiteral("Dunn, Dee"), QStringLiteral("Eames, Eve")}));
    const QList<QStringList> pages = Pages();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0], (QStringList{QStringLiteral("Tempolark"),
                                     QStringLiteral("Employee Phone List Wednesday, March 13, 2024 08:00 AM"),
                                     QStringLiteral("Employee Phone Number"), QStringLiteral("Archer, Ann 555-0101"),
                                     QStringLiteral("Baker, Bob Q. 555-0102"), QStringLiteral("Cole,"),
                                     QStringLiteral("Dunn, Dee 555-0104"), QStringLiteral("Eames, Eve 555-0105"),
                                     QStringLiteral("Page 1")}));
}

TEST_F(EmployeeListsTest, BirthdayListGoesByMonthThenDayThenName)
{
    // The year plays no part: 1/20, 7/1, 7/4, 7/4 is the order although the years run 1970, 2000,
    // 1990, 1985. Sorting the full dates would put Baker (1985) ahead of Archer (1990).
    AddStaff();
    ASSERT_EQ(Print(EmployeeListKind::Birthday), PrintOutcome::Printed);
    // No birth date sorts ahead of January; the two of July 4 go by name.
    EXPECT_EQ(PrintedNames(), (QStringList{QStringLiteral("Eames, Eve"), QStringLiteral("Dunn, Dee"), QStringLiteral("Cole, "),
                                           QStringLiteral("Archer, Ann"), QStringLiteral("Baker, Bob Q.")}));
    const QString text = PdfText(pdf);
    EXPECT_EQ(LineWith(text, QStringLiteral("Employee Birthday List")),
              QStringLiteral("Employee Birthday List Wednesday, March 13, 2024 08:00 AM"));
    EXPECT_EQ(LineWith(text, QStringLiteral("BirthDate")), QStringLiteral("Employee BirthDate"));
    EXPECT_EQ(LineWith(text, QStringLiteral("Dunn")), QStringLiteral("Dunn, Dee 1/20/1970"));
    EXPECT_EQ(LineWith(text, QStringLiteral("Baker")), QStringLiteral("Baker, Bob Q. 7/4/1985"));
    EXPECT_EQ(LineWith(text, QStringLiteral("Eames")), QStringLiteral("Eames, Eve"));
}

// Rows written by older versions hold the date as it was typed: the list reads both forms.
TEST_F(EmployeeListsTest, BirthdayListReadsTypedAndStoredDatesAlike)
{
    // Sorted as plain text, "10/2/1990" and "12/25/1975" would come before "3/7/1979"; by month
    // and day they come last. Bond and Cruz share March 7 in different forms and years, so only
    // the name decides between them.
    Add(QStringLiteral("Abel"), QStringLiteral("Al"), QVariant(), QVariant(), QStringLiteral("12/25/1975"));
    Add(QStringLiteral("Bond"), QStringLiteral("Bo"), QVariant(), QVariant(), QStringLiteral("1980-03-07 00:00:00"));
    Add(QStringLiteral("Cruz"), QStringLiteral("Cy"), QVariant(), QVariant(), QStringLiteral("3/7/1979"));
    Add(QStringLiteral("Diaz"), QStringLiteral("Di"), QVariant(), QVariant(), QStringLiteral("10/2/1990"));
    Add(QStringLiteral("Egan"), QStringLiteral("Ed"), QVariant(), QVariant(), QStringLiteral("1/31/2001"));
    ASSERT_EQ(Print(EmployeeListKind::Birthday), PrintOutcome::Printed);
    EXPECT_EQ(PrintedNames(), (QStringList{QStringLiteral("Egan, Ed"), QStringLiteral("Bond, Bo"), QStringLiteral("Cruz, Cy"),
                                           QStringLiteral("Diaz, Di"), QStringLiteral("Abel, Al")}));
    // Both forms print alike, without leading zeros: the stored 1980-03-07 comes out as 3/7/1980.
    const QString text = PdfText(pdf);
    EXPECT_EQ(LineWith(text, QStringLiteral("Cruz")), QStringLiteral("Cruz, Cy 3/7/1979"));
    EXPECT_EQ(LineWith(text, QStringLiteral("Bond")), QStringLiteral("Bond, Bo 3/7/1980"));
}

TEST_F(EmployeeListsTest, ColumnsFooterAndRuleStandInTheirPlaces)
{
    AddStaff();
    ASSERT_EQ(Print(EmployeeListKind::Phone), PrintOutcome::Printed);
    const double xo = ctx.Xo;
    const auto phone = TextsOf(QStringLiteral("555-0101"));
    // Must stop the test on failure, since the lines below index the first element.
    ASSERT_EQ(phone.size(), 1u);
    EXPECT_DOUBLE_EQ(phone[0].x, 5600 + xo);
    EXPECT_EQ(phone[0].font, ctx.ReportFont(5));
    EXPECT_DOUBLE_EQ(TextsOf(QStringLiteral("Archer, Ann"))[0].y, phone[0].y);
    EXPECT_DOUBLE_EQ(TextsOf(QStringLiteral("Phone Number"))[0].x, 5600 + xo);
    EXPECT_DOUBLE_EQ(TextsOf(QStringLiteral("Tempolark"))[0].y, 10);
    // 400 twips above the bottom of the printable height.
    EXPECT_DOUBLE_EQ(TextsOf(QStringLiteral("Page 1"))[0].y, 15000 - 400);
    const auto rules = RulesAcrossThePage();
    ASSERT_EQ(rules.size(), 1u);
    // y grows down the page, so a smaller value means the rule lies above the first row.
    EXPECT_LT(rules[0].y, phone[0].y);
}

TEST_F(EmployeeListsTest, LongListGoesOnWithTheWholeHeaderOnPageTwo)
{
    // A page only 5000 high makes thirty rows run past the first page; the footer then stands at
    // 5000 - 400 = 4600.
    SetPrintablePage(ctx.Printer, 12220, 5000);
    ctx.PrintToScreen = [] { return true; };
    // The number is padded to two digits, Worker00 to Worker29, so that order by name is also
    // order by number.
    for (int i = 0; i < 30; ++i)
        Add(QStringLiteral("Worker%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Wes"), QVariant(),
            QStringLiteral("555-%1").arg(1000 + i), QVariant());
    ASSERT_EQ(Print(EmployeeListKind::Phone), PrintOutcome::Printed);

    const QList<QStringList> pages = Pages();
    ASSERT_GE(pages.size(), 2);
    EXPECT_EQ(pages[1].mid(0, 3), (QStringList{QStringLiteral("Tempolark"),
                                               QStringLiteral("Employee Phone List Wednesday, March 13, 2024 08:00 AM"),
                                               QStringLiteral("Employee Phone Number")}));
    EXPECT_EQ(pages[1].last(), QStringLiteral("Page 2"));
    EXPECT_EQ(PrintedNames().size(), 30);
    // Exactly one hit for each name shows that no row is lost or printed twice where a page
    // breaks.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(TextsOf(QStringLiteral("Worker%1, Wes").arg(i, 2, 10, QLatin1Char('0'))).size(), 1u) << i;
    // No text may start below the footer line, so a row that no longer fits has to move to the
    // next page.
    for (const print::Op& op : Texts(ctx.Printer))
        EXPECT_LE(op.y, 5000 - 400) << op.text.toStdString();
    // The window holds the first page alone, while the recording above has them all.
    ExpectFirstPageOnly(ctx.ScrnPrint());
    EXPECT_TRUE(ctx.ScrnPrint().isVisible());
}

TEST_F(EmployeeListsTest, TheScreenPageSaysHowManyPagesThePrinterHas)
{
    SetPrintablePage(ctx.Printer, 12220, 5000);
    ctx.PrintToScreen = [] { return true; };
    for (int i = 0; i < 30; ++i)
        Add(QStringLiteral("Worker%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Wes"), QVariant(), QVariant(), QVariant());
    ASSERT_EQ(Print(EmployeeListKind::Phone), PrintOutcome::Printed);
    // The count is taken from the recording before the second print, and the note has to agree
    // with it instead of with a fixed number.
    const int pages = static_cast<int>(Pages().size());
    ASSERT_GE(pages, 3);
    const QString note = ctx.ScrnPrint().PagesNote();
    EXPECT_TRUE(note.contains(QStringLiteral("page 1 of %1").arg(pages))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("The printer has all %1 pages").arg(pages))) << note.toStdString();
    // The line stands above the page, not over its first lines.
    const QWidget* line = ctx.ScrnPrint().findChild<QWidget*>(QStringLiteral("PagesNote"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    // geometry() is relative to the parent widget, so this comparison needs the line and the
    // viewport to be children of the same window.
    EXPECT_LE(line->geometry().bottom(), ctx.ScrnPrint().viewport()->geometry().top());
    // Nor under the page's scroll bar: the line is read whole.
    const QScrollBar* bar = ctx.ScrnPrint().verticalScrollBar();
    if (bar->isVisible()) {
        // A scroll area keeps its scroll bar inside a container of its own, so the bar's position
        // is mapped to the window before it is compared.
        EXPECT_LT(line->geometry().right(), bar->mapTo(&ctx.ScrnPrint(), QPoint(0, 0)).x());
    }

    // The next report, of one page, says nothing of pages.
    SetPrintablePage(ctx.Printer, 12220, 15000);
    // One remaining row on a tall page gives a single page. The same window is used again, so the
    // note of the first report has to be cleared by the second.
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("DELETE FROM Employees WHERE LastName <> 'Worker00'"), {}));
    ASSERT_EQ(Print(EmployeeListKind::Phone), PrintOutcome::Printed);
    EXPECT_EQ(ctx.ScrnPrint().PagesNote(), QString());
}

TEST_F(EmployeeListsTest, CancelledPrinterChoicePrintsNothing)
{
    AddStaff();
    // The empty optional answers the printer question with a cancel. Without a printer nothing may
    // be recorded and no file may appear.
    script.ExpectPrinter(QStringLiteral("Print"), std::nullopt);
    EXPECT_EQ(RptEmployeeList(ctx, *p.VmAdoCn, EmployeeListKind::Birthday, now), PrintOutcome::Cancelled);
    EXPECT_TRUE(Texts(ctx.Printer).empty());
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(EmployeeListsTest, NobodyToListAsksForNoPrinter)
{
    // No answer is queued: the empty table has to be noticed before the printer question, and the
    // outcome is Empty, not Cancelled.
    EXPECT_EQ(RptEmployeeList(ctx, *p.VmAdoCn, EmployeeListKind::Phone, now), PrintOutcome::Empty);
    EXPECT_TRUE(script.Asked().empty());
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(EmployeeListsTest, ProgressStepsAfterEveryRowButTheLast)
{
    struct Case {
        int employees;
        std::vector<int> steps;
    };
    // Begin receives the row count and step the number of rows done: one employee gives no step,
    // three give 1 and 2. End comes once in both cases, so a caller cannot wait for a step equal
    // to the count.
    for (const Case& c : {Case{1, {}}, Case{3, {1, 2}}}) {
        Sql(QStringLiteral("DELETE FROM Employees"));
        for (int i = 0; i < c.employees; ++i)
            Add(QStringLiteral("E%1").arg(i), QStringLiteral("F"), QVariant(), QVariant(), QVariant());
        std::vector<int> begun, steps;
        int ended = 0;
        const ReportProgress progress{[&](int n) { begun.push_back(n); }, [&](int done) { steps.push_back(done); },
                                      [&] { ++ended; }};
        ASSERT_EQ(Print(EmployeeListKind::Phone, progress), PrintOutcome::Printed);
        // The braces build a vector with one element, the count itself, so this also checks that
        // begin was called just once.
        EXPECT_EQ(begun, std::vector<int>{c.employees});
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(ended, 1);
    }
}

TEST_F(EmployeeListsTest, NoOtherReportTakesThePrinterWhileAListPrints)
{
    AddStaff();
    int refused = 0;
    // The step callback runs in the middle of the list, which makes it the place to try for the
    // printer a second time. The message box has to be scripted before SelectAPrinter, which puts
    // it up as it refuses.
    const ReportProgress progress{{}, [&](int) {
                                      script.ExpectMsgBox(QStringLiteral("Report Printing"), dialogs::Ok);
                                      if (!SelectAPrinter(ctx, false))
                                          ++refused;
                                  },
                                  {}};
    ASSERT_EQ(Print(EmployeeListKind::Phone, progress), PrintOutcome::Printed);
    // Five employees give steps after the first four rows, hence four refusals. The list still
    // prints in full, and ReportRunning is down again afterwards so that the next report can
    // start.
    EXPECT_EQ(refused, 4);
    EXPECT_EQ(PrintedNames().size(), 5);
    EXPECT_FALSE(ctx.ReportRunning);
}

TEST(ReportNameTest, TrimsNamesAndAddsThePointOnlyToAnInitial)
{
    // Each part is trimmed before it is joined. An initial of blanks counts as none and gets no
    // point, and three nulls still leave the separator ", ".
    EXPECT_EQ(ReportName(QStringLiteral(" Doe "), QStringLiteral(" Jane "), QStringLiteral(" R ")), QStringLiteral("Doe, Jane R."));
    EXPECT_EQ(ReportName(QStringLiteral("Doe"), QStringLiteral("Jane"), QStringLiteral("  ")), QStringLiteral("Doe, Jane"));
    EXPECT_EQ(ReportName(QVariant(), QVariant(), QVariant()), QStringLiteral(", "));
}

// A name longer than the room before the phone numbers ends an ellipsis short of them; the printed
// lists take the reading order too.
TEST_F(EmployeeListsTest, ALongNameEndsBeforeThePhoneNumber)
{
    // The longest name goes in first but has to be listed last. "Àlvarez" has to come before
    // "Baker", although by character code À stands after every plain Latin letter.
    Add(QStringLiteral("Wolfeschlegel-Steinhausenbergerdorff-Featherstonehaugh"), QStringLiteral("Maximilian-Alexander-Bartholomew"),
        QStringLiteral("Q"), QStringLiteral("555-0199"), QStringLiteral("1990-07-04 00:00:00"));
    Add(QStringLiteral("Àlvarez"), QStringLiteral("Rosa"), QVariant(), QStringLiteral("555-0100"), QStringLiteral("1990-07-05 00:00:00"));
    Add(QStringLiteral("Baker"), QStringLiteral("Bo"), QVariant(), QStringLiteral("555-0101"), QStringLiteral("1990-07-06 00:00:00"));
    ASSERT_EQ(Print(EmployeeListKind::Phone), PrintOutcome::Printed);
    const QStringList names = PrintedNames();
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(names[0], QStringLiteral("Àlvarez, Rosa"));
    EXPECT_TRUE(names[2].endsWith(QChar(0x2026)) && names[2].startsWith(QStringLiteral("Wolfeschlegel"))) << names[2].toStdString();

    const std::vector<PdfWord> words = PdfWords(pdf);
    const auto phone = std::find_if(words.begin(), words.end(), [](const PdfWord& w) { return w.Text == QStringLiteral("555-0199"); });
    ASSERT_NE(phone, words.end());
    // The words of the number's own line, the name's among them, stand clear of it.
    for (const PdfWord& word : words) {
        // Two words count as being on one line when their vertical centres differ by less than
        // half the height of the number's box, since boxes on a line need not match exactly. The
        // number itself is left out below because it would intersect its own box.
        const bool sameLine = word.Page == phone->Page && std::abs(word.Box.center().y() - phone->Box.center().y()) < phone->Box.height() / 2;
        if (sameLine && word.Text != phone->Text) {
            EXPECT_FALSE(word.Box.intersects(phone->Box)) << word.Text.toStdString();
        }
    }
}

}
