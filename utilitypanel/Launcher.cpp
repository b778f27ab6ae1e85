/*
 * Brings the panel from launch to the point where its start buttons work. Main fixes the program
 * folder and the log first, then finds the database and the install folder, sweeps leftover work
 * files, and copies newer files in. Both locations are looked up in the program folder's own
 * settings, then in the machine store, then in the user's store, and what the stores yield is
 * noted in the program folder for the next start. UpdateCopy returns counts, which Main turns into
 * the panel's closing comment. Windows events are handled between steps, so the buttons stay off
 * until the work is over.
 */
#include "utilitypanel/Launcher.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/registry/Registry.h"
#include "platform/trap/Trap.h"
#include "shared/Deployment.h"
#include "shared/DoesFileExist.h"
#include "shared/FileIdentity.h"
#include "shared/Paths.h"
#include "shared/ProgramFiles.h"
#include "shared/modRegistryFunctions.h"
#include "utilitypanel/DbMaintenance.h"
#include "utilitypanel/ScratchFiles.h"
#include "utilitypanel/UtilityProgram.h"
#include "utilitypanel/frmTcUtility.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

const QString Module = QStringLiteral("Launcher");
const QString Product = QStringLiteral("Tempolark");
const QString OwnProduct = QStringLiteral("Tempolark Utility Panel");
const QString Folders = QStringLiteral("Folders");
// Passed to the lookups as the default answer, so getting it back means nothing was stored. A
// setting that holds this very text counts as absent too.
const QString NotFound = QStringLiteral("Zip");
// The same kind of marker as NotFound, used for the install folder in the machine and user stores;
// the local lookup of that folder uses NotFound.
const QString NoInstallFolder = QStringLiteral("Local");
const QString CrLf = QStringLiteral("\r\n");

// What Main turns on at its end. Cancel is in this list but not in the one Main turns off first,
// because it goes off only when copying starts.
const QStringList StartKeys = {QStringLiteral("Tempolark"), QStringLiteral("CompactDb"), QStringLiteral("Cancel"),
                               QStringLiteral("Backup"), QStringLiteral("Restore")};

void SaveSetting(registry::Store store, const QString& product, const QString& section, const QString& name,
                 const QString& value)
{
    // An empty value leaves the stored one alone, so a setting cannot be cleared this way.
    if (value.isEmpty())
        return;
    // A store this user may not write simply keeps its old value, as the registry does.
    registry::Write(store, product, section, name, value);
}

// The machine store's value, else the per-user store's (under `userProduct`), else `fallback`.
QString StoredLocation(const QString& userProduct, const QString& key, const QString& notFound, const QString& fallback)
{
    QString found = GetLocalMachineSetting(Product, Folders, key, notFound);
    // The user's store is asked only when the machine store gave the marker back, so a
    // machine-wide value wins over a personal one.
    if (found == notFound)
        found = GetCurrentUserSetting(userProduct, Folders, key, notFound);
    return found == notFound ? fallback : found;
}

// Reports a failed copy to the log and to the caller, without a dialog, so that UpdateCopy can
// count it and go on with the next file.
bool CopyOne(const QString& source, const QString& target, const QStringList& neverReplace,
             const process::DiskSteps& steps)
{
    QString error;
    if (ReplaceFileWhole(source, target, &error, neverReplace, steps))
        return true;
    // There may be no current kit when UpdateCopy runs without Main having set one; the failure is
    // then told by the return value alone.
    if (trap::CurrentKit())
        trap::CurrentKit()->Write(QStringLiteral("Not copied: %1 -> %2: %3").arg(source, target, error));
    return false;
}

} // namespace

void SaveCurrentUserSetting(const QString& AppProductName, const QString& sSection, const QString& sValueName,
                            const QString& sValue)
{
    trap::Guard g(Module, QStringLiteral("SaveCurrentUserSetting"), {AppProductName, sSection, sValueName, sValue},
                  trap::OnError::Silent);
    SaveSetting(registry::Store::User, AppProductName, sSection, sValueName, sValue);
}

void SaveLocalMachineSetting(const QString& AppProductName, const QString& sSection, const QString& sValueName,
                             const QString& sValue)
{
    trap::Guard g(Module, QStringLiteral("SaveLocalMachineSetting"), {AppProductName, sSection, sValueName, sValue},
                  trap::OnError::Silent);
    // Tested before the store's rights, so an empty value leaves no log entry and shows no dialog.
    if (sValue.isEmpty())
        return;
    // A user without the right to write the machine-wide store keeps the value in their own store
    // alone, without a word, as the registry does; a store that should take it but does not is a
    // failure the person is told of.
    if (!registry::IsWritable(registry::Store::Machine, AppProductName)) {
        trap::Log(QStringLiteral("The machine-wide settings are not written for this user: %1")
                      .arg(registry::StoreFile(registry::Store::Machine, AppProductName)));
        return;
    }
    if (registry::Write(registry::Store::Machine, AppProductName, sSection, sValueName, sValue))
        return;
    // 75 is the number a refused file write carries.
    const QString description = QStringLiteral("Path/File access error: %1 cannot be written")
                                    .arg(QDir::toNativeSeparators(registry::StoreFile(registry::Store::Machine, AppProductName)));
    dialogs::MsgBox(QStringLiteral("ERROR # %1 : %2\rPlease exit and try again.").arg(QString::number(75), description), dialogs::OkOnly,
                    UtilityPanelTitle);
}

// `thisDir` must end in a separator, because the default name is joined to it directly: "/opt/t/"
// gives "/opt/t/tl.mdb".
QString FindDbFilePath(const QString& thisDir)
{
    trap::Guard g(Module, QStringLiteral("FindDbFilePath"), {thisDir}, trap::OnError::Silent);
    const QString local = GetFromLocalFolder(thisDir, QStringLiteral("DbPath"), NotFound);
    if (local != NotFound)
        return ResolveDbFilePath(thisDir, local);
    const QString found = StoredLocation(OwnProduct, QStringLiteral("DbPath"), NotFound, thisDir + QStringLiteral("tl.mdb"));
    // The location is saved as it was found, before ResolveDbFilePath works on it, so the next
    // start resolves the same text again. The default is saved as well.
    SaveToLocalFolder(thisDir, QStringLiteral("DbPath"), found);
    return ResolveDbFilePath(thisDir, found);
}

// `chosen` may be null. It turns false only when no store names a folder, which lets Main tell a
// folder somebody set from the one assumed beside the program.
QString FindInstallFolder(const QString& thisDir, bool* chosen)
{
    trap::Guard g(Module, QStringLiteral("FindInstallFolder"), {thisDir}, trap::OnError::Silent);
    if (chosen)
        *chosen = true;
    const QString local = GetFromLocalFolder(thisDir, QStringLiteral("InstFldr"), NotFound);
    if (local != NotFound) {
        // The local entry is copied to the user's store on each start that finds one, so that
        // store follows the program folder.
        SaveCurrentUserSetting(Product, Folders, QStringLiteral("InstallFolder"), local);
        return local;
    }
    const QString found = StoredLocation(Product, QStringLiteral("Installfolder"), NoInstallFolder, QString());
    // An empty value in a store ends up here too, just like a missing one.
    if (found.isEmpty()) {
        if (chosen)
            *chosen = false;
        // This assumed folder is not saved anywhere, so a location stored later is still picked up
        // at the next start.
        return WithClosingSeparator(thisDir) + QStringLiteral("InstallFolder/");
    }
    SaveCopyToLocalFolder(thisDir, QStringLiteral("InstFldr"), found);
    return found;
}

QString KeptLeftoversText(const std::vector<KeptLeftover>& kept)
{
    QString text = QStringLiteral("Work files of a Tempolark maintenance run that ended before its work was done are "
                                  "still in the database folder, and only their owner, or whoever looks after this "
                                  "computer, can remove them:");
    // One line for each file, with owner and size, such as "(owner, 4096 bytes)". A missing size
    // is put into words, so it is not mistaken for a size of 0.
    for (const KeptLeftover& k : kept) {
        text += CrLf + QDir::toNativeSeparators(k.Path) + QStringLiteral(" (") + k.Owner + QStringLiteral(", ")
            + (k.Size ? QStringLiteral("%1 bytes").arg(*k.Size) : QStringLiteral("its size cannot be read by this user"))
            + QLatin1Char(')');
    }
    return text;
}

QString FilesNotUpdatedText(int failed)
{
    // The brackets keep the ending common to both forms: 1 gives "1 Tempolark file could not be
    // updated", 3 gives "3 Tempolark files could not be updated".
    return (failed == 1 ? QStringLiteral("1 Tempolark file") : QStringLiteral("%1 Tempolark files").arg(failed))
        + QStringLiteral(" could not be updated; the current version is kept.  Please with your selection.");
}

QStringList ProgramFiles(const QString& thisDir)
{
    const QString folder = WithClosingSeparator(thisDir);
    // The running program is listed by its real path besides the panel's name in `thisDir`, since
    // the two differ when `thisDir` is another folder. When they are the same file, it is in the
    // list twice.
    return {folder + TimeClockFileName(), folder + UtilityPanelFileName(), QCoreApplication::applicationFilePath(),
            folder + QStringLiteral("DbPath.txt"), folder + QStringLiteral("InstFldr.txt")};
}

// `thisDir` must end in a separator, as names are joined to it directly. A failed copy does not
// end the run; it is counted and the loop goes on.
CopyReport UpdateCopy(const QString& installFolder, const QString& thisDir, const std::function<void(const QString&)>& say,
                      const QStringList& neverReplace, const process::DiskSteps& steps)
{
    trap::Guard g(Module, QStringLiteral("UpdateCopy"), {installFolder, thisDir}, trap::OnError::Silent);
    CopyReport report;
    const QDir install(installFolder);
    // An empty path would make QDir list the working directory, so it gives no names at all.
    const QStringList names = installFolder.isEmpty()
        ? QStringList()
        : install.entryList(QDir::Files | QDir::Readable, QDir::Unsorted);
    // Tells that the folder held readable files, even if each of them is then skipped.
    report.FoundFiles = !names.isEmpty();
    // Events are handled after each text, so the panel shows it while the copying blocks this
    // thread.
    const auto tell = [&](const QString& text) {
        say(text);
        QCoreApplication::processEvents();
    };
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        // The running program never replaces itself (the time clock refreshes it instead), and a
        // database file in the install folder never overwrites the hours already recorded.
        if (name != UtilityPanelFileName() && GuardedFileAt(thisDir + name, neverReplace).isEmpty()) {
            const QString source = install.filePath(name);
            const QString target = thisDir + name;
            const auto copy = [&] {
                // The wording is chosen before the copy, because afterwards the target exists and
                // a new file would read as an update.
                tell((DoesFileExist(target) ? QStringLiteral("Updating: ") : QStringLiteral("NewFile: ")) + target);
                if (CopyOne(source, target, neverReplace, steps))
                    ++report.Copied;
                else
                    ++report.Failed;
            };
            // The result of DoesFileExist serves both as yes or no and as a rank: an existing
            // target is replaced only when the source ranks higher, and equal ranks copy nothing.
            if (!DoesFileExist(target) || DoesFileExist(source) > DoesFileExist(target))
                copy();
            // A larger source is copied even when it does not rank higher: 1200 bytes replace
            // 1000, while 800 do not. Sizes are read anew here, so once the first copy has made
            // them equal no second one follows.
            if (QFileInfo(source).size() > QFileInfo(target).size())
                copy();
        }
        QCoreApplication::processEvents();
        // The bound keeps the last round from reading past the list: with 3 names and i = 2 the
        // name shown is empty.
        tell(QStringLiteral("abcd: Next File = >") + (i + 1 < names.size() ? names[i + 1] : QString())
             + QStringLiteral("<"));
    }
    return report;
}

bool Main(UtilityProgram& p, frmTcUtility& panel)
{
    // A folder set beforehand is kept. The separator is added here once, and the log path,
    // FindDbFilePath and UpdateCopy rely on it.
    p.ThisDir = WithClosingSeparator(p.ThisDir.isEmpty() ? QCoreApplication::applicationDirPath() : p.ThisDir);
    p.Kit.SetLogFile(p.ThisDir + QStringLiteral("UWErrLog.txt"));
    p.Kit.SetTracing(true);
    // Set before the guard below, so that the guard and CopyOne have a kit to find. It is handed
    // over by pointer, so `p` must outlive its use.
    trap::SetKit(&p.Kit);
    trap::Guard g(Module, QStringLiteral("Main"), {}, trap::OnError::Silent);

    // The events handled below could otherwise deliver a click before the database path is known.
    for (const QString& key : {QStringLiteral("Tempolark"), QStringLiteral("CompactDb"), QStringLiteral("Backup"),
                               QStringLiteral("Restore")})
        panel.TurnOffStartButtons(key);
    panel.show();
    QCoreApplication::processEvents();

    p.DbFilePath = FindDbFilePath(p.ThisDir);
    // Scratch copies of runs that were killed take room until somebody removes them.
    RemoveScratchLeftovers(QDir::tempPath());
    // Only leftovers in the database folder are collected for the message; the sweep of the
    // temporary folder passes no list.
    std::vector<KeptLeftover> kept;
    if (!p.DbFilePath.isEmpty())
        RemoveScratchLeftovers(QFileInfo(FileItself(p.DbFilePath)).absolutePath(), &kept);
    // Said once, at the start: every later sweep of this run finds the same ones.
    if (!kept.empty())
        dialogs::MsgBox(KeptLeftoversText(kept), dialogs::Information | dialogs::OkOnly, UtilityPanelTitle);
    bool chosen = true;
    p.InstallFolderPath = FindInstallFolder(p.ThisDir, &chosen);

    panel.SetComment(QStringLiteral("Looking for newer version of Tempolark in ") + p.InstallFolderPath
                     + QStringLiteral(". Please make sure that computer is turned on and that I have permission to "
                                      "access that folder. If you need help, call Tempolark support at ")
                     + SupportLineText(ReadSupportContact()) + QLatin1Char('.'));
    QCoreApplication::processEvents();

    // An empty path stays empty, which makes `anyFile` false without looking into any folder.
    const QString installFolder = p.InstallFolderPath.isEmpty() ? QString() : WithClosingSeparator(p.InstallFolderPath);
    const bool anyFile = !installFolder.isEmpty()
        && !QDir(installFolder).entryList(QDir::Files | QDir::Readable, QDir::Unsorted).isEmpty();
    // Nobody chose an install folder and none was made beside the program: there is nothing to
    // look in, and no reason to ask about a folder nobody ever named.
    const bool noneToCheck = !chosen && !QFileInfo(installFolder).isDir();
    // Stays the closing text when there is nothing to check, and when the person goes on despite
    // an empty folder.
    QString done = FilesNotCheckedText;
    if (noneToCheck) {
        trap::Log(QStringLiteral("No install folder is set and %1 does not exist: no newer version looked for").arg(installFolder));
    } else if (!anyFile) {
        const QString text = p.InstallFolderPath + QStringLiteral("  Appears to be empty or more likely is not fully shared.")
            + CrLf + QStringLiteral("Please make sure that you have both read & write premission on this folder ") + CrLf
            + CrLf + QStringLiteral("Would you like to continue with the current version of Tempolark?");
        if (dialogs::MsgBox(text, dialogs::YesNo, QStringLiteral("Unable to check for Newer Version of Tempolark"))
            != dialogs::Yes) {
            // Declining leaves the start buttons off and hides the panel; the false result tells
            // the caller not to go on.
            panel.hide();
            return false;
        }
    } else {
        // UpdateCopy handles events between files, so Cancel would otherwise take clicks in the
        // middle of the copying.
        panel.TurnOffStartButtons(QStringLiteral("Cancel"));
        const CopyReport report = UpdateCopy(installFolder, p.ThisDir, [&panel](const QString& text) { panel.SetComment(text); },
                                             DatabaseFiles(p.DbFilePath));
        // "Updated" only when a file was copied, and never over one that could not be.
        done = report.Failed > 0 ? FilesNotUpdatedText(report.Failed)
            : report.Copied > 0  ? FilesUpdatedText
                                 : FilesUpToDateText;
    }

    for (const QString& key : StartKeys)
        panel.TurnOnStartButtons(key);
    panel.SetComment(done);
    // A trace log that cannot be written is said once, after what the update copy did.
    p.Kit.SetLogTrouble([shown = QPointer<frmTcUtility>(&panel)](const QString& why) {
        // The kit keeps this callback beyond Main, and QPointer turns null when the panel is
        // destroyed, so a late log failure does not touch a dead window.
        if (shown)
            shown->SetComment(shown->Comment() + QStringLiteral("  ") + why);
    });
    return true;
}
