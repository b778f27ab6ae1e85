#include "timeclock/window/frmTimeClock.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/trap/AdoFailure.h"
#include "platform/trap/Trap.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/Hover.h"
#include "platform/widgets/PaneHost.h"
#include "platform/widgets/ScreenFit.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/Twips.h"
#include "shared/modRegistryFunctions.h"
#include "timeclock/window/Bitmaps.h"
#include "timeclock/startup/DbHelpers.h"
#include "timeclock/clock/ListNames.h"
#include "timeclock/startup/MaintenanceHosts.h"
#include "timeclock/window/MaintenanceMenu.h"
#include "timeclock/reports/PrintRoutines.h"
#include "timeclock/window/Placement.h"
#include "timeclock/startup/Program.h"
#include "timeclock/window/PwPanel.h"
#include "timeclock/window/ReportsMenu.h"
#include "timeclock/window/TimeCardEvents.h"
#include "timeclock/clock/TypedTime.h"
#include "timeclock/startup/UpdateUtilityPanel.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <vector>

namespace {

const QString kModule = QStringLiteral("frmTimeClock");

// The panes' rectangles in twips (left, top, width, height), as designed but for the row of clock
// buttons, made tall enough for their 60-pixel pictures and a raised edge.
constexpr std::array<std::array<int, 4>, widgets::PaneHost::PaneCount> kDesignRects{{
    {30, 30, 2820, 5625},
    {2910, 30, 2490, 1050},
    {5460, 30, 2385, 1050},
    {7905, 30, 2340, 1050},
    {2910, 1140, 7335, 4515},
    {30, 5715, 10215, 270},
}};

const std::array<const char*, 3> kClockButtonTips = {
    "Click here to punch in or out.",
    "Click here to unlock the current time card so changes can be made.",
    "Click here to print the current time card.",
};

} // namespace

frmTimeClock::frmTimeClock(Program& p, QWidget* parent)
    : QMainWindow(parent)
    , EndProgram([] { QCoreApplication::exit(0); })
    , OpenUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); })
    , p_(p)
{
    setObjectName(QStringLiteral("frmTimeClock"));
    setWindowTitle(QStringLiteral("Tempolark"));
    Colors = ColorTable::Standard();
    BuildControls();
    BuildPanels();
    BuildMenus();
    Printing = std::make_unique<PrintContext>();
    Printing->PageBeside = this;
    // The clock stays usable while a report shows: its buttons, and the list or the panel that runs
    // the report with its close box, stay in sight. The page may cover the card, so it has the
    // width to show its lines whole.
    Printing->PageKeepClear = [this] {
        QRegion clear;
        for (int pane = 0; pane <= 3; ++pane) {
            if (const QWidget* control = SSSplitter1->PaneControl(pane); control && control->isVisible())
                clear |= QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
        }
        return clear;
    };
    ConnectMaintenanceMenu(*this, *Printing);
    connect(mnuRptTitleFonts, &QAction::triggered, this, [this] { mnuRptTitleFonts_Click(*Printing); });
    connect(mnuRptBodyFont, &QAction::triggered, this, [this] { mnuRptBodyFont_Click(*Printing); });
    ConnectLooks();
    ConnectTimeClock();
    grdTimeCardEvents = std::make_unique<TimeCardEvents>(*this);
    ConnectCardEvents();
    ConnectEmployeeAdmin();
    ConnectReportsMenu(*this);
    ConnectPayPeriod();
    // A size of its own keeps the window's contents from setting its smallest size: a long name or
    // a large grid font is cut or scrolled, and never widens the window past the person's choice.
    setMinimumSize(320, 240);
    resize(widgets::ToPixels(WindowPlacement::DefaultWidth, this), widgets::ToPixels(WindowPlacement::DefaultHeight, this));
}

frmTimeClock::~frmTimeClock()
{
    // The card's handlers go first: taking the grids down moves the focus, which is no way out of
    // the card's editing state. The grids let go of their models before the models, members of
    // this window, go away.
    p_.DatabaseReopened = nullptr;
    grdTimeCardEvents.reset();
    grdTimeCard->SetDataSource(nullptr);
    grdEmployees->SetDataSource(nullptr);
}

void frmTimeClock::BuildControls()
{
    SSSplitter1 = new widgets::PaneHost(this);
    SSSplitter1->setObjectName(QStringLiteral("SSSplitter1"));
    setCentralWidget(SSSplitter1);

    grdEmployees = new widgets::DataGrid(this);
    grdEmployees->setObjectName(QStringLiteral("grdEmployees"));
    // The list's rows are buttons; a row marker beside them would only take room.
    widgets::GridSwitches listSwitches = grdEmployees->Switches();
    listSwitches.RecordSelectors = false;
    grdEmployees->SetSwitches(listSwitches);
    // A name too long for its button keeps what tells it from the names above and below it.
    grdEmployees->SetButtonShortener(ShortListName);
    grdTimeCard = new widgets::DataGrid(this);
    grdTimeCard->setObjectName(QStringLiteral("grdTimeCard"));
    grdTimeCard->SetCaption(QStringLiteral("Time Card"));
    // The card's caption names whom it shows, and is empty while it shows nobody; its bar stays.
    grdTimeCard->SetCaptionBarKept(true);

    const QSize picture(145, 60);
    for (std::size_t i = 0; i < cmdTimeClock.size(); ++i) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("cmdTimeClock_%1").arg(i));
        b->setToolTip(QString::fromLatin1(kClockButtonTips[i]));
        b->setIconSize(picture);
        // The picture may be clipped in a narrow window rather than hold the window wide.
        b->setMinimumSize(40, 24);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        cmdTimeClock[i] = b;
    }
    cmdTimeClock[0]->setIcon(PunchPicture());

    StatusBar1 = new widgets::StatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->AddPanel(widgets::StatusBar::PanelStyle::Text, QStringLiteral("Msg"), 1);
    // The week line is cut at the window's edge rather than widening the window.
    StatusBar1->Panel(QStringLiteral("Msg"))->setMinimumWidth(1);
    StatusBar1->AddPanel(widgets::StatusBar::PanelStyle::Date);
    StatusBar1->AddPanel(widgets::StatusBar::PanelStyle::Time);
    StatusBar1->SetClock([this] { return p_.Now ? p_.Now() : QDateTime::currentDateTime(); });
    connect(StatusBar1, &widgets::StatusBar::PanelClick, this, &frmTimeClock::StatusBar1_PanelClick);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->hide();
    txCmd = new QLineEdit(this);
    txCmd->setObjectName(QStringLiteral("txCmd"));
    txCmd->hide();
    Calendar = new widgets::YearCalendar(this);
    Calendar->setObjectName(QStringLiteral("Calendar"));
    Calendar->hide();

    RhLabel = new QLabel(QStringLiteral("RowHeight"), this);
    RhLabel->setObjectName(QStringLiteral("RhLabel"));
    RhLabel->hide();
    lblRowHeight = new QLabel(QStringLiteral("LblRowHeight"), this);
    lblRowHeight->setObjectName(QStringLiteral("lblRowHeight"));
    lblRowHeight->hide();

    Adodc1.setObjectName(QStringLiteral("Adodc1"));
    ListRs.ReDim(0, 4);

    std::array<QRect, widgets::PaneHost::PaneCount> rects;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const auto& r = kDesignRects[i];
        rects[i] = QRect(widgets::ToPixels(r[0], this), widgets::ToPixels(r[1], this), widgets::ToPixels(r[2], this),
                         widgets::ToPixels(r[3], this));
    }
    FillDefaultPanes();
    SSSplitter1->SetDesignRects(rects);
}

void frmTimeClock::ConnectLooks()
{
    std::vector<QWidget*> controls(cmdTimeClock.begin(), cmdTimeClock.end());
    controls.insert(controls.end(), cmdEmpAdmin.begin(), cmdEmpAdmin.end());
    controls.insert(controls.end(), cmdPw.begin(), cmdPw.end());
    controls.insert(controls.end(), cmdOvtMethod.begin(), cmdOvtMethod.end());
    controls.insert(controls.end(), optOvtMethod.begin(), optOvtMethod.end());
    controls.insert(controls.end(), cmdRpts.begin(), cmdRpts.end());
    controls.insert(controls.end(), cmdYtdRpt.begin(), cmdYtdRpt.end());
    controls.push_back(cbxDeleteWhenDone);
    for (QWidget* control : controls) {
        widgets::OnHover(control, [this, control] { CmdBtnEnter(*this, control); },
                         [this, control] { CmdBtnExit(*this, control); });
    }
}

void frmTimeClock::FillDefaultPanes()
{
    SSSplitter1->SetPaneControl(0, grdEmployees);
    SSSplitter1->SetPaneControl(1, cmdTimeClock[0]);
    SSSplitter1->SetPaneControl(2, cmdTimeClock[1]);
    SSSplitter1->SetPaneControl(3, cmdTimeClock[2]);
    SSSplitter1->SetPaneControl(4, grdTimeCard);
    SSSplitter1->SetPaneControl(5, StatusBar1);
}

std::array<QAction*, 7> frmTimeClock::MaintenanceGroup() const
{
    return {mnuPrintToScreen, mnuResetDb, mnuFileDbSchema, mnuFileDbProps, mnuFileQueryDb, mnuFileTestFunction, mnuFileShowPws};
}

void frmTimeClock::Form_Load()
{
    trap::Guard guard(kModule, QStringLiteral("Form_Load"));

    cmdTimeClock[1]->setIcon(ClockBitmap(ClosedLockBitmap));
    cmdTimeClock[2]->setIcon(ClockBitmap(PrinterBitmap));
    WatchDatabaseReopened();

    const QString soundOn =
        GetCurrentUserSetting(Program::Product(), QStringLiteral("frmTimeClock"), QStringLiteral("SoundOn"), QStringLiteral("True"));
    FormActivatedOnce = false;
    Colors = ColorTable::Standard();
    SessionColors = StandardSessionColors(Colors);
    mnuSoundOn->setChecked(soundOn == QLatin1String("True"));

    const bool maintenance = IsMaintenanceHost(p_.LocalComputerName, MaintenanceHostPrefixes());
    for (QAction* entry : MaintenanceGroup())
        entry->setVisible(maintenance);
    mnuFileInstallFolder->setVisible(true);

    ReadOvertimeMethod();

    SuppressHover = true;
    Adodc1.SetConnection(p_.VmAdoCn.get());
    SetupEmployeeGrid();
    SetupTimeCardGrid();
    TimeCardLock();
    UpdateUtilityPanel(p_);
    SuppressHover = false;
    FinishExportsLeftPending();
}

void frmTimeClock::ReadOvertimeMethod()
{
    trap::Guard guard(kModule, QStringLiteral("ReadOvertimeMethod"));
    ado::Recordset rs;
    InitRecordSetCS(rs);
    const QString sql = QStringLiteral("Select otCalcMethod from DbVersion");
    if (!trap::Attempt([&] { return rs.Open(sql, *p_.VmAdoCn); }, [&] { return rs.LastError(); }))
        return;
    if (!IsRsEmpty(rs)) {
        const QVariant method = rs.Field(QStringLiteral("OtCalcMethod"));
        p_.OvertimeMethod = method.isNull() ? 0 : method.toInt();
    } else {
        p_.OvertimeMethod = 0;
    }
    rs.Close();
}

LoginHooks frmTimeClock::Hooks()
{
    LoginHooks hooks;
    hooks.SoundMenuTicked = [this] { return mnuSoundOn && mnuSoundOn->isChecked(); };
    hooks.OpenOver = [this] {
        const QWidget* card = SSSplitter1->PaneControl(4);
        if (!isVisible() || !card || !card->isVisible())
            return QRect();
        return QRect(card->mapToGlobal(QPoint(0, 0)), card->size());
    };
    hooks.AdminPasswordAccepted = [this](const QString& password) {
        PwPanel->SetText(0, password);
        PwPanel->SetText(1, password);
    };
    return hooks;
}

void frmTimeClock::Form_Activate()
{
    if (FormActivatedOnce)
        return;
    trap::Guard guard(kModule, QStringLiteral("Form_Activate"));
    RestorePlacement();
    for (QPushButton* b : cmdTimeClock)
        b->setEnabled(false);
    FillDefaultPanes();
    FitListPane();
    RestoreControlColors();
    FormActivatedOnce = true;
    // The panes take the window's size once its layout has run; the list's width is fitted then,
    // and held from there on.
    QMetaObject::invokeMethod(this, [this] { FitListPane(); }, Qt::QueuedConnection);
}

void frmTimeClock::RestorePlacement()
{
    // Top and Left place the frame, title bar included; Height and Width are the window's inside.
    const WindowPlacement w = ReadWindowPlacement();
    QRect r(widgets::ToPixels(w.Left, this), widgets::ToPixels(w.Top, this), widgets::ToPixels(w.Width, this),
            widgets::ToPixels(w.Height, this));
    QList<QRect> screens;
    for (const QScreen* s : QGuiApplication::screens())
        screens << s->availableGeometry();
    if (!screens.isEmpty() && !IsReachable(r, screens)) {
        const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
        r.moveTo(primary.topLeft()
                 + QPoint(widgets::ToPixels(WindowPlacement::DefaultLeft, this), widgets::ToPixels(WindowPlacement::DefaultTop, this)));
    }
    // The whole frame on the screen it opens on, made smaller where the stored size is larger.
    const QMargins m = widgets::FrameMargins(*this);
    QRect frame(r.topLeft(), r.size().grownBy(m));
    const QScreen* on = QGuiApplication::screenAt(frame.topLeft() + QPoint(20, 10));
    if (!on)
        on = QGuiApplication::primaryScreen();
    if (on)
        frame = widgets::KeepWithin(frame, on->availableGeometry());
    resize(frame.size().shrunkBy(m));
    widgets::PlaceFrameAt(*this, frame.topLeft());
    // The design's size cuts the card and the week line; a size the person chose stays.
    if (!w.WidthStored)
        WidenToShowCard();
}

void frmTimeClock::SavePlacement()
{
    // A minimized or maximized window does not tell where the person wants it next time.
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    WindowPlacement w;
    const QPoint corner = frameGeometry().topLeft();
    w.Top = qRound(widgets::ToTwips(corner.y(), this));
    w.Left = qRound(widgets::ToTwips(corner.x(), this));
    w.Height = qRound(widgets::ToTwips(height(), this));
    w.Width = qRound(widgets::ToTwips(width(), this));
    SaveWindowPlacement(w);
}

double frmTimeClock::WidthTwips() const
{
    return widgets::ToTwips(width(), this);
}

void frmTimeClock::SetWidthTwips(double twips)
{
    resize(widgets::ToPixels(twips, this), height());
    widgets::KeepOnScreen(*this);
}

void frmTimeClock::Form_QueryUnload()
{
    trap::Guard guard(kModule, QStringLiteral("Form_QueryUnload"));
    SetTcModeToTimeClock();
}

void frmTimeClock::Form_Unload()
{
    trap::Guard guard(kModule, QStringLiteral("Form_Unload"));
    SavePlacement();
}

void frmTimeClock::mnuFileExit_Click()
{
    trap::Guard guard(kModule, QStringLiteral("mnuFileExit_Click"));
    p_.CloseDatabase();
    if (EndProgram)
        EndProgram();
}

void frmTimeClock::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Shown is as good as activated: some platforms never activate a window they show.
    Form_Activate();
}

void frmTimeClock::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void frmTimeClock::closeEvent(QCloseEvent* event)
{
    // A report or a pay-period run lets the window's events through while it works, and File >
    // Exit waits for it; the close box must too, or the run would go on behind a closing window.
    if (Printing && Printing->ReportRunning) {
        dialogs::MsgBox(ReportPrintingNow + QStringLiteral("\r\nClose ") + Program::Product() + QStringLiteral(" when it has finished."),
                        dialogs::Exclamation, ReportPrintingTitle);
        event->ignore();
        return;
    }
    if (!SaveCardEdits() || !LeaveEmployeeAdminOnClose()) {
        event->ignore();
        return;
    }
    Form_QueryUnload();
    Form_Unload();
    event->accept();
    // The program lives as long as its main window: the report page and any other window it
    // left open go with it, minimised or not.
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other != this && other->isVisible())
            other->close();
    }
    if (EndProgram)
        EndProgram();
}

void frmTimeClock::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelpFile();
        event->accept();
        return;
    }
    // Esc on an unlocked card takes the road back wherever the focus stands in the clock view (the
    // lock button just pressed, the list): the card's own key handler leads out, as from a cell.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier
        && ScreenMode == QLatin1String("TimeClock") && !TimeCardLocked && grdTimeCardEvents) {
        int KeyAscii = KeyEscape;
        grdTimeCardEvents->grdTimeCard_KeyPress(KeyAscii);
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void InstallTimeClockWindow(Program& p)
{
    p.MakeMainWindow = [](Program& program) -> std::unique_ptr<QWidget> {
        auto window = std::make_unique<frmTimeClock>(program);
        window->Form_Load();
        // A trace log that cannot be written is said once, where the person looks.
        program.Kit.SetLogTrouble([shown = QPointer<frmTimeClock>(window.get())](const QString& why) {
            if (shown)
                shown->SetStatusMsg(why);
        });
        return window;
    };
}
