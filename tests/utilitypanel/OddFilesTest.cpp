#include "SharedFolder.h"

#include "platform/lockfile/DbLockFile.h"
#include "support/DialogScript.h"
#include "support/OddEntries.h"
#include "support/SecondUser.h"
#include "utilitypanel/BackupRestore.h"
#include "utilitypanel/DbMaintenance.h"
#include "utilitypanel/frmTcUtility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

// What someone who may write the database's folder can put under the names the panel works with: a
// FIFO, a folder or a link in place of the plain file. The panel opens none of them, never waits on
// one, and refuses, naming the file and what it is; nothing is written where a link leads.
namespace {

const QDateTime Now(QDate(2026, 3, 4), QTime(5, 6, 7));
const char* kLockVariable = "TL_SECOND_USER_ODD_LOCK";

class OddFilesTest : public SharedFolder {};

// Compaction, backup and restore, each in turn, in a child process the system ends when one of them
// waits for ever: one line per run, "1" or "0" for done or refused, then what it said.
QByteArray EachRun(const QString& db, const QString& archive)
{
    const CompactResult c = CompactDatabase(db, QFileInfo(db).dir().filePath(QStringLiteral("tlDbOld.mdb")));
    const zipfile::Result b = BackupDatabase(db, QFileInfo(archive).dir().filePath(QStringLiteral("again.zip")));
    const RestoreOutcome r = RestoreDatabase(archive, QStringLiteral("tl.mdb"), db, {}, {}, Now);
    const auto line = [](bool done, const QString& said) {
        return QByteArray(done ? "1 " : "0 ") + said.toUtf8().replace('\n', ' ').replace('\r', ' ') + '\n';
    };
    return line(c.Compacted, c.Why) + line(b.Succeeded(), b.Text) + line(r.Restored, r.Why);
}

// SQLite waits for ever on a FIFO under the database's name or under the journal, -wal or -shm it
// keeps beside it, and works through a link there.
TEST_F(OddFilesTest, SomethingElseUnderADatabaseNameStopsEveryRunAtOnceAndIsNamed)
{
    const QString archive = folder.FilePath(QStringLiteral("tl.zip"));
    ASSERT_TRUE(BackupDatabase(p.DbFilePath, archive).Succeeded());
    const QString mine = AdministratorsFile();
    const QByteArray before = Read(p.DbFilePath);
    for (const char* suffix : {"-journal", "-wal", "-shm", ""}) {
        for (const OddCase& c : OddCases) {
            const QString odd = p.DbFilePath + QLatin1String(suffix);
            // A link under the database's own name is a way to reach the database, not an odd file.
            if (*suffix == 0 && (c.Kind == OddKind::Link || c.Kind == OddKind::DanglingLink))
                continue;
            SCOPED_TRACE(QStringLiteral("%1 at tl.mdb%2").arg(QLatin1String(OddName(c.Kind)), QLatin1String(suffix)).toStdString());
            const QString kept = Shared(QStringLiteral("kept.mdb"));
            if (*suffix == 0) {
                ASSERT_TRUE(QFile::rename(p.DbFilePath, kept));
            }
            ASSERT_TRUE(PlantOdd(c.Kind, odd, mine));

            const auto said = WithinSeconds(60, [&] { return EachRun(p.DbFilePath, archive); });
            ASSERT_TRUE(said.has_value()) << "a run waited on the " << OddName(c.Kind);
            const QList<QByteArray> lines = said->split('\n');
            ASSERT_GE(lines.size(), 3) << said->toStdString();
            for (int run = 0; run < 3; ++run) {
                const QString line = QString::fromUtf8(lines[run]);
                EXPECT_TRUE(line.startsWith(QLatin1Char('0'))) << line.toStdString();
                EXPECT_TRUE(line.contains(QDir::toNativeSeparators(odd) + QStringLiteral(" is ") + QLatin1String(c.Word)))
                    << line.toStdString();
            }
            EXPECT_EQ(Read(mine), AdministratorsContents());
            EXPECT_FALSE(QFileInfo::exists(DanglingTarget(mine)));
            EXPECT_FALSE(QFileInfo::exists(Shared(QStringLiteral("again.zip"))));

            if (c.Kind == OddKind::Folder) {
                ASSERT_TRUE(QDir().rmdir(odd));
            } else {
                ASSERT_TRUE(QFile::remove(odd));
            }
            if (*suffix == 0) {
                ASSERT_TRUE(QFile::rename(kept, p.DbFilePath));
            }
            EXPECT_EQ(Read(p.DbFilePath), before);
            EXPECT_EQ(QDir(Shared(QString())).entryList({QStringLiteral("tl-*")}), QStringList());
            EXPECT_FALSE(QFileInfo::exists(Shared(QStringLiteral("tlDbOld.mdb"))));
        }
    }
}

// The same put under the journal's name once a compaction or a backup has looked, while it works:
// SQLite would wait for ever on the FIFO when it next opens the journal. The run stops there and names it.
TEST_F(OddFilesTest, SomethingElsePutUnderTheJournalsNameDuringARunStopsItAndIsNamed)
{
    const QString mine = AdministratorsFile();
    const QByteArray before = Read(p.DbFilePath);
    const QString odd = p.DbFilePath + QStringLiteral("-journal");
    const QString archive = Shared(QStringLiteral("tl.zip"));
    for (const bool compaction : {true, false}) {
        for (const OddCase& c : OddCases) {
            // SQLite looks for a journal to play back only where there is something to read: a link
            // leading nowhere is passed by, and a copy that only reads the database never makes one.
            if (c.Kind == OddKind::DanglingLink)
                continue;
            SCOPED_TRACE(std::string(compaction ? "compaction, " : "backup, ") + OddName(c.Kind));
            const auto plant = [&] { ASSERT_TRUE(PlantOdd(c.Kind, odd, mine)); };
            const auto said = WithinSeconds(60, [&] {
                if (compaction) {
                    RewriteSteps steps;
                    steps.WorkFolderMade = [&](const QString&) { plant(); };
                    const CompactResult r = CompactDatabase(p.DbFilePath, Shared(QStringLiteral("tlDbOld.mdb")), {}, steps);
                    return QByteArray(r.Compacted ? "1 " : "0 ") + r.Why.toUtf8();
                }
                RunHooks hooks;
                hooks.StepStarted = [&](RunStep step) {
                    if (step == RunStep::Snapshot)
                        plant();
                };
                const zipfile::Result r = BackupDatabase(p.DbFilePath, archive, hooks);
                return QByteArray(r.Succeeded() ? "1 " : "0 ") + r.Text.toUtf8();
            });
            ASSERT_TRUE(said.has_value()) << "the run waited on the " << OddName(c.Kind);
            EXPECT_TRUE(said->startsWith("0 ")) << said->toStdString();
            EXPECT_TRUE(said->contains(QFile::encodeName(QDir::toNativeSeparators(odd)) + " is " + c.Word)) << said->toStdString();
            EXPECT_EQ(Read(mine), AdministratorsContents());

            if (c.Kind == OddKind::Folder) {
                ASSERT_TRUE(QDir().rmdir(odd));
            } else {
                ASSERT_TRUE(QFile::remove(odd));
            }
            EXPECT_EQ(Read(p.DbFilePath), before);
            EXPECT_FALSE(QFileInfo::exists(Shared(QStringLiteral("tlDbOld.mdb"))));
            EXPECT_FALSE(QFileInfo::exists(archive));
        }
    }
}

// A FIFO under the lock file's name: the panel cannot keep the clocks out with it, and says so.
TEST_F(OddFilesTest, SomethingElseUnderTheLockFilesNameIsARefusalThatNamesIt)
{
    const QString lock = DbLockFile::PathFor(p.DbFilePath);
    const std::pair<int, const char*> buttons[] = {{1, "Compacted"}, {3, "Backed Up"}, {4, "Restored"}};
    for (const OddCase& c : OddCases) {
        SCOPED_TRACE(OddName(c.Kind));
        ASSERT_TRUE(PlantOdd(c.Kind, lock, AdministratorsFile()));
        for (const auto& [index, operation] : buttons) {
            frmTcUtility panel(p);
            DialogScript script;
            script.ExpectMsgBox(QStringLiteral("Tempolark cannot be %1 at this time!").arg(QLatin1String(operation)), dialogs::Ok)
                .TextContains(QStringLiteral("lock file tl.ldb in the folder"))
                .TextContains(QDir::toNativeSeparators(Shared(QString())).chopped(1))
                .TextContains(QStringLiteral("is %1, not a file").arg(QLatin1String(c.Word)))
                .Style(dialogs::Critical | dialogs::OkOnly);
            panel.cmdStarter_Click(index);
            EXPECT_EQ(script.Pending(), 0);
            EXPECT_FALSE(p.DbLock.IsHeld());
        }
        EXPECT_EQ(Read(AdministratorsFile()), AdministratorsContents());
        if (c.Kind == OddKind::Folder) {
            ASSERT_TRUE(QDir().rmdir(lock));
        } else {
            ASSERT_TRUE(QFile::remove(lock));
        }
    }
}

// The lock file of the second user's panel is another user's FIFO (mode 0644), or another user's
// lock file of mode 000: a user who may not write it would open the FIFO to read and wait there for
// ever; the file they may not read at all keeps no clock out either. Each box names the lock file.
class OddLockOfAnotherUserTest : public PanelTest {
protected:
    void Run(mode_t mode, bool fifo, const QString& words)
    {
        if (IsSecondUserRun(kLockVariable)) {
            p.DbFilePath = qEnvironmentVariable(kLockVariable);
            frmTcUtility panel(p);
            DialogScript script;
            script.ExpectMsgBox(QStringLiteral("Tempolark cannot be Compacted at this time!"), dialogs::Ok)
                .TextContains(QStringLiteral("lock file tl.ldb "))
                .TextContains(QDir::toNativeSeparators(QFileInfo(p.DbFilePath).absolutePath()))
                .TextContains(words);
            panel.cmdStarter_Click(1);
            EXPECT_EQ(script.Pending(), 0);
            return;
        }
        ASSERT_EQ(::chmod(QFile::encodeName(folder.Path()).constData(), 0755), 0);
        ASSERT_TRUE(QDir(folder.Path()).mkdir(QStringLiteral("shared")));
        const QString db = folder.FilePath(QStringLiteral("shared/tl.mdb"));
        ASSERT_TRUE(QFile::copy(p.DbFilePath, db));
        ASSERT_EQ(::chmod(QFile::encodeName(db).constData(), 0666), 0);
        const QByteArray lock = QFile::encodeName(DbLockFile::PathFor(db));
        if (fifo) {
            ASSERT_EQ(::mkfifo(lock.constData(), mode), 0);
        } else {
            Write(QFile::decodeName(lock), QByteArray());
        }
        ASSERT_EQ(::chmod(lock.constData(), mode), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder.FilePath(QStringLiteral("shared"))).constData(), 0777), 0);
        RunThisTestAsSecondUser(kLockVariable, db);
    }
};

TEST_F(OddLockOfAnotherUserTest, AFifoTheUserMayOnlyReadIsRefusedAtOnce)
{
    Run(0644, true, QStringLiteral("is a FIFO, not a file"));
}

// Where the test runs as this user (not root), the lock file of mode 000 is theirs and still cannot
// be opened.
TEST_F(OddLockOfAnotherUserTest, ALockFileOfMode000IsNamed)
{
    Run(0, false, QStringLiteral("cannot be opened in the folder"));
}

} // namespace
