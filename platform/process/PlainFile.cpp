/*
 * Tells plain files from other entries and opens only plain ones. OpenPlainFile lets the open
 * flags refuse links, then checks the type of what it opened, with KindOf supplying the words for
 * both refusals.
 */
#include "platform/process/PlainFile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace process {

QString KindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISLNK(mode))
        return QStringLiteral("a link");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("a device");
}

QString OddEntryAt(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return KindOf(st.st_mode);
}

int OpenPlainFile(const QByteArray& path, int flags, mode_t mode, QString* odd)
{
    odd->clear();
    // O_NONBLOCK: opening a FIFO without a reader (or a writer) would otherwise wait for ever.
    const int fd = ::open(path.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) {
        // Saved because lstat may overwrite errno, which the caller needs from the failed open.
        const int error = errno;
        struct stat st {};
        if (::lstat(path.constData(), &st) == 0)
            *odd = KindOf(st.st_mode);
        errno = error;
        return -1;
    }
    struct stat st {};
    // Asks the descriptor, not the path, so the answer concerns the very file opened even if the
    // name has since changed hands.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *odd = KindOf(st.st_mode);
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    // Non-blocking mode served only the open; the other status flags are kept.
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0)
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

}
