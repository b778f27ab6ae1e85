#pragma once

#include "platform/process/DiskWrites.h"
#include "shared/FileIdentity.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

struct UtilityProgram;

// Work on the database file as a whole: the lock test, checks, compaction, snapshots and the swap
// that puts a new file in the database's place. None of it reads the business tables' contents.

// True when no time clock holds the database; the lock file is then held exclusively in
// `p.DbLock` until the caller releases it. False after the refusal box.
bool OkTo(UtilityProgram& p, const QString& Operation);

// Makes sure the lock still keeps every clock out just before the database file is replaced,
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

bool VacuumInto(const QString& db, const QString& target, QString* why);

// A consistent copy of the database through SQLite's backup interface, into a new scratch file
// (written without a journal or a flush to the disk). `cancel` is asked between steps; a cancelled
// copy returns false with an empty reason.
bool SnapshotDatabase(const QString& db, const QString& target, const std::function<void(double)>& percent,
                      const std::function<bool()>& cancel, QString* why);

// Kept for the callers that name them: the plain rename and the flush of one file.
inline bool PlainRename(const QString& from, const QString& to)
{
    return process::Rename(from, to);
}
inline bool SyncToDisk(int fd)
{
    return process::SyncFile(fd);
}
// Gives `from`'s file the second name `to`; false (errno EEXIST) when something is at `to`.
bool SecondName(const QString& from, const QString& to);

// The steps of a swap that a test may replace: the disk calls (Sync serves the replacement and a
// kept copy made by copying; Flush the database's folder once the name is given), the second name
// the previous file is kept under, and a look at the work folder once its work file is made.
struct SwapSteps {
    std::function<bool(const QString& from, const QString& to)> Rename = process::Rename;
    std::function<bool(int fd)> Sync = process::SyncFile;
    std::function<bool(const QString& folder)> Flush = process::FlushFolder;
    std::function<bool(const QString& from, const QString& to)> Link = SecondName;
    std::function<void(const QString& workFolder)> WorkFolderMade = {};
};

// What tells whether a database file is still the one a copy was made of: the file itself, its
// size and last change, and SQLite's file change counter, which every commit moves on.
struct DatabaseStamp {
    FileNode Node;
    qint64 Size = 0;
    qint64 ModifiedNs = 0;
    quint32 ChangeCounter = 0;
    bool operator==(const DatabaseStamp&) const = default;
};
// Read without following a link and without waiting on anything that is no plain file; nullopt
// (with the reason) when `db` is no plain file that can be read.
std::optional<DatabaseStamp> StampOf(const QString& db, QString* why);

// What a swap makes sure of before it replaces anything.
struct SwapChecks {
    // The database as it was when the copy was made: a database changed since is kept as it is.
    std::optional<DatabaseStamp> CopiedFrom;
    // The work file the run itself wrote: anything else found under its name never goes in.
    std::optional<FileNode> Written;
};

// Puts `replacement` in the place of `db`, keeping the current file as `keepAs` (which must not
// exist yet; empty when there is no current file, and then nothing that turns up at `db` meanwhile
// is ever replaced). The replacement must be the file `checks` names, and the database must still
// be the one the copy was made of. The replacement first takes the current file's mode, group and
// (where this process may give it) owner, and is put on the disk. The database never exists only
// under another name: the kept copy is made beside it first (a second name for the same file where
// the file system allows), then the replacement is renamed over it in one step and the folder put
// on the disk. The swap counts only when the database's name then leads to the very file written,
// a plain file, and it opens there as a database (ConfirmInPlace); otherwise, as when a step fails,
// the database is left (or put back) under its own name and the reason is given.
bool SwapIn(const QString& db, const QString& replacement, const QString& keepAs, const SwapSteps& steps, QString* why,
            const SwapChecks& checks = {});

// The file under the database's name opens as a Tempolark database, and nothing lies beside it
// (a journal, a -wal) that SQLite would play into it.
bool ConfirmInPlace(const QString& db, QString* why);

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

// Compacts into a work folder of its own beside the database, checks the copy against the database
// it came from and swaps it in, the previous file staying as `oldPath`. Leftovers of earlier runs
// (a kept previous file, compacted copies, work folders of killed runs) are removed first.
CompactResult CompactDatabase(const QString& db, const QString& oldPath, const std::function<bool()>& beforeSwap = {},
                              const SwapSteps& steps = {});

// The only archive entries a restore takes: the database's own file name, as a backup writes it.
bool IsRestorableEntry(const QString& name, bool isLink, bool isFolder, const QString& dbFileName);
