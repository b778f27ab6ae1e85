/*
 * Checks how the utility panel starts, against real files and settings stores under a temporary
 * program folder. The first tests look up the database and install folder through location files,
 * then the stores, then a default beside the program, and check what each lookup writes back. The
 * next ones drive UpdateCopy from an install folder to a local one, covering which files it takes,
 * what it leaves alone and how it behaves when a disk step fails. The last groups run Main as a
 * whole, so lookup, copy, dialogs, buttons and closing comment are checked together. Results are
 * read back from disk, and DialogScript stands in for the person answering the boxes.
 */
#include "PanelTest.h"

#include "platform/registry/Registry.h"
#include "shared/ProgramFiles.h"
#include "support/DialogScript.h"
#include "support/FileSizeLimit.h"
#include "support/SecondUser.h"
#include "utilitypanel/DbMaintenance.h"
#include "utilitypanel/Launcher.h"
#include "utilitypanel/frmTcUtility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using registry::Store;
const QString Folders = QStringLiteral("Folders");

// Trimming drops the line ending, so callers compare only the stored path. A test that cares
// whether the file was rewritten byte for byte has to use Read instead.
QString LocationFile(const TempProgramFolder& folder, const QString& name)
{
    return QString::fromLocal8Bit(PanelTest::Read(folder.FilePath(name + QStringLiteral(".txt")))).trimmed();
}

// Gives each test an install folder (net/) and a local program folder (bin/) inside the same
// temporary folder. Both paths keep their trailing slash because the tests append bare file names
// to them; without it, install + "a.txt" would name a file beside the folder, not in it.
class LauncherTest : public PanelTest {
protected:
    LauncherTest()
    {
        install = folder.Path() + QStringLiteral("net/");
        QDir().mkpath(install);
        local = folder.Path() + QStringLiteral("bin/");
        QDir().mkpath(local);
    }
    QString install;
    QString local;
    // A fixed base time, so that newer and older are set by whole days from it and do not depend
    // on when the test runs or on the file system's time resolution.
    const QDateTime t0 = QDateTime(QDate(2026, 6, 1), QTime(9, 0));
};

TEST_F(LauncherTest, WithNothingStoredTheProgramFolderIsUsedAndOnlyTheDatabaseIsWritten)
{
    EXPECT_EQ(FindDbFilePath(folder.Path()), folder.Path() + QStringLiteral("tl.mdb"));
    // Starts as true so that the false expected below can only have been set by FindInstallFolder.
    bool chosen = true;
    EXPECT_EQ(FindInstallFolder(folder.Path(), &chosen), folder.Path() + QStringLiteral("InstallFolder/"));
    EXPECT_FALSE(chosen);
    EXPECT_EQ(LocationFile(folder, QStringLiteral("DbPath")), folder.Path() + QStringLiteral("tl.mdb"));
    // The install folder beside the program is nobody's choice: it is not stored anywhere.
    EXPECT_FALSE(QFile::exists(folder.FilePath(QStringLiteral("InstFldr.txt"))));
    EXPECT_FALSE(registry::Read(Store::User, QStringLiteral("Tempolark"), Folders, QStringLiteral("InstallFolder")));
}

// With the word Zip in both location files the lookup goes on to the machine store. The values
// found there then replace the word in the files, which the last two checks confirm.
TEST_F(LauncherTest, ZipInALocationFileCountsAsMissing)
{
    Write(folder.FilePath(QStringLiteral("DbPath.txt")), "Zip\r\n");
    Write(folder.FilePath(QStringLiteral("InstFldr.txt")), "Zip\r\n");
    registry::Write(Store::Machine, QStringLiteral("Tempolark"), Folders, QStringLiteral("DbPath"), QStringLiteral("/m/tl.mdb"));
    registry::Write(Store::Machine, QStringLiteral("Tempolark"), Folders, QStringLiteral("InstallFolder"), QStringLiteral("/m/inst/"));
    EXPECT_EQ(FindDbFilePath(folder.Path()), QStringLiteral("/m/tl.mdb"));
    EXPECT_EQ(FindInstallFolder(folder.Path()), QStringLiteral("/m/inst/"));
    EXPECT_EQ(LocationFile(folder, QStringLiteral("DbPath")), QStringLiteral("/m/tl.mdb"));
    EXPECT_EQ(LocationFile(folder, QStringLiteral("InstFldr")), QStringLiteral("/m/inst/"));
}

// The raw bytes are compared, line ending included, so even a rewrite with the same path but
// another ending would be noticed. The machine store holds a different path to prove that the file
// comes first.
TEST_F(LauncherTest, TheDatabaseLocationFileWinsAndIsNotRewritten)
{
    Write(folder.FilePath(QStringLiteral("DbPath.txt")), "/shared/tl.mdb\r\n");
    registry::Write(Store::Machine, QStringLiteral("Tempolark"), Folders, QStringLiteral("DbPath"), QStringLiteral("/m/tl.mdb"));
    EXPECT_EQ(FindDbFilePath(folder.Path()), QStringLiteral("/shared/tl.mdb"));
    EXPECT_EQ(Read(folder.FilePath(QStringLiteral("DbPath.txt"))), QByteArray("/shared/tl.mdb\r\n"));
}

TEST_F(LauncherTest, PerUserDatabaseLocationIsReadUnderThePanelsOwnName)
{
    registry::Write(Store::User, QStringLiteral("Tempolark"), Folders, QStringLiteral("DbPath"), QStringLiteral("/clock/tl.mdb"));
    EXPECT_EQ(FindDbFilePath(folder.Path()), folder.Path() + QStringLiteral("tl.mdb"));
    // The lookup above stored its fallback in DbPath.txt. Left in place, that file would win over
    // the user store and the second half would not test the store at all.
    QFile::remove(folder.FilePath(QStringLiteral("DbPath.txt")));
    registry::Write(Store::User, QStringLiteral("Tempolark Utility Panel"), Folders, QStringLiteral("DbPath"),
                    QStringLiteral("/panel/tl.mdb"));
    EXPECT_EQ(FindDbFilePath(folder.Path()), QStringLiteral("/panel/tl.mdb"));
}

// The copy is expected under Tempolark in the user store, not under the panel's own name, which is
// where the panel's per-user database location is read.
TEST_F(LauncherTest, InstallFolderFromItsLocationFileIsCopiedToTheClocksUserSetting)
{
    Write(folder.FilePath(QStringLiteral("InstFldr.txt")), "/net/inst/\r\n");
    EXPECT_EQ(FindInstallFolder(folder.Path()), QStringLiteral("/net/inst/"));
    EXPECT_EQ(registry::Read(Store::User, QStringLiteral("Tempolark"), Folders, QStringLiteral("InstallFolder")),
              QStringLiteral("/net/inst/"));
}

// A program folder closed to the member who starts the panel, with no InstFldr.txt: the install folder the
// member's settings keep is used, and the panel's start only tries to copy it into InstFldr.txt. The
// folder's refusal is no news to anybody starting the panel: no box.
TEST_F(LauncherTest, AStartThatOnlyCopiesTheKeptInstallFolderIntoAClosedFolderSaysNothing)
{
    const char* variable = "TL_CLOSED_PANEL_FOLDER";
    // This test body runs twice. The branch here is the run as the second user, and it takes the
    // closed folder's path from the environment variable, not from its own fixture. The return
    // keeps that run from going on to the root part below.
    if (IsSecondUserRun(variable)) {
        registry::Write(Store::User, QStringLiteral("Tempolark"), Folders, QStringLiteral("InstallFolder"), QStringLiteral("/u/inst/"));
        DialogScript script;
        EXPECT_EQ(FindInstallFolder(qEnvironmentVariable(variable)), QStringLiteral("/u/inst/"));
        EXPECT_TRUE(script.Asked().empty());
        return;
    }
    if (::geteuid() != 0) {
        std::printf("skipped: only root can close a folder to another user here\n");
        GTEST_SKIP() << "only root can close a folder to another user here";
    }
    // Mode 0755 with root as owner lets other users enter and read both folders but not create
    // files in them. The parent is included because the second user must be able to pass through
    // it to reach the local folder.
    for (const QString& dir : {folder.Path(), local}) {
        const QByteArray closed = QFile::encodeName(dir);
        ASSERT_EQ(::chown(closed.constData(), 0, 0), 0);
        ASSERT_EQ(::chmod(closed.constData(), 0755), 0);
    }
    RunThisTestAsSecondUser(variable, local);
    // Shows that the folder really refused the copy; had the file been created, the silence
    // checked in the second user's run would prove nothing.
    EXPECT_FALSE(QFile::exists(local + QStringLiteral("InstFldr.txt")));
}

TEST_F(LauncherTest, LocalAsTheStoredInstallFolderCountsAsMissing)
{
    registry::Write(Store::Machine, QStringLiteral("Tempolark"), Folders, QStringLiteral("InstallFolder"), QStringLiteral("Local"));
    registry::Write(Store::User, QStringLiteral("Tempolark"), Folders, QStringLiteral("InstallFolder"), QStringLiteral("/u/inst/"));
    EXPECT_EQ(FindInstallFolder(folder.Path()), QStringLiteral("/u/inst/"));
}

// The first two calls store different values, so a write landing in the wrong store would show.
// The last two pass an empty string, and the earlier values must survive them.
TEST_F(LauncherTest, SettingWritersStoreValuesAndNeverAnEmptyOne)
{
    SaveLocalMachineSetting(QStringLiteral("Tempolark"), Folders, QStringLiteral("ZipArchive"), QStringLiteral("/b/a.zip"));
    SaveCurrentUserSetting(QStringLiteral("Tempolark"), Folders, QStringLiteral("ZipArchive"), QStringLiteral("/b/u.zip"));
    SaveLocalMachineSetting(QStringLiteral("Tempolark"), Folders, QStringLiteral("ZipArchive"), QString());
    SaveCurrentUserSetting(QStringLiteral("Tempolark"), Folders, QStringLiteral("ZipArchive"), QString());
    EXPECT_EQ(registry::Read(Store::Machine, QStringLiteral("Tempolark"), Folders, QStringLiteral("ZipArchive")),
              QStringLiteral("/b/a.zip"));
    EXPECT_EQ(registry::Read(Store::User, QStringLiteral("Tempolark"), Folders, QStringLiteral("ZipArchive")),
              QStringLiteral("/b/u.zip"));
}

// The machine-wide store is written only by whoever may: a user without that right keeps the value
// in their own store without a word; a store that should take the value and does not says so.
TEST_F(LauncherTest, AMachineStoreThisUserMayNotWriteIsLeftWithoutABox)
{
    // A value is stored before the file is made read-only, so the final check can tell a store
    // left untouched from one that was emptied or replaced.
    const QString file = registry::StoreFile(Store::Machine, QStringLiteral("Tempolark"));
    ASSERT_TRUE(registry::Write(Store::Machine, QStringLiteral("Tempolark"), Folders, QStringLiteral("ZipArchive"),
                                QStringLiteral("/old.zip")));
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // No box is scripted here, so one shown during the save would fail the test.
    DialogScript script;
    SaveLocalMachineSetting(QStringLiteral("Tempolark"), Folders, QStringLiteral("ZipArchive"), QStringLiteral("/b/a.zip"));
    EXPECT_EQ(registry::Read(Store::Machine, QStringLiteral("Tempolark"), Folders, QStringLiteral("ZipArchive")),
              QStringLiteral("/old.zip"));
}

TEST_F(LauncherTest, AMachineStoreThatFailsTheWriteShowsTheErrorBox)
{
    const QString file = registry::StoreFile(Store::Machine, QStringLiteral("Tempolark"));
    ASSERT_TRUE(registry::Write(Store::Machine, QStringLiteral("Tempolark"), Folders, QStringLiteral("ZipArchive"),
                                QStringLiteral("/old.zip")));
    // The expected box has to be registered before the save, because it is answered while
    // SaveLocalMachineSetting is still running.
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("tlUtilityPanel"), dialogs::Ok)
        .Style(dialogs::OkOnly)
        .TextIs(QStringLiteral("ERROR # 75 : Path/File access error: ") + QDir::toNativeSeparators(file)
                + QStringLiteral(" cannot be written\rPlease exit and try again."));
    {
        // A disk that takes no more bytes: the file may be written, but nothing new reaches it.
        FileSizeLimit full;
        // The cap surrounds just the save under test. It is asserted because without a working
        // limit the write would succeed and the scripted box would never be asked for.
        ASSERT_TRUE(full.Cap(8));
        SaveLocalMachineSetting(QStringLiteral("Tempolark"), Folders, QStringLiteral("ZipArchive"), QStringLiteral("/b/a.zip"));
    }
    // A failed write must leave the earlier content readable. Checking only that the new value is
    // absent would also pass with an emptied file.
    EXPECT_TRUE(Read(file).contains("/old.zip"));
    EXPECT_FALSE(Read(file).contains("/b/a.zip"));
}

// One row of the copy table: what stands in the install folder, what stands in the local folder,
// and whether UpdateCopy should take the first over the second.
struct CopyCase {
    const char* name;
    QByteArray source;
    int sourceAgeDays; // relative to the local copy; negative = older
    // Since empty bytes mean that no file is written, this table cannot describe an existing local
    // file of zero length.
    QByteArray target; // empty: no local copy
    bool copied;
};

// GoogleTest finds this overload by argument type and uses it when it prints the parameter, so a
// failing case is shown by name and not as the raw bytes of the struct.
void PrintTo(const CopyCase& c, std::ostream* os)
{
    *os << c.name;
}

class UpdateCopyCases : public LauncherTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(UpdateCopyCases, CopiesOnlyMissingNewerOrLargerFiles)
{
    const CopyCase& c = GetParam();
    const QString name = QStringLiteral("file.dat");
    Write(install + name, c.source, t0.addDays(c.sourceAgeDays));
    if (!c.target.isEmpty())
        Write(local + name, c.target, t0);
    QStringList said;
    const CopyReport r = UpdateCopy(install, local, [&](const QString& t) { said << t; });
    EXPECT_TRUE(r.FoundFiles);
    EXPECT_EQ(Read(local + name), c.copied ? c.source : c.target);
    // The copy has to carry the source's time. If it were stamped with the time of copying, a
    // later version dated before that moment would look older and would be passed over unless it
    // was larger.
    if (c.copied) {
        EXPECT_EQ(QFileInfo(local + name).lastModified(), QFileInfo(install + name).lastModified());
    }
    // The last message has nothing between the angle brackets: the announcement of the next file
    // is made once more when no name is left.
    EXPECT_EQ(said.last(), QStringLiteral("abcd: Next File = ><"));
}

// Each row isolates one reason. Newer has 3 bytes on both sides, with the source dated 2 June
// against 1 June, so time alone decides. OlderButLarger is a day older but has 6 bytes against 3,
// so size alone decides. EqualTimeAndSize differs in content only and is not copied, which shows
// that content is not compared.
INSTANTIATE_TEST_SUITE_P(Files, UpdateCopyCases,
                         ::testing::Values(CopyCase{"Missing", "new", 0, "", true},
                                           CopyCase{"Newer", "new", 1, "old", true},
                                           CopyCase{"OlderButLarger", "longer", -1, "old", true},
                                           CopyCase{"EqualTimeAndSize", "abc", 0, "xyz", false},
                                           CopyCase{"OlderAndSmaller", "a", -1, "old", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LauncherTest, UpdateCopyKeepsTheRunBitAndLeavesNoTemporaryFile)
{
    Write(install + QStringLiteral("Tempolark"), "program", t0);
    QFile::setPermissions(install + QStringLiteral("Tempolark"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    UpdateCopy(install, local, [](const QString&) {});
    EXPECT_TRUE(QFileInfo(local + QStringLiteral("Tempolark")).permissions() & QFile::ExeOwner);
    // Hidden and system entries are listed too, so a leftover work file whose name starts with a
    // dot would also fail this check.
    EXPECT_EQ(QDir(local).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("Tempolark")});
}

// The install folder's panel is a day newer, so by the time rule it would be copied; its exact
// name is what holds it back. The upper-case spelling is copied, so the match is case-sensitive.
// The two names are separate files only on a case-sensitive file system.
TEST_F(LauncherTest, ThePanelsOwnProgramFileIsNeverCopiedButAnotherSpellingIs)
{
    const QString own = UtilityPanelFileName();
    const QString other = own.toUpper();
    Write(install + own, "new panel", t0.addDays(1));
    Write(install + other, "other", t0);
    Write(local + own, "running panel", t0);
    UpdateCopy(install, local, [](const QString&) {});
    EXPECT_EQ(Read(local + own), QByteArray("running panel"));
    EXPECT_EQ(Read(local + other), QByteArray("other"));
}

// The base database is both newer and larger, and tl.ldb has no local counterpart, so each would
// be copied by the ordinary rules. The list from DatabaseFiles is what keeps them out.
TEST_F(LauncherTest, ALargerDatabaseInTheInstallFolderNeverReplacesTheLiveOne)
{
    const QString live = local + QStringLiteral("tl.mdb");
    Write(live, "hours already paid", t0);
    Write(install + QStringLiteral("tl.mdb"), "a much larger and newer base database", t0.addDays(1));
    Write(install + QStringLiteral("tl.ldb"), "lock", t0.addDays(1));
    UpdateCopy(install, local, [](const QString&) {}, DatabaseFiles(live));
    EXPECT_EQ(Read(live), QByteArray("hours already paid"));
    EXPECT_FALSE(QFile::exists(local + QStringLiteral("tl.ldb")));
}

// A copy that cannot be put on the disk never takes the program file's name: the current version
// stays, and no work file is left beside it.
TEST_F(LauncherTest, AnUpdateCopyThatCannotReachTheDiskKeepsTheCurrentVersion)
{
    Write(install + QStringLiteral("Tempolark"), "new program", t0.addDays(1));
    Write(local + QStringLiteral("Tempolark"), "old program", t0);
    process::DiskSteps steps;
    // Replaces the flush to disk with one that fails, setting errno as a real failing call would.
    // The copy then has to be given up after its content was written but before it takes the
    // program's name.
    steps.Sync = [](int) {
        errno = EIO;
        return false;
    };
    const CopyReport r = UpdateCopy(install, local, [](const QString&) {}, {}, steps);
    EXPECT_EQ(r.Failed, 1);
    EXPECT_EQ(r.Copied, 0);
    EXPECT_EQ(Read(local + QStringLiteral("Tempolark")), QByteArray("old program"));
    EXPECT_EQ(QDir(local).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("Tempolark")});
}

// The name is looked at again once the copy is whole: one that has come to lead to the live
// database meanwhile is left as it is.
TEST_F(LauncherTest, AnUpdateTargetThatComesToLeadToTheDatabaseIsLeftAlone)
{
    const QString live = folder.Path() + QStringLiteral("tl.mdb");
    Write(live, "hours already paid", t0);
    const QString target = local + QStringLiteral("tlx.mdb");
    Write(install + QStringLiteral("tlx.mdb"), "a base database", t0.addDays(1));
    process::DiskSteps steps;
    // The flush serves as the moment between writing the copy and giving it its name: it first
    // puts a link to the live database at the target, then really syncs. The copy itself is
    // therefore sound, and the one failure counted below comes from the changed target.
    steps.Sync = [&](int fd) { return QFile::link(live, target) && process::SyncFile(fd); };
    const CopyReport r = UpdateCopy(install, local, [](const QString&) {}, DatabaseFiles(live), steps);
    EXPECT_EQ(r.Failed, 1);
    EXPECT_EQ(Read(live), QByteArray("hours already paid"));
    EXPECT_EQ(QFileInfo(target).symLinkTarget(), live);
    EXPECT_EQ(QDir(local).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("tlx.mdb")});
}

// The same source is copied twice. The first time an older local file is there and the message is
// an update; with that file removed, the second is announced as a new one.
TEST_F(LauncherTest, NewFileAndUpdateAreAnnounced)
{
    Write(install + QStringLiteral("a.txt"), "new", t0.addDays(1));
    Write(local + QStringLiteral("a.txt"), "old", t0);
    QStringList said;
    UpdateCopy(install, local, [&](const QString& t) { said << t; });
    EXPECT_TRUE(said.contains(QStringLiteral("Updating: ") + local + QStringLiteral("a.txt")));
    QFile::remove(local + QStringLiteral("a.txt"));
    said.clear();
    UpdateCopy(install, local, [&](const QString& t) { said << t; });
    EXPECT_TRUE(said.contains(QStringLiteral("NewFile: ") + local + QStringLiteral("a.txt")));
}

// Makes bin/ the panel's program folder and names net/ in its InstFldr.txt. The install folder
// therefore counts as a stored choice, which is why an empty one leads to a question in the tests
// below.
class MainTest : public LauncherTest {
protected:
    MainTest()
    {
        p.ThisDir = local;
        Write(local + QStringLiteral("InstFldr.txt"), (install + QStringLiteral("\r\n")).toLocal8Bit());
    }
    void ExpectButtons(const frmTcUtility& panel, bool enabled)
    {
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(panel.cmdStarter(i)->isEnabled(), enabled) << "button " << i;
    }
};

TEST_F(MainTest, EmptyInstallFolderAsksAndNoEndsBeforeAnyButtonIsEnabled)
{
    frmTcUtility panel(p);
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Unable to check for Newer Version of Tempolark"), dialogs::No)
        .TextContains(install + QStringLiteral("  Appears to be empty or more likely is not fully shared."))
        .Style(dialogs::YesNo);
    EXPECT_FALSE(Main(p, panel));
    // Button 2 is not in this list, so the test makes no claim about its state after a No.
    for (int i : {0, 1, 3, 4})
        EXPECT_FALSE(panel.cmdStarter(i)->isEnabled()) << "button " << i;
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(MainTest, EmptyInstallFolderYesGoesOnWithTheCurrentVersion)
{
    frmTcUtility panel(p);
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Unable to check for Newer Version of Tempolark"), dialogs::Yes);
    EXPECT_TRUE(Main(p, panel));
    ExpectButtons(panel, true);
    // Nothing was copied, so nothing is said to be updated.
    EXPECT_EQ(panel.Comment(), FilesNotCheckedText);
}

// The log already has a line before the panel starts, and the file must still begin with it
// afterwards, so the panel has to append. The database path is the default beside the program, as
// no DbPath.txt was written.
TEST_F(MainTest, FilesAreCopiedThenEveryButtonIsEnabledAndTheLogIsKept)
{
    Write(install + QStringLiteral("help.html"), "page", t0);
    Write(local + QStringLiteral("UWErrLog.txt"), "earlier run\n");
    frmTcUtility panel(p);
    DialogScript script;
    EXPECT_TRUE(Main(p, panel));
    EXPECT_EQ(Read(local + QStringLiteral("help.html")), QByteArray("page"));
    ExpectButtons(panel, true);
    EXPECT_EQ(p.DbFilePath, local + QStringLiteral("tl.mdb"));
    EXPECT_EQ(p.InstallFolderPath, install);
    EXPECT_TRUE(Read(local + QStringLiteral("UWErrLog.txt")).startsWith("earlier run"));
    EXPECT_EQ(panel.Comment(), FilesUpdatedText);
}

// Another user of the program folder made the log a link to a file of the administrator's own: the
// panel appended its trace to that file. It traces on without a log, and says so once.
TEST_F(MainTest, ALinkUnderTheLogsNameIsNeverWrittenThroughAndThePanelSaysSoOnce)
{
    Write(install + QStringLiteral("help.html"), "page", t0);
    const QString own = folder.FilePath(QStringLiteral("own.txt"));
    Write(own, "the administrator's own file");
    ASSERT_TRUE(QFile::link(own, local + QStringLiteral("UWErrLog.txt")));
    frmTcUtility panel(p);
    DialogScript script;
    EXPECT_TRUE(Main(p, panel));
    // One more action after the start gives the notice about the log a chance to appear again; the
    // count below must still be exactly 1.
    panel.DoNextTip();
    EXPECT_EQ(Read(own), QByteArray("the administrator's own file"));
    const QString said = QStringLiteral("The trace log %1 is a link, not a file: tracing goes on without it.")
                             .arg(QDir::toNativeSeparators(local + QStringLiteral("UWErrLog.txt")));
    EXPECT_TRUE(panel.Comment().startsWith(FilesUpdatedText)) << panel.Comment().toStdString();
    EXPECT_EQ(panel.Comment().count(said), 1) << panel.Comment().toStdString();
    EXPECT_TRUE(QFileInfo(local + QStringLiteral("UWErrLog.txt")).isSymLink());
}

// What the panel says at the end follows what the copy did.
TEST_F(MainTest, OnlyACopyMadeIsCalledAnUpdate)
{
    // Both files have the same size and time, so the first run copies nothing. In the second run
    // this pair is still equal, which leaves manual.html as the single failure and gives the 1
    // passed to FilesNotUpdatedText.
    Write(install + QStringLiteral("help.html"), "page", t0);
    Write(local + QStringLiteral("help.html"), "page", t0);
    {
        frmTcUtility panel(p);
        DialogScript script;
        EXPECT_TRUE(Main(p, panel));
        EXPECT_EQ(panel.Comment(), FilesUpToDateText);
    }
    // A file that cannot be put in place: a folder of its name stands in the program folder.
    Write(install + QStringLiteral("manual.html"), "manual", t0);
    QDir().mkpath(local + QStringLiteral("manual.html"));
    {
        frmTcUtility panel(p);
        DialogScript script;
        EXPECT_TRUE(Main(p, panel));
        EXPECT_EQ(panel.Comment(), FilesNotUpdatedText(1));
    }
    EXPECT_TRUE(QFileInfo(local + QStringLiteral("manual.html")).isDir());
}

struct Spelling {
    const char* label;
    // How DbPath.txt names the live database bin/tl.mdb; "@" is the test's own folder.
    const char* text;
};

void PrintTo(const Spelling& c, std::ostream* os)
{
    *os << c.label;
}

class LiveDatabaseSpellings : public MainTest, public ::testing::WithParamInterface<Spelling> {};

// However the location file names the live database, and from whatever folder the panel was
// started, a newer and larger database in the install folder never replaces it, nor does a
// journal or lock file there land beside it.
TEST_P(LiveDatabaseSpellings, TheUpdateCopyNeverReplacesTheLiveDatabase)
{
    const QString live = local + QStringLiteral("tl.mdb");
    Write(live, "hours already paid", t0);
    Write(install + QStringLiteral("tl.mdb"), "a much larger and newer base database", t0.addDays(1));
    Write(install + QStringLiteral("tl.mdb-journal"), "an old journal", t0.addDays(1));
    Write(install + QStringLiteral("tl.ldb"), "lock", t0.addDays(1));
    // Two detours to the same database: linked leads to the bin/ folder, and tl-link.mdb leads
    // straight to the file.
    QFile::link(local, folder.Path() + QStringLiteral("linked"));
    QFile::link(live, folder.Path() + QStringLiteral("tl-link.mdb"));
    QString text = QString::fromLatin1(GetParam().text);
    // The folder's path already ends in a slash, so "@bin//tl.mdb" becomes that path followed by
    // bin//tl.mdb, with the double slash only where the case wants it.
    text.replace(QStringLiteral("@"), folder.Path());
    Write(local + QStringLiteral("DbPath.txt"), (text + QStringLiteral("\r\n")).toLocal8Bit());
    const QString elsewhere = folder.Path() + QStringLiteral("elsewhere/deep/");
    QDir().mkpath(elsewhere);
    const QString started = QDir::currentPath();
    // With the current folder moved away, a relative name such as tl.mdb reaches the live database
    // only if the panel resolves it against its own program folder.
    QDir::setCurrent(elsewhere);

    frmTcUtility panel(p);
    DialogScript script;
    EXPECT_TRUE(Main(p, panel));
    // The current folder belongs to the whole process, so it is put back before the checks. The
    // expectation above does not end the test on failure, so this line is still reached then.
    QDir::setCurrent(started);

    EXPECT_EQ(Read(live), QByteArray("hours already paid"));
    EXPECT_FALSE(QFile::exists(local + QStringLiteral("tl.mdb-journal")));
    EXPECT_FALSE(QFile::exists(local + QStringLiteral("tl.ldb")));
    EXPECT_TRUE(QFileInfo(p.DbFilePath).isAbsolute());
    // Canonical paths are compared because the panel may keep links or dot parts in its own
    // spelling; what counts is that both lead to the same file.
    EXPECT_EQ(QFileInfo(p.DbFilePath).canonicalFilePath(), QFileInfo(live).canonicalFilePath());
}

INSTANTIATE_TEST_SUITE_P(DbPathTxt, LiveDatabaseSpellings,
                         ::testing::Values(Spelling{"Relative", "tl.mdb"}, Spelling{"DotSlash", "./tl.mdb"},
                                           Spelling{"DotDot", "../bin/tl.mdb"}, Spelling{"DoubleSlash", "@bin//tl.mdb"},
                                           Spelling{"LinkedFolder", "@linked/tl.mdb"},
                                           Spelling{"LinkedFile", "@tl-link.mdb"},
                                           Spelling{"LinkedFolderDotDot", "@linked/../bin/./tl.mdb"}),
                         [](const auto& info) { return std::string(info.param.label); });

// A database may bear any name, among them the one a copy's work file would have had under a fixed
// scheme: the copy of `time` never touches `time.new` when that is the live database.
TEST_F(MainTest, TheUpdateCopyNeverUsesTheLiveDatabaseAsItsWorkFile)
{
    const QString live = local + QStringLiteral("time.new");
    Write(live, "hours already paid", t0);
    Write(live + QStringLiteral("-journal"), "a clock's unfinished change", t0);
    Write(local + QStringLiteral("DbPath.txt"), (live + QStringLiteral("\r\n")).toLocal8Bit());
    Write(install + QStringLiteral("time"), "a program file", t0.addDays(1));
    // Links planted at names the copy might foresee lead outside the folder.
    const QString outside = folder.Path() + QStringLiteral("outside.txt");
    Write(outside, "somebody else's file", t0);
    for (const QString& name : {QStringLiteral("time.new"), QStringLiteral(".time.tlcopy"), QStringLiteral("time.tmp")}) {
        // The name time.new is already taken by the live database and is skipped; the other two
        // names become links to outside.txt. A copy that wrote through either of them would change
        // that file, which is checked below.
        if (!QFile::exists(local + name))
            QFile::link(outside, local + name);
    }

    frmTcUtility panel(p);
    DialogScript script;
    ASSERT_TRUE(Main(p, panel));
    EXPECT_EQ(Read(live), QByteArray("hours already paid"));
    EXPECT_EQ(Read(live + QStringLiteral("-journal")), QByteArray("a clock's unfinished change"));
    EXPECT_EQ(Read(local + QStringLiteral("time")), QByteArray("a program file"));
    EXPECT_FALSE(QFileInfo(local + QStringLiteral("time")).isSymLink());
    EXPECT_EQ(Read(outside), QByteArray("somebody else's file"));
    // The pattern needs a dot after tlcopy, so the planted .time.tlcopy does not match and only
    // work files with a further suffix are caught.
    const QStringList work = QDir(local).entryList({QStringLiteral("*tlcopy.*")}, QDir::Files | QDir::Hidden | QDir::System);
    EXPECT_TRUE(work.isEmpty()) << work.join(QLatin1Char(' ')).toStdString();
}

} // namespace

namespace {

// The program folder as scripts/program-folder lays it out for a fresh machine's first run.
class FreshFolderTest : public LauncherTest {
protected:
    // Runs the script with the local folder as its one argument. It counts as success only if it
    // finishes within 30 seconds, was not ended by a signal and returned 0; the exit code means
    // something only after a normal exit, hence the order of the checks.
    bool LayOut()
    {
        QProcess script;
        script.start(QStringLiteral(TL_SCRIPTS_DIR "/program-folder"), {local});
        return script.waitForFinished(30000) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
    }
};

TEST_F(FreshFolderTest, AFreshProgramFolderStartsWithoutTheEmptyFolderQuestion)
{
    Write(local + QStringLiteral("Tempolark"), "the clock as built", t0);
    Write(local + QStringLiteral("tlUtilityPanel"), "the panel as built", t0);
    ASSERT_TRUE(LayOut());
    p.ThisDir = local;
    frmTcUtility panel(p);
    {
        DialogScript script; // any question fails the test
        EXPECT_TRUE(Main(p, panel));
    }
    EXPECT_EQ(p.InstallFolderPath, local + QStringLiteral("InstallFolder/"));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(panel.cmdStarter(i)->isEnabled()) << "button " << i;
    EXPECT_EQ(Read(local + QStringLiteral("Tempolark")), QByteArray("the clock as built"));

    // Laying it out again after a newer build takes the new clock; a version put into the
    // install folder by hand, newer than the build, stays for the panel to take.
    Write(local + QStringLiteral("Tempolark"), "the clock built again", t0.addDays(1));
    // Dated two days after t0, while the panel in the program folder still carries t0, so the
    // second layout must leave it. The rebuilt clock is a day newer than the one laid out before,
    // so that one must be replaced.
    Write(local + QStringLiteral("InstallFolder/tlUtilityPanel"), "a newer panel", t0.addDays(2));
    ASSERT_TRUE(LayOut());
    EXPECT_EQ(Read(local + QStringLiteral("InstallFolder/Tempolark")), QByteArray("the clock built again"));
    EXPECT_EQ(Read(local + QStringLiteral("InstallFolder/tlUtilityPanel")), QByteArray("a newer panel"));
}

TEST_F(FreshFolderTest, AnInstallFolderThatIsReallyEmptyIsStillAskedAbout)
{
    ASSERT_TRUE(LayOut()); // nothing built to put there
    p.ThisDir = local;
    frmTcUtility panel(p);
    DialogScript script;
    // The test itself stores no install folder, so the question is about the default InstallFolder
    // beside the program. Answering No has to make Main return false here just as it does for a
    // chosen folder.
    script.ExpectMsgBox(QStringLiteral("Unable to check for Newer Version of Tempolark"), dialogs::No)
        .TextContains(QStringLiteral("InstallFolder/  Appears to be empty or more likely is not fully shared."));
    EXPECT_FALSE(Main(p, panel));
}

} // namespace
