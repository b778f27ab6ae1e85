/*
 * Puts file contents, folder entries and renames on disk through system calls. WriteAll reports
 * failure as an error number, the others as false.
 */
#include "platform/process/DiskWrites.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace process {

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

int WriteAll(int fd, const char* data, std::size_t size, const WriteCall& write)
{
    while (size > 0) {
        const ssize_t done = write ? write(fd, data, size) : ::write(fd, data, size);
        if (done < 0 && errno == EINTR)
            continue;
        // Zero bytes taken counts as failure, otherwise the loop could spin for ever.
        if (done <= 0)
            return done < 0 ? errno : ENOSPC;
        // After 4 of 10 bytes, the next call gets data + 4 and size 6.
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return 0;
}

bool SyncFolder(const char* folder)
{
    // fsync needs a descriptor, so the folder itself is opened read-only.
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool FlushFolder(const QString& folder)
{
    return SyncFolder(QFile::encodeName(folder).constData());
}

bool SyncFile(int fd)
{
    return ::fsync(fd) == 0;
}

bool Rename(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

}
