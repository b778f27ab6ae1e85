/*
 * Creates the program-wide object's connection, command and sound player, and takes them down in a
 * fixed order.
 */
#include "timeclock/startup/Program.h"

#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/sound/SoundPlayer.h"
#include "timeclock/startup/Declares.h"

#include <QLockFile>
#include <QSysInfo>
#include <QWidget>

Program::Program()
    : VmAdoCn(std::make_unique<ado::Connection>())
    , vmAdoCmd(std::make_unique<ado::Command>())
    , Player(std::make_unique<sound::RecordingSoundPlayer>())
    , HostName([] { return QSysInfo::machineHostName(); })
{
}

Program::~Program()
{
    // The window goes first, while the connection and values it was given still exist.
    MainWindow.reset();
    CloseDatabase();
    // The kit is the program's own: nothing may report into it once the program is gone.
    if (trap::CurrentKit() == &Kit)
        trap::SetKit(nullptr);
}

void Program::PlaySound(const QString& name)
{
    if (Player)
        BeginPlaySound(*Player, name);
}

void Program::CloseDatabase()
{
    if (VmAdoCn && VmAdoCn->IsOpen())
        VmAdoCn->Close();
    SchemaChecked.reset();
    // Released only after the connection is closed, since a free lock lets maintenance replace the
    // file.
    DbLock.Release();
    PunchInsShownTwice.clear();
}
