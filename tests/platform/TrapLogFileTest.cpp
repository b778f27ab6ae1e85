#include "platform/trap/Trap.h"

#include "support/OddEntries.h"
#include "support/SecondUser.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// The trace log lives in a program folder that other users may share: it is only ever the plain file
// under its name, it serves every user of the folder, and a log that cannot be written leaves the
// program tracing on without it, saying so once.
namespace {

const char* kShareVariable = "TL_SECOND_USER_TRACE_LOG";

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct stat LstatOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

// A group that is not this process's own: as root "nogroup", otherwise none to be had.
std::optional<gid_t> OtherGroup()
{
    if (::geteuid() != 0)
        return std::nullopt;
    const struct group* g = ::getgrnam("nogroup");
    return g ? std::optional<gid_t>(g->gr_gid) : std::nullopt;
}

class TrapLogFileTest : public testing::Test {
protected:
    QString LogPath() const { return folder_.FilePath(QStringLiteral("UWErrLog.txt")); }

    TempProgramFolder folder_;
};

TEST_F(TrapLogFileTest, NothingIsWrittenThroughSomethingElseUnderTheLogsNameAndTheTroubleIsToldOnce)
{
    for (const OddCase& c : OddCases) {
        SCOPED_TRACE(OddName(c.Kind));
        TempProgramFolder folder;
        const QString log = folder.FilePath(QStringLiteral("UWErrLog.txt"));
        const QString target = folder.FilePath(QStringLiteral("administrators-own.txt"));
        ASSERT_TRUE(PlantOddOverFile(c.Kind, log, target, "the administrator's own file"));
        // A reader at the FIFO's other end, so a writer that opens it would not wait, and what it
        // wrote would show.
        const int reader = c.Kind == OddKind::Fifo ? ::open(QFile::encodeName(log).constData(), O_RDONLY | O_NONBLOCK) : -1;
        trap::Kit kit(log, true);
        QStringList told;
        kit.SetLogTrouble([&](const QString& why) { told << why; });
        kit.Write(QStringLiteral("first line"));
        kit.Write(QStringLiteral("second line"));

        ASSERT_EQ(told.size(), 1) << told.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(told.first().contains(log)) << told.first().toStdString();
        EXPECT_TRUE(told.first().contains(QString::fromLatin1(c.Word))) << told.first().toStdString();
        EXPECT_EQ(kit.LogTrouble(), told.first());
        EXPECT_EQ(ReadAll(target), QByteArray("the administrator's own file"));
        EXPECT_FALSE(QFile::exists(DanglingTarget(target)));
        if (reader >= 0) {
            char byte = 0;
            EXPECT_LE(::read(reader, &byte, 1), 0) << "a line went into the FIFO";
            ::close(reader);
        }
        EXPECT_FALSE(S_ISREG(LstatOf(log).st_mode));
    }
}

// With nobody at its other end, a FIFO under the log's name kept the program waiting before its
// window showed.
TEST_F(TrapLogFileTest, AFifoUnderTheLogsNameIsPassedAtOnce)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(LogPath()).constData(), 0644), 0);
    const auto said = WithinSeconds(10, [&] {
        trap::Kit kit(LogPath(), true);
        kit.Write(QStringLiteral("a line"));
        return kit.LogTrouble().toUtf8();
    });
    ASSERT_TRUE(said.has_value()) << "writing a line waited on the FIFO";
    EXPECT_TRUE(said->contains("is a FIFO")) << said->toStdString();
}

TEST_F(TrapLogFileTest, ATroubleFoundBeforeAnybodyListensIsToldToTheFirstListenerOnly)
{
    ASSERT_TRUE(QDir().mkdir(LogPath()));
    trap::Kit kit(LogPath(), true);
    kit.Write(QStringLiteral("before the window"));
    int first = 0;
    int second = 0;
    kit.SetLogTrouble([&](const QString&) { ++first; });
    kit.Write(QStringLiteral("with the window"));
    kit.SetLogTrouble([&](const QString&) { ++second; });
    kit.Write(QStringLiteral("later"));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

// As the lock file beside the database: the group of the folder the log is made in, and that
// folder's group write, whatever this user's own group and umask.
TEST_F(TrapLogFileTest, ANewLogTakesItsFoldersGroupAndGroupWrite)
{
    struct Case {
        mode_t folderMode;
        mode_t logMode;
    };
    for (const Case& c : {Case{0775, 0664}, Case{0755, 0644}, Case{02770, 0664}}) {
        SCOPED_TRACE(c.folderMode);
        TempProgramFolder outer;
        const QString shared = outer.FilePath(QStringLiteral("shared"));
        ASSERT_TRUE(QDir().mkdir(shared));
        const gid_t group = OtherGroup().value_or(::getegid());
        ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), static_cast<uid_t>(-1), group), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), c.folderMode), 0);
        const QString log = shared + QStringLiteral("/UWErrLog.txt");
        const mode_t old = ::umask(077);
        {
            trap::Kit kit(log, true);
            kit.Write(QStringLiteral("the first line"));
        }
        ::umask(old);
        const struct stat made = LstatOf(log);
        EXPECT_EQ(made.st_gid, group);
        EXPECT_EQ(made.st_mode & 07777, c.logMode);
    }
}

// A clock deleted another user's log at its start and made it again as its own, 0644 in its own
// group: the other user's clock could write nothing to it after that.
TEST_F(TrapLogFileTest, AnotherUsersLogIsEmptiedInPlaceAtStartNotMadeAgain)
{
    const struct passwd* nobody = ::getpwnam("nobody");
    const auto group = OtherGroup();
    if (!nobody || !group) {
        std::printf("skipped: only root can give a file to another user here\n");
        GTEST_SKIP() << "only root can give a file to another user here";
    }
    trap::Kit kit(folder_.FilePath(QStringLiteral("fsErrorLog.txt")), true);
    WriteAll(kit.LogFile(), "the other user's last run\n");
    ASSERT_EQ(::chown(QFile::encodeName(kit.LogFile()).constData(), nobody->pw_uid, *group), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(kit.LogFile()).constData(), 0664), 0);
    const struct stat before = LstatOf(kit.LogFile());

    EXPECT_TRUE(kit.DeleteLog());
    kit.Write(QStringLiteral("this run"));

    const struct stat after = LstatOf(kit.LogFile());
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, nobody->pw_uid);
    EXPECT_EQ(after.st_gid, *group);
    EXPECT_EQ(after.st_mode & 07777, 0664u);
    const QByteArray text = ReadAll(kit.LogFile());
    EXPECT_FALSE(text.contains("last run")) << text.toStdString();
    EXPECT_TRUE(text.contains("this run")) << text.toStdString();
}

TEST_F(TrapLogFileTest, SomethingElseUnderALogsNameIsLeftAloneAtStart)
{
    const QString target = folder_.FilePath(QStringLiteral("administrators-own.txt"));
    WriteAll(target, "the administrator's own file");
    trap::Kit kit(folder_.FilePath(QStringLiteral("fsErrorLog.txt")), true);
    ASSERT_TRUE(PlantOdd(OddKind::Link, kit.LogFile(), target));
    ASSERT_TRUE(PlantOdd(OddKind::Fifo, kit.PreviousLogFile(), target));
    EXPECT_FALSE(kit.DeleteLog());
    EXPECT_TRUE(S_ISLNK(LstatOf(kit.LogFile()).st_mode));
    EXPECT_TRUE(S_ISFIFO(LstatOf(kit.PreviousLogFile()).st_mode));
    EXPECT_EQ(ReadAll(target), QByteArray("the administrator's own file"));
}

// A log one user's program began in a folder every user of the program writes: another user's
// program goes on writing to it.
TEST_F(TrapLogFileTest, ALogOneUserBeganServesAnotherUserOfTheFolder)
{
    const QString shared = folder_.FilePath(QStringLiteral("shared"));
    if (IsSecondUserRun(kShareVariable)) {
        trap::Kit kit(qEnvironmentVariable(kShareVariable), true);
        kit.Write(QStringLiteral("the second user's line"));
        EXPECT_EQ(kit.LogTrouble(), QString());
        return;
    }
    ASSERT_EQ(::chmod(QFile::encodeName(folder_.Path()).constData(), 0755), 0);
    ASSERT_TRUE(QDir().mkdir(shared));
    const gid_t group = OtherGroup().value_or(::getegid());
    ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), static_cast<uid_t>(-1), group), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0775), 0);
    const QString log = shared + QStringLiteral("/UWErrLog.txt");
    {
        trap::Kit kit(log, true);
        kit.Write(QStringLiteral("the first user's line"));
    }
    RunThisTestAsSecondUser(kShareVariable, log);
    EXPECT_TRUE(ReadAll(log).contains("the second user's line")) << ReadAll(log).toStdString();
}

} // namespace
