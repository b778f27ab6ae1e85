/*
 * Checks how the administrator's password and hint are changed, both through the free functions
 * that read and write the Passwords table and through the panel's boxes and buttons. The tests
 * first call Open, which builds a database in a temporary folder and connects the fixture's
 * program to it; the functions and the panel then work on that one connection. Results are read
 * back with SQL rather than taken from the panel alone. Where a test needs to see message boxes or
 * beeps, a DialogScript is created before the action that may raise them.
 */
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "support/DialogScript.h"
#include "support/TempProgramFolder.h"
#include "timeclock/window/Gates.h"
#include "timeclock/startup/Startup.h"
#include "timeclock/startup/Program.h"
#include "timeclock/window/PwPanel.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class PwPanelTest : public ::testing::Test {
protected:
    // The default row has blanks around its hint, so a read that fails to trim shows up. A failed
    // ASSERT in here leaves only this helper, not the test that called it.
    void Open(const QString& sql = QStringLiteral("UPDATE Passwords SET PasWrd = 'Dorad', Hint = '  the bird  ';"))
    {
        ASSERT_TRUE(p.VmAdoCn->Open(folder.DatabaseWithSql(sql)));
        p.vmAdoCmd->SetActiveConnection(p.VmAdoCn.get());
    }

    // The column name is pasted into the statement because SQL cannot bind a name as a parameter.
    // EXPECT is used since ASSERT needs a function returning void.
    QVariant Admin(const QString& column)
    {
        ado::Recordset rs;
        EXPECT_TRUE(rs.Open(QStringLiteral("SELECT %1 FROM Passwords WHERE Type = 'Admin' AND UserName = 'Admin'").arg(column),
                            *p.VmAdoCn));
        return rs.Field(0);
    }

    int Beeps(const DialogScript& script) const
    {
        int n = 0;
        for (const auto& asked : script.Asked())
            n += asked.kind == DialogScript::Kind::Beep ? 1 : 0;
        return n;
    }

    // Declared before the program, so it is destroyed after it: the database's folder outlives the
    // connection held in p.
    TempProgramFolder folder;
    Program p;
};

TEST_F(PwPanelTest, MatchingBoxesStoreThePasswordAsTypedAndTheHintTrimmed)
{
    Open();
    ASSERT_EQ(ApplyAdminPassword(*p.VmAdoCn, QStringLiteral("New Pw"), QStringLiteral("New Pw"), QStringLiteral("  it's new  ")),
              AdminPwApply::Stored);
    EXPECT_EQ(Admin(QStringLiteral("PasWrd")).toString(), QStringLiteral("New Pw"));
    EXPECT_EQ(Admin(QStringLiteral("Hint")).toString(), QStringLiteral("it's new"));
}

TEST_F(PwPanelTest, BoxesThatDifferOrAPasswordTooLongStoreNothing)
{
    Open();
    EXPECT_EQ(ApplyAdminPassword(*p.VmAdoCn, QStringLiteral("secret"), QStringLiteral("Secret"), QStringLiteral("h")),
              AdminPwApply::Mismatch);
    // The limit lies between these two calls: 16 characters are refused and 15 are stored.
    EXPECT_EQ(ApplyAdminPassword(*p.VmAdoCn, QStringLiteral("0123456789abcdef"), QStringLiteral("0123456789abcdef"), {}),
              AdminPwApply::TooLong);
    EXPECT_EQ(ApplyAdminPassword(*p.VmAdoCn, QStringLiteral("0123456789abcde"), QStringLiteral("0123456789abcde"), {}),
              AdminPwApply::Stored);
    // A refusal after a successful store must leave the stored 15 characters in place.
    ASSERT_EQ(ApplyAdminPassword(*p.VmAdoCn, QStringLiteral("x"), QStringLiteral("y"), {}), AdminPwApply::Mismatch);
    EXPECT_EQ(Admin(QStringLiteral("PasWrd")).toString(), QStringLiteral("0123456789abcde"));
}

TEST_F(PwPanelTest, TheHintIsReadTrimmedAndNoAdministratorRowGivesNone)
{
    Open();
    EXPECT_EQ(ReadAdminHint(*p.VmAdoCn), QStringLiteral("the bird"));
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("DELETE FROM Passwords")));
    // A missing row and a failed read both give no hint; only the error object tells them apart.
    ado::Error error;
    EXPECT_FALSE(ReadAdminHint(*p.VmAdoCn, &error));
    EXPECT_FALSE(error.IsSet());
}

TEST_F(PwPanelTest, ApplyWithDifferentBoxesSaysOopsAndKeepsTheTexts)
{
    Open();
    PwPanel panel(p);
    panel.SetText(0, QStringLiteral("abc"));
    panel.SetText(1, QStringLiteral("ABC"));
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Oops!"), dialogs::Ok)
        .TextIs(QStringLiteral("The passwords do not match, try again or cancel"))
        .Style(dialogs::Information);
    panel.cmdPw[0]->click();
    EXPECT_EQ(Admin(QStringLiteral("PasWrd")).toString(), QStringLiteral("Dorad"));
    EXPECT_EQ(panel.Text(0), QStringLiteral("abc"));
    EXPECT_EQ(panel.Text(1), QStringLiteral("ABC"));
}

TEST_F(PwPanelTest, ApplyWithTheLoginsPasswordKeepsItAndStoresTheHint)
{
    Open();
    PwPanel panel(p);
    panel.SetText(0, QStringLiteral("Dorad"));
    panel.SetText(1, QStringLiteral("Dorad"));
    DialogScript script;
    panel.LoadHint();
    EXPECT_EQ(panel.Text(2), QStringLiteral("the bird"));
    panel.SetText(2, QStringLiteral("a bird "));
    panel.cmdPw[0]->click();
    EXPECT_EQ(Admin(QStringLiteral("PasWrd")).toString(), QStringLiteral("Dorad"));
    EXPECT_EQ(Admin(QStringLiteral("Hint")).toString(), QStringLiteral("a bird"));
    EXPECT_TRUE(script.Asked().empty());
}

TEST_F(PwPanelTest, OpeningWithoutAnAdministratorRowLeavesTheHintBoxAlone)
{
    Open(QStringLiteral("DELETE FROM Passwords;"));
    PwPanel panel(p);
    // Text placed beforehand shows whether LoadHint overwrites the box when there is nothing to
    // load.
    panel.SetText(2, QStringLiteral("kept"));
    DialogScript script;
    panel.LoadHint();
    EXPECT_EQ(panel.Text(2), QStringLiteral("kept"));
}

TEST_F(PwPanelTest, BoxesTakeLettersDigitsAndBlanksOnlyAndBeepAtTheRest)
{
    Open();
    PwPanel panel(p);
    DialogScript script;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClicks(panel.nwpw[i], QStringLiteral("a,b'C 1!"));
        EXPECT_EQ(panel.Text(i), QStringLiteral("abC 1")) << i;
    }
    // The comma, the apostrophe and the exclamation mark are refused in each of three boxes: 3 x 3
    // = 9 beeps.
    EXPECT_EQ(Beeps(script), 9);
    // The hint box could hold several lines, so Return must be refused too, which makes the tenth
    // beep.
    QTest::keyClick(panel.nwpw[2], Qt::Key_Return);
    EXPECT_EQ(panel.Text(2), QStringLiteral("abC 1"));
    EXPECT_EQ(Beeps(script), 10);
    QTest::keyClick(panel.nwpw[0], Qt::Key_Backspace);
    EXPECT_EQ(panel.Text(0), QStringLiteral("abC "));
}

TEST_F(PwPanelTest, PasswordBoxesHoldTenCharactersAndTheHintFifty)
{
    Open();
    PwPanel panel(p);
    DialogScript script;
    QTest::keyClicks(panel.nwpw[0], QStringLiteral("abcdefghijk"));
    EXPECT_EQ(panel.Text(0), QStringLiteral("abcdefghij"));
    EXPECT_EQ(panel.PasswordBox(1)->echoMode(), QLineEdit::Password);
    QTest::keyClicks(panel.nwpw[2], QString(60, QLatin1Char('h')));
    EXPECT_EQ(panel.Text(2), QString(50, QLatin1Char('h')));
    // Text set by code takes another path than keystrokes, and must be cut to the same 50
    // characters.
    panel.SetText(2, QString(70, QLatin1Char('p')));
    EXPECT_EQ(panel.Text(2), QString(50, QLatin1Char('p')));
}

TEST_F(PwPanelTest, GettingTheFocusTrimsTheBox)
{
    Open();
    PwPanel panel(p);
    panel.SetText(2, QStringLiteral("  a hint  "));
    // The event is sent directly, so the result does not depend on the window system giving the
    // box focus.
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(panel.nwpw[2], &focus);
    EXPECT_EQ(panel.Text(2), QStringLiteral("a hint"));
    EXPECT_TRUE(panel.HintBox()->textCursor().hasSelection());
}

TEST_F(PwPanelTest, ClosingRefreshesThePasswordFlagAndHandsBackToTheWindow)
{
    Open();
    PwPanel panel(p);
    panel.SetText(0, QString());
    panel.SetText(1, QString());
    bool closed = false;
    panel.Closed = [&] { closed = true; };
    DialogScript script;
    // Set by hand to disagree with the blank password about to be stored: applying leaves the flag
    // as it is, and only closing brings it in line.
    p.AdminPasswordIsSet = true;
    panel.cmdPw[0]->click();
    EXPECT_TRUE(p.AdminPasswordIsSet);
    panel.cmdPw[1]->click();
    EXPECT_FALSE(p.AdminPasswordIsSet);
    EXPECT_TRUE(closed);
    // With the flag now false, access is granted without a login box, as the empty script
    // confirms.
    EXPECT_TRUE(Allowed(p, QStringLiteral("Admin")));
    EXPECT_TRUE(script.Asked().empty());
}

}
