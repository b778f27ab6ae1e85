#include "platform/ado/Connection.h"
#include "timeclock/payroll/ClosedPeriods.h"

#include <QTemporaryDir>

#include "BenchPaired.h"
#include "BenchSql.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <vector>

// The set of closed periods a reopen takes with it (PeriodsReopenedTogether), looked up for the
// earliest period over 1,000 employees with two years of closed sessions, Monday to Saturday, each
// closed in turn (the periods closed after it are all the others). The periods are weekly ending
// Saturday (nothing shared: the set is the period alone), semi-monthly (chains until a period ends
// on a Saturday) or weekly ending Friday (every Saturday is shared with the next period: the set is
// the whole history). Its floor: reading once, through the
// PpEnds index, every row of every period the set names, the least any look at them must read.
namespace {

const int Employees = 1000;
const QDate LastDay(2025, 1, 10);
const QDate FirstDay = LastDay.addYears(-2);

enum Periods { WeeklySaturday, SemiMonthly, WeeklyFriday };

const char* EndOf(int periods)
{
    switch (periods) {
    case WeeklySaturday:
        return "date(d.day, 'weekday 6')";
    case SemiMonthly:
        return "CASE WHEN strftime('%d', d.day) <= '15' THEN date(d.day, 'start of month', '+14 days') "
               "ELSE date(d.day, 'start of month', '+1 month', '-1 day') END";
    default:
        return "date(d.day, 'weekday 5')";
    }
}

class Database {
public:
    explicit Database(int periods)
    {
        path_ = dir_.filePath(QStringLiteral("tl.mdb"));
        CopyBaseDatabase(path_);
        Fill(periods);
        if (!cn_.Open(path_))
            Die("cannot open the benchmark database");
        raw_ = OpenRaw(path_);
        rows_ = Prepare(raw_, "SELECT EmployeeId, TimeIn FROM TimeClock WHERE PpEnds = ?");
        sqlite3* db = raw_;
        sqlite3_stmt* last = Prepare(db, "SELECT Min(PpEnds) FROM TimeClock");
        if (sqlite3_step(last) != SQLITE_ROW)
            Die("no closed period", db);
        earliest_ = QDate::fromString(QString::fromLatin1(reinterpret_cast<const char*>(sqlite3_column_text(last, 0))).left(10), Qt::ISODate);
        sqlite3_finalize(last);
    }
    ~Database()
    {
        sqlite3_finalize(rows_);
        sqlite3_close_v2(raw_);
    }

    ado::Connection& Cn() { return cn_; }
    QDate Earliest() const { return earliest_; }

    void Floor(const std::vector<QDate>& periods)
    {
        for (const QDate& p : periods) {
            const QByteArray ends = p.toString(Qt::ISODate).toLatin1() + " 23:59:59";
            sqlite3_bind_text(rows_, 1, ends.constData(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(rows_) == SQLITE_ROW) {
                benchmark::DoNotOptimize(sqlite3_column_int64(rows_, 0));
                benchmark::DoNotOptimize(sqlite3_column_text(rows_, 1));
            }
            sqlite3_reset(rows_);
        }
    }

private:
    void Fill(int periods)
    {
        sqlite3* db = nullptr;
        if (sqlite3_open(path_.toUtf8().constData(), &db) != SQLITE_OK)
            Die("cannot open the benchmark database", db);
        BeginTimeClockFill(db);
        const QByteArray employees =
            QStringLiteral("WITH RECURSIVE n(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM n WHERE id < %1) "
                           "INSERT INTO Employees (EmployeeId, LastName, FirstName, Wage) "
                           "SELECT id, printf('Last%05d', id), printf('First%d', id), 15.25 FROM n")
                .arg(Employees)
                .toLatin1();
        Exec(db, employees.constData());
        const QByteArray sessions =
            QStringLiteral("WITH RECURSIVE d(day) AS (SELECT date('%1') UNION ALL SELECT date(day, '+1 day') FROM d WHERE day < '%2') "
                           "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted, PpEnds) "
                           "SELECT e.EmployeeId, 'HoursWorked', d.day || ' 08:00:00', d.day || ' 16:00:00', 8.0, -1, "
                           "(%3) || ' 23:59:59' FROM Employees e, d WHERE strftime('%w', d.day) <> '0' "
                           "ORDER BY e.EmployeeId, d.day")
                .arg(FirstDay.toString(Qt::ISODate), LastDay.toString(Qt::ISODate), QString::fromLatin1(EndOf(periods)))
                .toLatin1();
        Exec(db, sessions.constData());
        RebuildTimeClockIndexes(db);
        CommitFill(db, {});
    }

    QTemporaryDir dir_;
    QString path_;
    ado::Connection cn_;
    sqlite3* raw_ = nullptr;
    sqlite3_stmt* rows_ = nullptr;
    QDate earliest_;
};

Database& Data(int periods)
{
    static std::map<int, std::unique_ptr<Database>> made;
    auto& db = made[periods];
    if (!db)
        db = std::make_unique<Database>(periods);
    return *db;
}

void BM_PeriodsReopenedTogether(benchmark::State& state)
{
    Database& db = Data(static_cast<int>(state.range(0)));
    std::vector<QDate> together;
    Paired(
        state,
        [&] {
            auto found = PeriodsReopenedTogether(db.Cn(), db.Earliest());
            if (!found)
                return false;
            together = std::move(*found);
            return true;
        },
        [&] { db.Floor(together); }, [] {});
    state.counters["periods"] = static_cast<double>(together.size());
}
BENCHMARK(BM_PeriodsReopenedTogether)
    ->ArgName("periods")
    ->Arg(WeeklySaturday)
    ->Arg(SemiMonthly)
    ->Arg(WeeklyFriday)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
