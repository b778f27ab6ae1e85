/*
 * Checks a lookup that answers with a file's last modified time, or with no value where the path
 * leads to no file. The one optional result thus serves both as an existence test and as an age to
 * compare.
 */
#include "shared/DoesFileExist.h"

#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(DoesFileExistTest, ExistingFileGivesItsLastModifiedTime)
{
    TempProgramFolder folder;
    const QString path = folder.FilePath(QStringLiteral("tlUtilityPanel"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QDateTime stamp(QDate(2021, 3, 14), QTime(15, 9, 26));
    // setFileTime needs the file open, so the stamp is set before the close.
    ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    f.close();

    EXPECT_EQ(DoesFileExist(path), stamp);
}

TEST(DoesFileExistTest, AnythingButAReachableFileGivesNothing)
{
    TempProgramFolder folder;
    QDir(folder.Path()).mkdir(QStringLiteral("InstallFolder"));
    const QString paths[] = {
        folder.FilePath(QStringLiteral("missing.exe")),
        folder.FilePath(QStringLiteral("no-folder/missing.exe")),
        folder.FilePath(QStringLiteral("InstallFolder")),
        QString(),
    };
    // A folder and an empty path must give the same empty result as a missing file.
    for (const QString& path : paths)
        EXPECT_EQ(DoesFileExist(path), std::nullopt) << path.toStdString();
}

TEST(DoesFileExistTest, MissingFileComparesOlderThanAnyFile)
{
    TempProgramFolder folder;
    const QString path = folder.FilePath(QStringLiteral("tlUtilityPanel"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    // std::optional orders an empty value below one that holds a time, so a missing file needs no
    // special case.
    EXPECT_LT(DoesFileExist(folder.FilePath(QStringLiteral("missing"))), DoesFileExist(path));
}
