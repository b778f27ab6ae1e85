#include "timeclock/window/ListMark.h"

#include <QAbstractItemView>
#include <QScopedValueRollback>

ListMark::ListMark(QAbstractItemModel* model, QObject* parent)
    : QItemSelectionModel(model, parent)
{
}

ListMark& ListMark::Of(QAbstractItemView& view)
{
    if (auto* mark = qobject_cast<ListMark*>(view.selectionModel()); mark && mark->model() == view.model())
        return *mark;
    // The view made a selection model for its model and may still hand it around; it goes with the view.
    auto* mark = new ListMark(view.model(), &view);
    view.setSelectionModel(mark);
    return *mark;
}

void ListMark::Mark(int row, int column)
{
    const QScopedValueRollback marking(marking_, true);
    const QModelIndex cell = model() && row >= 0 ? model()->index(row, column) : QModelIndex();
    if (!cell.isValid()) {
        QItemSelectionModel::clear();
        return;
    }
    QItemSelectionModel::setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int ListMark::MarkedRow() const
{
    const QModelIndexList rows = selectedRows(currentIndex().isValid() ? currentIndex().column() : 0);
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ListMark::setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command)
{
    if (marking_)
        QItemSelectionModel::setCurrentIndex(index, command);
}

void ListMark::select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command)
{
    if (marking_)
        QItemSelectionModel::select(index, command);
}

void ListMark::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command)
{
    if (marking_)
        QItemSelectionModel::select(selection, command);
}

void ListMark::clear()
{
    if (marking_)
        QItemSelectionModel::clear();
}

void ListMark::clearCurrentIndex()
{
    if (marking_)
        QItemSelectionModel::clearCurrentIndex();
}

void ListMark::reset()
{
    const QScopedValueRollback marking(marking_, true);
    QItemSelectionModel::reset();
}
