#include "timeclock/window/TimeCardEvents.h"

#include "platform/ado/Connection.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/StatusBar.h"
#include "timeclock/clock/CardEditing.h"
#include "timeclock/clock/EmployeeList.h"
#include "timeclock/employees/EmployeeAdmin.h"
#include "timeclock/employees/LeaveStatus.h"
#include "timeclock/startup/Program.h"
#include "timeclock/clock/TimeCardCells.h"
#include "timeclock/clock/TypedTime.h"
#include "timeclock/window/frmTimeClock.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <utility>
#include <vector>

// Opens, fills and accepts the card's cells through the editing rules, and hands every key typed
// into an open cell to the key handler before the cell sees it. Drawing is left to the delegate
// the grid was given for it.
class CardDelegate : public QStyledItemDelegate {
public:
    CardDelegate(TimeCardEvents& events, QObject* parent)
        : QStyledItemDelegate(parent)
        , events_(events)
    {
    }

    QAbstractItemDelegate* Painter() const { return painter_; }
    void SetPainter(QAbstractItemDelegate* painter) { painter_ = painter; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (painter_)
            painter_->paint(painter, option, index);
        else
            QStyledItemDelegate::paint(painter, option, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return painter_ ? painter_->sizeHint(option, index) : QStyledItemDelegate::sizeHint(option, index);
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        return painter_ ? painter_->helpEvent(event, view, option, index)
                        : QStyledItemDelegate::helpEvent(event, view, option, index);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QModelIndex cell = events_.SourceIndex(index);
        if (events_.Editor().BeforeColEdit(cell.row(), events_.ColumnName(cell.column())))
            return nullptr;
        if (!InTimeClock()) {
            // A money or date cell takes what its column holds, whatever the value stored in it
            // now (a whole number, an empty new row, an older row's text); money is kept to four
            // decimals, which a spin box would round to cents on every edit.
            const EmployeeCellKind kind = EmployeeCellKindOf(events_.ColumnName(cell.column()));
            if (kind == EmployeeCellKind::Text)
                return QStyledItemDelegate::createEditor(parent, option, index);
            auto* edit = new QLineEdit(parent);
            edit->setFrame(false);
            if (kind == EmployeeCellKind::Money)
                edit->setValidator(new QRegularExpressionValidator(
                    QRegularExpression(QStringLiteral(R"(-?\$?\d{0,9}(\.\d{0,4})?)")), edit));
            return edit;
        }
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        return edit;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* edit = qobject_cast<QLineEdit*>(editor);
        const QModelIndex cell = events_.SourceIndex(index);
        if (edit && !InTimeClock() && IsMoneyOrDate(cell)) {
            edit->setText(EmployeeCellEditText(events_.ColumnName(cell.column()), cell.data(Qt::EditRole)));
            edit->selectAll();
            return;
        }
        if (!edit || !InTimeClock()) {
            QStyledItemDelegate::setEditorData(editor, index);
            return;
        }
        edit->setText(CardCellText(events_.ColumnName(cell.column()), cell.data(Qt::EditRole)));
        edit->selectAll();
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* edit = qobject_cast<QLineEdit*>(editor);
        const QModelIndex cell = events_.SourceIndex(index);
        if (edit && !InTimeClock() && IsMoneyOrDate(cell)) {
            // Passing through the cell leaves an older row's value as it was stored.
            if (edit->isModified()) {
                const QString column = events_.ColumnName(cell.column());
                if (const auto value = EmployeeCellValue(column, edit->text()))
                    model->setData(index, *value);
                else
                    dialogs::MsgBox(EmployeeCellRefusalText(column, edit->text()), dialogs::Exclamation,
                                    EmployeeCellRefusedTitle);
            }
            events_.Editor().AfterColUpdate();
            return;
        }
        if (!edit || !InTimeClock()) {
            QStyledItemDelegate::setModelData(editor, model, index);
            events_.Editor().AfterColUpdate();
            return;
        }
        // Passing through a cell with Tab accepts nothing; only a typed change is completed and checked.
        if (!edit->isModified() || !cell.isValid())
            return;
        // A cell the focus left is closed whether or not its text was accepted; a refused text is
        // kept for the card's way out, which opens the cell with it again.
        if (events_.Editor().CommitCell(cell.row(), events_.ColumnName(cell.column()), edit->text()))
            events_.refused_ = {};
        else
            events_.refused_ = {QPersistentModelIndex(index), edit->text()};
    }

protected:
    bool eventFilter(QObject* editor, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (const auto typed = TimeCardEvents::KeyAsciiOf(*key)) {
                int KeyAscii = *typed;
                if (!events_.grdTimeCard_KeyPress(KeyAscii))
                    return true;
                if (KeyAscii != *typed) {
                    if (auto* edit = qobject_cast<QLineEdit*>(editor))
                        edit->insert(QString(QChar(KeyAscii)));
                    return true;
                }
                // Tab and Enter leave the cell: a refused time is said at once and the cell stays
                // open with it, as with every other way out.
                if ((KeyAscii == KeyTab || KeyAscii == KeyReturn) && InTimeClock()) {
                    if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && !events_.AcceptOpenCell(*edit))
                        return true;
                }
            }
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }

private:
    bool InTimeClock() const { return events_.w_.ScreenMode == ModeTimeClock; }
    bool IsMoneyOrDate(const QModelIndex& cell) const
    {
        return cell.isValid() && EmployeeCellKindOf(events_.ColumnName(cell.column())) != EmployeeCellKind::Text;
    }

    TimeCardEvents& events_;
    QPointer<QAbstractItemDelegate> painter_;
};

TimeCardEvents::TimeCardEvents(frmTimeClock& w)
    : w_(w)
{
    CardWindow window;
    window.ScreenMode = [this] { return w_.ScreenMode; };
    window.TimeCardLocked = [this] { return w_.TimeCardLocked; };
    window.SelectedEmployeeId = [this] { return ShownEmployeeId(); };
    window.SelectedEmployeeName = [this] { return SelectedEmployeeName ? SelectedEmployeeName() : QString(); };
    window.SetStatus = [this](const QString& text) {
        if (QLabel* msg = w_.StatusBar1->Panel(QStringLiteral("Msg")))
            msg->setText(text);
    };
    // The look of a column holds for every row the grid shows, new ones included.
    window.ApplyHoursLook = [this] { w_.grdTimeCard->View()->viewport()->update(); };
    // Esc leaves the card dropping what was not saved: nothing on the way may save it.
    window.SetTcModeToTimeClock = [this] {
        discarding_ = true;
        const auto done = qScopeGuard([this] { discarding_ = false; });
        w_.SetTcModeToTimeClock();
    };
    window.EnableEmployeeList = [this] {
        if (!w_.grdEmployees->isEnabled())
            w_.grdEmployees->setEnabled(true);
    };
    window.EmployeeSelected = [this] {
        if (EmployeeSelected)
            EmployeeSelected();
    };
    window.DisplayEmpVacStatus = [this] { DisplayEmpVacStatus(); };
    editor_ = std::make_unique<CardEditor>(w_.Prog(), w_.Adodc1, std::move(window));

    QTableView* view = w_.grdTimeCard->View();
    delegate_ = new CardDelegate(*this, this);
    KeepDelegate();
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    view->horizontalHeader()->viewport()->installEventFilter(this);
    FollowSelectionModel();

    // Focus leaving the card for another part of the window is a way out of its editing state;
    // a dialog of the program's own (a message box, the login) is not.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        QWidget* grid = w_.grdTimeCard;
        if (!old || !now || now->window() != &w_ || !grid->isAncestorOf(old) || grid->isAncestorOf(now))
            return;
        if (!SaveAcceptedEdits())
            w_.grdTimeCard->View()->setFocus();
    });

    if (w_.mnuReportsDspVacSckStatus)
        connect(w_.mnuReportsDspVacSckStatus, &QAction::triggered, this, [this] { DisplayEmpVacStatus(); });
}

TimeCardEvents::~TimeCardEvents()
{
    QObject::disconnect(currentChanged_);
    QTableView* view = w_.grdTimeCard ? w_.grdTimeCard->View() : nullptr;
    if (view && delegate_ && view->itemDelegate() == delegate_)
        view->setItemDelegate(delegate_->Painter());
}

std::optional<qint64> TimeCardEvents::ShownEmployeeId() const
{
    return SelectedEmployeeId ? SelectedEmployeeId() : std::nullopt;
}

void TimeCardEvents::KeepDelegate()
{
    QTableView* view = w_.grdTimeCard->View();
    QAbstractItemDelegate* given = view->itemDelegate();
    if (!delegate_ || given == delegate_)
        return;
    delegate_->SetPainter(given);
    view->setItemDelegate(delegate_);
}

std::optional<std::vector<const QAbstractProxyModel*>> TimeCardEvents::Proxies() const
{
    std::vector<const QAbstractProxyModel*> proxies;
    const QAbstractItemModel* model = w_.grdTimeCard->View()->model();
    while (model && model != &w_.Adodc1) {
        const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model);
        if (!proxy)
            return std::nullopt;
        proxies.push_back(proxy);
        model = proxy->sourceModel();
    }
    if (!model)
        return std::nullopt;
    return proxies;
}

QModelIndex TimeCardEvents::SourceIndex(const QModelIndex& shown) const
{
    QModelIndex index = shown;
    while (index.isValid() && index.model() != &w_.Adodc1) {
        const auto* proxy = qobject_cast<const QAbstractProxyModel*>(index.model());
        if (!proxy)
            return {};
        index = proxy->mapToSource(index);
    }
    return index;
}

QModelIndex TimeCardEvents::ShownIndex(const QModelIndex& source) const
{
    const auto proxies = Proxies();
    if (!proxies)
        return {};
    QModelIndex index = source;
    for (auto it = proxies->rbegin(); it != proxies->rend(); ++it)
        index = (*it)->mapFromSource(index);
    return index;
}

QModelIndex TimeCardEvents::Current() const
{
    return SourceIndex(w_.grdTimeCard->View()->currentIndex());
}

QString TimeCardEvents::ColumnName(int column) const
{
    return w_.Adodc1.headerData(column, Qt::Horizontal).toString();
}

std::optional<qint64> TimeCardEvents::ListEmployeeId() const
{
    const int row = w_.grdEmployees->View()->currentIndex().row();
    if (row < 0)
        return std::nullopt;
    return EmployeeIdOf(w_.ListRs.Value(row, ListColEmployeeId));
}

void TimeCardEvents::DisplayEmpVacStatus()
{
    Program& p = w_.Prog();
    // The entry is enabled exactly while an employee's card is shown.
    if (!p.VmAdoCn || !p.VmAdoCn->IsOpen() || (w_.mnuReportsDspVacSckStatus && !w_.mnuReportsDspVacSckStatus->isEnabled()))
        return;
    // A list filled afresh (after Esc, a report) has no current row while the card still shows its
    // employee; a row the list stands on names whom the card must show.
    const bool listOnARow = w_.grdEmployees->View()->currentIndex().isValid();
    ::DisplayEmpVacStatus(*p.VmAdoCn, w_.ScreenMode, ShownEmployeeId(), listOnARow ? ListEmployeeId() : ShownEmployeeId(),
                          p.Now().date());
}

std::optional<int> TimeCardEvents::KeyAsciiOf(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Escape:
        return KeyEscape;
    case Qt::Key_Backspace:
        return KeyBackspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return KeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KeyReturn;
    default:
        break;
    }
    const QString text = key.text();
    if (text.size() != 1 || text[0].unicode() < 32 || text[0].unicode() == 127)
        return std::nullopt;
    return text[0].unicode();
}

bool TimeCardEvents::grdTimeCard_KeyPress(int& KeyAscii)
{
    const QModelIndex at = Current();
    // Esc on an unlocked card sets the whole window back: nothing is left for the grid to cancel.
    const bool leaves = KeyAscii == KeyEscape && !w_.TimeCardLocked;
    KeyAscii = editor_->KeyPress(KeyAscii, at.row(), ColumnName(at.column()));
    return KeyAscii != 0 && !(leaves && KeyAscii == KeyEscape);
}

bool TimeCardEvents::AddNewRow()
{
    ado::DataControl& dc = w_.Adodc1;
    if (!w_.grdTimeCard->Switches().AllowAddNew || !dc.IsUpdatable() || !Proxies())
        return false;
    // Down or Enter in a cell still open reaches the grid before the cell is accepted: what it
    // holds belongs to the row that is about to be saved.
    QTableView* view = w_.grdTimeCard->View();
    if (QWidget* open = view->indexWidget(view->currentIndex())) {
        QMetaObject::invokeMethod(view, "commitData", Q_ARG(QWidget*, open));
        QMetaObject::invokeMethod(view, "closeEditor", Q_ARG(QWidget*, open),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }
    const int last = dc.rowCount() - 1;
    // One new row at a time: the one already started is saved before the next opens; one that
    // is still empty, or refused (the save told why), stays as it is and the cell goes to it.
    const bool started = last >= 0 && !dc.Key(last).isValid();
    if (!started || (dc.IsRowDirty(last) && dc.SaveRow(last))) {
        if (!dc.insertRows(last + 1, 1))
            return false;
        editor_->OnAddNew();
    }
    FollowSelectionModel();
    // A card row starts with its TimeIn; another table with its first column shown.
    const int row = dc.rowCount() - 1;
    const int timeIn = dc.ColumnIndex(QStringLiteral("TimeIn"));
    QModelIndex start = ShownIndex(dc.index(row, w_.ScreenMode == ModeTimeClock && timeIn >= 0 ? timeIn : 0));
    if (w_.ScreenMode != ModeTimeClock || timeIn < 0) {
        int column = 0;
        while (column < view->model()->columnCount() && view->isColumnHidden(column))
            ++column;
        start = start.siblingAtColumn(column);
    }
    view->setCurrentIndex(start);
    return true;
}

bool TimeCardEvents::DeleteCurrentRow()
{
    const int row = Current().row();
    if (!w_.grdTimeCard->Switches().AllowDelete || row < 0)
        return false;
    return w_.Adodc1.removeRows(row, 1);
}

bool TimeCardEvents::SaveAcceptedEdits()
{
    if (w_.ScreenMode != ModeTimeClock || savingEdits_ || discarding_ || !Proxies())
        return true;
    savingEdits_ = true;
    const auto done = qScopeGuard([this] { savingEdits_ = false; });
    QTableView* view = w_.grdTimeCard->View();
    ado::DataControl& dc = w_.Adodc1;
    // A text refused as its cell closed (the focus went elsewhere) is brought back first.
    if (const RefusedCell refused = std::exchange(refused_, {}); refused.At.isValid() && !view->indexWidget(refused.At))
        KeepTyped(refused.At, refused.Typed);
    const QPersistentModelIndex shown = view->currentIndex();
    if (QPointer<QLineEdit> edit = qobject_cast<QLineEdit*>(view->indexWidget(shown))) {
        if (!AcceptOpenCell(*edit))
            return false;
        if (edit)
            QMetaObject::invokeMethod(view, "closeEditor", Q_ARG(QWidget*, edit.data()),
                                      Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }
    for (int row = 0; row < dc.rowCount(); ++row) {
        if (dc.IsRowDirty(row) && !dc.SaveRow(row)) {
            // The refused row stays changed and current; the save told why.
            view->setCurrentIndex(ShownIndex(dc.index(row, std::max(0, dc.ColumnIndex(QStringLiteral("TimeIn"))))));
            return false;
        }
    }
    return true;
}

bool TimeCardEvents::AcceptOpenCell(QLineEdit& edit)
{
    const QPersistentModelIndex shown = w_.grdTimeCard->View()->currentIndex();
    const QModelIndex cell = SourceIndex(shown);
    if (!edit.isModified() || !cell.isValid())
        return true;
    const QString column = ColumnName(cell.column());
    const QString typed = edit.text();
    // Taken now, it is not taken again as the cell closes (a message box taking the focus closes it).
    edit.setModified(false);
    bool accepted = false;
    if (!CompleteTypedTime(typed, w_.Prog().Now().date()))
        dialogs::MsgBox(UnreadableTimeText(column), dialogs::Exclamation, HoursRefusedTitle);
    else
        accepted = editor_->CommitCell(cell.row(), column, typed); // a refusal has told the person why
    if (!accepted)
        KeepTyped(shown, typed);
    return accepted;
}

void TimeCardEvents::KeepTyped(const QPersistentModelIndex& shown, const QString& typed)
{
    // A message box takes the focus from the open cell, which then closes without accepting what
    // it holds; the cell is opened again with the text as typed.
    QTableView* view = w_.grdTimeCard->View();
    if (!shown.isValid())
        return;
    auto* edit = qobject_cast<QLineEdit*>(view->indexWidget(shown));
    if (!edit) {
        view->setCurrentIndex(shown);
        view->edit(shown);
        edit = qobject_cast<QLineEdit*>(view->indexWidget(shown));
    }
    if (!edit)
        return;
    if (edit->text() != typed) {
        edit->selectAll();
        edit->insert(typed);
    }
    // Still not accepted: the next way out checks it again.
    edit->setModified(true);
    edit->setFocus();
}

void TimeCardEvents::FollowSelectionModel()
{
    QItemSelectionModel* selection = w_.grdTimeCard->View()->selectionModel();
    if (selection == followed_)
        return;
    QObject::disconnect(currentChanged_);
    followed_ = selection;
    // The view submits the whole model whenever the current row changes; CurrentChanged saves the
    // row that was left instead, so a refused row is reported once, not once for each.
    if (QAbstractItemModel* model = w_.grdTimeCard->View()->model(); selection && model)
        QObject::disconnect(selection, SIGNAL(currentRowChanged(QModelIndex, QModelIndex)), model, SLOT(submit()));
    if (selection)
        currentChanged_ = connect(selection, &QItemSelectionModel::currentChanged, this,
                                  [this](const QModelIndex& current, const QModelIndex& previous) {
                                      CurrentChanged(SourceIndex(current), SourceIndex(previous));
                                  });
}

void TimeCardEvents::CurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    ado::DataControl& dc = w_.Adodc1;
    const int left = previous.row();
    if (previous.isValid() && left != current.row())
        refused_ = {};
    if (previous.isValid() && left != current.row() && left < dc.rowCount()) {
        // A row is saved when the cell pointer leaves it, whether or not a cell was still open. A
        // refused row keeps what was typed, and the cell pointer goes back to it once this move
        // is over.
        if (dc.IsRowDirty(left)) {
            if (!dc.SaveRow(left))
                QMetaObject::invokeMethod(
                    this,
                    [this, refused = QPersistentModelIndex(previous)] {
                        if (refused.isValid() && w_.Adodc1.IsRowDirty(refused.row()))
                            w_.grdTimeCard->View()->setCurrentIndex(ShownIndex(refused));
                    },
                    Qt::QueuedConnection);
        } else if (!dc.Key(left).isValid() && left > current.row() && w_.ScreenMode != ModeAdminEmployees) {
            dc.RevertRow(left);
        }
    }
    editor_->BeforeRowColChange();
    editor_->RowColChange(current.row());
}

bool TimeCardEvents::ViewKeyPress(QKeyEvent* key)
{
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (plain && key->key() == Qt::Key_Delete)
        return DeleteCurrentRow();
    if (plain && key->key() == Qt::Key_Insert)
        return AddNewRow();
    const QModelIndex at = Current();
    const bool lastRow = at.isValid() && at.row() == w_.Adodc1.rowCount() - 1;
    if (plain && key->key() == Qt::Key_Down && lastRow)
        return AddNewRow();
    if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && lastRow && IsLastShownColumn(at))
        return AddNewRow();
    const auto typed = KeyAsciiOf(*key);
    if (!typed)
        return false;
    int KeyAscii = *typed;
    if (!grdTimeCard_KeyPress(KeyAscii))
        return true;
    if (KeyAscii != *typed) {
        // The replaced character reaches the grid as if it had been typed.
        const int code = KeyAscii == '/' ? Qt::Key_Slash : Qt::Key_Colon;
        QApplication::postEvent(w_.grdTimeCard->View(),
                                new QKeyEvent(QEvent::KeyPress, code, Qt::NoModifier, QString(QChar(KeyAscii))));
        return true;
    }
    return false;
}

bool TimeCardEvents::IsLastShownColumn(const QModelIndex& cell) const
{
    const QTableView* view = w_.grdTimeCard->View();
    const QModelIndex shown = ShownIndex(cell);
    for (int column = shown.column() + 1; column < view->model()->columnCount(); ++column) {
        if (!view->isColumnHidden(column))
            return false;
    }
    return shown.isValid();
}

bool TimeCardEvents::eventFilter(QObject* watched, QEvent* event)
{
    KeepDelegate();
    FollowSelectionModel();
    QTableView* view = w_.grdTimeCard->View();
    if (watched == view && event->type() == QEvent::KeyPress)
        return ViewKeyPress(static_cast<QKeyEvent*>(event));
    if (watched == view->horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && view->horizontalHeader()->logicalIndexAt(mouse->position().toPoint()) >= 0)
            editor_->HeadClick();
    }
    return QObject::eventFilter(watched, event);
}
