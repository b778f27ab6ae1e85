#include "utilitypanel/DbSwap.h"

#include "platform/process/DiskWrites.h"
#include "platform/process/PlainFile.h"
#include "shared/FreshFile.h"
#include "utilitypanel/DbFiles.h"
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

// A new file takes the rights of the one it replaces, so every user of a shared folder keeps the
// access they had: the mode, the group and, where this process may give it, the owner.
bool GiveRightsOf(const QString& db, int fd, const QString& replacement, QString* why)
{
    struct stat old {};
    if (::stat(QFile::encodeName(db).constData(), &old) != 0)
        return true;
    if (::GiveRightsOf(fd, old))
        return true;
    const struct group* g = ::getgrgid(old.st_gid);
    *why = QStringLiteral("%1 cannot be given the group %2 and the mode %3 of %4, so the other users of the folder "
                          "would lose their access to the database. Nothing was replaced.")
               .arg(QFileInfo(replacement).fileName(), g ? QString::fromLocal8Bit(g->gr_name) : QString::number(old.st_gid),
                    QString::number(old.st_mode & 0777, 8), Native(db));
    return false;
}

// Moves `from` to `to` only while nothing is at `to`.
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

// A whole copy of `db` as `keepAs`, for a file system without second names: made in a work folder of
// its own, with the database's rights, on the disk, and only then given the name. Read through the
// descriptor the swap holds: closing any other descriptor of the file would end SQLite's lock on it.
bool CopyAside(const QString& db, int dbFd, const QString& keepAs, const SwapSteps& steps, QString* why)
{
    WorkFolder work(FolderOf(keepAs));
    const QString name = QFileInfo(keepAs).fileName();
    if (!work.IsValid() || !work.MakeFile(name, why))
        return false;
    const QString part = work.Reach(name);
    FileDescriptor fd(::open(QFile::encodeName(part).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        *why = process::SystemReason();
        return false;
    }
    std::vector<char> chunk(1 << 20);
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(dbFd, chunk.data(), chunk.size(), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *why = process::SystemReason();
            return false;
        }
        if (got == 0)
            break;
        if (const int error = process::WriteAll(fd.get(), chunk.data(), static_cast<std::size_t>(got)); error != 0) {
            *why = process::SystemReason(error);
            return false;
        }
        at += got;
    }
    if (!GiveRightsOf(db, fd.get(), keepAs, why))
        return false;
    if (!steps.Sync(fd.get()) || !RenameNoReplace(part, keepAs)) {
        *why = process::SystemReason();
        return false;
    }
    return true;
}

// Who owns the entry at `path` and what it is, for a message that says what is in the way.
QString EntryDescription(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    const QString kind = S_ISREG(st.st_mode) ? QStringLiteral("a file") : process::KindOf(st.st_mode);
    const struct passwd* owner = ::getpwuid(st.st_uid);
    return QStringLiteral("%1 that belongs to %2")
        .arg(kind, owner ? QString::fromLocal8Bit(owner->pw_name) : QStringLiteral("user %1").arg(st.st_uid));
}

bool KeepCopy(const QString& db, int dbFd, const QString& keepAs, const SwapSteps& steps, QString* why)
{
    // A kept database is never overwritten by another, nor reached through a link put in its place.
    if (steps.Link(db, keepAs))
        return true;
    QString reason = process::SystemReason();
    if (errno != EEXIST && CopyAside(db, dbFd, keepAs, steps, &reason))
        return true;
    *why = EntryExists(keepAs)
        ? QStringLiteral("%1 is in the way: %2. Only its owner, or whoever looks after this computer, can move it.")
              .arg(Native(keepAs), EntryDescription(keepAs))
        : QStringLiteral("%1 cannot be kept as %2: %3").arg(Native(db), Native(keepAs), reason);
    return false;
}

// Bytes 24 to 27 of the header, big-endian, beside what the file itself says of itself; a file too
// short to have them counts as 0.
std::optional<DatabaseStamp> StampOfOpenFile(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    unsigned char counter[4] = {};
    const ssize_t got = ::pread(fd, counter, sizeof counter, 24);
    DatabaseStamp stamp;
    stamp.Node = FileNode{st.st_dev, st.st_ino};
    stamp.Size = st.st_size;
    stamp.ModifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (got == static_cast<ssize_t>(sizeof counter))
        stamp.ChangeCounter = quint32(counter[0]) << 24 | quint32(counter[1]) << 16 | quint32(counter[2]) << 8 | counter[3];
    return stamp;
}

// SQLite's own write lock on the database file (the one every clock's commit needs), held from the
// swap's last look at the file until it no longer bears the database's name. A clock that wants to
// commit meanwhile waits on it; once it is let go, that clock's file has been moved, and SQLite
// refuses its write (SQLITE_READONLY_DBMOVED) instead of putting it into the file kept aside.
class WriteLock {
public:
    // Closing a descriptor of a file ends every lock this process holds on it, SQLite's included:
    // the file is opened here first, read only through this descriptor while the lock is held, and
    // closed only once the connection is.
    bool Take(const QString& db, QString* why)
    {
        QString odd;
        fd_ = process::OpenPlainFile(QFile::encodeName(db), O_RDONLY | O_CLOEXEC, 0, &odd);
        if (fd_ < 0) {
            *why = QStringLiteral("%1 cannot be read as a database file: %2")
                       .arg(Native(db), odd.isEmpty() ? process::SystemReason() : QStringLiteral("it is ") + odd);
            return false;
        }
        QString reason;
        conn_ = Open(db, SQLITE_OPEN_READWRITE, &reason);
        // A file this user may only read cannot be locked against writers.
        if (conn_ && sqlite3_db_readonly(conn_.get(), "main") == 1)
            reason = QStringLiteral("this user may not write it, so no Tempolark could be kept from writing to it meanwhile");
        else if (conn_ && sqlite3_exec(conn_.get(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK)
            return InPlace(db, why);
        else if (conn_)
            reason = LastError(conn_.get());
        *why = QStringLiteral("%1 cannot be kept from every Tempolark while it is replaced (%2). Nothing was replaced; "
                              "try again once nobody uses Tempolark.")
                   .arg(Native(db), reason);
        return false;
    }
    ~WriteLock()
    {
        // Nothing was written through the connection: the rollback only lets the lock go.
        if (conn_)
            sqlite3_exec(conn_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        conn_.reset();
        if (fd_ >= 0)
            ::close(fd_);
    }
    int Fd() const { return fd_; }
    sqlite3* Connection() const { return conn_.get(); }

private:
    // The connection, the descriptor and the database's name all lead to the same file.
    bool InPlace(const QString& db, QString* why) const
    {
        int moved = 0;
        struct stat held {};
        struct stat named {};
        if (sqlite3_file_control(conn_.get(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved == 0
            && ::fstat(fd_, &held) == 0 && IsPlainFile(db, &named) && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino)
            return true;
        *why = ChangedSinceCopiedText(db);
        return false;
    }

    int fd_ = -1;
    Db conn_;
};

} // namespace

bool SecondName(const QString& from, const QString& to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

std::optional<DatabaseStamp> StampOf(const QString& db, QString* why)
{
    QString odd;
    FileDescriptor fd(process::OpenPlainFile(QFile::encodeName(db), O_RDONLY | O_CLOEXEC, 0, &odd));
    const auto stamp = fd.get() < 0 ? std::nullopt : StampOfOpenFile(fd.get());
    if (!stamp)
        *why = QStringLiteral("%1 cannot be read as a database file: %2")
                   .arg(Native(db), odd.isEmpty() ? process::SystemReason() : QStringLiteral("it is ") + odd);
    return stamp;
}

QString ChangedSinceCopiedText(const QString& db)
{
    return QStringLiteral("%1 has changed since the copy was made from it: a Tempolark has used it meanwhile, after "
                          "its lock file was taken away. The database is kept as it is, with every change, and the "
                          "copy was thrown away. Try again once nobody uses Tempolark.")
        .arg(Native(db));
}

bool SwapIn(const QString& db, const QString& replacement, const QString& keepAs, const SwapSteps& steps, QString* why,
            const SwapChecks& checks)
{
    const QString shown = QFileInfo(replacement).fileName();
    // Only the file written goes in, never a link or another file put under its name.
    QString odd;
    FileDescriptor fd(process::OpenPlainFile(QFile::encodeName(replacement), O_RDWR | O_CLOEXEC, 0, &odd));
    struct stat written {};
    if (fd.get() < 0 || ::fstat(fd.get(), &written) != 0) {
        *why = QStringLiteral("%1 cannot be opened as the file that was written: %2")
                   .arg(shown, odd.isEmpty() ? process::SystemReason() : QStringLiteral("it is ") + odd);
        return false;
    }
    if (checks.Written && !(*checks.Written == FileNode{written.st_dev, written.st_ino})) {
        *why = QStringLiteral("%1 is not the file this run wrote: something else was put in its place. Nothing was "
                              "replaced.")
                   .arg(shown);
        return false;
    }
    if (!keepAs.isEmpty() && !GiveRightsOf(db, fd.get(), replacement, why))
        return false;
    if (!steps.Sync(fd.get())) {
        *why = QStringLiteral("%1 cannot be written to the disk: %2").arg(shown, process::SystemReason());
        return false;
    }
    // Until the swap is confirmed the new file may still be moved out again, and a clock that opens
    // it by the database's name meanwhile would commit into a file that ends up under no name: it
    // waits on this lock instead, and finds its file moved if the previous one is put back.
    WriteLock replacing;
    if (!replacing.Take(replacement, why))
        return false;
    // From the last look until the rename, no clock commits into the database: a commit either came
    // before the look, and the swap is refused, or waits until the file is no longer the database.
    std::optional<WriteLock> lock;
    if (!keepAs.isEmpty()) {
        if (!lock.emplace().Take(db, why))
            return false;
        if (steps.WriteLockHeld)
            steps.WriteLockHeld();
        if (checks.CopiedFrom && StampOfOpenFile(lock->Fd()) != checks.CopiedFrom) {
            *why = ChangedSinceCopiedText(db);
            return false;
        }
        if (!KeepCopy(db, lock->Fd(), keepAs, steps, why))
            return false;
    }
    // Puts the previous file (or no file) back under the database's name.
    const auto putBack = [&] {
        struct stat there {};
        if (!keepAs.isEmpty())
            PlainRename(keepAs, db);
        else if (IsPlainFile(db, &there) && there.st_dev == written.st_dev && there.st_ino == written.st_ino)
            ::unlink(QFile::encodeName(db).constData());
    };
    // With no previous file, whatever turns up under the database's name meanwhile is somebody's
    // database and stays.
    if (keepAs.isEmpty() ? !RenameNoReplace(replacement, db) : !steps.Rename(replacement, db)) {
        *why = QStringLiteral("%1 cannot be renamed to %2: %3").arg(shown, Native(db), process::SystemReason());
        if (keepAs.isEmpty())
            return false;
        if (!EntryExists(db))
            PlainRename(keepAs, db);
        else
            ::unlink(QFile::encodeName(keepAs).constData());
        return false;
    }
    if (!steps.Flush(FolderOf(db))) {
        *why = QStringLiteral("The folder %1 cannot be written to the disk: %2").arg(Native(FolderOf(db)), process::SystemReason());
        putBack();
        return false;
    }
    struct stat there {};
    if (!IsPlainFile(db, &there) || there.st_dev != written.st_dev || there.st_ino != written.st_ino) {
        *why = QStringLiteral("%1 does not lead to the file that was written").arg(Native(db));
        putBack();
        return false;
    }
    QString unconfirmed;
    // Read through the held lock: a connection of its own would be kept out by it.
    if (!ConfirmInPlace(db, replacing.Connection(), &unconfirmed)) {
        *why = QStringLiteral("%1 did not open as the database under its own name: %2").arg(Native(db), unconfirmed);
        putBack();
        return false;
    }
    return true;
}

