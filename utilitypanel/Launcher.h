#pragma once

#include "platform/process/DiskWrites.h"
#include "utilitypanel/ScratchFiles.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct UtilityProgram;
class frmTcUtility;

// The two registry writers of the utility panel; an empty value is never stored.
void SaveCurrentUserSetting(const QString& AppProductName, const QString& sSection, const QString& sValueName,
                            const QString& sValue);
void SaveLocalMachineSetting(const QString& AppProductName, const QString& sSection, const QString& sValueName,
                             const QString& sValue);

// Location look-ups of start-up: the first store that knows the value wins, and a value found
// anywhere but the location file is written to it.
QString FindDbFilePath(const QString& thisDir);
// The install folder works the same way, but the folder beside the program, taken when no store
// knows one, is nobody's choice: it is used and never stored, so it never passes for one made by
// someone (here, or in a program folder elsewhere that shares this user's settings). `chosen`,
// when given, says whether a store held the folder.
QString FindInstallFolder(const QString& thisDir, bool* chosen = nullptr);

// What the panel says once the update copy is over, and the buttons are on.
inline const QString FilesUpdatedText = QStringLiteral("Tempolark files have now been updated.  Please with your selection.");
inline const QString FilesUpToDateText = QStringLiteral("Tempolark files are up to date.  Please with your selection.");
inline const QString FilesNotCheckedText =
    QStringLiteral("Tempolark files were not checked for a newer version.  Please with your selection.");
// What the panel says at start of the work files of ended runs that it cannot remove.
QString KeptLeftoversText(const std::vector<KeptLeftover>& kept);
// `failed` files of the install folder could not be copied over the program folder's.
QString FilesNotUpdatedText(int failed);

struct CopyReport {
    // False when the install folder showed no file at all.
    bool FoundFiles = false;
    int Copied = 0;
    int Failed = 0;
};

// Copies every file of the install folder, but the panel's own program file, that is missing from
// `thisDir`, newer than the copy there or larger. `say` receives the progress texts. Targets that
// are one of `neverReplace` (the live database and its companions), however either path is
// spelled, are left alone whatever the folder holds. `steps` are the disk calls of each copy.
CopyReport UpdateCopy(const QString& installFolder, const QString& thisDir, const std::function<void(const QString&)>& say,
                      const QStringList& neverReplace = {}, const process::DiskSteps& steps = {});

// The files of the program folder that the programs run from or are directed by: the programs
// themselves, the running program's own file and the location files.
QStringList ProgramFiles(const QString& thisDir);

// Start-up of the panel: locations, update copy, buttons. False when the person chose to end the
// program at the no-files question.
bool Main(UtilityProgram& p, frmTcUtility& panel);
