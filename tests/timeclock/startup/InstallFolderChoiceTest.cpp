#include "platform/registry/Registry.h"
#include "shared/modRegistryFunctions.h"
#include "support/DialogScript.h"
#include "support/SecondUser.h"
#include "support/TempProgramFolder.h"
#include "timeclock/startup/InstallFolderChoice.h"
#include "timeclock/startup/Program.h"
#include "timeclock/startup/UpdateUtilityPanel.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

// A program folder closed to the member who runs the clock (only its owner may add files to it), with
// no InstFldr.txt in it. Each test lays the folder out here and runs again as that member.
namespace {

const char* kFolderVariable = "TL_CLOSED_PROGRAM_FOLDER";
const QString kChosen = QStringLiteral("/srv/tempolark/InstallFolder/");

class ClosedProgramFolderTest : public ::testing::Test {
protected:
    // The folder, given to root and closed to everybody else.
    bool LayOut()
    {
        if (::geteuid() != 0) {
            std::printf("skipped: only root can close a folder to another user here\n");
            return false;
        }
        const QByteArray path = QFile::encodeName(folder.Path());
        EXPECT_EQ(::chown(path.constData(), 0, 0), 0);
        EXPECT_EQ(::chmod(path.constData(), 0755), 0);
        return true;
    }

    static QString MemberFolder() { return qEnvironmentVariable(kFolderVariable); }
    static QString Stored()
    {
        return registry::GetSetting(Program::Product(), QStringLiteral("Folders"), QStringLiteral("InstallFolder"), QStringLiteral("Zip"));
    }

    TempProgramFolder folder;
};

} // namespace

// The install folder chosen before is kept in the member's settings; at each start the clock only
// copies it into InstFldr.txt, which the folder refuses. That is no news to anybody starting the
// clock: no box, and the install folder from the settings is used.
TEST_F(ClosedProgramFolderTest, AStartThatOnlyCopiesTheChosenInstallFolderSaysNothing)
{
    if (IsSecondUserRun(kFolderVariable)) {
        registry::SaveSetting(Program::Product(), QStringLiteral("Folders"), QStringLiteral("InstallFolder"), kChosen);
        Program p;
        p.AppFolder = MemberFolder();
        DialogScript script;
        UpdateUtilityPanel(p);
        EXPECT_EQ(p.InstallFolderPath, kChosen);
        EXPECT_TRUE(script.Asked().empty());
        return;
    }
    if (!LayOut())
        GTEST_SKIP();
    RunThisTestAsSecondUser(kFolderVariable, folder.Path());
    EXPECT_FALSE(QFile::exists(folder.FilePath(QStringLiteral("InstFldr.txt"))));
}

// Choosing the install folder there must write InstFldr.txt: one box says what failed (the file
// cannot be made, the folder is closed to this member), what still holds (the member's own settings)
// and what would help; no second box about logging into Windows.
TEST_F(ClosedProgramFolderTest, AChoiceThatMustWriteInstFldrSaysOnceWhatFailedAndWhatWouldHelp)
{
    if (IsSecondUserRun(kFolderVariable)) {
        const QString file = QDir::toNativeSeparators(QDir(MemberFolder()).filePath(QStringLiteral("InstFldr.txt")));
        DialogScript script;
        script.ExpectMsgBox(QStringLiteral("Install Folder Not Saved For Everyone"), dialogs::Ok)
            .TextContains(file)
            .TextContains(QStringLiteral("cannot be made: you may not add files to the folder"))
            .TextContains(QStringLiteral("saved only in your own settings"))
            .TextContains(QStringLiteral("ask whoever looks after this computer"));
        SaveInstallFolderChoice(MemberFolder(), kChosen, {});
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(script.Asked().size(), 1u);
        EXPECT_EQ(Stored(), kChosen);
        return;
    }
    if (!LayOut())
        GTEST_SKIP();
    RunThisTestAsSecondUser(kFolderVariable, folder.Path());
    EXPECT_FALSE(QFile::exists(folder.FilePath(QStringLiteral("InstFldr.txt"))));
}
