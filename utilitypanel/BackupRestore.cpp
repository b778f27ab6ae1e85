#include "utilitypanel/BackupRestore.h"

#include "platform/process/DiskWrites.h"
#include "shared/FileIdentity.h"
#include "utilitypanel/DbMaintenance.h"
#include "utilitypanel/ScratchFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int DamagedDatabase = -1;
constexpr int NoWorkFolder = -2;
constexpr int RefusedArchive = -3;
constexpr int NoRoom = -4;

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

QString ArchivePathProblem(const QString& archive, const QString& db, const QStringList& neverWrite)
{
    const QString guarded = GuardedFileAt(archive, DatabaseFiles(db) + neverWrite);
    if (guarded.isEmpty())
        return {};
    return QStringLiteral("The archive %1 would replace %2, which a backup never writes over. Nothing was written; "
                          "choose another name for the archive.")
        .arg(Native(archive), Native(guarded));
}

zipfile::Result BackupDatabase(const QString& db, const QString& archive, const RunHooks& hooks,
                               const QStringList& neverWrite)
{
    if (const QString refused = ArchivePathProblem(archive, db, neverWrite); !refused.isEmpty())
        return zipfile::Result{RefusedArchive, refused};
    QString why;
    if (!SettleDatabase(db, &why))
        return zipfile::Result{DamagedDatabase, why};
    RemoveScratchLeftovers(QDir::tempPath());
    QTemporaryDir work(ScratchFolderTemplate());
    if (!work.isValid())
        return zipfile::Result{NoWorkFolder, QStringLiteral("%1: %2").arg(Native(QDir::tempPath()), work.errorString())};
    if (!HasRoom(work.path(), QFileInfo(db).size(), &why))
        return zipfile::Result{NoRoom, why};
    const QString snapshot = work.filePath(QFileInfo(db).fileName());
    const auto cancel = [&hooks] { return hooks.ProcessMessages && hooks.ProcessMessages(); };
    hooks.Started(RunStep::Snapshot);
    if (!SnapshotDatabase(db, snapshot, hooks.Statistics, cancel, &why)) {
        if (why.isEmpty())
            return zipfile::Result{zipfile::CancelledCode(), zipfile::ErrorText(zipfile::CancelledCode())};
        return zipfile::Result{DamagedDatabase, QStringLiteral("The copy of the database cannot be made in the folder %1: %2")
                                                    .arg(Native(work.path()), why)};
    }

    // Built in a work folder of its own beside the archive (which may be a shared folder) and renamed
    // into place only when whole, so a killed run leaves nothing the next run does not recognise as
    // its own, and no name someone else made is ever written through.
    const QString folder = QFileInfo(archive).absolutePath();
    RemoveScratchLeftovers(folder);
    WorkFolder beside(folder);
    if (!beside.IsValid())
        return zipfile::Result{zipfile::WriteErrorCode(), beside.ErrorString()};
    const QString name = QFileInfo(archive).fileName();
    const QString building = beside.Reach(name);
    hooks.Started(RunStep::Compression);
    zipfile::Result r = zipfile::Compress(building, snapshot, QFileInfo(db).fileName(), BackupCompressionLevel, hooks);
    const auto written = r.Succeeded() ? beside.Pin(name) : std::nullopt;
    if (r.Succeeded() && (!written || !PlainRename(building, archive)))
        r = zipfile::Result{zipfile::WriteErrorCode(), QStringLiteral("%1 cannot be renamed to %2: %3")
                                                           .arg(Native(beside.FilePath(name)), Native(archive),
                                                                written ? process::SystemReason() : QStringLiteral("it is gone"))};
    if (!r.Succeeded()) {
        if (r.Code != zipfile::CancelledCode())
            r.Text = QStringLiteral("%1: %2").arg(Native(folder), r.Text);
    }
    return r;
}

zipfile::Result TestBackup(const QString& archive, const QString& dbEntry, const RunHooks& hooks)
{
    // The backup that made the archive has just swept the temporary folder of ended runs' leftovers.
    QTemporaryDir work(ScratchFolderTemplate());
    if (!work.isValid())
        return zipfile::Result{NoWorkFolder, QStringLiteral("%1: %2").arg(Native(QDir::tempPath()), work.errorString())};
    const QString copy = work.filePath(QStringLiteral("check.mdb"));
    hooks.Started(RunStep::ArchiveTest);
    zipfile::Result r = zipfile::Test(archive, dbEntry, copy, hooks);
    if (!r.Succeeded())
        return r;
    QString why;
    hooks.Started(RunStep::DatabaseCheck);
    if (!CheckDatabase(copy, &why, hooks.ProcessMessages))
        return zipfile::Result{DamagedDatabase, QStringLiteral("The database in the archive is damaged: ") + why};
    return r;
}

RestoreOutcome RestoreDatabase(const QString& archive, const QString& entry, const QString& dbPath, const RunHooks& hooks,
                               const std::function<bool()>& beforeReplace, const QDateTime& now, const RewriteSteps& steps)
{
    RestoreOutcome out;
    // A database reached through a link is restored into the file the link names, beside it.
    const QString db = FileItself(dbPath);
    const QFileInfo info(db);
    const auto fail = [&](const QString& why) {
        out.Why = why;
        return out;
    };
    QString why;
    // Before anything is extracted: a member who could not write the database is told at once.
    dbfiles::Db conn;
    if (info.exists()) {
        conn = OpenToRewrite(db, QStringLiteral("Restored"), &why);
        if (!conn)
            return fail(why);
    }
    RemoveScratchLeftovers(info.absolutePath());
    // The restored copy, and whatever SQLite makes beside it, live in a folder of this run's own.
    WorkFolder work(info.absolutePath());
    if (!work.IsValid())
        return fail(QStringLiteral("The restored copy cannot be written in the folder ") + work.ErrorString());
    if (steps.WorkFolderMade)
        steps.WorkFolderMade(work.Path());
    const QString workName = QStringLiteral("tlDbRestore.mdb");
    const QString restored = work.Reach(workName);
    if (!PathFitsTheEngine(work.FilePath(workName), &why))
        return fail(why);
    // A journal or a -wal left beside the database is played into it first, so the kept copy holds
    // what they hold.
    if (conn && !SettleDatabase(db, &why))
        return fail(why);

    std::vector<zipfile::Entry> entries;
    const zipfile::Result listed = zipfile::List(archive, &entries);
    if (!listed.Succeeded())
        return fail(listed.Text);
    const auto named = std::count_if(entries.begin(), entries.end(), [&](const zipfile::Entry& e) { return e.Name == entry; });
    if (named > 1)
        return fail(QStringLiteral("The archive holds %1 entries named %2, where a backup holds one: which of them is the "
                                   "database cannot be told.")
                        .arg(named)
                        .arg(entry));

    hooks.Started(RunStep::Extraction);
    const zipfile::Result extracted = zipfile::Extract(archive, entry, restored, hooks);
    if (!extracted.Succeeded()) {
        out.Cancelled = extracted.Code == zipfile::CancelledCode();
        return fail(extracted.Text);
    }
    hooks.Started(RunStep::DatabaseCheck);
    if (!UseRollbackJournal(restored, &why) || !CheckDatabase(restored, &why, hooks.ProcessMessages)) {
        out.Cancelled = why.isEmpty();
        return fail(QStringLiteral("The database in the archive is damaged: ") + why);
    }
    const auto written = work.Pin(workName);
    hooks.Started(RunStep::Replacement);
    if (beforeReplace && !beforeReplace())
        return fail(QStringLiteral("The database is in use."));
    // Only the file this run extracted and checked goes in, never one put under its name since.
    struct stat there {};
    if (!written || !dbfiles::IsPlainFile(restored, &there) || !(FileNode{there.st_dev, there.st_ino} == *written))
        return fail(QStringLiteral("%1 is not the file this run wrote: something else was put in its place. Nothing was "
                                   "replaced.")
                        .arg(workName));

    if (!conn) {
        // Where no database was, the restored file takes the name, only while nothing is there: whatever
        // turns up under it meanwhile is somebody's database and stays.
        dbfiles::FileDescriptor fd(::open(QFile::encodeName(restored).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (fd.get() < 0 || !steps.Sync(fd.get()) || !RenameNoReplace(restored, db) || !steps.Flush(info.absolutePath()))
            return fail(QStringLiteral("%1 cannot be put in place as %2: %3").arg(workName, Native(db), process::SystemReason()));
        out.Restored = true;
        return out;
    }
    // A clock that commits in the moment between the keep and the write would be lost to the kept copy:
    // the database is kept again then, a few times, before the run gives up; so is one whose dated name
    // was taken meanwhile.
    constexpr int Tries = 10;
    QString kept;
    for (int attempt = 1;; ++attempt) {
        const QString stem = info.completeBaseName() + QLatin1Char('-') + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
        kept = info.dir().filePath(stem + QLatin1Char('.') + info.suffix());
        for (int n = 2; dbfiles::EntryExists(kept); ++n)
            kept = info.dir().filePath(stem + QLatin1Char('-') + QString::number(n) + QLatin1Char('.') + info.suffix());
        KeptDatabase keep;
        if (!KeepDatabase(conn.get(), db, work, kept, steps, &keep, &why, hooks.ProcessMessages)) {
            // The name was free when it was chosen: whatever stands there now (a second panel's copy
            // kept in the same second) is somebody's and stays, and the next free name is taken.
            if (!why.isEmpty() && dbfiles::EntryExists(kept) && attempt < Tries)
                continue;
            out.Cancelled = why.isEmpty();
            return fail(why);
        }
        bool changed = false;
        if (RewriteFrom(conn.get(), db, restored, keep, steps, &why, &changed))
            break;
        if (!changed || attempt == Tries)
            return fail(why);
    }
    out.Restored = true;
    out.KeptAs = kept;
    return out;
}
