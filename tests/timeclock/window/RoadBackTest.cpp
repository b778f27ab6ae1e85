/*
 * Runs one parameterized test over a table of user actions, each starting with Ann selected and
 * her card shown, and each required to end in the clock view with nobody selected. The test
 * selects Ann, lets the road script its dialogs and work the menus, buttons and keys, then checks
 * the view, the card, the buttons and the status line. Last it presses the punch button and
 * compares the time clock table before and after, so a selection left behind would show up as a
 * changed row. A new way back to the clock view needs only a new entry in the table.
 */
#include "MainWindowTest.h"

#include "platform/widgets/DataGrid.h"
#include "platform/widgets/PaneHost.h"
#include "timeclock/reports/PrintRoutines.h"
#include "timeclock/clock/CardEditing.h"
#include "timeclock/window/PwPanel.h"
#include "timeclock/window/RptPanel.h"
#include "timeclock/window/YtdRptPan.h"

#include <QAction>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>

namespace {

// Ann Archer, who worked from six to half past seven, and Bob Baker, punched in since seven; no
// administrator password, so the administrator's entries open at once.
const QString Staff = NoAdminPassword
    + QStringLiteral("INSERT INTO Employees (EmployeeId, LastName, FirstName, Wage) VALUES (1, 'Archer', 'Ann', 15), "
                     "(2, 'Baker', 'Bob', 12);"
                     "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Posted) VALUES "
                     "(2, 'HoursWorked', '2026-03-09 07:00:00', 0);"
                     "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) VALUES "
                     "(1, 'HoursWorked', '2026-03-09 06:00:00', '2026-03-09 07:30:00', 1.5, 0);");

// Road's callback takes the fixture by reference while the fixture uses Road as its parameter
// type, so one of them has to be declared ahead.
class RoadBackTest;

// One road from the card of a picked employee back to the clock view, taken with the mouse and
// keys; the dialogs it asks are scripted by the road itself.
struct Road {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits; GoogleTest rejects spaces and punctuation.
    const char* name;
    // Runs while the script is alive and must leave the window at the end of its road, since the
    // test takes no further step to get back.
    std::function<void(RoadBackTest&, frmTimeClock&, DialogScript&)> take;
    // What the status line says at the end of the road: nothing, unless the road reports there.
    const char* said = "";
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in Road's
// namespace. Without it a failure would print the parameter as raw bytes.
void PrintTo(const Road& road, std::ostream* os)
{
    *os << road.name;
}

// The helpers are public because the lambdas in the table are not members and reach the fixture
// only through them.
class RoadBackTest : public MainWindowTest, public ::testing::WithParamInterface<Road> {
public:
    // A computer of the maintenance group, so the File menu's listings and switches are there too.
    RoadBackTest() { hostName = QStringLiteral("tempo-desk"); }

    // Opens a menu of the menu bar and clicks one of its entries, as a person does.
    static void Choose(frmTimeClock& w, QMenu* menu, QAction* entry) { ChooseFromMenu(w, menu, entry); }

    static void Click(QPushButton* button) { ClickButton(button); }

    // Presses the button of a list row with the mouse.
    static void ClickRow(frmTimeClock& w, int row)
    {
        // visualRect() answers in viewport coordinates, so the click goes to the viewport and not
        // to the view itself. A row that does not exist gives an invalid rectangle, and the
        // assertion stops the helper before it clicks somewhere else.
        QTableView* view = w.grdEmployees->View();
        const QRect cell = view->visualRect(view->model()->index(row, ListColName));
        ASSERT_TRUE(cell.isValid()) << "row " << row << " is not on screen";
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // The row count is read at the moment of the click, so the helper fits whatever list is shown
    // then. An empty list gives row -1, which ClickRow reports as a failure.
    static void ClickLastRow(frmTimeClock& w) { ClickRow(w, w.ListRs.RowCount() - 1); }

    QString DbFilePath() const { return p.DbFilePath; }
    QString Pdf(const char* name) const { return folder.FilePath(QString::fromLatin1(name)); }
    // The version is asked of the SQLite library in use, so the expected title holds for whichever
    // one the tests are linked with.
    QString LibraryTitle() { return QStringLiteral("DbVersion = ") + Query(QStringLiteral("SELECT sqlite_version()")).toString(); }
    // Counts by the number that only the employee written by the import road carries; Staff sets
    // none.
    int Imported() { return Query(QStringLiteral("SELECT COUNT(*) FROM Employees WHERE SocSecNum = '111-11-1111'")).toInt(); }
    // Counts open and finished entries alike, so a new punch shows up here but a punch out does
    // not.
    int RowsOf(qint64 EmployeeId)
    {
        return Query(QStringLiteral("SELECT COUNT(*) FROM TimeClock WHERE EmployeeId = %1").arg(EmployeeId)).toInt();
    }
};

// Each dialog is scripted before the click that raises it, because the click returns only after
// the dialog has been answered. Where a panel opens without asking anything, the script line can
// stand between opening it and pressing its button.
const Road Roads[] = {
    {"PhoneListToAFile",
     [](RoadBackTest& t, frmTimeClock& w, DialogScript& s) {
         s.ExpectPrinter(QStringLiteral("Print"), t.Pdf("phone.pdf"));
         RoadBackTest::Choose(w, w.mnuReports, w.mnuPrintEmpList);
     }},
    {"BirthdayListToAFile",
     [](RoadBackTest& t, frmTimeClock& w, DialogScript& s) {
         s.ExpectPrinter(QStringLiteral("Print"), t.Pdf("birthday.pdf"));
         RoadBackTest::Choose(w, w.mnuReports, w.mnuRptBirthdayList);
     }},
    {"PhoneListToTheScreen",
     [](RoadBackTest& t, frmTimeClock& w, DialogScript& s) {
         // The switch goes on first, as it decides where the report that follows is shown. The
         // print dialog still comes and still needs a file.
         RoadBackTest::Choose(w, w.mnuFile, w.mnuPrintToScreen);
         s.ExpectPrinter(QStringLiteral("Print"), t.Pdf("screen.pdf"));
         RoadBackTest::Choose(w, w.mnuReports, w.mnuPrintEmpList);
     }},
    {"DatabaseSchemaListing",
     [](RoadBackTest& t, frmTimeClock& w, DialogScript& s) {
         // The listing asks for the printer first and then shows a box whose title carries the
         // library version.
         s.ExpectPrinter(QStringLiteral("Print"), t.Pdf("schema.pdf"));
         s.ExpectMsgBox(t.LibraryTitle(), dialogs::Ok);
         RoadBackTest::Choose(w, w.mnuFile, w.mnuFileDbSchema);
     }},
    {"AnnualSummaryPrinted",
     [](RoadBackTest& t, frmTimeClock& w, DialogScript& s) {
         RoadBackTest::Choose(w, w.mnuReports, w.mnuReportAnnualSummary);
         s.ExpectPrinter(QStringLiteral("Print"), t.Pdf("summary.pdf"));
         // Printing the summary closes the panel by itself, so no second button is pressed here.
         RoadBackTest::Click(w.cmdYtdRpt[1]);
     }},
    {"AnnualSummaryClosed",
     [](RoadBackTest&, frmTimeClock& w, DialogScript&) {
         RoadBackTest::Choose(w, w.mnuReports, w.mnuReportAnnualSummary);
         RoadBackTest::Click(w.cmdYtdRpt[2]);
     }},
    {"PayPeriodProofThenClosed",
     [](RoadBackTest& t, frmTimeClock& w, DialogScript& s) {
         RoadBackTest::Choose(w, w.mnuReports, w.mnuAdminProcessPayPeriod);
         s.ExpectPrinter(QStringLiteral("Print"), t.Pdf("proof.pdf"));
         RoadBackTest::Click(w.cmdRpts[0]);
         // The proof leaves its panel open, unlike the annual summary, so the road has to close it
         // with the second button.
         RoadBackTest::Click(w.cmdRpts[1]);
     }},
    {"PasswordPanelClosed",
     [](RoadBackTest&, frmTimeClock& w, DialogScript&) {
         RoadBackTest::Choose(w, w.mnuAdmin, w.mnuAdminPassword);
         RoadBackTest::Click(w.cmdPw[1]);
     }},
    {"OvertimePanelClosed",
     [](RoadBackTest&, frmTimeClock& w, DialogScript&) {
         RoadBackTest::Choose(w, w.mnuAdmin, w.mnuAdminOvtCal);
         RoadBackTest::Click(w.cmdOvtMethod[1]);
     }},
    {"EmployeeEditorClosed",
     [](RoadBackTest&, frmTimeClock& w, DialogScript&) {
         RoadBackTest::Choose(w, w.mnuAdmin, w.mnuAdminEmployee);
         RoadBackTest::Click(w.cmdEmpAdmin[0]);
     }},
    {"ClosedPayPeriodListCancelled",
     [](RoadBackTest&, frmTimeClock& w, DialogScript&) {
         RoadBackTest::Choose(w, w.mnuAdmin, w.mnuReOpenPP);
         // Both entries in Staff have Posted set to 0, yet the list must still offer a row 0 to
         // click, and that row leads back.
         RoadBackTest::ClickRow(w, 0);
     }},
    {"WorkingEmployeesRow", [](RoadBackTest&, frmTimeClock& w, DialogScript&) { RoadBackTest::ClickLastRow(w); }},
    {"WorkingEmployeesRowThenAllEmployeesRow",
     [](RoadBackTest&, frmTimeClock& w, DialogScript&) {
         RoadBackTest::ClickLastRow(w);
         // The first click replaces the list, so this one hits the last row of a different list
         // and may be a different row number.
         RoadBackTest::ClickLastRow(w);
     }},
    {"PunchedInMenu",
     [](RoadBackTest&, frmTimeClock& w, DialogScript&) { RoadBackTest::Choose(w, w.mnuAdmin, w.mnuAdminWhosPunchedIn); }},
    {"PunchedInMenuAndBack",
     [](RoadBackTest&, frmTimeClock& w, DialogScript&) {
         RoadBackTest::Choose(w, w.mnuAdmin, w.mnuAdminWhosPunchedIn);
         // Choosing the entry once and choosing it twice must both end in the clock view, hence
         // the two roads.
         RoadBackTest::Choose(w, w.mnuAdmin, w.mnuAdminWhosPunchedIn);
     }},
    {"EscOnTheUnlockedCard",
     [](RoadBackTest&, frmTimeClock& w, DialogScript& s) {
         RoadBackTest::Click(w.cmdTimeClock[1]);
         // The key press is meant for a card open to editing. On a locked card the road would test
         // something else, so it stops here.
         ASSERT_FALSE(w.TimeCardLocked);
         s.ExpectMsgBox(EntryHintsTitle, dialogs::Ok);
         QTest::keyClick(w.grdTimeCard->View(), Qt::Key_Escape);
     }},
    {"TimeClockEntriesReset",
     [](RoadBackTest&, frmTimeClock& w, DialogScript& s) {
         // This road empties the table, which is why the test takes its row counts only after the
         // road has been taken.
         s.ExpectMsgBox(QStringLiteral("Caution, you are about to delete all time clock entries"), dialogs::Yes);
         RoadBackTest::Choose(w, w.mnuFile, w.mnuResetDb);
     }},
    {"PasswordListingOnAndOff",
     [](RoadBackTest&, frmTimeClock& w, DialogScript&) {
         RoadBackTest::Choose(w, w.mnuFile, w.mnuFileShowPws);
         // The second choice turns the switch off again, so the road ends with the setting it
         // began with.
         RoadBackTest::Choose(w, w.mnuFile, w.mnuFileShowPws);
     }},
    {"QueryBoxOnAndOff",
     [](RoadBackTest&, frmTimeClock& w, DialogScript&) {
         RoadBackTest::Choose(w, w.mnuFile, w.mnuFileQueryDb);
         RoadBackTest::Choose(w, w.mnuFile, w.mnuFileQueryDb);
     }},
    {"GridFontChanged",
     [](RoadBackTest&, frmTimeClock& w, DialogScript& s) {
         s.ExpectFont(QStringLiteral("Select Grid Body Font"), QFont(QStringLiteral("Arial"), 12));
         RoadBackTest::Choose(w, w.mnuAdmin, w.mnuSelGridBodyFont);
     }},
    {"AnotherDatabaseSelected",
     [](RoadBackTest& t, frmTimeClock& w, DialogScript& s) {
         // The file picked is the one already in use, so the selection runs its full course and
         // the queries after it still find the same data.
         s.ExpectOpenFile(QStringLiteral("Select 'tl.mdb' on the desired computer"), t.DbFilePath());
         RoadBackTest::Choose(w, w.mnuFile, w.mnuFileSelectServer);
     }},
    {"EmployeesImported",
     [](RoadBackTest& t, frmTimeClock& w, DialogScript& s) {
         const QString list = t.Pdf("QBLists.IIF");
         QFile file(list);
         // Opened without the Text flag, so the line ends are written as they stand here on every
         // platform.
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write("!HDR\tPROD\tVER\tREL\tIIFVER\r\nHDR\tQuickBooks Pro\tVersion 15.0D\tRelease R9P\t1\r\n"
                    "!EMP\tNAME\tSSNO\tFIRSTNAME\tLASTNAME\r\nEMP\tCy Cole\t111-11-1111\tCy\tCole\r\n");
         // Closing flushes the buffered text; otherwise the import could read an incomplete list.
         file.close();
         s.ExpectMsgBox(QStringLiteral("Do you wish to import Employees from QuickBooks?"), dialogs::Yes);
         // The list to read is chosen through a save dialog, so the answer is scripted as a save
         // file and not as an open file.
         s.ExpectSaveFile(QStringLiteral("Find and select 'QBLists.IIF', then click on Save"), list);
         RoadBackTest::Choose(w, w.mnuFile, w.mnuFileImpQbLists);
         // One row with that number shows that the employee arrived, and arrived only once.
         EXPECT_EQ(t.Imported(), 1);
     },
     "Finished Importing Employee List"},
    {"WindowClosed", [](RoadBackTest&, frmTimeClock& w, DialogScript&) { EXPECT_TRUE(w.close()); }},
};

// Whatever road leads back to the clock view, nobody is selected at its end: the card stands
// under an empty caption (its bar still there) and the clock buttons are held, so the next press
// on the punch button punches nobody.
TEST_P(RoadBackTest, EndsWithNobodySelectedAndTheClockButtonsHeld)
{
    frmTimeClock& w = Start(Staff);
    w.show();
    // Mouse clicks need a laid out window on screen, and the visibility checks further down depend
    // on it as well.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ClickRow(w, ListRowOf(w, 1));
    // These three checks make sure there is something to lose: a caption, an enabled punch button
    // and the one entry Ann has in Staff. Without them the checks after the road could pass on a
    // window that never selected her. The caption ends in a space.
    ASSERT_EQ(w.grdTimeCard->Caption(), QStringLiteral("Archer, Ann "));
    ASSERT_TRUE(w.cmdTimeClock[0]->isEnabled());
    ASSERT_EQ(w.grdTimeCard->View()->model()->rowCount(), 1);
    {
        DialogScript script;
        GetParam().take(*this, w, script);
        // Lets queued events run while the road's script is still there to answer a dialog they
        // may raise.
        QCoreApplication::processEvents();
    }

    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
    EXPECT_EQ(w.SSSplitter1->PaneControl(0), w.grdEmployees);
    EXPECT_FALSE(w.SelectedEmployee.has_value());
    EXPECT_EQ(w.grdTimeCard->Caption(), QString());
    const QAbstractItemModel* card = w.grdTimeCard->View()->model();
    // An empty card may have no model at all or a model without rows; both count as cleared.
    EXPECT_TRUE(!card || card->rowCount() == 0);
    for (QPushButton* b : w.cmdTimeClock)
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(w.mnuReportsDspVacSckStatus->isEnabled());
    // A road may close the window, and children of a hidden window report themselves as not
    // visible, so the bar and the status line are checked only while it is shown.
    if (w.isVisible()) {
        const auto bar = w.grdTimeCard->findChild<QLabel*>(QStringLiteral("Caption"));
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isVisible());
        // An empty label could shrink to almost nothing and still count as visible. With a font
        // height of 16, the bar must be more than 8 pixels high.
        EXPECT_GT(bar->height(), QFontMetrics(bar->font()).height() / 2);
        EXPECT_EQ(Msg(w), QString::fromLatin1(GetParam().said));
    }

    // A press on the punch button now punches nobody, Ann least of all.
    const int annsRows = RowsOf(1);
    // Joins the number of entries and the number of finished ones. Untouched Staff data gives
    // "2/1"; punching Bob out would make it "2/2" and a new open entry "3/1", so one comparison
    // catches both kinds of punch for any employee.
    const QVariant rows = Query(QStringLiteral("SELECT COUNT(*) || '/' || COUNT(TimeOut) FROM TimeClock"));
    DialogScript none;
    QTest::mouseClick(w.cmdTimeClock[0], Qt::LeftButton);
    EXPECT_EQ(RowsOf(1), annsRows);
    EXPECT_EQ(Query(QStringLiteral("SELECT COUNT(*) || '/' || COUNT(TimeOut) FROM TimeClock")), rows);
    // The press must not raise a dialog either, so the script has nothing to answer.
    EXPECT_TRUE(none.Asked().empty());
}

// Makes one test for each entry of the table and names it after the road, so a single road can be
// picked with a test filter.
INSTANTIATE_TEST_SUITE_P(EveryRoad, RoadBackTest, ::testing::ValuesIn(Roads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

} // namespace
