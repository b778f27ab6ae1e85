/*
 * Lays out a folder shared through a group beside a private one, and gives tests the means to act
 * on them as a second user or as a program that dies. SetUp has to run first, since it creates
 * both folders, moves a filled database into the shared one and sets the rights that the other
 * helpers and checks start from. The second user is played by running commands through setpriv,
 * the dying program by a forked child.
 */
#include "SharedFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sqlite3.h>

#include <csignal>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Ends with "--", so whatever a caller appends is run as the command and not read as options of
// setpriv. Clearing the groups keeps root's supplementary groups from giving the command extra
// access.
const QStringList AsNobody{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups"),
                           QStringLiteral("--")};

// A group of the folder that is not the administrator's own: as root any; otherwise one this user
// is a member of besides their own (their own where they have no other).
gid_t FolderGroup()
{
    if (::geteuid() == 0) {
        const struct group* g = ::getgrnam("nogroup");
        return g ? g->gr_gid : 65534;
    }
    // Asked with size 0, getgroups only returns the count; a failure (-1) becomes an empty list,
    // and the user's own group is returned.
    std::vector<gid_t> groups(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
    const int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
    for (int i = 0; i < n; ++i) {
        if (groups[static_cast<size_t>(i)] != ::getegid())
            return groups[static_cast<size_t>(i)];
    }
    return ::getegid();
}

} // namespace

void SharedFolder::SetUp()
{
    group = FolderGroup();
    // Others may pass through the test's own folder to reach the shared one.
    ::chmod(QFile::encodeName(folder.Path()).constData(), 0755);
    ASSERT_TRUE(QDir(folder.Path()).mkdir(QStringLiteral("shared")));
    ASSERT_TRUE(QDir(folder.Path()).mkdir(QStringLiteral("home")));
    const QByteArray shared = QFile::encodeName(Shared(QString()));
    // An owner of -1 leaves the owner as it is. The modes are set explicitly because the umask
    // limits what mkdir gives.
    ASSERT_EQ(::chown(shared.constData(), static_cast<uid_t>(-1), group), 0);
    ASSERT_EQ(::chmod(shared.constData(), 0775), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(Home(QString())).constData(), 0700), 0);
    const QString made = DatabaseWithPunches(5, 30);
    p.DbFilePath = Shared(QStringLiteral("tl.mdb"));
    ASSERT_TRUE(QFile::rename(made, p.DbFilePath));
    const QByteArray db = QFile::encodeName(p.DbFilePath);
    const struct passwd* nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    ASSERT_EQ(::chown(db.constData(), nobody ? nobody->pw_uid : static_cast<uid_t>(-1), group), 0);
    ASSERT_EQ(::chmod(db.constData(), 0664), 0);
}

QString SharedFolder::Shared(const QString& name) const
{
    return folder.Path() + QStringLiteral("shared/") + name;
}

QString SharedFolder::Home(const QString& name) const
{
    return folder.Path() + QStringLiteral("home/") + name;
}

QString SharedFolder::AdministratorsFile() const
{
    const QString path = Home(QStringLiteral("own.mdb"));
    // Written on the first call only, so a later call cannot hide a change made to it in between.
    if (!QFileInfo::exists(path))
        Write(path, AdministratorsContents());
    return path;
}

QByteArray SharedFolder::AdministratorsContents()
{
    return "the administrator's own file";
}

bool SharedFolder::CanPlayOtherUser()
{
    // Tried once per process by really running a command, as setpriv may be installed and still
    // fail.
    static const bool can = [] {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        return ::geteuid() == 0 && !setpriv.isEmpty()
            && QProcess::execute(setpriv, AsNobody + QStringList{QStringLiteral("true")}) == 0;
    }();
    return can;
}

void SharedFolder::PlantAsOtherUser(const QString& target, const QString& link)
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    ASSERT_EQ(QProcess::execute(setpriv, AsNobody + QStringList{QStringLiteral("ln"), QStringLiteral("-s"), target, link}), 0)
        << link.toStdString();
    struct stat st {};
    // lstat looks at the link itself; stat would follow it to the target and report that file's
    // type and owner.
    ASSERT_EQ(::lstat(QFile::encodeName(link).constData(), &st), 0);
    ASSERT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_NE(st.st_uid, ::geteuid());
}

struct stat SharedFolder::StatOf(const QString& path)
{
    // Zeroed first, so a missing path yields mode 0, which also fails the plain file check.
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

void SharedFolder::ExpectSameRights(const QString& path, const struct stat& before)
{
    const struct stat now = StatOf(path);
    // The mask drops the file type and keeps the permission bits: 0100664 becomes 0664.
    EXPECT_EQ(now.st_mode & 07777, before.st_mode & 07777) << path.toStdString();
    EXPECT_EQ(now.st_gid, before.st_gid) << path.toStdString();
    EXPECT_EQ(now.st_uid, before.st_uid) << path.toStdString();
}

void SharedFolder::ExpectPlainFile(const QString& path)
{
    EXPECT_TRUE(S_ISREG(StatOf(path).st_mode)) << path.toStdString() << " is not a plain file";
}

void SharedFolder::KillProgramHoldingWal(const QString& db)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const QByteArray name = QFile::encodeName(db);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        sqlite3* h = nullptr;
        const bool ok = sqlite3_open_v2(name.constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
            && sqlite3_exec(h,
                            "PRAGMA journal_mode = WAL;"
                            "INSERT INTO Employees (LastName, FirstName, Wage) VALUES ('Wal', 'Committed', 11);"
                            "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
                            "SELECT EmployeeId, 'HoursWorked', '2026-02-02 08:00:00', '2026-02-02 12:00:00', 4, 0 FROM Employees;",
                            nullptr, nullptr, nullptr)
                == SQLITE_OK;
        const char answer = ok ? 'y' : 'n';
        if (::write(ready[1], &answer, 1) != 1)
            ::_exit(1);
        // The connection stays open on purpose: closing the last one would move the rows into the
        // database and delete the -wal.
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char answer = 0;
    // With the parent's write end closed, a child that died without answering makes read return 0
    // instead of blocking forever.
    const bool told = ::read(ready[0], &answer, 1) == 1;
    ::close(ready[0]);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ASSERT_TRUE(told && answer == 'y') << "the program never committed its rows";
    ASSERT_GT(QFileInfo(db + QStringLiteral("-wal")).size(), 0);
}
