#pragma once

#include "utilitypanel/DbRewrite.h"

#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <functional>
#include <map>
#include <optional>

struct UtilityProgram;

// Work on the database file as a whole: the lock test, checks, compaction and snapshots; how a
// compaction or a restore keeps the database and writes into it is DbRewrite's. None of it reads the
// business tables' contents.

// True when no time clock holds the database; the lock file is then held exclusively in
// `p.DbLock` until the caller releases it. False after the refusal box.
bool OkTo(UtilityProgram& p, const QString& Operation);

// Makes sure the lock still keeps every clock out just before the database is kept and written,
// taking it again when it was lost (and then setting `p.LockTakenAgain`); false after the refusal box.
bool LockStillHeld(UtilityProgram& p, const QString& Operation);
// What the closing box of a run adds when its lock had to be taken again on the way.
QString LockTakenAgainText(const QString& db);

// The live database and the files that belong to it (its journals and its lock file), beside the
// path as given and beside the file it leads to; nothing may ever be written over them.
QStringList DatabaseFiles(const QString& db);

// As the clock checks a database before it works on it: "ok" from integrity_check, every one of the
// program's tables, and a DbVersion row; otherwise false with the reason. A long check calls
// `processMessages` now and then, so a window stays drawn; its true stops the check (false with an
// empty reason).
bool CheckDatabase(const QString& path, QString* why, const std::function<bool()>& processMessages = {});
// Row count of every table; nullopt (with the reason) when the file cannot be read.
std::optional<std::map<QString, qint64>> TableRowCounts(const QString& path, QString* why);
// The same, read through `conn` (inside whatever transaction it is in).
std::optional<std::map<QString, qint64>> RowCounts(sqlite3* conn, QString* why);

// A journal left by a clock that crashed mid-write is played back into the database, and a -wal
// left by an SQLite program that died in WAL mode is checkpointed into it and removed (under the
// lock, before anything reads, copies or moves the file): a reader that may not write could not
// use the file, and a file moved aside would leave the journal or the -wal to be played into its
// successor. False, with the reason, when one is there and cannot be played back (a program that
// still holds its -wal, for one).
bool SettleDatabase(const QString& path, QString* why);

// Switches a database file that is in WAL mode to the rollback journal every clock uses, so it
// never brings a -wal or -shm with it under the database's name.
bool UseRollbackJournal(const QString& path, QString* why);

// False, with a message saying the path is too long, when SQLite could not open `path` (with its
// journal's name beside it).
bool PathFitsTheEngine(const QString& path, QString* why);

// False, with a message naming the folder, when `folder` has less than `needed` bytes free.
bool HasRoom(const QString& folder, qint64 needed, QString* why);

// A consistent copy of the database through SQLite's backup interface, into a new scratch file
// (written without a journal or a flush to the disk). `cancel` is asked between steps; a cancelled
// copy returns false with an empty reason.
bool SnapshotDatabase(const QString& db, const QString& target, const std::function<void(double)>& percent,
                      const std::function<bool()>& cancel, QString* why);

// The name the compacted copy had beside the database; a killed compaction of an earlier version may
// have left it, with its journal.
inline const QString CompactedCopyName = QStringLiteral("tlDbNew.mdb");
// Removes a compacted copy (and its journal) that a killed compaction left beside the database:
// only plain files, never one of the database's own files, never through a link. For a panel that
// holds the exclusive lock, so no compaction of another panel is at work.
void RemoveCompactionLeftovers(const QString& db);

struct CompactResult {
    bool Compacted = false;
    qint64 OldSize = 0;
    qint64 NewSize = 0;
    QString Why;
};

// Keeps the database as `oldPath` (KeepDatabase), then compacts it in place (CompactInPlace).
// Leftovers of earlier runs (a kept previous file, compacted copies, work folders of killed runs) are
// removed first. `beforeKeep` is asked just before the database is held for the keep; false stops the
// run with nothing changed.
CompactResult CompactDatabase(const QString& db, const QString& oldPath, const std::function<bool()>& beforeKeep = {},
                              const RewriteSteps& steps = {});

// The only archive entries a restore takes: the database's own file name, as a backup writes it.
bool IsRestorableEntry(const QString& name, bool isLink, bool isFolder, const QString& dbFileName);
