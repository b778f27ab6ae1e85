#pragma once

#include <QMetaObject>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CardDelegate;
class CardEditor;
class frmTimeClock;
class QAbstractProxyModel;
class QItemSelectionModel;
class QKeyEvent;
class QLineEdit;

// grdTimeCard's event handlers: the grid's keys, cell edits, deletes, new rows, heading clicks and
// moves of the current cell go to the card's editing rules (CardEditor), which act by screen mode.
class TimeCardEvents : public QObject {
    Q_OBJECT
public:
    explicit TimeCardEvents(frmTimeClock& w);
    ~TimeCardEvents() override;

    CardEditor& Editor() { return *editor_; }

    // The employee whose card is shown, and loading that card again; the employee selection sets
    // them to its own. Without them no card row can be saved.
    std::function<std::optional<qint64>()> SelectedEmployeeId;
    std::function<QString()> SelectedEmployeeName;
    std::function<void()> EmployeeSelected;

    // The key of the employee list's current row; nullopt on a toggle row or with no current row.
    std::optional<qint64> ListEmployeeId() const;
    // The leave status box of the shown employee (the menu entry and a click on a column heading).
    void DisplayEmpVacStatus();

    // A character typed into the grid or its open cell; false when it is to be discarded.
    bool grdTimeCard_KeyPress(int& KeyAscii);
    // Starts a new row at the end of the card when the grid allows adding; false otherwise. A new
    // row already started is saved first; while it is empty or refused, the cell goes to it.
    bool AddNewRow();
    // Deletes the current row when the grid allows deleting, after the question its mode asks.
    bool DeleteCurrentRow();
    // Before the card's editing state is left: a cell still being typed is accepted and every
    // changed row is saved, as moving to another row would. False, with the person told why and
    // the card left as it was, when a time or a row is refused; the way out must then stop.
    bool SaveAcceptedEdits();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CardDelegate;

    // The data control's own index of a cell of the grid, through whatever proxy models stand
    // between; invalid when the grid does not show the data control.
    QModelIndex SourceIndex(const QModelIndex& shown) const;
    QModelIndex ShownIndex(const QModelIndex& source) const;
    // The proxy models from the grid's model down to the data control; nullopt when the grid shows
    // something else.
    std::optional<std::vector<const QAbstractProxyModel*>> Proxies() const;
    std::optional<qint64> ShownEmployeeId() const;
    // The current cell, as an index of the data control.
    QModelIndex Current() const;
    QString ColumnName(int column) const;
    // The view makes a new selection model whenever its model is set again.
    void FollowSelectionModel();
    // A delegate given to the grid after ours draws through ours, which keeps the editing.
    void KeepDelegate();
    void CurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    bool ViewKeyPress(QKeyEvent* key);
    bool IsLastShownColumn(const QModelIndex& cell) const;
    // Completes, checks and stores what the open cell holds when it was typed into; false, with the
    // person told why and the cell open again with the text, when the time is refused.
    bool AcceptOpenCell(QLineEdit& edit);
    // After a time was refused: the cell is open again and holds the text as typed.
    void KeepTyped(const QPersistentModelIndex& shown, const QString& typed);
    // The character a key gives the grid's key handler; nullopt for keys that type nothing.
    static std::optional<int> KeyAsciiOf(const QKeyEvent& key);

    frmTimeClock& w_;
    std::unique_ptr<CardEditor> editor_;
    QPointer<CardDelegate> delegate_;
    QPointer<QItemSelectionModel> followed_;
    QMetaObject::Connection currentChanged_;
    // The last typed time a closing cell did not accept, until the row is left.
    struct RefusedCell {
        QPersistentModelIndex At;
        QString Typed;
    };
    RefusedCell refused_;
    bool savingEdits_ = false;
    bool discarding_ = false;
};
