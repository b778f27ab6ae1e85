/*
 * Triggers the report entries of a started main window and checks what each run leaves behind: the
 * widget in a splitter pane, the enabled menus, the status message, and the text of the PDF or of
 * the screen page. A test loads its employees through Start(), lines up the dialog answers in a
 * DialogScript and only then triggers the menu entry, because the dialogs come up while trigger()
 * or click() is still running. Pane 0 is the main witness: the employee grid there means the
 * window is back at the time clock, while a panel means it is not.
 */
#include "MainWindowTest.h"
#include "PrintRoutinesTest.h"

#include "platform/widgets/DataGrid.h"
#include "platform/widgets/PaneHost.h"
#include "platform/widgets/StatusBar.h"
#include "timeclock/reports/PrintRoutines.h"
#include "timeclock/reports/frmScrnPrint.h"
#include "timeclock/window/PwPanel.h"
#include "timeclock/window/YtdRptPan.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTimer>

namespace {

// Bob's wage of -1 does not keep him off the reports: the phone list and the annual summary are
// both searched for "Baker, Bob".
const QString Staff = NoAdminPassword
    + QStringLiteral("INSERT INTO Employees (LastName, FirstName, Wage) VALUES ('Archer', 'Ann', 10), ('Baker', 'Bob', -1), "
                     "('Cole', 'Cy', 9);");

class ReportsMenuTest : public MainWindowTest {
protected:
    // Base classes are constructed first, so folder is ready when this initializer runs.
    QString pdf = folder.FilePath(QStringLiteral("list.pdf"));
};

TEST_F(ReportsMenuTest, ListShowsProgressInTheStatusPaneAndEndsInTheTimeClockView)
{
    frmTimeClock& w = Start(Staff);
    // With the password panel in pane 0 beforehand, finding the grid there later proves that the
    // list itself switched the view.
    w.mnuAdminPassword->trigger();
    ASSERT_EQ(w.SSSplitter1->PaneControl(0), w.PwPanel);

    // What pane 5 shows whenever the run lets window events through.
    QSet<QWidget*> duringRun;
    // A zero interval timer fires each time an event loop gets round to it. Since trigger()
    // returns only after the report has ended, the timer gets its turn only when the run processes
    // events.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &w, [&] { duringRun.insert(w.SSSplitter1->PaneControl(5)); });
    watch.start(0);
    DialogScript script;
    script.ExpectPrinter(QStringLiteral("Print"), pdf);
    w.mnuPrintEmpList->trigger();
    watch.stop();

    // Membership is tested, not equality, because the set may also hold the status bar from
    // moments before or after the progress display.
    EXPECT_TRUE(duringRun.contains(w.ProgressBar));
    EXPECT_EQ(w.SSSplitter1->PaneControl(5), w.StatusBar1);
    EXPECT_FALSE(w.ProgressBar->isVisible());
    EXPECT_EQ(w.SSSplitter1->PaneControl(0), w.grdEmployees);
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
    const QString text = PdfText(pdf);
    for (const char* name : {"Archer, Ann", "Baker, Bob", "Cole, Cy"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(name))) << name;
}

// The close box (or the window manager's close key) while a report lets the window's events
// through: the report runs on, so the window stays until it has ended.
TEST_F(ReportsMenuTest, ClosingTheWindowWhileAReportPrintsWaitsForTheReport)
{
    frmTimeClock& w = Start(Staff);
    CloseAtFirstRow close(w);
    DialogScript script;
    script.ExpectPrinter(QStringLiteral("Print"), pdf);
    // This box is answered in the middle of the run, after the print dialog, so it has to be
    // scripted before the report starts.
    script.ExpectMsgBox(QStringLiteral("Report Printing"), dialogs::Ok)
        .TextIs(QStringLiteral("A report is printing now.\r\nClose Tempolark when it has finished."));
    w.mnuPrintEmpList->trigger();
    // An empty Closed would mean that no close was tried during the run, and the next check would
    // then dereference an empty optional.
    ASSERT_TRUE(close.Closed.has_value());
    EXPECT_FALSE(*close.Closed);
    EXPECT_FALSE(close.Ended);
    const QString text = PdfText(pdf);
    for (const char* name : {"Archer, Ann", "Baker, Bob", "Cole, Cy"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(name))) << name;

    // The same call that was refused during the report succeeds once it is over, and only now does
    // Ended turn true.
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(close.Ended);
}

TEST_F(ReportsMenuTest, CancelledListLeavesTheWindowAsItWas)
{
    frmTimeClock& w = Start(Staff);
    w.mnuAdminPassword->trigger();
    DialogScript script;
    // std::nullopt in place of a path stands for cancelling the print dialog.
    script.ExpectPrinter(QStringLiteral("Print"), std::nullopt);
    w.mnuRptBirthdayList->trigger();
    EXPECT_EQ(w.SSSplitter1->PaneControl(0), w.PwPanel);
}

TEST_F(ReportsMenuTest, RefusedLoginRunsNoList)
{
    // Without NoAdminPassword in the data, the menu entry asks for a login first.
    frmTimeClock& w = Start();
    DialogScript script;
    script.ExpectModal(QStringLiteral("Login"), [](QDialog& dlg) { dlg.reject(); });
    w.mnuPrintEmpList->trigger();
    // Exactly one dialog was asked, the login, so no print dialog followed the refusal.
    EXPECT_EQ(script.Asked().size(), 1u);
}

TEST_F(ReportsMenuTest, AnnualSummaryPanelOpensInPaneZeroAndClosesToTheTimeClock)
{
    frmTimeClock& w = Start(Staff);
    // Ticked before the panel opens, so that the unticked box below shows that opening resets it.
    // setChecked() emits toggled() but not clicked(), unlike the click() in the purge test.
    w.cbxDeleteWhenDone->setChecked(true);
    w.mnuReportAnnualSummary->trigger();
    EXPECT_EQ(w.SSSplitter1->PaneControl(0), w.YtdRptPan);
    EXPECT_TRUE(w.YtdRptPan->isVisible());
    EXPECT_EQ(w.txtAsOfDate->text(), QStringLiteral("2026"));
    EXPECT_FALSE(w.cbxDeleteWhenDone->isChecked());
    // The menu's own action is its entry in the menu bar, so disabling it keeps the whole menu
    // shut. The File menu stays usable while the panel is open.
    EXPECT_FALSE(w.mnuAdmin->menuAction()->isEnabled());
    EXPECT_FALSE(w.mnuReports->menuAction()->isEnabled());
    EXPECT_TRUE(w.mnuFile->menuAction()->isEnabled());

    w.cmdYtdRpt[2]->click();
    EXPECT_EQ(w.SSSplitter1->PaneControl(0), w.grdEmployees);
    EXPECT_TRUE(w.grdEmployees->isVisible());
    EXPECT_TRUE(w.mnuAdmin->menuAction()->isEnabled());
    EXPECT_TRUE(w.mnuReports->menuAction()->isEnabled());
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
}

TEST_F(ReportsMenuTest, PurgeResultStaysInTheStatusLine)
{
    frmTimeClock& w = Start(Staff + QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours) "
                                                  "VALUES (1, 'HoursWorked', '2025-04-01 08:00:00', '2025-04-01 12:00:00', 4);"));
    // The panel has to open before the box is clicked, because opening it clears the box.
    w.mnuReportAnnualSummary->trigger();
    w.txtAsOfDate->setText(QStringLiteral("2025"));
    DialogScript script;
    script.ExpectMsgBox(DeleteWarningTitle, dialogs::Ok);
    w.cbxDeleteWhenDone->click();
    // Printing comes before the purge question, so the deletion is confirmed only after the
    // summary has been asked for.
    script.ExpectPrinter(QStringLiteral("Print"), pdf);
    script.ExpectMsgBox(PurgeQuestionTitle, dialogs::Yes);
    w.cmdYtdRpt[1]->click();
    // The one entry inserted above lies in April 2025, which gives a count of 1 and the singular
    // wording. The message must survive the return to the clock view.
    EXPECT_EQ(w.StatusBar1->Panel(QStringLiteral("Msg"))->text(), QStringLiteral("1 time clock entry of 2025 deleted."));
    EXPECT_EQ(w.SSSplitter1->PaneControl(0), w.grdEmployees);
    EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("Baker, Bob")));
}

TEST_F(ReportsMenuTest, ListWithNobodyToListAsksNothingAndReturnsToTheTimeClock)
{
    // This data has no employees at all, so the list ends before the print dialog.
    frmTimeClock& w = Start(NoAdminPassword);
    w.mnuAdminPassword->trigger();
    DialogScript script;
    w.mnuPrintEmpList->trigger();
    EXPECT_TRUE(script.Asked().empty());
    EXPECT_EQ(w.SSSplitter1->PaneControl(0), w.grdEmployees);
}

}

namespace {

// Collects the strings of the text operations in the order they were recorded and skips the other
// kinds. The callers compare whole strings, so a heading is found only if it was drawn as one
// piece.
QStringList ScreenTexts(frmTimeClock& w)
{
    QStringList texts;
    for (const print::Op& op : w.Printing->ScrnPrint().Recording()) {
        if (op.kind == print::Op::Kind::Text)
            texts << op.text;
    }
    return texts;
}

TEST_F(ReportsMenuTest, EachReportStartsOnACleanScreenPage)
{
    frmTimeClock& w = Start(Staff);
    // The entry is a switch: one trigger turns it on, and both reports below run under it. The
    // print dialog is still asked each time.
    w.mnuPrintToScreen->trigger();
    ASSERT_TRUE(w.mnuPrintToScreen->isChecked());
    {
        DialogScript script;
        script.ExpectPrinter(QStringLiteral("Print"), pdf);
        w.mnuPrintEmpList->trigger();
    }
    // Unless the first report really reached the screen page, its absence after the second would
    // prove nothing.
    ASSERT_TRUE(ScreenTexts(w).contains(QStringLiteral("Employee Phone List")));
    {
        DialogScript script;
        script.ExpectPrinter(QStringLiteral("Print"), folder.FilePath(QStringLiteral("birthdays.pdf")));
        w.mnuRptBirthdayList->trigger();
    }
    const QStringList shown = ScreenTexts(w);
    EXPECT_FALSE(shown.contains(QStringLiteral("Employee Phone List")));
    EXPECT_FALSE(shown.contains(QStringLiteral("Phone Number")));
    // A count of 1 also rules out a page that was recorded twice.
    EXPECT_EQ(shown.count(QStringLiteral("Employee Birthday List")), 1);
    EXPECT_TRUE(w.mnuPrintToScreen->isChecked());
    EXPECT_TRUE(w.Printing->ScrnPrint().isVisible());
}

} // namespace
