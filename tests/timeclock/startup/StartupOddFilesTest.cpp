#include "platform/lockfile/DbLockFile.h"
#include "platform/trap/Trap.h"
#include "support/DialogScript.h"
#include "support/OddEntries.h"
#include "support/TempProgramFolder.h"
#include "timeclock/startup/Program.h"
#include "timeclock/startup/Startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <gtest/gtest.h>

// What someone who may write the database's folder can put under the names the clock opens there:
// SQLite waits for ever on a FIFO at the database's journal, -wal or -shm, and works through a link
// there; the clock opens none of them and names what it found.
namespace {

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Starts a clock on `db` in a child process the system ends when the start-up waits for ever; the
// start-up's result ("ended" or "running"), then the text of every box it showed. The refusal is
// answered Yes (quit).
std::optional<QByteArray> StartClock(const TempProgramFolder& own, const QString& db)
{
    return WithinSeconds(30, [&] {
        Program p;
        p.AppFolder = own.Path();
        p.InstanceLockPath = own.FilePath(QStringLiteral("instance.lock"));
        p.HostName = [] { return QStringLiteral("frontdesk"); };
        p.MakeMainWindow = [](Program&) { return std::make_unique<QWidget>(); };
        QFile location(own.FilePath(QStringLiteral("DbPath.txt")));
        if (location.open(QIODevice::WriteOnly))
            location.write((db + QStringLiteral("\r\n")).toLocal8Bit());
        location.close();
        DialogScript script;
        script.ExpectMsgBox(QStringLiteral("Unable to open: ") + db, dialogs::Yes);
        QByteArray said = Main(p) == StartResult::EndProgram ? "ended\n" : "running\n";
        for (const DialogScript::Interaction& asked : script.Asked())
            said += asked.text.toUtf8() + '\n';
        trap::SetKit(nullptr);
        return said;
    });
}

TEST(StartupOddFiles, SomethingElseUnderADatabaseNameIsNamedAndNeverOpened)
{
    for (const char* suffix : {"-journal", "-wal", "-shm", ""}) {
        for (const OddCase& c : OddCases) {
            // A link under the database's own name is a way to reach the database, not an odd file.
            if (*suffix == 0 && (c.Kind == OddKind::Link || c.Kind == OddKind::DanglingLink))
                continue;
            SCOPED_TRACE(QStringLiteral("%1 at tl.mdb%2").arg(QLatin1String(OddName(c.Kind)), QLatin1String(suffix)).toStdString());
            TempProgramFolder own;
            own.CopyBaseDatabase();
            const QString db = own.FilePath(QStringLiteral("shared/tl.mdb"));
            ASSERT_TRUE(QDir(own.Path()).mkdir(QStringLiteral("shared")));
            if (*suffix != 0)
                own.CopyBaseDatabase(QStringLiteral("shared/tl.mdb"));
            const QString target = own.FilePath(QStringLiteral("elsewhere.txt"));
            const QString odd = db + QLatin1String(suffix);
            ASSERT_TRUE(PlantOddOverFile(c.Kind, odd, target, "somebody's own file"));

            const auto said = StartClock(own, db);
            ASSERT_TRUE(said.has_value()) << "the clock waited on the " << OddName(c.Kind);
            EXPECT_TRUE(said->startsWith("ended\n")) << said->toStdString();
            EXPECT_TRUE(said->contains(QFile::encodeName(odd) + "\r\n" + (*suffix ? "beside the database is " : "is ") + c.Word))
                << said->toStdString();
            EXPECT_EQ(ReadFile(target), QByteArray("somebody's own file"));
            EXPECT_FALSE(QFile::exists(DanglingTarget(target)));
            EXPECT_FALSE(QFile::exists(DbLockFile::PathFor(db)));
        }
    }
}

} // namespace
