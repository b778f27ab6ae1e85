/*
 * Times how long an employee list takes to parse and store, for new employees and for ones already
 * stored, and sets raw SQLite statements for the same rows beside it. MakeList builds the list in
 * memory; Import parses and stores it through the program's own functions, while FloorRun parses
 * it before the clock starts and hands the result to Floor. Insert runs need a database without
 * the list, so they take a fresh copy per iteration with the clock paused; update runs stay on one
 * copy that already holds it.
 */
#include "platform/ado/Connection.h"
#include "timeclock/employees/EmployeeImport.h"

#include <QFile>
#include <QTemporaryDir>

#include "BenchSql.h"

#include <benchmark/benchmark.h>

// The employee-list import against its floor: the same inserts or updates as raw prepared SQLite
// statements in one transaction, in the same run. The list carries the accounting package's whole
// employee heading, most of its columns empty, as a real export does.
namespace {

// MakeList writes its values by position, so the order here and the order of its fields belong
// together: PHONE1 is the eighteenth column and the 555 number the eighteenth field. A column
// added in one place must be matched in the other.
const char* const kEmpHeading =
    "!EMP\tNAME\tREFNUM\tTIMESTAMP\tINIT\tADDR1\tADDR2\tADDR3\tADDR4\tADDR5\tSALUTATION\tCOMPANYNAME\tFIRSTNAME\t"
    "MIDINIT\tLASTNAME\tCITY\tSTATE\tPHONE1\tPHONE2\tEMAIL\tNOTEPAD\tZIP\tSSNO\tHIRED\tRELEASED\tHIDDEN\tDELCOUNT\t"
    "CUSTFLD1\tCUSTFLD2\tCUSTFLD3\tCUSTFLD4\tCUSTFLD5\tCUSTFLD6\tCUSTFLD7\tCUSTFLD8\tCUSTFLD9\tCUSTFLD10\tCUSTFLD11\t"
    "CUSTFLD12\tCUSTFLD13\tCUSTFLD14\tCUSTFLD15\tUSID\tGENDER\tBIRTHDATE\tDEPT\tEMPTYPE\tPAYFREQ";

// Distinct i give distinct numbers: the first group counts the ten-thousands, the second the
// hundreds, and below ten thousand the last is the remainder, so 1234 gives 100-12-0034. Floor's
// update finds its row by this number, so a repeat would let one employee overwrite another.
QString Ssn(int i) { return QStringLiteral("%1-%2-%3").arg(100 + i / 10000).arg(i / 100 % 100, 2, 10, QLatin1Char('0')).arg(i % 100 + i / 10000, 4, 10, QLatin1Char('0')); }

QByteArray MakeList(int employees)
{
    QByteArray out = "!HDR\tPROD\tVER\tREL\tIIFVER\tDATE\tTIME\tACCNTNT\tACCNTNTSPLITTIME\r\n"
                     "HDR\tQuickBooks Pro\tVersion 15.0D\tRelease R9P\t1\t2026-12-01\t1700000000\tN\t0\r\n";
    out += kEmpHeading;
    out += "\r\n";
    for (int i = 0; i < employees; ++i) {
        const QString first = QStringLiteral("First%1").arg(i);
        const QString last = QStringLiteral("Last%1").arg(i);
        // The two-argument arg fills %1 and %2 wherever they occur; the single calls then take the
        // lowest marker left, so their order is that of %3, %4 and %5. Employee 7 becomes First7
        // Last7 with phone 555-0007 and number 100-00-0007.
        const QString line = QStringLiteral("EMP\t%1 %2\t%3\t933\t\t1 Main St\t\t\t\t\t\t\t%1\tQ\t%2\tTown\tST\t555-%4\t\t\t\t12345\t%5\t"
                                            "01/02/2020\t\tN\t0\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\r\n")
                                 .arg(first, last)
                                 .arg(i)
                                 .arg(i % 10000, 4, 10, QLatin1Char('0'))
                                 .arg(Ssn(i));
        out += line.toUtf8();
    }
    return out;
}

class Folder {
public:
    QString FreshDatabase()
    {
        // A new number per call is required, since QFile::copy refuses to overwrite a file and
        // CopyBaseDatabase ends the run when the copy fails.
        const QString path = dir_.filePath(QStringLiteral("tl-%1.mdb").arg(++count_));
        CopyBaseDatabase(path);
        return path;
    }

private:
    QTemporaryDir dir_;
    int count_ = 0;
};

Folder& Dir()
{
    static Folder folder;
    return folder;
}

void Import(ado::Connection& cn, const QByteArray& list)
{
    const ImportFile file = ParseEmployeeList(list, ReadEmployeeColumnLengths(cn));
    const ImportOutcome outcome = StoreImportedEmployees(cn, file.Employees);
    if (!outcome.Ok)
        Die("the import failed");
}

// The floor: the rows the import writes, as prepared statements in one transaction.
void Floor(sqlite3* db, const ImportFile& file, bool update)
{
    sqlite3_stmt* st = nullptr;
    // Both statements number their parameters alike, so one binding loop serves both; ?6 is the
    // key in the update and a stored value in the insert.
    const char* sql = update ? "UPDATE Employees SET QbName=?1, FirstName=?2, LastName=?3, MI=?4, Phone=?5 WHERE SocSecNum=?6"
                             : "INSERT INTO Employees (QbName, FirstName, LastName, MI, Phone, SocSecNum, Wage) VALUES (?1,?2,?3,?4,?5,?6,0)";
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        Die("cannot prepare the floor", db);
    for (const ImportedEmployee& e : file.Employees) {
        const QByteArray v[6] = {e.QbName.toUtf8(), e.FirstName.toUtf8(), e.LastName.toUtf8(), e.MI.toUtf8(), e.Phone.toUtf8(), e.SocSecNum.toUtf8()};
        for (int k = 0; k < 6; ++k)
            sqlite3_bind_text(st, k + 1, v[k].constData(), static_cast<int>(v[k].size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) != SQLITE_DONE)
            Die("a floor statement failed", db);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        Die("cannot commit the floor", db);
}

void BM_ImportNew(benchmark::State& state)
{
    const QByteArray list = MakeList(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        ado::Connection cn;
        if (!cn.Open(Dir().FreshDatabase()))
            Die("cannot open the database");
        state.ResumeTiming();
        Import(cn, list);
    }
    state.SetComplexityN(state.range(0));
}

void BM_ImportUpdates(benchmark::State& state)
{
    const QByteArray list = MakeList(static_cast<int>(state.range(0)));
    ado::Connection cn;
    if (!cn.Open(Dir().FreshDatabase()))
        Die("cannot open the database");
    // Stores the list before the clock starts, so the timed imports meet employees who are already
    // there.
    Import(cn, list);
    for (auto _ : state)
        Import(cn, list);
    state.SetComplexityN(state.range(0));
}

void FloorRun(benchmark::State& state, bool update)
{
    const ImportFile file = ParseEmployeeList(MakeList(static_cast<int>(state.range(0))));
    sqlite3* db = nullptr;
    QString path;
    const auto open = [&] {
        // db is null at the first call; later calls close the old handle before a new copy takes
        // its place.
        if (db)
            sqlite3_close(db);
        path = Dir().FreshDatabase();
        if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
            Die("cannot open the database", db);
    };
    open();
    if (update) {
        Floor(db, file, false);
        // Without an index on SocSecNum an update would scan the table: 2,000 updates over 2,000
        // rows come to 4 million row visits, and the floor would grow with the square of the list.
        sqlite3_exec(db, "CREATE INDEX IF NOT EXISTS BenchSsn ON Employees (SocSecNum)", nullptr, nullptr, nullptr);
    }
    for (auto _ : state) {
        if (!update) {
            state.PauseTiming();
            open();
            state.ResumeTiming();
        }
        Floor(db, file, update);
    }
    sqlite3_close(db);
    state.SetComplexityN(state.range(0));
}

// The reading of the file alone, the import's share that no database work stands beside.
void BM_ParseOnly(benchmark::State& state)
{
    const QByteArray list = MakeList(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseEmployeeList(list));
    state.SetComplexityN(state.range(0));
}

void BM_FloorInsert(benchmark::State& state) { FloorRun(state, false); }
void BM_FloorUpdate(benchmark::State& state) { FloorRun(state, true); }

} // namespace

// Range adds the powers of two between its ends, so the sizes are 500, 512, 1024 and 2000; the
// linear fit uses the N given to SetComplexityN.
BENCHMARK(BM_ImportNew)->RangeMultiplier(2)->Range(500, 2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_FloorInsert)->RangeMultiplier(2)->Range(500, 2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_ImportUpdates)->RangeMultiplier(2)->Range(500, 2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_ParseOnly)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorUpdate)->RangeMultiplier(2)->Range(500, 2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
