#include "platform/ado/Connection.h"
#include "platform/ado/DataControl.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/widgets/DataGrid.h"
#include "timeclock/clock/EmployeeList.h"
#include "timeclock/clock/EmployeeSelection.h"
#include "timeclock/employees/EmployeeAdmin.h"
#include "timeclock/reports/PrintRoutines.h"
#include "timeclock/reports/frmScrnPrint.h"
#include "timeclock/startup/DbHelpers.h"
#include "timeclock/startup/Program.h"
#include "timeclock/startup/Startup.h"
#include "timeclock/window/frmTimeClock.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>

#include "BenchAnswers.h"
#include "BenchDay.h"
#include "BenchPaired.h"
#include "BenchSql.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <utility>

// The main window's own roads over a business's size, offscreen: each beside the data work it
// shows, in the same iteration. "ratio" is the window's time over the data work's; the window's
// time includes the event loop's pass after it (the column fit and the painting it causes).
namespace {

const QDate Today(2024, 12, 31);
const QDate FirstDay = Today.addYears(-2);
// The pay period a Proof lists: two weeks, Sunday to Saturday.
const QDate PeriodEnd(2024, 12, 28);
// Employee 1 has two years of rows never posted: the longest card the clock shows.
constexpr qint64 OpenEmployee = 1;

// A running clock on a database of `employees`, its window shown offscreen.
class RunningClock {
public:
    // With `payroll`, every employee has the last two weeks of punches, the pay period a Proof lists;
    // else only the open employee has punches, two years of them.
    explicit RunningClock(int employees, bool payroll = false)
    {
        if (!dir_.isValid())
            Die("cannot make a temporary folder");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.filePath(QStringLiteral("user-settings")));
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, dir_.filePath(QStringLiteral("machine-settings")));
        const QString db = dir_.filePath(QStringLiteral("tl.mdb"));
        CopyBaseDatabase(db);
        Fill(db, employees, payroll);
        p_.AppFolder = QDir(dir_.path()).absolutePath() + QLatin1Char('/');
        p_.InstanceLockPath = dir_.filePath(QStringLiteral("instance.lock"));
        p_.HostName = [] { return QStringLiteral("frontdesk"); };
        p_.Now = [] { return QDateTime(Today, QTime(12, 0)); };
        InstallTimeClockWindow(p_);
        if (Main(p_) != StartResult::Running)
            Die("the clock did not start");
        window_ = static_cast<frmTimeClock*>(p_.MainWindow.get());
        window_->EndProgram = [] {};
        window_->show();
        QCoreApplication::processEvents();
    }

    Program& P() { return p_; }
    frmTimeClock& W() { return *window_; }

private:
    static void Fill(const QString& path, int employees, bool payroll)
    {
        sqlite3* db = nullptr;
        if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
            Die("cannot open the benchmark database", db);
        Exec(db, "BEGIN");
        sqlite3_stmt* employee = Prepare(db, "INSERT INTO Employees (EmployeeId, LastName, FirstName, Wage) VALUES (?, ?, ?, 15.25)");
        for (qint64 id = 1; id <= employees; ++id) {
            BindBenchEmployee(employee, id, employees);
            Step(db, employee);
        }
        sqlite3_stmt* punch = Prepare(db, "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
                                          "VALUES (?, ?, ?, ?, ?, 0)");
        for (QDate day = FirstDay; day < Today; day = day.addDays(1)) {
            for (const DayPiece& piece : kBenchDay) {
                BindDayPiece(punch, OpenEmployee, day, piece);
                Step(db, punch);
            }
        }
        for (qint64 id = OpenEmployee + 1; payroll && id <= employees; ++id) {
            for (QDate day = PeriodEnd.addDays(-13); day <= PeriodEnd; day = day.addDays(1)) {
                for (const DayPiece& piece : kBenchDay) {
                    BindDayPiece(punch, id, day, piece);
                    Step(db, punch);
                }
            }
        }
        if (payroll)
            Exec(db, "UPDATE Passwords SET PasWrd = ''");
        CommitFill(db, {employee, punch});
    }

    QTemporaryDir dir_;
    Program p_;
    frmTimeClock* window_ = nullptr;
};

// The clocks made so far, by their number of employees; they go before the application does.
std::map<std::pair<int, bool>, std::unique_ptr<RunningClock>> Clocks;

RunningClock& Clock(int employees, bool payroll = false)
{
    auto& clock = Clocks[{employees, payroll}];
    if (!clock)
        clock = std::make_unique<RunningClock>(employees, payroll);
    return *clock;
}

void Settle()
{
    QCoreApplication::processEvents();
}

// The list refilled in the open window, as every way back to the clock view does (after a report,
// a panel, "All Employees"), beside the list's build alone.
void BM_ListRefill(benchmark::State& state)
{
    RunningClock& clock = Clock(static_cast<int>(state.range(0)));
    frmTimeClock& w = clock.W();
    Paired(
        state,
        [&] {
            w.SetupEmployeeGrid();
            Settle();
            // The employees and the row that switches to the punched-in list.
            return w.ListRs.RowCount() > state.range(0);
        },
        [&] { benchmark::DoNotOptimize(EmployeeListRows(*clock.P().VmAdoCn)); }, [] {});
    state.counters["rows"] = w.ListRs.RowCount();
    state.counters["routine_us_per_row"] = state.counters["routine_us"] / static_cast<double>(state.range(0));
}
BENCHMARK(BM_ListRefill)->ArgName("employees")->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// A press on the name of the employee with two years of rows never posted: the card and the
// status line, beside LoadSelection into a data control of its own.
void BM_SelectEmployee(benchmark::State& state)
{
    RunningClock& clock = Clock(200);
    frmTimeClock& w = clock.W();
    int row = -1;
    for (int r = 0; r < w.ListRs.RowCount(); ++r) {
        if (EmployeeIdOf(w.ListRs.Value(r, ListColEmployeeId)) == OpenEmployee)
            row = r;
    }
    ado::DataControl data;
    Paired(
        state,
        [&] {
            w.grdEmployees_ButtonClick(row, ListColName);
            Settle();
            return w.SelectedEmployeeId() == OpenEmployee;
        },
        [&] { benchmark::DoNotOptimize(LoadSelection(clock.P(), data, OpenEmployee, HoursResult()).Ok); },
        [&] {
            w.DisableTimeCard();
            Settle();
        });
    state.counters["card_rows"] = w.Adodc1.RecordCount();
}
BENCHMARK(BM_SelectEmployee)->Unit(benchmark::kMillisecond);

// The employee table of the administration view filled and fitted over every employee, beside
// the same rows read into a data control of its own.
void BM_EmployeeTable(benchmark::State& state)
{
    RunningClock& clock = Clock(static_cast<int>(state.range(0)));
    frmTimeClock& w = clock.W();
    ado::DataControl data;
    Paired(
        state,
        [&] {
            w.SetupEmployeeAdminGrid();
            Settle();
            return w.Adodc1.RecordCount() > state.range(0);
        },
        [&] {
            data.SetRecordSource(EmployeeAdminSource);
            InitDcClientSide(data, *clock.P().VmAdoCn);
            benchmark::DoNotOptimize(data.Refresh());
        },
        [] {});
    state.counters["routine_us_per_row"] = state.counters["routine_us"] / static_cast<double>(state.range(0));
    w.SetTcModeToTimeClock();
    Settle();
}
BENCHMARK(BM_EmployeeTable)->ArgName("employees")->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// The pay-period panel's Proof with its detail and "Print To Screen" ticked, from the press to the
// end of the run, beside its floor: the same Proof to the same PDF printer without the tick. Run
// with QT_QPA_PLATFORM=xcb on a display to count what the window system does for the page too.
void BM_ProofOnScreen(benchmark::State& state)
{
    RunningClock& clock = Clock(static_cast<int>(state.range(0)), true);
    frmTimeClock& w = clock.W();
    w.mnuAdminProcessPayPeriod->trigger();
    w.txtPpEnding->setText(PeriodEnd.toString(QStringLiteral("M/d/yyyy")));
    w.cbxIncludeDetail->setChecked(true);
    w.cbxExport->setChecked(false);
    const auto proof = [&](bool onScreen) {
        w.mnuPrintToScreen->setChecked(onScreen);
        w.cmdRpts_Click(0);
        Settle();
        return w.Printing->Printer.Page() > 1 && (!onScreen || w.Printing->ScrnPrint().isVisible());
    };
    Paired(state, [&] { return proof(true); }, [&] { proof(false); }, [] {});
    state.counters["pages"] = w.Printing->Printer.Page();
    w.mnuPrintToScreen->setChecked(false);
    w.cmdRpts_Click(1);
    Settle();
}
BENCHMARK(BM_ProofOnScreen)->ArgName("employees")->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Every box the window might raise is answered as its close box would answer it.
    PdfAnswers answers(QDir::temp().filePath(QStringLiteral("bench_window.pdf")));
    dialogs::SetBackend(&answers);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Clocks.clear();
    dialogs::SetBackend(nullptr);
    return 0;
}
