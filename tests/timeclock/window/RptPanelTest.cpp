/*
 * Drives the main window's pay period panel and its list of closed periods by clicks and menu
 * triggers, then checks the screen, the stored settings and the database. A test starts the window
 * on a small set of time rows, opens the panel, queues the dialogs it expects on a DialogScript,
 * and clicks. A run does its work inside that click, so a test that wants to see the window
 * mid-run hooks a zero timer or the progress bar's signal beforehand and checks what was recorded
 * once the click has returned.
 */
#include "MainWindowTest.h"

#include "PrintRoutinesTest.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/PaneHost.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/ThreeDColors.h"
#include "timeclock/clock/EmployeeList.h"
#include "timeclock/payroll/ExportFiles.h"
#include "timeclock/payroll/PayPeriodRun.h"
#include "timeclock/reports/PrintRoutines.h"
#include "timeclock/reports/frmScrnPrint.h"
#include "timeclock/window/RptPanel.h"
#include "timeclock/window/frmLogin.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// Rows 1 and 2 are open, one for each employee, and rows 3 to 5 belong to closed periods. The
// closed ends are out of date order, and the last is written 2/7/2026 11:59:59 PM where the others
// use year-month-day, so the reopen list has to cope with both forms.
const QString Fixture = NoAdminPassword + QStringLiteral(
    "INSERT INTO Employees (EmployeeId, LastName, FirstName, Wage) VALUES (1, 'Archer', 'Ann', 15), (2, 'Baker', 'Bob', 10);"
    "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted, PpEnds) VALUES "
    "(1, 'HoursWorked', '2026-03-02 08:00:00', '2026-03-02 16:00:00', 8, 0, ''),"
    "(2, 'HoursWorked', '2026-03-03 08:00:00', '2026-03-03 12:00:00', 4, 0, ''),"
    "(1, 'HoursWorked', '2026-02-16 08:00:00', '2026-02-16 16:00:00', 8, -1, '2026-02-21 23:59:59'),"
    "(1, 'HoursWorked', '2026-01-05 08:00:00', '2026-01-05 16:00:00', 8, -1, '2026-01-10 23:59:59'),"
    "(2, 'HoursWorked', '2026-02-02 08:00:00', '2026-02-02 16:00:00', 8, -1, '2/7/2026 11:59:59 PM');");

class RptPanelTest : public MainWindowTest {
protected:
    // The panel is opened under a script that expects no dialog; with no administrator password
    // there is no login to answer. That script ends when the method returns, so a test makes its
    // own before it clicks anything that asks.
    frmTimeClock& OpenPanel()
    {
        frmTimeClock& w = Start(Fixture);
        DialogScript none;
        w.mnuAdminProcessPayPeriod->trigger();
        return w;
    }

    // Reads the closed rows straight from the database, not from the window. The fixture starts
    // with 3 of them, so a size of 3 after a click means no row was closed, and 5 means both open
    // rows were.
    QStringList Posted()
    {
        ado::ResultRows rs;
        EXPECT_TRUE(p.VmAdoCn->Run(QStringLiteral("SELECT TrxId FROM TimeClock WHERE Posted = -1 ORDER BY TrxId"), {}, 0, &rs));
        QStringList ids;
        for (const QVariantList& r : rs.Rows)
            ids << r.value(0).toString();
        return ids;
    }

};

TEST_F(RptPanelTest, OpeningPutsThePanelInPlaceOfTheListWithTodayAndTheStoredChoice)
{
    Setting(QStringLiteral("frmTimeClock"), QStringLiteral("ExportTo"), IifExportEntry);
    Setting(QStringLiteral("frmTimeClock"), QStringLiteral("Exportcbx"), QStringLiteral("1"));
    frmTimeClock& w = OpenPanel();
    EXPECT_EQ(w.SSSplitter1->PaneControl(0), w.RptPanel);
    EXPECT_TRUE(w.RptPanel->isVisible());
    EXPECT_EQ(w.txtPpEnding->text(), QStringLiteral("3/9/2026"));
    EXPECT_TRUE(w.cbxIncludeDetail->isChecked());
    EXPECT_TRUE(w.cbxExport->isChecked());
    EXPECT_TRUE(w.cmboExportTo->isVisible());
    EXPECT_EQ(w.cmboExportTo->currentText(), IifExportEntry);
    // With the panel up, Administration and Reports are off while File stays usable. ScreenMode
    // keeps its clock value, so it does not tell whether the panel is showing.
    EXPECT_FALSE(w.mnuAdmin->menuAction()->isEnabled());
    EXPECT_FALSE(w.mnuReports->menuAction()->isEnabled());
    EXPECT_TRUE(w.mnuFile->menuAction()->isEnabled());
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
}

TEST_F(RptPanelTest, FirstOpeningOffersCsvWithTheExportUnticked)
{
    frmTimeClock& w = OpenPanel();
    EXPECT_EQ(w.cmboExportTo->currentText(), CsvExportEntry);
    EXPECT_FALSE(w.cbxExport->isChecked());
    EXPECT_FALSE(w.cmboExportTo->isVisible());
    w.cbxExport->setChecked(true);
    EXPECT_TRUE(w.cmboExportTo->isVisible());
}

// Each case pairs a typed text with an index into cmdRpts: 0 is the proof, 1 closes the panel, 2
// is the final run.
class BadDateTest : public RptPanelTest, public ::testing::WithParamInterface<std::tuple<const char*, int>> {};

TEST_P(BadDateTest, IsRefusedAndNothingRunsOrIsStored)
{
    frmTimeClock& w = OpenPanel();
    w.txtPpEnding->setText(QString::fromLatin1(std::get<0>(GetParam())));
    DialogScript script;
    script.ExpectMsgBox(BadDateTitle, dialogs::Ok).TextIs(BadDateText).Style(dialogs::Critical);
    // The date is checked before anything else happens, so the final run does not get as far as
    // its closing question and the export choice stays unstored.
    w.cmdRpts[static_cast<std::size_t>(std::get<1>(GetParam()))]->click();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_FALSE(Stored(QStringLiteral("frmTimeClock"), QStringLiteral("ExportTo")));
    EXPECT_EQ(Posted().size(), 3);
}

// Seven texts by two buttons make 14 cases. 3/7/2026 5:00 PM is a good date with a time behind it
// and is still refused: the field takes a date alone.
INSTANTIATE_TEST_SUITE_P(ProofAndFinal, BadDateTest,
                         ::testing::Combine(::testing::Values("", "13/45/2004", "3/7/2026 5:00 PM", "12 AM", "3/7/2026 5 PM", "3/7/2026 5",
                                                             "3/7/2026 12 AM"), ::testing::Values(0, 2)));

TEST_F(RptPanelTest, FinalAnsweredNoRunsNothingAndStoresNothing)
{
    frmTimeClock& w = OpenPanel();
    w.txtPpEnding->setText(QStringLiteral("3/7/2026"));
    DialogScript script;
    // The question quotes the typed date. A No must leave both rows open and the export choice
    // unstored, so the answer has to be known before either is written.
    script.ExpectMsgBox(ClosePeriodTitle, dialogs::No)
        .TextIs(QStringLiteral("Are you sure you want to close the Pay Period ending 3/7/2026?"))
        .Style(dialogs::YesNo);
    w.cmdRpts[2]->click();
    EXPECT_EQ(Posted().size(), 3);
    EXPECT_FALSE(Stored(QStringLiteral("frmTimeClock"), QStringLiteral("Exportcbx")));
}

TEST_F(RptPanelTest, FinalRunHoldsTheButtonsShowsProgressAndClosesThePeriod)
{
    frmTimeClock& w = OpenPanel();
    w.txtPpEnding->setText(QStringLiteral("3/7/2026"));
    // Looks at the window whenever the run lets events through.
    bool seen = false;
    // Starts true and is and-ed on each tick, so one tick with a live button spoils it for good.
    // It would also stay true if the timer never fired during the run, which is why seen is
    // asserted first.
    bool buttonsHeld = true;
    bool progressShown = false;
    // Declared after the flags its handler writes, so it is destroyed before them. With an
    // interval of 0 it fires whenever the event loop gets a turn.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &w, [&] {
        // Pane 5 holds the progress bar just for the length of the run and the status bar
        // otherwise, which tells a tick inside the run from one before it.
        if (w.SSSplitter1->PaneControl(5) != w.ProgressBar)
            return;
        seen = true;
        buttonsHeld = buttonsHeld && !w.cmdRpts[0]->isEnabled() && !w.cmdRpts[1]->isEnabled() && !w.cmdRpts[2]->isEnabled();
        progressShown = w.ProgressBar->isVisible() && w.ProgressBar->maximum() == 2;
    });
    watch.start(0);
    DialogScript script;
    script.ExpectMsgBox(ClosePeriodTitle, dialogs::Yes);
    script.ExpectPrinter(QStringLiteral("Print"), folder.FilePath(QStringLiteral("final.pdf")));
    w.cmdRpts[2]->click();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(buttonsHeld);
    EXPECT_TRUE(progressShown);
    EXPECT_TRUE(w.cmdRpts[0]->isEnabled());
    EXPECT_EQ(w.SSSplitter1->PaneControl(5), w.StatusBar1);
    EXPECT_FALSE(w.ProgressBar->isVisible());
    EXPECT_EQ(Msg(w), QStringLiteral("The PayPeriod has been closed"));
    EXPECT_EQ(Posted(), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                     QStringLiteral("5")}));
    EXPECT_TRUE(w.RptPanel->isVisible());
    EXPECT_TRUE(PdfText(folder.FilePath(QStringLiteral("final.pdf"))).contains(QStringLiteral("Final Report for Pay Period Ending 3/7/2026")));
}

// With "Print To Screen" the report's first page shows over the clock while the printer gets the
// rest, and it may cover the clock's own bar: the page shows the run's progress above its lines,
// and once the run has ended it shows the report alone.
TEST_F(RptPanelTest, AProofOnTheScreenPageShowsItsProgressAboveThePage)
{
    frmTimeClock& w = Start(Fixture);
    w.show();
    w.mnuPrintToScreen->trigger();
    ASSERT_TRUE(w.mnuPrintToScreen->isChecked());
    {
        DialogScript none;
        w.mnuAdminProcessPayPeriod->trigger();
    }
    w.txtPpEnding->setText(QStringLiteral("3/7/2026"));
    bool seen = false;
    bool aboveTheLines = true;
    int steps = 0;
    int furthest = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &w, [&] {
        if (!w.Printing->ScrnPrintLoaded() || !w.Printing->ScrnPrint().isVisible())
            return;
        frmScrnPrint& page = w.Printing->ScrnPrint();
        const QProgressBar* bar = page.Progress();
        if (!bar->isVisible())
            return;
        seen = true;
        steps = bar->maximum();
        // The timer can miss a step, so the highest reading is kept, and 1 of 2 is enough for the
        // check below.
        furthest = std::max(furthest, bar->value());
        // QRect::bottom is the last pixel row inside the bar, so strictly less allows the page to
        // start on the very next row: a bar at rows 0 to 19 fits above a viewport that starts at
        // 20.
        aboveTheLines = aboveTheLines && bar->geometry().bottom() < page.viewport()->geometry().top();
    });
    watch.start(0);
    DialogScript script;
    script.ExpectPrinter(QStringLiteral("Print"), folder.FilePath(QStringLiteral("proof.pdf")));
    w.cmdRpts[0]->click();
    watch.stop();
    ASSERT_TRUE(seen);
    EXPECT_EQ(steps, 2);
    EXPECT_GE(furthest, 1);
    EXPECT_TRUE(aboveTheLines);
    frmScrnPrint& page = w.Printing->ScrnPrint();
    EXPECT_TRUE(page.isVisible());
    EXPECT_FALSE(page.Progress()->isVisible());
    EXPECT_EQ(page.viewport()->geometry().top(), page.frameWidth());
    std::vector<QString> paper;
    for (const print::Op& op : Texts(w.Printing->Printer))
        paper.push_back(op.text);
    std::vector<QString> screen;
    for (const print::Op& op : Texts(page))
        screen.push_back(op.text);
    EXPECT_EQ(screen, paper);
    EXPECT_TRUE(std::find(screen.begin(), screen.end(), QStringLiteral("Proof Report for Pay Period Ending 3/7/2026")) != screen.end());
}

// The close box while the final run works: the window waits for the run, which closes the period.
TEST_F(RptPanelTest, ClosingTheWindowDuringTheFinalRunWaitsForItToClose)
{
    frmTimeClock& w = OpenPanel();
    w.txtPpEnding->setText(QStringLiteral("3/7/2026"));
    CloseAtFirstRow close(w);
    DialogScript script;
    script.ExpectMsgBox(ClosePeriodTitle, dialogs::Yes);
    script.ExpectPrinter(QStringLiteral("Print"), folder.FilePath(QStringLiteral("final.pdf")));
    script.ExpectMsgBox(QStringLiteral("Report Printing"), dialogs::Ok);
    w.cmdRpts[2]->click();
    // An empty Closed would mean that no close was tried. It holds false, so the attempt was made
    // and turned down, and the run still went on to close both rows.
    ASSERT_TRUE(close.Closed.has_value());
    EXPECT_FALSE(*close.Closed);
    EXPECT_FALSE(close.Ended);
    EXPECT_EQ(Msg(w), QStringLiteral("The PayPeriod has been closed"));
    EXPECT_EQ(Posted().size(), 5);
}

// The window stays live while the run works, so nothing may reopen the connection the run reads
// and closes, or write: the File, Administration and Reports entries and About are held, the
// manual is not, and every entry comes back as it was.
TEST_F(RptPanelTest, RunHoldsEveryEntryThatChangesTheDatabaseOrWrites)
{
    frmTimeClock& w = OpenPanel();
    w.txtPpEnding->setText(QStringLiteral("3/7/2026"));
    const std::vector<QAction*> held = {w.mnuFileSelectServer, w.mnuFileInstallFolder, w.mnuResetDb,   w.mnuFileImpQbLists,
                                        w.mnuFileQueryDb,      w.mnuFileExit,          w.mnuReOpenPP,  w.mnuAdminEmployee,
                                        w.mnuAdminOvtCal,      w.mnuSelGrdTitleFont,   w.mnuRptBodyFont, w.mnuHelpAbout};
    // Names each enabled entry, submenus included, since findChildren searches all the way down.
    // The lists taken before and after the run must be equal, so an entry that was off before must
    // not come back switched on.
    const auto enabledEntries = [&w] {
        QStringList names;
        for (QMenu* menu : w.menuBar()->findChildren<QMenu*>()) {
            for (QAction* a : menu->actions()) {
                if (a->isEnabled() && !a->isSeparator())
                    names << a->objectName();
            }
        }
        return names;
    };
    const QStringList before = enabledEntries();
    bool seen = false;
    QStringList notHeld;
    bool manualOpen = true;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &w, [&] {
        // A disabled proof button marks the run as working; ticks before that say nothing about
        // the held entries.
        if (w.cmdRpts[0]->isEnabled())
            return;
        seen = true;
        for (QAction* a : held) {
            if (a->isEnabled())
                notHeld << a->objectName();
        }
        manualOpen = manualOpen && w.mnuHelpContents->isEnabled();
    });
    watch.start(0);
    DialogScript script;
    script.ExpectMsgBox(ClosePeriodTitle, dialogs::Yes);
    script.ExpectPrinter(QStringLiteral("Print"), folder.FilePath(QStringLiteral("final.pdf")));
    w.cmdRpts[2]->click();
    watch.stop();
    ASSERT_TRUE(seen);
    notHeld.removeDuplicates();
    EXPECT_EQ(notHeld, QStringList());
    EXPECT_TRUE(manualOpen);
    EXPECT_EQ(enabledEntries(), before);
    EXPECT_TRUE(w.mnuFileSelectServer->isEnabled());
}

TEST_F(RptPanelTest, ProofStoresTheChoiceAndCancelledSaveUnticksTheExport)
{
    frmTimeClock& w = OpenPanel();
    w.txtPpEnding->setText(QStringLiteral("3/7/2026"));
    w.cbxExport->setChecked(true);
    w.cmboExportTo->setCurrentText(IifExportEntry);
    DialogScript script;
    script.ExpectMsgBox(QuickBooksNoteTitle, dialogs::Ok);
    // The nullopt makes the save dialog come back cancelled. No printer is expected after it,
    // because the cancel ends the proof before it prints.
    script.ExpectSaveFile(ExportDialogTitle, std::nullopt);
    w.cmdRpts[0]->click();
    EXPECT_EQ(Stored(QStringLiteral("frmTimeClock"), QStringLiteral("ExportTo")), IifExportEntry);
    // The choice was stored before the save dialog opened, so it remains 1 although the cancel
    // then unticks the box on the panel.
    EXPECT_EQ(Stored(QStringLiteral("frmTimeClock"), QStringLiteral("Exportcbx")), QStringLiteral("1"));
    EXPECT_FALSE(w.cbxExport->isChecked());
    EXPECT_FALSE(w.cmboExportTo->isVisible());
    EXPECT_EQ(Posted().size(), 3);
}

TEST_F(RptPanelTest, CloseStoresTheChoiceAndReturnsToTheClock)
{
    frmTimeClock& w = OpenPanel();
    w.cbxExport->setChecked(true);
    w.cmdRpts[1]->click();
    EXPECT_EQ(Stored(QStringLiteral("frmTimeClock"), QStringLiteral("Exportcbx")), QStringLiteral("1"));
    EXPECT_EQ(Stored(QStringLiteral("frmTimeClock"), QStringLiteral("ExportTo")), CsvExportEntry);
    EXPECT_EQ(w.SSSplitter1->PaneControl(0), w.grdEmployees);
    EXPECT_FALSE(w.RptPanel->isVisible());
    EXPECT_TRUE(w.mnuAdmin->menuAction()->isEnabled());
    EXPECT_TRUE(w.mnuReports->menuAction()->isEnabled());
}

TEST_F(RptPanelTest, ReopenListShowsCancelThenEachClosedPeriodNewestFirst)
{
    frmTimeClock& w = Start(Fixture);
    DialogScript none;
    w.mnuReOpenPP->trigger();
    EXPECT_EQ(w.ScreenMode, QStringLiteral("OldPP"));
    EXPECT_EQ(w.grdEmployees->Caption(), QStringLiteral("Pay Period "));
    // The order is by date, not by text. Descending text would put 2/7/2026 ahead of 2/21/2026,
    // since 7 sorts after 2.
    QStringList shown;
    for (int r = 0; r < w.ListRs.RowCount(); ++r)
        shown << w.ListRs.Value(r, ListColName);
    // Four distinct texts: three periods and the open rows' empty text, which stays a blank row.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Cancel"), QStringLiteral("2/21/2026"), QStringLiteral("2/7/2026"),
                                  QStringLiteral("1/10/2026"), QString()}));
    EXPECT_EQ(w.ListRs.headerData(ListColName, Qt::Horizontal).toString(), QStringLiteral("Ending Dates"));
}

TEST_F(RptPanelTest, ARefusedLoginOpensNeitherThePanelNorTheReopenList)
{
    frmTimeClock& w = Start(QStringLiteral("UPDATE Passwords SET PasWrd = 'secret';"));
    DialogScript script;
    // One login for each of the two menu entries. Pending at 0 below shows that both did ask,
    // rather than being switched off.
    for (int i = 0; i < 2; ++i)
        script.ExpectModal(QStringLiteral("Login"), [](QDialog& dlg) { static_cast<frmLogin&>(dlg).cmdCancel->click(); });
    w.mnuAdminProcessPayPeriod->trigger();
    w.mnuReOpenPP->trigger();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
    EXPECT_EQ(w.SSSplitter1->PaneControl(0), w.grdEmployees);
    EXPECT_FALSE(w.RptPanel->isVisible());
    EXPECT_TRUE(w.mnuReports->menuAction()->isEnabled());
}

}

namespace {

// During a run the panel's close button is held like its other buttons and the menus: it neither
// answers the mouse with its hover face nor closes the panel, and it is back once the run ends.
TEST_F(RptPanelTest, CloseButtonIsHeldWhileARunWorks)
{
    frmTimeClock& w = OpenPanel();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.txtPpEnding->setText(QStringLiteral("3/7/2026"));
    QPushButton* close = w.cmdRpts[1];
    std::optional<bool> enabledDuringRun;
    std::optional<QColor> faceUnderTheMouse;
    // The bar's signal is handled inside the run itself, at a known step, so unlike a timer it
    // cannot miss the moment. Step 1 of 2 is mid-run.
    QObject::connect(w.ProgressBar, &QProgressBar::valueChanged, &w, [&](int done) {
        if (done != 1 || enabledDuringRun)
            return;
        enabledDuringRun = close->isEnabled();
        QTest::mouseMove(close);
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(close, &enter);
        faceUnderTheMouse = widgets::BackColor(close);
        QTest::mouseClick(close, Qt::LeftButton);
        // Lets anything the click queued take effect before the run goes on, so a close that was
        // merely postponed would show up below.
        QCoreApplication::processEvents();
    });
    DialogScript script;
    script.ExpectPrinter(QStringLiteral("Print"), folder.FilePath(QStringLiteral("proof.pdf")));
    QTest::mouseClick(w.cmdRpts[0], Qt::LeftButton);

    ASSERT_TRUE(enabledDuringRun.has_value());
    EXPECT_FALSE(*enabledDuringRun);
    EXPECT_EQ(faceUnderTheMouse, w.Colors.ColorCloseBack);
    // The click while held closed nothing: the panel is still there, and its close button works again.
    EXPECT_EQ(w.SSSplitter1->PaneControl(0), w.RptPanel);
    EXPECT_TRUE(close->isEnabled());
    // The same enter event now brings the hover colour, which shows that the earlier unchanged
    // face came from the hold and not from an event that does nothing.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(close, &enter);
    EXPECT_EQ(widgets::BackColor(close), w.Colors.ColorCloseHover);
}

// Held during a run, the close box does not keep its live red face either: a red X reads "press
// me". Once the run is over it is red again.
TEST_F(RptPanelTest, TheHeldCloseButtonShowsNoLiveFace)
{
    frmTimeClock& w = OpenPanel();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.txtPpEnding->setText(QStringLiteral("3/7/2026"));
    QPushButton* close = w.cmdRpts[1];
    // Samples the drawn button at half its width and a quarter of its height, off the centre where
    // an X crosses. Taking fractions of the image keeps the point right on a scaled display too:
    // 40 by 40 gives (20, 10), 80 by 80 gives (40, 20).
    const auto face = [close] {
        const QImage shot = close->grab().toImage();
        return shot.pixelColor(shot.width() / 2, shot.height() / 4);
    };
    // Red, at rest or under the mouse a test before may have left where the button is.
    const auto red = [](const QColor& c) { return c.hslSaturation() > 80 && c.red() > c.green() + 40; };
    ASSERT_TRUE(red(face())) << face().name().toStdString();
    std::optional<QColor> duringRun;
    QObject::connect(w.ProgressBar, &QProgressBar::valueChanged, &w, [&](int done) {
        if (done == 1 && !duringRun)
            duringRun = face();
    });
    DialogScript script;
    script.ExpectPrinter(QStringLiteral("Print"), folder.FilePath(QStringLiteral("proof.pdf")));
    QTest::mouseClick(w.cmdRpts[0], Qt::LeftButton);

    ASSERT_TRUE(duringRun.has_value());
    // Grey, not a shade of red.
    EXPECT_LT(duringRun->hslSaturation(), 40) << duringRun->name().toStdString();
    EXPECT_TRUE(red(face())) << face().name().toStdString();
}

} // namespace
