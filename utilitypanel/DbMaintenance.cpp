#include "utilitypanel/DbMaintenance.h"

#include "platform/ado/PlainFileVfs.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/lockfile/DbLockFile.h"
#include "shared/FileIdentity.h"
#include "shared/ProgramTables.h"
#include "utilitypanel/DbFiles.h"
#include "utilitypanel/ScratchFiles.h"
#include "utilitypanel/UtilityProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>

#include <sys/stat.h>
#include <unistd.h>

using namespace dbfiles;

namespace {

const QString CrLf = QStringLiteral("\r\n");

QString Quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The same name in the same folder, however the folder is reached.
bool SameEntry(const QString& a, const QString& b)
{
    const QFileInfo ia(a);
    const QFileInfo ib(b);
    const auto folder = FileNodeOf(ia.absolutePath());
    return ia.fileName() == ib.fileName() && folder && folder == FileNodeOf(ib.absolutePath());
}

// Removes a leftover entry that is not a folder, unless it is one of the names of the database's
// own files. Only the name goes: a link loses only itself, and a second name of the database (a
// compaction of an earlier version killed between keeping the previous file and its swap leaves one)
// leaves the file under its own name.
void RemoveLeftover(const QString& path, const QString& db)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return;
    const QStringList guarded = DatabaseFiles(db);
    if (std::any_of(guarded.begin(), guarded.end(), [&](const QString& g) { return SameEntry(path, g); }))
        return;
    ::unlink(QFile::encodeName(path).constData());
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

// Writes the header's user version as it is: a commit that changes no data.
void RewriteAHeaderValue(sqlite3* db)
{
    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &read, nullptr) != SQLITE_OK)
        return;
    const int version = sqlite3_step(read) == SQLITE_ROW ? sqlite3_column_int(read, 0) : -1;
    sqlite3_finalize(read);
    if (version >= 0)
        sqlite3_exec(db, QStringLiteral("PRAGMA user_version = %1").arg(version).toUtf8().constData(), nullptr, nullptr, nullptr);
}

} // namespace

bool OkTo(UtilityProgram& p, const QString& Operation)
{
    // Without a database path there is no file to guard; each window says so itself.
    if (p.DbFilePath.isEmpty())
        return true;
    if (p.DbLock.IsHeld())
        return true;
    p.LockTakenAgain = false;
    if (p.DbLock.Acquire(p.DbFilePath))
        return true;
    const QString title = QStringLiteral("Tempolark cannot be ") + Operation + QStringLiteral(" at this time!");
    // A lock file that cannot be made or opened says nothing of whether a clock runs: the panel
    // cannot keep one out, so it refuses, and says what stands in the way.
    if (p.DbLock.LastProblem() == DbLockFile::Problem::NotAFile) {
        const QFileInfo lock(p.DbLock.ProblemPath());
        dialogs::MsgBox(QStringLiteral("The Tempolark database can not be ") + Operation + QStringLiteral(", because its lock file ")
                            + lock.fileName() + QStringLiteral(" in the folder") + CrLf + Native(lock.absolutePath()) + CrLf
                            + QStringLiteral("is ") + p.DbLock.LastReason()
                            + QStringLiteral(", not a file, so no Tempolark could be kept out meanwhile.") + CrLf + CrLf
                            + QStringLiteral("Ask whoever looks after this computer to remove it, then try again."),
                        dialogs::Critical | dialogs::OkOnly, title);
        return false;
    }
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
    if (!OkTo(p, Operation))
        return false;
    // Taken again, the lock says nothing of what happened while it was away: whatever a clock wrote
    // meanwhile is in the database the run keeps, and the closing box tells of it.
    p.LockTakenAgain = true;
    return true;
}

QString LockTakenAgainText(const QString& db)
{
    return QStringLiteral("The lock file %1 was removed or replaced while the work went on, and had to be taken "
                          "again; the database was kept as it was then, with anything a Tempolark wrote meanwhile.")
        .arg(Native(DbLockFile::PathFor(FileItself(db))));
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

namespace {

// Every one of the program's tables and a DbVersion row: what the clock needs to find in a file.
bool HasProgramShape(sqlite3* db, QString* why)
{
    QStringList missing;
    for (const QString& table : ProgramTables()) {
        Stmt found = Prepare(db, QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE"), why);
        if (!found)
            return false;
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(found.get(), 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(found.get());
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            *why = LastError(db);
            return false;
        }
        if (rc != SQLITE_ROW)
            missing << table;
    }
    if (!missing.isEmpty()) {
        *why = QStringLiteral("the file lacks the table(s) ") + missing.join(QStringLiteral(", "))
            + QStringLiteral(": it is not a whole Tempolark database");
        return false;
    }
    Stmt version = Prepare(db, QStringLiteral("SELECT VersionNmbr FROM DbVersion"), why);
    if (!version)
        return false;
    if (sqlite3_step(version.get()) != SQLITE_ROW) {
        *why = QStringLiteral("the file holds no schema version");
        return false;
    }
    return true;
}

} // namespace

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
    return HasProgramShape(db.get(), why);
}

std::optional<std::map<QString, qint64>> TableRowCounts(const QString& path, QString* why)
{
    Db db = Open(path, SQLITE_OPEN_READONLY, why);
    if (!db)
        return std::nullopt;
    return RowCounts(db.get(), why);
}

std::optional<std::map<QString, qint64>> RowCounts(sqlite3* conn, QString* why)
{
    Stmt tables = Prepare(conn, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name"), why);
    if (!tables)
        return std::nullopt;
    std::map<QString, qint64> counts;
    int rc;
    while ((rc = sqlite3_step(tables.get())) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(tables.get(), 0)));
        Stmt count = Prepare(conn, QStringLiteral("SELECT count(*) FROM ") + Quoted(name), why);
        if (!count || sqlite3_step(count.get()) != SQLITE_ROW) {
            if (count)
                *why = LastError(conn);
            return std::nullopt;
        }
        counts[name] = sqlite3_column_int64(count.get(), 0);
    }
    if (rc != SQLITE_DONE) {
        *why = LastError(conn);
        return std::nullopt;
    }
    return counts;
}

bool SettleDatabase(const QString& dbPath, QString* why)
{
    // SQLite keeps the journal and the -wal beside the file a link leads to.
    const QString path = FileItself(dbPath);
    // SQLite would wait for ever on a FIFO under the database's name or one of the names it keeps
    // beside it, and would work through a link put there.
    if (const auto odd = OddDatabaseEntry(path)) {
        *why = odd->Path == path
            ? QStringLiteral("%1 is %2, not a database file; nothing was changed.").arg(Native(path), odd->Kind)
            : QStringLiteral("%1 is %2, not a file SQLite left beside the database; it is left alone, and nothing was "
                             "changed. Remove it and try again.")
                  .arg(Native(odd->Path), odd->Kind);
        return false;
    }
    const QString wal = path + QStringLiteral("-wal");
    const bool hasJournal = EntryExists(JournalOf(path));
    const bool hasWal = EntryExists(wal);
    if (!hasJournal && !hasWal)
        return true;
    QString reason;
    Db db = Open(path, SQLITE_OPEN_READWRITE, &reason);
    // Reading plays a hot journal back; leaving WAL mode checkpoints every committed frame of the
    // -wal into the file and removes it, which needs every other connection gone.
    if (db && sqlite3_exec(db.get(), "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) == SQLITE_OK
        && (!hasWal || sqlite3_exec(db.get(), "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) == SQLITE_OK)) {
        // A writer killed before its journal held anything leaves one that is not played back;
        // SQLite removes it at the next commit, which rewriting a header value makes.
        if (EntryExists(JournalOf(path)) && !EntryExists(wal))
            RewriteAHeaderValue(db.get());
        db.reset();
        if (!EntryExists(wal) && !EntryExists(JournalOf(path)))
            return true;
        reason = QStringLiteral("it is still there");
    } else if (db) {
        reason = LastError(db.get());
    }
    *why = QStringLiteral("The database has an unfinished change (%1) that cannot be played back: %2")
               .arg(Native(hasWal ? wal : JournalOf(path)), reason);
    return false;
}

bool UseRollbackJournal(const QString& path, QString* why)
{
    // Bytes 18 and 19 of the header say 2 in WAL mode.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return true;
    const QByteArray header = f.read(20);
    f.close();
    if (header.size() < 20 || (header.at(18) != 2 && header.at(19) != 2))
        return true;
    Db db = Open(path, SQLITE_OPEN_READWRITE, why);
    if (!db)
        return false;
    if (sqlite3_exec(db.get(), "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        *why = LastError(db.get());
        return false;
    }
    return true;
}

bool PathFitsTheEngine(const QString& path, QString* why)
{
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    const qsizetype limit = vfs ? vfs->mxPathname : 512;
    const qsizetype needed = QFile::encodeName(path).size() + JournalOf(QString()).size();
    if (needed <= limit)
        return true;
    *why = QStringLiteral("The path of the folder %1 is too long for the database engine: its work file there needs "
                          "%2 bytes with the name of its journal, and the engine takes at most %3. Nothing was "
                          "changed; give the database a folder with a shorter path.")
               .arg(Native(FolderOf(path)))
               .arg(needed)
               .arg(limit);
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
        const QString refused = ado::TakeRefusedFile();
        *why = !refused.isEmpty() && ado::IsOpenFailure(rc) ? refused : QString::fromUtf8(sqlite3_errstr(rc));
        return false;
    }
    return true;
}

void RemoveCompactionLeftovers(const QString& dbPath)
{
    if (dbPath.isEmpty())
        return;
    const QString copy = QDir(FolderOf(FileItself(dbPath))).filePath(CompactedCopyName);
    for (const QString& leftover : {copy, JournalOf(copy)}) {
        struct stat st {};
        if (IsPlainFile(leftover, &st))
            RemoveLeftover(leftover, dbPath);
    }
}

CompactResult CompactDatabase(const QString& dbPath, const QString& oldPath, const std::function<bool()>& beforeKeep,
                              const RewriteSteps& steps)
{
    CompactResult r;
    const QString db = FileItself(dbPath);
    const QString folder = FolderOf(db);
    // Before anything is copied or removed: a member who could not write the result is told at once.
    Db conn = OpenToRewrite(db, QStringLiteral("Compacted"), &r.Why);
    if (!conn)
        return r;
    RemoveScratchLeftovers(folder);
    RemoveCompactionLeftovers(dbPath);
    RemoveLeftover(oldPath, dbPath);
    r.OldSize = QFileInfo(db).size();
    // The kept copy, and the journal that holds the whole file while it is compacted.
    if (!SettleDatabase(db, &r.Why) || !HasRoom(folder, 2 * r.OldSize, &r.Why))
        return r;
    WorkFolder work(folder);
    if (!work.IsValid()) {
        r.Why = QStringLiteral("The previous database cannot be kept in the folder ") + work.ErrorString();
        return r;
    }
    if (!PathFitsTheEngine(work.FilePath(QFileInfo(oldPath).fileName()), &r.Why))
        return r;
    if (steps.WorkFolderMade)
        steps.WorkFolderMade(work.Path());
    if (beforeKeep && !beforeKeep()) {
        r.Why = QStringLiteral("the database is in use");
        return r;
    }
    KeptDatabase kept;
    if (!KeepDatabase(conn.get(), db, work, oldPath, steps, &kept, &r.Why) || !CompactInPlace(conn.get(), kept, steps, &r.Why)) {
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
