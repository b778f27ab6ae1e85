/*
 * Plants FIFOs, folders and links where a plain file is expected, and runs work that might hang in
 * a forked child. The child sends its result back through a pipe, and an alarm ends it if it takes
 * too long.
 */
#include "support/OddEntries.h"

#include <QDir>
#include <QFile>

#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

QString DanglingTarget(const QString& target)
{
    return target + QStringLiteral(".gone");
}

// Fails if `path` is already taken: none of these calls replaces an existing entry.
bool PlantOdd(OddKind kind, const QString& path, const QString& target)
{
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case OddKind::Fifo: return ::mkfifo(name.constData(), 0644) == 0;
    case OddKind::Folder: return QDir().mkdir(path);
    case OddKind::Link: return ::symlink(QFile::encodeName(target).constData(), name.constData()) == 0;
    case OddKind::DanglingLink: return ::symlink(QFile::encodeName(DanglingTarget(target)).constData(), name.constData()) == 0;
    }
    return false;
}

// `target` is written for every kind. A dangling link still leads elsewhere: for "own.txt" it
// points to "own.txt.gone".
bool PlantOddOverFile(OddKind kind, const QString& path, const QString& target, const QByteArray& contents)
{
    QFile f(target);
    if (!f.open(QIODevice::WriteOnly) || f.write(contents) != contents.size())
        return false;
    f.close();
    return PlantOdd(kind, path, target);
}

const char* OddName(OddKind kind)
{
    switch (kind) {
    case OddKind::Fifo: return "FIFO";
    case OddKind::Folder: return "folder";
    case OddKind::Link: return "link";
    case OddKind::DanglingLink: return "dangling link";
    }
    return "";
}

// `seconds` must be above zero, because alarm(0) sets no alarm.
std::optional<QByteArray> WithinSeconds(int seconds, const std::function<QByteArray()>& work)
{
    int out[2];
    if (::pipe(out) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        ::close(out[0]);
        ::alarm(static_cast<unsigned>(seconds));
        const QByteArray said = work();
        qsizetype done = 0;
        // One write may take only part of the bytes, so it continues from `done`.
        while (done < said.size()) {
            const ssize_t n = ::write(out[1], said.constData() + done, static_cast<size_t>(said.size() - done));
            if (n <= 0)
                ::_exit(2);
            done += n;
        }
        ::_exit(0);
    }
    ::close(out[1]);
    QByteArray said;
    char buffer[4096];
    ssize_t n;
    // Read before waiting: a child blocked on a full pipe would never exit.
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
        said.append(buffer, n);
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Death by the alarm's signal is not a normal exit, so it gives nullopt.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return said;
}
