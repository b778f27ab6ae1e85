/*
 * Settles where the install folder is, then copies the utility panel from there into the program
 * folder if that copy is missing or older. Lookups run from the local InstFldr entry through two
 * stored settings to a default subfolder. When InstFldr already has a value, p.InstallFolderPath
 * is used as the caller left it.
 */
#include "timeclock/startup/UpdateUtilityPanel.h"

#include "platform/registry/Registry.h"
#include "platform/trap/Trap.h"
#include "shared/DoesFileExist.h"
#include "shared/Paths.h"
#include "shared/ProgramFiles.h"
#include "shared/modRegistryFunctions.h"
#include "timeclock/startup/Program.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// Marks a failed lookup; a stored value equal to it would count as missing.
const QString kNotFound = QStringLiteral("Zip");

}

void UpdateUtilityPanel(Program& p)
{
    trap::Guard guard(QStringLiteral("frmTimeClock"), QStringLiteral("UpdateUtilityPanel"));
    const QString product = Program::Product();
    const QString folders = QStringLiteral("Folders");
    const QString programFolder = WithClosingSeparator(p.AppFolder);

    if (GetFromLocalFolder(programFolder, QStringLiteral("InstFldr"), kNotFound) == kNotFound) {
        QString found = GetLocalMachineSetting(product, folders, QStringLiteral("InstallFolder"), kNotFound);
        // Asked only when the first lookup finds nothing, so the first setting wins.
        if (found == kNotFound)
            found = registry::GetSetting(product, folders, QStringLiteral("InstallFolder"), kNotFound);
        if (found != kNotFound) {
            p.InstallFolderPath = found;
            SaveCopyToLocalFolder(programFolder, QStringLiteral("InstFldr"), p.InstallFolderPath);
            registry::SaveSetting(product, folders, QStringLiteral("InstallFolder"), p.InstallFolderPath);
        } else {
            // The folder beside the program is looked in, but nobody chose it: it is not stored.
            p.InstallFolderPath = programFolder + QStringLiteral("InstallFolder/");
        }
    }

    const QString source = QDir(p.InstallFolderPath).filePath(UtilityPanelFileName());
    const QString target = programFolder + UtilityPanelFileName();
    const auto sourceTime = DoesFileExist(source);
    // Without a source, any existing copy stays as it is.
    if (!sourceTime)
        return;
    const auto targetTime = DoesFileExist(target);
    // Equal times copy nothing; a source one minute newer does. The missing-target test must come
    // first, as it guards the dereference.
    if (!targetTime || *sourceTime > *targetTime) {
        QString error;
        trap::Attempt([&] { return ReplaceFileWhole(source, target, &error); },
                      [&] { return trap::Failure{75, error, source + QStringLiteral(" -> ") + target}; });
    }
    QCoreApplication::processEvents();
}
