#pragma once

#include "platform/process/DiskWrites.h"
#include "shared/FileIdentity.h"
#include "utilitypanel/DbFiles.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>

class WorkFolder;

// How a compaction and a restore change the database: never by putting another file in its place,
// only through SQLite's own locks and journal on the file every clock has open. The content it holds
// is first kept whole beside it (tlDbOld.mdb, tl-<date>-<time>.mdb), then the new content is written
// into it in one transaction. A clock keeps its connection and reads the new content at its next
// read; one that wants to write meanwhile waits on SQLite's lock, and its commit is never lost.

// The plain rename and the flush of one file, as the runs (and the steps a test puts in) name them.
inline bool PlainRename(const QString& from, const QString& to)
{
    return process::Rename(from, to);
}
inline bool SyncToDisk(int fd)
{
    return process::SyncFile(fd);
}

// Gives `from` the name `to` only while nothing is at `to`.
bool RenameNoReplace(const QString& from, const QString& to);

// The steps of a run that a test may replace or pause at: the disk calls (Sync puts the kept copy,
// or a restored file where no database was, on the disk; Place gives the kept copy its name while
// nothing is there; Flush puts the folder on the disk once it has), a look at the work folder once
// it is made, a call while the database is held for the keep (no clock writes then), and one once
// SQLite's write lock on the database is held for the write, before anything is written.
struct RewriteSteps {
    std::function<bool(int fd)> Sync = process::SyncFile;
    std::function<bool(const QString& from, const QString& to)> Place = RenameNoReplace;
    std::function<bool(const QString& folder)> Flush = process::FlushFolder;
    std::function<void(const QString& workFolder)> WorkFolderMade = {};
    std::function<void()> KeepHeld = {};
    std::function<void()> WriteLockHeld = {};
};

// The database file opened for the run, read and written only through SQLite. Refused before anything
// is copied when this user may not write the file, or is not in its group (a kept copy would lock the
// other users of the folder out of it).
dbfiles::Db OpenToRewrite(const QString& db, const QString& operation, QString* why);

// What the keep left: the copy under its name, and what the database was when it was copied.
struct KeptDatabase {
    QString Path;
    FileNode Node;
    quint32 ChangeCounter = 0;
    std::map<QString, qint64> Counts;
};

// Copies the database `conn` holds (the file `db`) through SQLite's backup interface into a new file
// of `work`, while no clock may write to it: the copy takes the database's mode and group before a
// byte is written, is checked as the clock checks a database, must hold every row the database holds,
// and is put on the disk; then it takes the name `keepAs` (only while nothing is there) and the folder
// is put on the disk. `processMessages` is called now and then during the check (see CheckDatabase).
// The database stays held until the caller writes into it (RewriteFrom, CompactInPlace).
bool KeepDatabase(sqlite3* conn, const QString& db, WorkFolder& work, const QString& keepAs, const RewriteSteps& steps,
                  KeptDatabase* kept, QString* why, const std::function<bool()>& processMessages = {});
// Writes the content of the checked file `source` into the database in one transaction, once SQLite's
// write lock on it is taken; only while it is still the database that was kept (else `changed` is
// set). The kept copy is removed when nothing was written.
bool RewriteFrom(sqlite3* conn, const QString& db, const QString& source, const KeptDatabase& kept, const RewriteSteps& steps,
                 QString* why, bool* changed = nullptr);

// Compacts the database in place (VACUUM), in one transaction under SQLite's write lock. Nothing a
// clock committed is lost by it, not even a punch between the keep and the compaction.
bool CompactInPlace(sqlite3* conn, const KeptDatabase& kept, const RewriteSteps& steps, QString* why);
