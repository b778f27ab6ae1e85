/*
 * Times RptProcessTimeCards from start to finish for Proof and Post, then repeats parts of the run
 * with the clock paused to show where the time goes. PayPeriod takes a generated Database from
 * Data, installs PdfAnswers so that no dialog waits for a person, and measures in turn the full
 * run, a Proof beside a Post, the run without export, DatabaseWork and Floor. A step that posts
 * leaves the period's rows closed, so Reopen has to follow it; otherwise the next step would find
 * nothing open and its time could not be compared.
 */
#include "platform/ado/Connection.h"
#include "platform/ado/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "timeclock/clock/Hours.h"
#include "timeclock/clock/HoursSource.h"
#include "timeclock/payroll/ExportFiles.h"
#include "timeclock/payroll/PayPeriodRun.h"
#include "timeclock/reports/PrintRoutines.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include "BenchAnswers.h"
#include "BenchSql.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

// Proof and Post of a two-week pay period over generated employees, each with two years of
// posted history and an open period of four punches a day, the report printed to PDF with its
// detail and the CSV export on. Beside the run: the database work alone through the program's
// own routines, and its floor, the raw SQLite statements that read the same rows and mark them
// posted, all in the same iteration.
namespace {

// The period runs Sunday 12/29/2024 to Saturday 1/11/2025; the history the two years before it.
const QDate PeriodEnd(2025, 1, 11);
// Minus 13 because both ends count: 14 days, so 56 open punches an employee. The dates are
// initialized in the order written, and this one and the next read the one before.
const QDate PeriodStart = PeriodEnd.addDays(-13);
const QDate HistoryStart = PeriodStart.addYears(-2);
// Floor stores this text in the rows it posts and Reopen looks for exactly this text, so a Post
// that stored the period end in another form would not be undone.
const char* const PpEnds = "2025-01-11 23:59:59";

class Database {
public:
    explicit Database(int employees)
        : employees_(employees)
    {
        path_ = dir_.filePath(QStringLiteral("tl.mdb"));
        CopyBaseDatabase(path_);
        Fill();
        if (!cn_.Open(path_))
            Die("cannot open the benchmark database");
        // Opened after Fill has closed its own handle. It shares the file with cn_, and the busy
        // timeout makes it wait up to 60 seconds for a lock held there instead of failing at once.
        raw_ = OpenRaw(path_);
        sqlite3_busy_timeout(raw_, 60000);
        reopen_ = Prepare(raw_, "UPDATE TimeClock SET Posted = 0, PpEnds = '' WHERE PpEnds = ?");
    }
    ~Database()
    {
        // A statement belongs to its connection, so it is finalized first. cn_ and then dir_ are
        // destroyed after this body, in reverse order of declaration, so the connection is gone
        // before its folder is removed.
        sqlite3_finalize(reopen_);
        sqlite3_close_v2(raw_);
    }

    int Employees() const { return employees_; }
    ado::Connection& Cn() { return cn_; }
    sqlite3* Raw() { return raw_; }
    QString File(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // Opens the period again after a Post.
    void Reopen()
    {
        // The history rows carry the period end 2024-12-28 and so stay posted. The empty PpEnds is
        // what Fill gave the open rows; with no matching row the update changes nothing.
        sqlite3_bind_text(reopen_, 1, PpEnds, -1, SQLITE_STATIC);
        if (sqlite3_step(reopen_) != SQLITE_DONE)
            Die("cannot reopen the period", raw_);
        sqlite3_reset(reopen_);
    }

private:
    // One statement per table makes the rows in SQLite itself, which keeps the set-up to seconds;
    // the indexes are rebuilt once at the end rather than row by row.
    void Fill()
    {
        sqlite3* db = nullptr;
        if (sqlite3_open(path_.toUtf8().constData(), &db) != SQLITE_OK)
            Die("cannot open the benchmark database", db);
        BeginTimeClockFill(db);
        // The single arg call fills %1 in both places and leaves printf's formats alone; a further
        // call would take %02 for a place marker. Multiplying by 7919 scatters the last names: of
        // 200 employees, id 1 gets Last00119 and id 2 Last00038. As 7919 shares no factor with 200
        // or 2000, no two employees get the same one.
        const QByteArray employees =
            QStringLiteral("WITH RECURSIVE n(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM n WHERE id < %1) "
                           "INSERT INTO Employees (EmployeeId, LastName, FirstName, MI, SocSecNum, Wage) "
                           "SELECT id, printf('Last%05d', (id * 7919) % %1), printf('First%d', id), 'Q', "
                           "printf('%03d-%02d-%04d', id % 1000, id % 100, id), 15.25 FROM n")
                .arg(employees_)
                .toLatin1();
        Exec(db, employees.constData());
        // Four punches a day: two work sessions around a lunch break, and a short evening session.
        const QByteArray punches =
            QStringLiteral("WITH RECURSIVE d(day) AS (SELECT date('%1') UNION ALL SELECT date(day, '+1 day') FROM d WHERE day < '%2'), "
                           "p(type, tin, tout, hours) AS (VALUES ('HoursWorked', '08:00:00', '12:00:00', 4.0), "
                           "('Lunch/Break', '12:00:00', '12:30:00', -0.5), ('HoursWorked', '12:30:00', '16:45:00', 4.25), "
                           "('HoursWorked', '18:00:00', '19:30:00', 1.5)) "
                           "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted, PpEnds) "
                           "SELECT e.EmployeeId, p.type, d.day || ' ' || p.tin, d.day || ' ' || p.tout, p.hours, "
                           "CASE WHEN d.day < '%3' THEN -1 ELSE 0 END, CASE WHEN d.day < '%3' THEN '%4' ELSE '' END "
                           "FROM Employees e, d, p ORDER BY e.EmployeeId, d.day, p.tin")
                .arg(HistoryStart.toString(Qt::ISODate), PeriodEnd.toString(Qt::ISODate), PeriodStart.toString(Qt::ISODate),
                     QStringLiteral("2024-12-28 23:59:59"))
                .toLatin1();
        // The days run from 2022-12-29 to 2025-01-11: 731 of history and 14 open, so 745 times 4,
        // or 2,980 rows an employee and 596,000 for 200. ISO dates order as text, which lets the
        // CASE split history from the open period by comparing strings.
        Exec(db, punches.constData());
        RebuildTimeClockIndexes(db);
        Exec(db, "COMMIT");
        Exec(db, "ANALYZE");
        sqlite3_close(db);
    }

    QTemporaryDir dir_;
    QString path_;
    int employees_;
    ado::Connection cn_;
    sqlite3* raw_ = nullptr;
    sqlite3_stmt* reopen_ = nullptr;
};

Database& Data(int employees)
{
    // Proof and Post of the same size share one database, so the costly fill runs once per size,
    // and both rely on the period being open when they start.
    static std::map<int, std::unique_ptr<Database>> made;
    auto& db = made[employees];
    if (!db)
        db = std::make_unique<Database>(employees);
    return *db;
}

// The database work of a run through the program's own routines: each employee's period
// computation and, for Post, the sessions it read, which the close checks and closes.
bool DatabaseWork(Database& db, bool post)
{
    const QDateTime end = DayEnd(PeriodEnd);
    std::vector<ReadSession> read;
    for (qint64 id = 1; id <= db.Employees(); ++id) {
        // One transaction object spans both reads of an employee and ends with the loop pass,
        // before PostPeriod starts.
        ado::Transaction reads(db.Cn());
        DatabaseHoursSource source(db.Cn());
        const HoursResult r = GetHoursWorked(source, id, end, false, OvertimeWeekly);
        if (!r.Ok)
            return false;
        if (post) {
            // The sessions are read from the start of the span the computation reports, not from
            // PeriodStart, so they cover the same stretch as its hours.
            auto sessions = ReadSessions(db.Cn(), id, r.SpanStart.date(), end);
            if (!sessions)
                return false;
            read.insert(read.end(), sessions->begin(), sessions->end());
        }
    }
    return !post || PostPeriod(db.Cn(), read, PeriodEnd, NewCloseMark());
}

// The floor: the same reads and writes as raw SQLite statements, prepared once.
void Floor(Database& db, bool post)
{
    sqlite3* raw = db.Raw();
    sqlite3_stmt* wage = Prepare(raw, "SELECT Wage FROM Employees WHERE EmployeeId = ?");
    sqlite3_stmt* earliest = Prepare(raw, "SELECT Min(TimeIn) FROM TimeClock WHERE EmployeeId = ? AND Posted = 0 AND TimeIn <= ?");
    sqlite3_stmt* rows = Prepare(raw, "SELECT TrxId, TimeIn, TimeOut, Hours, Posted, SessionType FROM TimeClock "
                                      "WHERE EmployeeId = ? AND TimeIn >= ? AND TimeIn <= ? ORDER BY TimeIn");
    sqlite3_stmt* begin = Prepare(raw, "BEGIN IMMEDIATE");
    sqlite3_stmt* commit = Prepare(raw, "COMMIT");
    // The row is matched on the values read earlier as well as on its id, so one changed in the
    // meantime would be left unmarked. IS also treats two NULLs as equal, which = does not.
    sqlite3_stmt* mark = Prepare(raw, "UPDATE TimeClock SET Posted = -1, PpEnds = ? WHERE TrxId = ? AND EmployeeId = ? "
                                      "AND Posted = 0 AND TimeOut IS NOT NULL AND TimeIn IS ? AND TimeOut IS ? AND Hours IS ?");
    const QByteArray end = PeriodEnd.toString(Qt::ISODate).toLatin1() + " 23:59:59";
    const QByteArray start = PeriodStart.toString(Qt::ISODate).toLatin1() + " 00:00:00";
    struct Read {
        qint64 TrxId;
        qint64 EmployeeId;
        QByteArray TimeIn;
        QByteArray TimeOut;
        double Hours;
    };
    std::vector<Read> read;
    for (qint64 id = 1; id <= db.Employees(); ++id) {
        sqlite3_bind_int64(wage, 1, id);
        sqlite3_step(wage);
        benchmark::DoNotOptimize(sqlite3_column_double(wage, 0));
        sqlite3_reset(wage);
        sqlite3_bind_int64(earliest, 1, id);
        sqlite3_bind_text(earliest, 2, end.constData(), -1, SQLITE_STATIC);
        sqlite3_step(earliest);
        // The value is fetched but not used: the generated data make it 2024-12-29 08:00:00, and
        // the row query starts from the fixed PeriodStart.
        benchmark::DoNotOptimize(sqlite3_column_text(earliest, 0));
        sqlite3_reset(earliest);
        sqlite3_bind_int64(rows, 1, id);
        sqlite3_bind_text(rows, 2, start.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(rows, 3, end.constData(), -1, SQLITE_STATIC);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            for (int c = 1; c < 6; ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(rows, c));
            // An open, finished session is kept for the update. QByteArray copies the text, which
            // is needed because SQLite's column pointers end with the next step.
            if (sqlite3_column_int(rows, 4) == 0 && sqlite3_column_type(rows, 2) != SQLITE_NULL)
                read.push_back({sqlite3_column_int64(rows, 0), id, reinterpret_cast<const char*>(sqlite3_column_text(rows, 1)),
                                reinterpret_cast<const char*>(sqlite3_column_text(rows, 2)), sqlite3_column_double(rows, 3)});
        }
        sqlite3_reset(rows);
    }
    if (post) {
        // One transaction holds the updates, 11,200 of them for 200 employees; outside it each
        // would be a commit of its own.
        sqlite3_step(begin);
        sqlite3_reset(begin);
        for (const Read& r : read) {
            sqlite3_bind_text(mark, 1, PpEnds, -1, SQLITE_STATIC);
            sqlite3_bind_int64(mark, 2, r.TrxId);
            sqlite3_bind_int64(mark, 3, r.EmployeeId);
            sqlite3_bind_text(mark, 4, r.TimeIn.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(mark, 5, r.TimeOut.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_double(mark, 6, r.Hours);
            if (sqlite3_step(mark) != SQLITE_DONE)
                Die("the floor's update failed", raw);
            sqlite3_reset(mark);
        }
        if (sqlite3_step(commit) != SQLITE_DONE)
            Die("the floor's commit failed", raw);
        sqlite3_reset(commit);
    }
    for (sqlite3_stmt* st : {wage, earliest, rows, begin, commit, mark})
        sqlite3_finalize(st);
}

using Clock = std::chrono::steady_clock;

double Micros(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::micro>(b - a).count();
}

// The argument is the number of employees.
void PayPeriod(benchmark::State& state, bool post)
{
    Database& db = Data(static_cast<int>(state.range(0)));
    PdfAnswers answers(db.File("report.pdf"), db.File("tlExport.csv"));
    // The backend is a local object, so the previous one must be put back before this function
    // returns; the loop leaves by break, not by return, and so reaches that line.
    dialogs::Backend* previous = dialogs::SetBackend(&answers);
    PrintContext ctx;
    PayPeriodRequest request{post ? QStringLiteral("Post") : QStringLiteral("Proof"), QStringLiteral("1/11/2025"), true, true,
                             CsvExportEntry, OvertimeWeekly};
    // Differs from request in the export alone, so the difference of the two times is the export's
    // cost. It still posts when post is true, hence the Reopen after it.
    PayPeriodRequest reportOnly = request;
    reportOnly.Export = false;
    PayPeriodRequest proof = request;
    proof.ProofOrPost = QStringLiteral("Proof");
    const PayPeriodHooks hooks;

    double routine = 0, noExport = 0, database = 0, floor = 0, proofRoutine = 0;
    qint64 n = 0;
    for (auto _ : state) {
        const auto r0 = Clock::now();
        const PayPeriodOutcome outcome = RptProcessTimeCards(ctx, db.Cn(), request, hooks);
        const auto r1 = Clock::now();
        state.PauseTiming();
        if (outcome.End != PayPeriodEnd::Finished || outcome.NotComputed > 0 || outcome.PostingFailed) {
            state.SkipWithError("the run failed");
            state.ResumeTiming();
            break;
        }
        db.Reopen();
        // Post beside a Proof of the same period: closing the period costs little on top of it.
        const auto p0 = Clock::now();
        if (post)
            RptProcessTimeCards(ctx, db.Cn(), proof, hooks);
        const auto p1 = Clock::now();
        const auto e0 = Clock::now();
        RptProcessTimeCards(ctx, db.Cn(), reportOnly, hooks);
        const auto e1 = Clock::now();
        db.Reopen();
        const auto d0 = Clock::now();
        const bool ok = DatabaseWork(db, post);
        const auto d1 = Clock::now();
        db.Reopen();
        const auto f0 = Clock::now();
        Floor(db, post);
        const auto f1 = Clock::now();
        db.Reopen();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the database work failed");
            break;
        }
        routine += Micros(r0, r1);
        noExport += Micros(e0, e1);
        database += Micros(d0, d1);
        floor += Micros(f0, f1);
        proofRoutine += Micros(p0, p1);
        ++n;
    }
    dialogs::SetBackend(previous);
    // No pass was completed, so the sums are zero and the divisions below would have no meaning.
    if (n == 0)
        return;
    state.SetComplexityN(state.range(0));
    state.counters["routine_us"] = routine / n;
    state.counters["db_us"] = database / n;
    state.counters["floor_us"] = floor / n;
    state.counters["ratio"] = database / floor;
    // The shares split the run by subtraction. With 1000 for the run, 900 without export and 300
    // for the database work, export is 0.1, report 0.6, and the remaining 0.3 is the database. The
    // parts are timed separately, so noise can push a small share below zero.
    state.counters["export_share"] = (routine - noExport) / routine;
    state.counters["report_share"] = (noExport - database) / routine;
    if (post)
        state.counters["post_vs_proof"] = routine / proofRoutine;
}

void BM_Proof(benchmark::State& state)
{
    PayPeriod(state, false);
}
BENCHMARK(BM_Proof)->ArgName("employees")->Arg(200)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_Post(benchmark::State& state)
{
    PayPeriod(state, true);
}
BENCHMARK(BM_Post)->ArgName("employees")->Arg(200)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}

int main(int argc, char** argv)
{
    // Must precede the QApplication, which picks its platform plugin while it is constructed. A
    // value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Exists before the first benchmark prints and lasts to the end of main. Qt takes its own
    // options out of argv first and Initialize then takes the benchmark's; what is left counts as
    // unrecognized and ends the program with 1.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
