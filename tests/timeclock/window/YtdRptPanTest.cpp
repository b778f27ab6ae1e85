/*
 * Drives the year-to-date report panel through its buttons with scripted dialogs, against a
 * database seeded with five time clock rows. A tick box asks for the year's rows to be deleted
 * once its summary is done, so most tests queue the expected dialogs in order, click a button,
 * then check the rows left, the tick and how often the panel asked to be closed. The queue has to
 * be filled before the click, because the dialogs are answered while the click is still running.
 */
#include "ReportDbTest.h"

#include "timeclock/window/YtdRptPan.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The five rows surround the edges of 2024. Two have a TimeOut within the year, one of them at
// 23:59:59 on its last day. The others end in 2025, are still open with a NULL TimeOut, or belong
// to 2023, so a purge of 2024 has to leave three.
class YtdRptPanTest : public ReportDbTest {
protected:
    YtdRptPanTest()
    {
        pan.Printing = &ctx;
        pan.Closed = [this] { ++closed; };
        pan.StatusMsg = [this](const QString& text) { status = text; };
        Sql(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours) VALUES "
                           "(?, 'HoursWorked', '2024-01-02 08:00:00', '2024-01-02 16:00:00', 8), "
                           "(?, 'HoursWorked', '2024-12-31 20:00:00', '2024-12-31 23:59:59', 4), "
                           "(?, 'HoursWorked', '2024-12-31 22:00:00', '2025-01-01 01:00:00', 3), "
                           "(?, 'HoursWorked', '2024-06-03 08:00:00', NULL, NULL), "
                           "(?, 'HoursWorked', '2023-05-05 08:00:00', '2023-05-05 12:00:00', 4)"),
            {ann, ann, ann, ann, ann});
        // Open writes the current year into the box, so the year under test must be set after it.
        pan.Open();
        pan.txtAsOfDate->setText(QStringLiteral("2024"));
    }

    // The warning that a tick brings, answered.
    void Tick()
    {
        script.ExpectMsgBox(DeleteWarningTitle, dialogs::Ok).Style(dialogs::Information);
        pan.cbxDeleteWhenDone->click();
        ASSERT_TRUE(pan.cbxDeleteWhenDone->isChecked());
    }

    int Count() { return Rows(QStringLiteral("SELECT COUNT(*) FROM TimeClock")).value(0).toInt(); }

    // Declared before pan and initialised before the constructor body, so the employee's id exists
    // when the rows are inserted.
    qint64 ann = AddEmployee(QStringLiteral("Archer"), QStringLiteral("Ann"));
    YtdRptPan pan{p};
    int closed = 0;
    QString status;
};

TEST_F(YtdRptPanTest, OpeningShowsThisYearAndClearsTheTick)
{
    // Ticked first so that the reset is visible; the fixture's 2024 likewise differs from the year
    // expected below.
    Tick();
    now = At(2026, 3, 9, 8);
    pan.Open();
    EXPECT_EQ(pan.txtAsOfDate->text(), QStringLiteral("2026"));
    EXPECT_FALSE(pan.cbxDeleteWhenDone->isChecked());
}

TEST_F(YtdRptPanTest, TickWarnsAndUntickSaysNothing)
{
    auto warning = script.ExpectMsgBox(DeleteWarningTitle, dialogs::Ok);
    pan.cbxDeleteWhenDone->click();
    EXPECT_TRUE(warning.Text().startsWith(QStringLiteral("Leaving this box checked will cause the timeclock data for\r\n")));
    EXPECT_TRUE(warning.Text().endsWith(QStringLiteral("\r\n\r\nAre you sure you want to delete the data for this year?")));
    pan.cbxDeleteWhenDone->click();
    EXPECT_FALSE(pan.cbxDeleteWhenDone->isChecked());
    // One dialog for two clicks: the untick asked nothing.
    EXPECT_EQ(script.Asked().size(), 1u);
}

TEST_F(YtdRptPanTest, BadYearIsRefusedBeforeThePrinterDialog)
{
    // The first entry has the letter O in place of a zero, and "-200" has four characters but not
    // four digits. No printer dialog is queued, as the refusal has to come first.
    for (const char* typed : {"2O05", "05", "20055", "-200", ""}) {
        pan.txtAsOfDate->setText(QString::fromLatin1(typed));
        script.ExpectMsgBox(BadYearTitle, dialogs::Ok).TextIs(BadYearText).Style(dialogs::Critical);
        pan.cmdYtdRpt[0]->click();
        EXPECT_EQ(pan.txtAsOfDate->text(), QString::fromLatin1(typed));
        EXPECT_EQ(closed, 0) << typed;
    }
}

// A leading blank does not count against the four digits. Reaching the printer dialog shows the
// year was accepted, and a cancelled dialog still closes the panel.
TEST_F(YtdRptPanTest, YearAfterABlankPassesAndCancelClosesThePanel)
{
    pan.txtAsOfDate->setText(QStringLiteral(" 2024"));
    script.ExpectPrinter(QStringLiteral("Print"), std::nullopt);
    pan.cmdYtdRpt[1]->click();
    EXPECT_EQ(closed, 1);
}

TEST_F(YtdRptPanTest, CloseButtonClosesWithoutAReport)
{
    pan.cmdYtdRpt[2]->click();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(script.Asked().empty());
}

TEST_F(YtdRptPanTest, YesAfterThePrintedReportDeletesTheYearsClosedRows)
{
    Tick();
    script.ExpectPrinter(QStringLiteral("Print"), pdf);
    // The count of 2 is for 8:00 to 16:00 on 2 January and 20:00 to 23:59:59 on 31 December. The
    // shift begun on 31 December but ended on 1 January is not counted, since TimeOut decides the
    // year.
    script.ExpectMsgBox(PurgeQuestionTitle, dialogs::Yes)
        .TextContains(QStringLiteral("Delete the 2 time clock entries of 2024"))
        .Style(dialogs::YesNo | dialogs::Question | dialogs::DefaultButton2);
    pan.cmdYtdRpt[0]->click();

    EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("2024 Final TimeClock Summary")));
    EXPECT_EQ(Rows(QStringLiteral("SELECT TimeOut FROM TimeClock ORDER BY TrxId")),
              (QStringList{QStringLiteral("2025-01-01 01:00:00"), QStringLiteral("<null>"), QStringLiteral("2023-05-05 12:00:00")}));
    // The tick goes once the rows are deleted, whereas a report that fails leaves it set.
    EXPECT_FALSE(pan.cbxDeleteWhenDone->isChecked());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(status, QStringLiteral("2 time clock entries of 2024 deleted."));
}

TEST_F(YtdRptPanTest, NoKeepsEverything)
{
    Tick();
    script.ExpectPrinter(QStringLiteral("Print"), pdf);
    script.ExpectMsgBox(PurgeQuestionTitle, dialogs::No);
    pan.cmdYtdRpt[1]->click();
    EXPECT_EQ(Count(), 5);
    EXPECT_EQ(closed, 1);
}

TEST_F(YtdRptPanTest, CancelledPrinterDialogDeletesNothing)
{
    Tick();
    script.ExpectPrinter(QStringLiteral("Print"), std::nullopt);
    pan.cmdYtdRpt[0]->click();
    EXPECT_EQ(Count(), 5);
    EXPECT_EQ(closed, 1);
}

TEST_F(YtdRptPanTest, FailedReportDeletesNothing)
{
    Tick();
    // The page number would stand beyond the 16-bit range of positions: the report cannot finish.
    SetPrintablePage(ctx.Printer, 12220, 40000);
    script.ExpectPrinter(QStringLiteral("Print"), pdf);
    script.ExpectChoose(QStringLiteral("Error"), 1);
    script.ExpectMsgBox(QStringLiteral("Report Not Finished"), dialogs::Ok);
    pan.cmdYtdRpt[0]->click();
    EXPECT_EQ(Count(), 5);
    EXPECT_TRUE(pan.cbxDeleteWhenDone->isChecked());
    EXPECT_EQ(closed, 1);
}

TEST_F(YtdRptPanTest, UntickedSummaryAsksNothingAndDeletesNothing)
{
    script.ExpectPrinter(QStringLiteral("Print"), pdf);
    pan.cmdYtdRpt[0]->click();
    EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("2024 Time Clock Summary")));
    EXPECT_EQ(Count(), 5);
}

// With no employees there is no printer dialog to queue, yet the purge question still comes. The
// rows outlive their employee, so 5 less 2 leaves 3.
TEST_F(YtdRptPanTest, WithNoEmployeesTheTickedYearIsStillOfferedForDeletion)
{
    Sql(QStringLiteral("DELETE FROM Employees"));
    Tick();
    script.ExpectMsgBox(PurgeQuestionTitle, dialogs::Yes).TextContains(QStringLiteral("2 time clock entries of 2024"));
    pan.cmdYtdRpt[0]->click();
    EXPECT_EQ(Count(), 3);
}

TEST_F(YtdRptPanTest, ASecondRequestWhileTheSummaryPrintsStartsNothing)
{
    // With a second employee the summary reports one step, which gives the test a moment in
    // mid-print to call back into the panel.
    AddEmployee(QStringLiteral("Baker"), QStringLiteral("Bob"));
    int steps = 0;
    pan.Progress = [&] {
        ReportProgress progress;
        progress.Step = [&](int) {
            ++steps;
            EXPECT_FALSE(pan.isEnabled());
            // The handler is called directly because a click on a disabled button does nothing in
            // Qt. Index 2 is the close button, so a final closed count of 1 shows that this call
            // was ignored as well.
            pan.cmdYtdRpt_Click(1);
            pan.cmdYtdRpt_Click(2);
        };
        return progress;
    };
    script.ExpectPrinter(QStringLiteral("Print"), pdf);
    pan.cmdYtdRpt[0]->click();
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(pan.isEnabled());
}

}
