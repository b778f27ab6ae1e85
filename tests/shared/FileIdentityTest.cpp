/*
 * Checks that paths are matched by the file they lead to, not by their text, and that a relative
 * database path is taken from a given folder. The fixture makes one database file and further ways
 * to reach it through links. The tests compare those spellings with the plain path, including for
 * a file that does not exist yet.
 */
#include "shared/FileIdentity.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class FileIdentityTest : public ::testing::Test {
protected:
    FileIdentityTest()
    {
        QDir().mkpath(dir.filePath(QStringLiteral("bin")));
        QDir().mkpath(dir.filePath(QStringLiteral("other")));
        db = dir.filePath(QStringLiteral("bin/tl.mdb"));
        QFile f(db);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("db");
        f.close();
        QFile::link(dir.filePath(QStringLiteral("bin")), dir.filePath(QStringLiteral("linked")));
        // QFile::link makes a symbolic link, which resolving the path follows; ::link makes a hard
        // link, where only the shared inode shows that both names are one file.
        QFile::link(db, dir.filePath(QStringLiteral("other/tl-link.mdb")));
        ::link(QFile::encodeName(db).constData(), QFile::encodeName(dir.filePath(QStringLiteral("other/second.mdb"))).constData());
    }
    QTemporaryDir dir;
    QString db;
};

TEST_F(FileIdentityTest, EverySpellingOfAFileIsThatFile)
{
    const QString root = dir.path();
    for (const QString& spelling :
         {root + QStringLiteral("/bin/./tl.mdb"), root + QStringLiteral("/other/../bin/tl.mdb"),
          root + QStringLiteral("//bin//tl.mdb"), root + QStringLiteral("/linked/tl.mdb"),
          root + QStringLiteral("/other/tl-link.mdb"), root + QStringLiteral("/other/second.mdb")})
        EXPECT_TRUE(SameFile(spelling, db)) << spelling.toStdString();
    // Nothing is made at other/tl.mdb, and an equal file name in a different folder is no match.
    EXPECT_FALSE(SameFile(root + QStringLiteral("/other/tl.mdb"), db));
    EXPECT_FALSE(SameFile(QString(), db));
}

TEST_F(FileIdentityTest, AFileNotYetMadeIsKnownByItsFolderAndName)
{
    const QString journal = db + QStringLiteral("-journal");
    EXPECT_TRUE(SameFile(dir.path() + QStringLiteral("/linked/tl.mdb-journal"), journal));
    EXPECT_FALSE(SameFile(dir.path() + QStringLiteral("/other/tl.mdb-journal"), journal));
    // The answer is the matching entry as spelled in the list, not the path asked about.
    EXPECT_EQ(GuardedFileAt(dir.path() + QStringLiteral("/linked/./tl.mdb-journal"), {db, journal}), journal);
}

TEST_F(FileIdentityTest, ARelativeDatabasePathIsInTheProgramFolder)
{
    const QString bin = dir.filePath(QStringLiteral("bin/"));
    const QString cwd = QDir::currentPath();
    // From here a bare tl.mdb would mean other/tl.mdb, so a match proves that bin was used.
    QDir::setCurrent(dir.filePath(QStringLiteral("other")));
    EXPECT_TRUE(SameFile(ResolveDbFilePath(bin, QStringLiteral("tl.mdb")), db));
    EXPECT_TRUE(SameFile(ResolveDbFilePath(bin, QStringLiteral("../bin/tl.mdb")), db));
    // The current folder belongs to the whole process, so it is put back for later tests.
    QDir::setCurrent(cwd);
    EXPECT_EQ(ResolveDbFilePath(bin, QStringLiteral("/shared/tl.mdb")), QStringLiteral("/shared/tl.mdb"));
}

} // namespace
