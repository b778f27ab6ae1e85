#pragma once

#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

// Raw SQLite helpers of the benchmarks' data generation and floors: any failure ends the run.

[[noreturn]] inline void Die(const char* why, sqlite3* db = nullptr)
{
    std::fprintf(stderr, "benchmark: %s%s%s\n", why, db ? ": " : "", db ? sqlite3_errmsg(db) : "");
    std::exit(1);
}

inline sqlite3_stmt* Prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        Die("cannot prepare a statement", db);
    return st;
}

// Runs a prepared statement through all its rows and makes it ready for the next binding.
inline void Step(sqlite3* db, sqlite3_stmt* st)
{
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        Die("a statement failed", db);
    sqlite3_reset(st);
}

inline void Exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        Die(sql, db);
}

// Starts a fill of the time clock made in one transaction, without the journal and without the
// TimeClock indexes, which RebuildTimeClockIndexes makes once at the end rather than row by row.
inline void BeginTimeClockFill(sqlite3* db)
{
    Exec(db, "PRAGMA synchronous=OFF");
    Exec(db, "PRAGMA journal_mode=OFF");
    Exec(db, "BEGIN");
    Exec(db, "DROP INDEX TimeClockByEmployee");
    Exec(db, "DROP INDEX TimeClockByTimeOut");
    Exec(db, "DROP INDEX TimeClockByPpEnds");
}

inline void RebuildTimeClockIndexes(sqlite3* db)
{
    Exec(db, "CREATE INDEX TimeClockByEmployee ON TimeClock (EmployeeId, TimeIn)");
    Exec(db, "CREATE INDEX TimeClockByTimeOut ON TimeClock (TimeOut)");
    Exec(db, "CREATE INDEX TimeClockByPpEnds ON TimeClock (PpEnds)");
}

// Ends a fill made in one transaction: its statements finalized, the rows committed, the
// planner's statistics gathered, the handle closed.
inline void CommitFill(sqlite3* db, std::initializer_list<sqlite3_stmt*> statements)
{
    for (sqlite3_stmt* st : statements)
        sqlite3_finalize(st);
    Exec(db, "COMMIT");
    Exec(db, "ANALYZE");
    sqlite3_close(db);
}

// A fresh copy of the base database at `path`, writable by its owner.
inline void CopyBaseDatabase(const QString& path)
{
    if (!QFile::copy(QStringLiteral(TL_BASE_DB), path))
        Die("cannot copy the base database " TL_BASE_DB);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// The raw handle a floor works through, beside the program's own connection to the same file.
inline sqlite3* OpenRaw(const QString& path)
{
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        Die("cannot open the benchmark database", raw);
    return raw;
}
