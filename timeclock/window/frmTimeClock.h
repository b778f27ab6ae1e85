#pragma once

#include "platform/ado/DataControl.h"
#include "platform/widgets/StringTable.h"
#include "platform/widgets/YearCalendar.h"
#include "timeclock/clock/EmployeeList.h"
#include "timeclock/window/Gates.h"
#include "timeclock/clock/Hours.h"
#include "timeclock/window/Looks.h"

#include <QFont>
#include <QMainWindow>
#include <QString>
#include <QUrl>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
struct PrintContext;
class TimeCardPainter;
class TimeCardEvents;
class LeaveCalendar;
class panEmpAdmin;
class PwPanel;
class RptPanel;
class YtdRptPan;
struct Program;

namespace widgets {
class DataGrid;
class PaneHost;
class StatusBar;
}

// The time clock's one main window. Its panes show the employee list, the clock buttons, the time
// card and the status bar, or an administration view in their place; ScreenMode names the view.
// The window is made and loaded once per run and lives until the program ends.
class frmTimeClock : public QMainWindow {
    Q_OBJECT
public:
    explicit frmTimeClock(Program& p, QWidget* parent = nullptr);
    ~frmTimeClock() override;

    Program& Prog() { return p_; }

    // Life cycle. Form_Load runs once, before the window is first shown; Form_Activate acts only
    // on the first activation; closing runs Form_QueryUnload, then Form_Unload, then closes every
    // other window of the program and ends it.
    void Form_Load();
    void Form_Activate();
    void Form_QueryUnload();
    void Form_Unload();
    // Closes the database and ends the program at once, without the close steps.
    void mnuFileExit_Click();

    // After a compaction or restore replaced the database and start-up opened the one under its
    // name: the view shown is read again from it (the list, the chosen person's card while that
    // database still holds them, the employee table, the closed periods, the overtime method). What
    // was typed and not yet saved is saved there first; where that is refused, the screen keeps it
    // and a box says why.
    void ShowReopenedDatabase();
    // The clock's list, read again; the person on the screen stays chosen, their card read again,
    // while the database holds their key under the name shown; otherwise nobody is chosen.
    void ReadListKeepingThePersonShown();
    // The list's row `row`, every cell.
    ListRow ListRowAt(int row) const;
    // Reads the overtime method in force from the open database (0 when it names none).
    void ReadOvertimeMethod();
    // What the login dialog needs of this window.
    LoginHooks Hooks();

    // "TimeClock", "AdminEmployees", "AdminShowPws", "AdminOvtCal", "OldPP" or "Query".
    QString ScreenMode;
    bool TimeCardLocked = false;
    bool FormActivatedOnce = false;
    // True while the window builds its grids at load: hover looks and clock-button clicks wait.
    bool SuppressHover = false;

    // Back to the time clock view from any view: menus enabled, the employee list rebuilt in
    // pane 0, the card empty and locked, "Msg" empty, and an 11500-twip wide window made 9750.
    void SetTcModeToTimeClock();
    // Every pane back to its default control, the clock buttons hidden and shown, and every
    // control's colours back to rest.
    void ReSetCntrlPositions();
    void StatusBar1_PanelClick(int index);
    // The text of the status bar's "Msg" panel.
    void SetStatusMsg(const QString& text);

    void SetupEmployeeGrid();
    void SetupTimeCardGrid();
    // Saves the card's accepted edits before a way out of its editing state (see TimeCardEvents);
    // false when the way out must stop.
    bool SaveCardEdits();
    void TimeCardLock();
    void DisableTimeCard();
    // No employee is shown any more: caption, week line, clock buttons and the balances entry cleared.
    void ForgetSelection();
    // Frames the chosen person's row of the employee list, the list's current row too; no row
    // while nobody is chosen or the list does not hold them. Runs after every list build and
    // every change of who is chosen, so the list never marks another person than the card.
    void MarkChosenRow();
    // The clock buttons as the shown employee's card allows: the lock and print buttons live, the
    // punch button only while the card is locked; all held while nobody is shown.
    void EnableClockButtons();
    // The full list beside the empty card, no employee selected.
    void ShowAllEmployeesAndEmptyCard();
    // The query that binds the empty card: no employee has the key 0.
    static QString EmptyTimeCardQuery();

    // The time clock itself: the punched-in list, a click in the list, the selected employee's
    // card and week line, the punch, the lock, the printout and the overtime panel.
    void SetupPunchedInGrid();
    // The list shown (everyone, or who is at work), read again.
    void ReadShownListAgain();
    void mnuAdminWhosPunchedIn_Click();
    void grdEmployees_ButtonClick(int row, int ColIndex);
    void EmployeeSelected();
    // Does nothing unless the administrator gate passes.
    void TimeCardUnLock();
    void cmdTimeClock_Click(int Index);
    void PunchClock();
    void PrintTimeCard();
    void mnuAdminOvtCal_Click();
    // The overtime panel's options and description as the method in force says.
    void ShowOvertimeMethodChosen();
    void setOvtCalcDescription();
    void optOvtMethod_Click(int Index);
    void cmdOvtMethod_Click(int Index);
    // The employee records view and the administrator password panel.
    void mnuAdminEmployee_Click();
    void SetupEmployeeAdminGrid();
    void DisplayEmpInfo();
    // False when the editor refused a box (the person has been told).
    bool UpdateEmpInfo();
    void mnuAdminPassword_Click();
    // Imports the accounting package's employee list (File menu).
    void mnuFileImpQbLists_Click();
    // The pay-period panel and its runs, and the list of closed periods to reopen one of them.
    void mnuAdminProcessPayPeriod_Click();
    void cmdRpts_Click(int Index);
    void RptProcessTimeCards(const QString& ProofOrPost);
    // Finishes or throws away, and names, the exports a stopped Final Report left pending in the
    // folder the last pay-period run exported to.
    void FinishExportsLeftPending();
    void mnuReOpenPP_Click();
    void ReOpenClosedPP();
    // The employee of the list row the last accepted click selected (key, display name and
    // password as the list held them); DisableTimeCard forgets it.
    std::optional<ListRow> SelectedEmployee;
    // Its key; none when nobody is selected or the row held no key.
    std::optional<qint64> SelectedEmployeeId() const;
    // The figures of the last hours computation of the selected employee.
    HoursResult Hours;
    // How grdTimeCard draws the card: its formats, greys and session colours.
    TimeCardPainter* CardPainter = nullptr;

    // The colour table, the session colour pairs and the grid fonts: set when the window loads and
    // read by every view for the rest of the run.
    ColorTable Colors;
    std::array<SessionColorPair, 5> SessionColors{};
    QFont GridCaptionFont;
    QFont GridBodyFont;

    // The colours at rest of every 3-D control, the export combo and the calendar.
    void RestoreControlColors();
    // Standard switches, edit rights, the two grid fonts and a row height of 1.1 body lines.
    void InitTdbGrid(widgets::DataGrid& tdbGrid, bool EditOk);
    // The employee list's row height from the "RowHeight" setting.
    void SetEmployeeBtnSize();
    // Height of one line of text in the body font, in twips, as the measuring labels give it.
    double RhLabelHeight() const;
    double LblRowHeightHeight() const;

    // The employee records view widens a narrower window to this many twips; the way back to the
    // time clock narrows a window of exactly that width to TimeClockWidth.
    static constexpr int EmployeeViewWidth = 11500;
    static constexpr int TimeClockWidth = 9750;

    // Width of the window in twips, and setting it, in whole pixels of the window's screen; the
    // window never grows past its screen's free area.
    double WidthTwips() const;
    void SetWidthTwips(double twips);
    // Widens the window, as far as its screen allows, until a selected employee's card shows
    // every column and the status bar the whole week line, in the grid fonts in force; never
    // narrows it. Runs on a first start (no stored size) and after a grid font is chosen.
    void WidenToShowCard();
    // Gives the employee list the width of its widest name, within its share of the window: what
    // the card leaves when it shows every column, at most half, never less than the design's
    // width while the window has room for it. Once the window has opened and settled that width
    // is held: a list refilled, a panel, the query box, a report or another grid font leaves the
    // list as wide as it was, so nothing moves under the pointer; only the person's drag of the
    // splitter changes it (and a window too narrow for it, at most half of which it takes).
    void FitListPane();
    // The list's width held since the window settled; 0 until then.
    int HeldListWidth() const { return heldListWidth_; }
    // A grid font was chosen: the list's width is let go and fitted again, and held once the window
    // has taken its new size, so the window stands as it would on a start at that font.
    void RefitListPane();

    void mnuSoundOn_Click();
    void mnuAdjRowHeightSmall_Click();
    void mnuAdjRowHeightMedium_Click();
    void mnuAdjRowHeightLarge_Click();
    void mnuSelGrdTitleFont_Click();
    void mnuSelGridBodyFont_Click();
    void mnuFileSelectServer_Click();
    void mnuFileInstallFolder_Click();
    void mnuHelpContents_Click();
    void mnuHelpContactUs_Click();
    void mnuHelpWebSite_Click();
    void mnuHelpAbout_Click();
    // Opens the program's manual (F1).
    void ShowHelpFile();

    // How the program ends on "Exit" and when the window closes, and how it hands an address to the browser or help viewer;
    // tests put their own in.
    std::function<void()> EndProgram;
    std::function<bool(const QUrl&)> OpenUrl;
    // Hands url to OpenUrl; where nothing opens it, a box titled `title` says that `what` could
    // not be opened and shows `shown`, the `kind` ("file", "address") to open by hand.
    void OpenInBrowser(const QUrl& url, const QString& what, const QString& kind, const QString& shown,
                       const QString& title);

    // The print layer of the reports: chosen printer, report fonts, page offsets and the screen page.
    std::unique_ptr<PrintContext> Printing;

    widgets::PaneHost* SSSplitter1 = nullptr;
    widgets::DataGrid* grdEmployees = nullptr;
    widgets::DataGrid* grdTimeCard = nullptr;
    // 0 punch, 1 lock or unlock the card, 2 print the card.
    std::array<QPushButton*, 3> cmdTimeClock{};
    widgets::StatusBar* StatusBar1 = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLineEdit* txCmd = nullptr;
    widgets::YearCalendar* Calendar = nullptr;
    ado::DataControl Adodc1;
    // grdTimeCard's event handlers; declared after Adodc1, so they go first and take their hooks off it.
    std::unique_ptr<TimeCardEvents> grdTimeCardEvents;
    // The rows of grdEmployees: four text columns (key, caption, password, unused).
    widgets::StringTable ListRs;
    // Invisible labels that measure one line of body text.
    QLabel* RhLabel = nullptr;
    QLabel* lblRowHeight = nullptr;

    // The administration panels; each is shown in pane 0 by its view.
    ::panEmpAdmin* panEmpAdmin = nullptr;
    // The employee editor's leave calendar: its buttons, Calendar in pane 4 and the bookings.
    ::LeaveCalendar* LeaveCalendar = nullptr;
    QWidget* pnlOvtMethod = nullptr;
    ::RptPanel* RptPanel = nullptr;
    ::YtdRptPan* YtdRptPan = nullptr;
    ::PwPanel* PwPanel = nullptr;
    // Their buttons; the close button ("X") of each is named in the comment.
    std::array<QPushButton*, 7> cmdEmpAdmin{}; // 0
    std::array<QPushButton*, 2> cmdPw{};       // 1
    std::array<QPushButton*, 2> cmdOvtMethod{}; // 1
    std::array<QPushButton*, 3> cmdRpts{};     // 1
    std::array<QPushButton*, 3> cmdYtdRpt{};   // 2
    std::array<QRadioButton*, 4> optOvtMethod{};
    QPlainTextEdit* txtOvtMethod = nullptr;
    QLabel* lblRpts = nullptr;
    QLineEdit* txtPpEnding = nullptr;
    QCheckBox* cbxIncludeDetail = nullptr;
    QCheckBox* cbxExport = nullptr;
    QComboBox* cmboExportTo = nullptr;
    QLabel* lblAsOf = nullptr;
    QLineEdit* txtAsOfDate = nullptr;
    QCheckBox* cbxDeleteWhenDone = nullptr;

    QMenu* mnuFile = nullptr;
    QAction* mnuPrintToScreen = nullptr;
    QAction* mnuResetDb = nullptr;
    QAction* mnuFileDbSchema = nullptr;
    QAction* mnuFileDbProps = nullptr;
    QAction* mnuFileQueryDb = nullptr;
    QAction* mnuFileTestFunction = nullptr;
    QAction* mnuFileShowPws = nullptr;
    QAction* mnuFileBar1 = nullptr;
    QAction* mnuFileSelectServer = nullptr;
    QAction* mnuFileInstallFolder = nullptr;
    QAction* mnuFileBar2 = nullptr;
    QAction* mnuFileImpQbLists = nullptr;
    QAction* mnuFileBar3 = nullptr;
    QAction* mnuFileExit = nullptr;

    QMenu* mnuAdmin = nullptr;
    QAction* mnuAdminEmployee = nullptr;
    QAction* mnuAdminOvtCal = nullptr;
    QAction* mnuAdminPassword = nullptr;
    QAction* mnuReOpenPP = nullptr;
    QAction* mnuAdminWhosPunchedIn = nullptr;
    QAction* mnuAdminBar2 = nullptr;
    QAction* mnuSoundOn = nullptr;
    QAction* mnuAdminBar3 = nullptr;
    QMenu* mnuAdjRowHeight = nullptr;
    QAction* mnuAdjRowHeightSmall = nullptr;
    QAction* mnuAdjRowHeightMedium = nullptr;
    QAction* mnuAdjRowHeightLarge = nullptr;
    QAction* mnuAdminBar4 = nullptr;
    QAction* mnuSelGrdTitleFont = nullptr;
    QAction* mnuSelGridBodyFont = nullptr;

    QMenu* mnuReports = nullptr;
    QAction* mnuAdminProcessPayPeriod = nullptr;
    QAction* mnuReportsBar0 = nullptr;
    QAction* mnuPrintEmpList = nullptr;
    QAction* mnuRptBirthdayList = nullptr;
    QAction* mnuReportAnnualSummary = nullptr;
    QAction* mnuReportsBar1 = nullptr;
    QAction* mnuRptTitleFonts = nullptr;
    QAction* mnuRptBodyFont = nullptr;
    QAction* mnuReportsBar2 = nullptr;
    QAction* mnuReportsDspVacSckStatus = nullptr;

    QMenu* mnuHelp = nullptr;
    QAction* mnuHelpContents = nullptr;
    QAction* mnuHelpContactUs = nullptr;
    QAction* mnuHelpWebSite = nullptr;
    QAction* mnuHelpBar1 = nullptr;
    QAction* mnuHelpAbout = nullptr;

    // The seven entries shown only on maintenance computers, in menu order.
    std::array<QAction*, 7> MaintenanceGroup() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void BuildPanels();
    void BuildMenus();
    // The time clock's controls; the card's painter goes in before the card's event handlers.
    void ConnectTimeClock();
    void ConnectCardEvents();
    void ConnectEmployeeAdmin();
    void ConnectPayPeriod();
    // Stores the employee view's boxes and rows before the window closes; false keeps it open.
    bool LeaveEmployeeAdminOnClose();
    void ConnectLooks();
    // The File, Administration and Reports menus, held off while an administration view is open.
    void SetMainMenusEnabled(bool enabled);
    void FillDefaultPanes();
    void RestorePlacement();
    void SavePlacement();
    void SetRowHeightChoice(const QString& word, bool save);
    // Start-up tells the window when it opened the database again under its name.
    void WatchDatabaseReopened();
    bool reopenPosted_ = false;
    bool listFitPosted_ = false;
    // True while a clock button's action runs.
    bool clockButtonActing_ = false;
    int heldListWidth_ = 0;
    // True from a grid font's choice until the window has taken its size: no width is held meanwhile.
    bool listRefitting_ = false;

    Program& p_;
};

// Gives start-up the way to make this window (made and loaded once, on the first successful start).
void InstallTimeClockWindow(Program& p);

// Runs handler when the entry is chosen. A ticked entry's handler decides the tick itself, so Qt's
// own toggling is undone before it runs. With the main window as context, the card's accepted
// edits are saved first, and a refused one keeps the handler from running.
void ConnectMenuEntry(QAction* entry, QObject* context, std::function<void()> handler);
