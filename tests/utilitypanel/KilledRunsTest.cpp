#include "SharedFolder.h"

#include "utilitypanel/BackupRestore.h"
#include "utilitypanel/DbRewrite.h"
#include "utilitypanel/DbMaintenance.h"
#include "utilitypanel/ScratchFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>
#include <algorithm>
#include <functional>
#include <limits>

#include <sys/wait.h>
#include <unistd.h>

// Compaction, backup and restore killed (kill -9) at points spread over their whole run, in a folder
// every clock user writes: each time the database is whole under its own name, a plain file with
// its mode, group and owner, and the next run clears what the killed one left.
namespace {

enum class Run { Compaction, Backup, Restore };

void PrintTo(Run r, std::ostream* os)
{
    *os << (r == Run::Compaction ? "Compaction" : r == Run::Backup ? "Backup" : "Restore");
}

pid_t InChild(const std::function<bool()>& work)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(work() ? 0 : 1);
    return pid;
}

class KilledRuns : public SharedFolder, public ::testing::WithParamInterface<Run> {
protected:
    // Empty when the run did its work; else why not.
    QString Work(const RewriteSteps& steps = {}) const { return Work(GetParam(), steps); }
    QString Work(enum Run run, const RewriteSteps& steps) const
    {
        switch (run) {
        case Run::Compaction:
            return CompactDatabase(p.DbFilePath, Shared(QStringLiteral("tlDbOld.mdb")), {}, steps).Why;
        case Run::Backup: {
            const zipfile::Result r = BackupDatabase(p.DbFilePath, Shared(QStringLiteral("tl.zip")));
            return r.Succeeded() ? TestBackup(Shared(QStringLiteral("tl.zip")), QStringLiteral("tl.mdb")).Text : r.Text;
        }
        case Run::Restore:
            return RestoreDatabase(archive, QStringLiteral("tl.mdb"), p.DbFilePath, {}, {}, QDateTime::currentDateTime(), steps).Why;
        }
        return QStringLiteral("no such run");
    }

    // As the next start finds it: a run killed while it wrote leaves SQLite's journal, which the
    // next program to open the database plays back. Each copy a run kept is whole.
    void ExpectWhole(const struct stat& rights) const
    {
        ExpectPlainFile(p.DbFilePath);
        ExpectSameRights(p.DbFilePath, rights);
        QString why;
        EXPECT_TRUE(SettleDatabase(p.DbFilePath, &why)) << why.toStdString();
        EXPECT_TRUE(CheckDatabase(p.DbFilePath, &why)) << why.toStdString();
        for (const QString& kept : QDir(Shared(QString())).entryList({QStringLiteral("tlDbOld.mdb"), QStringLiteral("tl-*.mdb")})) {
            EXPECT_TRUE(CheckDatabase(Shared(kept), &why)) << kept.toStdString() << ": " << why.toStdString();
            const QString rows = Contents(Shared(kept));
            EXPECT_TRUE(rows == before || rows == archived) << kept.toStdString() << " holds neither the database's rows nor the archive's";
        }
        const QString rows = Contents(p.DbFilePath);
        EXPECT_TRUE(rows == before || rows == archived) << "the database holds neither its own rows nor the archive's";
    }

    void MakeArchiveAndRows()
    {
        archive = folder.FilePath(QStringLiteral("tl.zip"));
        ASSERT_TRUE(BackupDatabase(p.DbFilePath, archive).Succeeded());
        archived = Contents(p.DbFilePath);
        // Enough rows that each run takes a while to be killed in.
        ASSERT_TRUE(RunSqlOnFile(p.DbFilePath,
                                 QStringLiteral("DELETE FROM TimeClock WHERE EmployeeId = 1;"
                                                "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
                                                "SELECT EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted FROM TimeClock, "
                                                "(SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4) "
                                                "WHERE EmployeeId > 1;")));
        before = Contents(p.DbFilePath);
    }

    // Only the files a run keeps on purpose; nothing of the killed runs' work.
    void ExpectNothingOfKilledRuns() const
    {
        static const QRegularExpression kept(QStringLiteral("^(tl\\.mdb|tl\\.ldb|tl\\.zip|tlDbOld\\.mdb|tl-\\d{8}-\\d{6}(-\\d+)?\\.mdb)$"));
        for (const QString& name : QDir(Shared(QString())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            EXPECT_TRUE(kept.match(name).hasMatch()) << name.toStdString();
    }

    QString archive;
    QString before;
    QString archived;
};

TEST_P(KilledRuns, LeaveTheDatabaseWholeUnderItsNameWithItsModeAndGroup)
{
    MakeArchiveAndRows();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(BackupDatabase(p.DbFilePath, archive).Succeeded());
    const struct stat rights = StatOf(p.DbFilePath);

    // The shortest of three whole runs: the kills below fall inside a run even when the machine is
    // busier for one of them.
    qint64 length = std::numeric_limits<qint64>::max();
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        const pid_t whole = InChild([this] { return Work().isEmpty(); });
        int status = 0;
        ASSERT_EQ(::waitpid(whole, &status, 0), whole);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run itself failed";
        length = std::min(length, timer.nsecsElapsed() / 1000);
        ExpectWhole(rights);
    }

    constexpr int Rounds = 30;
    int killed = 0;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE(round);
        const pid_t pid = InChild([this] { return Work().isEmpty(); });
        ::usleep(static_cast<useconds_t>(length * round / Rounds * 9 / 10));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        killed += WIFSIGNALED(status) ? 1 : 0;
        ExpectWhole(rights);
        if (HasFailure())
            return;
    }
    // The kills fell inside the runs, not after them.
    EXPECT_GT(killed, Rounds / 2);

    const QString why = Work();
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    ExpectWhole(rights);
    ExpectNothingOfKilledRuns();
}

INSTANTIATE_TEST_SUITE_P(Runs, KilledRuns, ::testing::Values(Run::Compaction, Run::Backup, Run::Restore),
                         [](const auto& info) {
                             std::ostringstream os;
                             PrintTo(info.param, &os);
                             return os.str();
                         });

// The same runs killed at each of their steps in turn: before the keep, with the database held for
// it, at the kept copy's flush, its name and the folder's flush, and with SQLite's write lock held
// for the write. Each time the database (as the next start finds it) and every kept copy are whole.
enum class Step { WorkFolder, Keep, Sync, Place, Flush, WriteLock };
constexpr Step Steps[] = {Step::WorkFolder, Step::Keep, Step::Sync, Step::Place, Step::Flush, Step::WriteLock};

RewriteSteps KilledAt(Step step)
{
    const auto die = [] { ::raise(SIGKILL); };
    RewriteSteps s;
    switch (step) {
    case Step::WorkFolder: s.WorkFolderMade = [die](const QString&) { die(); }; break;
    case Step::Keep: s.KeepHeld = die; break;
    case Step::Sync:
        s.Sync = [die](int) {
            die();
            return false;
        };
        break;
    case Step::Place:
        s.Place = [die](const QString& from, const QString& to) {
            const bool placed = RenameNoReplace(from, to);
            die();
            return placed;
        };
        break;
    case Step::Flush:
        s.Flush = [die](const QString&) {
            die();
            return false;
        };
        break;
    case Step::WriteLock: s.WriteLockHeld = die; break;
    }
    return s;
}

class KilledAtEachStep : public KilledRuns {};

TEST_P(KilledAtEachStep, LeaveTheDatabaseAndEveryKeptCopyWhole)
{
    MakeArchiveAndRows();
    if (HasFatalFailure())
        return;
    const struct stat rights = StatOf(p.DbFilePath);
    for (const Step step : Steps) {
        SCOPED_TRACE(static_cast<int>(step));
        const pid_t pid = InChild([&] { return Work(KilledAt(step)).isEmpty(); });
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run did not reach the step";
        ExpectWhole(rights);
        if (HasFailure())
            return;
    }
    const QString why = Work();
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    ExpectWhole(rights);
    ExpectNothingOfKilledRuns();
}

// A backup never writes the database.
INSTANTIATE_TEST_SUITE_P(Runs, KilledAtEachStep, ::testing::Values(Run::Compaction, Run::Restore),
                         [](const auto& info) { return info.param == Run::Compaction ? "Compaction" : "Restore"; });

} // namespace
