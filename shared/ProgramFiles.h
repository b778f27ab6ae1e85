#pragma once

#include <QString>

// Program file names as this platform spells them.
QString UtilityPanelFileName();
QString TimeClockFileName();

// Copies `source` over `target` through a temporary file beside the target, keeping the source's
// modification time and permissions (the run bit among them). An interrupted copy never leaves a
// broken file, and a running program keeps its old file until it ends.
bool ReplaceFileWhole(const QString& source, const QString& target, QString* error);
