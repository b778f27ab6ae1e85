#include "timeclock/clock/Hours.h"

#include "platform/ado/Connection.h"

#include <QFile>
#include <QTemporaryDir>

#include "BenchDay.h"
#include "BenchSql.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <map>

// The hours computation over generated punches in a copy of the base database. Every day has
// four rows: a morning shift, a lunch break, an afternoon shift and a short evening shift
// (9.25 hours), so both overtime methods find daily and weekly overtime everywhere.
namespace {

const QDate LastDay(2024, 12, 31);
// Employees 1 to 4 have 3, 6, 12 and 24 months of open punches up to LastDay.
constexpr int MonthsOfEmployee[] = {3, 6, 12, 24};
constexpr qint64 TwoYearEmployee = 4;
// A two-week pay period of 200 employees.
constexpr qint64 FirstPeriodEmployee = 101;
constexpr int PeriodEmployees = 200;
const QDate PeriodEnd(2024, 12, 28);

class BenchData {
public:
    static BenchData& Get()
    {
        static BenchData data;
        return data;
    }

    ado::Connection& Connection() { return cn_; }
    QString Path() const { return path_; }
    int RowsOf(qint64 employee) const { return rows_.at(employee); }

private:
    BenchData()
    {
        path_ = dir_.filePath(QStringLiteral("tl.mdb"));
        CopyBaseDatabase(path_);
        Fill();
        if (!cn_.Open(path_))
            Die("cannot open the benchmark database");
    }

    void Fill()
    {
        sqlite3* db = nullptr;
        if (sqlite3_open(path_.toUtf8().constData(), &db) != SQLITE_OK)
            Die("cannot open the benchmark database");
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* employee = nullptr;
        sqlite3_stmt* punch = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO Employees (EmployeeId, LastName, Wage) VALUES (?, 'Bench', 15.25)", -1, &employee, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) VALUES (?, ?, ?, ?, ?, 0)",
                           -1, &punch, nullptr);
        if (!employee || !punch)
            Die(sqlite3_errmsg(db));

        const auto addEmployee = [&](qint64 id, QDate first, QDate last) {
            sqlite3_bind_int64(employee, 1, id);
            sqlite3_step(employee);
            sqlite3_reset(employee);
            int count = 0;
            for (QDate day = first; day <= last; day = day.addDays(1)) {
                for (const DayPiece& p : kBenchDay) {
                    BindDayPiece(punch, id, day, p);
                    if (sqlite3_step(punch) != SQLITE_DONE)
                        Die(sqlite3_errmsg(db));
                    sqlite3_reset(punch);
                    ++count;
                }
            }
            rows_[id] = count;
        };
        for (qint64 id = 1; id <= 4; ++id)
            addEmployee(id, LastDay.addMonths(-MonthsOfEmployee[id - 1]).addDays(1), LastDay);
        for (qint64 id = FirstPeriodEmployee; id < FirstPeriodEmployee + PeriodEmployees; ++id)
            addEmployee(id, PeriodEnd.addDays(-13), PeriodEnd);

        sqlite3_finalize(employee);
        sqlite3_finalize(punch);
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            Die(sqlite3_errmsg(db));
        sqlite3_close(db);
    }

    QTemporaryDir dir_;
    QString path_;
    ado::Connection cn_;
    std::map<qint64, int> rows_;
};

void Compute(benchmark::State& state, qint64 employee, const QDateTime& end, bool todayOnly)
{
    DatabaseHoursSource source(BenchData::Get().Connection());
    const int method = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const HoursResult r = GetHoursWorked(source, employee, end, todayOnly, method);
        if (!r.Ok) {
            state.SkipWithError("the hours computation failed");
            break;
        }
        benchmark::DoNotOptimize(r.TotalWages);
    }
}

// One employee, two years of open punches (2,924 rows): the whole-period call.
void BM_PeriodCall(benchmark::State& state)
{
    Compute(state, TwoYearEmployee, QDateTime(LastDay, QTime(23, 59, 59)), false);
    state.counters["rows"] = BenchData::Get().RowsOf(TwoYearEmployee);
}
BENCHMARK(BM_PeriodCall)->ArgName("method")->Arg(OvertimeWeekly)->Arg(OvertimeDaily)->Unit(benchmark::kMicrosecond);

// The same employee, the last day alone, as the export asks once per employee and day.
void BM_DayCall(benchmark::State& state)
{
    Compute(state, TwoYearEmployee, QDateTime(LastDay, QTime(12, 0)), true);
}
BENCHMARK(BM_DayCall)->ArgName("method")->Arg(OvertimeWeekly)->Arg(OvertimeDaily)->Unit(benchmark::kMicrosecond);

// The floor: that employee's rows read once with the SQLite C API, statement prepared each time
// as a call does.
void BM_ReadRowsFloor(benchmark::State& state)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(BenchData::Get().Path().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open the benchmark database");
        return;
    }
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT TimeIn, Hours, SessionType, Posted FROM TimeClock WHERE EmployeeId = ? ORDER BY TimeIn", -1,
                           &st, nullptr);
        sqlite3_bind_int64(st, 1, TwoYearEmployee);
        double hours = 0;
        qint64 bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            bytes += sqlite3_column_bytes(st, 0);
            hours += sqlite3_column_double(st, 1);
            bytes += sqlite3_column_bytes(st, 2);
            bytes += sqlite3_column_int(st, 3);
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(hours);
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_close(db);
    state.counters["rows"] = BenchData::Get().RowsOf(TwoYearEmployee);
}
BENCHMARK(BM_ReadRowsFloor)->Unit(benchmark::kMicrosecond);

// Whole-period calls for 3, 6, 12 and 24 months of punches; the fitted curve shows how the cost
// grows with the rows.
void BM_PeriodGrowth(benchmark::State& state)
{
    const qint64 employee = state.range(0);
    DatabaseHoursSource source(BenchData::Get().Connection());
    const QDateTime end(LastDay, QTime(23, 59, 59));
    for (auto _ : state)
        benchmark::DoNotOptimize(GetHoursWorked(source, employee, end, false, OvertimeDaily).TotalWages);
    state.SetComplexityN(BenchData::Get().RowsOf(employee));
}
BENCHMARK(BM_PeriodGrowth)->ArgName("employee")->DenseRange(1, 4)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

// A two-week pay period: one whole-period call for each of 200 employees (56 rows each).
// "per_call" is the time of one call.
void BM_PayPeriod200Employees(benchmark::State& state)
{
    DatabaseHoursSource source(BenchData::Get().Connection());
    const int method = static_cast<int>(state.range(0));
    const QDateTime end(PeriodEnd, QTime(23, 59, 59));
    for (auto _ : state) {
        for (qint64 id = FirstPeriodEmployee; id < FirstPeriodEmployee + PeriodEmployees; ++id)
            benchmark::DoNotOptimize(GetHoursWorked(source, id, end, false, method).TotalWages);
    }
    state.counters["per_call"] = benchmark::Counter(PeriodEmployees, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PayPeriod200Employees)->ArgName("method")->Arg(OvertimeWeekly)->Arg(OvertimeDaily)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
