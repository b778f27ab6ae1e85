#pragma once

#include "platform/process/DiskWrites.h"
#include "shared/FileIdentity.h"

#include <QString>

#include <functional>
#include <optional>

// The swap that puts a new file in the database's place, for the compaction and the restore alike.
// Its rule: no commit reaches the database between the swap's last look at it and the moment the
// file no longer bears the database's name.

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
// the previous file is kept under, a look at the work folder once its work file is made, a call once
// a compaction has counted the database's rows (before it copies them), and one once the database's
// write lock is held, just before the last look at it.
struct SwapSteps {
    std::function<bool(const QString& from, const QString& to)> Rename = process::Rename;
    std::function<bool(int fd)> Sync = process::SyncFile;
    std::function<bool(const QString& folder)> Flush = process::FlushFolder;
    std::function<bool(const QString& from, const QString& to)> Link = SecondName;
    std::function<void(const QString& workFolder)> WorkFolderMade = {};
    std::function<void()> RowsCounted = {};
    std::function<void()> WriteLockHeld = {};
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

// Why a run that copied `db` replaces nothing once the database no longer matches its stamp.
QString ChangedSinceCopiedText(const QString& db);

// What a swap makes sure of before it replaces anything.
struct SwapChecks {
    // The database as it was when the copy was made: a database changed since is kept as it is.
    std::optional<DatabaseStamp> CopiedFrom;
    // The work file the run itself wrote: anything else found under its name never goes in.
    std::optional<FileNode> Written;
};

// Puts `replacement` in the place of `db`, keeping the current file as `keepAs` (which must not
// exist yet; empty when there is no current file, and then nothing that turns up at `db` meanwhile
// is ever replaced). The replacement must be the file `checks` names. It first takes the current
// file's mode, group and (where this process may give it) owner, and is put on the disk. Then
// SQLite's own write lock on the current file is taken and held until the swap is over: the
// database must still be the one the copy was made of, and no clock can commit into it from that
// look until the file no longer bears the database's name (a clock that tries waits, and then finds
// its file moved). The database never exists only under another name: the kept copy is made beside
// it (a second name for the same file where the file system allows), then the replacement is
// renamed over it in one step and the folder put on the disk. The replacement is under SQLite's
// write lock too, from before the rename until the swap is over, so no clock commits into it while it
// may still be moved out again. The swap counts only when the
// database's name then leads to the very file written, a plain file, and it opens there as a
// database (ConfirmInPlace); otherwise, as when a step fails, the database is left (or put back)
// under its own name and the reason is given.
bool SwapIn(const QString& db, const QString& replacement, const QString& keepAs, const SwapSteps& steps, QString* why,
            const SwapChecks& checks = {});
