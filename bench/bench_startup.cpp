/*
 * Builds one SQLite database in a temporary folder the first time a benchmark asks for it, then
 * times two ways of checking it. Both benchmarks share that database through a function-local
 * static, so the cost of filling it falls outside their timed loops. One goes through the ado
 * connection, the other through a raw handle on the same file. Neither writes to the tables, so
 * their order does not matter.
 */
#include "platform/ado/Connection.h"
#include "timeclock/startup/DatabaseChecks.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "BenchDay.h"
#include "BenchSql.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

// What start-up's soundness check costs on a database of 200 employees with two years of punches
// (four rows a day each), beside the floor: the same quick check and table look-ups run straight
// on SQLite. The file is in the operating system's cache after the first run, as it is on a clock
// that starts again; "MB" is the size of the file read.
namespace {

constexpr int Employees = 200;
const QDate Today(2024, 12, 31);

class Database {
public:
    Database()
    {
        path_ = dir_.filePath(QStringLiteral("tl.mdb"));
        CopyBaseDatabase(path_);
        sqlite3* db = nullptr;
        if (sqlite3_open(path_.toUtf8().constData(), &db) != SQLITE_OK)
            Die("cannot open the benchmark database", db);
        // One transaction holds all the inserts; otherwise SQLite would commit each row by itself,
        // which is far slower.
        Exec(db, "BEGIN");
        sqlite3_stmt* employee = nullptr;
        sqlite3_stmt* punch = nullptr;
        if (sqlite3_prepare_v2(db, "INSERT INTO Employees (EmployeeId, LastName, FirstName, Wage) VALUES (?, 'Last', 'First', 15.25)",
                               -1, &employee, nullptr) != SQLITE_OK
            || sqlite3_prepare_v2(db, "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
                                      "VALUES (?, ?, ?, ?, ?, -1)", -1, &punch, nullptr) != SQLITE_OK)
            Die("cannot prepare the inserts", db);
        for (qint64 id = 1; id <= Employees; ++id) {
            sqlite3_bind_int64(employee, 1, id);
            if (sqlite3_step(employee) != SQLITE_DONE)
                Die("cannot insert an employee", db);
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // the next id needs this.
            sqlite3_reset(employee);
            // The last day is left out and weekends are kept: 2022-12-31 to 2024-12-30 is 731
            // days, so four rows a day for 200 employees make 584,800 punches.
            for (QDate day = Today.addYears(-2); day < Today; day = day.addDays(1)) {
                for (const DayPiece& piece : kBenchDay) {
                    BindDayPiece(punch, id, day, piece);
                    if (sqlite3_step(punch) != SQLITE_DONE)
                        Die("cannot insert a punch", db);
                    sqlite3_reset(punch);
                }
            }
        }
        // Both statements must be finalized before sqlite3_close, which otherwise returns
        // SQLITE_BUSY and leaves the handle open.
        sqlite3_finalize(employee);
        sqlite3_finalize(punch);
        Exec(db, "COMMIT");
        sqlite3_close(db);

        if (!cn_.Open(path_))
            Die("cannot open the benchmark database");
        raw_ = OpenRaw(path_);
    }
    ~Database() { sqlite3_close_v2(raw_); }

    ado::Connection& Cn() { return cn_; }
    sqlite3* Raw() { return raw_; }
    double Megabytes() const { return static_cast<double>(QFileInfo(path_).size()) / (1024.0 * 1024.0); }

private:
    // Declared first and so destroyed last: the folder is removed only after the raw handle and
    // cn_ are gone.
    QTemporaryDir dir_;
    QString path_;
    ado::Connection cn_;
    sqlite3* raw_ = nullptr;
};

Database& History()
{
    static Database db;
    return db;
}

void BM_DatabaseDamage(benchmark::State& state)
{
    Database& db = History();
    for (auto _ : state) {
        if (DatabaseDamage(db.Cn()))
            state.SkipWithError("the generated database was reported damaged");
    }
    state.counters["MB"] = db.Megabytes();
}
BENCHMARK(BM_DatabaseDamage)->Unit(benchmark::kMillisecond);

void BM_DatabaseDamageFloor(benchmark::State& state)
{
    Database& db = History();
    sqlite3_stmt* check = nullptr;
    sqlite3_stmt* table = nullptr;
    // Prepared once ahead of the loop, so the floor counts running the statements but not parsing
    // them. The 5 caps how many problems quick_check reports.
    if (sqlite3_prepare_v2(db.Raw(), "PRAGMA quick_check(5)", -1, &check, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(db.Raw(), "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE", -1,
                              &table, nullptr) != SQLITE_OK)
        Die("cannot prepare the check", db.Raw());
    for (auto _ : state) {
        while (sqlite3_step(check) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_text(check, 0));
        sqlite3_reset(check);
        for (const char* name : {"Employees", "TimeClock", "Passwords", "DbVersion"}) {
            // SQLITE_STATIC spares a copy, as the literals outlive the statement. A single step
            // settles whether the table exists.
            sqlite3_bind_text(table, 1, name, -1, SQLITE_STATIC);
            benchmark::DoNotOptimize(sqlite3_step(table));
            sqlite3_reset(table);
        }
    }
    sqlite3_finalize(check);
    sqlite3_finalize(table);
    state.counters["MB"] = db.Megabytes();
}
BENCHMARK(BM_DatabaseDamageFloor)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
