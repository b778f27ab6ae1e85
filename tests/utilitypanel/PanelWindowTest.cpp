/*
 * Drives the panel and its backup and restore windows with mouse clicks and direct calls, then
 * checks what they show. The tests build their windows on the fixture's p, and those that start
 * the clock first put their own function in p.StartDetached, so that the start can be watched. Tip
 * texts are compared with TipString, which in part reads its wording from registry settings. A
 * panel that has ended is recognised by its window no longer being visible.
 */
#include "PanelTest.h"

#include "platform/registry/Registry.h"
#include "shared/ProgramFiles.h"
#include "support/DialogScript.h"
#include "utilitypanel/Tips.h"
#include "utilitypanel/frmBackup.h"
#include "utilitypanel/frmRestore.h"
#include "utilitypanel/frmTcUtility.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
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
    // The tip chosen while the panel is built must already lie in the range 202 to 218.
    EXPECT_GE(panel.LastTip(), 202);
    EXPECT_LE(panel.LastTip(), 218);
    std::set<int> seen;
    // Starting from the tip already on show holds the first click to the no-repeat rule too. That
    // first tip is not put in seen, so it counts only if a later click brings it back.
    int last = panel.LastTip();
    for (int i = 0; i < 400; ++i) {
        QTest::mouseClick(panel.lblTipText(), Qt::LeftButton);
        ASSERT_NE(panel.LastTip(), last);
        last = panel.LastTip();
        seen.insert(last);
        EXPECT_EQ(panel.lblTipText()->text(), TipString(last));
    }
    // 202 to 218 inclusive is 17 tips. If the other 16 are equally likely at a click, one given
    // tip stays away for 400 clicks with a chance of (15/16)^400, so a miss by bad luck is about
    // one in ten billion over the 17.
    EXPECT_EQ(seen.size(), 17u);
    EXPECT_EQ(*seen.begin(), 202);
    EXPECT_EQ(*seen.rbegin(), 218);
}

TEST_F(PanelWindowTest, ThePasswordTipQuotesTheShippedPassword)
{
    EXPECT_EQ(TipString(214), QStringLiteral("As shipped, the Admin password is ") + QStringLiteral(TL_ADMIN_INITIAL_PASSWORD)
                                  + QStringLiteral(" - the password is case sensitive and can be changed by the administrator."));
    // The entry just below the tips begins with the number of the last tip, and the number just
    // past them gives an empty string. Adding a tip moves both, along with the bounds in the test
    // above.
    EXPECT_EQ(TipString(201).left(3), QStringLiteral("218"));
    EXPECT_TRUE(TipString(219).isEmpty());
}

TEST_F(PanelWindowTest, TheTipFrameAndItsTextHaveTheirOwnFonts)
{
    frmTcUtility panel(p);
    const auto* frame = panel.findChild<QWidget*>(QStringLiteral("frmTips"));
    ASSERT_NE(frame, nullptr);
    // 9.75 has an exact binary form, so comparing for equality is sound. pointSizeF gives -1 for a
    // font sized in pixels, so the size must be set in points.
    EXPECT_EQ(frame->font().pointSizeF(), 9.75);
    EXPECT_TRUE(frame->font().bold());
    EXPECT_EQ(panel.lblTipText()->font().pointSizeF(), 9.0);
    // family() returns the name that was asked for, not the font found, so this holds on a machine
    // without that font.
    EXPECT_EQ(frame->font().family(), QStringLiteral("Comic Sans MS"));
}

// The product picture, the five buttons' pictures and the two windows' side pictures are shown, each
// whole in its place; a button's picture and caption fit on it together.
TEST_F(PanelWindowTest, ThePanelAndItsWindowsShowTheirPictures)
{
    frmTcUtility panel(p);
    const auto* image = panel.findChild<QLabel*>(QStringLiteral("Image1"));
    ASSERT_NE(image, nullptr);
    ASSERT_FALSE(image->pixmap().isNull());
    EXPECT_EQ(image->pixmap().size(), QSize(360, 150));
    // A QLabel shows either text or a picture, and setting one clears the other; leftover text
    // would mean the picture had been replaced.
    EXPECT_TRUE(image->text().isEmpty());
    const QStringList captions = {QStringLiteral("Start The Time Clock"), QStringLiteral("Compact Time Clock Database"),
                                  QStringLiteral("Cancel"), QStringLiteral("Backup Time Clock Database"),
                                  QStringLiteral("Restore Time Clock Database")};
    std::vector<QImage> pictures;
    for (int i = 0; i < 5; ++i) {
        const QPushButton* b = panel.cmdStarter(i);
        ASSERT_FALSE(b->icon().isNull()) << i;
        EXPECT_EQ(b->iconSize(), QSize(32, 32));
        // A long caption takes two lines beside the picture, its words unchanged.
        const QStringList lines = b->text().split(QLatin1Char('\n'));
        // Joining the lines with a space gives back the caption only if the break took the place
        // of a single space.
        EXPECT_EQ(lines.join(QLatin1Char(' ')), captions[i]);
        // The lines together must leave 4 pixels of the button's height free, and below, the
        // picture plus the widest line must leave 12 of its width: a line of 100 pixels needs 32 +
        // 100 + 12 = 144.
        EXPECT_LE(lines.size() * b->fontMetrics().lineSpacing(), b->height() - 4) << captions[i].toStdString();
        EXPECT_LE(b->iconSize().height(), b->height());
        for (const QString& line : lines)
            EXPECT_LE(b->iconSize().width() + b->fontMetrics().horizontalAdvance(line) + 12, b->width()) << line.toStdString();
        pictures.push_back(b->icon().pixmap(32, 32).toImage());
    }
    // Starting j at i + 1 compares each pair once, ten pairs for five buttons. The pictures are
    // held as QImage because its comparison looks at the pixels.
    for (size_t i = 0; i < pictures.size(); ++i) {
        for (size_t j = i + 1; j < pictures.size(); ++j)
            EXPECT_NE(pictures[i], pictures[j]) << "buttons " << i << " and " << j << " show the same picture";
    }

    p.DbFilePath = folder.CopyBaseDatabase();
    frmBackup backup(p);
    frmRestore restore(p);
    QImage sides[2];
    int n = 0;
    // The casts give both pointers one type, without which the braced list could not be deduced.
    for (const QWidget* w : {static_cast<QWidget*>(&backup), static_cast<QWidget*>(&restore)}) {
        const auto* side = w->findChild<QLabel*>(QStringLiteral("SidePanel"));
        ASSERT_NE(side, nullptr);
        ASSERT_FALSE(side->pixmap().isNull());
        EXPECT_EQ(side->pixmap().size(), QSize(120, 226));
        EXPECT_TRUE(side->text().isEmpty());
        sides[n++] = side->pixmap().toImage();
    }
    EXPECT_NE(sides[0], sides[1]);
}

TEST_F(PanelWindowTest, TheSupportTipGivesTheDeploymentsNumberAndHours)
{
    // This has to come before the writes below, as it expects the wording used when neither
    // setting is there.
    EXPECT_EQ(TipString(211), QStringLiteral("Need help? Call Tempolark support at 1-800-555-0142, 8am to 4pm Pacific "
                                             "Standard Time, Monday to Friday, legal holidays excluded."));
    // The same settings as the clock's "Contact Us" reads.
    registry::Write(registry::Store::Machine, QStringLiteral("Tempolark"), QStringLiteral("Deployment"),
                    QStringLiteral("SupportPhone"), QStringLiteral("555-0100"));
    registry::Write(registry::Store::Machine, QStringLiteral("Tempolark"), QStringLiteral("Deployment"),
                    QStringLiteral("SupportHours"), QStringLiteral("9 to 5"));
    // The new values show without a restart, so the settings are read when the tip is asked for.
    // The hours replace the whole phrase after the number, days and holidays included; only the
    // full stop is the tip's own.
    EXPECT_EQ(TipString(211), QStringLiteral("Need help? Call Tempolark support at 555-0100, 9 to 5."));
}

TEST_F(PanelWindowTest, ACommentClickShowsTheDatabaseLocation)
{
    frmTcUtility panel(p);
    QTest::mouseClick(panel.lbComment(), Qt::LeftButton);
    // The path appears just as p holds it, with no change of separators.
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
    // heightForWidth tells how tall the wrapped text is at the label's present width. The panel is
    // not shown in this test, so SetComment has to size the label and the window itself rather
    // than leave it to a later layout.
    EXPECT_GE(comment->height(), comment->heightForWidth(comment->width()));
    EXPECT_LE(comment->geometry().bottom(), panel.height());
    // Growth is measured against the height taken before the comment was set; the label's fitting
    // inside would not alone show that the window made room.
    EXPECT_GT(panel.height(), before);
}

TEST_F(PanelWindowTest, StartButtonKeysAreExactAndAnUnknownKeyChangesNothing)
{
    frmTcUtility panel(p);
    const QStringList keys = {QStringLiteral("Tempolark"), QStringLiteral("CompactDb"), QStringLiteral("Cancel"),
                              QStringLiteral("Backup"), QStringLiteral("Restore")};
    // The keys are in button order and the buttons stay off from one round to the next: after
    // "CompactDb", 0 and 1 are off and 2 to 4 still on.
    for (int i = 0; i < 5; ++i) {
        panel.TurnOffStartButtons(keys[i]);
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(panel.cmdStarter(j)->isEnabled(), j > i) << keys[i].toStdString() << " button " << j;
    }
    // These differ from real keys only in case. With the five buttons off by now, a match that
    // ignored case would switch one on.
    panel.TurnOnStartButtons(QStringLiteral("backup"));
    panel.TurnOnStartButtons(QStringLiteral("tempolark"));
    for (int j = 0; j < 5; ++j)
        EXPECT_FALSE(panel.cmdStarter(j)->isEnabled());
    panel.TurnOnStartButtons(QStringLiteral("Backup"));
    EXPECT_TRUE(panel.cmdStarter(3)->isEnabled());
}

TEST_F(PanelWindowTest, TheClockIsStartedByItsFullPathInThePanelsFolderAndThePanelEnds)
{
    // A stand-in clock in the program folder that writes down the path it was started by. The
    // line is renamed into place whole: the redirection alone makes the file before it holds the
    // line, and a busy machine lets the test read it empty in between.
    const QString marker = folder.FilePath(QStringLiteral("started.txt"));
    // The name is joined on without a separator, so the folder's path must end in a slash.
    const QString standIn = folder.Path() + TimeClockFileName();
    // For a script started through its first line, $0 is the path the system was given, so a start
    // by bare name or relative path would show in the marker.
    Write(standIn, QStringLiteral("#!/bin/sh\necho \"$0\" > '%1.part' && mv '%1.part' '%1'\n").arg(marker).toLocal8Bit());
    // A newly written file has no execute permission, and without it the start would fail.
    QFile::setPermissions(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    p.StartDetached = [](const QString& path) { return QProcess::startDetached(path, {}); };

    frmTcUtility panel(p);
    panel.show();
    QTest::mouseClick(panel.cmdStarter(0), Qt::LeftButton);
    EXPECT_FALSE(panel.isVisible());
    QElapsedTimer waited;
    waited.start();
    // The panel hides during the click, but the detached script runs on its own time, so its
    // marker is awaited for up to five seconds.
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
