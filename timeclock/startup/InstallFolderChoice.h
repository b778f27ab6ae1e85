#pragma once

#include <QString>

struct LocationFileResult;
struct LocationFileSteps;

// Keeps an install folder the administrator chose (or settled by choosing a database): in this user's
// settings, and in InstFldr.txt of the program folder for every user of the computer. One box says what
// could not be kept.
void SaveInstallFolderChoice(const QString& programFolder, const QString& folder, const LocationFileSteps& steps);

// The box of a chosen install folder that InstFldr.txt could not hold: what failed, what still works
// and what would help.
QString InstallFolderNotStoredText(const QString& programFolder, const QString& installFolder, const LocationFileResult& result);
