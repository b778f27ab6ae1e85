#include "utilitypanel/ScratchFiles.h"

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

// The folder's own entries, never followed through a link: a folder planted under a tagged name
// that leads elsewhere loses only its link.
void EmptyAndRemoveFolder(int parent, const QByteArray& name)
{
    const int fd = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            ::unlinkat(fd, e->d_name, 0);
    }
    ::closedir(dir);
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
