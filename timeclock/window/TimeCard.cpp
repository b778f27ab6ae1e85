#include "timeclock/window/frmTimeClock.h"

// The time clock view: the employee and punched-in lists, the selected employee's card and week
// line, and the card's lock.

#include "platform/trap/AdoFailure.h"
#include "platform/trap/Trap.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/PaneHost.h"
#include "platform/widgets/ScreenFit.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/Twips.h"
#include "timeclock/window/Bitmaps.h"
#include "timeclock/startup/DbHelpers.h"
#include "timeclock/clock/EmployeeSelection.h"
#include "timeclock/clock/ListNames.h"
#include "timeclock/startup/Program.h"
#include "timeclock/clock/StatusLine.h"
#include "timeclock/clock/TimeCardCells.h"
#include "timeclock/payroll/ClosedPeriods.h"
#include "timeclock/window/ListMark.h"
#include "timeclock/window/TimeCardEvents.h"
#include "timeclock/window/PwPanel.h"
#include "timeclock/window/RptPanel.h"
#include "timeclock/window/YtdRptPan.h"
#include "timeclock/window/panEmpAdmin.h"

#include <QAction>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStringList>
#include <QTableView>

#include <algorithm>

namespace {

const QString kModule = QStringLiteral("frmTimeClock");

void FillListRs(widgets::StringTable& ListRs, const std::optional<ListRows>& rows)
{
    QList<QStringList> cells;
    if (rows) {
        cells.reserve(static_cast<qsizetype>(rows->size()));
        for (const auto& row : *rows)
            cells.append(QStringList(row.begin(), row.end()));
    }
    ListRs.Assign(cells, 4);
    ListRs.SetColumnTitle(ListColEmployeeId, QStringLiteral("EmployeeId"));
    ListRs.SetColumnTitle(ListColName, QStringLiteral("Employees"));
    ListRs.SetColumnTitle(ListColPassword, QStringLiteral("Password"));
}

// The least size the list's rows step down to where its share of the window is too narrow for
// its names at the grid font chosen.
constexpr double kLeastListPoints = 8;

// What both employee lists look like: read-only, only the button column shown, no cell tips,
// rows as high as the "RowHeight" setting says. A list that takes the place of another opens at its
// top: a short list shown at the place the long one was scrolled to hides its first names above the
// edge. A list filled again in place keeps its place.
void ShowListRows(frmTimeClock& w, const QColor& fore, bool sameList)
{
    if (!sameList)
        w.grdEmployees->View()->scrollToTop();
    widgets::DataGrid& grid = *w.grdEmployees;
    w.InitTdbGrid(grid, false);
    for (int c = 0; c < w.ListRs.ColumnCount(); ++c)
        grid.SetColumnHidden(c, c != ListColName);
    grid.SetButtonColumn(ListColName, true);
    widgets::GridSwitches s = grid.Switches();
    s.CellTips = 0;
    // One name is chosen at a time; a click adding to the earlier ones would show two as chosen.
    s.MultiSelect = 0;
    // Tab has no cell of the list to move to, as nothing but a press moves its frame: it leaves.
    s.TabAction = 0;
    grid.SetSwitches(s);
    grid.SetForeColor(fore);
    w.SetEmployeeBtnSize();
    // Where the list's share of the window cannot show every first name and initial whole, with
    // some of the last name, in the grid font chosen, its rows step down a point at a time until
    // it can, as the card's do.
    QStringList least;
    const int rows = w.ListRs.RowCount();
    least.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        least << LeastListName(w.ListRs.Value(row, ListColName), row > 0 ? w.ListRs.Value(row - 1, ListColName) : QString(),
                               row + 1 < rows ? w.ListRs.Value(row + 1, ListColName) : QString());
    }
    grid.SetLeastButtonTexts(ListColName, least);
    grid.SetLeastRowFontSize(kLeastListPoints);
    grid.FitColumns();
    w.FitListPane();
    w.MarkChosenRow();
}

// The columns of a selected employee's card; the empty card shows all but SessionType.
const QStringList kCardColumns = {QStringLiteral("TimeIn"), QStringLiteral("TimeOut"), QStringLiteral("Hours"),
                                  QStringLiteral("SessionType")};

void ShowColumns(widgets::DataGrid& grid, const ado::DataControl& dc, const QStringList& shown)
{
    for (int c = 0; c < dc.columnCount(); ++c)
        grid.SetColumnHidden(c, true);
    for (const QString& name : shown) {
        const int c = dc.ColumnIndex(name);
        if (c >= 0)
            grid.SetColumnHidden(c, false);
    }
}

// The widest text a card shows in each of its columns, in the grid's body font.
QHash<QString, QString> WidestCardTexts(const QFontMetrics& body)
{
    const auto widest = [&body](const QStringList& texts) {
        return *std::max_element(texts.cbegin(), texts.cend(),
                                 [&body](const QString& a, const QString& b) { return body.horizontalAdvance(a) < body.horizontalAdvance(b); });
    };
    const QString kind = widest({QStringLiteral("HoursWorked"), QStringLiteral("Lunch/Break"), QStringLiteral("VacationHrs"),
                                 QStringLiteral("SickHours"), QStringLiteral("HolidayHours")});
    // Before noon or after: which reads wider depends on the face ("AM" in some, "PM" in others).
    const auto timeAt = [](const QTime& at) { return CardCellText(QStringLiteral("TimeIn"), QDateTime(QDate(2026, 12, 28), at)); };
    const QString time = widest({timeAt(QTime(0, 58, 58)), timeAt(QTime(12, 58, 58))});
    return {{QStringLiteral("TimeIn"), time},
            {QStringLiteral("TimeOut"), time},
            {QStringLiteral("Hours"), CardCellText(QStringLiteral("Hours"), -88.88)},
            {QStringLiteral("SessionType"), kind}};
}

// The least size the card's rows step down to where the screen is too narrow for its columns
// at the grid font chosen.
constexpr double kLeastCardPoints = 8;

// Fits the card's columns to its widest texts and the rows in view, once the card is filled.
void FitCard(widgets::DataGrid& grid)
{
    grid.SetWidestTexts(WidestCardTexts(QFontMetrics(grid.EvenRowFont())));
    grid.SetLeastRowFontSize(kLeastCardPoints);
    grid.FitColumns();
}

} // namespace

namespace {

// The list's width in the design, the least it takes while the window has room for it.
constexpr int kListDesignWidth = 2820;

// The least width of the list: the design's, and every panel shown in its place whole beside the
// clock buttons, so opening a panel moves no button.
int ListLeastWidth(const frmTimeClock& w)
{
    int least = widgets::ToPixels(kListDesignWidth, &w);
    const std::array<const QWidget*, 5> panels = {w.panEmpAdmin, w.pnlOvtMethod, w.RptPanel, w.YtdRptPan, w.PwPanel};
    for (const QWidget* panel : panels) {
        if (panel)
            least = std::max(least, panel->minimumSizeHint().width());
    }
    return least;
}

} // namespace

void frmTimeClock::FitListPane()
{
    if (SSSplitter1->LeftWidthChosen() || SSSplitter1->PaneControl(0) != grdEmployees)
        return;
    const int room = SSSplitter1->ColumnsWidth();
    if (room <= 0)
        return;
    if (heldListWidth_ > 0) {
        SSSplitter1->SetLeftWidth(std::min(heldListWidth_, std::max(1, room / 2)));
        return;
    }
    grdEmployees->FitIfWaiting();
    const int card = grdTimeCard->WidthToShow(WidestCardTexts(QFontMetrics(grdTimeCard->EvenRowFont())));
    const int design = std::min(ListLeastWidth(*this), room / 4);
    const int share = std::clamp(room - card, design, std::max(design, room / 2));
    const int width = std::min(std::max(grdEmployees->FittedWidth(), design), share);
    SSSplitter1->SetLeftWidth(width);
    // Fits run while the window opens take the sizes as they settle; the first one after it has
    // opened, with the pane laid out, is the width the list keeps.
    if (FormActivatedOnce && isVisible() && !listRefitting_)
        heldListWidth_ = width;
}

void frmTimeClock::RefitListPane()
{
    heldListWidth_ = 0;
    listRefitting_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            listRefitting_ = false;
            FitListPane();
        },
        Qt::QueuedConnection);
}

void frmTimeClock::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The panes take the new width once the window's layout has run; the list's share follows.
    if (listFitPosted_)
        return;
    listFitPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            listFitPosted_ = false;
            FitListPane();
        },
        Qt::QueuedConnection);
}

void frmTimeClock::WidenToShowCard()
{
    trap::Guard guard(kModule, QStringLiteral("WidenToShowCard"), {}, trap::OnError::Silent);
    const QHash<QString, QString> widest = WidestCardTexts(QFontMetrics(grdTimeCard->EvenRowFont()));
    // The list's widest name as well, up to half of the screen.
    grdEmployees->FitIfWaiting();
    const int listWant = std::min(std::max(grdEmployees->FittedWidth(), ListLeastWidth(*this)),
                                  widgets::AvailableArea(*this).width() / 2);
    // A list whose width is held keeps it: what the window gains goes to the card.
    const bool listGrows = SSSplitter1->PaneControl(0) == grdEmployees && heldListWidth_ == 0 && !SSSplitter1->LeftWidthChosen();
    const int listGrow = listGrows ? std::max(0, listWant - SSSplitter1->LeftWidth()) : 0;
    const int cardGrow = grdTimeCard->WidthToShow(widest) - grdTimeCard->width() + listGrow;

    // A week line of hours in the hundreds, under the overtime method in force.
    HoursResult week;
    for (QString* figure : {&week.HrsThisWk, &week.RgHrs, &week.OtHrs, &week.DblOtHrs, &week.VacHrs, &week.SickHrs, &week.HolidayHrs})
        *figure = QStringLiteral("188.88");
    int statusGrow = 0;
    if (QLabel* msg = StatusBar1->Panel(QStringLiteral("Msg"))) {
        QLabel probe;
        probe.setFont(msg->font());
        probe.setFrameStyle(msg->frameStyle());
        probe.setMargin(msg->margin());
        probe.setIndent(msg->indent());
        probe.setContentsMargins(msg->contentsMargins());
        probe.setText(StatusLineFor(p_.OvertimeMethod, week).Text);
        statusGrow = probe.sizeHint().width() - msg->width();
    }
    const int grow = std::max(cardGrow, statusGrow);
    if (grow <= 0)
        return;
    resize(width() + grow, height());
    widgets::KeepOnScreen(*this);
    FitListPane();
}

QString frmTimeClock::EmptyTimeCardQuery()
{
    return EmptyCardRecordSource;
}

std::optional<qint64> frmTimeClock::SelectedEmployeeId() const
{
    return SelectedEmployee ? EmployeeIdOf((*SelectedEmployee)[ListColEmployeeId]) : std::nullopt;
}

bool frmTimeClock::SaveCardEdits()
{
    return !grdTimeCardEvents || grdTimeCardEvents->SaveAcceptedEdits();
}

void frmTimeClock::SetupEmployeeGrid()
{
    trap::Guard guard(kModule, QStringLiteral("SetupEmployeeGrid"));
    mnuAdminWhosPunchedIn->setChecked(false);
    const bool sameList = grdEmployees->Caption() == AllEmployeesCaption;
    grdEmployees->SetCaption(AllEmployeesCaption);

    FillListRs(ListRs, EmployeeListRows(*p_.VmAdoCn));
    grdEmployees->SetDataSource(&ListRs);
    grdEmployees->SetColumnHeadersVisible(false);
    ShowListRows(*this, Qt::black, sameList);
    grdEmployees->View()->viewport()->update();
    StatusBar1->setFont(GridBodyFont);
}

void frmTimeClock::SetupPunchedInGrid()
{
    // A failed read leaves the list empty under its caption; the menu entry leads back.
    trap::Guard guard(kModule, QStringLiteral("SetupPunchedInGrid"), {}, trap::OnError::Silent);
    mnuAdminWhosPunchedIn->setChecked(true);
    const bool sameList = grdEmployees->Caption() == PunchedInCaption;
    FillListRs(ListRs, PunchedInListRows(*p_.VmAdoCn));
    grdEmployees->SetDataSource(&ListRs);
    grdEmployees->SetCaption(PunchedInCaption);
    ShowListRows(*this, QColor(0, 0, 255), sameList);
}

void frmTimeClock::ReadShownListAgain()
{
    if (mnuAdminWhosPunchedIn->isChecked())
        SetupPunchedInGrid();
    else
        SetupEmployeeGrid();
}

void frmTimeClock::ReOpenClosedPP()
{
    trap::Guard guard(kModule, QStringLiteral("ReOpenClosedPP"));
    ScreenMode = QStringLiteral("OldPP");
    FillListRs(ListRs, ClosedPayPeriodRows(*p_.VmAdoCn));
    ListRs.SetColumnTitle(ListColName, QStringLiteral("Ending Dates"));
    grdEmployees->SetDataSource(&ListRs);
    grdEmployees->SetCaption(QStringLiteral("Pay Period "));
    ShowListRows(*this, Qt::black, false);
    grdEmployees->setVisible(true);
}

void frmTimeClock::mnuAdminWhosPunchedIn_Click()
{
    trap::Guard guard(kModule, QStringLiteral("mnuAdminWhosPunchedIn_Click"));
    // Each list ticks or clears the entry itself.
    if (!mnuAdminWhosPunchedIn->isChecked()) {
        // The same end as the list's own toggle row: a list refilled under a card would leave
        // the card's employee to be punched from a list that may not even hold them.
        SetupPunchedInGrid();
        DisableTimeCard();
        return;
    }
    ShowAllEmployeesAndEmptyCard();
}

void frmTimeClock::ShowAllEmployeesAndEmptyCard()
{
    SetupEmployeeGrid();
    SetupTimeCardGrid();
    // The empty card replaces an employee's card: neither its name nor its week line may stay
    // above it, nor the clock buttons work for that employee.
    ForgetSelection();
}

void frmTimeClock::SetupTimeCardGrid()
{
    // A step that fails is passed over: the view must end in the time clock mode whatever happens.
    trap::Guard guard(kModule, QStringLiteral("SetupTimeCardGrid"), {}, trap::OnError::Silent);
    Adodc1.SetRecordSource(EmptyTimeCardQuery());
    InitDcClientSide(Adodc1, *p_.VmAdoCn);
    Adodc1.Refresh();
    grdTimeCard->SetDataSource(&Adodc1);
    grdTimeCard->setVisible(true);
    grdTimeCard->SetEvenRowBackColor(Colors.ColorWhite);
    grdTimeCard->SetOddRowBackColor(Colors.ColorPaleYellow);
    ShowColumns(*grdTimeCard, Adodc1, {QStringLiteral("TimeIn"), QStringLiteral("TimeOut"), QStringLiteral("Hours")});
    InitTdbGrid(*grdTimeCard, false);
    widgets::GridSwitches s = grdTimeCard->Switches();
    s.CellTips = 0;
    grdTimeCard->SetSwitches(s);
    FitCard(*grdTimeCard);
    ScreenMode = QStringLiteral("TimeClock");
    // The empty card shows nobody's balances; choosing an employee enables the entry again.
    mnuReportsDspVacSckStatus->setEnabled(false);
}

void frmTimeClock::EmployeeSelected()
{
    // A step that fails is handled here: the card is cleared and the status line says what failed.
    trap::Guard guard(kModule, QStringLiteral("EmployeeSelected"), {}, trap::OnError::Silent);
    const auto id = SelectedEmployeeId();
    if (!id) {
        DisableTimeCard();
        return;
    }
    mnuReportsDspVacSckStatus->setEnabled(true);

    const SelectionData selection = LoadSelection(p_, Adodc1, *id, Hours);
    if (!selection.Ok) {
        // One employee's rows must never stand under another's name.
        DisableTimeCard();
        SetStatusMsg(selection.Failure);
        return;
    }
    Hours = selection.Hours;
    if (QLabel* msg = StatusBar1->Panel(QStringLiteral("Msg")); msg && selection.Line.ToolTip)
        msg->setToolTip(*selection.Line.ToolTip);
    SetStatusMsg(selection.Line.Text);

    grdTimeCard->SetCaption((*SelectedEmployee)[ListColName]);
    grdTimeCard->SetDataSource(&Adodc1);
    InitTdbGrid(*grdTimeCard, !TimeCardLocked);
    grdTimeCard->SetEvenRowBackColor(Colors.ColorPaleYellow);
    grdTimeCard->SetOddRowBackColor(Colors.ColorWhite);
    ShowColumns(*grdTimeCard, Adodc1, kCardColumns);
    FitCard(*grdTimeCard);
    grdTimeCard->View()->viewport()->update();
    EnableClockButtons();
    MarkChosenRow();
}

void frmTimeClock::MarkChosenRow()
{
    QTableView* view = grdEmployees->View();
    if (!view->model())
        return;
    int row = -1;
    // The closed pay periods' list names no employee, whatever its cells hold.
    const auto id = ScreenMode == QLatin1String("OldPP") ? std::nullopt : SelectedEmployeeId();
    for (int r = 0; id && r < ListRs.RowCount(); ++r) {
        const QString name = ListRs.Value(r, ListColName);
        if (name != AllEmployeesRow && name != WorkingEmployeesRow && EmployeeIdOf(ListRs.Value(r, ListColEmployeeId)) == id) {
            row = r;
            break;
        }
    }
    ListMark::Of(*view).Mark(row, ListColName);
}

void frmTimeClock::EnableClockButtons()
{
    const bool shown = SelectedEmployee.has_value();
    cmdTimeClock[0]->setEnabled(shown && TimeCardLocked);
    cmdTimeClock[1]->setEnabled(shown);
    cmdTimeClock[2]->setEnabled(shown);
}

void frmTimeClock::TimeCardLock()
{
    trap::Guard guard(kModule, QStringLiteral("TimeCardLock"), {}, trap::OnError::Silent);
    InitTdbGrid(*grdTimeCard, false);
    TimeCardLocked = true;
    grdTimeCard->View()->viewport()->update();
    cmdTimeClock[1]->setIcon(ClockBitmap(ClosedLockBitmap));
    // The punch button comes back with the lock, where the other clock buttons are live.
    if (cmdTimeClock[1]->isEnabled())
        cmdTimeClock[0]->setEnabled(SelectedEmployee.has_value());
}

void frmTimeClock::TimeCardUnLock()
{
    trap::Guard guard(kModule, QStringLiteral("TimeCardUnLock"));
    if (!Allowed(p_, QStringLiteral("Admin"), Hooks()))
        return;
    // The card holds the rows as they are now, not as they were when it was loaded.
    trap::Attempt([&] { return Adodc1.Refresh(); }, [&] { return Adodc1.LastError(); });
    InitTdbGrid(*grdTimeCard, true);
    ShowColumns(*grdTimeCard, Adodc1, kCardColumns);
    FitCard(*grdTimeCard);
    TimeCardLocked = false;
    grdTimeCard->View()->viewport()->update();
    cmdTimeClock[1]->setIcon(ClockBitmap(OpenLockBitmap));
    cmdTimeClock[0]->setEnabled(false);
    // The person who unlocked it corrects it next; Esc there takes the road back at once.
    grdTimeCard->View()->setFocus();
}

void frmTimeClock::DisableTimeCard()
{
    trap::Guard guard(kModule, QStringLiteral("DisableTimeCard"));
    grdTimeCard->ClearDisplay();
    ForgetSelection();
}

void frmTimeClock::ForgetSelection()
{
    grdTimeCard->SetCaption(QString());
    SetStatusMsg(QString());
    for (QPushButton* b : cmdTimeClock)
        b->setEnabled(false);
    mnuReportsDspVacSckStatus->setEnabled(false);
    SelectedEmployee.reset();
    MarkChosenRow();
}
