#pragma once

#include <QString>

struct Program;

// Start-up of the time clock. Main runs at start and again whenever the administrator points the
// program at another database; every step repeats, but the main window is made only once.
enum class StartResult { Running, EndProgram };

StartResult Main(Program& p);
void GetLocalComputerName(Program& p);

// Opens the connection on p.DbFilePath, letting the user quit or fall back to the program folder's
// database; false means the program must end.
bool OpenDatabaseLoop(Program& p);

// Brings an older database up to the current schema version.
void CheckDatabase(Program& p);
inline constexpr int CurrentDbVersion = 12;

// Makes sure the administrator row exists and sets p.AdminPasswordIsSet.
void IsAdminPasswordSet(Program& p);

// True when a path names a folder on another computer ("//host/share" or "\\host\share").
bool IsNetworkPath(const QString& path);
