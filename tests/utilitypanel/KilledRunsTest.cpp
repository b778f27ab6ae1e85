#include "SharedFolder.h"

#include "utilitypanel/BackupRestore.h"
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
    QString Work() const
    {
        switch (GetParam()) {
        case Run::Compaction:
            return CompactDatabase(p.DbFilePath, Shared(QStringLiteral("tlDbOld.mdb"))).Why;
        case Run::Backup: {
            const zipfile::Result r = BackupDatabase(p.DbFilePath, Shared(QStringLiteral("tl.zip")));
            return r.Succeeded() ? TestBackup(Shared(QStringLiteral("tl.zip")), QStringLiteral("tl.mdb")).Text : r.Text;
        }
        case Run::Restore:
            return RestoreDatabase(archive, QStringLiteral("tl.mdb"), p.DbFilePath, {}, {}, QDateTime::currentDateTime()).Why;
        }
        return QStringLiteral("no such run");
    }

    void ExpectWhole(const struct stat& rights) const
    {
        ExpectPlainFile(p.DbFilePath);
        ExpectSameRights(p.DbFilePath, rights);
        QString why;
        EXPECT_TRUE(CheckDatabase(p.DbFilePath, &why)) << why.toStdString();
        const QString rows = Contents(p.DbFilePath);
        EXPECT_TRUE(rows == before || rows == archived) << "the database holds neither its own rows nor the archive's";
    }

    QString archive;
    QString before;
    QString archived;
};

TEST_P(KilledRuns, LeaveTheDatabaseWholeUnderItsNameWithItsModeAndGroup)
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
    // Only the files a run keeps on purpose; nothing of the killed runs' work.
    static const QRegularExpression kept(QStringLiteral("^(tl\\.mdb|tl\\.ldb|tl\\.zip|tlDbOld\\.mdb|tl-\\d{8}-\\d{6}(-\\d+)?\\.mdb)$"));
    for (const QString& name : QDir(Shared(QString())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        EXPECT_TRUE(kept.match(name).hasMatch()) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Runs, KilledRuns, ::testing::Values(Run::Compaction, Run::Backup, Run::Restore),
                         [](const auto& info) {
                             std::ostringstream os;
                             PrintTo(info.param, &os);
                             return os.str();
                         });

} // namespace
