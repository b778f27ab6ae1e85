#include "platform/ado/Connection.h"
#include "timeclock/clock/Punch.h"
#include "timeclock/startup/DatabaseChecks.h"

#include <QFile>
#include <QTemporaryDir>

#include "BenchSql.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

// How long a punch waits while start-up converts a database carried over from the older program:
// 600,000 rows with their times in the general-date text, converted in batches by one clock (or by
// two clocks started at once) while another clock punches every 50 to 250 ms. Beside it, in the
// same run, the floor: the same punches on the same database with no conversion. "wait" is the
// whole punch, as the person at the clock waits for it; "batch_ms" the mean time of one batch.
namespace {

using Clock = std::chrono::steady_clock;

constexpr int OldRows = 600000;
constexpr qint64 Puncher = 1;

// The database as it was carried over; each run works on a copy of it.
const QString& OldFormDatabase()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("old.mdb"));
        CopyBaseDatabase(file);
        sqlite3* db = OpenRaw(file);
        BeginTimeClockFill(db);
        Exec(db, "INSERT INTO Employees (EmployeeId, LastName, FirstName, Wage) VALUES (1, 'Archer', 'Ann', 15.25)");
        const QByteArray fill = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                               "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
                                               "SELECT 2 + i % 200, 'HoursWorked', (1 + i % 12) || '/' || (1 + i % 28) || '/2023 8:00:00 AM', "
                                               "(1 + i % 12) || '/' || (1 + i % 28) || '/2023 4:00:00 PM', 8, -1 FROM n")
                                    .arg(OldRows)
                                    .toUtf8();
        Exec(db, fill.constData());
        RebuildTimeClockIndexes(db);
        CommitFill(db, {});
        return file;
    }();
    return path;
}

struct Waits {
    std::vector<double> Ms;
    double Percentile(double p) const
    {
        if (Ms.empty())
            return 0;
        std::vector<double> sorted = Ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())))];
    }
};

// Punches every 50 to 250 ms (the same series in every run) until `keepOn` says stop or `count`
// punches were made; each punch's whole time is one wait.
Waits Punches(ado::Connection& cn, const std::function<bool()>& keepOn, size_t count, bool& ok)
{
    std::mt19937 pauses(48);
    std::uniform_int_distribution<int> pause(50, 250);
    Waits w;
    QDateTime at(QDate(2024, 12, 31), QTime(8, 0));
    while (keepOn() && w.Ms.size() < count) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(pauses)));
        at = at.addSecs(60);
        const auto t0 = Clock::now();
        const PunchResult r = PunchOnce(cn, Puncher, at);
        w.Ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!r.Ok) {
            ok = false;
            break;
        }
    }
    return w;
}

void BM_PunchWaitDuringConversion(benchmark::State& state)
{
    const int converters = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tl.mdb"));
    Waits during;
    Waits floor;
    double conversionS = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        if (!QFile::copy(OldFormDatabase(), path))
            Die("cannot copy the carried-over database");
        // Every connection is opened here, before any thread starts.
        ado::Connection clock;
        std::vector<std::unique_ptr<ado::Connection>> starting;
        if (!clock.Open(path))
            Die("cannot open the benchmark database");
        for (int i = 0; i < converters; ++i) {
            starting.push_back(std::make_unique<ado::Connection>());
            if (!starting.back()->Open(path))
                Die("cannot open the benchmark database");
        }
        state.ResumeTiming();

        std::atomic<int> running{converters};
        std::atomic<bool> converted{true};
        const auto c0 = Clock::now();
        std::vector<std::thread> threads;
        for (auto& cn : starting) {
            threads.emplace_back([&, c = cn.get()] {
                if (!StoreTimesInStoredForm(*c))
                    converted = false;
                --running;
            });
        }
        bool ok = true;
        during = Punches(clock, [&] { return running > 0; }, SIZE_MAX, ok);
        for (std::thread& t : threads)
            t.join();
        conversionS = std::chrono::duration<double>(Clock::now() - c0).count();

        state.PauseTiming();
        floor = Punches(clock, [] { return true; }, during.Ms.size(), ok);
        state.ResumeTiming();
        if (!ok || !converted) {
            state.SkipWithError(ok ? "the conversion failed" : "a punch failed");
            break;
        }
    }
    state.counters["punches"] = static_cast<double>(during.Ms.size());
    state.counters["conversion_s"] = conversionS;
    // A punch that arrives while a batch is written waits for it whatever the rests: the time of one
    // batch (with its rest) is the wait to expect at most, once the waiting clock gets in at the rest.
    state.counters["batch_ms"] = conversionS * 1000 / ((OldRows + StoredFormSteps{}.BatchRows - 1) / StoredFormSteps{}.BatchRows);
    state.counters["wait_median_ms"] = during.Percentile(0.5);
    state.counters["wait_p90_ms"] = during.Percentile(0.9);
    state.counters["wait_max_ms"] = during.Percentile(1.0);
    state.counters["floor_median_ms"] = floor.Percentile(0.5);
    state.counters["floor_max_ms"] = floor.Percentile(1.0);
}
BENCHMARK(BM_PunchWaitDuringConversion)->ArgName("converting_clocks")->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}

BENCHMARK_MAIN();
