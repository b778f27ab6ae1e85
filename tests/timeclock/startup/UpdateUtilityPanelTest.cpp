/*
 * Tests how UpdateUtilityPanel finds the install folder and copies the panel program from there
 * into the program folder. The fixture builds a temporary program folder with an install folder
 * inside it, and names that folder both in InstFldr.txt and in the Program object. Each test then
 * changes the files, the settings or the location file, calls the function, and checks what is
 * left on disk, in the settings and in the Program object.
 */
#include "platform/registry/Registry.h"
#include "support/DialogScript.h"
#include "support/TempProgramFolder.h"
#include "timeclock/startup/Program.h"
#include "timeclock/startup/UpdateUtilityPanel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class UpdateUtilityPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        p.AppFolder = folder.Path();
        // The trailing slash matters: Source() appends the file name directly to this path.
        install = folder.Path() + QStringLiteral("net/");
        QDir().mkpath(install);
        Write(folder.FilePath(QStringLiteral("InstFldr.txt")), (install + QStringLiteral("\r\n")).toLocal8Bit());
        p.InstallFolderPath = install;
    }
    // A failed open ends only this helper, not the calling test, because ASSERT_TRUE returns from
    // the function it stands in.
    static void Write(const QString& path, const QByteArray& bytes, const QDateTime& when = {})
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        // Flushed before the time is set, since a buffered write reaching the disk later would
        // move the modification time again.
        f.flush();
        if (when.isValid())
            f.setFileTime(when, QFileDevice::FileModificationTime);
    }
    // A file that is missing or can't be opened reads as empty, so the tests compare against
    // non-empty content.
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString Source() const { return install + UtilityPanelFileName(); }
    QString Target() const { return folder.Path() + UtilityPanelFileName(); }
    // Work files a copy left beside its target.
    QStringList WorkFiles() const
    {
        // Hidden and system entries are asked for too, as entryList would otherwise pass over a
        // leftover with such an attribute.
        return QDir(folder.Path()).entryList({QStringLiteral("*.tlcopy.*"), UtilityPanelFileName() + QStringLiteral(".new")},
                                             QDir::Files | QDir::Hidden | QDir::System);
    }

    TempProgramFolder folder;
    Program p;
    QString install;
    const QDateTime t0 = QDateTime(QDate(2026, 6, 1), QTime(9, 0));
};

TEST_F(UpdateUtilityPanelTest, NothingToCopyIsNoFailure)
{
    DialogScript script;
    UpdateUtilityPanel(p);
    EXPECT_FALSE(QFile::exists(Target()));
}

TEST_F(UpdateUtilityPanelTest, MissingTargetIsCopiedWithItsTimeAndRunBit)
{
    Write(Source(), "new program", t0);
    // setPermissions replaces the whole set, so the run bit is added to the permissions already
    // there.
    QFile::setPermissions(Source(), QFile::permissions(Source()) | QFile::ExeOwner);
    DialogScript script;
    UpdateUtilityPanel(p);
    EXPECT_EQ(Read(Target()), QByteArray("new program"));
    EXPECT_EQ(QFileInfo(Target()).lastModified(), t0);
    EXPECT_TRUE(QFile::permissions(Target()) & QFile::ExeOwner);
    EXPECT_FALSE(QFile::exists(Target() + QStringLiteral(".new")));
    EXPECT_TRUE(WorkFiles().isEmpty()) << WorkFiles().join(QLatin1Char(' ')).toStdString();
}

TEST_F(UpdateUtilityPanelTest, OnlyANewerSourceReplacesTheTarget)
{
    Write(Source(), "source", t0);
    // Equal times count as up to date: both files carry 9:00:00, and the target keeps its content.
    Write(Target(), "target", t0);
    DialogScript script;
    UpdateUtilityPanel(p);
    EXPECT_EQ(Read(Target()), QByteArray("target"));

    // Same content, but stamped 9:00:01 against the target's 9:00:00; that one second is enough
    // for a copy.
    Write(Source(), "source", t0.addSecs(1));
    UpdateUtilityPanel(p);
    EXPECT_EQ(Read(Target()), QByteArray("source"));
}

TEST_F(UpdateUtilityPanelTest, WithALocationFileNeitherStoreIsWritten)
{
    DialogScript script;
    UpdateUtilityPanel(p);
    // "none" is the fallback passed in, so getting it back shows that no folder was stored.
    EXPECT_EQ(registry::GetSetting(QStringLiteral("Tempolark"), QStringLiteral("Folders"), QStringLiteral("InstallFolder"),
                                   QStringLiteral("none")),
              QStringLiteral("none"));
    EXPECT_EQ(p.InstallFolderPath, install);
}

TEST_F(UpdateUtilityPanelTest, WithoutAnyStoredFolderTheOneBesideTheProgramIsUsedButNotStored)
{
    QFile::remove(folder.FilePath(QStringLiteral("InstFldr.txt")));
    const QString beside = folder.Path() + QStringLiteral("InstallFolder/");
    QDir().mkpath(beside);
    Write(beside + UtilityPanelFileName(), "beside", t0);
    DialogScript script;
    UpdateUtilityPanel(p);
    // SetUp had put the net/ folder here, so this value shows that the call itself replaced it.
    EXPECT_EQ(p.InstallFolderPath, beside);
    EXPECT_FALSE(QFile::exists(folder.FilePath(QStringLiteral("InstFldr.txt"))));
    EXPECT_FALSE(registry::Read(registry::Store::User, QStringLiteral("Tempolark"), QStringLiteral("Folders"),
                                QStringLiteral("InstallFolder")));
    EXPECT_EQ(Read(Target()), QByteArray("beside"));
}

// A folder someone chose, known only to this user's settings, is settled into the location file.
TEST_F(UpdateUtilityPanelTest, WithoutLocationFileAFolderOfTheUsersSettingsIsSettled)
{
    QFile::remove(folder.FilePath(QStringLiteral("InstFldr.txt")));
    registry::SaveSetting(QStringLiteral("Tempolark"), QStringLiteral("Folders"), QStringLiteral("InstallFolder"), install);
    Write(Source(), "chosen", t0);
    DialogScript script;
    UpdateUtilityPanel(p);
    EXPECT_EQ(p.InstallFolderPath, install);
    // The settled file must match byte for byte what SetUp writes: the path with its trailing
    // slash, then CR LF.
    EXPECT_EQ(Read(folder.FilePath(QStringLiteral("InstFldr.txt"))), (install + QStringLiteral("\r\n")).toLocal8Bit());
    EXPECT_EQ(Read(Target()), QByteArray("chosen"));
}

TEST_F(UpdateUtilityPanelTest, ARefusedCopyGoesToTheKitAndLeavesNoHalfFile)
{
    Write(Source(), "source", t0);
    // A directory bearing the target's name can't be overwritten by a file, which forces the copy
    // to fail.
    QDir().mkpath(Target()); // something that is no program file stands in the way
    DialogScript script;
    script.ExpectChoose(QStringLiteral("Error"), 1).TextContains(UtilityPanelFileName()); // Next
    UpdateUtilityPanel(p);
    EXPECT_TRUE(QFileInfo(Target()).isDir());
    EXPECT_FALSE(QFile::exists(Target() + QStringLiteral(".new")));
    EXPECT_TRUE(WorkFiles().isEmpty()) << WorkFiles().join(QLatin1Char(' ')).toStdString();
}

} // namespace
