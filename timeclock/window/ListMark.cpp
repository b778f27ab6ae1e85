/*
 * Changes to the selection or current row pass through only while marking_ is set, which Mark and
 * reset do for their own duration; calls from the view itself are dropped. Of puts the mark in
 * place and also makes it the view's event filter, so plain navigation keys become scrolling.
 */
#include "timeclock/window/ListMark.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QScopedValueRollback>

ListMark::ListMark(QAbstractItemModel* model, QObject* parent)
    : QItemSelectionModel(model, parent)
{
}

ListMark& ListMark::Of(QAbstractItemView& view)
{
    // A mark made for an earlier model does not count; the view then gets a new one.
    if (auto* mark = qobject_cast<ListMark*>(view.selectionModel()); mark && mark->model() == view.model())
        return *mark;
    // The view made a selection model for its model and may still hand it around; it goes with the view.
    auto* mark = new ListMark(view.model(), &view);
    view.setSelectionModel(mark);
    view.installEventFilter(mark);
    return *mark;
}

void ListMark::Mark(int row, int column)
{
    // The base functions call the virtual select and clearCurrentIndex in turn, which would drop
    // the change without this flag. The rollback restores it on both ways out.
    const QScopedValueRollback marking(marking_, true);
    const QModelIndex cell = model() && row >= 0 ? model()->index(row, column) : QModelIndex();
    // A negative row, a row past the end or a missing model all clear the mark.
    if (!cell.isValid()) {
        QItemSelectionModel::clear();
        return;
    }
    QItemSelectionModel::setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int ListMark::MarkedRow() const
{
    // The column only picks which cell stands for the row; the row number is the same for any
    // column.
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
    // The base reset calls the virtual clear, which does nothing unless the flag is set.
    const QScopedValueRollback marking(marking_, true);
    QItemSelectionModel::reset();
}

bool ListMark::eventFilter(QObject* watched, QEvent* event)
{
    auto* view = qobject_cast<QAbstractItemView*>(watched);
    // A mark the view has since replaced leaves its keys to the mark in place.
    if (event->type() != QEvent::KeyPress || !view || view->selectionModel() != this)
        return QItemSelectionModel::eventFilter(watched, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Keypad arrows carry the keypad flag and still scroll. Shift+Down or Ctrl+End goes on to the
    // view, where the overrides above keep the mark in place.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QItemSelectionModel::eventFilter(watched, event);
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    switch (key->key()) {
    case Qt::Key_Up: action = QAbstractSlider::SliderSingleStepSub; break;
    case Qt::Key_Down: action = QAbstractSlider::SliderSingleStepAdd; break;
    case Qt::Key_PageUp: action = QAbstractSlider::SliderPageStepSub; break;
    case Qt::Key_PageDown: action = QAbstractSlider::SliderPageStepAdd; break;
    case Qt::Key_Home: action = QAbstractSlider::SliderToMinimum; break;
    case Qt::Key_End: action = QAbstractSlider::SliderToMaximum; break;
    default: return QItemSelectionModel::eventFilter(watched, event);
    }
    view->verticalScrollBar()->triggerAction(action);
    // Returning true keeps the key from the view, which would otherwise handle it as well.
    return true;
}
