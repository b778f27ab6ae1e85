// Compaction, backup and restore of a database of 200 employees with two years of punches, a
// tenth of its rows deleted, each beside its floor in the same run: VACUUM INTO through the SQLite
// C API and a flush of the new file to the disk for compaction, libzip adding the same file at the
// same compression level for backup, and libzip extracting it plus the flush for restore (a file
// that replaces the database must be on the disk first). "ratio" is the routine's time over the
// floor's; "check_us" is the database check each routine makes, timed apart on the same file, and
// "ratio_without_check" the routine's ratio without it.

#include "BenchDay.h"
#include "BenchPaired.h"
#include "BenchSql.h"

#include "utilitypanel/BackupRestore.h"
#include "utilitypanel/DbMaintenance.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <zip.h>

#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int Employees = 200;
constexpr int Days = 730;

// The prepared database, made once: the base database plus the generated history.
class Data {
public:
    Data()
    {
        source_ = dir_.filePath(QStringLiteral("source.mdb"));
        work_ = dir_.filePath(QStringLiteral("tl.mdb"));
        archive_ = dir_.filePath(QStringLiteral("tl.zip"));
        CopyBaseDatabase(source_);
        sqlite3* db = nullptr;
        if (sqlite3_open(QFile::encodeName(source_).constData(), &db) != SQLITE_OK)
            Die("cannot open the benchmark database", db);
        Exec(db, "BEGIN");
        sqlite3_stmt* emp = Prepare(db, "INSERT INTO Employees (LastName, FirstName, Wage) VALUES ('Last', 'First', 12.5)");
        for (int e = 0; e < Employees; ++e)
            Step(db, emp);
        sqlite3_finalize(emp);
        sqlite3_stmt* insert = Prepare(db, "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
                                           "VALUES (?1, ?2, ?3, ?4, ?5, 0)");
        const QDate first(2024, 1, 1);
        for (qint64 e = 1; e <= Employees; ++e) {
            for (int d = 0; d < Days; ++d) {
                for (const DayPiece& piece : kBenchDay) {
                    BindDayPiece(insert, e, first.addDays(d), piece);
                    Step(db, insert);
                }
            }
        }
        sqlite3_finalize(insert);
        Exec(db, "COMMIT");
        Exec(db, "DELETE FROM TimeClock WHERE TrxId % 10 = 0");
        sqlite3_close(db);
        ResetWork();
        zipfile::Compress(archive_, source_, QStringLiteral("tl.mdb"), BackupCompressionLevel);
    }

    // The working copy back to the prepared database, and everything the runs made removed.
    void ResetWork() const
    {
        for (const QString& name : QDir(dir_.path()).entryList(QDir::Files)) {
            if (name != QLatin1String("source.mdb") && name != QLatin1String("tl.zip"))
                QFile::remove(dir_.filePath(name));
        }
        QFile::copy(source_, work_);
        QFile::setPermissions(work_, QFile::ReadOwner | QFile::WriteOwner);
    }

    QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    const QString& Work() const { return work_; }
    const QString& Archive() const { return archive_; }

private:
    QTemporaryDir dir_;
    QString source_;
    QString work_;
    QString archive_;
};

const Data& Prepared()
{
    static const Data data;
    return data;
}

void Flush(const QString& file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
    ::fsync(fd);
    ::close(fd);
}

// The check every routine makes on the file it made or read, timed apart.
void Check(const QString& file, benchmark::State& state)
{
    QString why;
    if (!CheckDatabase(file, &why))
        state.SkipWithError("the check failed");
}

// The least a compaction or a restore must do before it writes: a whole copy of the database through
// SQLite's backup interface, on the disk.
void KeepFloor(const QString& db, const QString& keep)
{
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    sqlite3_open_v2(QFile::encodeName(db).constData(), &from, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open_v2(QFile::encodeName(keep).constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Exec(to, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF");
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    sqlite3_close(to);
    sqlite3_close(from);
    Flush(keep);
}

void CompactionFloor(const QString& db, const QString& keep)
{
    KeepFloor(db, keep);
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(db).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    Exec(h, "VACUUM");
    sqlite3_close(h);
}

void AddFloor(const QString& file, const QString& archive)
{
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    zip_source_t* src = zip_source_file(za, QFile::encodeName(file).constData(), 0, 0);
    const zip_int64_t i = zip_file_add(za, "tl.mdb", src, ZIP_FL_ENC_UTF_8);
    zip_set_file_compression(za, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, BackupCompressionLevel);
    zip_close(za);
}

void ExtractFloor(const QString& archive, const QString& target)
{
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    zip_file_t* zf = zip_fopen(za, "tl.mdb", 0);
    FILE* out = std::fopen(QFile::encodeName(target).constData(), "wb");
    std::unique_ptr<char[]> buffer(new char[256 * 1024]);
    zip_int64_t n;
    while ((n = zip_fread(zf, buffer.get(), 256 * 1024)) > 0)
        std::fwrite(buffer.get(), 1, static_cast<size_t>(n), out);
    std::fclose(out);
    zip_fclose(zf);
    zip_close(za);
    Flush(target);
}

void RestoreFloor(const QString& archive, const QString& extracted, const QString& db, const QString& keep)
{
    ExtractFloor(archive, extracted);
    KeepFloor(db, keep);
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    sqlite3_open_v2(QFile::encodeName(extracted).constData(), &from, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open_v2(QFile::encodeName(db).constData(), &to, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    sqlite3_close(to);
    sqlite3_close(from);
}

void BM_Compaction(benchmark::State& state)
{
    const Data& d = Prepared();
    d.ResetWork();
    Paired(
        state,
        [&] { return CompactDatabase(d.Work(), d.Path("tlDbOld.mdb")).Compacted; },
        [&] { CompactionFloor(d.Work(), d.Path("floor.mdb")); }, [&] { d.ResetWork(); },
        [&] { Check(d.Work(), state); });
}
BENCHMARK(BM_Compaction)->Unit(benchmark::kMillisecond)->Iterations(3);

// The backup button's whole run: snapshot, compression, and the archive test with the database check.
void BM_Backup(benchmark::State& state)
{
    const Data& d = Prepared();
    d.ResetWork();
    const QString archive = d.Path("backup.zip");
    Paired(
        state,
        [&] {
            return BackupDatabase(d.Work(), archive).Succeeded()
                && TestBackup(archive, QStringLiteral("tl.mdb")).Succeeded();
        },
        [&] { AddFloor(d.Work(), d.Path("floor.zip")); }, [&] { d.ResetWork(); },
        [&] { Check(d.Work(), state); });
}
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(3);

// The restore button's whole run: extraction, the check, keeping the current database, the write.
void BM_Restore(benchmark::State& state)
{
    const Data& d = Prepared();
    d.ResetWork();
    const QDateTime now(QDate(2026, 1, 1), QTime(12, 0));
    Paired(
        state,
        [&] { return RestoreDatabase(d.Archive(), QStringLiteral("tl.mdb"), d.Work(), {}, {}, now).Restored; },
        [&] { RestoreFloor(d.Archive(), d.Path("extracted.mdb"), d.Work(), d.Path("floor.mdb")); }, [&] { d.ResetWork(); },
        // The restored file and the kept copy are both checked.
        [&] {
            Check(d.Work(), state);
            Check(d.Work(), state);
        });
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(3);

// The database check every routine above makes once (integrity_check and the version row), on
// its own: nearly all of what each routine costs beyond its floor.
void BM_DatabaseCheck(benchmark::State& state)
{
    const Data& d = Prepared();
    d.ResetWork();
    for (auto _ : state) {
        QString why;
        if (!CheckDatabase(d.Work(), &why))
            state.SkipWithError("the check failed");
    }
}
BENCHMARK(BM_DatabaseCheck)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
