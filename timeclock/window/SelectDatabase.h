#pragma once

#include <QString>

// Pointing this computer at another database file and another install folder.

// Only a file whose name ends in "tl.mdb", written exactly so, is taken for the database.
bool IsDatabaseFileName(const QString& path);
// The install folder that goes with a database: "InstallFolder" in the database's folder, with a
// closing separator.
QString InstallFolderBeside(const QString& DbFilePath);
// The folder of the file chosen in the install-folder dialog, with a closing separator; empty when
// no file was chosen.
QString ChosenInstallFolder(const QString& chosenFile);

// The box shown when the chosen file is not a database of the program.
QString NotADatabaseText();
// The box shown when the location file cannot be written; `what` is "Network Database" or
// "Install Folder", `programFolder` the program's folder without a closing separator.
QString PermissionProblemText(const QString& what, const QString& programFolder);
