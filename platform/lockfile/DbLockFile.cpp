#include "platform/lockfile/DbLockFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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
    const QString path = PathFor(databasePath);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    if (::flock(fd, (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        ::close(fd);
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

bool DbLockFile::InUse(const QString& databasePath)
{
    if (!QFileInfo::exists(PathFor(databasePath)))
        return false;
    DbLockFile probe;
    return !probe.Acquire(databasePath, Mode::Exclusive);
}
