#include "utilitypanel/ScratchFiles.h"

#include "platform/process/DiskWrites.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Marker = QStringLiteral(".tlscratch-");

QString MachineName()
{
    QString name = QSysInfo::machineHostName();
    name.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
    return name.isEmpty() ? QStringLiteral("local") : name;
}

bool ProcessAlive(qint64 pid)
{
    if (pid <= 0)
        return true;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// A leftover of an ended run of this machine and this user.
bool IsLeftover(const QString& name, const struct stat& st)
{
    static const QRegularExpression tagged(QRegularExpression::escape(Marker)
                                           + QStringLiteral("(\\d+)-([A-Za-z0-9]+)(?:[.-]|$)"));
    const QRegularExpressionMatch m = tagged.match(name);
    if (!m.hasMatch() || m.captured(2) != MachineName() || st.st_uid != ::getuid())
        return false;
    return !ProcessAlive(m.captured(1).toLongLong());
}

// Removes the files of the open folder `fd` (which stays open); links in it lose only themselves.
void EmptyFolder(int fd)
{
    const int own = ::dup(fd);
    DIR* dir = own < 0 ? nullptr : ::fdopendir(own);
    if (!dir) {
        if (own >= 0)
            ::close(own);
        return;
    }
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            ::unlinkat(fd, e->d_name, 0);
    }
    ::closedir(dir);
}

// The folder's own entries, never followed through a link: a folder planted under a tagged name
// that leads elsewhere loses only its link.
void EmptyAndRemoveFolder(int parent, const QByteArray& name)
{
    const int fd = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    EmptyFolder(fd);
    ::close(fd);
    ::unlinkat(parent, name.constData(), AT_REMOVEDIR);
}

} // namespace

QString ScratchTag()
{
    return Marker + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') + MachineName();
}

QString ScratchPath(const QString& folder, const QString& base)
{
    return QDir(folder).filePath(base + ScratchTag());
}

QString ScratchFolderTemplate()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("tlUtilityPanel") + ScratchTag() + QStringLiteral("-XXXXXX"));
}

int RemoveScratchLeftovers(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return 0;
    }
    QList<QByteArray> folders;
    QList<QByteArray> files;
    while (const dirent* e = ::readdir(dir)) {
        struct stat st {};
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !IsLeftover(QFile::decodeName(e->d_name), st))
            continue;
        (S_ISDIR(st.st_mode) ? folders : files) << QByteArray(e->d_name);
    }
    int removed = 0;
    for (const QByteArray& name : std::as_const(files))
        removed += ::unlinkat(fd, name.constData(), 0) == 0 ? 1 : 0;
    for (const QByteArray& name : std::as_const(folders)) {
        EmptyAndRemoveFolder(fd, name);
        struct stat st {};
        removed += ::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ? 1 : 0;
    }
    ::closedir(dir);
    return removed;
}

WorkFolder::WorkFolder(const QString& parent)
{
    QByteArray name = QFile::encodeName(ScratchPath(parent, QStringLiteral("tlWork")) + QStringLiteral("-XXXXXX"));
    // mkdtemp never reuses an entry that is there, link or not, and gives the folder to us alone.
    if (!::mkdtemp(name.data())) {
        error_ = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(parent), process::SystemReason());
        return;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        error_ = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(parent),
                                              fd < 0 ? process::SystemReason() : QStringLiteral("the work folder is not private"));
        if (fd >= 0)
            ::close(fd);
        return;
    }
    fd_ = fd;
    path_ = QFile::decodeName(name);
    device_ = st.st_dev;
    inode_ = st.st_ino;
    // Where the system offers no path through a descriptor, the folder's name is all there is.
    const QString through = QStringLiteral("/proc/self/fd/%1").arg(fd_);
    struct stat there {};
    through_ = ::stat(QFile::encodeName(through).constData(), &there) == 0 && there.st_dev == device_
            && there.st_ino == inode_
        ? through
        : path_;
}

WorkFolder::~WorkFolder()
{
    for (const int fd : held_)
        ::close(fd);
    if (fd_ < 0)
        return;
    EmptyFolder(fd_);
    // Only our own folder: another folder put under its name keeps what it holds.
    if (InPlace())
        ::rmdir(QFile::encodeName(path_).constData());
    ::close(fd_);
}

QString WorkFolder::FilePath(const QString& name) const
{
    return QDir(path_).filePath(name);
}

QString WorkFolder::Reach(const QString& name) const
{
    return through_ + QLatin1Char('/') + name;
}

bool WorkFolder::MakeFile(const QString& name, QString* why, FileNode* made)
{
    const int fd = ::openat(fd_, QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH);
    if (fd < 0) {
        *why = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(FilePath(name)), process::SystemReason());
        return false;
    }
    struct stat st {};
    if (made && ::fstat(fd, &st) == 0)
        *made = FileNode{st.st_dev, st.st_ino};
    held_.push_back(fd);
    return true;
}

std::optional<FileNode> WorkFolder::Pin(const QString& name)
{
    if (fd_ < 0)
        return std::nullopt;
    const int fd = ::openat(fd_, QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        return std::nullopt;
    }
    held_.push_back(fd);
    return FileNode{st.st_dev, st.st_ino};
}

bool WorkFolder::InPlace() const
{
    struct stat st {};
    return fd_ >= 0 && ::lstat(QFile::encodeName(path_).constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && st.st_dev == device_ && st.st_ino == inode_;
}
