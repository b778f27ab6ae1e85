/*
 * Shows a query's rows as an editable Qt table model and writes edits back row by row. Refresh
 * runs the source, puts a hidden rowid in front when the query reads a single table, and fills
 * columns_ and rows_; while table_ is empty no cell can be edited. A row holds its current values
 * beside those last read or saved, and setData changes the former and marks the row dirty. SaveRow
 * writes the difference by rowid in a transaction and reads the row back. Inserted rows wait in
 * memory for that save, whereas removeRows deletes from the database at once.
 */
#include "platform/ado/DataControl.h"

#include "platform/ado/JetSql.h"
#include "platform/ado/Transaction.h"

#include <QRegularExpression>

namespace ado {

namespace {

const QString kKeyName = QStringLiteral("ado_rowid");

// The text with quoted parts and everything inside parentheses blanked out, so only the top
// level of the statement is left to read.
QString TopLevel(const QString& sql)
{
    // Masking comes first, so a parenthesis inside quoted text cannot upset the depth count. The
    // loop then overwrites characters one for one, because SingleTableOf uses positions found here
    // to cut the original text.
    QString out = MaskQuoted(sql);
    int depth = 0;
    for (QChar& c : out) {
        if (c == QLatin1Char(')'))
            --depth;
        // A closing parenthesis lowers the depth before this test and an opening one raises it
        // after, so the outermost pair survives: f(a(b)) becomes f( and ) with four blanks
        // between.
        const bool inside = depth > 0;
        if (c == QLatin1Char('('))
            ++depth;
        if (inside)
            c = QLatin1Char(' ');
    }
    return out;
}

// An empty name means the query cannot be written back, and selectList is then not used.
struct SingleTable {
    QString name;
    qsizetype selectList = -1; // where the select list starts
};

// SELECT Name FROM [Staff] WHERE Id = 1 gives the name Staff and selectList 7. DISTINCT is refused
// because a rowid added to its list would make each row distinct and change the result.
SingleTable SingleTableOf(const QString& sql)
{
    static const QRegularExpression query(
        QStringLiteral(R"(^\s*SELECT\s+(?!DISTINCT\b)(.*?)\bFROM\s+(\[[^\]]*\]|"[^"]*"|\w+)(?:\s+(?:AS\s+)?\w+)?\s*)"
                       R"((?:(?:WHERE|ORDER\s+BY)\b.*)?;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // The first pattern accepts anything after WHERE or ORDER BY, so a UNION there has to be
    // caught separately. Words inside parentheses are already blank, so a subquery's own JOIN does
    // not count.
    static const QRegularExpression several(QStringLiteral(R"(\b(UNION|INTERSECT|EXCEPT|GROUP|HAVING|JOIN)\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString top = TopLevel(sql);
    const auto m = query.match(top);
    if (!m.hasMatch() || top.contains(several))
        return {};
    // Cut from the original text, since masking may have blanked the letters of a quoted name.
    QString name = sql.mid(m.capturedStart(2), m.capturedLength(2));
    if (name.startsWith(QLatin1Char('[')) || name.startsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    return {name, m.capturedStart(1)};
}

// A table or column name cannot be a bound parameter, so it goes into the SQL text quoted, with
// inner quotes doubled: a"b becomes "a""b".
QString QuoteName(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The form in which a value is stored, so edits compare with what was read. An emptied cell is Null.
QVariant Stored(const QVariant& v)
{
    // This is the free function that Connection also applies when binding parameters, not the
    // method of the same name below.
    const QVariant stored = StoredValue(v);
    return stored.typeId() == QMetaType::QString && stored.toString().isEmpty() ? QVariant() : stored;
}

}

DataControl::DataControl(QObject* parent)
    : QAbstractTableModel(parent)
{
}

DataControl::~DataControl() = default;

// A connection given here takes precedence over one opened by path. Rows already loaded stay as
// they are until the next Refresh or CloseRecordset.
void DataControl::SetConnection(Connection* cn)
{
    cn_ = cn;
    own_.reset();
    connectionString_ = cn ? cn->ConnectionString() : QString();
}

// Naming the path of the given connection keeps that connection in use; any other path lets go of
// it, and Active opens one of its own when next needed.
void DataControl::SetConnectionString(const QString& path)
{
    connectionString_ = path;
    if (cn_ && cn_->ConnectionString() != path)
        cn_ = nullptr;
}

// A given connection that is closed yields null and is not replaced by one of its own. Otherwise
// the file is opened on first use and reopened when the path has changed; a failed opening leaves
// its reason in lastError_.
Connection* DataControl::Active()
{
    if (cn_)
        return cn_->IsOpen() ? cn_ : nullptr;
    if (connectionString_.isEmpty())
        return nullptr;
    if (!own_ || !own_->IsOpen() || own_->ConnectionString() != connectionString_) {
        own_ = std::make_unique<Connection>();
        if (!own_->Open(connectionString_)) {
            lastError_ = own_->LastError();
            own_.reset();
        }
    }
    return own_.get();
}

// Drops unsaved edits without asking. The reset calls must enclose the changes, so that views let
// go of their indexes.
void DataControl::CloseRecordset()
{
    beginResetModel();
    open_ = false;
    table_.clear();
    keyColumn_.clear();
    lengths_.clear();
    columns_.clear();
    rows_.clear();
    endResetModel();
}

// The old rows go first, so a refresh that fails leaves an empty model and not outdated rows.
bool DataControl::Refresh()
{
    CloseRecordset();
    lastError_ = {};
    Connection* cn = Active();
    if (!cn) {
        if (!lastError_.IsSet())
            lastError_ = MakeError(3704, QStringLiteral("the data control has no open connection"), recordSource_);
        return false;
    }
    SingleTable single = lockType_ == adLockReadOnly ? SingleTable() : SingleTableOf(recordSource_);
    QString sql = recordSource_;
    // SELECT Name FROM Staff becomes SELECT rowid AS ado_rowid, Name FROM Staff. The key is later
    // taken by position, as the first value of each row.
    if (!single.name.isEmpty())
        sql.insert(single.selectList, QStringLiteral("rowid AS %1, ").arg(kKeyName));
    ResultRows result;
    bool ok = cn->Run(sql, {}, cn->CommandTimeout(), &result);
    // A source without rowid (a view, say) is still shown, read-only.
    if (!ok && !single.name.isEmpty() && cn->LastError().Number == 3061) {
        // Clearing the name also tells the code below that no key leads the rows of the second
        // result.
        single = SingleTable();
        ok = cn->Run(recordSource_, {}, cn->CommandTimeout(), &result);
    }
    if (!ok) {
        lastError_ = cn->LastError();
        return false;
    }
    ResultRows tableInfo;
    // A failure here is tolerated: the rows are still shown, but without a known key column or
    // length limits.
    if (!single.name.isEmpty()
        && cn->Run(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)"), {single.name}, 0, &tableInfo)) {
        // VARCHAR(50) gives 50. SQLite does not enforce declared lengths, so TooLong does it with
        // these.
        static const QRegularExpression sized(QStringLiteral(R"(^\s*(?:N?VAR)?CHAR(?:ACTER)?\s*\(\s*(\d+)\s*\))"),
                                              QRegularExpression::CaseInsensitiveOption);
        QStringList keys;
        for (const QVariantList& column : std::as_const(tableInfo.Rows)) {
            const QString name = column[0].toString();
            // In SQLite a sole primary key column declared INTEGER is the rowid itself. A key
            // column of another type adds an empty entry, so a key of two columns still counts as
            // two and is not mistaken for a rowid.
            if (column[2].toInt() > 0)
                keys << (column[1].toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0 ? name : QString());
            if (const auto m = sized.match(column[1].toString()); m.hasMatch())
                lengths_.insert(name.toLower(), m.captured(1).toInt());
        }
        if (keys.size() == 1)
            keyColumn_ = keys[0];
    }

    beginResetModel();
    const int first = single.name.isEmpty() ? 0 : 1;
    table_ = single.name;
    columns_ = result.Columns.mid(first);
    for (const QVariantList& values : std::as_const(result.Rows)) {
        const QVariantList shown = values.mid(first);
        // The two copies start out equal. Without a hidden rowid the key stays invalid, as it also
        // does in a new row, so an invalid key alone does not prove a row new.
        rows_.append({first ? values[0] : QVariant(), shown, shown, false});
    }
    open_ = true;
    // A query on one table that shows none of its columns has nothing to write.
    bool anyEditable = false;
    // IsEditable reads table_, columns_ and keyColumn_, so all three must be set before this loop.
    for (int c = 0; c < columns_.size(); ++c)
        anyEditable = anyEditable || IsEditable(c);
    if (!anyEditable)
        table_.clear();
    endResetModel();
    return true;
}

// An expression has no origin column and so cannot be written, and the rowid column is kept from
// edits because it identifies the row. In SELECT Id, Name, Pay * 2 with Id as INTEGER key, Name
// alone is editable.
bool DataControl::IsEditable(int column) const
{
    if (table_.isEmpty() || column < 0 || column >= columns_.size())
        return false;
    const ResultColumn& c = columns_[column];
    return c.Table.compare(table_, Qt::CaseInsensitive) == 0 && !c.Origin.isEmpty()
        && c.Origin.compare(keyColumn_, Qt::CaseInsensitive) != 0;
}

// Case is ignored, the first of several equal names wins, and -1 means there is none.
int DataControl::ColumnIndex(const QString& name) const
{
    for (int c = 0; c < columns_.size(); ++c) {
        if (columns_[c].Name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

QVariant DataControl::Value(int row, const QString& column) const
{
    const int c = ColumnIndex(column);
    return row >= 0 && row < rows_.size() && c >= 0 ? rows_[row].values[c] : QVariant();
}

// Stays at what was last read or saved while Value already shows the edit; a bad row or column
// gives Null.
QVariant DataControl::StoredValue(int row, const QString& column) const
{
    const int c = ColumnIndex(column);
    return row >= 0 && row < rows_.size() && c >= 0 ? rows_[row].stored[c] : QVariant();
}

QVariant DataControl::Key(int row) const
{
    return row >= 0 && row < rows_.size() ? rows_[row].key : QVariant();
}

bool DataControl::IsRowDirty(int row) const
{
    return row >= 0 && row < rows_.size() && rows_[row].dirty;
}

// Returns false so that callers can return it directly. The error is stored before SaveFailed
// runs, so the handler finds it there; failed deletes come through here too.
bool DataControl::Fail(int row, const Error& error)
{
    lastError_ = error;
    if (SaveFailed)
        SaveFailed(row, error);
    return false;
}

// Picks up defaults and trigger changes after a write. Expression columns keep the value they had,
// and a row that cannot be found counts as success with its values unchanged.
bool DataControl::ReadBack(Connection& cn, int row)
{
    QStringList names;
    QList<int> shown;
    for (int c = 0; c < columns_.size(); ++c) {
        if (columns_[c].Table.compare(table_, Qt::CaseInsensitive) == 0 && !columns_[c].Origin.isEmpty()) {
            names.append(QuoteName(columns_[c].Origin));
            shown.append(c);
        }
    }
    ResultRows result;
    if (!cn.Run(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(names.join(QLatin1String(", ")), QuoteName(table_)),
                {rows_[row].key}, cn.CommandTimeout(), &result))
        return false;
    if (result.Rows.isEmpty())
        return true;
    // Result column i belongs to shown[i]: when model columns 0 and 2 come from the table, shown
    // is {0, 2}.
    for (int i = 0; i < shown.size(); ++i)
        rows_[row].values[shown[i]] = result.Rows[0][i];
    return true;
}

// Applies to text in columns with a declared length; other values pass. Six letters for a
// VARCHAR(5) are refused with 3163.
std::optional<Error> DataControl::TooLong(const QString& column, const QVariant& value) const
{
    const auto limit = lengths_.constFind(column.toLower());
    if (limit == lengths_.cend() || value.typeId() != QMetaType::QString)
        return std::nullopt;
    // The declared length counts characters, as SQLite's length() does, not UTF-16 units.
    const auto length = value.toString().toUcs4().size();
    if (length <= *limit)
        return std::nullopt;
    return MakeError(3163, QStringLiteral("%1 holds at most %2 characters; the text typed has %3").arg(column).arg(*limit).arg(length));
}

// A clean row or one out of range counts as saved, which lets Submit call this for each row in
// turn.
bool DataControl::SaveRow(int row)
{
    if (row < 0 || row >= rows_.size() || !rows_[row].dirty)
        return true;
    Connection* cn = Active();
    if (!cn)
        return Fail(row, MakeError(3704, QStringLiteral("the data control has no open connection")));

    Row& r = rows_[row];
    QVariantMap values;
    for (int c = 0; c < columns_.size(); ++c) {
        if (IsEditable(c))
            values.insert(columns_[c].Origin, r.values[c]);
    }
    // A refusal here does not go through Fail, so SaveFailed is not called.
    if (BeforeSaveRow && !BeforeSaveRow(row, values)) {
        lastError_ = MakeError(3426);
        return false;
    }

    const bool isNew = !r.key.isValid();
    QStringList names;
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QVariant value = Stored(it.value());
        int shown = -1;
        for (int c = 0; c < columns_.size() && shown < 0; ++c) {
            if (IsEditable(c) && columns_[c].Origin.compare(it.key(), Qt::CaseInsensitive) == 0)
                shown = c;
        }
        // A new row leaves out Null values so that column defaults apply. An existing row writes
        // just what differs, leaving other columns as the database has them. A name that is no
        // editable column can come only from BeforeSaveRow, and is written each time because there
        // is no old value to compare.
        const bool write = isNew ? value.isValid() : shown < 0 || r.stored[shown] != value;
        if (write) {
            // Checked before the transaction begins, so text that is too long takes no lock.
            if (const auto refused = TooLong(it.key(), value))
                return Fail(row, *refused);
            names.append(QuoteName(it.key()));
            params.append(value);
        }
    }

    Transaction transaction(*cn, true);
    // WithinSave runs before the row's own statement, so what it writes through cn commits
    // together with the row. Its reason for refusing is read from the connection, where Refuse
    // puts it.
    if (!transaction.IsActive() || (WithinSave && !WithinSave(*cn, row, values)))
        return Fail(row, cn->LastError());
    // Stays empty when an existing row was edited and then set back: nothing differs, so no UPDATE
    // runs. A new row whose typed values were all cleared still gets its INSERT.
    QString sql;
    if (isNew && names.isEmpty())
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuoteName(table_));
    else if (isNew)
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(QuoteName(table_), names.join(QLatin1String(", ")),
                       QStringList(names.size(), QStringLiteral("?")).join(QLatin1String(", ")));
    else if (!names.isEmpty()) {
        // For columns A and B this gives SET "A" = ?, "B" = ? WHERE rowid = ?, so the key must be
        // the last parameter.
        sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(QuoteName(table_), names.join(QLatin1String(" = ?, ")));
        params.append(r.key);
    }
    int written = 0;
    if (!sql.isEmpty() && !cn->Run(sql, params, cn->CommandTimeout(), nullptr, &written))
        return Fail(row, cn->LastError());
    // A row deleted meanwhile (or not in an older copy of the database put in its place) takes no
    // change: reported saved, what was typed would be gone without a word.
    if (!sql.isEmpty() && !isNew && written == 0)
        return Fail(row, MakeError(3021, QStringLiteral("the row is no longer in the table, so nothing was saved")));
    const QVariant key = isNew ? QVariant(cn->LastInsertId()) : r.key;
    const QVariant oldKey = r.key;
    // ReadBack looks the row up by this key, so it is set before the commit. On failure the old
    // one returns, and a new row is inserted again at the next try.
    r.key = key;
    if (!ReadBack(*cn, row) || !transaction.Commit()) {
        r.key = oldKey;
        return Fail(row, cn->LastError());
    }
    // Done only after the commit, so a failed save leaves the row dirty and still comparable with
    // what was last read.
    r.stored = r.values;
    r.dirty = false;
    lastError_ = {};
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    if (isNew && AfterInsert)
        AfterInsert(row, key.toLongLong());
    return true;
}

// Stops at the first row that fails; the rows before it are already saved and stay so.
bool DataControl::Submit()
{
    for (int row = 0; row < rows_.size(); ++row) {
        if (!SaveRow(row))
            return false;
    }
    return true;
}

bool DataControl::submit()
{
    return Submit();
}

// A new row has nothing to go back to and is removed. IsUpdatable is asked as well because rows of
// a read-only source have no key either.
void DataControl::RevertRow(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    if (!rows_[row].key.isValid() && IsUpdatable()) {
        beginRemoveRows({}, row, row);
        rows_.removeAt(row);
        endRemoveRows();
        return;
    }
    rows_[row].values = rows_[row].stored;
    rows_[row].dirty = false;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int DataControl::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DataControl::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// Display and edit roles get the same unformatted value; other roles get nothing.
QVariant DataControl::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return rows_[index.row()].values.value(index.column());
}

QVariant DataControl::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns_.size())
        return columns_[section].Name;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataControl::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags base = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return IsEditable(index.column()) ? base | Qt::ItemIsEditable : base;
}

bool DataControl::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= rows_.size())
        return false;
    if (!IsEditable(index.column())) {
        lastError_ = MakeError(3326);
        return false;
    }
    // Editing another row means the previous one was left: it is saved first.
    for (int other = 0; other < rows_.size(); ++other) {
        if (other != index.row() && rows_[other].dirty && !SaveRow(other))
            return false;
    }
    // Saving another row runs hooks that may have changed the number of rows, so the index is
    // checked again.
    if (index.row() >= rows_.size())
        return false;
    Row& r = rows_[index.row()];
    const QVariant stored = Stored(value);
    // Clearing a cell that is already Null compares equal, because Stored turns empty text into
    // Null, and the row stays clean.
    if (r.values[index.column()] == stored)
        return true;
    r.values[index.column()] = stored;
    r.dirty = true;
    emit dataChanged(index, index);
    return true;
}

// Adds rows in memory alone. They have no key and are not dirty, so a row nobody types into is
// never written. A position equal to the row count appends.
bool DataControl::insertRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || row > rows_.size() || count < 1)
        return false;
    if (!IsUpdatable()) {
        lastError_ = MakeError(3326);
        return false;
    }
    beginInsertRows(parent, row, row + count - 1);
    const QVariantList empty(columns_.size());
    for (int i = 0; i < count; ++i)
        rows_.insert(row, {QVariant(), empty, empty, false});
    endInsertRows();
    return true;
}

bool DataControl::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > rows_.size())
        return false;
    if (!IsUpdatable()) {
        lastError_ = MakeError(3326);
        return false;
    }
    // All rows are asked about before the first is deleted, so a refusal halfway changes nothing.
    // Rows never saved have no key and skip both the question and the DELETE.
    for (int r = row; r < row + count; ++r) {
        if (rows_[r].key.isValid() && BeforeDelete && !BeforeDelete(r)) {
            lastError_ = MakeError(3426);
            return false;
        }
    }
    Connection* cn = Active();
    if (!cn)
        return Fail(row, MakeError(3704, QStringLiteral("the data control has no open connection")));
    Transaction transaction(*cn, true);
    if (!transaction.IsActive())
        return Fail(row, cn->LastError());
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(QuoteName(table_));
    for (int r = row; r < row + count; ++r) {
        if (rows_[r].key.isValid()
            && ((WithinDelete && !WithinDelete(*cn, r)) || !cn->Run(sql, {rows_[r].key}, cn->CommandTimeout())))
            return Fail(r, cn->LastError());
    }
    // The model drops its rows after the commit, so a failed delete leaves them on view.
    if (!transaction.Commit())
        return Fail(row, cn->LastError());
    // What was typed into a deleted row has no row left to go to: a view moving its current cell
    // off the row as it goes would otherwise save it, and be told the row is gone.
    for (int r = row; r < row + count; ++r) {
        rows_[r].values = rows_[r].stored;
        rows_[r].dirty = false;
    }
    beginRemoveRows(parent, row, row + count - 1);
    rows_.remove(row, count);
    endRemoveRows();
    lastError_ = {};
    return true;
}

}
