#include "shared/ProgramFiles.h"

#include "shared/FileIdentity.h"
#include "shared/FreshFile.h"

#include "platform/process/DiskWrites.h"
#include "platform/process/PlainFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString UtilityPanelFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("tlUtilityPanel.exe");
#else
    return QStringLiteral("tlUtilityPanel");
#endif
}

QString TimeClockFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Tempolark.exe");
#else
    return QStringLiteral("Tempolark");
#endif
}

bool ReplaceFileWhole(const QString& source, const QString& target, QString* error, const QStringList& neverReplace,
                      const process::DiskSteps& steps)
{
    const auto failed = [error](const QString& why) {
        *error = why;
        return false;
    };
    if (const QString guarded = GuardedFileAt(target, neverReplace); !guarded.isEmpty())
        return failed(QStringLiteral("%1 is never replaced by a copy").arg(QDir::toNativeSeparators(guarded)));
    // The install folder may be one that others write: a FIFO there would keep the copy waiting for
    // ever, and a link would bring in a file of its maker's choosing.
    QString odd;
    const int sourceFd = process::OpenPlainFile(QFile::encodeName(source), O_RDONLY, 0, &odd);
    if (sourceFd < 0)
        return failed(odd.isEmpty() ? process::SystemReason()
                                    : QStringLiteral("%1 is %2, not a file").arg(QDir::toNativeSeparators(source), odd));
    QFile in;
    if (!in.open(sourceFd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(sourceFd);
        return failed(in.errorString());
    }
    const QFileInfo targetInfo(target);
    // A work file under a fixed name could be a name somebody else chose: the database itself, or a
    // link planted to lead the copy elsewhere.
    FreshFile work(targetInfo.absolutePath(), QLatin1Char('.') + targetInfo.fileName() + QStringLiteral(".tlcopy"));
    if (!work.IsOpen())
        return failed(work.Error());
    // Written straight to the descriptor: the system's own reason ("File too large", "No space left on
    // device") is what the log and the box name.
    QByteArray chunk;
    while (!(chunk = in.read(256 * 1024)).isEmpty()) {
        if (const int writeError = process::WriteAll(work.Descriptor(), chunk.constData(), static_cast<std::size_t>(chunk.size()));
            writeError != 0) {
            work.Remove();
            return failed(process::SystemReason(writeError));
        }
    }
    if (in.error() != QFileDevice::NoError) {
        const QString why = in.errorString();
        work.Remove();
        return failed(why);
    }
    struct stat from {};
    if (::fstat(in.handle(), &from) == 0) {
        const struct timespec times[2] = {from.st_atim, from.st_mtim};
        ::futimens(work.Descriptor(), times);
        ::fchmod(work.Descriptor(), from.st_mode & 0777);
    }
    const bool whole = steps.Sync(work.Descriptor());
    const int syncError = whole ? 0 : errno;
    // Looked at again at the last moment: the name may have come to lead to a guarded file meanwhile.
    if (const QString guarded = GuardedFileAt(target, neverReplace); !whole || !guarded.isEmpty() || !work.StillNamed()) {
        work.Remove();
        return failed(!whole ? process::SystemReason(syncError)
                             : QStringLiteral("%1 is never replaced by a copy").arg(QDir::toNativeSeparators(target)));
    }
    if (!steps.Rename(work.Path(), target)) {
        const QString why = process::SystemReason();
        work.Remove();
        return failed(why);
    }
    return true;
}
