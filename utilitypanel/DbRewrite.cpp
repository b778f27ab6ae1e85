#include "utilitypanel/DbRewrite.h"

#include "platform/process/DiskWrites.h"
#include "platform/process/PlainFile.h"
#include "shared/FreshFile.h"
#include "utilitypanel/DbMaintenance.h"
#include "utilitypanel/ScratchFiles.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dbfiles;

namespace {

QString GroupName(gid_t gid)
{
    const struct group* g = ::getgrgid(gid);
    return g ? QString::fromLocal8Bit(g->gr_name) : QString::number(gid);
}

QString OwnerName(uid_t uid)
{
    const struct passwd* owner = ::getpwuid(uid);
    return owner ? QString::fromLocal8Bit(owner->pw_name) : QStringLiteral("user %1").arg(uid);
}

QString RightsRefusedText(const QString& db, const QString& file, const struct stat& old)
{
    return QStringLiteral("%1 cannot be given the group %2 and the mode %3 of %4, so the other users of the folder "
                          "would lose their access to the database. Nothing was replaced.")
        .arg(file, GroupName(old.st_gid), QString::number(old.st_mode & 0777, 8), Native(db));
}

// Whether this process may give a file of its own the group `gid`.
bool MayGiveGroup(gid_t gid)
{
    if (::geteuid() == 0 || ::getegid() == gid)
        return true;
    std::vector<gid_t> groups(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
    const int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
    for (int i = 0; i < n; ++i) {
        if (groups[static_cast<size_t>(i)] == gid)
            return true;
    }
    return false;
}

// Who owns the entry at `path` and what it is, for a message that says what is in the way.
QString EntryDescription(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    const QString kind = S_ISREG(st.st_mode) ? QStringLiteral("a file") : process::KindOf(st.st_mode);
    return QStringLiteral("%1 that belongs to %2").arg(kind, OwnerName(st.st_uid));
}

// SQLite's file change counter (bytes 24 to 27 of the header, big-endian), read through the very file
// the connection holds: every commit moves it on. A descriptor of our own would not do, as closing it
// would end every lock this process holds on the file, SQLite's included.
std::optional<quint32> ChangeCounter(sqlite3* conn)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(conn, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return std::nullopt;
    unsigned char counter[4] = {};
    const int rc = file->pMethods->xRead(file, counter, sizeof counter, 24);
    if (rc == SQLITE_IOERR_SHORT_READ)
        return 0;
    if (rc != SQLITE_OK)
        return std::nullopt;
    return quint32(counter[0]) << 24 | quint32(counter[1]) << 16 | quint32(counter[2]) << 8 | counter[3];
}

// The connection's file still bears the database's name.
bool StillNamed(sqlite3* conn)
{
    int moved = 1;
    return sqlite3_file_control(conn, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved == 0;
}

bool Exec(sqlite3* conn, const char* sql, QString* why)
{
    if (sqlite3_exec(conn, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    *why = LastError(conn);
    return false;
}

// The kept copy goes when nothing was replaced: only the very file the run made, never what somebody
// put under its name since.
void RemoveKept(const KeptDatabase& kept)
{
    struct stat st {};
    if (!kept.Path.isEmpty() && IsPlainFile(kept.Path, &st) && FileNode{st.st_dev, st.st_ino} == kept.Node)
        ::unlink(QFile::encodeName(kept.Path).constData());
}

// Copies the database `source` holds into the new file `target` through SQLite's backup interface.
// The copy is a new file that is checked whole and put on the disk afterwards: a journal would
// protect nothing.
bool BackUpInto(sqlite3* source, const QString& target, QString* why)
{
    Db copy = Open(target, SQLITE_OPEN_READWRITE, why);
    if (!copy || !Exec(copy.get(), "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", why))
        return false;
    sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", source, "main");
    if (!backup) {
        *why = LastError(copy.get());
        return false;
    }
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        *why = QString::fromUtf8(sqlite3_errstr(rc));
        return false;
    }
    return true;
}

QString MovedSinceKeptText(const QString& db, const QString& kept)
{
    return QStringLiteral("%1 is no longer the file that was kept: it was moved away or something was put in its place "
                          "meanwhile. Nothing was written to it, and what it held is kept as %2.")
        .arg(Native(db), Native(kept));
}

// Why a run that kept `db` writes nothing once the database no longer is what it kept.
QString ChangedSinceCopiedText(const QString& db)
{
    return QStringLiteral("%1 has changed since the copy was made from it: a Tempolark has used it meanwhile, after "
                          "its lock file was taken away. The database is kept as it is, with every change, and the "
                          "copy was thrown away. Try again once nobody uses Tempolark.")
        .arg(Native(db));
}

// A -wal beside a database in the rollback journal's mode is nobody's: SQLite would take it for part
// of the database all the same.
std::optional<QString> StrayWal(sqlite3* conn)
{
    const QString wal = QString::fromUtf8(sqlite3_db_filename(conn, "main")) + QStringLiteral("-wal");
    if (!EntryExists(wal))
        return std::nullopt;
    return QStringLiteral("%1 lies beside the database and would be played into it. Nothing was written; remove it "
                          "and try again.")
        .arg(Native(wal));
}

// Nothing was written: the kept copy goes while the database is still under its name, and stays as
// the only copy of what it held when the database was moved away meanwhile.
QString Abandon(sqlite3* conn, const KeptDatabase& kept, const QString& why)
{
    if (StillNamed(conn)) {
        RemoveKept(kept);
        return why;
    }
    return MovedSinceKeptText(QString::fromUtf8(sqlite3_db_filename(conn, "main")), kept.Path);
}

} // namespace

bool RenameNoReplace(const QString& from, const QString& to)
{
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    // A file system that cannot promise it.
    return !EntryExists(to) && std::rename(a.constData(), b.constData()) == 0;
}

Db OpenToRewrite(const QString& db, const QString& operation, QString* why)
{
    Db conn = Open(db, SQLITE_OPEN_READWRITE, why);
    if (!conn)
        return nullptr;
    struct stat st {};
    if (::stat(QFile::encodeName(db).constData(), &st) != 0) {
        *why = QStringLiteral("%1 cannot be read as a database file: %2").arg(Native(db), process::SystemReason());
        return nullptr;
    }
    // SQLite opens a file this user may only read for reading, and says so only when asked.
    if (sqlite3_db_readonly(conn.get(), "main") == 1) {
        *why = QStringLiteral("%1 cannot be %2 by this user: this user may not write it. Nothing was copied or "
                              "changed. Ask the file's owner (%3) or whoever looks after this computer to let you write "
                              "it: members of its group %4 write it when its mode lets the group write (now %5), so "
                              "being made a member of that group helps; or let somebody who may write it do this.")
                   .arg(Native(db), operation.toLower(), OwnerName(st.st_uid), GroupName(st.st_gid),
                        QString::number(st.st_mode & 0777, 8));
        return nullptr;
    }
    if (!MayGiveGroup(st.st_gid)) {
        *why = RightsRefusedText(db, QFileInfo(db).fileName() + QStringLiteral("'s kept copy"), st);
        return nullptr;
    }
    return conn;
}

bool KeepDatabase(sqlite3* conn, const QString& db, WorkFolder& work, const QString& keepAs, const RewriteSteps& steps,
                  KeptDatabase* kept, QString* why, const std::function<bool()>& processMessages)
{
    const QString name = QFileInfo(keepAs).fileName();
    if (!work.MakeFile(name, why, &kept->Node))
        return false;
    const QString part = work.Reach(name);
    FileDescriptor fd(::open(QFile::encodeName(part).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    struct stat old {};
    if (fd.get() < 0 || ::stat(QFile::encodeName(db).constData(), &old) != 0) {
        *why = QStringLiteral("%1 cannot be kept as %2: %3").arg(Native(db), Native(keepAs), process::SystemReason());
        return false;
    }
    // Before a byte is copied: a copy the other users could not read is no copy kept for them.
    if (!GiveRightsOf(fd.get(), old)) {
        *why = RightsRefusedText(db, name, old);
        return false;
    }
    // From here until the write no clock commits: what is kept is what the write replaces. A clock
    // that wants to write meanwhile waits on SQLite's lock, as it does on another clock's punch.
    if (!Exec(conn, "BEGIN IMMEDIATE", why))
        return false;
    const auto fail = [&](const QString& reason) {
        *why = reason;
        sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    if (steps.KeepHeld)
        steps.KeepHeld();
    const auto counter = ChangeCounter(conn);
    if (!counter || !StillNamed(conn))
        return fail(ChangedSinceCopiedText(db));
    kept->ChangeCounter = *counter;
    QString reason;
    const auto counts = RowCounts(conn, &reason);
    if (!counts)
        return fail(reason);
    kept->Counts = *counts;
    // Read through a connection of its own: SQLite copies nothing from one that holds the write
    // lock. Nobody else writes meanwhile, so it reads what `conn` holds.
    {
        Db reader = Open(db, SQLITE_OPEN_READONLY, &reason);
        if (!reader || !BackUpInto(reader.get(), part, &reason) || !StillNamed(conn))
            return fail(QStringLiteral("%1 cannot be kept as %2: %3")
                            .arg(Native(db), Native(keepAs), reason.isEmpty() ? QStringLiteral("it was moved away") : reason));
    }
    const auto copied = TableRowCounts(part, &reason);
    const bool checked = copied && CheckDatabase(part, &reason, processMessages);
    if (!checked || *copied != kept->Counts) {
        // A check the window stopped.
        if (copied && !checked && reason.isEmpty())
            return fail(QString());
        return fail(QStringLiteral("The copy of %1 that was to be kept as %2 is not whole (%3). Nothing was changed.")
                        .arg(Native(db), Native(keepAs),
                             copied && *copied != kept->Counts ? QStringLiteral("it does not hold every row") : reason));
    }
    struct stat made {};
    if (::fstat(fd.get(), &made) != 0 || !(FileNode{made.st_dev, made.st_ino} == kept->Node) || !steps.Sync(fd.get()))
        return fail(QStringLiteral("%1 cannot be kept as %2: %3").arg(Native(db), Native(keepAs), process::SystemReason()));
    // A kept database is never written over another, nor reached through a link put in its place.
    if (!steps.Place(part, keepAs)) {
        const QString refused = process::SystemReason();
        return fail(EntryExists(keepAs)
                        ? QStringLiteral("%1 is in the way: %2. Only its owner, or whoever looks after this computer, can move it.")
                              .arg(Native(keepAs), EntryDescription(keepAs))
                        : QStringLiteral("%1 cannot be kept as %2: %3").arg(Native(db), Native(keepAs), refused));
    }
    kept->Path = keepAs;
    if (!steps.Flush(FolderOf(keepAs))) {
        const QString refused = process::SystemReason();
        RemoveKept(*kept);
        kept->Path.clear();
        return fail(QStringLiteral("The folder %1 cannot be written to the disk: %2").arg(Native(FolderOf(keepAs)), refused));
    }
    return true;
}

bool RewriteFrom(sqlite3* conn, const QString& db, const QString& source, const KeptDatabase& kept, const RewriteSteps& steps,
                 QString* why, bool* changed)
{
    const auto fail = [&](const QString& reason) {
        *why = Abandon(conn, kept, reason);
        return false;
    };
    QString reason;
    Db from = Open(source, SQLITE_OPEN_READONLY, &reason);
    if (!from) {
        sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
        return fail(QStringLiteral("%1 cannot be read: %2").arg(QFileInfo(source).fileName(), reason));
    }
    // The write transaction is taken up at once where the keep's leaves off (a backup cannot begin
    // while its destination's connection is in a transaction); a clock that commits in between makes
    // the database another than the one kept.
    if (!Exec(conn, "COMMIT", &reason))
        return fail(reason);
    sqlite3_backup* backup = sqlite3_backup_init(conn, "main", from.get(), "main");
    if (!backup)
        return fail(LastError(conn));
    // No page yet: the first step only takes SQLite's write lock on the database, waiting for a
    // clock that is writing, as a clock waits for another.
    int rc = sqlite3_backup_step(backup, 0);
    if (rc == SQLITE_OK) {
        if (steps.WriteLockHeld)
            steps.WriteLockHeld();
        if (ChangeCounter(conn) != kept.ChangeCounter || !StillNamed(conn)) {
            sqlite3_backup_finish(backup);
            if (changed)
                *changed = StillNamed(conn);
            return fail(ChangedSinceCopiedText(db));
        }
        if (const auto wal = StrayWal(conn)) {
            sqlite3_backup_finish(backup);
            return fail(*wal);
        }
        rc = sqlite3_backup_step(backup, -1);
    }
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE || finished != SQLITE_OK)
        return fail(QStringLiteral("%1 cannot be written: %2").arg(Native(db), QString::fromUtf8(sqlite3_errstr(rc != SQLITE_DONE ? rc : finished))));
    return true;
}

bool CompactInPlace(sqlite3* conn, const KeptDatabase& kept, const RewriteSteps& steps, QString* why)
{
    QString reason;
    if (!Exec(conn, "COMMIT", &reason) || !StillNamed(conn)) {
        *why = Abandon(conn, kept, reason);
        return false;
    }
    if (const auto wal = StrayWal(conn)) {
        *why = Abandon(conn, kept, *wal);
        return false;
    }
    // VACUUM takes SQLite's write lock on the database before it copies anything; the step is called
    // at its first progress call with the lock held.
    struct Hook {
        sqlite3* conn;
        const RewriteSteps& steps;
        bool called = false;
    } hook{conn, steps};
    if (steps.WriteLockHeld)
        sqlite3_progress_handler(
            conn, 1,
            [](void* arg) {
                auto* h = static_cast<Hook*>(arg);
                int lock = 0;
                if (!h->called && sqlite3_file_control(h->conn, "main", SQLITE_FCNTL_LOCKSTATE, &lock) == SQLITE_OK
                    && lock >= SQLITE_LOCK_EXCLUSIVE) {
                    h->called = true;
                    h->steps.WriteLockHeld();
                }
                return 0;
            },
            &hook);
    const bool vacuumed = Exec(conn, "VACUUM", &reason);
    sqlite3_progress_handler(conn, 0, nullptr, nullptr);
    if (!vacuumed) {
        *why = Abandon(conn, kept, QStringLiteral("The database cannot be compacted: %1").arg(reason));
        return false;
    }
    return true;
}
