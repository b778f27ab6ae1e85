/*
 * Drives the two File menu entries that change where the program finds its files: one moves the
 * running clock to another database, the other stores an install folder for the next start. The
 * tests build databases in a temporary program folder, queue the answers to the dialogs, trigger
 * the menu entry and read back the program's state, the two location files, the stored setting and
 * the lock files. Refusals and cancelled dialogs are checked by comparing these with their values
 * from before. The last tests call the path and text functions directly, without a window.
 */
#include "MainWindowTest.h"

#include "platform/ado/Connection.h"
#include "platform/lockfile/DbLockFile.h"
#include "timeclock/window/SelectDatabase.h"
#include "timeclock/window/frmLogin.h"

#include <QAction>
#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {

// A file that cannot be opened reads as empty, which differs from any LocationLine. The file is
// opened without text mode, so the carriage return at the line's end is kept for the comparison.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a location file holds: a single path in the system's 8-bit encoding, ended by a carriage
// return and a line feed.
QByteArray LocationLine(const QString& value)
{
    return (value + QStringLiteral("\r\n")).toLocal8Bit();
}

const QString kDatabaseTitle = QStringLiteral("Select 'tl.mdb' on the desired computer");
const QString kFolderTitle = QStringLiteral("Select 'Tempolark.exe' in the desired Tempolark/InstallFolder");

TEST_F(MainWindowTest, SelectingAnotherDatabaseRunsTheStartUpOnIt)
{
    frmTimeClock& w = Start(NoAdminPassword);
    // Copied now, because the switch overwrites p.DbFilePath and the old path is needed to check
    // its lock.
    const QString first = p.DbFilePath;
    QDir(folder.Path()).mkdir(QStringLiteral("net"));
    // The second database differs from the first in its overtime method and in its one employee,
    // so the checks below can tell which of the two the clock is showing.
    const QString other = folder.DatabaseWithSql(
        QStringLiteral("UPDATE DbVersion SET OtCalcMethod = 1;"
                       "INSERT INTO Employees (LastName, FirstName, Wage) VALUES ('Zed', 'Ora', 20);"),
        QStringLiteral("net/tl.mdb"));
    // A mode other than the starting one, so that the return to TimeClock can be seen.
    w.ScreenMode = QStringLiteral("AdminShowPws");

    DialogScript script;
    // The blanks around the path have to be trimmed before it is used or stored; the checks below
    // compare with the bare path.
    script.ExpectOpenFile(kDatabaseTitle, QStringLiteral("  ") + other + QStringLiteral(" "));
    w.mnuFileSelectServer->trigger();

    EXPECT_EQ(p.DbFilePath, other);
    EXPECT_EQ(ReadFile(folder.FilePath(QStringLiteral("DbPath.txt"))), LocationLine(other));
    // The install folder follows the database: for net/tl.mdb it is net/InstallFolder/.
    // folder.Path() already ends in a slash, so the parts are simply joined.
    const QString install = folder.Path() + QStringLiteral("net/InstallFolder/");
    EXPECT_EQ(p.InstallFolderPath, install);
    EXPECT_EQ(ReadFile(folder.FilePath(QStringLiteral("InstFldr.txt"))), LocationLine(install));
    EXPECT_EQ(Stored(QStringLiteral("Folders"), QStringLiteral("InstallFolder")), install);
    // The lock has moved with the clock: the new database is marked as in use and the old one has
    // been released.
    EXPECT_TRUE(DbLockFile::InUse(other));
    EXPECT_FALSE(DbLockFile::InUse(first));
    EXPECT_EQ(p.OvertimeMethod, 1);
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
    EXPECT_EQ(w.ListRs.Value(0, 1), QStringLiteral("Zed, Ora "));
    EXPECT_EQ(w.Adodc1.ConnectionString(), other);
    // The start-up ran again in the same window; no second one has taken its place.
    EXPECT_EQ(p.MainWindow.get(), &w);
}

TEST_F(MainWindowTest, DatabaseNameInCapitalsIsRefusedAndNothingChanges)
{
    frmTimeClock& w = Start(NoAdminPassword);
    const QString first = p.DbFilePath;
    const QString installBefore = p.InstallFolderPath;
    // The path differs from an accepted one only in its capitals, and no file of that name is made
    // here.
    const QString chosen = folder.FilePath(QStringLiteral("TL.MDB"));

    DialogScript script;
    script.ExpectOpenFile(kDatabaseTitle, chosen);
    // The box carries the refused path in its title, so the person sees what was chosen.
    script.ExpectMsgBox(QStringLiteral("You pointed to: ") + chosen, dialogs::Ok)
        .Style(dialogs::Information)
        .TextIs(NotADatabaseText());
    w.mnuFileSelectServer->trigger();

    EXPECT_EQ(p.DbFilePath, first);
    EXPECT_EQ(p.InstallFolderPath, installBefore);
    EXPECT_EQ(ReadFile(folder.FilePath(QStringLiteral("DbPath.txt"))), LocationLine(first));
}

TEST_F(MainWindowTest, CancelledAdministratorLoginChangesNothing)
{
    // Started with the password in place, so both menu entries ask for the login first.
    frmTimeClock& w = Start();
    const QString first = p.DbFilePath;
    DialogScript script;
    script.ExpectModal(QStringLiteral("Login"), [](QDialog& dlg) { static_cast<frmLogin&>(dlg).cmdCancel_Click(); });
    w.mnuFileSelectServer->trigger();
    script.ExpectModal(QStringLiteral("Login"), [](QDialog& dlg) { static_cast<frmLogin&>(dlg).cmdCancel_Click(); });
    w.mnuFileInstallFolder->trigger();
    EXPECT_EQ(p.DbFilePath, first);
    // Nothing pending means that both login boxes did appear; without this check a menu entry that
    // did nothing at all would pass as well.
    EXPECT_EQ(script.Pending(), 0);
}

TEST_F(MainWindowTest, CancelledFileDialogChangesNothing)
{
    frmTimeClock& w = Start(NoAdminPassword);
    const QByteArray dbPath = ReadFile(folder.FilePath(QStringLiteral("DbPath.txt")));
    const QByteArray instFldr = ReadFile(folder.FilePath(QStringLiteral("InstFldr.txt")));
    DialogScript script;
    // std::nullopt stands for a cancelled dialog. The install folder is asked for through a save
    // dialog, on a file name inside the folder, hence the different call.
    script.ExpectOpenFile(kDatabaseTitle, std::nullopt);
    script.ExpectSaveFile(kFolderTitle, std::nullopt);
    w.mnuFileSelectServer->trigger();
    w.mnuFileInstallFolder->trigger();
    EXPECT_EQ(ReadFile(folder.FilePath(QStringLiteral("DbPath.txt"))), dbPath);
    EXPECT_EQ(ReadFile(folder.FilePath(QStringLiteral("InstFldr.txt"))), instFldr);
}

TEST_F(MainWindowTest, ChosenInstallFolderIsStoredForTheNextStartOnly)
{
    frmTimeClock& w = Start(NoAdminPassword);
    // The folder in use by the running program, which has to stay the same although another one is
    // stored.
    const QString running = p.InstallFolderPath;
    QDir(folder.Path()).mkpath(QStringLiteral("share/Tempolark"));
    DialogScript script;
    script.ExpectSaveFile(kFolderTitle, folder.FilePath(QStringLiteral("share/Tempolark/Tempolark.exe"))).Existing(dialogs::ExistingFile::Pick);
    w.mnuFileInstallFolder->trigger();

    const QString chosen = folder.Path() + QStringLiteral("share/Tempolark/");
    // The file name is dropped and the folder kept with its closing slash. The setting and
    // InstFldr.txt both take the new folder.
    EXPECT_EQ(Stored(QStringLiteral("Folders"), QStringLiteral("InstallFolder")), chosen);
    EXPECT_EQ(ReadFile(folder.FilePath(QStringLiteral("InstFldr.txt"))), LocationLine(chosen));
    EXPECT_EQ(p.InstallFolderPath, running);
}

TEST_F(MainWindowTest, SelectingADatabaseAfterAnInstallFolderResetsTheInstallFolder)
{
    frmTimeClock& w = Start(NoAdminPassword);
    QDir(folder.Path()).mkpath(QStringLiteral("share"));
    QDir(folder.Path()).mkpath(QStringLiteral("srv"));
    const QString other = folder.DatabaseWithSql(NoAdminPassword, QStringLiteral("srv/tl.mdb"));
    DialogScript script;
    script.ExpectSaveFile(kFolderTitle, folder.FilePath(QStringLiteral("share/Tempolark.exe")));
    script.ExpectOpenFile(kDatabaseTitle, other);
    // The order matters: the install folder is set to share/ first, and the choice of the database
    // then has to replace it with srv/InstallFolder/.
    w.mnuFileInstallFolder->trigger();
    w.mnuFileSelectServer->trigger();
    EXPECT_EQ(p.InstallFolderPath, folder.Path() + QStringLiteral("srv/InstallFolder/"));
    EXPECT_EQ(Stored(QStringLiteral("Folders"), QStringLiteral("InstallFolder")), p.InstallFolderPath);
}

// Another member of the program folder plants a link where the new DbPath.txt is being written: it is
// not put in place, and one box names what stood there; no second box blames the person's rights.
TEST_F(MainWindowTest, ALinkPlantedAtTheNewDbPathIsNamedInOneBoxAndNothingChanges)
{
    frmTimeClock& w = Start(NoAdminPassword);
    const QString first = p.DbFilePath;
    const QByteArray before = ReadFile(folder.FilePath(QStringLiteral("DbPath.txt")));
    QDir(folder.Path()).mkdir(QStringLiteral("net"));
    const QString other = folder.DatabaseWithSql(NoAdminPassword, QStringLiteral("net/tl.mdb"));
    const QString theirs = folder.FilePath(QStringLiteral("theirs.txt"));
    {
        QFile f(theirs);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("/theirs/tl.mdb\r\n");
    }
    // Called when the new file is open and about to be filled. The swap is made here because the
    // work file has its name by then but has not yet been put in place.
    p.LocationFiles.Write = [&](int fd, const void* data, std::size_t size) -> ssize_t {
        // The work file's name begins with a dot, so it is listed only with QDir::Hidden.
        const QStringList work = QDir(folder.Path()).entryList({QStringLiteral(".DbPath.txt.*")}, QDir::Files | QDir::Hidden);
        if (work.size() == 1) {
            EXPECT_TRUE(QFile::remove(folder.FilePath(work.first())));
            EXPECT_TRUE(QFile::link(theirs, folder.FilePath(work.first())));
        }
        // The descriptor still belongs to the file that was removed, so the bytes go there and not
        // through the link into theirs.txt.
        return ::write(fd, data, size);
    };

    DialogScript script;
    script.ExpectOpenFile(kDatabaseTitle, other);
    script.ExpectMsgBox(QStringLiteral("SaveToFolder Error:"), dialogs::Ok).TextContains(QStringLiteral("a link stood under its name"));
    w.mnuFileSelectServer->trigger();

    EXPECT_EQ(script.Pending(), 0);
    // Two dialogs in all: the file dialog and the one message box. A further box about rights
    // would make it three.
    EXPECT_EQ(script.Asked().size(), 2u);
    EXPECT_EQ(p.DbFilePath, first);
    EXPECT_EQ(ReadFile(folder.FilePath(QStringLiteral("DbPath.txt"))), before);
    // The file behind the link keeps its text, so nothing was written through it.
    EXPECT_EQ(ReadFile(theirs), QByteArray("/theirs/tl.mdb\r\n"));
}

struct NameCase {
    const char* path;
    bool accepted;
};

// GoogleTest finds this function by the argument's type and prints the path in a failure instead
// of the bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << '"' << c.path << '"';
}

class DatabaseFileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(DatabaseFileNameTest, OnlyNamesEndingExactlyInTlMdbAreTaken)
{
    // Only the end of the name is compared, with capitals told apart: mytl.mdb is taken, while
    // TL.MDB and tl.mdb.bak are not, and an empty path is refused.
    EXPECT_EQ(IsDatabaseFileName(QString::fromLatin1(GetParam().path)), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(Names, DatabaseFileNameTest,
                         ::testing::Values(NameCase{"/srv/clock/tl.mdb", true}, NameCase{"/srv/clock/mytl.mdb", true},
                                           NameCase{"//server/share/tl.mdb", true}, NameCase{"/srv/clock/TL.MDB", false},
                                           NameCase{"/srv/clock/Tl.mdb", false}, NameCase{"/srv/clock/tl.mdb.bak", false},
                                           NameCase{"", false}));

TEST(SelectDatabaseTest, FoldersComeFromTheChosenFilesFolder)
{
    EXPECT_EQ(InstallFolderBeside(QStringLiteral("/srv/clock/tl.mdb")), QStringLiteral("/srv/clock/InstallFolder/"));
    EXPECT_EQ(InstallFolderBeside(QStringLiteral("/srv/clock/mytl.mdb")), QStringLiteral("/srv/clock/InstallFolder/"));
    // The path is trimmed and cut after its last slash. The file name itself plays no part, as
    // /srv/share/x shows on the next line.
    EXPECT_EQ(ChosenInstallFolder(QStringLiteral(" /srv/share/Tempolark/Tempolark.exe ")), QStringLiteral("/srv/share/Tempolark/"));
    EXPECT_EQ(ChosenInstallFolder(QStringLiteral("/srv/share/x")), QStringLiteral("/srv/share/"));
    // No choice gives no folder, so an empty answer can be told from a real one.
    EXPECT_EQ(ChosenInstallFolder(QString()), QString());
}

TEST(SelectDatabaseTest, PermissionTextNamesWhatCouldNotBeSavedAndTheProgramFolder)
{
    // The whole text is compared, line ends included. The first argument names what could not be
    // saved, and the folder is put in at two places.
    EXPECT_EQ(PermissionProblemText(QStringLiteral("Install Folder"), QStringLiteral("/opt/tl")),
              QStringLiteral("Unable to save the location of the Install Folder. Either:\r\n\r\n"
                             "1. Try this again when you are logged into windows as the Administrator or "
                             "2. make Tempolark's home directory (/opt/tl) shared and writable.\r\n"
                             "   with other users of this computer. You will need to be logged in with\r\n"
                             "   Admin Privileges to make this folder (/opt/tl) shared and Writable."));
}

} // namespace
