#include "utilitypanel/DbMaintenance.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/lockfile/DbLockFile.h"
#include "shared/FileIdentity.h"
#include "shared/ProgramTables.h"
#include "utilitypanel/ScratchFiles.h"
#include "utilitypanel/UtilityProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString CrLf = QStringLiteral("\r\n");

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

struct StmtCloser {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtCloser>;

QString LastError(sqlite3* db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

// Opening never creates a file: a missing database is a failure, not a new empty one.
Db Open(const QString& path, int flags, QString* why)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) {
        *why = LastError(raw);
        return nullptr;
    }
    sqlite3_busy_timeout(raw, 5000);
    return db;
}

Stmt Prepare(sqlite3* db, const QString& sql, QString* why)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &raw, nullptr) != SQLITE_OK) {
        *why = LastError(db);
        return nullptr;
    }
    return Stmt(raw);
}

QString Quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString JournalOf(const QString& db)
{
    return db + QStringLiteral("-journal");
}

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString FolderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

QString ErrnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The new name must reach the disk before the old one is given up.
bool SyncPath(const QString& path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), (folder ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool KeepCopy(const QString& db, const QString& keepAs, QString* why)
{
    // A kept database is never overwritten by another.
    if (QFileInfo::exists(keepAs)) {
        *why = QStringLiteral("%1 is in the way").arg(QDir::toNativeSeparators(keepAs));
        return false;
    }
    if (::link(QFile::encodeName(db).constData(), QFile::encodeName(keepAs).constData()) == 0)
        return true;
    // A file system without second names gets a whole copy, made under a temporary name first.
    const QString part = ScratchPath(FolderOf(keepAs), QFileInfo(keepAs).fileName());
    QFile::remove(part);
    if (!QFile::copy(db, part) || !SyncPath(part, false) || !PlainRename(part, keepAs)) {
        QFile::remove(part);
        *why = QStringLiteral("%1 cannot be kept as %2").arg(QDir::toNativeSeparators(db), QDir::toNativeSeparators(keepAs));
        return false;
    }
    return true;
}

// Lets a window run its events every few hundredths of a second while one long statement runs,
// and stops the statement when the window asks.
class WhileRunning {
public:
    WhileRunning(sqlite3* db, const std::function<bool()>& processMessages) : db_(db), processMessages_(processMessages)
    {
        if (processMessages_)
            sqlite3_progress_handler(db_, 1000, &WhileRunning::Tick, this);
    }
    ~WhileRunning()
    {
        if (processMessages_)
            sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    }
    WhileRunning(const WhileRunning&) = delete;
    WhileRunning& operator=(const WhileRunning&) = delete;
    bool Stopped() const { return stopped_; }

private:
    static int Tick(void* self)
    {
        auto* w = static_cast<WhileRunning*>(self);
        const auto now = std::chrono::steady_clock::now();
        if (now - w->last_ < std::chrono::milliseconds(40))
            return 0;
        w->last_ = now;
        w->stopped_ = w->processMessages_();
        return w->stopped_ ? 1 : 0;
    }

    sqlite3* db_;
    const std::function<bool()>& processMessages_;
    std::chrono::steady_clock::time_point last_{};
    bool stopped_ = false;
};

} // namespace

bool OkTo(UtilityProgram& p, const QString& Operation)
{
    // Without a database path there is no file to guard; each window says so itself.
    if (p.DbFilePath.isEmpty())
        return true;
    if (p.DbLock.IsHeld() || p.DbLock.Acquire(p.DbFilePath))
        return true;
    const QString title = QStringLiteral("Tempolark cannot be ") + Operation + QStringLiteral(" at this time!");
    // A lock file that cannot be made or opened says nothing of whether a clock runs: the panel
    // cannot keep one out, so it refuses, and says what stands in the way.
    if (p.DbLock.LastProblem() == DbLockFile::Problem::CannotMake
        || p.DbLock.LastProblem() == DbLockFile::Problem::CannotOpen) {
        const QFileInfo lock(p.DbLock.ProblemPath());
        const bool cannotMake = p.DbLock.LastProblem() == DbLockFile::Problem::CannotMake;
        dialogs::MsgBox(QStringLiteral("The Tempolark database can not be ") + Operation + QStringLiteral(", because its lock file ")
                            + lock.fileName() + (cannotMake ? QStringLiteral(" cannot be made in the folder")
                                                            : QStringLiteral(" cannot be opened in the folder"))
                            + CrLf + Native(lock.absolutePath()) + CrLf + QStringLiteral("(") + p.DbLock.LastReason()
                            + QStringLiteral("), so no Tempolark could be kept out meanwhile.") + CrLf + CrLf
                            + (cannotMake ? QStringLiteral("Ask whoever looks after this computer to let you write to that folder, then try again.")
                                          : QStringLiteral("Ask whoever looks after this computer to let you read that file, then try again.")),
                        dialogs::Critical | dialogs::OkOnly, title);
        return false;
    }
    dialogs::MsgBox(QStringLiteral("The Tempolark database can not be ") + Operation + CrLf
                        + QStringLiteral("while the Tempolark is open.") + CrLf + CrLf
                        + QStringLiteral("Make sure that everyone exits Tempolark and then try again."),
                    dialogs::Critical | dialogs::OkOnly, title);
    return false;
}

bool LockStillHeld(UtilityProgram& p, const QString& Operation)
{
    if (p.DbLock.StillGuards())
        return true;
    p.DbLock.Release();
    return OkTo(p, Operation);
}

QStringList DatabaseFiles(const QString& db)
{
    if (db.isEmpty())
        return {};
    QStringList files;
    for (const QString& path : {db, FileItself(db)}) {
        files << path << JournalOf(path) << path + QStringLiteral("-wal") << DbLockFile::PathFor(path);
    }
    files.removeDuplicates();
    return files;
}

bool CheckDatabase(const QString& path, QString* why, const std::function<bool()>& processMessages)
{
    Db db = Open(path, SQLITE_OPEN_READONLY, why);
    if (!db)
        return false;
    Stmt check = Prepare(db.get(), QStringLiteral("PRAGMA integrity_check"), why);
    if (!check)
        return false;
    WhileRunning running(db.get(), processMessages);
    if (sqlite3_step(check.get()) != SQLITE_ROW) {
        *why = running.Stopped() ? QString() : LastError(db.get());
        return false;
    }
    const QString verdict = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0)));
    if (verdict != QLatin1String("ok")) {
        *why = QStringLiteral("integrity check: ") + verdict;
        return false;
    }
    check.reset();
    QStringList missing;
    for (const QString& table : ProgramTables()) {
        Stmt found = Prepare(db.get(),
                             QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE"), why);
        if (!found)
            return false;
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(found.get(), 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(found.get()) != SQLITE_ROW)
            missing << table;
    }
    if (!missing.isEmpty()) {
        *why = QStringLiteral("the file lacks the table(s) ") + missing.join(QStringLiteral(", "))
            + QStringLiteral(": it is not a whole Tempolark database");
        return false;
    }
    Stmt version = Prepare(db.get(), QStringLiteral("SELECT VersionNmbr FROM DbVersion"), why);
    if (!version)
        return false;
    if (sqlite3_step(version.get()) != SQLITE_ROW) {
        *why = QStringLiteral("the file holds no schema version");
        return false;
    }
    return true;
}

std::optional<std::map<QString, qint64>> TableRowCounts(const QString& path, QString* why)
{
    Db db = Open(path, SQLITE_OPEN_READONLY, why);
    if (!db)
        return std::nullopt;
    Stmt tables = Prepare(db.get(), QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name"), why);
    if (!tables)
        return std::nullopt;
    std::map<QString, qint64> counts;
    int rc;
    while ((rc = sqlite3_step(tables.get())) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(tables.get(), 0)));
        Stmt count = Prepare(db.get(), QStringLiteral("SELECT count(*) FROM ") + Quoted(name), why);
        if (!count || sqlite3_step(count.get()) != SQLITE_ROW) {
            if (count)
                *why = LastError(db.get());
            return std::nullopt;
        }
        counts[name] = sqlite3_column_int64(count.get(), 0);
    }
    if (rc != SQLITE_DONE) {
        *why = LastError(db.get());
        return std::nullopt;
    }
    return counts;
}

bool SettleDatabase(const QString& dbPath, QString* why)
{
    // SQLite keeps the journal beside the file a link leads to.
    const QString path = FileItself(dbPath);
    if (!QFileInfo::exists(JournalOf(path)))
        return true;
    QString reason;
    Db db = Open(path, SQLITE_OPEN_READWRITE, &reason);
    if (db && sqlite3_exec(db.get(), "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    if (db)
        reason = LastError(db.get());
    *why = QStringLiteral("The database has an unfinished change (%1) that cannot be played back: %2")
               .arg(Native(JournalOf(path)), reason);
    return false;
}

bool HasRoom(const QString& folder, qint64 needed, QString* why)
{
    const QStorageInfo storage(folder);
    // A folder whose free space cannot be told is left to the write itself to report.
    if (!storage.isValid() || storage.bytesAvailable() < 0 || storage.bytesAvailable() >= needed)
        return true;
    *why = QStringLiteral("There is not room enough in the folder %1: %2 bytes are needed there and %3 are free.")
               .arg(Native(folder))
               .arg(needed)
               .arg(storage.bytesAvailable());
    return false;
}

bool VacuumInto(const QString& db, const QString& target, QString* why)
{
    Db source = Open(db, SQLITE_OPEN_READWRITE, why);
    if (!source)
        return false;
    Stmt vacuum = Prepare(source.get(), QStringLiteral("VACUUM INTO ?1"), why);
    if (!vacuum)
        return false;
    const QByteArray name = QFile::encodeName(target);
    sqlite3_bind_text(vacuum.get(), 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(vacuum.get()) != SQLITE_DONE) {
        *why = LastError(source.get());
        return false;
    }
    return true;
}

bool SnapshotDatabase(const QString& db, const QString& target, const std::function<void(double)>& percent,
                      const std::function<bool()>& cancel, QString* why)
{
    Db source = Open(db, SQLITE_OPEN_READONLY, why);
    if (!source)
        return false;
    Db copy = Open(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, why);
    if (!copy)
        return false;
    // The copy is a new scratch file that is read back whole or thrown away: a journal and a flush
    // to the disk would protect nothing.
    if (sqlite3_exec(copy.get(), "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr)
        != SQLITE_OK) {
        *why = LastError(copy.get());
        return false;
    }
    sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", source.get(), "main");
    if (!backup) {
        *why = LastError(copy.get());
        return false;
    }
    constexpr int PagesPerStep = 4096;
    int rc;
    do {
        rc = sqlite3_backup_step(backup, PagesPerStep);
        const int total = sqlite3_backup_pagecount(backup);
        if (percent && total > 0)
            percent(100.0 * (total - sqlite3_backup_remaining(backup)) / total);
        if (rc == SQLITE_OK && cancel && cancel()) {
            sqlite3_backup_finish(backup);
            why->clear();
            return false;
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        *why = QString::fromUtf8(sqlite3_errstr(rc));
        return false;
    }
    return true;
}

bool PlainRename(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool SwapIn(const QString& db, const QString& replacement, const QString& keepAs, const RenameFile& rename,
            QString* why)
{
    if (!SyncPath(replacement, false)) {
        *why = QStringLiteral("%1 cannot be written to the disk: %2").arg(QDir::toNativeSeparators(replacement), ErrnoText());
        return false;
    }
    if (!KeepCopy(db, keepAs, why))
        return false;
    if (!rename(replacement, db)) {
        *why = QStringLiteral("%1 cannot be renamed to %2: %3")
                   .arg(QDir::toNativeSeparators(replacement), QDir::toNativeSeparators(db), ErrnoText());
        if (!QFileInfo::exists(db))
            PlainRename(keepAs, db);
        else
            QFile::remove(keepAs);
        return false;
    }
    SyncPath(QFileInfo(db).absolutePath(), true);
    return true;
}

CompactResult CompactDatabase(const QString& dbPath, const QString& newPath, const QString& oldPath,
                              const std::function<bool()>& beforeSwap, const RenameFile& rename)
{
    CompactResult r;
    const QString db = FileItself(dbPath);
    RemoveScratchLeftovers(FolderOf(db));
    for (const QString& leftover : {newPath, oldPath}) {
        if (QFileInfo::exists(leftover))
            QFile::remove(leftover);
    }
    r.OldSize = QFileInfo(db).size();
    if (!SettleDatabase(db, &r.Why) || !HasRoom(FolderOf(newPath), r.OldSize, &r.Why))
        return r;
    const auto counts = TableRowCounts(db, &r.Why);
    if (!counts)
        return r;
    if (!VacuumInto(db, newPath, &r.Why)) {
        r.Why = QStringLiteral("The compacted copy cannot be written in the folder %1: %2").arg(Native(FolderOf(newPath)), r.Why);
        QFile::remove(newPath);
        return r;
    }
    const auto newCounts = TableRowCounts(newPath, &r.Why);
    if (!CheckDatabase(newPath, &r.Why) || !newCounts || *newCounts != *counts) {
        if (newCounts && *newCounts != *counts)
            r.Why = QStringLiteral("the compacted copy does not hold every row");
        QFile::remove(newPath);
        return r;
    }
    if (beforeSwap && !beforeSwap()) {
        r.Why = QStringLiteral("the database is in use");
        QFile::remove(newPath);
        return r;
    }
    if (!SwapIn(db, newPath, oldPath, rename, &r.Why)) {
        r.NewSize = QFileInfo(db).size();
        return r;
    }
    r.Compacted = true;
    r.NewSize = QFileInfo(db).size();
    return r;
}

bool IsRestorableEntry(const QString& name, bool isLink, bool isFolder, const QString& dbFileName)
{
    if (isLink || isFolder || name.isEmpty())
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':'))
        || name == QLatin1String("..") || name == QLatin1String("."))
        return false;
    return name == dbFileName;
}
