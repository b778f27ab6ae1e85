#pragma once

#include "platform/process/DiskWrites.h"

#include <QString>
#include <QStringList>

// Program file names as this platform spells them.
QString UtilityPanelFileName();
QString TimeClockFileName();

// Copies `source` over `target` through a work file made afresh beside the target, keeping the
// source's modification time and permissions (the run bit among them). An interrupted copy never
// leaves a broken file, and a running program keeps its old file until it ends. A target that is one
// of `neverReplace` (however spelled) is refused, and the copy never removes or renames over any
// file but its own work file and the target. `steps` are the disk calls (a test's, where given).
bool ReplaceFileWhole(const QString& source, const QString& target, QString* error,
                      const QStringList& neverReplace = {}, const process::DiskSteps& steps = {});
