#include "utilitypanel/BackupRestore.h"

#include "utilitypanel/DbMaintenance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

constexpr int DamagedDatabase = -1;
constexpr int NoWorkFolder = -2;

QString JournalOf(const QString& db)
{
    return db + QStringLiteral("-journal");
}

} // namespace

zipfile::Result BackupDatabase(const QString& db, const QString& archive, const RunHooks& hooks)
{
    QTemporaryDir work;
    if (!work.isValid())
        return zipfile::Result{NoWorkFolder, work.errorString()};
    const QString snapshot = work.filePath(QFileInfo(db).fileName());
    QString why;
    const auto cancel = [&hooks] { return hooks.ProcessMessages && hooks.ProcessMessages(); };
    hooks.Started(RunStep::Snapshot);
    if (!SnapshotDatabase(db, snapshot, hooks.Statistics, cancel, &why)) {
        if (why.isEmpty())
            return zipfile::Result{zipfile::CancelledCode(), zipfile::ErrorText(zipfile::CancelledCode())};
        return zipfile::Result{DamagedDatabase, why};
    }
    hooks.Started(RunStep::Compression);
    return zipfile::Compress(archive, snapshot, QFileInfo(db).fileName(), BackupCompressionLevel, hooks);
}

zipfile::Result TestBackup(const QString& archive, const QString& dbEntry, const RunHooks& hooks)
{
    QTemporaryDir work;
    if (!work.isValid())
        return zipfile::Result{NoWorkFolder, work.errorString()};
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

RestoreOutcome RestoreDatabase(const QString& archive, const QString& entry, const QString& db, const RunHooks& hooks,
                               const std::function<bool()>& beforeReplace, const QDateTime& now)
{
    RestoreOutcome out;
    const QFileInfo info(db);
    const QString restored = info.dir().filePath(QStringLiteral("tlDbRestore.mdb"));
    QFile::remove(restored);
    const auto fail = [&](const QString& why) {
        QFile::remove(restored);
        out.Why = why;
        return out;
    };

    hooks.Started(RunStep::Extraction);
    const zipfile::Result extracted = zipfile::Extract(archive, entry, restored, hooks);
    if (!extracted.Succeeded()) {
        out.Cancelled = extracted.Code == zipfile::CancelledCode();
        return fail(extracted.Text);
    }
    QString why;
    hooks.Started(RunStep::DatabaseCheck);
    if (!CheckDatabase(restored, &why, hooks.ProcessMessages)) {
        out.Cancelled = why.isEmpty();
        return fail(QStringLiteral("The database in the archive is damaged: ") + why);
    }
    hooks.Started(RunStep::Replacement);
    if (beforeReplace && !beforeReplace())
        return fail(QStringLiteral("The database is in use."));

    if (!info.exists()) {
        if (!PlainRename(restored, db))
            return fail(QStringLiteral("%1 cannot be written.").arg(QDir::toNativeSeparators(db)));
        out.Restored = true;
        return out;
    }
    // A journal the database cannot roll back would be played into the restored file instead.
    if (!SettleDatabase(db, &why) && QFileInfo::exists(JournalOf(db)))
        return fail(QStringLiteral("The current database has an unfinished change that cannot be settled: ") + why);
    const QString stem = info.completeBaseName() + QLatin1Char('-') + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString kept = info.dir().filePath(stem + QLatin1Char('.') + info.suffix());
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = info.dir().filePath(stem + QLatin1Char('-') + QString::number(n) + QLatin1Char('.') + info.suffix());
    if (!SwapIn(db, restored, kept, PlainRename, &why))
        return fail(why);
    out.Restored = true;
    out.KeptAs = kept;
    return out;
}
