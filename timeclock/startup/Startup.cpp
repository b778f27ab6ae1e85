#include "timeclock/startup/Startup.h"

#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/registry/Registry.h"
#include "platform/trap/AdoFailure.h"
#include "shared/Currency.h"
#include "shared/Paths.h"
#include "shared/modRegistryFunctions.h"
#include "timeclock/startup/DbHelpers.h"
#include "timeclock/startup/Declares.h"
#include "timeclock/startup/Program.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QWidget>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kNotFound = QStringLiteral("Zip");

// The error box of a failed step of Main itself; start-up goes on after it.
void MainErrorBox(int number, const QString& description)
{
    dialogs::MsgBox(QStringLiteral("Error: %1, %2").arg(number).arg(description), dialogs::Information,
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
        p.DbFilePath = path;
        return;
    }
    path = GetLocalMachineSetting(product, QStringLiteral("Folders"), QStringLiteral("DbPath"), kNotFound);
    if (path == kNotFound)
        path = registry::GetSetting(product, QStringLiteral("Folders"), QStringLiteral("DbPath"), kNotFound);
    if (path == kNotFound)
        path = p.AppFolder + QStringLiteral("tl.mdb");
    p.DbFilePath = path;
    SaveToLocalFolder(p.AppFolder, QStringLiteral("DbPath"), path);
}

void FindInstallFolder(Program& p)
{
    const QString folder = GetFromLocalFolder(p.AppFolder, QStringLiteral("InstFldr"), kNotFound);
    if (folder != kNotFound) {
        p.InstallFolderPath = folder;
        return;
    }
    // Beside the database file, whatever the file is called.
    const QString dbFolder = QFileInfo(p.DbFilePath).absolutePath();
    p.InstallFolderPath = WithClosingSeparator(dbFolder) + QStringLiteral("InstallFolder/");
    SaveToLocalFolder(p.AppFolder, QStringLiteral("InstFldr"), p.InstallFolderPath);
    registry::SaveSetting(Program::Product(), QStringLiteral("Folders"), QStringLiteral("InstallFolder"),
                          p.InstallFolderPath);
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

// Opens the connection and takes the shared lock that tells maintenance the file is in use.
bool TryOpen(Program& p)
{
    p.CloseDatabase();
    p.VmAdoCn->SetConnectionTimeout(60);
    if (!p.VmAdoCn->Open(p.DbFilePath)) {
        const ado::Error& e = p.VmAdoCn->LastError();
        MainErrorBox(e.Number, e.Description);
        return false;
    }
    if (!p.DbLock.Acquire(p.DbFilePath, DbLockFile::Mode::Shared)) {
        p.VmAdoCn->Close();
        MainErrorBox(3045, QStringLiteral("Could not use '%1'; file already in use.").arg(p.DbFilePath));
        return false;
    }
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
        if (TryOpen(p))
            return true;
        const QString title = OpenLoopTitle(p);
        // The file is there but will not open: nothing to fall back to that would help.
        if (QFileInfo(p.DbFilePath).isFile()) {
            dialogs::MsgBox(M1Text(), dialogs::Information, title);
            return false;
        }
        const bool network = IsNetworkPath(p.DbFilePath);
        if (!network)
            dialogs::MsgBox(HeadText() + LocalText(), dialogs::Critical, title);
        const int answer =
            dialogs::MsgBox(HeadText() + (network ? NetText() : LocalText()) + ChoiceText(), dialogs::YesNo, title);
        if (answer != dialogs::No)
            return false;
        p.DbFilePath = p.AppFolder + QStringLiteral("tl.mdb");
        SaveToLocalFolder(p.AppFolder, QStringLiteral("DbPath"), p.DbFilePath);
    }
}

StartResult Main(Program& p)
{
    trap::Guard guard(QStringLiteral("Modmain"), QStringLiteral("Main"));

    if (AnotherInstanceRuns(p)) {
        const QString name = QStringLiteral("deRodoDiduz");
        dialogs::MsgBox(name + QStringLiteral(" is already running, click the ") + name
                            + QStringLiteral(" Icon on the Task Bar") + kCrLf + QStringLiteral("If ") + name
                            + QStringLiteral(" cannnot be found on the task bar use the Windows Task Manager (CTRL+ALT+DEL) ")
                            + kCrLf + QStringLiteral("end the program. Then try to restart it."),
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
    if (version == CurrentDbVersion)
        return;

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
        LockMessage = QStringLiteral("The Database can not be updated while anyone is logged in.") + kCrLf
            + QStringLiteral("Please have everybody exit from Veltmoxan, then restart the program.");
        dialogs::MsgBox(LockMessage, dialogs::Critical, e.Description);
    };

    auto fail = [&](const ado::Error& e) {
        OkToUpdate = false;
        if (IsLockError(e))
            lockBox(e);
        else
            trap::Report(trap::FailureFrom<ado::Error>::Of(e));
    };

    // The whole ladder and the new version land together or not at all. A half-run block could drop
    // a column whose copy failed, and blocks that landed under an unmoved version would fail at
    // every later start; rolled back whole, the next start simply runs the same ladder again.
    if (!p.VmAdoCn->BeginTransImmediate()) {
        fail(p.VmAdoCn->LastError());
    } else {
        for (const LadderBlock& block : Ladder()) {
            if (version >= block.below)
                continue;
            for (const QString& sql : block.statements) {
                cmd.SetCommandText(sql);
                const QVariantList params = sql == HoursPerDayUpdate() ? QVariantList{hoursPerDay} : QVariantList{};
                if (!cmd.Execute(params)) {
                    fail(cmd.LastError());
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

    if (!OkToUpdate && !LockMessage.isEmpty())
        dialogs::MsgBox(LockMessage, dialogs::Information, QStringLiteral("Unable to Update Active DataBase"));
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
