/*
 * Checks the cleanup of scratch files and folders whose names carry the process id and machine
 * name of the run that made them. The tests fake a killed run by planting entries tagged with the
 * id of a process that has already ended. They then run the cleanup, either directly through
 * RemoveScratchLeftovers or by way of BackupDatabase and the panel's Main, and compare what is
 * left on disk. Two of the tests hand entries to another account, so they need root and are
 * skipped otherwise.
 */
#include "PanelTest.h"

#include "support/DialogScript.h"
#include "utilitypanel/BackupRestore.h"
#include "utilitypanel/Launcher.h"
#include "utilitypanel/ScratchFiles.h"
#include "utilitypanel/frmTcUtility.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <optional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The process id of a process that has ended.
qint64 EndedProcess()
{
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    EXPECT_TRUE(ended.waitForStarted());
    // The id has to be read while QProcess still holds it, since processId() goes back to 0 once
    // the process has finished. Waiting for the end afterwards also reaps the child, so the id no
    // longer names a running process or a zombie.
    const qint64 pid = ended.processId();
    EXPECT_TRUE(ended.waitForFinished());
    return pid;
}

QString Machine()
{
    // Takes everything from the third dash-separated field on, so a machine name with dashes stays
    // whole: ".tlscratch-123-my-host" gives "my-host".
    return ScratchTag().section(QLatin1Char('-'), 2);
}

// Must build the same form that ScratchTag() gives, because Machine() cuts that form apart by its
// dashes.
QString Tag(qint64 pid, const QString& machine)
{
    return QStringLiteral(".tlscratch-%1-%2").arg(pid).arg(machine);
}

class ScratchFilesTest : public PanelTest {
protected:
    QStringList Entries(const QString& dir) const
    {
        // QDir::System is what makes links with a missing target show up, and Hidden does the same
        // for names with a leading dot; without them a leftover could go unnoticed.
        QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }
    void MakeFolder(const QString& path, const QByteArray& contents)
    {
        QDir().mkpath(path);
        Write(path + QStringLiteral("/tl.mdb"), contents);
    }
    // Set when the fixture is built, so the names within one test share the same ended process id.
    const qint64 ended = EndedProcess();
};

TEST_F(ScratchFilesTest, OnlyLeftoversOfEndedRunsOfThisMachineAreRemoved)
{
    const QString dir = folder.Path() + QStringLiteral("scratch/");
    const QString precious = folder.Path() + QStringLiteral("precious");
    QDir().mkpath(dir);
    MakeFolder(precious, "the user's own file");
    const QString dead = Tag(ended, Machine());
    const QString live = Tag(QCoreApplication::applicationPid(), Machine());
    Write(dir + QStringLiteral("tl.zip") + dead + QStringLiteral(".Ab12Cd"), "half an archive");
    MakeFolder(dir + QStringLiteral("tlUtilityPanel") + dead + QStringLiteral("-XyZ123"), "a snapshot");
    // The link carries a dead run's tag but points to a folder outside the scratch folder. Cleanup
    // must remove the link itself and not follow it into the target.
    QFile::link(precious, dir + QStringLiteral("tlUtilityPanel") + dead + QStringLiteral("-planted"));
    Write(dir + QStringLiteral("tl.zip") + live, "this run's archive");
    Write(dir + QStringLiteral("tl.zip") + Tag(ended, QStringLiteral("othermachine")), "another machine's run");
    Write(dir + QStringLiteral("tl.zip"), "an archive");

    // The three are the half archive, the snapshot folder and the planted link.
    EXPECT_EQ(RemoveScratchLeftovers(dir), 3);
    EXPECT_EQ(Entries(dir), (QStringList{QStringLiteral("tl.zip"), QStringLiteral("tl.zip") + live,
                                         QStringLiteral("tl.zip") + Tag(ended, QStringLiteral("othermachine"))}));
    EXPECT_EQ(Read(precious + QStringLiteral("/tl.mdb")), QByteArray("the user's own file"));
}

// A backup killed halfway leaves its snapshot in the temporary folder and half an archive beside
// the archive; the next backup removes both and leaves nothing of its own.
TEST_F(ScratchFilesTest, TheNextBackupRemovesWhatAKilledBackupLeft)
{
    const QString temp = folder.Path() + QStringLiteral("tmp/");
    const QString backups = folder.Path() + QStringLiteral("backups/");
    QDir().mkpath(temp);
    QDir().mkpath(backups);
    const bool hadTemp = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray previousTemp = qgetenv("TMPDIR");
    // Qt takes its temporary folder from TMPDIR on Unix, so this has to be set before the backup
    // runs.
    qputenv("TMPDIR", QFile::encodeName(temp));
    const QString dead = Tag(ended, Machine());
    MakeFolder(temp + QStringLiteral("tlUtilityPanel") + dead + QStringLiteral("-XyZ123"), Read(p.DbFilePath));
    Write(backups + QStringLiteral("tl.zip") + dead + QStringLiteral(".Ab12Cd"), "half an archive");

    const zipfile::Result r = BackupDatabase(p.DbFilePath, backups + QStringLiteral("tl.zip"));
    const zipfile::Result tested = TestBackup(backups + QStringLiteral("tl.zip"), QStringLiteral("tl.mdb"));
    // The environment is put back before the first ASSERT, which leaves the test at once on
    // failure and would otherwise pass the changed TMPDIR on to later tests.
    if (hadTemp)
        qputenv("TMPDIR", previousTemp);
    else
        qunsetenv("TMPDIR");
    ASSERT_TRUE(r.Succeeded()) << r.Text.toStdString();
    EXPECT_TRUE(tested.Succeeded()) << tested.Text.toStdString();
    EXPECT_EQ(Entries(temp), QStringList());
    EXPECT_EQ(Entries(backups), QStringList{QStringLiteral("tl.zip")});
}

// A restore killed halfway leaves a whole database beside the live one; the panel's next start
// removes it.
TEST_F(ScratchFilesTest, ThePanelsStartRemovesWhatAKilledRestoreLeftBesideTheDatabase)
{
    const QString install = folder.Path() + QStringLiteral("net/");
    QDir().mkpath(install);
    Write(install + QStringLiteral("help.html"), "page");
    Write(folder.FilePath(QStringLiteral("InstFldr.txt")), (install + QStringLiteral("\r\n")).toLocal8Bit());
    const QString leftover = folder.FilePath(QStringLiteral("tlDbRestore.mdb") + Tag(ended, Machine()));
    Write(leftover, Read(p.DbFilePath));
    const QByteArray live = Read(p.DbFilePath);
    frmTcUtility panel(p);
    DialogScript script;
    EXPECT_TRUE(Main(p, panel));
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_EQ(Read(p.DbFilePath), live);
}

// Another member's killed run left its private work folder, with a whole copy, beside the database:
// this user's panel cannot remove it, and says once, at its start, where it is and how big.
TEST_F(ScratchFilesTest, AnotherUsersLeftoverBesideTheDatabaseIsNamedOnceWithItsSize)
{
    // Giving a file to another user takes root, and getpwnam returns null for an unknown name. Its
    // result lives in static storage that a later lookup may overwrite, so pw_uid is used before
    // the cleanup runs.
    const struct passwd* nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    if (!nobody) {
        std::printf("skipped: only root can leave a work folder of another user here\n");
        GTEST_SKIP() << "only root can leave a work folder of another user here";
    }
    const QString install = folder.Path() + QStringLiteral("net/");
    QDir().mkpath(install);
    Write(install + QStringLiteral("help.html"), "page");
    Write(folder.FilePath(QStringLiteral("InstFldr.txt")), (install + QStringLiteral("\r\n")).toLocal8Bit());
    const QString theirs = folder.FilePath(QStringLiteral("tlWork") + Tag(ended, Machine()) + QStringLiteral("-Ab12Cd"));
    MakeFolder(theirs, QByteArray(3000, 'x'));
    for (const QString& path : {theirs + QStringLiteral("/tl.mdb"), theirs}) {
        // A group of -1 leaves the group as it is; only the owner changes.
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody->pw_uid, static_cast<gid_t>(-1)), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(theirs).constData(), 0700), 0);

    std::vector<KeptLeftover> kept;
    // The test runs as root, which could delete the folder, so a count of 0 shows that the owner
    // decides and not the permissions.
    EXPECT_EQ(RemoveScratchLeftovers(folder.Path(), &kept), 0);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].Path, theirs);
    EXPECT_EQ(kept[0].Owner, QStringLiteral("nobody"));
    // The size counts the 3000 bytes of tl.mdb and adds nothing for the folder itself.
    EXPECT_EQ(kept[0].Size, std::optional<qint64>(3000));

    frmTcUtility panel(p);
    DialogScript script;
    script.ExpectMsgBox(UtilityPanelTitle, dialogs::Ok)
        .TextContains(QDir::toNativeSeparators(theirs) + QStringLiteral(" (nobody, 3000 bytes)"))
        .Style(dialogs::Information | dialogs::OkOnly);
    EXPECT_TRUE(Main(p, panel));
    // Nothing pending means the expected message box really came up during Main.
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(Read(theirs + QStringLiteral("/tl.mdb")), QByteArray(3000, 'x'));
}

// Another member's link under a leftover's name takes no room and is theirs to remove: it is neither
// removed nor named as this user's leftover.
TEST_F(ScratchFilesTest, AnotherMembersLinkAmongTheLeftoversIsNotListed)
{
    const struct passwd* nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    if (!nobody) {
        std::printf("skipped: only root can leave a link of another user here\n");
        GTEST_SKIP() << "only root can leave a link of another user here";
    }
    const QString theirs = folder.FilePath(QStringLiteral("tlDbNew.mdb") + Tag(ended, Machine()));
    ASSERT_TRUE(QFile::link(folder.FilePath(QStringLiteral("elsewhere")), theirs));
    // lchown changes the link itself, whereas chown would follow it to a target this test never
    // creates.
    ASSERT_EQ(::lchown(QFile::encodeName(theirs).constData(), nobody->pw_uid, static_cast<gid_t>(-1)), 0);

    std::vector<KeptLeftover> kept;
    EXPECT_EQ(RemoveScratchLeftovers(folder.Path(), &kept), 0);
    // The streamed text is evaluated only when the check fails, that is when kept has an entry, so
    // front() is not called on an empty vector.
    EXPECT_TRUE(kept.empty()) << kept.front().Path.toStdString();
    // isSymLink() looks at the link itself; exists() would follow it and report false for a
    // missing target even with the link still there.
    EXPECT_TRUE(QFileInfo(theirs).isSymLink());
}

} // namespace
