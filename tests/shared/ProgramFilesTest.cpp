#include "shared/ProgramFiles.h"

#include "support/OddEntries.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// The install folder may be one that other users write: what stands there in place of a program
// file (a FIFO, a folder, a link to a file of somebody's choosing) is not copied, the copy never
// waits on it, and the reason names it.
namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ProgramFiles, TheUpdateCopyTakesOnlyAPlainFileOfTheInstallFolder)
{
    for (const OddCase& c : OddCases) {
        SCOPED_TRACE(OddName(c.Kind));
        TempProgramFolder folder;
        ASSERT_TRUE(QDir(folder.Path()).mkdir(QStringLiteral("install")));
        const QString source = folder.FilePath(QStringLiteral("install/help.html"));
        const QString chosen = folder.FilePath(QStringLiteral("chosen.html"));
        const QString target = folder.FilePath(QStringLiteral("help.html"));
        {
            QFile t(target);
            ASSERT_TRUE(t.open(QIODevice::WriteOnly));
            t.write("the page in use");
        }
        ASSERT_TRUE(PlantOddOverFile(c.Kind, source, chosen, "a file of somebody's choosing"));
        const auto said = WithinSeconds(20, [&] {
            QString error;
            const bool copied = ReplaceFileWhole(source, target, &error);
            return QByteArray(copied ? "copied " : "refused ") + error.toUtf8();
        });
        ASSERT_TRUE(said.has_value()) << "the copy waited on the " << OddName(c.Kind);
        EXPECT_EQ(*said, "refused " + (QDir::toNativeSeparators(source) + QStringLiteral(" is ") + QLatin1String(c.Word)
                                       + QStringLiteral(", not a file")).toUtf8());
        EXPECT_EQ(ReadAll(target), QByteArray("the page in use"));
        EXPECT_EQ(QDir(folder.Path()).entryList({QStringLiteral(".help.html*")}, QDir::Files | QDir::Hidden), QStringList());
    }
}

} // namespace
