#include "platform/lockfile/DbLockFile.h"

#include "platform/process/DiskWrites.h"
#include "platform/process/PlainFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A lock file made by one user must serve every user who may write the database: it gets the
// database's own group and write bits, and anybody may read it (a shared lock needs no more).
void ShareLike(int fd, const QByteArray& databasePath)
{
    struct stat db {};
    if (::stat(databasePath.constData(), &db) != 0)
        return;
    if (::fchown(fd, static_cast<uid_t>(-1), db.st_gid) != 0) {
        // Not a member of that group: the bits below still let the others in.
    }
    ::fchmod(fd, (db.st_mode & 0666) | 0444);
}

}

DbLockFile::~DbLockFile()
{
    Release();
}

QString DbLockFile::PathFor(const QString& databasePath)
{
    const QFileInfo info(databasePath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".ldb"));
}

bool DbLockFile::Acquire(const QString& databasePath, Mode mode)
{
    Release();
    problem_ = Problem::None;
    reason_.clear();
    const QString path = PathFor(databasePath);
    const QByteArray name = QFile::encodeName(path);
    // Anybody who may write the folder could have put something else under the name: opened the
    // usual way, a FIFO would keep every clock and the panel waiting for ever, and a link would
    // lock a file of its maker's choosing.
    QString odd;
    int fd = process::OpenPlainFile(name, O_RDWR | O_CREAT | O_EXCL, 0666, &odd);
    if (fd >= 0) {
        ShareLike(fd, QFile::encodeName(databasePath));
    } else if (errno == EEXIST && odd.isEmpty()) {
        fd = process::OpenPlainFile(name, O_RDWR, 0, &odd);
        // flock needs no write right, so a lock file made by another user still serves.
        if (fd < 0 && odd.isEmpty() && (errno == EACCES || errno == EROFS || errno == EPERM))
            fd = process::OpenPlainFile(name, O_RDONLY, 0, &odd);
        if (fd < 0) {
            problem_ = odd.isEmpty() ? Problem::CannotOpen : Problem::NotAFile;
            reason_ = odd.isEmpty() ? process::SystemReason() : odd;
            return false;
        }
    } else {
        problem_ = odd.isEmpty() ? Problem::CannotMake : Problem::NotAFile;
        reason_ = odd.isEmpty() ? process::SystemReason() : odd;
        return false;
    }
    if (::flock(fd, (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        ::close(fd);
        problem_ = Problem::Busy;
        return false;
    }
    fd_ = fd;
    path_ = path;
    return true;
}

void DbLockFile::Release()
{
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
    fd_ = -1;
    path_.clear();
}

bool DbLockFile::TryExclusive()
{
    if (fd_ < 0)
        return false;
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
        return true;
    // A failed conversion may have let go of the shared lock on the way.
    if (::flock(fd_, LOCK_SH | LOCK_NB) != 0)
        Release();
    return false;
}

bool DbLockFile::ToShared()
{
    if (fd_ < 0)
        return false;
    if (::flock(fd_, LOCK_SH | LOCK_NB) == 0)
        return true;
    Release();
    return false;
}

bool DbLockFile::StillGuards() const
{
    if (fd_ < 0)
        return false;
    struct stat held {}, named {};
    if (::fstat(fd_, &held) != 0 || ::lstat(QFile::encodeName(path_).constData(), &named) != 0)
        return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool DbLockFile::InUse(const QString& databasePath)
{
    if (!QFileInfo::exists(PathFor(databasePath)))
        return false;
    DbLockFile probe;
    return !probe.Acquire(databasePath, Mode::Exclusive);
}
