#pragma once

#include "platform/zip/ZipArchive.h"
#include "utilitypanel/DbMaintenance.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// One compression level for every backup, so archives of the same database compare.
inline constexpr int BackupCompressionLevel = 6;

// The long steps of a backup, its test and a restore; a window names each in its status line.
enum class RunStep { Snapshot, Compression, ArchiveTest, DatabaseCheck, Extraction, Replacement };

// What a run tells its window: the zip hooks (Statistics runs from 0 to 100 within each step that can
// tell how far it is; the database check and the replacement cannot, and only call ProcessMessages),
// and each step as it begins.
struct RunHooks : zipfile::Hooks {
    RunHooks() = default;
    RunHooks(const zipfile::Hooks& zip) : zipfile::Hooks(zip) {}
    std::function<void(RunStep)> StepStarted;
    void Started(RunStep step) const
    {
        if (StepStarted)
            StepStarted(step);
    }
};

// Why `archive` may not be written: it is the database, one of the files that belong to it, or one
// of `neverWrite` (the files the programs run from), however the path is spelled. Empty when it may.
QString ArchivePathProblem(const QString& archive, const QString& db, const QStringList& neverWrite = {});

// A consistent snapshot of the database written into a new archive as one entry named after the
// database file. A failed or cancelled run leaves any earlier archive of that name as it was; an
// archive path refused by ArchivePathProblem is refused before anything is written.
zipfile::Result BackupDatabase(const QString& db, const QString& archive, const RunHooks& hooks = {},
                               const QStringList& neverWrite = {});

// Every entry's CRC, then the database entry opened and checked as a database.
zipfile::Result TestBackup(const QString& archive, const QString& dbEntry, const RunHooks& hooks = {});

struct RestoreOutcome {
    bool Restored = false;
    bool Cancelled = false;
    QString Why;
    // Where the database that was replaced now lives; empty when there was none.
    QString KeptAs;
};

// Refuses an archive holding `entry` more than once. Extracts `entry` into a work folder of its own
// beside the database and checks it as the clock checks a database; then keeps the current database
// under a dated name (KeepDatabase) and writes the restored content into it (RewriteFrom). Where no
// database was, the restored file takes the name only while nothing is there. `beforeReplace` is
// asked just before the database is kept; false stops the run with nothing changed.
RestoreOutcome RestoreDatabase(const QString& archive, const QString& entry, const QString& db, const RunHooks& hooks,
                               const std::function<bool()>& beforeReplace, const QDateTime& now,
                               const RewriteSteps& steps = {});
