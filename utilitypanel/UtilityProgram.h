#pragma once

#include "utilitypanel/DatabaseLocks.h"
#include "utilitypanel/DbRewrite.h"
#include "platform/trap/Trap.h"

#include <QString>
#include <QStringList>

#include <functional>

// The program's title, which its own boxes carry.
inline const QString UtilityPanelTitle = QStringLiteral("tlUtilityPanel");

// Program-wide values of the utility panel, one object for the whole run; a test makes its own.
struct UtilityProgram {
    // The program's own folder, with its closing separator.
    QString ThisDir;
    QString DbFilePath;
    // Used exactly as found: file names are appended to it directly.
    QString InstallFolderPath;
    trap::Kit Kit;
    // Held exclusively while compaction, backup or restore works, so no clock opens the database
    // meanwhile; released when the work is over.
    DatabaseLocks DbLock;
    // The lock was lost during the work and taken again (LockStillHeld): never a silent go-ahead.
    bool LockTakenAgain = false;
    // The steps of a compaction's or a restore's keep and write; a test may pause at each.
    RewriteSteps Steps;
    // Starts a program detached from this one; false when it could not be started.
    std::function<bool(const QString& program)> StartDetached;
};
