#include "PanelTest.h"

#include "platform/registry/Registry.h"
#include "shared/ProgramFiles.h"
#include "support/DialogScript.h"
#include "utilitypanel/Tips.h"
#include "utilitypanel/frmTcUtility.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QThread>

namespace {

using PanelWindowTest = PanelTest;

TEST_F(PanelWindowTest, TipsComeFromTheWholeTableAndNeverRepeatInARow)
{
    frmTcUtility panel(p);
    EXPECT_GE(panel.LastTip(), 202);
    EXPECT_LE(panel.LastTip(), 218);
    std::set<int> seen;
    int last = panel.LastTip();
    for (int i = 0; i < 400; ++i) {
        QTest::mouseClick(panel.lblTipText(), Qt::LeftButton);
        ASSERT_NE(panel.LastTip(), last);
        last = panel.LastTip();
        seen.insert(last);
        EXPECT_EQ(panel.lblTipText()->text(), TipString(last));
    }
    EXPECT_EQ(seen.size(), 17u);
    EXPECT_EQ(*seen.begin(), 202);
    EXPECT_EQ(*seen.rbegin(), 218);
}

TEST_F(PanelWindowTest, ThePasswordTipQuotesTheShippedPassword)
{
    EXPECT_EQ(TipString(214), QStringLiteral("As shipped, the Admin password is ") + QStringLiteral(TL_ADMIN_INITIAL_PASSWORD)
                                  + QStringLiteral(" - the password is case sensitive and can be changed by the administrator."));
    EXPECT_EQ(TipString(201).left(3), QStringLiteral("218"));
    EXPECT_TRUE(TipString(219).isEmpty());
}

TEST_F(PanelWindowTest, TheSupportTipGivesTheDeploymentsNumberAndHours)
{
    EXPECT_EQ(TipString(211), QStringLiteral("Need help? Call Tempolark support at 1-800-555-0142, 8am to 4pm Pacific "
                                             "Standard Time, Monday to Friday, legal holidays excluded."));
    // The same settings as the clock's "Contact Us" reads.
    registry::Write(registry::Store::Machine, QStringLiteral("Tempolark"), QStringLiteral("Deployment"),
                    QStringLiteral("SupportPhone"), QStringLiteral("555-0100"));
    registry::Write(registry::Store::Machine, QStringLiteral("Tempolark"), QStringLiteral("Deployment"),
                    QStringLiteral("SupportHours"), QStringLiteral("9 to 5"));
    EXPECT_EQ(TipString(211), QStringLiteral("Need help? Call Tempolark support at 555-0100, 9 to 5."));
}

TEST_F(PanelWindowTest, ACommentClickShowsTheDatabaseLocation)
{
    frmTcUtility panel(p);
    QTest::mouseClick(panel.lbComment(), Qt::LeftButton);
    EXPECT_EQ(panel.Comment(), QStringLiteral("Database location: ") + p.DbFilePath);
}

TEST_F(PanelWindowTest, ALongCommentShowsAllItsLinesInsideTheWindow)
{
    frmTcUtility panel(p);
    const int before = panel.height();
    const QString path = QStringLiteral("/srv/a/rather/long/shared/folder/of/the/business/InstallFolder/");
    panel.SetComment(QStringLiteral("Looking for newer version of Tempolark in ") + path
                     + QStringLiteral(". Please make sure that computer is turned on and that I have permission to access "
                                      "that folder. If you need help, call Tempolark support at 1-800-555-0142"));
    QLabel* comment = panel.lbComment();
    EXPECT_GE(comment->height(), comment->heightForWidth(comment->width()));
    EXPECT_LE(comment->geometry().bottom(), panel.height());
    EXPECT_GT(panel.height(), before);
}

TEST_F(PanelWindowTest, StartButtonKeysAreExactAndAnUnknownKeyChangesNothing)
{
    frmTcUtility panel(p);
    const QStringList keys = {QStringLiteral("Tempolark"), QStringLiteral("CompactDb"), QStringLiteral("Cancel"),
                              QStringLiteral("Backup"), QStringLiteral("Restore")};
    for (int i = 0; i < 5; ++i) {
        panel.TurnOffStartButtons(keys[i]);
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(panel.cmdStarter(j)->isEnabled(), j > i) << keys[i].toStdString() << " button " << j;
    }
    panel.TurnOnStartButtons(QStringLiteral("backup"));
    panel.TurnOnStartButtons(QStringLiteral("tempolark"));
    for (int j = 0; j < 5; ++j)
        EXPECT_FALSE(panel.cmdStarter(j)->isEnabled());
    panel.TurnOnStartButtons(QStringLiteral("Backup"));
    EXPECT_TRUE(panel.cmdStarter(3)->isEnabled());
}

TEST_F(PanelWindowTest, TheClockIsStartedByItsFullPathInThePanelsFolderAndThePanelEnds)
{
    // A stand-in clock in the program folder that writes down the path it was started by.
    const QString marker = folder.FilePath(QStringLiteral("started.txt"));
    const QString standIn = folder.Path() + TimeClockFileName();
    Write(standIn, QStringLiteral("#!/bin/sh\necho \"$0\" > '%1'\n").arg(marker).toLocal8Bit());
    QFile::setPermissions(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    p.StartDetached = [](const QString& path) { return QProcess::startDetached(path, {}); };

    frmTcUtility panel(p);
    panel.show();
    QTest::mouseClick(panel.cmdStarter(0), Qt::LeftButton);
    EXPECT_FALSE(panel.isVisible());
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(marker) && waited.elapsed() < 5000)
        QThread::msleep(10);
    EXPECT_EQ(QString::fromLocal8Bit(Read(marker)).trimmed(), standIn);
}

TEST_F(PanelWindowTest, ThePanelEndsEvenWhenTheClockCannotStart)
{
    QStringList asked;
    p.StartDetached = [&asked](const QString& path) {
        asked << path;
        return QProcess::startDetached(path, {});
    };
    frmTcUtility panel(p);
    panel.show();
    DialogScript script;
    QTest::mouseClick(panel.cmdStarter(0), Qt::LeftButton);
    EXPECT_EQ(asked, QStringList{folder.Path() + TimeClockFileName()});
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(PanelWindowTest, CancelEndsThePanel)
{
    frmTcUtility panel(p);
    panel.show();
    QTest::mouseClick(panel.cmdStarter(2), Qt::LeftButton);
    EXPECT_FALSE(panel.isVisible());
}

} // namespace
