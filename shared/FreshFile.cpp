#include "shared/FreshFile.h"

#include "platform/process/DiskWrites.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FreshFile::FreshFile(const QString& folder, const QString& stem, mode_t mode)
{
    // A name taken meanwhile, by chance or on purpose, is passed over for another.
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
        const QString name = stem + QLatin1Char('.')
            + QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, QLatin1Char('0'));
        path_ = QDir(folder).filePath(name);
        fd_ = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        errorNumber_ = errno;
        error_ = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path_), process::SystemReason());
        path_.clear();
    }
}

FreshFile::~FreshFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool FreshFile::TakeRightsOf(const struct stat& old) const
{
    return fd_ >= 0 && GiveRightsOf(fd_, old);
}

bool FreshFile::StillNamed() const
{
    struct stat held {}, named {};
    if (fd_ < 0 || ::fstat(fd_, &held) != 0 || ::lstat(QFile::encodeName(path_).constData(), &named) != 0)
        return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void FreshFile::Remove()
{
    if (StillNamed())
        ::unlink(QFile::encodeName(path_).constData());
}

bool GiveRightsOf(int fd, const struct stat& old)
{
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    // Only a privileged process may give a file away; the owner is kept where it can be.
    if (now.st_uid != old.st_uid)
        (void)::fchown(fd, old.st_uid, static_cast<gid_t>(-1));
    if (now.st_gid != old.st_gid)
        (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    // After the owner and group: changing them clears the set-id bits.
    (void)::fchmod(fd, old.st_mode & 07777);
    // The access bits are what the other users keep; a set-id bit the system drops is no access lost.
    return ::fstat(fd, &now) == 0 && now.st_gid == old.st_gid && (now.st_mode & 0777) == (old.st_mode & 0777);
}
