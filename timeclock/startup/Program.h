#pragma once

#include "platform/lockfile/DbLockFile.h"
#include "platform/trap/Trap.h"
#include "shared/modRegistryFunctions.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class QLockFile;
class QWidget;

namespace ado {
class Connection;
class Command;
}

namespace sound {
class SoundPlayer;
}

// The time clock's program-wide values: one object for the whole run, made fresh by each test.
// Windows and routines receive it; nothing here is a hidden static.
struct Program {
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    QString AppFolder;          // the program folder, with a closing separator
    QString LocalComputerName;
    QString DbFilePath;
    QString InstallFolderPath;  // with a closing separator
    QString HelpFile;

    std::unique_ptr<ado::Connection> VmAdoCn;
    std::unique_ptr<ado::Command> vmAdoCmd;
    // Held while VmAdoCn is open, so maintenance never replaces the file under a running clock.
    DbLockFile DbLock;

    bool AdminPasswordIsSet = true; // fails closed until the administrator row has been read
    int OvertimeMethod = 0;

    // Sound settings read at start.
    bool ClickSoundOn = false;
    QString ClickSound;
    bool HoverSoundOn = false;
    QString HoverSound;
    std::unique_ptr<sound::SoundPlayer> Player;

    trap::Kit Kit;

    // Where the single-instance lock lives; a test points it at its own folder.
    QString InstanceLockPath;
    std::unique_ptr<QLockFile> InstanceLock;

    // Told after the database was opened again under its name because a compaction or restore had
    // replaced the file the program worked on, or after one wrote over the open file in place; the
    // window shows what that file holds.
    std::function<void()> DatabaseReopened;
    // The schema cookie of the open database when this clock last checked it (its version brought up
    // to date, the administrator's row read): a compaction or restore writing over the file in place
    // moves it on, which the next write finds.
    std::optional<int> SchemaChecked;

    // Waits between two tries at the lock file of a database replaced under the clock while the
    // Utility Panel that replaced it still holds it; tests act there instead of waiting.
    std::function<void()> WaitForMaintenance;

    // How the location files a choice of the File menu writes are replaced; tests act between the steps.
    LocationFileSteps LocationFiles;

    // The clock every punch and status line reads; tests choose "now".
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    // The punch-ins this clock made at a time its clock shows twice (the hour a change back from
    // summer time repeats), by TrxId: the stored TimeIn cannot say which showing it was, the instant
    // this clock read can, so its punch-out pays the time that went by. Kept for the open database only.
    struct PunchIn {
        QString TimeIn;     // as stored: the row is known only while it still holds this
        qint64 Instant = 0; // seconds since the epoch
    };
    std::map<qint64, PunchIn> PunchInsShownTwice;

    // The computer's name as the system gives it; tests give another.
    std::function<QString()> HostName;

    // Start-up makes the main window through this, once, and then only shows it again; the window's
    // side supplies it (main() and the tests do), so start-up never depends on the window's code.
    std::function<std::unique_ptr<QWidget>(Program&)> MakeMainWindow;
    std::unique_ptr<QWidget> MainWindow;

    // The product name under which the settings stores keep this program's values.
    static constexpr const char* ProductName = "Tempolark";
    static QString Product() { return QString::fromLatin1(ProductName); }

    void PlaySound(const QString& name);
    // Closes the connection and lets go of the database's lock file.
    void CloseDatabase();
};
