/*
 * Exercises the trap kit end to end: guards that trace routines, failures that are logged or
 * raised in a box, and a log file that is limited in size. A fixture installs its own kit, writing
 * into a temporary folder, as the current one for the length of a test and puts the former one
 * back afterwards. Guards and the free functions reach that kit without being handed it, so a test
 * creates a guard, reports or attempts something, and then reads the log text, the returned action
 * or the stop count. Answers to boxes are scripted before the call that raises them.
 */
#include "platform/trap/AdoFailure.h"
#include "platform/trap/Trap.h"

#include "support/DialogScript.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

const QString ErrorTitle = QStringLiteral("Error");
// The values are positions in the box's button list, Retry, Next, Stop from 0, and are passed as
// they are to the dialog script, so both orders must change together.
enum Button { RetryButton = 0, NextButton = 1, StopButton = 2 };

class TrapTest : public testing::Test {
protected:
    void SetUp() override
    {
        kit_.SetStopHandler([this] { ++stops_; });
        previous_ = trap::SetKit(&kit_);
    }
    // Runs before the members are destroyed, so the current kit is no longer kit_ by the time kit_
    // goes away.
    void TearDown() override { trap::SetKit(previous_); }

    QString Log() const
    {
        QFile f(kit_.LogFile());
        // A log that can't be opened reads as empty, so a check that some text is absent would
        // pass on a missing file too; most such checks here stand beside one for text that must be
        // present.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll());
    }

    // Must stay declared before kit_, whose initializer asks it for a path. Members are destroyed
    // in reverse, so the kit also goes before the folder that holds its log.
    TempProgramFolder folder_;
    // The second argument starts the kit with tracing on; a test that wants none turns it off
    // itself.
    trap::Kit kit_{folder_.FilePath(QStringLiteral("fsErrorLog.txt")), true};
    trap::Kit* previous_ = nullptr;
    int stops_ = 0;
    DialogScript script_;
};

// An operation that fails a given number of times before it succeeds.
struct Flaky {
    int failuresLeft;
    int runs = 0;
    bool operator()()
    {
        ++runs;
        // Compares before it decrements: with failuresLeft 1 the first call sees 1 and fails, the
        // second sees 0 and succeeds, leaving runs at 2.
        return failuresLeft-- <= 0;
    }
};

// Builds the failure anew at each call, so it serves both as a value for Report and, by its name
// alone, as the function Attempt calls to learn what went wrong.
trap::Failure NoCurrentRecord()
{
    return {3021, QStringLiteral("No current record."), QStringLiteral("Select * from DbVersion")};
}

} // namespace

TEST_F(TrapTest, TracingWritesEntryAndExitLinesWithTheArguments)
{
    {
        trap::Guard g(QStringLiteral("Modmain"), QStringLiteral("CheckDatabase"), {QStringLiteral("tl.mdb"), 12, true});
    }
    // Read after the block, because the exit line is written when the guard is destroyed.
    const QString log = Log();
    // Arguments of other types are logged as quoted text as well: 12 becomes "12" and true becomes
    // "True".
    const qsizetype enter = log.indexOf(QStringLiteral("Enter Modmain.CheckDatabase(\"tl.mdb\", \"12\", \"True\")"));
    const qsizetype exit = log.indexOf(QStringLiteral("Exit  Modmain.CheckDatabase"));
    ASSERT_GE(enter, 0) << log.toStdString();
    EXPECT_GT(exit, enter) << log.toStdString();
}

TEST_F(TrapTest, PasswordArgumentIsStarredAndNoOtherWordIs)
{
    // Short passwords that are also pieces of the routine's names and of the other arguments.
    for (const QString& password : {QStringLiteral("e"), QStringLiteral("Time"), QStringLiteral("Lee")}) {
        // Each password starts with an empty log, so the count of stars below covers one round.
        QFile::remove(kit_.LogFile());
        {
            trap::Guard g(QStringLiteral("frmTimeClock"), QStringLiteral("IsEmpPwdOk"),
                          {trap::Secret(password), QStringLiteral("Ann Lee")});
            trap::Guard inner(QStringLiteral("frmLogin"), QStringLiteral("Form_Activate"), {QStringLiteral("Employee")});
        }
        const QString log = Log();
        EXPECT_TRUE(log.contains(QStringLiteral("Enter frmTimeClock.IsEmpPwdOk(***, \"Ann Lee\")"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Enter frmLogin.Form_Activate(\"Employee\")"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Exit  frmTimeClock.IsEmpPwdOk"))) << log.toStdString();
        // Three stars are the single *** mask. Had the password "e" been replaced wherever it
        // occurs, Time, Employee and Lee would add more.
        EXPECT_EQ(log.count(QStringLiteral("*")), 3) << log.toStdString();
    }
}

TEST_F(TrapTest, FailureInsideARoutineHoldingAPasswordLogsOnlyItsNumber)
{
    // The apostrophe matters: the SQL below holds it doubled, so a search for the password as
    // typed would miss it there. The checks look for the part before it, which both spellings
    // share.
    const QString password = QStringLiteral("Sw0rd'fish");
    {
        trap::Guard outer(QStringLiteral("frmTimeClock"), QStringLiteral("RunQueryBoxStatement"), {trap::Secret(password)});
        // This guard has no secret of its own; the one held by the outer guard must be enough to
        // keep the text out of the log.
        trap::Guard inner(QStringLiteral("frmTimeClock"), QStringLiteral("UpdateEmpInfo"), {}, trap::OnError::Silent);
        inner.Report(3075, QStringLiteral("Syntax error near ") + password,
                     QStringLiteral("Update Employees set EmpPwd = 'Sw0rd''fish' where EmployeeId = 7"));
    }
    trap::Guard after(QStringLiteral("Modmain"), QStringLiteral("CheckDatabase"), {}, trap::OnError::Silent);
    after.Report(NoCurrentRecord());

    const QString log = Log();
    EXPECT_TRUE(log.contains(QStringLiteral("Error 3075 in frmTimeClock.UpdateEmpInfo (its text is not logged"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Sw0rd"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("EmpPwd"))) << log.toStdString();
    // Once the routine with the password has ended, failures are logged in full again.
    EXPECT_TRUE(log.contains(QStringLiteral("No current record. [Select * from DbVersion]"))) << log.toStdString();
}

TEST_F(TrapTest, WithTracingOffOnlyFailuresAreLogged)
{
    // Comes before the guard is made, since the entry line is written on construction.
    kit_.SetTracing(false);
    trap::Guard g(QStringLiteral("Modmain"), QStringLiteral("CheckDatabase"), {}, trap::OnError::Silent);
    g.Report(NoCurrentRecord());
    const QString log = Log();
    EXPECT_FALSE(log.contains(QStringLiteral("Enter"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Error 3021 in Modmain.CheckDatabase: No current record. [Select * from DbVersion]")))
        << log.toStdString();
}

TEST_F(TrapTest, KitBoxNamesTheRoutineTheNumberAndTheDescription)
{
    script_.ExpectChoose(ErrorTitle, NextButton)
        .TextContains(QStringLiteral("Modmain.CheckDatabase"))
        .TextContains(QStringLiteral("3021"))
        .TextContains(QStringLiteral("No current record."));
    trap::Guard g(QStringLiteral("Modmain"), QStringLiteral("CheckDatabase"));
    EXPECT_EQ(g.Report(NoCurrentRecord()), trap::Action::Next);
    EXPECT_EQ(script_.Asked().back().buttons,
              QStringList({QStringLiteral("Retry"), QStringLiteral("Next"), QStringLiteral("Stop")}));
}

TEST_F(TrapTest, RetryRunsTheOperationAgainAndNextGivesUpOnIt)
{
    struct Case {
        Button answer;
        bool succeeded;
        int runs;
    };
    // Each operation fails once. Retry runs it a second time, which succeeds; Next leaves it at
    // one run and a false result.
    const Case cases[] = {{RetryButton, true, 2}, {NextButton, false, 1}};
    trap::Guard g(QStringLiteral("Modmain"), QStringLiteral("CheckDatabase"));
    for (const Case& c : cases) {
        script_.ExpectChoose(ErrorTitle, c.answer);
        Flaky op{1};
        // std::ref keeps the counting in op itself, so op.runs can be read afterwards however
        // Attempt holds its callable.
        EXPECT_EQ(trap::Attempt(std::ref(op), NoCurrentRecord), c.succeeded) << "button " << c.answer;
        EXPECT_EQ(op.runs, c.runs) << "button " << c.answer;
    }
    EXPECT_EQ(stops_, 0);
}

TEST_F(TrapTest, StopCallsTheStopHandlerAndAsksNoMore)
{
    script_.ExpectChoose(ErrorTitle, StopButton);
    trap::Guard g(QStringLiteral("Modmain"), QStringLiteral("CheckDatabase"));
    // Would need five retries to succeed, so a false result can't come from running out of
    // failures.
    Flaky op{5};
    EXPECT_FALSE(trap::Attempt(std::ref(op), NoCurrentRecord));
    EXPECT_EQ(stops_, 1);
    EXPECT_TRUE(kit_.Stopping());
    // While the program winds down, a further failure does not raise the box again.
    EXPECT_EQ(g.Report(NoCurrentRecord()), trap::Action::Stop);
    EXPECT_EQ(stops_, 1);
}

TEST_F(TrapTest, ClosingTheKitBoxGoesOnWithTheNextStep)
{
    // -1 is no button's position; it stands for a box closed without an answer.
    script_.ExpectChoose(ErrorTitle, -1);
    trap::Guard g(QStringLiteral("Modmain"), QStringLiteral("CheckDatabase"));
    EXPECT_EQ(g.Report(NoCurrentRecord()), trap::Action::Next);
}

TEST_F(TrapTest, SilentGuardPassesOverWithoutADialog)
{
    trap::Guard g(QStringLiteral("Modmain"), QStringLiteral("InitRecordSetCS"), {}, trap::OnError::Silent);
    Flaky op{1};
    EXPECT_FALSE(trap::Attempt(std::ref(op), NoCurrentRecord));
    EXPECT_EQ(op.runs, 1);
    EXPECT_TRUE(Log().contains(QStringLiteral("passed over")));
}

TEST_F(TrapTest, OwnBoxShowsTheRoutinesTitleAndTheErrorText)
{
    script_.ExpectMsgBox(QStringLiteral("ModuleMain.Main Error:"), dialogs::Ok)
        .TextIs(QStringLiteral("Error: 53, File not found"))
        .Style(dialogs::Information);
    trap::Guard g(QStringLiteral("Modmain"), QStringLiteral("Main"), {}, trap::OnError::OwnBox,
                  QStringLiteral("ModuleMain.Main Error:"));
    EXPECT_EQ(g.Report(53, QStringLiteral("File not found")), trap::Action::Next);
}

TEST_F(TrapTest, TheInnermostGuardDecides)
{
    trap::Guard outer(QStringLiteral("frmTimeClock"), QStringLiteral("Form_Load"));
    {
        trap::Guard inner(QStringLiteral("Modmain"), QStringLiteral("ApostropheEscape"), {}, trap::OnError::Silent);
        // No answer is scripted yet: the silent inner guard must settle this report without a box.
        EXPECT_EQ(trap::Report(NoCurrentRecord()), trap::Action::Next);
    }
    // With the inner guard gone the same call falls to the outer one, whose routine name the box
    // must now carry.
    script_.ExpectChoose(ErrorTitle, NextButton).TextContains(QStringLiteral("frmTimeClock.Form_Load"));
    EXPECT_EQ(trap::Report(NoCurrentRecord()), trap::Action::Next);
}

TEST_F(TrapTest, DatabaseErrorsAreReportedWithTheirNumberAndStatement)
{
    script_.ExpectChoose(ErrorTitle, NextButton)
        .TextContains(QStringLiteral("3022"))
        .TextContains(QStringLiteral("Insert into Passwords"));
    trap::Guard g(QStringLiteral("Modmain"), QStringLiteral("IsAdminPasswordSet"));
    const ado::Error error{3022, 2067, QStringLiteral("Duplicate value"), QStringLiteral("Insert into Passwords values ('Admin')")};
    // The failure source returns an ado::Error here instead of a trap::Failure; of its two
    // numbers, the box is checked for the first, 3022.
    EXPECT_FALSE(trap::Attempt([] { return false; }, [&] { return error; }));
}

TEST_F(TrapTest, DeleteLogRemovesTheLogOfTheLastRun)
{
    kit_.Write(QStringLiteral("left from the last run"));
    ASSERT_TRUE(QFile::exists(kit_.LogFile()));
    EXPECT_TRUE(kit_.DeleteLog());
    EXPECT_FALSE(QFile::exists(kit_.LogFile()));
    // Deleting when there is no log counts as success too.
    EXPECT_TRUE(kit_.DeleteLog());
}

TEST_F(TrapTest, AFullLogMakesWayForANewOneAndKeepsThePreviousOne)
{
    kit_.SetLogLimit(2000);
    const QString previous = kit_.PreviousLogFile();
    EXPECT_EQ(QFileInfo(previous).fileName(), QStringLiteral("fsErrorLog.previous.txt"));
    EXPECT_EQ(QFileInfo(previous).absolutePath(), QFileInfo(kit_.LogFile()).absolutePath());

    const auto fileText = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    // A day of tracing: many more lines than one file holds.
    for (int n = 0; n < 200; ++n)
        kit_.Write(QStringLiteral("line %1 of a long day").arg(n));
    EXPECT_LE(QFileInfo(kit_.LogFile()).size(), 2000);
    EXPECT_LE(QFileInfo(previous).size(), 2000);
    // The previous file must be more than half full, so the kit may not turn over long before the
    // limit.
    EXPECT_GT(QFileInfo(previous).size(), 1000);
    // The newest line is in the current file, the lines just before it in the previous one, and
    // nothing else is left in the folder.
    EXPECT_TRUE(fileText(kit_.LogFile()).contains(QStringLiteral("line 199 of")));
    const QString before = fileText(previous);
    EXPECT_FALSE(before.contains(QStringLiteral("line 199 of")));
    EXPECT_FALSE(before.contains(QStringLiteral("line 0 of")));
    const QString last = fileText(kit_.LogFile());
    const int firstKept = last.section(QStringLiteral("line "), 1, 1).section(QLatin1Char(' '), 0, 0).toInt();
    EXPECT_TRUE(before.contains(QStringLiteral("line %1 of").arg(firstKept - 1)));
    EXPECT_EQ(QDir(QFileInfo(previous).absolutePath()).entryList({QStringLiteral("fsErrorLog*")}, QDir::Files).size(), 2);

    // The next start clears both.
    EXPECT_TRUE(kit_.DeleteLog());
    EXPECT_FALSE(QFile::exists(kit_.LogFile()));
    EXPECT_FALSE(QFile::exists(previous));
}

TEST_F(TrapTest, ALineLongerThanTheLimitIsStillWritten)
{
    // Less than the 23 characters of a time stamp, so every line exceeds the limit by itself.
    kit_.SetLogLimit(10);
    kit_.Write(QStringLiteral("first"));
    kit_.Write(QStringLiteral("a line much longer than the whole limit"));
    EXPECT_TRUE(Log().contains(QStringLiteral("a line much longer")));
    EXPECT_FALSE(Log().contains(QStringLiteral("first")));
}

// The kit keeps its log open between lines; another clock on the same folder may delete the log
// at its start or make it the previous one, and the next line must go to the file so named.
TEST_F(TrapTest, TheNextLineGoesToTheLogByItsNameWhateverAnotherProgramDidToTheOpenFile)
{
    const QString moved = folder_.FilePath(QStringLiteral("moved.txt"));
    const std::vector<std::pair<const char*, std::function<void(const QString&)>>> cases = {
        {"deleted", [](const QString& log) { QFile::remove(log); }},
        {"renamed", [&](const QString& log) { QFile::rename(log, moved); }},
        {"replaced", [&](const QString& log) {
             QFile::rename(log, moved);
             QFile other(log);
             // ASSERT_TRUE returns from the lambda alone, which has to return void for it to
             // compile; the loop below carries on.
             ASSERT_TRUE(other.open(QIODevice::WriteOnly));
             other.write("begun by another clock\n");
         }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        // QFile::rename refuses to overwrite, so a file left by the case before would keep this
        // one from moving the log.
        QFile::remove(moved);
        kit_.Write(QStringLiteral("before"));
        // Also shows that a line can be read from the file as soon as it is written, while the kit
        // still has it open.
        ASSERT_TRUE(Log().contains(QStringLiteral("before")));
        change(kit_.LogFile());
        kit_.Write(QStringLiteral("after"));
        EXPECT_TRUE(Log().contains(QStringLiteral("after")));
        EXPECT_FALSE(Log().contains(QStringLiteral("before")));
        QFile old(moved);
        // In the "deleted" case nothing was moved, so there is no old file to check.
        if (old.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(old.readAll().contains("after"));
        }
        QFile::remove(kit_.LogFile());
    }
}

TEST_F(TrapTest, LinesCarryTheLocalTimeTheyWereWritten)
{
    // The window is a millisecond wider on each side, so a stamp on its very edge still falls
    // inside.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    kit_.Write(QStringLiteral("stamped"));
    const QDateTime after = QDateTime::currentDateTime().addMSecs(1);
    const QString line = Log().section(QLatin1Char('\n'), 0, 0);
    // The stamp fills 23 characters: 10 for the date, a space, and 12 for the time down to
    // milliseconds. Two spaces and the text follow.
    const QDateTime stamp = QDateTime::fromString(line.left(23), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    ASSERT_TRUE(stamp.isValid()) << line.toStdString();
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    EXPECT_EQ(line.mid(23), QStringLiteral("  stamped"));
}
