#pragma once

#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace ado {

// The window's data control: runs its record source and serves the rows to a grid as a table
// model. A query on one table ("SELECT ... FROM T [alias] [WHERE ...] [ORDER BY ...]") can be
// edited: each row is known by the table's rowid (its INTEGER PRIMARY KEY when it has one), read
// with the rows and hidden from the columns. A join, a grouped or DISTINCT query, a union, or a
// LockType of 1 (read-only) gives a grid that cannot be written.
//
// Edits are kept per row and saved, in one transaction, when another row is edited, when the
// view submits (an editor closed with Enter or by moving to another row), or by SaveRow/Submit.
// A save writes the changed columns of a stored row, or INSERTs the non-null columns of a new
// one, then reads the row's stored values back. Refresh drops edits not yet saved. Saves and
// deletes take their transaction at once (BEGIN IMMEDIATE), so what is read inside it stays as
// read until the row is written.
class DataControl : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int adLockReadOnly = 1;

    explicit DataControl(QObject* parent = nullptr);
    ~DataControl() override;

    // Reads and writes go through the bound connection; with none bound, the control opens its
    // own connection on ConnectionString. Binding copies the connection's string.
    void SetConnection(Connection* cn);
    QString ConnectionString() const { return connectionString_; }
    void SetConnectionString(const QString& path);
    QString RecordSource() const { return recordSource_; }
    void SetRecordSource(const QString& sql) { recordSource_ = sql; }
    // Kept for the program's preparation of the control; they change nothing in how rows are read.
    int CacheSize() const { return cacheSize_; }
    void SetCacheSize(int rows) { cacheSize_ = rows; }
    int CursorLocation() const { return cursorLocation_; }
    void SetCursorLocation(int location) { cursorLocation_ = location; }
    int LockType() const { return lockType_; }
    void SetLockType(int lockType) { lockType_ = lockType; }

    // Runs RecordSource again; on failure the control is closed and LastError says why.
    bool Refresh();
    bool IsOpen() const { return open_; }
    void CloseRecordset();
    int RecordCount() const { return open_ ? static_cast<int>(rows_.size()) : -1; }
    QAbstractTableModel* Model() { return this; }

    // The table edits go to; empty when the query cannot be written.
    QString BaseTable() const { return table_; }
    bool IsUpdatable() const { return !table_.isEmpty(); }
    int ColumnIndex(const QString& name) const;
    QVariant Value(int row, const QString& column) const;
    // The value as read from the table or last saved, whatever was typed over it since.
    QVariant StoredValue(int row, const QString& column) const;
    // The row's rowid; a null QVariant for a new row not yet saved.
    QVariant Key(int row) const;
    bool IsRowDirty(int row) const;

    bool SaveRow(int row);
    // Saves every row with pending edits.
    bool Submit();
    // Puts the row back as stored; a new row not yet saved goes away.
    void RevertRow(int row);

    const Error& LastError() const { return lastError_; }

    // May change the values to write (table column -> value; a column the query does not show
    // may be added) or refuse the save by returning false.
    std::function<bool(int row, QVariantMap& values)> BeforeSaveRow;
    std::function<void(int row, qint64 newKey)> AfterInsert;
    std::function<bool(int row)> BeforeDelete;
    // Run inside the save's or the delete's own transaction, just before the row is written (with
    // the values BeforeSaveRow left) or deleted, to write what must land or fail with the row.
    // False, with the connection's LastError saying why, rolls the whole save or delete back and
    // reports it like any failed one.
    std::function<bool(Connection& cn, int row, const QVariantMap& values)> WithinSave;
    std::function<bool(Connection& cn, int row)> WithinDelete;
    // Told when a save or delete fails in the database, so the window can show why.
    std::function<void(int row, const Error& error)> SaveFailed;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Stores the value for the row's next save; an empty text becomes Null, a date ISO text. A
    // text longer than its column's declared length is kept in the row, and its save refused (3163).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    // Deletes the rows from the table at once (in one transaction) and from the grid.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool submit() override;

private:
    struct Row {
        QVariant key;
        QVariantList values;
        QVariantList stored;
        bool dirty = false;
    };

    Connection* Active();
    bool IsEditable(int column) const;
    bool Fail(int row, const Error& error);
    bool ReadBack(Connection& cn, int row);
    std::optional<Error> TooLong(const QString& column, const QVariant& value) const;

    Connection* cn_ = nullptr;
    std::unique_ptr<Connection> own_;
    QString connectionString_;
    QString recordSource_;
    int cacheSize_ = 50;
    int cursorLocation_ = 3;
    int lockType_ = 3;

    bool open_ = false;
    QString table_;
    QString keyColumn_;
    QHash<QString, int> lengths_; // declared text lengths of the table's columns, by lower-case name
    QList<ResultColumn> columns_;
    QList<Row> rows_;
    Error lastError_;
};

}
