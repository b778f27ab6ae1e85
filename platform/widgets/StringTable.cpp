/*
 * Holds rows of text in memory and serves them to Qt views through the table model interface.
 * ReDim and Assign swap the whole table inside a model reset, while SetValue and SetColumnTitle
 * change one entry and signal just that one. Both resizers leave each row and the titles exactly
 * columns_ long, so the cell accessors need test a column against columns_ alone.
 */
#include "platform/widgets/StringTable.h"

namespace widgets {

StringTable::StringTable(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void StringTable::ReDim(int rows, int columns)
{
    beginResetModel();
    columns_ = std::max(columns, 0);
    cells_ = QList<QStringList>(std::max(rows, 0), QStringList(columns_));
    // Titles outlive the cells: going from 3 columns to 2 drops just the third title, and widening
    // again brings it back empty.
    titles_.resize(columns_);
    endResetModel();
}

void StringTable::Assign(const QList<QStringList>& rows, int columns)
{
    beginResetModel();
    columns_ = std::max(columns, 0);
    cells_ = rows;
    // Iterating by reference detaches cells_ from the list it shares with the caller, whose rows
    // keep their lengths.
    for (QStringList& row : cells_)
        row.resize(columns_);
    titles_.resize(columns_);
    endResetModel();
}

void StringTable::Clear()
{
    ReDim(0, columns_);
}

QString StringTable::Value(int row, int column) const
{
    if (row < 0 || row >= cells_.size() || column < 0 || column >= columns_)
        return {};
    return cells_[row][column];
}

bool StringTable::SetValue(int row, int column, const QString& text)
{
    if (row < 0 || row >= cells_.size() || column < 0 || column >= columns_)
        return false;
    cells_[row][column] = text;
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i);
    return true;
}

void StringTable::SetColumnTitle(int column, const QString& title)
{
    if (column < 0 || column >= columns_)
        return;
    titles_[column] = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int StringTable::rowCount(const QModelIndex& parent) const
{
    // Cells have no children, so a valid parent must report no rows.
    return parent.isValid() ? 0 : static_cast<int>(cells_.size());
}

int StringTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns_;
}

QVariant StringTable::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return Value(index.row(), index.column());
}

QVariant StringTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < titles_.size() ? QVariant(titles_[section]) : QVariant();
    return section + 1;
}

} // namespace widgets
