#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

namespace widgets {

// An in-memory table of text cells, rows and columns numbered from 0, that a grid can show.
// Resizing drops what it held; cells outside the table read as empty text.
class StringTable : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StringTable(QObject* parent = nullptr);

    void ReDim(int rows, int columns);
    // The table made `columns` wide and filled with `rows` in one change, as a grid showing it
    // sees one new table rather than a change per cell; a row is cut or padded to the width.
    void Assign(const QList<QStringList>& rows, int columns);
    void Clear();
    int RowCount() const { return static_cast<int>(cells_.size()); }
    int ColumnCount() const { return columns_; }
    QString Value(int row, int column) const;
    // False outside the table.
    bool SetValue(int row, int column, const QString& text);
    // Heading of a column as a grid shows it; empty by default.
    void SetColumnTitle(int column, const QString& title);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<QStringList> cells_;
    QStringList titles_;
    int columns_ = 0;
};

} // namespace widgets
