/*
 * Stores a chosen install folder in two places and tells the user when the shared one fails. The
 * user's own setting is written first and does not depend on InstFldr.txt. The result of the file
 * write then picks the message: a refused permission gets the text built here, another failure the
 * general box, and success stays silent.
 */
#include "timeclock/startup/InstallFolderChoice.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/registry/Registry.h"
#include "shared/modRegistryFunctions.h"
#include "timeclock/startup/Program.h"

#include <QDir>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

}

QString InstallFolderNotStoredText(const QString& programFolder, const QString& installFolder, const LocationFileResult& result)
{
    const QString file = QDir::toNativeSeparators(QDir(programFolder).filePath(QStringLiteral("InstFldr.txt")));
    // Cleaning strips the closing separator, so "/opt/tl/" reads "/opt/tl" in the sentence below.
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(programFolder));
    const QString chosen = QDir::toNativeSeparators(installFolder);
    // A file that is there names the install folder for every start, this user's too.
    if (result.Outcome == LocationFileResult::ReadOnly)
        return QStringLiteral("The file ") + file + kCrLf
            + QStringLiteral("may not be changed by you, so it still names the install folder it named before, which Tempolark")
            + kCrLf + QStringLiteral("goes on using. The folder you chose,") + kCrLf + chosen + kCrLf
            + QStringLiteral("was saved only in your own settings.") + kCrLf + kCrLf
            + QStringLiteral("To use it, ask whoever looks after this computer to let you write to that file, then choose it again.");
    // Every outcome but ReadOnly ends here, and the text states that the file cannot be made, so
    // call this only for a result whose NotAllowed is set.
    return QStringLiteral("The file ") + file + kCrLf + QStringLiteral("cannot be made: you may not add files to the folder ")
        + folder + QStringLiteral(". The install folder") + kCrLf + chosen + kCrLf
        + QStringLiteral("was saved only in your own settings: Tempolark uses it when you start it, but other users of this")
        + kCrLf + QStringLiteral("computer do not get it.") + kCrLf + kCrLf
        + QStringLiteral("To save it for everyone, ask whoever looks after this computer to let you add files to that folder,")
        + kCrLf + QStringLiteral("then choose it again.");
}

void SaveInstallFolderChoice(const QString& programFolder, const QString& folder, const LocationFileSteps& steps)
{
    registry::SaveSetting(Program::Product(), QStringLiteral("Folders"), QStringLiteral("InstallFolder"), folder);
    const LocationFileResult install = WriteLocationFile(programFolder, QStringLiteral("InstFldr"), folder, steps);
    // Asked before the outcome, because a refused write such as ReadOnly also differs from Written
    // and would otherwise get the general box.
    if (install.NotAllowed)
        dialogs::MsgBox(InstallFolderNotStoredText(programFolder, folder, install), dialogs::Information,
                        QStringLiteral("Install Folder Not Saved For Everyone"));
    else if (install.Outcome != LocationFileResult::Written)
        ShowLocationFileFailure(programFolder, QStringLiteral("InstFldr"), install);
}

