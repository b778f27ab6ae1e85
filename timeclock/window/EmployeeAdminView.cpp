#include "timeclock/window/frmTimeClock.h"

// The employee records view (the employee table in grdTimeCard beside the editor panel) and the
// administrator password panel.

#include "platform/ado/Connection.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/trap/AdoFailure.h"
#include "platform/trap/Trap.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/PaneHost.h"
#include "platform/widgets/ScreenFit.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/Twips.h"
#include "timeclock/clock/CardEditing.h"
#include "timeclock/startup/DbHelpers.h"
#include "timeclock/employees/EmployeeAdmin.h"
#include "timeclock/clock/EmployeeList.h"
#include "timeclock/startup/Program.h"
#include "timeclock/window/LeaveCalendar.h"
#include "timeclock/window/PwPanel.h"
#include "timeclock/window/TimeCardEvents.h"
#include "timeclock/window/TimeCardPainter.h"
#include "timeclock/window/panEmpAdmin.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>

#include <memory>

namespace {

const QString kModule = QStringLiteral("frmTimeClock");

// Draws the Wage column of the employee table as "$0.00" and its dates as "3/7/1980", whichever
// form a row holds, and leaves every other cell to the card's painter; it only draws.
class EmployeeTablePainter : public QStyledItemDelegate {
public:
    EmployeeTablePainter(QAbstractItemDelegate* inner, QObject* parent)
        : QStyledItemDelegate(parent)
        , inner_(inner)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (IsMoneyOrDate(index) || !inner_)
            QStyledItemDelegate::paint(painter, option, index);
        else
            inner_->paint(painter, option, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return IsMoneyOrDate(index) || !inner_ ? QStyledItemDelegate::sizeHint(option, index) : inner_->sizeHint(option, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (IsMoneyOrDate(index))
            option->text = EmployeeCellText(ColumnOf(index), index.data(Qt::EditRole));
    }

private:
    static QString ColumnOf(const QModelIndex& index)
    {
        return index.model() ? index.model()->headerData(index.column(), Qt::Horizontal).toString() : QString();
    }
    static bool IsMoneyOrDate(const QModelIndex& index) { return EmployeeCellKindOf(ColumnOf(index)) != EmployeeCellKind::Text; }

    QPointer<QAbstractItemDelegate> inner_;
};

// What the grid's hooks share while the administrator is held on an employee whose boxes were refused.
struct EmpAdminMoves {
    // The editor refused to store its boxes as the current cell left the employee.
    bool Refused = false;
    // The current cell is being put back on that employee: nothing is stored or shown meanwhile.
    bool Returning = false;
};

int RowOfEmployee(const ado::DataControl& dc, const QString& EmployeeId)
{
    for (int row = 0; row < dc.rowCount(); ++row) {
        const QVariant id = dc.Value(row, QStringLiteral("EmployeeId"));
        if (!id.isNull() && id.toString() == EmployeeId)
            return row;
    }
    return -1;
}

// Puts the current cell on the employee the editor holds, storing and showing nothing on the way.
void ReturnToShownEmployee(frmTimeClock& w, EmpAdminMoves& moves)
{
    QTableView* view = w.grdTimeCard->View();
    const int row = RowOfEmployee(w.Adodc1, w.panEmpAdmin->AdminEmployeeId);
    if (row < 0 || view->model() != &w.Adodc1)
        return;
    int column = view->currentIndex().isValid() ? view->currentIndex().column() : 0;
    while (column < w.Adodc1.columnCount() - 1 && view->isColumnHidden(column))
        ++column;
    moves.Returning = true;
    view->setCurrentIndex(w.Adodc1.index(row, column));
    moves.Returning = false;
}

// Puts the current cell on the first shown column of the table's empty new-row line.
void GoToNewRowLine(frmTimeClock& w)
{
    QTableView* view = w.grdTimeCard->View();
    const int last = w.Adodc1.rowCount() - 1;
    if (last < 0 || w.Adodc1.Key(last).isValid() || view->model() != &w.Adodc1)
        return;
    int column = 0;
    while (column < w.Adodc1.columnCount() - 1 && view->isColumnHidden(column))
        ++column;
    view->setCurrentIndex(w.Adodc1.index(last, column));
}

// True when the editor may show the row the current cell moved to; after a refusal the current
// cell goes back to the employee whose boxes were refused, so what was typed stays.
bool MayShowRow(frmTimeClock& w, EmpAdminMoves& moves)
{
    if (moves.Returning)
        return false;
    if (!moves.Refused)
        return true;
    moves.Refused = false;
    ReturnToShownEmployee(w, moves);
    return false;
}

// The card's event handlers take up a new painter or selection of the grid at the grid's next
// event; one is sent, so the view's own moves of the current cell reach them at once.
void WakeGridHandlers(frmTimeClock& w)
{
    QEvent wake(QEvent::None);
    QCoreApplication::sendEvent(w.grdTimeCard->View(), &wake);
}

void ShowEmployeeRow(frmTimeClock& w, int row)
{
    w.SetStatusMsg(w.panEmpAdmin->DisplayEmpInfo(w.Adodc1, row, w.Prog().Now()));
}

// A cell still open in the table is accepted, as leaving it would.
void AcceptOpenCell(frmTimeClock& w)
{
    QTableView* view = w.grdTimeCard->View();
    QWidget* editor = view->indexWidget(view->currentIndex());
    if (!editor)
        return;
    QMetaObject::invokeMethod(view, "commitData", Q_ARG(QWidget*, editor));
    QMetaObject::invokeMethod(view, "closeEditor", Q_ARG(QWidget*, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

// Stores what the view holds that is not stored yet: the open cell, the editor's boxes and the
// table's changed rows. False keeps the administrator in the view, nothing lost.
bool StoreEmployeeView(frmTimeClock& w)
{
    AcceptOpenCell(w);
    if (!w.panEmpAdmin->UpdateEmpInfo())
        return false;
    return w.Adodc1.Submit();
}

} // namespace

void frmTimeClock::ConnectEmployeeAdmin()
{
    ConnectMenuEntry(mnuAdminEmployee, this, [this] { mnuAdminEmployee_Click(); });
    ConnectMenuEntry(mnuAdminPassword, this, [this] { mnuAdminPassword_Click(); });

    panEmpAdmin->ButtonClick = [this](QAbstractButton* b) { CmdBtnClick(*this, b); };
    // The panel has stored its boxes; the table's rows go too before the view is left.
    panEmpAdmin->Closed = [this] {
        AcceptOpenCell(*this);
        if (Adodc1.Submit()) {
            LeaveCalendar->HideWithPanel();
            SetTcModeToTimeClock();
        }
    };
    LeaveCalendar = new ::LeaveCalendar(*this);
    panEmpAdmin->CalendarButton = [this](int Index) { LeaveCalendar->cmdEmpAdmin_Click(Index); };
    PwPanel->ButtonExit = [this](QAbstractButton* b) { CmdBtnExit(*this, b); };
    PwPanel->Closed = [this] { SetTcModeToTimeClock(); };

    grdTimeCard->View()->setItemDelegate(new EmployeeTablePainter(CardPainter, this));
    WakeGridHandlers(*this);

    auto moves = std::make_shared<EmpAdminMoves>();
    EmployeeAdminHooks& hooks = grdTimeCardEvents->Editor().AdminHooks();
    hooks.UpdateEmpInfo = [this, moves] {
        if (!moves->Returning && !UpdateEmpInfo())
            moves->Refused = true;
    };
    hooks.DisplayEmpInfo = [this, moves](int row) {
        if (MayShowRow(*this, *moves))
            ShowEmployeeRow(*this, row);
    };
    hooks.ClearEmpInfo = [this, moves] {
        if (!MayShowRow(*this, *moves))
            return;
        panEmpAdmin->ShowAddNewRow();
        // The years of service shown were those of the row left.
        SetStatusMsg(QString());
    };
    // The save that called this may be one step of a move of the current cell; the table is
    // rebuilt once that move is over, so no step of it meets a table read anew. A move that
    // stayed on the saved row or went to a new one (Down, Enter) goes on to the empty new-row
    // line; a move to another employee goes back to that employee.
    hooks.AfterEmployeeInsert = [this, moves](int inserted) {
        QMetaObject::invokeMethod(
            this,
            [this, moves, inserted] {
                if (ScreenMode != QLatin1String("AdminEmployees"))
                    return;
                const int current = grdTimeCard->View()->currentIndex().row();
                const bool toNewRow = current == inserted || (current >= 0 && !Adodc1.Key(current).isValid());
                Adodc1.Submit();
                SetupEmployeeAdminGrid();
                if (toNewRow)
                    GoToNewRowLine(*this);
                else
                    ReturnToShownEmployee(*this, *moves);
            },
            Qt::QueuedConnection);
    };
    hooks.StoreBeforeLeaving = [this] { return StoreEmployeeView(*this); };
    hooks.BeforeEmployeeDelete = [this](int row) {
        trap::Guard guard(kModule, QStringLiteral("grdTimeCard_BeforeDelete"), {row});
        if (dialogs::MsgBox(EmployeeDeleteText(), dialogs::YesNoCancel | dialogs::DefaultButton1, EmployeeDeleteTitle)
            != dialogs::Yes)
            return false;
        // The row being deleted names the employee, whichever employee the editor shows.
        QVariant id = Adodc1.Value(row, QStringLiteral("EmployeeId"));
        if (id.isNull())
            id = Adodc1.Key(row);
        const QString readName = NameAsRead(Adodc1, row);
        ado::Error error;
        if (!trap::Attempt([&] { return DeleteEmployeeWithSessions(*p_.VmAdoCn, id.toLongLong(), &error, readName); },
                           [&] { return error; }))
            return false;
        if (panEmpAdmin->AdminEmployeeId == id.toString())
            panEmpAdmin->AdminEmployeeId.clear();
        return true;
    };
}

namespace {

// The kept name columns of the employee table side by side in its view: a window too narrow for
// them grows to the right, so the clock buttons stay where they were; a window with no room left on
// its right is moved left as far as its screen asks, else the last names would stay out of view,
// hidden with the column the edge cuts, beside a blank table.
void ShowNameColumnsWhole(frmTimeClock& w)
{
    QCoreApplication::processEvents();
    const QTableView* view = w.grdTimeCard->View();
    int names = 0;
    for (const char* name : {"FirstName", "MI", "LastName"}) {
        const int c = w.Adodc1.ColumnIndex(QString::fromLatin1(name));
        if (c >= 0 && !view->isColumnHidden(c))
            names += view->columnWidth(c);
    }
    const int grow = names - view->viewport()->width();
    if (grow <= 0)
        return;
    w.resize(w.width() + grow, w.height());
    widgets::KeepOnScreen(w);
}

} // namespace

void frmTimeClock::mnuAdminEmployee_Click()
{
    trap::Guard guard(kModule, QStringLiteral("mnuAdminEmployee_Click"));
    if (!Allowed(p_, QStringLiteral("Admin"), Hooks()))
        return;
    ScreenMode = QStringLiteral("AdminEmployees");
    if (width() < widgets::ToPixels(EmployeeViewWidth, this))
        SetWidthTwips(EmployeeViewWidth);
    DisableTimeCard();
    grdEmployees->setVisible(false);
    SetupEmployeeAdminGrid();
    panEmpAdmin->PrepareForOpen();
    SSSplitter1->SetPaneControl(0, panEmpAdmin);
    panEmpAdmin->setVisible(true);
    const SessionColorPair& vacation = SessionColors[1];
    const SessionColorPair& pale = SessionColors[3];
    panEmpAdmin->SetLegendColors(vacation.Back, vacation.Fore, pale.Back, pale.Fore);
    SetMainMenusEnabled(false);
    ShowNameColumnsWhole(*this);
}

void frmTimeClock::SetupEmployeeAdminGrid()
{
    trap::Guard guard(kModule, QStringLiteral("SetupEmployeeAdminGrid"));
    ScreenMode = QStringLiteral("AdminEmployees");
    for (QPushButton* b : cmdTimeClock)
        b->setEnabled(false);
    grdTimeCard->SetCaption(QStringLiteral("Employees"));
    Adodc1.SetRecordSource(EmployeeAdminSource);
    InitDcClientSide(Adodc1, *p_.VmAdoCn);
    trap::Attempt([&] { return Adodc1.Refresh(); }, [&] { return Adodc1.LastError(); });
    // The table always ends in an empty line a new employee is typed into.
    if (Adodc1.IsUpdatable())
        Adodc1.insertRows(Adodc1.rowCount(), 1);
    grdTimeCard->SetDataSource(&Adodc1);
    // Scrolled sideways to a phone number or a wage, the administrator still sees whose row it is.
    grdTimeCard->SetFrozenHeadings({QStringLiteral("FirstName"), QStringLiteral("MI"), QStringLiteral("LastName")});
    WakeGridHandlers(*this);
    InitTdbGrid(*grdTimeCard, true);
    const int key = Adodc1.ColumnIndex(QStringLiteral("EmployeeId"));
    for (int c = 0; c < Adodc1.columnCount(); ++c)
        grdTimeCard->SetColumnHidden(c, c == key);
    grdTimeCard->SetOddRowBackColor(Colors.ColorPaleYellow);
    grdTimeCard->SetEvenRowBackColor(Colors.ColorWhite);
    grdTimeCard->setVisible(true);
    // The employees' texts have no known widest form: every row is measured.
    grdTimeCard->SetWidestTexts({});
    grdTimeCard->FitColumns();
}

void frmTimeClock::DisplayEmpInfo()
{
    if (ScreenMode != QLatin1String("AdminEmployees"))
        return;
    const int row = grdTimeCard->View()->currentIndex().row();
    if (row >= 0 && Adodc1.Key(row).isValid())
        ShowEmployeeRow(*this, row);
}

bool frmTimeClock::UpdateEmpInfo()
{
    return panEmpAdmin->UpdateEmpInfo();
}

bool frmTimeClock::LeaveEmployeeAdminOnClose()
{
    return ScreenMode != QLatin1String("AdminEmployees") || StoreEmployeeView(*this);
}

void frmTimeClock::mnuAdminPassword_Click()
{
    trap::Guard guard(kModule, QStringLiteral("mnuAdminPassword_Click"));
    if (!Allowed(p_, QStringLiteral("Admin"), Hooks()))
        return;
    DisableTimeCard();
    grdEmployees->setVisible(false);
    SSSplitter1->SetPaneControl(0, PwPanel);
    PwPanel->LoadHint();
    PwPanel->setVisible(true);
    mnuAdmin->menuAction()->setEnabled(false);
}
