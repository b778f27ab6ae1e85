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
        error_ = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path_), process::SystemReason());
        path_.clear();
    }
}

FreshFile::~FreshFile()
{
    if (fd_ >= 0)
        ::close(fd_);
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
