/*
 * Follows the main window from loading to closing: its menus, opening view, stored settings and
 * placement, the return from other modes, and its help and font entries. A test puts settings,
 * host name or SQL in place first, because Start hands back a window that has already loaded and
 * been activated. It then works through menu actions or public methods and reads the result from
 * the window's members, from the stored settings or from the program state p. Placement is stored
 * in twips but measured in pixels, so expectations go through the same conversion with the window
 * at hand.
 */
#include "MainWindowTest.h"

#include "platform/ado/Connection.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/PaneHost.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/Twips.h"
#include "timeclock/startup/MaintenanceHosts.h"
#include "timeclock/window/RptPanel.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

// One expected line of the menu tree. The name carries two leading spaces for each level of depth,
// as MenuTree writes it, so an entry moved into another submenu no longer matches.
struct MenuLine {
    const char* name;
    const char* caption; // "-" for a separator
};

// The menu bar as a person sees it: each menu with its entries in order, a submenu's entries
// indented under it.
QList<QPair<QString, QString>> MenuTree(QMenuBar* bar)
{
    QList<QPair<QString, QString>> lines;
    // A std::function rather than auto, because the lambda calls itself for submenus and needs a
    // name it can capture.
    std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu, const QString& indent) {
        for (QAction* a : menu->actions()) {
            // Separators get a dash in place of their text, and their object names are still
            // compared. Visibility is not looked at, so hidden entries are listed too.
            lines.append({indent + a->objectName(), a->isSeparator() ? QStringLiteral("-") : a->text()});
            if (a->menu())
                walk(a->menu(), indent + QStringLiteral("  "));
        }
    };
    for (QAction* top : bar->actions()) {
        lines.append({top->objectName(), top->text()});
        walk(top->menu(), QStringLiteral("  "));
    }
    return lines;
}

// The whole list is compared at once, so a missing, added, renamed or moved entry fails; a new
// menu entry needs its line here at its exact place.
TEST_F(MainWindowTest, MenuBarHoldsEveryEntryWithItsCaptionInOrder)
{
    frmTimeClock& w = Start();
    const std::vector<MenuLine> expected = {
        {"mnuFile", "File"},
        {"  mnuPrintToScreen", "Print To Screen"},
        {"  mnuResetDb", "Reset DataBase"},
        {"  mnuFileDbSchema", "Database Schema"},
        {"  mnuFileDbProps", "Database Properties"},
        {"  mnuFileQueryDb", "Query Databases"},
        {"  mnuFileTestFunction", "Test Function"},
        {"  mnuFileShowPws", "Show Passwords"},
        {"  mnuFileBar1", "-"},
        {"  mnuFileSelectServer", "Select Network Database"},
        {"  mnuFileInstallFolder", "Select Network Install Folder"},
        {"  mnuFileBar2", "-"},
        {"  mnuFileImpQbLists", "Import Employees From QuickBooks"},
        {"  mnuFileBar3", "-"},
        {"  mnuFileExit", "Exit"},
        {"mnuAdmin", "Administration"},
        {"  mnuAdminEmployee", "Add/Edit Employee Info"},
        {"  mnuAdminOvtCal", "Change how overtime is calculated"},
        {"  mnuAdminPassword", "Change Admin Password"},
        {"  mnuReOpenPP", "Re-Open a previously closed pay period"},
        {"  mnuAdminWhosPunchedIn", "Who's Punched In Now"},
        {"  mnuAdminBar2", "-"},
        {"  mnuSoundOn", "Sound Effects On"},
        {"  mnuAdminBar3", "-"},
        {"  mnuAdjRowHeight", "Adjust Employee Button Size"},
        {"    mnuAdjRowHeightSmall", "Small"},
        {"    mnuAdjRowHeightMedium", "Medium"},
        {"    mnuAdjRowHeightLarge", "Large"},
        {"  mnuAdminBar4", "-"},
        {"  mnuSelGrdTitleFont", "Select Grid Title Font"},
        {"  mnuSelGridBodyFont", "Select Grid Body Font"},
        {"mnuReports", "Reports"},
        {"  mnuAdminProcessPayPeriod", "Process Pay Period"},
        {"  mnuReportsBar0", "-"},
        {"  mnuPrintEmpList", "Print Employee Phone List"},
        {"  mnuRptBirthdayList", "Print Employee Birthday List"},
        {"  mnuReportAnnualSummary", "Print Annual Summary"},
        {"  mnuReportsBar1", "-"},
        {"  mnuRptTitleFonts", "Select Report Title Fonts"},
        {"  mnuRptBodyFont", "Select Report Body Font"},
        {"  mnuReportsBar2", "-"},
        {"  mnuReportsDspVacSckStatus", "Display Vacation/Sick Status"},
        {"mnuHelp", "Help"},
        {"  mnuHelpContents", "Tempolark Manual"},
        {"  mnuHelpContactUs", "Contact Us"},
        {"  mnuHelpWebSite", "Check our website for updates"},
        {"  mnuHelpBar1", "-"},
        {"  mnuHelpAbout", "About Tempolark"},
    };
    QList<QPair<QString, QString>> want;
    for (const MenuLine& l : expected)
        want.append({QString::fromLatin1(l.name), QString::fromUtf8(l.caption)});
    EXPECT_EQ(MenuTree(w.menuBar()), want);
    EXPECT_TRUE(w.mnuPrintToScreen->isCheckable());
    EXPECT_FALSE(w.mnuPrintToScreen->isChecked());
    EXPECT_TRUE(w.mnuSoundOn->isCheckable());
}

// Start runs with the fixture's own host name here. The separator and the two network entries
// checked last stay visible, which shows that they do not belong to the hidden group.
TEST_F(MainWindowTest, OrdinaryHostDoesNotSeeTheMaintenanceGroup)
{
    frmTimeClock& w = Start();
    for (QAction* entry : w.MaintenanceGroup())
        EXPECT_FALSE(entry->isVisible()) << entry->objectName().toStdString();
    EXPECT_TRUE(w.mnuFileBar1->isVisible());
    EXPECT_TRUE(w.mnuFileInstallFolder->isVisible());
    EXPECT_TRUE(w.mnuFileSelectServer->isVisible());
}

TEST_F(MainWindowTest, ListedHostSeesTheMaintenanceGroupWhateverItsLetterCase)
{
    // Lower case on purpose, and set before Start because the entries' visibility is read straight
    // after loading.
    hostName = QStringLiteral("veltm-office");
    frmTimeClock& w = Start();
    for (QAction* entry : w.MaintenanceGroup())
        EXPECT_TRUE(entry->isVisible()) << entry->objectName().toStdString();
    EXPECT_TRUE(w.mnuFileInstallFolder->isVisible());
}

// The name's beginning is compared without regard to letter case. An eight-character name passes
// on its first five letters and a name of exactly five passes too; four letters, the prefix one
// place further in, and a null name do not.
TEST(MaintenanceHostsTest, PrefixesComeFromTheBuildAndMatchTheFirstFiveLetters)
{
    // Compares the order as well, so a change to the build's list has to be repeated here.
    EXPECT_EQ(MaintenanceHostPrefixes(), (QStringList{QStringLiteral("VELTM"), QStringLiteral("DORAD"), QStringLiteral("TEMPO")}));
    const QStringList prefixes{QStringLiteral("VELTM")};
    EXPECT_TRUE(IsMaintenanceHost(QStringLiteral("VELTMO-1"), prefixes));
    EXPECT_TRUE(IsMaintenanceHost(QStringLiteral("veltm"), prefixes));
    EXPECT_FALSE(IsMaintenanceHost(QStringLiteral("VELT"), prefixes));
    EXPECT_FALSE(IsMaintenanceHost(QStringLiteral("XVELTM"), prefixes));
    EXPECT_FALSE(IsMaintenanceHost(QString(), prefixes));
}

TEST_F(MainWindowTest, LoadShowsTheTimeClockViewWithAnEmptyLockedCard)
{
    frmTimeClock& w = Start(QStringLiteral("INSERT INTO Employees (LastName, FirstName, Wage) VALUES ('Lee', 'Ann', 12.5);"));
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
    EXPECT_TRUE(w.TimeCardLocked);
    EXPECT_TRUE(w.FormActivatedOnce);
    EXPECT_FALSE(w.SuppressHover);
    // The card starts on a query that yields no rows, so it has a record source before an employee
    // is chosen.
    EXPECT_EQ(w.Adodc1.RecordSource(), frmTimeClock::EmptyTimeCardQuery());
    EXPECT_EQ(w.Adodc1.RecordCount(), 0);
    EXPECT_EQ(w.Adodc1.ConnectionString(), p.DbFilePath);
    // One employee plus the closing row that switches lists. Asserted, because both rows are read
    // next.
    ASSERT_EQ(w.ListRs.RowCount(), 2);
    // The space after the first name is part of the expected text.
    EXPECT_EQ(w.ListRs.Value(0, 1), QStringLiteral("Lee, Ann "));
    EXPECT_EQ(w.ListRs.Value(1, 1), QStringLiteral("Working Employees"));
    // No pane may be left empty; the lines below then pin down which control sits in which pane.
    for (int pane = 0; pane < widgets::PaneHost::PaneCount; ++pane)
        EXPECT_NE(w.SSSplitter1->PaneControl(pane), nullptr);
    EXPECT_EQ(w.SSSplitter1->PaneControl(0), w.grdEmployees);
    EXPECT_EQ(w.SSSplitter1->PaneControl(1), w.cmdTimeClock[0]);
    EXPECT_EQ(w.SSSplitter1->PaneControl(2), w.cmdTimeClock[1]);
    EXPECT_EQ(w.SSSplitter1->PaneControl(3), w.cmdTimeClock[2]);
    EXPECT_EQ(w.SSSplitter1->PaneControl(4), w.grdTimeCard);
    EXPECT_EQ(w.SSSplitter1->PaneControl(5), w.StatusBar1);
    for (QPushButton* b : w.cmdTimeClock) {
        EXPECT_FALSE(b->isEnabled());
        EXPECT_FALSE(b->icon().isNull());
    }
    EXPECT_EQ(w.StatusBar1->PanelCount(), 3);
    EXPECT_NE(w.StatusBar1->Panel(QStringLiteral("Msg")), nullptr);
    // Exact texts without leading zeros, so the window's clock has to stand at 8:57 on 9 March
    // 2026 when it loads.
    EXPECT_EQ(w.StatusBar1->Panel(1)->text(), QStringLiteral("3/9/2026"));
    EXPECT_EQ(w.StatusBar1->Panel(2)->text(), QStringLiteral("8:57 AM"));
}

// Session colours are looked up by position here, so reordering the pairs fails as surely as
// changing a colour.
TEST_F(MainWindowTest, ColoursAndSessionPairsAreSetAtLoad)
{
    frmTimeClock& w = Start();
    EXPECT_EQ(w.Colors.ColorBtnBack, QColor(232, 227, 169));
    EXPECT_EQ(w.Colors.ColorPaleYellow, w.Colors.ColorBtnBack);
    EXPECT_EQ(w.SessionColors[0].SessionType, QStringLiteral("SickHours"));
    EXPECT_EQ(w.SessionColors[0].Back, QColor(100, 160, 0));
    EXPECT_EQ(w.SessionColors[1].Back, QColor(139, 0, 0));
    EXPECT_EQ(w.SessionColors[2].Fore, QColor(0, 0, 0));
    EXPECT_EQ(w.SessionColors[3].Back, QColor(232, 227, 169));
    EXPECT_EQ(w.SessionColors[4].SessionType, QStringLiteral("Lunch/Break"));
}

// The stored word must be spelled True with a capital, which is how the menu writes it; in lower
// case it leaves the entry unticked.
TEST_F(MainWindowTest, SoundMenuIsTickedOnlyByTheExactTextTrue)
{
    Setting(QStringLiteral("frmTimeClock"), QStringLiteral("SoundOn"), QStringLiteral("true"));
    frmTimeClock& w = Start();
    EXPECT_FALSE(w.mnuSoundOn->isChecked());
}

// Each trigger flips the tick and stores it at once, without waiting for the window to close. The
// words stored are False and then True, the latter being the spelling that loading accepts.
TEST_F(MainWindowTest, SoundMenuTwiceReturnsTickAndSettingToWhereTheyWere)
{
    frmTimeClock& w = Start();
    ASSERT_TRUE(w.mnuSoundOn->isChecked());
    w.mnuSoundOn->trigger();
    EXPECT_FALSE(w.mnuSoundOn->isChecked());
    EXPECT_EQ(Stored(QStringLiteral("frmTimeClock"), QStringLiteral("SoundOn")), QStringLiteral("False"));
    w.mnuSoundOn->trigger();
    EXPECT_TRUE(w.mnuSoundOn->isChecked());
    EXPECT_EQ(Stored(QStringLiteral("frmTimeClock"), QStringLiteral("SoundOn")), QStringLiteral("True"));
}

TEST_F(MainWindowTest, NullOvertimeMethodCountsAsMethodZero)
{
    // Given a value other than zero first, so that the zero below can only come from loading.
    p.OvertimeMethod = 2;
    Start(QStringLiteral("UPDATE DbVersion SET OtCalcMethod = NULL;"));
    EXPECT_EQ(p.OvertimeMethod, 0);
}

TEST_F(MainWindowTest, OvertimeMethodIsReadFromTheDatabase)
{
    Start(QStringLiteral("UPDATE DbVersion SET OtCalcMethod = 3;"));
    EXPECT_EQ(p.OvertimeMethod, 3);
}

// A twip is 1/1440 inch, so at 96 dots per inch 1500 twips are 100 pixels and 9000 are 600. The
// window is passed to the conversion so that the test does not assume that density.
TEST_F(MainWindowTest, StoredPlacementIsRestoredInTwips)
{
    Setting(QStringLiteral("frmTimeClock"), QStringLiteral("Top"), QStringLiteral("1500"));
    Setting(QStringLiteral("frmTimeClock"), QStringLiteral("Left"), QStringLiteral("1200"));
    Setting(QStringLiteral("frmTimeClock"), QStringLiteral("Height"), QStringLiteral("6000"));
    Setting(QStringLiteral("frmTimeClock"), QStringLiteral("Width"), QStringLiteral("9000"));
    frmTimeClock& w = Start();
    EXPECT_EQ(w.pos(), QPoint(widgets::ToPixels(1200, &w), widgets::ToPixels(1500, &w)));
    EXPECT_EQ(w.size(), QSize(widgets::ToPixels(9000, &w), widgets::ToPixels(6000, &w)));
}

// A stored text that cannot be used and the measure, in twips, that the window takes instead.
struct BadPlacement {
    const char* key;
    const char* stored;
    int expectedTwips;
};

void PrintTo(const BadPlacement& c, std::ostream* os)
{
    *os << c.key << '=' << c.stored;
}

class MainWindowBadPlacementTest : public MainWindowTest, public ::testing::WithParamInterface<BadPlacement> {};

// Only the measure named by the key is compared; the other three are left to their own cases.
TEST_P(MainWindowBadPlacementTest, UnusableValueIsReplaced)
{
    const BadPlacement c = GetParam();
    const QString key = QString::fromLatin1(c.key);
    // A window without a stored width opens as wide as the card needs, and moves where that does
    // not fit where it stands: the edges are looked at in a window of a stored size.
    if (key == QLatin1String("Top") || key == QLatin1String("Left"))
        Setting(QStringLiteral("frmTimeClock"), QStringLiteral("Width"), QStringLiteral("9450"));
    // Written after the helper width above, which is set for Top and Left only and so never
    // overwrites a Width case's own value.
    Setting(QStringLiteral("frmTimeClock"), key, QString::fromLatin1(c.stored));
    frmTimeClock& w = Start();
    const int px = widgets::ToPixels(c.expectedTwips, &w);
    if (key == QLatin1String("Top"))
        EXPECT_EQ(w.y(), px);
    else if (key == QLatin1String("Left"))
        EXPECT_EQ(w.x(), px);
    else if (key == QLatin1String("Height"))
        EXPECT_EQ(w.height(), px);
    else
        EXPECT_EQ(w.width(), px);
}

// The replacement depends on what is wrong, not just on the key. A negative Top gives 200 but one
// that is a word gives 100; a negative Width gives 9750, while zero and the text with a comma give
// 9450. Height comes back as 7320 for both negative and zero.
INSTANTIATE_TEST_SUITE_P(Placement, MainWindowBadPlacementTest,
                         ::testing::Values(BadPlacement{"Top", "-1", 200}, BadPlacement{"Left", "-300", 200},
                                           BadPlacement{"Width", "-5", 9750}, BadPlacement{"Height", "-5", 7320},
                                           BadPlacement{"Width", "0", 9450}, BadPlacement{"Height", "0", 7320},
                                           BadPlacement{"Top", "tall", 100}, BadPlacement{"Width", "1,5", 9450}));

TEST_F(MainWindowTest, PlacementOffEveryScreenComesBackToTheDefaults)
{
    // At 96 dots per inch this is 600000 pixels, far beyond an ordinary desktop.
    Setting(QStringLiteral("frmTimeClock"), QStringLiteral("Left"), QStringLiteral("9000000"));
    Setting(QStringLiteral("frmTimeClock"), QStringLiteral("Top"), QStringLiteral("9000000"));
    frmTimeClock& w = Start();
    // Taken from the available area, whose corner need not be at 0,0 when a panel or another
    // screen lies before it; the default of 100 twips counts from there.
    const QPoint corner = QGuiApplication::primaryScreen()->availableGeometry().topLeft();
    EXPECT_EQ(w.pos(), corner + QPoint(widgets::ToPixels(100, &w), widgets::ToPixels(100, &w)));
}

TEST_F(MainWindowTest, ClosingReturnsToTheTimeClockAndSavesTheNormalPlacement)
{
    frmTimeClock& w = Start();
    // Mode and pane are put out of place by hand, so that closing has something to bring back.
    w.ScreenMode = QStringLiteral("AdminOvtCal");
    w.SSSplitter1->SetPaneControl(0, w.pnlOvtMethod);
    w.move(40, 60);
    w.resize(700, 500);
    w.close();
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
    EXPECT_EQ(w.SSSplitter1->PaneControl(0), w.grdEmployees);
    // Rounded to a whole number, since the settings hold whole twips as text: 700 pixels at 96
    // dots per inch are stored as 10500.
    auto twips = [&](int px) { return QString::number(qRound(widgets::ToTwips(px, &w))); };
    EXPECT_EQ(Stored(QStringLiteral("frmTimeClock"), QStringLiteral("Top")), twips(60));
    EXPECT_EQ(Stored(QStringLiteral("frmTimeClock"), QStringLiteral("Left")), twips(40));
    EXPECT_EQ(Stored(QStringLiteral("frmTimeClock"), QStringLiteral("Height")), twips(500));
    EXPECT_EQ(Stored(QStringLiteral("frmTimeClock"), QStringLiteral("Width")), twips(700));
}

// The stored value is optional, and having none at all is expected. The maximized size must not
// become the normal size of the next start.
TEST_F(MainWindowTest, MaximizedWindowClosesWithoutSavingItsPlacement)
{
    frmTimeClock& w = Start();
    w.showMaximized();
    w.close();
    EXPECT_FALSE(Stored(QStringLiteral("frmTimeClock"), QStringLiteral("Width")).has_value());
}

// Leaving the mode at Query is the proof that the close steps were skipped, since closing the
// window would have set it to TimeClock. The database is closed all the same, and the program's
// end is counted once.
TEST_F(MainWindowTest, ExitClosesTheDatabaseAndEndsWithoutTheCloseSteps)
{
    frmTimeClock& w = Start();
    w.ScreenMode = QStringLiteral("Query");
    w.mnuFileExit->trigger();
    EXPECT_EQ(endings, 1);
    EXPECT_FALSE(p.VmAdoCn->IsOpen());
    EXPECT_EQ(w.ScreenMode, QStringLiteral("Query"));
    EXPECT_FALSE(Stored(QStringLiteral("frmTimeClock"), QStringLiteral("Top")).has_value());
}

TEST_F(MainWindowTest, LaterActivationKeepsPlacementAndPanes)
{
    frmTimeClock& w = Start();
    w.move(33, 44);
    w.SSSplitter1->SetPaneControl(4, w.Calendar);
    // Called directly as a second activation; the first took place during Start. If it repeated
    // the first-time work, the position and the calendar's pane would be lost.
    w.Form_Activate();
    EXPECT_EQ(w.pos(), QPoint(33, 44));
    EXPECT_EQ(w.SSSplitter1->PaneControl(4), w.Calendar);
}

class MainWindowModeTest : public MainWindowTest, public ::testing::WithParamInterface<const char*> {};

// Everything that the return has to restore is first put into the opposite state, so each
// expectation fails if its step is dropped. Only the mode's name differs between the cases.
TEST_P(MainWindowModeTest, EveryModeReturnsToTheTimeClockView)
{
    frmTimeClock& w = Start();
    w.ScreenMode = QString::fromLatin1(GetParam());
    w.grdEmployees->hide();
    w.SSSplitter1->SetPaneControl(0, w.RptPanel);
    w.mnuAdmin->menuAction()->setEnabled(false);
    w.mnuFile->menuAction()->setEnabled(false);
    w.mnuReports->menuAction()->setEnabled(false);
    w.StatusBar1->Panel(QStringLiteral("Msg"))->setText(QStringLiteral("Working"));
    w.TimeCardLocked = false;
    // A query on a real table, so that the return to the empty card query is a visible change.
    w.Adodc1.SetRecordSource(QStringLiteral("Select * From Employees"));
    // The width that the return narrows to 9750 twips: at 96 dots per inch, from 767 pixels to
    // 650.
    w.SetWidthTwips(11500);

    w.SetTcModeToTimeClock();

    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
    EXPECT_TRUE(w.mnuAdmin->menuAction()->isEnabled());
    EXPECT_TRUE(w.mnuFile->menuAction()->isEnabled());
    EXPECT_TRUE(w.mnuReports->menuAction()->isEnabled());
    EXPECT_EQ(w.SSSplitter1->PaneControl(0), w.grdEmployees);
    // True only while the window itself is shown as well, so this relies on Start having shown it.
    EXPECT_TRUE(w.grdEmployees->isVisible());
    EXPECT_FALSE(w.RptPanel->isVisible());
    EXPECT_TRUE(w.TimeCardLocked);
    EXPECT_EQ(w.Adodc1.RecordSource(), frmTimeClock::EmptyTimeCardQuery());
    EXPECT_TRUE(w.StatusBar1->Panel(QStringLiteral("Msg"))->text().isEmpty());
    EXPECT_EQ(w.width(), widgets::ToPixels(9750, &w));
}

INSTANTIATE_TEST_SUITE_P(Modes, MainWindowModeTest,
                         ::testing::Values("TimeClock", "AdminEmployees", "AdminShowPws", "AdminOvtCal", "OldPP", "Query"));

// The width is narrowed only on an exact match. One pixel more, 768 instead of 767 at 96 dots per
// inch, counts as the person's own choice and is kept.
TEST_F(MainWindowTest, ReturnKeepsAWidthOtherThanTheEmployeeViewsWidth)
{
    frmTimeClock& w = Start();
    w.resize(widgets::ToPixels(11500, &w) + 1, w.height());
    w.SetTcModeToTimeClock();
    EXPECT_EQ(w.width(), widgets::ToPixels(11500, &w) + 1);
}

TEST_F(MainWindowTest, ResettingControlPositionsPutsDefaultsBackAndColoursAtRest)
{
    frmTimeClock& w = Start();
    w.SSSplitter1->SetPaneControl(4, w.Calendar);
    w.SSSplitter1->SetPaneControl(5, w.ProgressBar);
    // Two buttons are entered first, so the resting colours checked below have been put back
    // rather than never changed.
    CmdBtnEnter(w, w.cmdTimeClock[2]);
    CmdBtnEnter(w, w.cmdRpts[1]);
    w.ReSetCntrlPositions();
    EXPECT_EQ(w.SSSplitter1->PaneControl(4), w.grdTimeCard);
    EXPECT_EQ(w.SSSplitter1->PaneControl(5), w.StatusBar1);
    EXPECT_TRUE(w.cmdTimeClock[2]->isVisible());
    // Colours are read from dynamic properties by name. A misspelt or unset property gives an
    // invalid colour and not an error, so it shows up as a failed comparison.
    EXPECT_EQ(w.cmdTimeClock[2]->property("ForeColor").value<QColor>(), w.Colors.ColorDarkRed);
    EXPECT_EQ(w.cmdRpts[1]->property("BackColor").value<QColor>(), w.Colors.ColorCloseBack);
    EXPECT_EQ(w.Calendar->property("BackColor").value<QColor>(), w.Colors.ColorBtnBack);
}

// The key and the menu entry must lead to the same file, so the list holds the same address twice.
// The path is turned into a file address, as the hook takes a QUrl.
TEST_F(MainWindowTest, F1AndTheManualEntryOpenTheHelpFile)
{
    frmTimeClock& w = Start();
    QTest::keyClick(&w, Qt::Key_F1);
    w.mnuHelpContents->trigger();
    const QUrl help = QUrl::fromLocalFile(p.HelpFile);
    EXPECT_EQ(opened, (QList<QUrl>{help, help}));
    EXPECT_TRUE(p.HelpFile.endsWith(QStringLiteral("help/index.html")));
}

} // namespace

// The first font dialog is answered with a font and the second with none, which stands for
// cancelling. Both answers are queued before either entry is triggered, in the order of the
// triggers.
TEST_F(MainWindowTest, ReportFontMenusAskForTheirFonts)
{
    frmTimeClock& w = Start();
    QFont title(QStringLiteral("Liberation Serif"), 14);
    DialogScript script;
    script.ExpectFont(QStringLiteral("Select Report Title Fonts"), title);
    script.ExpectFont(QStringLiteral("Select Report Body Font"), std::nullopt);
    w.mnuRptTitleFonts->trigger();
    w.mnuRptBodyFont->trigger();
    EXPECT_EQ(registry::GetSetting(QStringLiteral("Tempolark"), QStringLiteral("Fonts"), QStringLiteral("RptTitleFont"), {}),
              QStringLiteral("Liberation Serif"));
    // The made-up default comes back, which shows that cancelling stored nothing under this key.
    EXPECT_EQ(registry::GetSetting(QStringLiteral("Tempolark"), QStringLiteral("Fonts"), QStringLiteral("RptBodyFont"),
                                   QStringLiteral("<none>")),
              QStringLiteral("<none>"));
}
