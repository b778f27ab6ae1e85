/*
 * Tags work files and folders with the process and machine that made them, sweeps out those whose
 * process has ended, and provides a private work folder. ScratchTag writes the tag that IsEndedRun
 * later parses, so the two must change together. WorkFolder takes its name from ScratchPath, which
 * is how a later sweep of the same parent finds the folder of a killed run. Entries are listed and
 * deleted relative to open folder descriptors, so renaming a folder midway does not redirect the
 * work.
 */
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
#include <pwd.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Marker = QStringLiteral(".tlscratch-");

// Strips all but letters and digits, because the hyphen separates the fields of the tag and
// IsEndedRun's pattern accepts nothing else there: "front-desk" becomes "frontdesk".
QString MachineName()
{
    QString name = QSysInfo::machineHostName();
    name.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
    return name.isEmpty() ? QStringLiteral("local") : name;
}

bool ProcessAlive(qint64 pid)
{
    // For kill, zero and negative numbers mean process groups, and toLongLong gives 0 for a number
    // too long to hold. Such an id counts as alive, so the entry is kept.
    if (pid <= 0)
        return true;
    // Signal 0 only asks whether the process exists; EPERM means it does but belongs to another
    // user. An id reused by an unrelated program also counts as alive, so that leftover waits for
    // a later sweep.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// A leftover of an ended run of this machine, whoever made it.
bool IsEndedRun(const QString& name)
{
    // In "tlWork.tlscratch-4711-desk1-Ab3xYz" this captures 4711 and desk1. The tag must be
    // followed by a dot, a hyphen or the end of the name, so the machine name is compared whole.
    static const QRegularExpression tagged(QRegularExpression::escape(Marker)
                                           + QStringLiteral("(\\d+)-([A-Za-z0-9]+)(?:[.-]|$)"));
    const QRegularExpressionMatch m = tagged.match(name);
    // The machine is compared before the process, since a process id from another machine says
    // nothing about the processes here.
    return m.hasMatch() && m.captured(2) == MachineName() && !ProcessAlive(m.captured(1).toLongLong());
}

// The bytes of the files in the entry `name` of the open folder `parent` (a folder's own files, or
// a file's size); nullopt where it cannot be looked into.
std::optional<qint64> SizeOf(int parent, const QByteArray& name, const struct stat& st)
{
    if (!S_ISDIR(st.st_mode))
        return st.st_size;
    const int fd = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // On success the stream owns the descriptor and closedir closes it; on failure it is still
    // ours to close.
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return std::nullopt;
    }
    qint64 total = 0;
    // Counts regular files directly inside and no deeper: files of 4096 and 100 bytes beside a
    // subfolder give 4196.
    while (const dirent* e = ::readdir(dir)) {
        struct stat in {};
        if (::fstatat(fd, e->d_name, &in, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(in.st_mode))
            total += in.st_size;
    }
    ::closedir(dir);
    return total;
}

QString OwnerName(uid_t uid)
{
    // An account that no longer exists has no entry and is shown by number, as in "user 1005".
    const struct passwd* pw = ::getpwuid(uid);
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QStringLiteral("user %1").arg(uid);
}

// Removes the files of the open folder `fd` (which stays open); links in it lose only themselves.
void EmptyFolder(int fd)
{
    // closedir closes the descriptor it was given, so the stream gets a duplicate. Both share one
    // read position, so the listing is complete only if nobody has read entries through `fd`
    // before.
    const int own = ::dup(fd);
    DIR* dir = own < 0 ? nullptr : ::fdopendir(own);
    if (!dir) {
        if (own >= 0)
            ::close(own);
        return;
    }
    while (const dirent* e = ::readdir(dir)) {
        // Without AT_REMOVEDIR a subfolder is not removed, and the folder around it then cannot be
        // removed either.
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
    // The hyphen before the random part ends the machine name; without it the random letters would
    // run into the name and IsEndedRun would not match.
    return QDir(QDir::tempPath()).filePath(QStringLiteral("tlUtilityPanel") + ScratchTag() + QStringLiteral("-XXXXXX"));
}

// Collects the names, deletes, then looks at each name again to see what stayed. A folder that
// cannot be opened gives 0 and leaves `kept` untouched.
int RemoveScratchLeftovers(const QString& folder, std::vector<KeptLeftover>* kept)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return 0;
    }
    // Names are gathered before anything is deleted, so the listing is not changed while it is
    // being read.
    QList<QByteArray> folders;
    QList<QByteArray> files;
    QList<QByteArray> others;
    while (const dirent* e = ::readdir(dir)) {
        struct stat st {};
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !IsEndedRun(QFile::decodeName(e->d_name)))
            continue;
        // Another user's link takes no room; their folders and files may hold a whole copy.
        if (st.st_uid != ::getuid() && !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
            continue;
        (st.st_uid != ::getuid() ? others : S_ISDIR(st.st_mode) ? folders : files) << QByteArray(e->d_name);
    }
    int removed = 0;
    for (const QByteArray& name : std::as_const(files))
        removed += ::unlinkat(fd, name.constData(), 0) == 0 ? 1 : 0;
    for (const QByteArray& name : std::as_const(folders))
        EmptyAndRemoveFolder(fd, name);
    if (kept)
        kept->clear();
    for (const QByteArray& name : folders + files + others) {
        struct stat st {};
        if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // Folders are counted here, once seen to be gone; files were counted when unlinked.
            // Two files and one folder removed give 3, and a folder that still holds a subfolder
            // goes to `kept` instead.
            removed += folders.contains(name) ? 1 : 0;
            continue;
        }
        if (kept)
            kept->push_back(KeptLeftover{QDir(folder).filePath(QFile::decodeName(name)), OwnerName(st.st_uid), SizeOf(fd, name, st)});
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
    // The name could have been exchanged between mkdtemp and open, so the opened folder must
    // belong to this user and grant nothing to group or others. The members are set only after
    // this, so a failure leaves fd_ at -1 and IsValid false.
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
    // The descriptor path is taken only when it leads to this same folder by device and inode.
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
    // Emptying goes through the descriptor, so a folder renamed meanwhile is still emptied, though
    // it then stays behind under its new name.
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
    // O_NONBLOCK keeps the open from waiting on a named pipe; the check below then turns away
    // whatever is not a regular file.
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
    // lstat does not follow a link, so a link put at the name counts as a replacement. Inode
    // numbers are unique only within one file system, hence the device check.
    return fd_ >= 0 && ::lstat(QFile::encodeName(path_).constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && st.st_dev == device_ && st.st_ino == inode_;
}
