#include "platform/ado/Connection.h"
#include "platform/dialogs/Dialogs.h"
#include "timeclock/reports/EmployeeLists.h"
#include "timeclock/reports/PrintRoutines.h"
#include "timeclock/reports/YtdSummary.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include "BenchAnswers.h"
#include "BenchDay.h"
#include "BenchSql.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

// The reports over generated data: the annual summary of 2,000 employees with a year of four
// punches every working day (about two million rows), its data work beside the floor (the same
// grouped read of the year with the SQLite C API) and its drawing to PDF apart; and the two
// employee lists to PDF for growing numbers of employees.
namespace {

constexpr int Year = 2024;
constexpr int SummaryEmployees = 2000;

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A copy of the base database with `employees` employees and, with `year`, the year's punches.
// The rows go in within one transaction through prepared statements, the indexes are made
// afterwards: much quicker than keeping them up row by row.
class Database {
public:
    Database(int employees, bool year)
    {
        path_ = Folder().filePath(QStringLiteral("tl-%1-%2.mdb").arg(employees).arg(year ? 1 : 0));
        CopyBaseDatabase(path_);
        Fill(employees, year);
        if (!cn_.Open(path_))
            Die("cannot open the benchmark database");
        raw_ = OpenRaw(path_);
    }
    ~Database() { sqlite3_close_v2(raw_); }

    ado::Connection& Cn() { return cn_; }
    sqlite3* Raw() { return raw_; }
    qint64 Rows() const { return rows_; }

private:
    void Fill(int employees, bool year)
    {
        sqlite3* db = nullptr;
        if (sqlite3_open(path_.toUtf8().constData(), &db) != SQLITE_OK)
            Die("cannot open the benchmark database", db);
        Exec(db, "PRAGMA journal_mode=OFF");
        Exec(db, "PRAGMA synchronous=OFF");
        std::vector<QByteArray> names, indexes;
        sqlite3_stmt* list = Prepare(db, "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'TimeClock' "
                                         "AND sql IS NOT NULL");
        while (sqlite3_step(list) == SQLITE_ROW) {
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
            indexes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 1)));
        }
        sqlite3_finalize(list);
        for (const QByteArray& name : names)
            Exec(db, ("DROP INDEX " + name).constData());

        Exec(db, "BEGIN");
        sqlite3_stmt* employee = Prepare(db, "INSERT INTO Employees (EmployeeId, LastName, FirstName, MI, Phone, BirthDate, Wage) "
                                             "VALUES (?, ?, ?, 'Q', ?, ?, 15.25)");
        sqlite3_stmt* punch = Prepare(db, "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
                                          "VALUES (?, ?, ?, ?, ?, -1)");
        const QDate born(1960, 1, 1);
        for (qint64 id = 1; id <= employees; ++id) {
            const QByteArray phone = QStringLiteral("555-%1").arg(id, 4, 10, QLatin1Char('0')).toLatin1();
            const QByteArray birth = born.addDays((id * 131) % 15000).toString(Qt::ISODate).toLatin1() + " 00:00:00";
            BindBenchEmployee(employee, id, employees);
            sqlite3_bind_text(employee, 4, phone.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(employee, 5, birth.constData(), -1, SQLITE_TRANSIENT);
            Step(db, employee);
            if (!year)
                continue;
            for (QDate day(Year, 1, 1); day.year() == Year; day = day.addDays(1)) {
                if (day.dayOfWeek() > 5)
                    continue;
                for (const DayPiece& piece : kBenchDay) {
                    BindDayPiece(punch, id, day, piece);
                    Step(db, punch);
                    ++rows_;
                }
            }
        }
        sqlite3_finalize(employee);
        sqlite3_finalize(punch);
        Exec(db, "COMMIT");
        for (const QByteArray& sql : indexes)
            Exec(db, sql.constData());
        Exec(db, "ANALYZE");
        sqlite3_close(db);
    }

    QString path_;
    ado::Connection cn_;
    sqlite3* raw_ = nullptr;
    qint64 rows_ = 0;
};

Database& YearOfPunches()
{
    static Database db(SummaryEmployees, true);
    return db;
}

Database& Staff(int employees)
{
    static std::map<int, std::unique_ptr<Database>> made;
    auto& db = made[employees];
    if (!db)
        db = std::make_unique<Database>(employees, false);
    return *db;
}

// The floor of the summary's data work: the year's hours summed per employee and month in one
// grouped read on the raw handle, into a plain table.
qint64 SummaryFloor(sqlite3* db)
{
    static sqlite3_stmt* st = Prepare(db, "SELECT EmployeeId, CAST(substr(TimeOut, 6, 2) AS INTEGER) AS Mon, "
                                          "SUM(CAST(round(Hours * 10000) AS INTEGER)), COUNT(*) FROM TimeClock "
                                          "WHERE TimeOut >= ? AND TimeOut <= ? GROUP BY EmployeeId, Mon");
    sqlite3_bind_text(st, 1, "2024-01-01 00:00:00", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, "2024-12-31 23:59:59", -1, SQLITE_STATIC);
    std::map<qint64, std::array<qint64, 12>> sums;
    qint64 rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int month = sqlite3_column_int(st, 1);
        if (month >= 1 && month <= 12)
            sums[sqlite3_column_int64(st, 0)][static_cast<std::size_t>(month - 1)] += sqlite3_column_int64(st, 2);
        rows += sqlite3_column_int64(st, 3);
    }
    sqlite3_reset(st);
    return rows;
}

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The summary as the panel makes it: the data work (ReadYtdSummary) timed beside the floor in the
// same iteration, and the drawing of its pages to PDF apart.
void BM_YtdSummary(benchmark::State& state)
{
    const auto type = static_cast<YtdReportType>(state.range(0));
    Database& db = YearOfPunches();
    PrintContext ctx;
    double dataMs = 0, floorMs = 0, pdfMs = 0;
    qint64 n = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const auto summary = ReadYtdSummary(db.Cn(), Year, type);
        const auto t1 = Clock::now();
        const qint64 floorRows = SummaryFloor(db.Raw());
        const auto t2 = Clock::now();
        if (!summary || summary->Rows != db.Rows() || floorRows != db.Rows()) {
            state.SkipWithError("the summary did not count the year's rows");
            break;
        }
        if (PrintYtdSummary(ctx, *summary, type, QString::number(Year), false, QDateTime::currentDateTime()) != PrintOutcome::Printed) {
            state.SkipWithError("the summary did not print");
            break;
        }
        const auto t3 = Clock::now();
        dataMs += Ms(t0, t1);
        floorMs += Ms(t1, t2);
        pdfMs += Ms(t2, t3);
        ++n;
    }
    if (n == 0)
        return;
    state.counters["rows"] = static_cast<double>(db.Rows());
    state.counters["data_ms"] = dataMs / n;
    state.counters["floor_ms"] = floorMs / n;
    state.counters["ratio"] = dataMs / floorMs;
    state.counters["pdf_ms"] = pdfMs / n;
}
BENCHMARK(BM_YtdSummary)->ArgName("qtr")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// One list to PDF, read and drawn, for a growing staff; the fit shows how it grows with them.
void BM_EmployeeList(benchmark::State& state, EmployeeListKind kind)
{
    Database& db = Staff(static_cast<int>(state.range(0)));
    PrintContext ctx;
    for (auto _ : state) {
        if (RptEmployeeList(ctx, db.Cn(), kind, QDateTime::currentDateTime()) != PrintOutcome::Printed) {
            state.SkipWithError("the list did not print");
            break;
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK_CAPTURE(BM_EmployeeList, phone, EmployeeListKind::Phone)
    ->ArgName("employees")->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_EmployeeList, birthday, EmployeeListKind::Birthday)
    ->ArgName("employees")->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

int main(int argc, char** argv)
{
    // The report fonts are read from a settings folder of the benchmark's own, not the user's.
    qputenv("XDG_CONFIG_HOME", Folder().filePath(QStringLiteral("config")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PdfAnswers answers(Folder().filePath(QStringLiteral("report.pdf")));
    dialogs::SetBackend(&answers);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    dialogs::SetBackend(nullptr);
    return 0;
}
