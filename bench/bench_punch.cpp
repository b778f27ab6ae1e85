/*
 * Builds two temporary databases, one with two years of sessions and one with a long employee
 * list, and times punching in and out, selecting an employee and reading two lists. Each benchmark
 * hands Paired the program's routine, the hand-written statements that match it and a step that
 * puts rows back where the two have written. Both sides use the same file through separate
 * handles, so a lock or a leftover row on one side is felt by the other. The databases last until
 * the process ends and are shared between benchmarks, so the punch benchmarks must delete what
 * they added and restore the disk setting.
 */
#include "platform/ado/Connection.h"
#include "platform/ado/DataControl.h"
#include "platform/ado/JetSql.h"
#include "timeclock/clock/EmployeeList.h"
#include "timeclock/clock/EmployeeSelection.h"
#include "timeclock/startup/Program.h"
#include "timeclock/clock/Punch.h"

#include <QFile>
#include <QTemporaryDir>

#include "BenchDay.h"
#include "BenchSql.h"
#include "BenchPaired.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

// The main road of the clock over generated data, each routine measured against the raw SQLite
// statements it needs (prepared once, bound and stepped: the floor), interleaved in the same run.
// "ratio" is the routine's time over the floor's.
namespace {

// Two years of days before Today; the punches happen on Today.
const QDate Today(2024, 12, 31);
// 2022-12-31, which makes 731 days of history, as the fill stops the day before Today.
const QDate FirstDay = Today.addYears(-2);
// Rows more than two weeks old have been posted.
const QDate LastPosted = Today.addDays(-15);

constexpr int Employees = 200;
// Employee 1: posted history (the usual case). Employee 2: two years never posted (the worst
// case of the hours computation and the card). Employee 3 punches; its history is posted.
constexpr qint64 PostedEmployee = 1;
constexpr qint64 OpenEmployee = 2;
// PunchState writes this id as a literal 3 in its insert, so the two must change together.
constexpr qint64 PunchEmployee = 3;
constexpr int ListEmployees = 2000;

class Database {
public:
    // The order matters: the file is copied and filled before either long-lived handle opens it,
    // and the raw handle gets its functions and collation before a benchmark prepares a statement
    // on it.
    Database(int employees, bool history)
    {
        path_ = dir_.filePath(QStringLiteral("tl.mdb"));
        CopyBaseDatabase(path_);
        Fill(employees, history);
        // The program's clock reads now_, so SetNow decides what time it is. Until SetNow is
        // called the time is null; the punch benchmarks pass their own time instead.
        program_.Now = [this] { return now_; };
        if (!program_.VmAdoCn->Open(path_))
            Die("cannot open the benchmark database");
        // The floor runs on its own handle with the connection's settings.
        raw_ = OpenRaw(path_);
        // The program's connection locks the same file. With a timeout this handle waits up to 60
        // seconds for the lock instead of failing at once with SQLITE_BUSY.
        sqlite3_busy_timeout(raw_, 60000);
        // The lists' order needs the connection's collation.
        if (!ado::RegisterJetFunctions(raw_))
            Die("cannot register the functions on the floor's handle", raw_);
        // With a rollback journal, a commit on this handle creates and deletes a journal file, and
        // that work is part of the floor's time.
        Exec(raw_, "PRAGMA journal_mode=DELETE");
    }
    ~Database() { sqlite3_close_v2(raw_); }

    Program& P() { return program_; }
    ado::Connection& Cn() { return *program_.VmAdoCn; }
    sqlite3* Raw() { return raw_; }
    void SetNow(const QDateTime& now) { now_ = now; }

private:
    void Fill(int employees, bool history)
    {
        sqlite3* db = nullptr;
        if (sqlite3_open(path_.toUtf8().constData(), &db) != SQLITE_OK)
            Die("cannot open the benchmark database", db);
        // One transaction around the whole fill; otherwise each insert would be a commit of its
        // own.
        Exec(db, "BEGIN");
        sqlite3_stmt* employee = Prepare(db, "INSERT INTO Employees (EmployeeId, LastName, FirstName, Wage, EmpPwd) VALUES (?, ?, ?, 15.25, ?)");
        sqlite3_stmt* punch = Prepare(db, "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted, PpEnds) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (qint64 id = 1; id <= employees; ++id) {
            BindBenchEmployee(employee, id, employees);
            // Every fifth employee has a password. A binding stays on the statement until it is
            // replaced, so the null must be bound explicitly: without it employee 6 would inherit
            // the "pw" of employee 5.
            if (id % 5 == 0)
                sqlite3_bind_text(employee, 4, "pw", -1, SQLITE_STATIC);
            else
                sqlite3_bind_null(employee, 4);
            Step(db, employee);
            if (!history)
                continue;
            // Today itself is left out, so the punching employee starts the measured day without a
            // row on it.
            for (QDate day = FirstDay; day < Today; day = day.addDays(1)) {
                // For employee 1 the day 2024-12-16 is posted and 2024-12-17 is not, which leaves
                // the last 14 days open. For employee 2 no day is posted.
                const bool posted = id != OpenEmployee && day <= LastPosted;
                for (const DayPiece& piece : kBenchDay) {
                    BindDayPiece(punch, id, day, piece);
                    // Posted holds -1 for true, as Jet stores it, and the queries here look for
                    // open rows with Posted = 0.
                    sqlite3_bind_int(punch, 6, posted ? -1 : 0);
                    if (posted)
                        sqlite3_bind_text(punch, 7, "2024-12-14 23:59:59", -1, SQLITE_STATIC);
                    else
                        sqlite3_bind_null(punch, 7);
                    Step(db, punch);
                }
            }
        }
        // A tenth of the list is at work, so the punched-in list has rows to show.
        if (!history) {
            // Ids 1, 11, 21 up to 1991 for the list of 2,000, so 200 open rows. They are the only
            // sessions the fill writes to that database.
            for (qint64 id = 1; id <= employees; id += 10) {
                sqlite3_bind_int64(punch, 1, id);
                sqlite3_bind_text(punch, 2, "HoursWorked", -1, SQLITE_STATIC);
                sqlite3_bind_text(punch, 3, "2024-12-31 08:00:00", -1, SQLITE_STATIC);
                // A null TimeOut is what marks a session as still open; both FindOpen and the
                // punched-in query test for it.
                sqlite3_bind_null(punch, 4);
                sqlite3_bind_null(punch, 5);
                sqlite3_bind_int(punch, 6, 0);
                sqlite3_bind_null(punch, 7);
                Step(db, punch);
            }
        }
        CommitFill(db, {employee, punch});
    }

    // Declared first so that it is destroyed last: the directory is removed only after the program
    // and its connection are gone and the destructor has closed the raw handle.
    QTemporaryDir dir_;
    QString path_;
    Program program_;
    sqlite3* raw_ = nullptr;
    QDateTime now_;
};

// Built on the first call, which the benchmarks make before they enter Paired, so the long fill is
// not part of a measurement. Later calls return the same database with whatever the earlier
// benchmark left in it.
Database& History()
{
    static Database db(Employees, true);
    return db;
}

// Has no day-by-day history, so the list benchmarks run against a TimeClock table that holds just
// the open rows.
Database& List()
{
    static Database db(ListEmployees, false);
    return db;
}

// The statements of one punch on the raw handle, prepared once.
class RawPunch {
public:
    // BEGIN IMMEDIATE takes the write lock before the open row is looked up, so no other handle
    // can change it between the read and the write. The lookup takes the earliest open row, with a
    // blank or null TimeIn ranked as the bound time and ties going to the lower TrxId. With
    // midnight of 2024-12-31 bound, a blank row sorts after one from 2024-12-30 22:00:00 and
    // before one from 08:00:00.
    explicit RawPunch(sqlite3* db)
        : db_(db)
        , begin_(Prepare(db, "BEGIN IMMEDIATE"))
        , commit_(Prepare(db, "COMMIT"))
        , open_(Prepare(db, "Select TrxId, TimeIn From TimeClock Where EmployeeId = ? And TimeOut Is Null "
                            "Order By Coalesce(NullIf(Trim(TimeIn), ''), ?), TrxId Limit 1"))
        , in_(Prepare(db, "Insert Into TimeClock (EmployeeId, SessionType, TimeIn, Posted) Values (?, 'HoursWorked', ?, 0)"))
        , close_(Prepare(db, "Update TimeClock Set TimeOut = ?, Hours = ? Where TrxId = ?"))
        , second_(Prepare(db, "Insert Into TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
                              "Values (?, 'HoursWorked', ?, ?, ?, 0)"))
    {
    }
    ~RawPunch()
    {
        for (sqlite3_stmt* st : {begin_, commit_, open_, in_, close_, second_})
            sqlite3_finalize(st);
    }

    // The time is bound without a copy, so the caller's string must stay alive as long as the
    // binding; the benchmarks pass literals.
    void In(qint64 id, const char* at)
    {
        Step(db_, begin_);
        // The result is dropped because Reset has left no open row. The lookup still runs so that
        // its cost counts in the floor.
        FindOpen(id);
        sqlite3_bind_int64(in_, 1, id);
        sqlite3_bind_text(in_, 2, at, -1, SQLITE_STATIC);
        Step(db_, in_);
        Step(db_, commit_);
    }

    // Closes the open row at end and, when secondStart is given, adds a second, already closed row
    // from secondStart to at. The hours come from the caller, so the floor contains no time
    // arithmetic. Both writes share one transaction and therefore one commit.
    void Out(qint64 id, const char* end, double hours, const char* secondStart = nullptr, const char* at = nullptr,
             double secondHours = 0)
    {
        Step(db_, begin_);
        const qint64 trx = FindOpen(id);
        sqlite3_bind_text(close_, 1, end, -1, SQLITE_STATIC);
        sqlite3_bind_double(close_, 2, hours);
        sqlite3_bind_int64(close_, 3, trx);
        Step(db_, close_);
        if (secondStart) {
            sqlite3_bind_int64(second_, 1, id);
            sqlite3_bind_text(second_, 2, secondStart, -1, SQLITE_STATIC);
            sqlite3_bind_text(second_, 3, at, -1, SQLITE_STATIC);
            sqlite3_bind_double(second_, 4, secondHours);
            Step(db_, second_);
        }
        Step(db_, commit_);
    }

private:
    // Returns the TrxId of the open row, or 0 if there is none. TimeIn is fetched as well, though
    // unused, so that the floor pays for reading it.
    qint64 FindOpen(qint64 id)
    {
        sqlite3_bind_int64(open_, 1, id);
        sqlite3_bind_text(open_, 2, "2024-12-31 00:00:00", -1, SQLITE_STATIC);
        qint64 trx = 0;
        if (sqlite3_step(open_) == SQLITE_ROW) {
            trx = sqlite3_column_int64(open_, 0);
            benchmark::DoNotOptimize(sqlite3_column_text(open_, 1));
        }
        // After its one row the statement is still an active reader. Without the reset it would
        // keep a shared lock past the commit and hold up the next write from the program's handle.
        sqlite3_reset(open_);
        return trx;
    }

    sqlite3* db_;
    sqlite3_stmt* begin_;
    sqlite3_stmt* commit_;
    sqlite3_stmt* open_;
    sqlite3_stmt* in_;
    sqlite3_stmt* close_;
    sqlite3_stmt* second_;
};

// Arg "durable" 1 commits as the program does, waiting for the disk; 0 sets synchronous=OFF on
// both handles for the run, so the ratio shows the cost of the program's own work.
class Durability {
public:
    Durability(Database& db, bool durable) : db_(db)
    {
        Set(durable ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF");
    }
    // The database outlives the benchmark, so a run with synchronous=OFF must not pass that
    // setting on to the next one.
    ~Durability() { Set("PRAGMA synchronous=FULL"); }

private:
    // The setting belongs to a connection, not to the file, so both handles need it. SQLite
    // refuses to change it inside a transaction, so neither handle may have one open here.
    void Set(const char* pragma)
    {
        db_.Cn().Execute(QString::fromLatin1(pragma));
        Exec(db_.Raw(), pragma);
    }
    Database& db_;
};

// Puts the punching employee back to "no row since yesterday" plus, when asked, one open row.
class PunchState {
public:
    // Remembers the highest TrxId before any punch. Rows above it count as the benchmark's own, so
    // this must run before the first Reset and while no punch rows are left over.
    explicit PunchState(Database& db) : db_(db)
    {
        sqlite3_stmt* max = Prepare(db_.Raw(), "SELECT max(TrxId) FROM TimeClock");
        sqlite3_step(max);
        baseline_ = sqlite3_column_int64(max, 0);
        sqlite3_finalize(max);
        clear_ = Prepare(db_.Raw(), "DELETE FROM TimeClock WHERE TrxId > ?");
        open_ = Prepare(db_.Raw(), "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Posted) VALUES (3, 'HoursWorked', ?, 0)");
    }
    // Leaves the table as it was found, so the next PunchState takes the same baseline. The
    // statements are finalized last because Reset still needs clear_.
    ~PunchState()
    {
        Reset(nullptr);
        sqlite3_finalize(clear_);
        sqlite3_finalize(open_);
    }

    // Deletes the rows above the baseline and, unless openSince is null, inserts one open row from
    // that time. The row a punch-out closes is thus one inserted here, and the filled history
    // stays unchanged.
    void Reset(const char* openSince)
    {
        sqlite3_bind_int64(clear_, 1, baseline_);
        Step(db_.Raw(), clear_);
        if (openSince) {
            sqlite3_bind_text(open_, 1, openSince, -1, SQLITE_STATIC);
            Step(db_.Raw(), open_);
        }
    }

private:
    Database& db_;
    qint64 baseline_ = 0;
    sqlite3_stmt* clear_ = nullptr;
    sqlite3_stmt* open_ = nullptr;
};

void BM_PunchIn(benchmark::State& state)
{
    Database& db = History();
    // Declared before data so that it is destroyed after it: the final delete in ~PunchState still
    // runs under this run's disk setting.
    Durability durability(db, state.range(0) != 0);
    PunchState data(db);
    RawPunch raw(db.Raw());
    const QDateTime at(Today, QTime(8, 0));
    data.Reset(nullptr);
    // The routine's callable reports false if the punch was anything but an In. The row must be
    // removed between punches, since the employee would otherwise already be at work and the next
    // call would be a punch out.
    Paired(
        state, [&] { return PunchOnce(db.Cn(), PunchEmployee, at).Kind == PunchKind::In; },
        [&] { raw.In(PunchEmployee, "2024-12-31 08:00:00"); }, [&] { data.Reset(nullptr); });
}
BENCHMARK(BM_PunchIn)->ArgName("durable")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_PunchOut(benchmark::State& state)
{
    Database& db = History();
    Durability durability(db, state.range(0) != 0);
    PunchState data(db);
    RawPunch raw(db.Raw());
    const QDateTime at(Today, QTime(16, 30));
    const char* since = "2024-12-31 08:00:00";
    // The first punch already needs an open row to close, so the state is set once before Paired
    // starts.
    data.Reset(since);
    // From 08:00 to 16:30 is 8.5 hours, handed to the floor as a ready number. The open row must
    // be put back after a punch, or the next one would find nothing to close.
    Paired(
        state, [&] { return PunchOnce(db.Cn(), PunchEmployee, at).Kind == PunchKind::Out; },
        [&] { raw.Out(PunchEmployee, "2024-12-31 16:30:00", 8.5); }, [&] { data.Reset(since); });
}
BENCHMARK(BM_PunchOut)->ArgName("durable")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_PunchOutAcrossMidnight(benchmark::State& state)
{
    Database& db = History();
    Durability durability(db, state.range(0) != 0);
    PunchState data(db);
    RawPunch raw(db.Raw());
    const QDateTime at(Today, QTime(2, 0));
    const char* since = "2024-12-30 22:00:00";
    data.Reset(since);
    // A session from 22:00 to 02:00 is stored as two rows, one ending at 23:59:59 and one starting
    // at 00:00:01. Each is a second short of two hours but carries 2.0, so the two add up to the
    // full 4 hours.
    Paired(
        state, [&] { return PunchOnce(db.Cn(), PunchEmployee, at).Kind == PunchKind::OutSplit; },
        [&] { raw.Out(PunchEmployee, "2024-12-30 23:59:59", 2.0, "2024-12-31 00:00:01", "2024-12-31 02:00:00", 2.0); },
        [&] { data.Reset(since); });
}
BENCHMARK(BM_PunchOutAcrossMidnight)->ArgName("durable")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The statements of a selection on the raw handle: the three reads of the hours computation and
// the card, every row stepped and its cells touched.
class RawSelection {
public:
    // The third statement turns the session type into a number inside SQL: worked time and breaks
    // give 0, SickHours gives 2, and an unknown or null type gives 4. Its Posted = 0 column is 1
    // for an open row.
    explicit RawSelection(sqlite3* db)
        : db_(db)
        , wage_(Prepare(db, "SELECT Wage FROM Employees WHERE EmployeeId = ?"))
        , earliest_(Prepare(db, "SELECT Min(TimeIn) FROM TimeClock WHERE EmployeeId = ? AND Posted = 0 AND TimeIn <= ?"))
        , rows_(Prepare(db, "SELECT TimeIn, Hours, Posted = 0,"
                            " CASE WHEN SessionType IN ('HoursWorked', 'Lunch/Break') THEN 0"
                            " WHEN SessionType = 'VacationHrs' THEN 1 WHEN SessionType = 'SickHours' THEN 2"
                            " WHEN SessionType = 'HolidayHours' THEN 3 ELSE 4 END"
                            " FROM TimeClock WHERE EmployeeId = ? AND TimeIn >= ? AND TimeIn <= ? ORDER BY TimeIn"))
        , card_(Prepare(db, "Select * From TimeClock Where EmployeeId = ? and Posted = 0 AND TimeIn <= ? Order By TimeIn, TrxId"))
    {
    }
    ~RawSelection()
    {
        for (sqlite3_stmt* st : {wage_, earliest_, rows_, card_})
            sqlite3_finalize(st);
    }

    // Uses the earliest open session to decide how far back to read. If that is on 2024-12-17, the
    // rows from 2024-12-17 00:00:00 to the end of 2024-12-31 are read; an employee who was never
    // posted has the whole two years read. Times are compared as text, which works because year,
    // month and day come first at fixed width.
    void Run(qint64 id)
    {
        sqlite3_bind_int64(wage_, 1, id);
        Touch(wage_);
        sqlite3_bind_int64(earliest_, 1, id);
        sqlite3_bind_text(earliest_, 2, "2024-12-31 12:00:00", -1, SQLITE_STATIC);
        std::string earliest;
        // Min over no rows still returns one row, holding null, so the text is checked as well as
        // the step. It is copied into the string because SQLite's pointer is no longer valid after
        // the reset.
        if (sqlite3_step(earliest_) == SQLITE_ROW && sqlite3_column_text(earliest_, 0))
            earliest = reinterpret_cast<const char*>(sqlite3_column_text(earliest_, 0));
        sqlite3_reset(earliest_);
        // From the Sunday on or before the earliest open day (the start of its week is close enough
        // for the floor: the rows read are the same).
        const std::string from = earliest.empty() ? std::string("2024-12-22 00:00:00") : earliest.substr(0, 10) + " 00:00:00";
        sqlite3_bind_int64(rows_, 1, id);
        // The string dies with this call while the binding stays on the statement, so SQLite is
        // told to take a copy. The literals need none.
        sqlite3_bind_text(rows_, 2, from.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(rows_, 3, "2024-12-31 23:59:59", -1, SQLITE_STATIC);
        Touch(rows_);
        sqlite3_bind_int64(card_, 1, id);
        sqlite3_bind_text(card_, 2, "2024-12-31 23:59:59", -1, SQLITE_STATIC);
        Touch(card_);
    }

private:
    // Asking for the byte count makes SQLite convert numbers to text too, so each cell costs real
    // work, and the sum keeps the compiler from dropping the loop.
    void Touch(sqlite3_stmt* st)
    {
        qint64 bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                benchmark::DoNotOptimize(sqlite3_column_value(st, i));
                bytes += sqlite3_column_bytes(st, i);
            }
        }
        sqlite3_reset(st);
        benchmark::DoNotOptimize(bytes);
    }

    sqlite3* db_;
    sqlite3_stmt* wage_;
    sqlite3_stmt* earliest_;
    sqlite3_stmt* rows_;
    sqlite3_stmt* card_;
};

// EmployeeSelected's data work: the hours computation and the card, for an employee with two
// years of history, posted (arg 1) or never posted (arg 2).
void BM_EmployeeSelected(benchmark::State& state)
{
    Database& db = History();
    const qint64 id = state.range(0);
    // Must agree with the times written into RawSelection::Run, noon for the earliest open session
    // and the end of the same day for the rows; otherwise the two sides would read different
    // ranges.
    db.SetNow(QDateTime(Today, QTime(12, 0)));
    // Stays set on the shared Program, so each run sets it before measuring. The floor's
    // statements are the same for both methods, so a difference in ratio comes from the routine.
    db.P().OvertimeMethod = static_cast<int>(state.range(1));
    ado::DataControl Adodc1;
    RawSelection raw(db.Raw());
    int cardRows = 0;
    Paired(
        state,
        [&] {
            const SelectionData s = LoadSelection(db.P(), Adodc1, id, HoursResult());
            cardRows = Adodc1.RecordCount();
            return s.Ok;
        },
        [&] { raw.Run(id); }, [] {});
    state.counters["card_rows"] = cardRows;
}
BENCHMARK(BM_EmployeeSelected)
    ->ArgNames({"employee", "method"})
    ->Args({PostedEmployee, 0})
    ->Args({PostedEmployee, 1})
    ->Args({OpenEmployee, 0})
    ->Args({OpenEmployee, 1})
    ->Unit(benchmark::kMicrosecond);

// Unlike RawSelection::Touch it fetches each cell as text and stops the program on a failed
// statement.
void TouchAll(sqlite3* db, sqlite3_stmt* st)
{
    qint64 bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, i));
            bytes += sqlite3_column_bytes(st, i);
        }
    }
    // The loop ends on an error just as it does after the last row. The reset returns the error of
    // the last step, so this one check tells the two apart.
    if (sqlite3_reset(st) != SQLITE_OK)
        Die("a list statement failed", db);
    benchmark::DoNotOptimize(bytes);
}

// The employee list of 2,000 employees.
void BM_EmployeeList(benchmark::State& state)
{
    Database& db = List();
    // SQLite ranks text above numbers, so a wage stored as text would pass Wage >= 0; the typeof
    // test keeps it out, and a null wage fails the comparison. EmployeeId comes last so that
    // people with the same name have a fixed order.
    sqlite3_stmt* st = Prepare(db.Raw(), "Select EmployeeId, LastName, FirstName, MI, EmpPwd From Employees Where Wage >= 0 "
                                         "And typeof(Wage) In ('integer', 'real') "
                                         "Order By LastName Collate LOCALE, FirstName Collate LOCALE, EmployeeId");
    size_t rows = 0;
    Paired(
        state,
        [&] {
            const auto list = EmployeeListRows(db.Cn());
            rows = list ? list->size() : 0;
            return list.has_value();
        },
        [&] { TouchAll(db.Raw(), st); }, [] {});
    sqlite3_finalize(st);
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_EmployeeList)->Unit(benchmark::kMicrosecond);

// The punched-in list of the same 2,000 employees, 200 of them at work.
void BM_PunchedInList(benchmark::State& state)
{
    Database& db = List();
    // Returns all the listed employees with a flag rather than just those at work: employee 1 gets
    // 1 and employee 2 gets 0. The floor therefore steps through 2,000 rows and makes one lookup
    // in TimeClock for each.
    sqlite3_stmt* st = Prepare(db.Raw(), "Select EmployeeId, LastName, FirstName, MI, EmpPwd, "
                                         "Exists (Select 1 From TimeClock Where TimeOut Is Null "
                                         "And TimeClock.EmployeeId = Employees.EmployeeId) From Employees Where Wage >= 0 "
                                         "And typeof(Wage) In ('integer', 'real') "
                                         "Order By LastName Collate LOCALE, FirstName Collate LOCALE, EmployeeId");
    size_t rows = 0;
    Paired(
        state,
        [&] {
            const auto list = PunchedInListRows(db.Cn());
            // The counter shows the size of the last list read, or 0 if that read failed.
            rows = list ? list->size() : 0;
            return list.has_value();
        },
        [&] { TouchAll(db.Raw(), st); }, [] {});
    sqlite3_finalize(st);
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_PunchedInList)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
