#include "platform/trap/Trap.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/process/DiskWrites.h"
#include "platform/process/PlainFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trap {
namespace {

Kit* installed = nullptr;
thread_local Guard* innermost = nullptr;

void DefaultStop()
{
    // Leaving every running event loop lets main() return and the windows close as usual.
    if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0) {
        QCoreApplication::exit(1);
        return;
    }
    std::exit(1);
}

void Write(const QString& line)
{
    if (installed)
        installed->Write(line);
}

QString ArgumentText(std::initializer_list<Arg> args)
{
    QStringList shown;
    for (const Arg& a : args)
        shown << (a.IsSecret ? QStringLiteral("***") : QLatin1Char('"') + a.Value + QLatin1Char('"'));
    return shown.join(QStringLiteral(", "));
}

QString FailureText(const QString& where, const Failure& f)
{
    if (Guard::InForce() && Guard::InForce()->HoldsSecret())
        return QStringLiteral("Error %1 in %2 (its text is not logged: the routine holds a password)").arg(f.Number).arg(where);
    QString text = QStringLiteral("Error %1 in %2: %3").arg(f.Number).arg(where, f.Description);
    if (!f.Detail.isEmpty())
        text += QStringLiteral(" [%1]").arg(f.Detail);
    return text;
}

Action AskKit(const QString& where, const Failure& f)
{
    if (installed && installed->Stopping())
        return Action::Stop;
    QString text = QStringLiteral("Error %1 in %2:\r\n%3").arg(f.Number).arg(where, f.Description);
    if (!f.Detail.isEmpty())
        text += QStringLiteral("\r\n\r\n") + f.Detail;
    text += QStringLiteral("\r\n\r\nRetry runs the failed step again, Next goes on without it, Stop ends the program.");
    const int chosen = dialogs::Choose(QStringLiteral("Error"), text,
                                       {QStringLiteral("Retry"), QStringLiteral("Next"), QStringLiteral("Stop")},
                                       dialogs::Critical);
    if (chosen == 0)
        return Action::Retry;
    if (chosen == 2) {
        if (installed)
            installed->Stop();
        else
            DefaultStop();
        return Action::Stop;
    }
    return Action::Next;
}

// "yyyy-MM-dd hh:mm:ss.zzz  " in local time. localtime_r keeps the zone it read first, where
// QDateTime reads the zone file again for every line; the zone is read afresh each time the log
// is opened.
QByteArray Stamp()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char text[40];
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03ld  ", local.tm_year + 1900,
                                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                                now.tv_nsec / 1000000);
    return QByteArray(text, n > 0 ? std::min<int>(n, sizeof text - 1) : 0);
}


const char* ActionName(Action a)
{
    switch (a) {
    case Action::Retry: return "Retry";
    case Action::Next: return "Next";
    case Action::Stop: return "Stop";
    }
    return "";
}

} // namespace

Arg Secret(const QString& value)
{
    Arg a(value);
    a.IsSecret = true;
    return a;
}

Kit::Kit(QString logFile, bool tracing) : logFile_(std::move(logFile)), tracing_(tracing), stop_(DefaultStop) {}

Kit::~Kit()
{
    CloseLog();
}

void Kit::SetLogFile(const QString& path)
{
    CloseLog();
    // Another log is said again when it cannot be written either.
    if (path != logFile_) {
        trouble_.clear();
        troubleTold_ = false;
    }
    logFile_ = path;
}

void Kit::CloseLog() const
{
    if (logFd_ >= 0)
        ::close(logFd_);
    logFd_ = -1;
}

bool Kit::DeleteLog() const
{
    CloseLog();
    if (logFile_.isEmpty())
        return true;
    bool gone = true;
    for (const QString& file : {logFile_, PreviousLogFile()}) {
        const QByteArray name = QFile::encodeName(file);
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0)
            continue;
        if (!S_ISREG(st.st_mode)) {
            gone = false;
            continue;
        }
        if (st.st_uid == ::geteuid()) {
            gone = ::unlink(name.constData()) == 0 && gone;
            continue;
        }
        // Another user's log, in a folder both use: made again as this user's own, it would shut
        // them out of it.
        QString odd;
        const int fd = process::OpenPlainFile(name, O_WRONLY, 0, &odd);
        gone = fd >= 0 && ::ftruncate(fd, 0) == 0 && gone;
        if (fd >= 0)
            ::close(fd);
    }
    return gone;
}

QString Kit::PreviousLogFile() const
{
    if (logFile_.isEmpty())
        return {};
    const QFileInfo log(logFile_);
    const QString suffix = log.suffix();
    const QString name = suffix.isEmpty() ? log.fileName() + QStringLiteral(".previous")
                                          : log.completeBaseName() + QStringLiteral(".previous.") + suffix;
    return log.dir().filePath(name);
}

void Kit::Stop()
{
    stopping_ = true;
    if (stop_)
        stop_();
}

void Kit::Write(const QString& line) const
{
    if (logFile_.isEmpty())
        return;
    const QByteArray bytes = Stamp() + line.toUtf8() + '\n';
    const QByteArray path = QFile::encodeName(logFile_);
    struct stat now {};
    // The entry itself: a link under the log's name is never the log.
    bool present = ::lstat(path.constData(), &now) == 0;
    // A full log makes way for a new one; the one before it is dropped, so the program folder
    // holds at most two. Another program writing the same log at the same moment loses nothing
    // but the order of its lines across the two files.
    if (present && S_ISREG(now.st_mode) && now.st_size > 0 && now.st_size + bytes.size() > logLimit_
        && ::rename(path.constData(), QFile::encodeName(PreviousLogFile()).constData()) == 0)
        present = false;
    // The open file may no longer be the log: another clock starting on this folder deleted it,
    // or another program's line made it the previous one. The lines then go to the file now named.
    if (logFd_ < 0 || !present || static_cast<quint64>(now.st_dev) != logDevice_ || static_cast<quint64>(now.st_ino) != logInode_) {
        CloseLog();
        if (!OpenLog(path))
            return;
    }
    // A line the system refuses (a full disk) is lost; the program goes on without it.
    process::WriteAll(logFd_, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

namespace {

// A new log serves every user who shares its folder, as the database's lock file does: the
// folder's group, and its group write.
void ShareWithFolder(int fd, const QByteArray& path)
{
    struct stat folder {};
    if (::stat(QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath()).constData(), &folder) != 0)
        return;
    if (::fchown(fd, static_cast<uid_t>(-1), folder.st_gid) != 0) {
        // Not a member of that group: the log stays in this user's own, readable by all.
    }
    struct stat made {};
    const bool inFolderGroup = ::fstat(fd, &made) == 0 && made.st_gid == folder.st_gid;
    ::fchmod(fd, 0644 | (inFolderGroup ? (folder.st_mode & S_IWGRP) : 0));
}

}

bool Kit::OpenLog(const QByteArray& path) const
{
    tzset();
    // Made exclusively, so a name somebody else put there (a link, even one that leads nowhere) is
    // never followed; an existing log is opened only as the plain file it must be, without waiting
    // on a FIFO.
    QString odd;
    int fd = process::OpenPlainFile(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL, 0644, &odd);
    if (fd >= 0)
        ShareWithFolder(fd, path);
    else if (errno == EEXIST && odd.isEmpty())
        fd = process::OpenPlainFile(path, O_WRONLY | O_APPEND, 0, &odd);
    const int error = errno;
    struct stat opened {};
    if (fd < 0 || ::fstat(fd, &opened) != 0) {
        if (fd >= 0)
            ::close(fd);
        const QString log = QDir::toNativeSeparators(logFile_);
        Trouble(odd.isEmpty() ? QStringLiteral("The trace log %1 cannot be opened (%2): tracing goes on without it.")
                                    .arg(log, process::SystemReason(error))
                              : QStringLiteral("The trace log %1 is %2, not a file: tracing goes on without it.").arg(log, odd));
        return false;
    }
    logFd_ = fd;
    logDevice_ = static_cast<quint64>(opened.st_dev);
    logInode_ = static_cast<quint64>(opened.st_ino);
    trouble_.clear();
    return true;
}

void Kit::Trouble(const QString& why) const
{
    trouble_ = why;
    if (troubleTold_ || !tellTrouble_)
        return;
    // Set first: whatever the listener traces meets the same trouble and must not tell it again.
    troubleTold_ = true;
    tellTrouble_(why);
}

void Kit::SetLogTrouble(std::function<void(const QString&)> tell)
{
    tellTrouble_ = std::move(tell);
    if (!trouble_.isEmpty())
        Trouble(trouble_);
}

Kit* SetKit(Kit* kit)
{
    Kit* previous = installed;
    installed = kit;
    return previous;
}

Kit* CurrentKit()
{
    return installed;
}

Guard::Guard(const QString& module, const QString& routine, std::initializer_list<Arg> args, OnError onError,
             const QString& ownBoxTitle)
    : module_(module), routine_(routine), onError_(onError), ownBoxTitle_(ownBoxTitle), outer_(innermost),
      depth_(innermost ? innermost->depth_ + 1 : 0)
{
    for (const Arg& a : args)
        secret_ = secret_ || a.IsSecret;
    innermost = this;
    if (installed && installed->Tracing())
        Write(QString(depth_ * 2, QLatin1Char(' ')) + QStringLiteral("Enter %1(%2)").arg(Name(), ArgumentText(args)));
}

Guard::~Guard()
{
    if (installed && installed->Tracing())
        Write(QString(depth_ * 2, QLatin1Char(' ')) + QStringLiteral("Exit  %1").arg(Name()));
    innermost = outer_;
}

Guard* Guard::InForce()
{
    return innermost;
}

bool Guard::HoldsSecret() const
{
    for (const Guard* g = this; g; g = g->outer_) {
        if (g->secret_)
            return true;
    }
    return false;
}

Action Guard::Report(const Failure& failure)
{
    Action action = Action::Next;
    QString treatment;
    switch (onError_) {
    case OnError::Kit:
        action = AskKit(Name(), failure);
        treatment = QString::fromLatin1(ActionName(action));
        break;
    case OnError::Silent:
        treatment = QStringLiteral("passed over");
        break;
    case OnError::OwnBox:
        dialogs::MsgBox(QStringLiteral("Error: %1, %2").arg(failure.Number).arg(failure.Description),
                        dialogs::Information, ownBoxTitle_);
        treatment = QStringLiteral("shown as \"%1\"").arg(ownBoxTitle_);
        break;
    }
    Write(FailureText(Name(), failure) + QStringLiteral(" -> ") + treatment);
    return action;
}

Action Report(const Failure& failure)
{
    if (Guard* g = Guard::InForce())
        return g->Report(failure);
    const QString where = QStringLiteral("(no routine)");
    const Action action = AskKit(where, failure);
    Write(FailureText(where, failure) + QStringLiteral(" -> ") + QString::fromLatin1(ActionName(action)));
    return action;
}

Action Report(int number, const QString& description, const QString& detail)
{
    return Report(Failure{number, description, detail});
}

void Log(const QString& line)
{
    Write(line);
}

} // namespace trap
