/*
 * Points this computer at another database or install folder, each behind the "Admin" gate. A
 * database choice is checked by name and written to the "DbPath" location file; only then does the
 * install folder follow it, and Main runs again on the same program state before the window is
 * refreshed. A cancel, a wrong name or a failed write returns before any of that. The
 * install-folder choice is shorter: it saves the folder of the picked file and reopens nothing.
 * The free functions work out the paths and texts and touch no window.
 */
#include "timeclock/window/SelectDatabase.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/registry/Registry.h"
#include "platform/trap/Trap.h"
#include "shared/Paths.h"
#include "shared/modRegistryFunctions.h"
#include "timeclock/startup/InstallFolderChoice.h"
#include "timeclock/startup/Startup.h"
#include "timeclock/startup/Program.h"
#include "timeclock/window/frmTimeClock.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kModule = QStringLiteral("frmTimeClock");
const QString kCrLf = QStringLiteral("\r\n");

QString WithoutClosingSeparator(QString folder)
{
    // Repeated separators all go, of either kind, but the last character is kept: "/opt/clock//"
    // becomes "/opt/clock", while "/" stays "/".
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

// Tells the person, once, what became of a choice whose location file could not be written. A file
// this user may not write is a matter of rights, and the permission boxes say what would help; any other
// failure (a link or another file put under the file's name or its new copy's) is named in its own box,
// where advice about rights would only mislead.
void TellLocationNotSaved(const QString& programFolder, const QString& fName, const LocationFileResult& result,
                          const QString& permissionText)
{
    ShowLocationFileFailure(programFolder, fName, result);
    if (result.NotAllowed)
        dialogs::MsgBox(permissionText, dialogs::Information, QStringLiteral("Error Permission Problems:"));
}

} // namespace

bool IsDatabaseFileName(const QString& path)
{
    // Only the text is compared; the file is not opened or looked for. "/data/tl.mdb" passes and
    // "/data/TL.MDB" does not.
    return path.endsWith(QLatin1String("tl.mdb"), Qt::CaseSensitive);
}

QString InstallFolderBeside(const QString& DbFilePath)
{
    // For "/srv/clock/tl.mdb" this gives "/srv/clock/InstallFolder/". The folder need not exist,
    // as nothing here looks for it.
    return WithClosingSeparator(QFileInfo(DbFilePath).absolutePath()) + QStringLiteral("InstallFolder/");
}

QString ChosenInstallFolder(const QString& chosenFile)
{
    const QString file = chosenFile.trimmed();
    // The empty result is what mnuFileInstallFolder_Click takes for a cancel, so a blank choice is
    // answered before a separator could be added to it.
    if (file.isEmpty())
        return {};
    return WithClosingSeparator(QFileInfo(file).absolutePath());
}

QString NotADatabaseText()
{
    return QStringLiteral("Some how you failed to find a copy of 'tl.mdb', so the database") + kCrLf
        + QStringLiteral("can not be changed. Please try again.") + kCrLf + kCrLf
        + QStringLiteral("Hint: Don't select a top level short cut. Instead from 'My Network Places'") + kCrLf
        + QStringLiteral("select 'Entire Network', then your Workgroup, then your Server, then") + kCrLf
        + QStringLiteral("the Tempolark folder, and finally click on 'tl.mdb'.  'tl.mdb must be the file") + kCrLf
        + QStringLiteral("you open.");
}

QString PermissionProblemText(const QString& what, const QString& programFolder)
{
    // The folder is set twice between brackets in the text, which is why the caller strips its
    // closing separator first.
    return QStringLiteral("Unable to save the location of the ") + what + QStringLiteral(". Either:") + kCrLf + kCrLf
        + QStringLiteral("1. Try this again when you are logged into windows as the Administrator or ")
        + QStringLiteral("2. make Tempolark's home directory (") + programFolder + QStringLiteral(") shared and writable.")
        + kCrLf + QStringLiteral("   with other users of this computer. You will need to be logged in with") + kCrLf
        + QStringLiteral("   Admin Privileges to make this folder (") + programFolder
        + QStringLiteral(") shared and Writable.");
}

void frmTimeClock::mnuFileSelectServer_Click()
{
    trap::Guard guard(kModule, QStringLiteral("mnuFileSelectServer_Click"));
    if (!Allowed(p_, QStringLiteral("Admin"), Hooks()))
        return;
    const auto chosen = dialogs::OpenFileName(QStringLiteral("Select 'tl.mdb' on the desired computer"),
                                              QFileInfo(p_.DbFilePath).absolutePath(), QStringLiteral("tl.mdb (tl.mdb)"));
    // A cancelled dialog and a blank name both end up empty here. The trimmed text is the one
    // checked, shown and stored, so the three cannot differ.
    const QString candidate = chosen ? chosen->trimmed() : QString();
    if (candidate.isEmpty())
        return;
    if (!IsDatabaseFileName(candidate)) {
        dialogs::MsgBox(NotADatabaseText(), dialogs::Information, QStringLiteral("You pointed to: ") + candidate);
        return;
    }
    // This method never assigns p_.DbFilePath; the choice is handed on only through this write, so
    // it must succeed before Main runs. On failure the install folder and the open database stay
    // as they were.
    const LocationFileResult database = WriteLocationFile(p_.AppFolder, QStringLiteral("DbPath"), candidate, p_.LocationFiles);
    if (database.Outcome != LocationFileResult::Written) {
        TellLocationNotSaved(p_.AppFolder, QStringLiteral("DbPath"), database,
                             PermissionProblemText(QStringLiteral("Network Database"), WithoutClosingSeparator(p_.AppFolder)));
        return;
    }
    // The install folder follows the database: picking "/srv/b/tl.mdb" replaces a folder chosen
    // earlier with "/srv/b/InstallFolder/". Someone who wants another one has to choose it after
    // the database.
    p_.InstallFolderPath = InstallFolderBeside(candidate);
    SaveInstallFolderChoice(p_.AppFolder, p_.InstallFolderPath, p_.LocationFiles);

    if (Main(p_) == StartResult::EndProgram) {
        // The person chose to quit rather than open any database.
        p_.CloseDatabase();
        // The handler may be unset, and then the method just returns. Returning here also keeps
        // the refresh below from reading a database that has been closed.
        if (EndProgram)
            EndProgram();
        return;
    }
    // The new database's own overtime method governs pay from now on, not the old one's.
    ReadOvertimeMethod();
    // Refills the list and the card through the present connection and forgets the selected
    // employee, whose id came from the database used before.
    SetTcModeToTimeClock();
}

void frmTimeClock::mnuFileInstallFolder_Click()
{
    trap::Guard guard(kModule, QStringLiteral("mnuFileInstallFolder_Click"));
    if (!Allowed(p_, QStringLiteral("Admin"), Hooks()))
        return;
    // The file picked only marks its folder: "/srv/InstallFolder/tempolark.exe" yields
    // "/srv/InstallFolder/". It is a save dialog set to pick an existing file, and nothing is
    // written to that file here.
    const auto chosen = dialogs::SaveFileName(QStringLiteral("Select 'Tempolark.exe' in the desired Tempolark/InstallFolder"),
                                              p_.InstallFolderPath,
                                              QStringLiteral("tempolark.exe (tempolark.exe Tempolark.exe Tempolark)"),
                                              dialogs::ExistingFile::Pick);
    const QString folder = ChosenInstallFolder(chosen.value_or(QString()));
    if (folder.isEmpty())
        return;
    SaveInstallFolderChoice(p_.AppFolder, folder, p_.LocationFiles);
}
