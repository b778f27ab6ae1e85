#pragma once

#include <QItemSelectionModel>

class QAbstractItemView;

// The frame on a row of the employee list and the list's current row: together they mark the
// person every clock button acts for. Nothing but Mark moves them. A key (arrows, Home, End,
// Space, a letter typed), a press beside a name's button, a drag or a Ctrl press would otherwise
// frame another row than the one whose card is shown, and the next punch would act for the
// card's person while the list marks someone else. The keys that would move it scroll the list
// instead: a long list is still read down from the keyboard.
class ListMark : public QItemSelectionModel {
    Q_OBJECT
public:
    // The mark of the view's rows: put in place of the selection model the view made for its
    // model, unless it stands there already.
    static ListMark& Of(QAbstractItemView& view);

    // Frames the row, its cell of `column` current; row -1 frames none and leaves no current row.
    void Mark(int row, int column);
    // The framed row; -1 for none.
    int MarkedRow() const;

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override;
    void clear() override;
    void clearCurrentIndex() override;
    // A list filled anew holds no mark until the window marks it again.
    void reset() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ListMark(QAbstractItemModel* model, QObject* parent);

    bool marking_ = false;
};
