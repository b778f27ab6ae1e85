#pragma once

#include "platform/ado/Error.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <chrono>
#include <functional>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace ado {

// A result column and, when it is a plain column of a table, where it comes from.
struct ResultColumn {
    QString Name;
    QString Table;  // empty for an expression
    QString Origin; // the column's name in Table
};

struct ResultRows {
    QList<ResultColumn> Columns;
    QList<QVariantList> Rows;
};

// The current row of a statement being stepped, read in place: a routine that reads thousands of
// rows takes the values it needs without a QVariant or a copy of each. Valid only while the row is.
class RowView {
public:
    explicit RowView(sqlite3_stmt* st) : st_(st) { }
    bool IsNull(int column) const;
    qint64 Int(int column) const;
    // The column's text as UTF-8, as the database holds it.
    QByteArrayView Utf8(int column) const;
    // The value as ResultRows holds it.
    QVariant Value(int column) const;

private:
    sqlite3_stmt* st_;
};

// One open database file. Statements are written in the program's dialect (see TranslateJet) and
// take bound parameters (?) for values that come from a person or a file; a QDateTime or QDate
// goes in as ISO text, a bool as -1/0.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens an existing database file; never creates one. A missing or unreadable file fails
    // with 3044, a damaged or foreign file with 3343.
    bool Open(const QString& path);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    int State() const { return IsOpen() ? 1 : 0; }
    // True when the file open here no longer bears the name it was opened by (renamed away,
    // replaced or removed since): what is written here is lost to whoever opens that name.
    bool FileHasMoved() const;
    // SQLite's schema cookie of the open file as it is now: every change of a table moves it on, and
    // so does content written over the whole file in place (a backup into it, VACUUM). Nullopt when
    // it cannot be read.
    std::optional<int> SchemaVersion() const;
    // Called before each write that begins outside a transaction (a BEGIN, a statement that writes on
    // its own) and before each outermost commit: it makes sure the connection works on the file now
    // under its name, reopening it there when that file was replaced (see FileHasMoved), and says
    // whether the write may go on. Without it, a write into a replaced file fails with the error that
    // says so (IsReplacedFile); a commit into one never happens.
    void SetBeforeWrite(std::function<bool()> check) { beforeWrite_ = std::move(check); }
    // The path of the open file (or of the last one asked for).
    QString ConnectionString() const { return path_; }

    // Seconds a statement waits for another connection's lock before failing with 3211.
    int ConnectionTimeout() const { return connectionTimeout_; }
    // Milliseconds between two tries of a statement waiting for another connection's lock. Short and
    // even: a connection that writes in short bursts with rests between them (the start-up's
    // conversion) lets a waiting one in only at a try that falls into a rest, so a rest of a few such
    // steps serves a waiting clock at once. SQLite's own wait stretches its steps to 100 ms.
    static constexpr int kBusyRetryMs = 5;
    // The step of this connection, kBusyRetryMs unless a long run of writes sets a longer one, so
    // that a clock waiting to punch gets in at its rests before another such run does.
    int BusyRetryMs() const { return busyRetryMs_; }
    void SetBusyRetryMs(int ms) { busyRetryMs_ = ms; }
    void SetConnectionTimeout(int seconds);
    // Seconds a statement run through the connection may take (0: no limit); past it, 3234.
    int CommandTimeout() const { return commandTimeout_; }
    void SetCommandTimeout(int seconds) { commandTimeout_ = seconds; }

    // The failure of the last operation run through the connection; cleared when one succeeds.
    const Error& LastError() const { return lastError_; }
    // A check run inside a write (a data control's WithinSave) that refuses it says why here.
    void Refuse(const Error& why) { lastError_ = why; }

    // Runs one statement; rows it may return are dropped.
    bool Execute(const QString& sql, const QVariantList& params = {}, int* rowsAffected = nullptr);

    // Transactions nest: an inner one is a savepoint of the outer, which alone takes the locks.
    bool BeginTrans();
    // Takes the write lock at once, so a later write cannot meet another connection's lock halfway.
    bool BeginTransImmediate();
    bool CommitTrans();
    // A rollback that succeeds keeps LastError as it was: it is the failure that led to it.
    bool RollbackTrans();
    bool InTransaction() const;

    qint64 LastInsertId() const;
    sqlite3* Handle() const { return db_; }

    // Runs one statement with the given time limit (0: none), collecting its rows when asked.
    // The layer's recordsets, commands and data control go through here.
    bool Run(const QString& sql, const QVariantList& params, int timeoutSeconds, ResultRows* rows = nullptr,
             int* rowsAffected = nullptr);
    // The same, handing each row to eachRow as it is stepped instead of collecting the rows.
    bool Run(const QString& sql, const QVariantList& params, int timeoutSeconds, const std::function<void(const RowView&)>& eachRow);

private:
    bool RunStatement(const QString& sql, const QVariantList& params, int timeoutSeconds,
                      const std::function<void(sqlite3_stmt*)>& prepared, const std::function<void(const RowView&)>& eachRow,
                      int* rowsAffected);
    bool Begin(const char* outermost);
    bool OnTheNamedFile(const QString& sql);
    bool Prepare(const QString& sql, sqlite3_stmt** st);
    static void Release(sqlite3_stmt* st);
    void ClearStatements();
    bool RunControl(const QString& sql);
    static int OnProgress(void* self);
    static int OnBusy(void* self, int tries);
    void InstallBusyWait();

    sqlite3* db_ = nullptr;
    QString path_;
    int connectionTimeout_ = 60;
    int commandTimeout_ = 60;
    int transactionDepth_ = 0;
    std::chrono::steady_clock::time_point deadline_;
    std::chrono::steady_clock::time_point busySince_;
    int busyRetryMs_ = kBusyRetryMs;
    Error lastError_;
    static constexpr int kStatementCacheSize = 64;
    // Times a transaction is begun again on the file under the name, each after another swap.
    static constexpr int kBeginAgainAttempts = 3;
    QHash<QString, sqlite3_stmt*> statements_;
    std::function<bool()> beforeWrite_;
    bool checkingBeforeWrite_ = false;
    // A transaction's own BEGIN, COMMIT, ROLLBACK or savepoint is being run.
    bool runningControl_ = false;
};

}
