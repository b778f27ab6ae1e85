#include "timeclock/startup/Startup.h"

#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/registry/Registry.h"
#include "platform/trap/AdoFailure.h"
#include "shared/Currency.h"
#include "shared/FileIdentity.h"
#include "shared/Paths.h"
#include "shared/modRegistryFunctions.h"
#include "timeclock/startup/CloseRecordTable.h"
#include "timeclock/startup/DatabaseChecks.h"
#include "timeclock/startup/DbHelpers.h"
#include "timeclock/startup/Declares.h"
#include "timeclock/startup/Program.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kNotFound = QStringLiteral("Zip");

QString AnswerName(int answer)
{
    switch (answer) {
    case dialogs::Ok: return QStringLiteral("OK");
    case dialogs::Yes: return QStringLiteral("Yes");
    case dialogs::No: return QStringLiteral("No");
    default: return QString::number(answer);
    }
}

// A box that ends or changes the start-up. It goes to the log as well, so the log of a run that
// stopped says why.
int StartupBox(const QString& text, int style, const QString& title)
{
    const int answer = dialogs::MsgBox(text, style, title);
    QString lines = text;
    lines.replace(kCrLf, QStringLiteral("\n    "));
    trap::Log(QStringLiteral("Message \"%1\": %2\n    -> %3").arg(title, lines, AnswerName(answer)));
    return answer;
}

// The error box of a failed step of Main itself; start-up goes on after it.
void MainErrorBox(int number, const QString& description)
{
    StartupBox(QStringLiteral("Error: %1, %2").arg(number).arg(description), dialogs::Information,
               QStringLiteral("ModuleMain.Main Error:"));
}

bool AnotherInstanceRuns(Program& p)
{
    if (p.InstanceLock)
        return false; // a re-run inside the running program
    QString path = p.InstanceLockPath;
    if (path.isEmpty()) {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (folder.isEmpty())
            folder = QDir::tempPath();
        path = QDir(folder).filePath(QStringLiteral("Tempolark.lock"));
    }
    auto lock = std::make_unique<QLockFile>(path);
    // A lock left by a crashed instance is taken over: QLockFile checks that its process is gone.
    if (!lock->tryLock(0))
        return true;
    p.InstanceLock = std::move(lock);
    return false;
}

void FindDbFilePath(Program& p)
{
    const QString product = Program::Product();
    QString path = GetFromLocalFolder(p.AppFolder, QStringLiteral("DbPath"), kNotFound);
    if (path != kNotFound) {
        p.DbFilePath = ResolveDbFilePath(p.AppFolder, path);
        return;
    }
    path = GetLocalMachineSetting(product, QStringLiteral("Folders"), QStringLiteral("DbPath"), kNotFound);
    if (path == kNotFound)
        path = registry::GetSetting(product, QStringLiteral("Folders"), QStringLiteral("DbPath"), kNotFound);
    if (path == kNotFound)
        path = p.AppFolder + QStringLiteral("tl.mdb");
    p.DbFilePath = ResolveDbFilePath(p.AppFolder, path);
    SaveToLocalFolder(p.AppFolder, QStringLiteral("DbPath"), path);
}

void FindInstallFolder(Program& p)
{
    const QString folder = GetFromLocalFolder(p.AppFolder, QStringLiteral("InstFldr"), kNotFound);
    if (folder != kNotFound) {
        p.InstallFolderPath = folder;
        return;
    }
    // Beside the database file, whatever the file is called. Nobody chose it, so it is not stored:
    // stored, it would pass for a choice, and the utility panel (here, or in another program
    // folder of this user) would ask about a folder nobody ever named.
    const QString dbFolder = QFileInfo(p.DbFilePath).absolutePath();
    p.InstallFolderPath = WithClosingSeparator(dbFolder) + QStringLiteral("InstallFolder/");
}

QString OpenLoopTitle(const Program& p)
{
    return QStringLiteral("Unable to open: ") + p.DbFilePath;
}

const QString& HeadText()
{
    static const QString t = QStringLiteral("Unable to open the database.") + kCrLf + kCrLf;
    return t;
}

const QString& NetText()
{
    static const QString t =
        QStringLiteral("The database seems to be located on another computer. You should quit now and") + kCrLf
        + QStringLiteral("make sure that computer is turned on and that the database is located in a shared") + kCrLf
        + QStringLiteral("folder.  Then try starting Tempolark again.") + kCrLf + kCrLf;
    return t;
}

const QString& LocalText()
{
    static const QString t = QStringLiteral("Perhaps you can restore it from a recent backup or repair it by ") + kCrLf
        + QStringLiteral("using the 'Compact' Option of the Utility Window.") + kCrLf;
    return t;
}

const QString& ChoiceText()
{
    static const QString t = QStringLiteral("Choose 'Yes' to Quit now, or ...") + kCrLf + kCrLf
        + QStringLiteral("Choose 'No' start Tempolark using the local database. You can then reselect the") + kCrLf
        + QStringLiteral("network database by clicking on the 'Select Network Database' option of the file menu.");
    return t;
}

const QString& M1Text()
{
    static const QString t = QStringLiteral("Unable to open the Tempolark database.  Perhaps it has been ") + kCrLf
        + QStringLiteral("corrupted. You could try restoring it from a recent backup or perhaps ") + kCrLf
        + QStringLiteral("it can be repaired. To Attempt repair, use the Compact Database") + kCrLf
        + QStringLiteral("Option of the Utility Panel");
    return t;
}

QString ReadOnlyFileText(const QString& path)
{
    return QStringLiteral("Tempolark can read the database but may not write to it: the file") + kCrLf + path + kCrLf
        + QStringLiteral("is read-only for you. Ask whoever looks after this computer to let you write to that file.") + kCrLf
        + kCrLf;
}

QString ReadOnlyFolderText(const QString& folder)
{
    return QStringLiteral("Tempolark can read the database but may not write beside it: the folder") + kCrLf + folder + kCrLf
        + QStringLiteral("is read-only for you, and every change makes a file there for a moment. Ask whoever looks") + kCrLf
        + QStringLiteral("after this computer to let you write to that folder.") + kCrLf + kCrLf;
}

QString MaintenanceText()
{
    return QStringLiteral("Another program holds the database for maintenance (a compaction, backup or restore of the") + kCrLf
        + QStringLiteral("Utility Panel). Wait until it has finished, then start Tempolark again.") + kCrLf + kCrLf;
}

QString LockFileText(const QString& lockPath, bool exists)
{
    return QStringLiteral("The lock file") + kCrLf + lockPath + kCrLf
        + (exists ? QStringLiteral("beside the database cannot be opened: you may not read it.")
                  : QStringLiteral("cannot be made beside the database."))
        + QStringLiteral(" Ask whoever looks after this computer") + kCrLf
        + QStringLiteral("to let everybody who uses Tempolark read and write that file and its folder.") + kCrLf + kCrLf;
}

// Something else than a plain file stands under the lock file's name or one of the database's own
// names; opened, a FIFO would keep the clock waiting for ever.
QString OddFileText(const QString& path, const QString& kind)
{
    return QStringLiteral("The file") + kCrLf + path + kCrLf + QStringLiteral("beside the database is ") + kind
        + QStringLiteral(", not a file Tempolark or its database keeps there, so Tempolark does not open it.") + kCrLf
        + QStringLiteral("Ask whoever looks after this computer to remove it, then start Tempolark again.") + kCrLf + kCrLf;
}

QString OddDatabaseText(const QString& path, const QString& kind)
{
    return QStringLiteral("The database") + kCrLf + path + kCrLf + QStringLiteral("is ") + kind
        + QStringLiteral(", not a database file, so Tempolark does not open it.") + kCrLf + kCrLf;
}

QString ReplacedText(const QString& path)
{
    return QStringLiteral("The database file") + kCrLf + path + kCrLf
        + QStringLiteral("was replaced by another file each time Tempolark opened it: another program is working on it.")
        + kCrLf + QStringLiteral("Wait until it has finished, then start Tempolark again.") + kCrLf + kCrLf;
}

// Why this user cannot work on the database; empty when they can, and then the clock holds the lock
// file shared.
QString WhyNotUsable(Program& p)
{
    // Beside the file itself: a clock that reaches the database through a link and one that names it
    // directly hold the same lock, and the utility panel finds it whichever path it was given.
    const QString db = FileItself(p.DbFilePath);
    if (const auto odd = OddDatabaseEntry(db))
        return odd->Path == db ? OddDatabaseText(odd->Path, odd->Kind) : OddFileText(odd->Path, odd->Kind);
    switch (DatabaseWriteProblem(p.DbFilePath)) {
    case WriteProblem::ReadOnlyFile: return ReadOnlyFileText(p.DbFilePath);
    case WriteProblem::ReadOnlyFolder: return ReadOnlyFolderText(QFileInfo(p.DbFilePath).absolutePath());
    case WriteProblem::None: break;
    }
    if (p.DbLock.Acquire(db, DbLockFile::Mode::Shared))
        return {};
    switch (p.DbLock.LastProblem()) {
    case DbLockFile::Problem::Busy: return MaintenanceText();
    case DbLockFile::Problem::CannotOpen: return LockFileText(DbLockFile::PathFor(db), true);
    case DbLockFile::Problem::NotAFile: return OddFileText(DbLockFile::PathFor(db), p.DbLock.LastReason());
    case DbLockFile::Problem::CannotMake:
    case DbLockFile::Problem::None: break;
    }
    return LockFileText(DbLockFile::PathFor(db), false);
}

// The connection works on the file everybody else reaches by the database's name, and the lock held
// is the one every maintenance run must take first.
bool OpenedTheNamedFile(const Program& p, const std::optional<FileNode>& before)
{
    return before && p.DbLock.IsHeld() && p.DbLock.StillGuards() && !p.VmAdoCn->FileHasMoved()
        && FileNodeOf(p.DbFilePath) == before;
}

QString ReplacedUnderClockText(const QString& path)
{
    return QStringLiteral("The database") + kCrLf + path + kCrLf
        + QStringLiteral("was replaced by a compaction or restore of the Utility Panel while Tempolark was running, and the") + kCrLf
        + QStringLiteral("database now under that name cannot be opened. Nothing more is saved by this Tempolark: what it") + kCrLf
        + QStringLiteral("has not told you is done is not done. Tempolark will end now; start it again once the Utility Panel") + kCrLf
        + QStringLiteral("has finished, and make the change there again.") + kCrLf + kCrLf;
}

bool ReopenReplacedDatabase(Program& p);
bool TakeUpRewrittenDatabase(Program& p);

// How long the clock waits between two tries at a lock file the Utility Panel holds.
constexpr int kMaintenanceWaitMs = 250;

// Before each write: the connection must work on the file under the database's name. A compaction or
// restore renames another file over that name; a write into the file this clock still holds would be
// lost to everybody else, so the database is opened again under its name first. A lock file removed
// or replaced behind the clock's back is taken again, so maintenance sees this clock once more; one
// that could not be taken then (a Utility Panel held it) is tried again at every write until it is.
bool KeepOnTheNamedDatabase(Program& p)
{
    if (p.VmAdoCn->FileHasMoved())
        return ReopenReplacedDatabase(p);
    if (!p.DbLock.IsHeld() || !p.DbLock.StillGuards()) {
        trap::Log(QStringLiteral("The lock file of the database was removed, replaced or not taken again yet; taking it again: ")
                  + DbLockFile::PathFor(FileItself(p.DbFilePath)));
        if (!p.DbLock.Acquire(FileItself(p.DbFilePath), DbLockFile::Mode::Shared))
            trap::Log(QStringLiteral("The lock file could not be taken again: ") + p.DbLock.LastReason());
        // Taken while a compaction or restore ran: it may have put its file in place meanwhile.
        if (p.VmAdoCn->FileHasMoved())
            return ReopenReplacedDatabase(p);
    }
    if (p.SchemaChecked && p.VmAdoCn->SchemaVersion().value_or(*p.SchemaChecked) != *p.SchemaChecked)
        return TakeUpRewrittenDatabase(p);
    return true;
}

// Times the open is tried again when the file under the database's name changed while it opened.
constexpr int kOpenAttempts = 3;

enum class Opening { Opened, Failed, Unusable };

// Takes the shared lock that tells maintenance the file is in use before opening the file, so no
// compaction or restore swaps it in between; then makes sure the file opened is the one under the
// database's name and that it is sound before anybody punches into it.
Opening TryOpen(Program& p, QString* refusal)
{
    for (int attempt = 1;; ++attempt) {
        p.CloseDatabase();
        // Installed again once the file opened is known to be the named one.
        p.VmAdoCn->SetBeforeWrite({});
        p.VmAdoCn->SetConnectionTimeout(60);
        // No lock file is made where no database is: the open below fails and says why.
        if (QFileInfo::exists(p.DbFilePath)) {
            *refusal = WhyNotUsable(p);
            if (!refusal->isEmpty())
                return Opening::Unusable;
        }
        const std::optional<FileNode> before = FileNodeOf(p.DbFilePath);
        if (!p.VmAdoCn->Open(p.DbFilePath)) {
            const ado::Error e = p.VmAdoCn->LastError();
            p.CloseDatabase();
            MainErrorBox(e.Number, e.Description);
            return Opening::Failed;
        }
        if (OpenedTheNamedFile(p, before)) {
            p.VmAdoCn->SetBeforeWrite([&p] { return KeepOnTheNamedDatabase(p); });
            break;
        }
        trap::Log(QStringLiteral("The database file changed while it was opened (attempt %1): %2").arg(QString::number(attempt), p.DbFilePath));
        if (attempt == kOpenAttempts) {
            p.CloseDatabase();
            *refusal = ReplacedText(p.DbFilePath);
            return Opening::Unusable;
        }
    }
    if (const auto damage = DatabaseDamage(*p.VmAdoCn)) {
        p.CloseDatabase();
        MainErrorBox(3343, *damage);
        return Opening::Failed;
    }
    return Opening::Opened;
}

bool IsLocalDatabase(const Program& p)
{
    return QDir::cleanPath(QFileInfo(p.DbFilePath).absoluteFilePath())
        == QDir::cleanPath(QFileInfo(p.AppFolder + QStringLiteral("tl.mdb")).absoluteFilePath());
}

void UseLocalDatabase(Program& p)
{
    p.DbFilePath = p.AppFolder + QStringLiteral("tl.mdb");
    SaveToLocalFolder(p.AppFolder, QStringLiteral("DbPath"), p.DbFilePath);
}

} // namespace

namespace {

// Opens the database now under its name as a start does (its lock, the check that the file opened is
// the one named, its soundness, its schema and program-wide values), on the same connection, so every
// routine holding it goes on there. False, after a box that says what happened and how to go on, when
// it cannot; the program then ends, since nothing it would write could reach the database.
bool ReopenReplacedDatabase(Program& p)
{
    trap::Guard guard(QStringLiteral("Modmain"), QStringLiteral("ReopenReplacedDatabase"), {p.DbFilePath});
    trap::Log(QStringLiteral("The database file was replaced while the clock ran (a compaction or restore); opening the one now under its name: ")
              + p.DbFilePath);
    const int connectionTimeout = p.VmAdoCn->ConnectionTimeout();
    const int commandTimeout = p.VmAdoCn->CommandTimeout();
    QString refusal;
    // The Utility Panel that put the file in place holds the lock file until its run has ended, its
    // closing box included. The clock waits for it (as a write waits for another clock's lock, up to
    // the connection time-out) rather than end under a person who only punched.
    const int tries = std::max(1, connectionTimeout) * 1000 / kMaintenanceWaitMs + 1;
    Opening opening = Opening::Failed;
    for (int tried = 1;; ++tried) {
        opening = TryOpen(p, &refusal);
        if (opening != Opening::Unusable || p.DbLock.LastProblem() != DbLockFile::Problem::Busy || tried >= tries)
            break;
        if (tried == 1)
            trap::Log(QStringLiteral("The Utility Panel still holds the lock file; waiting for it: ") + DbLockFile::PathFor(FileItself(p.DbFilePath)));
        if (p.WaitForMaintenance)
            p.WaitForMaintenance();
        else
            QThread::msleep(kMaintenanceWaitMs);
    }
    if (opening != Opening::Opened) {
        StartupBox(ReplacedUnderClockText(p.DbFilePath) + refusal, dialogs::Critical, OpenLoopTitle(p));
        p.Kit.Stop();
        return false;
    }
    p.VmAdoCn->SetConnectionTimeout(connectionTimeout);
    p.VmAdoCn->SetCommandTimeout(commandTimeout);
    CheckDatabase(p);
    IsAdminPasswordSet(p);
    p.SchemaChecked = p.VmAdoCn->SchemaVersion();
    if (p.DatabaseReopened)
        p.DatabaseReopened();
    return true;
}

// A compaction or restore writes its content into the very file the clock has open (VACUUM, or an
// older copy through SQLite's backup), so the clock never sees the file move; SQLite's schema cookie
// moves on instead. The database is then taken up as one opened again: an older copy's schema is
// brought up to date before the write that found it (else every punch would fail on a column the
// copy lacks), the administrator's row is read, and the window reads what the database holds now.
// A change of a table made by this clock itself is taken up the same way, which costs only a reread.
bool TakeUpRewrittenDatabase(Program& p)
{
    trap::Guard guard(QStringLiteral("Modmain"), QStringLiteral("TakeUpRewrittenDatabase"), {p.DbFilePath});
    trap::Log(QStringLiteral("The database was written over in place while the clock ran (a compaction or restore); checking it again: ")
              + p.DbFilePath);
    CheckDatabase(p);
    IsAdminPasswordSet(p);
    p.SchemaChecked = p.VmAdoCn->SchemaVersion();
    if (p.DatabaseReopened)
        p.DatabaseReopened();
    return true;
}

} // namespace

bool IsNetworkPath(const QString& path)
{
    return path.startsWith(QLatin1String("\\\\")) || path.startsWith(QLatin1String("//"));
}

void GetLocalComputerName(Program& p)
{
    p.LocalComputerName = p.HostName ? p.HostName().trimmed() : QString();
}

bool OpenDatabaseLoop(Program& p)
{
    trap::Guard guard(QStringLiteral("Modmain"), QStringLiteral("OpenDatabaseLoop"), {p.DbFilePath});
    for (;;) {
        QString refusal;
        const Opening opening = TryOpen(p, &refusal);
        if (opening == Opening::Opened)
            return true;
        const QString title = OpenLoopTitle(p);
        if (opening == Opening::Unusable) {
            // Sound, but not for this user here: nothing to repair, so the choice is to quit or to
            // work on the program folder's own database, unless that is the one refused.
            if (IsLocalDatabase(p)) {
                StartupBox(refusal + QStringLiteral("Tempolark will end now."), dialogs::Critical, title);
                return false;
            }
            if (StartupBox(refusal + ChoiceText(), dialogs::YesNo, title) != dialogs::No)
                return false;
            UseLocalDatabase(p);
            continue;
        }
        // The file is there but will not open: nothing to fall back to that would help.
        if (QFileInfo(p.DbFilePath).isFile()) {
            StartupBox(M1Text(), dialogs::Information, title);
            return false;
        }
        const bool network = IsNetworkPath(p.DbFilePath);
        if (!network)
            StartupBox(HeadText() + LocalText(), dialogs::Critical, title);
        const int answer =
            StartupBox(HeadText() + (network ? NetText() : LocalText()) + ChoiceText(), dialogs::YesNo, title);
        if (answer != dialogs::No)
            return false;
        UseLocalDatabase(p);
    }
}

StartResult Main(Program& p)
{
    trap::Guard guard(QStringLiteral("Modmain"), QStringLiteral("Main"));

    if (AnotherInstanceRuns(p)) {
        // Not logged: the log file belongs to the copy that runs.
        const QString name = Program::Product();
        dialogs::MsgBox(name + QStringLiteral(" is already running, click the ") + name
                            + QStringLiteral(" Icon on the Task Bar") + kCrLf + QStringLiteral("If ") + name
                            + QStringLiteral(" cannnot be found on the task bar use the System Monitor (or 'pkill -x ") + name
                            + QStringLiteral("' in a terminal) to ") + kCrLf
                            + QStringLiteral("end the program. Then try to restart it."),
                        dialogs::Critical, name + QStringLiteral(" is already running"));
        return StartResult::EndProgram;
    }

    GetSoundEffects(p);
    GetLocalComputerName(p);

    if (p.AppFolder.isEmpty())
        p.AppFolder = WithClosingSeparator(QCoreApplication::applicationDirPath());
    const QString log = p.AppFolder + QStringLiteral("fsErrorLog.txt");
    p.Kit.SetLogFile(log);
    p.Kit.DeleteLog();
    p.Kit.SetTracing(true);
    trap::SetKit(&p.Kit);

    p.HelpFile = p.AppFolder + QStringLiteral("help/index.html");

    FindDbFilePath(p);
    FindInstallFolder(p);

    if (!OpenDatabaseLoop(p))
        return StartResult::EndProgram;

    p.vmAdoCmd->SetActiveConnection(p.VmAdoCn.get());
    p.VmAdoCn->SetCommandTimeout(60);
    p.vmAdoCmd->SetCommandTimeout(60);

    CheckDatabase(p);
    IsAdminPasswordSet(p);
    p.SchemaChecked = p.VmAdoCn->SchemaVersion();

    if (!p.MainWindow && p.MakeMainWindow)
        p.MainWindow = p.MakeMainWindow(p);
    if (!p.MainWindow)
        return StartResult::EndProgram;
    p.MainWindow->show();
    p.MainWindow->raise();
    p.MainWindow->activateWindow();
    return StartResult::Running;
}

namespace {

struct LadderBlock {
    int below; // the block runs when the stored version is below this
    QStringList statements;
};

// The one upgrade statement that takes a value: the hours per day from the user's settings.
const QString& HoursPerDayUpdate()
{
    static const QString sql = QStringLiteral("Update Employees set HrsPerDay = ?");
    return sql;
}

QList<LadderBlock> Ladder()
{
    return {
        {2,
         {QStringLiteral("ALTER TABLE TimeClock ADD newPpEnds varchar(25) NULL"),
          QStringLiteral("Update TimeClock set newPpEnds = format(PpEnds)"),
          QStringLiteral("ALTER TABLE TimeClock Drop column PpEnds"),
          QStringLiteral("ALTER TABLE TimeClock ADD PpEnds varchar(25) NULL"),
          QStringLiteral("Update TimeClock set PpEnds = newPpEnds"),
          QStringLiteral("ALTER TABLE TimeClock Drop column newPpEnds")}},
        {4, {QStringLiteral("ALTER TABLE Employees ADD SocSecNum varchar(11) NULL")}},
        {6,
         {QStringLiteral("ALTER TABLE DbVersion ADD OtCalcMethod integer"),
          QStringLiteral("Update DbVersion set OtCalcMethod = 0")}},
        {6,
         {QStringLiteral("ALTER TABLE Employees ADD QbName varchar(50)"),
          QStringLiteral("ALTER TABLE Employees ADD SickHrsAvailable integer"),
          QStringLiteral("ALTER TABLE Employees ADD SickHrsAccumRate integer"),
          QStringLiteral("ALTER TABLE Employees ADD SickHrsAccumPer integer"),
          QStringLiteral("ALTER TABLE Employees ADD SickHrsAccumMethod integer"),
          QStringLiteral("ALTER TABLE Employees ADD VacationHrsAvailable integer"),
          QStringLiteral("ALTER TABLE Employees ADD VacationHrsAccumRate integer"),
          QStringLiteral("ALTER TABLE Employees ADD VacationHrsAccumPer integer"),
          QStringLiteral("ALTER TABLE Employees ADD VacationHrsAccumMethod integer"),
          QStringLiteral("Update Employees set SickHrsAvailable = 0, ") + QStringLiteral("SickHrsAccumRate = 0, ")
              + QStringLiteral("SickHrsAccumPer = 0, ") + QStringLiteral("SickHrsAccumMethod = 0, ")
              + QStringLiteral("VacationHrsAvailable = 0, ") + QStringLiteral("VacationHrsAccumRate = 0, ")
              + QStringLiteral("VacationHrsAccumPer = 0, ") + QStringLiteral("VacationHrsAccumMethod = 0 ")}},
        {7,
         {QStringLiteral("ALTER TABLE TimeClock ADD SessionType varchar(1)"),
          QStringLiteral("Update TimeClock set SessionType = 'R' where SessionType = ' '")}},
        {8, {QStringLiteral("ALTER TABLE Employees ADD DateHired Date")}},
        {9, {QStringLiteral("ALTER TABLE Employees ADD EmpPwd varchar(10)")}},
        {10, {QStringLiteral("Update TimeClock set SessionType = 'R' where isnull(SessionType) = True")}},
        {11,
         {QStringLiteral("ALTER TABLE TimeClock ADD ST varchar(12)"),
          QStringLiteral("Update TimeClock Set ST = 'HoursWorked' where SessionType = 'R'"),
          QStringLiteral("Update TimeClock Set ST = 'SickHours' where SessionType = 'S'"),
          QStringLiteral("Update TimeClock Set ST = 'VacationHrs' where SessionType = 'V'"),
          QStringLiteral("Update TimeClock Set ST = 'HolidayHours' where SessionType = 'H'"),
          QStringLiteral("Update TimeClock Set ST = 'Lunch/Break' where SessionType = 'B'"),
          QStringLiteral("ALTER TABLE TimeClock Drop SessionType"),
          QStringLiteral("ALTER TABLE TimeClock ADD SessionType varchar(12)"),
          QStringLiteral("Update TimeClock Set SessionType = ST"), QStringLiteral("ALTER TABLE TimeClock Drop ST"),
          QStringLiteral("Update TimeClock set SessionType = 'HoursWorked' where isnull(SessionType) = True")}},
        {12,
         {QStringLiteral("ALTER TABLE Employees ADD vhrs Money "),
          QStringLiteral("Update Employees set vhrs = VacationHrsAvailable"),
          QStringLiteral("ALTER TABLE Employees DROP VacationHrsAvailable "),
          QStringLiteral("ALTER TABLE Employees ADD VacationHrsAvailable Money "),
          QStringLiteral("Update Employees set VacationHrsAvailable = vhrs"),
          QStringLiteral("ALTER TABLE Employees DROP vhrs "), QStringLiteral("ALTER TABLE Employees ADD shrs Money "),
          QStringLiteral("Update Employees set shrs = SickHrsAvailable"),
          QStringLiteral("ALTER TABLE Employees DROP SickHrsAvailable"),
          QStringLiteral("ALTER TABLE Employees ADD SickHrsAvailable Money "),
          QStringLiteral("Update Employees set SickHrsAvailable = shrs"),
          QStringLiteral("ALTER TABLE Employees DROP shrs "), QStringLiteral("ALTER TABLE Employees ADD HrsPerDay Money "),
          // The setting comes from outside the program, so it goes in as a value, never as SQL text.
          HoursPerDayUpdate()}},
    };
}

bool IsLockError(const ado::Error& e)
{
    return e.Number == 3211 || e.Number == 3262;
}

QString LockMessageText()
{
    return QStringLiteral("The Database can not be updated while anyone is logged in.") + kCrLf
        + QStringLiteral("Please have everybody exit from Tempolark, then restart the program.");
}

// Schema statements must not run under another clock, and a clock that opens the database while
// they run must not find it half changed: the upgrade holds the lock file alone while it works.
bool TakeDatabaseAlone(Program& p)
{
    if (p.DbLock.IsHeld())
        return p.DbLock.TryExclusive();
    return !DbLockFile::InUse(FileItself(p.DbFilePath.isEmpty() ? p.VmAdoCn->ConnectionString() : p.DbFilePath));
}

bool HasColumn(ado::Connection& cn, const QString& table, const QString& column)
{
    ado::ResultRows rows;
    return cn.Run(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"), {table, column}, 0, &rows)
        && !rows.Rows.isEmpty();
}

QString ColumnKey(const QString& table, const QString& column)
{
    return table.toLower() + QLatin1Char('.') + column.toLower();
}

// A ladder step may meet a database that already holds its change, from a run cut short before
// the version was written or a copy changed by hand. Adding a column that is there, or dropping one
// that is gone, counts as done; the added columns found already there are noted in `present`.
bool ChangeAlreadyInPlace(ado::Connection& cn, const QString& sql, QSet<QString>& present)
{
    static const QRegularExpression alter(QStringLiteral(R"(^\s*ALTER\s+TABLE\s+(\w+)\s+(ADD|DROP)\s+(?:COLUMN\s+)?(\w+))"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto m = alter.match(sql);
    if (!m.hasMatch())
        return false;
    const bool there = HasColumn(cn, m.captured(1), m.captured(3));
    if (m.captured(2).compare(QLatin1String("ADD"), Qt::CaseInsensitive) != 0)
        return !there;
    if (there)
        present.insert(ColumnKey(m.captured(1), m.captured(3)));
    return there;
}

// The statement without the assignments that would give a starting value to a column the ladder
// found already there: its values are the database's own and stay. Nullopt when nothing is left.
std::optional<QString> WithoutPresentColumns(const QString& sql, const QSet<QString>& present)
{
    static const QRegularExpression update(QStringLiteral(R"(^\s*Update\s+(\w+)\s+set\s+(.*)$)"),
                                           QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression where(QStringLiteral(R"(\bwhere\b)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression startingValue(QStringLiteral(R"(^\s*(\w+)\s*=\s*(\?|-?[0-9.]+)\s*$)"));
    const auto m = update.match(sql);
    if (present.isEmpty() || !m.hasMatch() || m.captured(2).contains(where))
        return sql;
    QStringList kept;
    const QStringList assignments = m.captured(2).split(QLatin1Char(','));
    for (const QString& a : assignments) {
        const auto v = startingValue.match(a);
        if (!v.hasMatch() || !present.contains(ColumnKey(m.captured(1), v.captured(1))))
            kept << a.trimmed();
    }
    if (kept.size() == assignments.size())
        return sql;
    if (kept.isEmpty())
        return std::nullopt;
    return QStringLiteral("Update %1 set %2").arg(m.captured(1), kept.join(QStringLiteral(", ")));
}

// The number a setting's text stands for: its leading number, 0 when it has none.
double LeadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+')))
        ++end;
    while (end < t.size() && (t[end].isDigit() || t[end] == QLatin1Char('.')))
        ++end;
    const auto value = Currency::FromText(t.left(end));
    return value ? value->ToDouble() : 0.0;
}

class WaitCursor {
public:
    WaitCursor()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::WaitCursor), active_ = true;
    }
    ~WaitCursor()
    {
        if (active_)
            QApplication::restoreOverrideCursor();
    }

private:
    bool active_ = false;
};

// A database the upgrade found may hold times in the older general-date text; every read compares
// the stored form, so they are rewritten before the clock reads them.
void MendStoredTimes(Program& p)
{
    if (!StoreTimesInStoredForm(*p.VmAdoCn))
        trap::Report(trap::FailureFrom<ado::Error>::Of(p.VmAdoCn->LastError()));
}

// Brought up to date like the schema: the record every close writes and every reopen reads.
void AddCloseRecord(Program& p)
{
    if (!AddCloseRecordTable(*p.VmAdoCn))
        trap::Report(trap::FailureFrom<ado::Error>::Of(p.VmAdoCn->LastError()));
}

} // namespace

void CheckDatabase(Program& p)
{
    trap::Guard guard(QStringLiteral("Modmain"), QStringLiteral("CheckDatabase"));
    WaitCursor hourglass;

    ado::Recordset rs;
    if (!rs.Open(QStringLiteral("SELECT VersionNmbr FROM DbVersion"), *p.VmAdoCn) || IsRsEmpty(rs))
        return;
    const QVariant stored = rs.Field(QStringLiteral("VersionNmbr"));
    const int version = stored.isNull() ? 0 : static_cast<qint16>(stored.toInt());
    rs.Close();
    if (version == CurrentDbVersion) {
        AddCloseRecord(p);
        MendStoredTimes(p);
        return;
    }

    const bool alone = version < CurrentDbVersion && TakeDatabaseAlone(p);
    if (version < CurrentDbVersion && !alone) {
        // Another clock has it open: the ladder is not started, the version stays, the next start tries again.
        StartupBox(LockMessageText(), dialogs::Information, QStringLiteral("Unable to Update Active DataBase"));
        return;
    }

    ado::Command& cmd = *p.vmAdoCmd;
    cmd.SetCommandType(ado::Command::adCmdText);
    cmd.SetCommandTimeout(0);

    const QString hoursPerDayText = registry::GetSetting(Program::Product(), QStringLiteral("frmTimeClock"),
                                                         QStringLiteral("DfltVSHHrs"), QStringLiteral("8"));
    const QVariant hoursPerDay = LeadingNumber(hoursPerDayText);

    bool OkToUpdate = true;
    QString LockMessage;
    auto lockBox = [&](const ado::Error& e) {
        OkToUpdate = false;
        LockMessage = LockMessageText();
        StartupBox(LockMessage, dialogs::Critical, e.Description);
    };

    auto fail = [&](const ado::Error& e) {
        OkToUpdate = false;
        if (IsLockError(e))
            lockBox(e);
        else
            trap::Report(trap::FailureFrom<ado::Error>::Of(e));
    };

    // The whole ladder and the new version land together or not at all. A half-run block could drop
    // a column whose copy failed; rolled back whole, the next start simply runs the same ladder again.
    QSet<QString> present;
    if (!p.VmAdoCn->BeginTransImmediate()) {
        fail(p.VmAdoCn->LastError());
    } else {
        for (const LadderBlock& block : Ladder()) {
            if (version >= block.below)
                continue;
            for (const QString& sql : block.statements) {
                const std::optional<QString> toRun = WithoutPresentColumns(sql, present);
                if (!toRun)
                    continue;
                cmd.SetCommandText(*toRun);
                const QVariantList params = *toRun == HoursPerDayUpdate() ? QVariantList{hoursPerDay} : QVariantList{};
                if (!cmd.Execute(params)) {
                    const ado::Error error = cmd.LastError();
                    if (!IsLockError(error) && ChangeAlreadyInPlace(*p.VmAdoCn, *toRun, present))
                        continue;
                    fail(error);
                    break;
                }
            }
            if (!OkToUpdate)
                break;
        }
        if (OkToUpdate) {
            cmd.SetCommandText(QStringLiteral("UPDATE DbVersion SET VersionNmbr = %1").arg(CurrentDbVersion));
            if (!cmd.Execute() || !p.VmAdoCn->CommitTrans())
                fail(cmd.LastError().IsSet() ? cmd.LastError() : p.VmAdoCn->LastError());
        }
        if (!OkToUpdate)
            p.VmAdoCn->RollbackTrans();
    }
    if (alone && p.DbLock.IsHeld())
        p.DbLock.ToShared();
    if (OkToUpdate) {
        AddCloseRecord(p);
        MendStoredTimes(p);
    }

    if (!OkToUpdate && !LockMessage.isEmpty())
        StartupBox(LockMessage, dialogs::Information, QStringLiteral("Unable to Update Active DataBase"));
}

void IsAdminPasswordSet(Program& p)
{
    trap::Guard guard(QStringLiteral("Modmain"), QStringLiteral("IsAdminPasswordSet"));
    ado::Recordset rs;
    const QString query = QStringLiteral("Select * from passwords where type = 'Admin' and Username = 'Admin'");
    if (!trap::Attempt([&] { return rs.Open(query, *p.VmAdoCn); }, [&] { return rs.LastError(); })) {
        // Without the row's answer the gates must ask, never open.
        p.AdminPasswordIsSet = true;
        return;
    }
    QString password;
    if (!IsRsEmpty(rs)) {
        password = rs.Field(QStringLiteral("PasWrd")).toString();
    } else {
        ado::Command& cmd = *p.vmAdoCmd;
        cmd.SetCommandType(ado::Command::adCmdText);
        cmd.SetCommandText(QStringLiteral("Insert into Passwords (Hint, Type, UserName, PasWrd) Values (")
                           + QStringLiteral("'', 'Admin', 'Admin', '')"));
        trap::Attempt([&] { return cmd.Execute(); }, [&] { return cmd.LastError(); });
    }
    p.AdminPasswordIsSet = !password.isEmpty();
    rs.Close();
}
