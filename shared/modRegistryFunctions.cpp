#include "shared/modRegistryFunctions.h"

#include "shared/FreshFile.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/process/DiskWrites.h"
#include "platform/process/PlainFile.h"
#include "platform/registry/Registry.h"
#include "platform/trap/Trap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Module = QStringLiteral("modRegistryFunctions");

// Registry values were read into a buffer of 255 characters with room for the closing zero.
constexpr qsizetype ValueBufferSize = 255;

// Each value as the readers give it: the default when it is missing, empty or too long for the
// buffer, and every default when the store may only be read (it is opened for writing too).
QStringList StoreSettings(registry::Store store, const QString& product, const QString& section, const QStringList& keys,
                          const QStringList& defaults)
{
    const registry::SectionValues stored = registry::ReadSection(store, product, section, keys);
    QStringList values = defaults;
    if (!stored.Writable)
        return values;
    for (qsizetype k = 0; k < keys.size(); ++k) {
        const auto& value = stored.Found[static_cast<std::size_t>(k)];
        if (value && !value->isEmpty() && value->size() < ValueBufferSize)
            values[k] = *value;
    }
    return values;
}

QString StoreSetting(registry::Store store, const QString& product, const QString& section, const QString& key,
                     const QString& dflt)
{
    return StoreSettings(store, product, section, {key}, {dflt}).constFirst();
}

QString LocationFile(const QString& appFolder, const QString& fName)
{
    return QDir(appFolder).filePath(fName + QStringLiteral(".txt"));
}

int ErrorNumber(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return 70;
    case ENOSPC:
    case EDQUOT:
        return 61;
    case EIO:
        return 57;
    default:
        return 75;
    }
}

int ErrorNumber(QFileDevice::FileError error)
{
    switch (error) {
    case QFileDevice::PermissionsError:
        return 70;
    case QFileDevice::ResourceError:
        return 61;
    case QFileDevice::ReadError:
    case QFileDevice::WriteError:
        return 57;
    default:
        return 75;
    }
}

// Read-only when this user may not write it, or when it carries no write permission at all:
// the administrator could still write such a file, but the file says it must not change.
bool IsReadOnly(const QFileInfo& file)
{
    constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return !file.isWritable() || !(file.permissions() & anyWrite);
}

void ShowPermissionMessage(const QString& appFolder)
{
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(appFolder));
    const QStringList lines = {
        QStringLiteral("Tempolark currently does not have premission to maniplulate files in ") + folder,
        QString(),
        QStringLiteral("For Tempolark to function correctly you must: "),
        QStringLiteral("     make Tempolarks home directory (") + folder + QStringLiteral(") shared and writable."),
        QStringLiteral("     with other users of this computer. You will need to be logged in with"),
        QStringLiteral("     Admin Privileges to make this folder (") + folder + QStringLiteral(") shared."),
    };
    dialogs::MsgBox(lines.join(QStringLiteral("\r\n")), dialogs::Information | dialogs::OkOnly,
                    QStringLiteral("Error Permission Problems:"));
}

} // namespace

QString GetCurrentUserSetting(const QString& AppProductName, const QString& sSection, const QString& sValueName,
                              const QString& DefltValue)
{
    trap::Guard g(Module, QStringLiteral("GetCurrentUserSetting"), {AppProductName, sSection, sValueName, DefltValue},
                  trap::OnError::Silent);
    return StoreSetting(registry::Store::User, AppProductName, sSection, sValueName, DefltValue);
}

QStringList GetCurrentUserSettings(const QString& AppProductName, const QString& sSection, const QStringList& sValueNames,
                                   const QStringList& DefltValues)
{
    trap::Guard g(Module, QStringLiteral("GetCurrentUserSettings"), {AppProductName, sSection, sValueNames.join(QLatin1Char(','))},
                  trap::OnError::Silent);
    return StoreSettings(registry::Store::User, AppProductName, sSection, sValueNames, DefltValues);
}

QString GetLocalMachineSetting(const QString& AppProductName, const QString& sSection, const QString& sValueName,
                               const QString& DefltValue)
{
    trap::Guard g(Module, QStringLiteral("GetLocalMachineSetting"), {AppProductName, sSection, sValueName, DefltValue},
                  trap::OnError::Silent);
    return StoreSetting(registry::Store::Machine, AppProductName, sSection, sValueName, DefltValue);
}

QString GetFromLocalFolder(const QString& appFolder, const QString& fName, const QString& DfltWrd)
{
    trap::Guard g(Module, QStringLiteral("GetFromLocalFolder"), {appFolder, fName, DfltWrd}, trap::OnError::OwnBox,
                  QStringLiteral("GetFromFolder Error:"));
    const QString path = LocationFile(appFolder, fName);
    // The program folder may be one that others write: a link there would lead the program to a
    // database of its maker's choosing, and a FIFO would keep it waiting for ever.
    QString odd;
    const int fd = process::OpenPlainFile(QFile::encodeName(path), O_RDONLY, 0, &odd);
    if (fd < 0) {
        const int error = errno;
        if (!odd.isEmpty())
            g.Report(75, QStringLiteral("%1 is %2, not a file: it is not read").arg(QDir::toNativeSeparators(path), odd), path);
        else if (error != ENOENT && error != ENOTDIR)
            g.Report(error == EACCES ? 70 : 75, process::SystemReason(error), path);
        return DfltWrd;
    }
    QFile file;
    QByteArray bytes;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        bytes = file.readAll();
    else
        ::close(fd);
    if (file.error() != QFileDevice::NoError) {
        g.Report(ErrorNumber(file.error()), file.errorString(), path);
        return DfltWrd;
    }
    // Only the line break the writer added goes; a file edited by hand may end in a bare LF.
    if (bytes.endsWith("\r\n"))
        bytes.chop(2);
    else if (bytes.endsWith('\n'))
        bytes.chop(1);
    return QString::fromLocal8Bit(bytes);
}

LocationFileResult WriteLocationFile(const QString& appFolder, const QString& fName, const QString& wrd, const LocationFileSteps& steps)
{
    const QString path = LocationFile(appFolder, fName);
    const QByteArray name = QFile::encodeName(path);
    const auto refuseOdd = [&](const QString& odd) {
        return LocationFileResult{LocationFileResult::Refused, 75,
                                  QStringLiteral("%1 is %2, not a file: it is not written").arg(QDir::toNativeSeparators(path), odd), false};
    };
    const auto refuse = [&](int error) {
        if (const QString odd = process::OddEntryAt(path); !odd.isEmpty())
            return refuseOdd(odd);
        return LocationFileResult{LocationFileResult::Refused, ErrorNumber(error), process::SystemReason(error),
                                  error == EACCES || error == EPERM};
    };
    const LocationFileResult readOnly{LocationFileResult::ReadOnly, 70, {}, true};
    if (const QString odd = steps.LookAt(path); !odd.isEmpty())
        return refuseOdd(odd);
    const QFileInfo old(path);
    if (old.exists() && IsReadOnly(old))
        return readOnly;
    struct stat was {};
    const bool hadFile = ::lstat(name.constData(), &was) == 0 && S_ISREG(was.st_mode);
    const QByteArray bytes = (wrd + QStringLiteral("\r\n")).toLocal8Bit();

    // A program folder this user may not change, holding a location file given to the group: the
    // file is written where it is, opened only as the plain file it was (never through a link put
    // there since), and flushed before it counts as written.
    if (hadFile && ::access(QFile::encodeName(old.absolutePath()).constData(), W_OK | X_OK) != 0) {
        QString odd;
        const int fd = process::OpenPlainFile(name, O_WRONLY, 0, &odd);
        if (fd < 0)
            return odd.isEmpty() ? refuse(errno) : refuseOdd(odd);
        int error = process::WriteAll(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()), steps.Write);
        if (error == 0 && ::ftruncate(fd, bytes.size()) != 0)
            error = errno;
        if (error == 0 && ::fsync(fd) != 0)
            error = errno;
        ::close(fd);
        return error == 0 ? LocationFileResult{} : refuse(error);
    }

    // The new copy is made whole under a name nobody could foresee, then renamed over the old name:
    // a rename replaces whatever stands there by then (a link or a FIFO put there since the look
    // above) and never writes where it leads, and a write that fails leaves the old value in place.
    FreshFile work(old.absolutePath(), QLatin1Char('.') + old.fileName(), 0666);
    if (!work.IsOpen()) {
        if (old.exists())
            return readOnly;
        // Named as the person knows it, not by the work file's passing name.
        const int error = work.ErrorNumber();
        return {LocationFileResult::Refused, ErrorNumber(error),
                QStringLiteral("%1 cannot be made: %2").arg(QDir::toNativeSeparators(path), process::SystemReason(error)),
                error == EACCES || error == EPERM};
    }
    // Every other member of the folder must still read the value: the new file takes the old one's
    // group and mode, not this user's own group, or the old file stays.
    if (hadFile && !work.TakeRightsOf(was)) {
        work.Remove();
        const struct group* group = ::getgrgid(was.st_gid);
        return {LocationFileResult::Refused, 70,
                QStringLiteral("%1 cannot be given the group %2 and the mode %3 it has now, so the other users of the folder "
                               "would lose their access to it. It was left as it was.")
                    .arg(QDir::toNativeSeparators(path), group ? QString::fromLocal8Bit(group->gr_name) : QString::number(was.st_gid),
                         QString::number(was.st_mode & 07777, 8)),
                false};
    }
    int error = process::WriteAll(work.Descriptor(), bytes.constData(), static_cast<std::size_t>(bytes.size()), steps.Write);
    if (error == 0 && ::fsync(work.Descriptor()) != 0)
        error = errno;
    if (error == 0 && !work.StillNamed()) {
        // Somebody who may write the folder took the new copy away and put something of their own under
        // its name; that is never put in place, and the box says what stood there.
        const QString odd = process::OddEntryAt(work.Path());
        const QString what = !odd.isEmpty() ? odd : QFileInfo::exists(work.Path()) ? QStringLiteral("another file") : QStringLiteral("nothing");
        return {LocationFileResult::Refused, 75,
                QStringLiteral("%1 was not changed: the new copy written beside it, %2, was taken away meanwhile and %3 stood "
                               "under its name, put there by somebody else who may write the folder. Tempolark does not put "
                               "that in place. Ask whoever looks after this computer who may change files in that folder.")
                    .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(work.Path()), what),
                false};
    }
    if (error == 0 && std::rename(QFile::encodeName(work.Path()).constData(), name.constData()) != 0)
        error = errno;
    if (error == 0)
        return {};
    work.Remove();
    return refuse(error);
}

void ShowLocationFileFailure(const QString& appFolder, const QString& fName, const LocationFileResult& result)
{
    trap::Guard g(Module, QStringLiteral("SaveToLocalFolder"), {appFolder, fName}, trap::OnError::OwnBox,
                  QStringLiteral("SaveToFolder Error:"));
    if (result.Outcome == LocationFileResult::ReadOnly)
        ShowPermissionMessage(appFolder);
    else if (result.Outcome == LocationFileResult::Refused)
        g.Report(result.Number, result.Why, LocationFile(appFolder, fName));
}

QString SaveToLocalFolder(const QString& appFolder, const QString& fName, const QString& wrd, const LocationFileSteps& steps)
{
    trap::Guard g(Module, QStringLiteral("SaveToLocalFolder"), {appFolder, fName, wrd});
    const LocationFileResult result = WriteLocationFile(appFolder, fName, wrd, steps);
    if (result.Outcome == LocationFileResult::Written)
        return QStringLiteral("1");
    ShowLocationFileFailure(appFolder, fName, result);
    return QStringLiteral("0");
}

bool SaveCopyToLocalFolder(const QString& appFolder, const QString& fName, const QString& wrd)
{
    trap::Guard g(Module, QStringLiteral("SaveCopyToLocalFolder"), {appFolder, fName, wrd});
    const LocationFileResult result = WriteLocationFile(appFolder, fName, wrd);
    if (result.Outcome == LocationFileResult::Written)
        return true;
    trap::Log(QStringLiteral("%1 keeps its value in the settings only; the file could not be written: %2")
                  .arg(QDir::toNativeSeparators(LocationFile(appFolder, fName)),
                       result.Why.isEmpty() ? QStringLiteral("it is read-only, or its folder refuses a new copy") : result.Why));
    return false;
}
