#include "platform/ado/Connection.h"

#include "platform/ado/JetSql.h"
#include "platform/ado/PlainFileVfs.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace ado {

namespace {

int Bind(sqlite3_stmt* st, int index, const QVariant& v)
{
    const QVariant stored = StoredValue(v);
    switch (stored.typeId()) {
    case QMetaType::LongLong:
        return sqlite3_bind_int64(st, index, stored.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(st, index, stored.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = stored.toByteArray();
        return sqlite3_bind_blob(st, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QString: {
        const QByteArray utf8 = stored.toString().toUtf8();
        return sqlite3_bind_text(st, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }
    default:
        return sqlite3_bind_null(st, index);
    }
}

// Only a statement's closing semicolons and blanks may follow it.
bool OnlyEndRemains(const char* tail)
{
    for (; tail && *tail; ++tail) {
        if (*tail != ';' && !QChar::isSpace(static_cast<unsigned char>(*tail)))
            return false;
    }
    return true;
}

QString FromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

}

Connection::Connection() = default;

Connection::~Connection()
{
    Close();
}

bool Connection::Open(const QString& path)
{
    Close();
    path_ = path;
    lastError_ = {};
    const auto fail = [this, &path](Error e) {
        e.Description += QStringLiteral(" [%1]").arg(path);
        Close();
        lastError_ = e;
        return false;
    };
    if (path.isEmpty())
        return fail(MakeError(3044, QStringLiteral("no file was named")));
    sqlite3* db = nullptr;
    // Every file SQLite opens for the connection, now and at each later write, goes through the
    // default layer, which the first call makes the one that opens only plain files.
    PlainFileVfs();
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        const Error e = SqliteError(db, rc);
        sqlite3_close(db);
        return fail(e);
    }
    db_ = db;
    sqlite3_extended_result_codes(db_, 1);
    InstallBusyWait();

    // SQLite takes an empty file for an empty database; here it can only be a broken copy.
    if (QFileInfo(path).size() == 0)
        return fail(MakeError(3343, QStringLiteral("the file is empty")));
    // Reading the schema is what shows a file that is not a database.
    if (!Run(QStringLiteral("SELECT count(*) FROM sqlite_schema"), {}, 0)
        || !Run(QStringLiteral("PRAGMA journal_mode=DELETE"), {}, 0))
        return fail(lastError_);
    if (!RegisterJetFunctions(db_))
        return fail(SqliteError(db_, sqlite3_errcode(db_)));
    return true;
}

bool Connection::FileHasMoved() const
{
    if (!db_)
        return false;
    // SQLite compares the file it holds open with what the name leads to now.
    int moved = 0;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
        return false;
    return moved != 0;
}

std::optional<int> Connection::SchemaVersion() const
{
    if (!db_)
        return std::nullopt;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA schema_version", -1, &st, nullptr) != SQLITE_OK)
        return std::nullopt;
    std::optional<int> version;
    if (sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return version;
}

void Connection::Close()
{
    if (!db_)
        return;
    ClearStatements();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    transactionDepth_ = 0;
}

void Connection::SetConnectionTimeout(int seconds)
{
    connectionTimeout_ = seconds;
    if (db_)
        InstallBusyWait();
}

void Connection::InstallBusyWait()
{
    if (connectionTimeout_ > 0)
        sqlite3_busy_handler(db_, &Connection::OnBusy, this);
    else
        sqlite3_busy_handler(db_, nullptr, nullptr);
}

int Connection::OnBusy(void* self, int tries)
{
    auto* cn = static_cast<Connection*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0)
        cn->busySince_ = now;
    if (now - cn->busySince_ >= std::chrono::seconds(cn->connectionTimeout_))
        return 0;
    sqlite3_sleep(cn->busyRetryMs_);
    return 1;
}

bool Connection::Execute(const QString& sql, const QVariantList& params, int* rowsAffected)
{
    return Run(sql, params, commandTimeout_, nullptr, rowsAffected);
}

int Connection::OnProgress(void* self)
{
    return std::chrono::steady_clock::now() > static_cast<Connection*>(self)->deadline_ ? 1 : 0;
}

bool RowView::IsNull(int column) const
{
    return sqlite3_column_type(st_, column) == SQLITE_NULL;
}

qint64 RowView::Int(int column) const
{
    return sqlite3_column_int64(st_, column);
}

QByteArrayView RowView::Utf8(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st_, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(st_, column)) : QByteArrayView();
}

QVariant RowView::Value(int column) const
{
    return ValueOf(sqlite3_column_value(st_, column));
}

bool Connection::Run(const QString& sql, const QVariantList& params, int timeoutSeconds, ResultRows* rows,
                     int* rowsAffected)
{
    if (!rows)
        return RunStatement(sql, params, timeoutSeconds, {}, {}, rowsAffected);
    rows->Columns.clear();
    rows->Rows.clear();
    const auto columns = [rows](sqlite3_stmt* st) {
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            rows->Columns.append({FromUtf8(sqlite3_column_name(st, i)), FromUtf8(sqlite3_column_table_name(st, i)),
                                  FromUtf8(sqlite3_column_origin_name(st, i))});
    };
    const auto collect = [rows](const RowView& row) {
        QVariantList values;
        values.reserve(rows->Columns.size());
        for (int i = 0; i < rows->Columns.size(); ++i)
            values.append(row.Value(i));
        rows->Rows.append(values);
    };
    return RunStatement(sql, params, timeoutSeconds, columns, collect, rowsAffected);
}

bool Connection::Run(const QString& sql, const QVariantList& params, int timeoutSeconds,
                     const std::function<void(const RowView&)>& eachRow)
{
    return RunStatement(sql, params, timeoutSeconds, {}, eachRow, nullptr);
}

bool Connection::RunStatement(const QString& sql, const QVariantList& params, int timeoutSeconds,
                              const std::function<void(sqlite3_stmt*)>& prepared,
                              const std::function<void(const RowView&)>& eachRow, int* rowsAffected)
{
    lastError_ = {};
    if (rowsAffected)
        *rowsAffected = 0;
    if (!db_) {
        lastError_ = MakeError(3704, QStringLiteral("the connection is not open"), sql);
        return false;
    }
    sqlite3_stmt* st = nullptr;
    int rc = SQLITE_OK;
    if (!Prepare(sql, &st))
        return false;
    // A write of its own, outside any transaction: made sure of the file first. Reopening drops the
    // prepared statements, so the statement is prepared again on the file reopened. A BEGIN (SQLite
    // counts BEGIN IMMEDIATE as a write) was made sure of by Begin, the one place a transaction starts.
    if (!runningControl_ && !sqlite3_stmt_readonly(st) && !InTransaction() && beforeWrite_ && !checkingBeforeWrite_) {
        if (!OnTheNamedFile(sql) || !Prepare(sql, &st))
            return false;
    }
    const int expected = sqlite3_bind_parameter_count(st);
    if (expected != params.size())
        lastError_ = MakeError(3001, QStringLiteral("the statement takes %1 parameters, %2 were given").arg(expected).arg(params.size()), sql);
    for (int i = 0; i < expected && !lastError_.IsSet(); ++i) {
        rc = Bind(st, i + 1, params[i]);
        if (rc != SQLITE_OK)
            lastError_ = SqliteError(db_, rc, sql);
    }
    if (lastError_.IsSet()) {
        Release(st);
        return false;
    }

    if (prepared)
        prepared(st);
    if (timeoutSeconds > 0) {
        deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
        sqlite3_progress_handler(db_, 1000, &Connection::OnProgress, this);
    }
    const sqlite3_int64 changesBefore = sqlite3_total_changes64(db_);
    const RowView row(st);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (eachRow)
            eachRow(row);
    }
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    if (rc != SQLITE_DONE)
        lastError_ = SqliteError(db_, rc, sql);
    else if (rowsAffected)
        *rowsAffected = static_cast<int>(sqlite3_total_changes64(db_) - changesBefore);
    Release(st);
    return !lastError_.IsSet();
}

bool Connection::Prepare(const QString& sql, sqlite3_stmt** st)
{
    // The program runs the same few statements again and again (a punch, a card, a list):
    // keeping them prepared saves the translation and the parse each time.
    if (const auto cached = statements_.constFind(sql); cached != statements_.constEnd()) {
        *st = cached.value();
        return true;
    }
    const QByteArray utf8 = TranslateJet(sql).toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(db_, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_PREPARE_PERSISTENT, st,
                                      &tail);
    if (rc != SQLITE_OK) {
        lastError_ = SqliteError(db_, rc, sql);
        return false;
    }
    if (!*st) {
        lastError_ = MakeError(3129, {}, sql);
        return false;
    }
    if (!OnlyEndRemains(tail)) {
        sqlite3_finalize(*st);
        *st = nullptr;
        lastError_ = MakeError(3142, {}, sql);
        return false;
    }
    if (statements_.size() >= kStatementCacheSize)
        ClearStatements();
    statements_.insert(sql, *st);
    return true;
}

void Connection::Release(sqlite3_stmt* st)
{
    // A reset statement holds no lock and no values of its last run.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
}

void Connection::ClearStatements()
{
    for (sqlite3_stmt* st : std::as_const(statements_))
        sqlite3_finalize(st);
    statements_.clear();
}

bool Connection::InTransaction() const
{
    return db_ && sqlite3_get_autocommit(db_) == 0;
}

bool Connection::RunControl(const QString& sql)
{
    runningControl_ = true;
    const bool ok = Run(sql, {}, 0);
    runningControl_ = false;
    return ok;
}

bool Connection::OnTheNamedFile(const QString& sql)
{
    if (!beforeWrite_ || checkingBeforeWrite_)
        return true;
    // The check may reopen this very connection, and the reopening runs statements of its own.
    // Called from a copy: the check may install another one.
    checkingBeforeWrite_ = true;
    const std::function<bool()> check = beforeWrite_;
    const bool ok = check();
    checkingBeforeWrite_ = false;
    if (!ok && !lastError_.IsSet())
        lastError_ = ReplacedFileError(sql);
    return ok;
}

bool Connection::Begin(const char* outermost)
{
    // A transaction begun by a plain statement counts as the outermost one.
    if (!InTransaction())
        transactionDepth_ = 0;
    else if (transactionDepth_ == 0)
        transactionDepth_ = 1;
    const QString sql = transactionDepth_ == 0 ? QString::fromLatin1(outermost)
                                               : QStringLiteral("SAVEPOINT ado_%1").arg(transactionDepth_);
    if (transactionDepth_ == 0 && !OnTheNamedFile(sql))
        return false;
    if (!RunControl(sql))
        return false;
    // A BEGIN IMMEDIATE that waited for the lock a compaction or restore holds on the file through its
    // rename gets that lock on the file renamed away, and every write after it would be refused. The
    // lock now held keeps the file where it is, so one look tells; the check then opens the file under
    // the name, and the transaction begins there.
    for (int again = 0; transactionDepth_ == 0 && again < kBeginAgainAttempts && beforeWrite_ && !checkingBeforeWrite_
         && sqlite3_txn_state(db_, "main") == SQLITE_TXN_WRITE && FileHasMoved();
         ++again) {
        if (!RunControl(QStringLiteral("ROLLBACK")) || !OnTheNamedFile(sql) || !RunControl(sql))
            return false;
    }
    ++transactionDepth_;
    return true;
}

bool Connection::BeginTrans()
{
    return Begin("BEGIN");
}

bool Connection::BeginTransImmediate()
{
    return Begin("BEGIN IMMEDIATE");
}

bool Connection::CommitTrans()
{
    if (!InTransaction()) {
        transactionDepth_ = 0;
        lastError_ = MakeError(db_ ? 3034 : 3704);
        return false;
    }
    const bool inner = transactionDepth_ > 1;
    // A file replaced while the transaction wrote keeps none of it: a commit there would be reported
    // done and reach nobody who opens the database by its name. A transaction that only read ends as usual.
    if (!inner && beforeWrite_ && !checkingBeforeWrite_ && sqlite3_txn_state(db_, "main") == SQLITE_TXN_WRITE && FileHasMoved()) {
        const Error replaced = ReplacedFileError(QStringLiteral("COMMIT"));
        lastError_ = replaced;
        RollbackTrans();
        lastError_ = replaced;
        return false;
    }
    const bool ok = RunControl(inner ? QStringLiteral("RELEASE ado_%1").arg(transactionDepth_ - 1) : QStringLiteral("COMMIT"));
    if (ok)
        --transactionDepth_;
    if (!InTransaction())
        transactionDepth_ = 0;
    return ok;
}

bool Connection::RollbackTrans()
{
    if (!InTransaction()) {
        transactionDepth_ = 0;
        lastError_ = MakeError(db_ ? 3034 : 3704);
        return false;
    }
    const Error cause = lastError_;
    bool ok = true;
    if (transactionDepth_ > 1) {
        const QString name = QStringLiteral("ado_%1").arg(transactionDepth_ - 1);
        ok = RunControl(QStringLiteral("ROLLBACK TO ") + name) && RunControl(QStringLiteral("RELEASE ") + name);
    } else {
        ok = RunControl(QStringLiteral("ROLLBACK"));
    }
    if (ok) {
        --transactionDepth_;
        lastError_ = cause;
    }
    if (!InTransaction())
        transactionDepth_ = 0;
    return ok;
}

qint64 Connection::LastInsertId() const
{
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

}
