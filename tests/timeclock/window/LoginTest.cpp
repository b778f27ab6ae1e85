/*
 * Checks the two password gates, Allowed for the administrator and IsEmpPwdOk for an employee,
 * together with the login dialog they open. A test opens a throwaway database, queues the expected
 * dialogs and message boxes in a DialogScript, and then calls the gate. The expectations have to
 * be queued first, because the gate returns only after its dialog has been answered. Results are
 * read from the gate's return value, the flag in Program, the Passwords table, the LoginHooks
 * callbacks or the log.
 */
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/sound/SoundPlayer.h"
#include "support/DialogScript.h"
#include "support/TempProgramFolder.h"
#include "timeclock/window/Gates.h"
#include "timeclock/startup/Startup.h"
#include "timeclock/startup/Program.h"
#include "timeclock/window/frmLogin.h"

#include <QCoreApplication>
#include <QFile>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Gives each test its own program folder and Program. Tests that need a database call Open
// themselves, so they can choose the rows it starts with and set up logging beforehand.
class GateTest : public ::testing::Test {
protected:
    void Open(const QString& extraSql = {})
    {
        // Without extra SQL the base database is used as it stands; otherwise the statements are
        // applied to it before the program connects.
        const QString path = extraSql.isEmpty() ? folder.CopyBaseDatabase() : folder.DatabaseWithSql(extraSql);
        ASSERT_TRUE(p.VmAdoCn->Open(path));
        // The shared command object needs the connection as well; opening the connection alone
        // does not attach it.
        p.vmAdoCmd->SetActiveConnection(p.VmAdoCn.get());
    }
    int AdminRows()
    {
        ado::Recordset rs;
        EXPECT_TRUE(rs.Open(QStringLiteral("SELECT COUNT(*) FROM Passwords WHERE Type = 'Admin' AND UserName = 'Admin'"), *p.VmAdoCn));
        return rs.Field(0).toInt();
    }
    // Plays the person at the login dialog: types each password in turn and presses OK.
    static std::function<void(QDialog&)> Type(QStringList passwords, bool cancelAtEnd = false)
    {
        // The arguments are captured by value because the returned function runs later, inside the
        // modal dialog, when Type's own parameters are gone.
        return [passwords, cancelAtEnd](QDialog& dlg) {
            auto& login = static_cast<frmLogin&>(dlg);
            for (const QString& pw : passwords) {
                // An accepted password closes the dialog, so the passwords left in the list are
                // not typed into a closed window.
                if (!login.isVisible())
                    return;
                login.txtPassword->setText(pw);
                login.cmdOk->click();
            }
            if (cancelAtEnd && login.isVisible())
                login.cmdCancel->click();
        };
    }

    // Members are destroyed in reverse order, so the folder must stay declared before the Program:
    // the Program and its connection then go before the folder that holds the database.
    TempProgramFolder folder;
    Program p;
};

TEST_F(GateTest, AdministratorRowIsMadeOnceWhenMissing)
{
    Open(QStringLiteral("DELETE FROM Passwords;"));
    DialogScript script;
    IsAdminPasswordSet(p);
    // The second call has to find the row the first one made; a second insert would raise the
    // count to 2.
    IsAdminPasswordSet(p);
    EXPECT_EQ(AdminRows(), 1);
    EXPECT_FALSE(p.AdminPasswordIsSet);
    ado::Recordset rs;
    ASSERT_TRUE(rs.Open(QStringLiteral("SELECT PasWrd, Hint FROM Passwords"), *p.VmAdoCn));
    // Qt compares a null and an empty string as equal, so this does not tell a NULL column from an
    // empty text.
    EXPECT_EQ(rs.Field(QStringLiteral("PasWrd")).toString(), QString());
    EXPECT_EQ(rs.Field(QStringLiteral("Hint")).toString(), QString());
}

TEST_F(GateTest, PasswordFlagFollowsTheStoredText)
{
    // NULL and the empty text both mean that no password is set. A single blank counts as one, so
    // the stored text must not be trimmed before this test.
    struct Case {
        const char* sql;
        bool set;
    };
    const Case cases[] = {
        {"UPDATE Passwords SET PasWrd = NULL;", false},
        {"UPDATE Passwords SET PasWrd = '';", false},
        {"UPDATE Passwords SET PasWrd = ' ';", true},
        {"UPDATE Passwords SET PasWrd = 'x';", true},
    };
    for (const auto& c : cases) {
        // A new folder and Program for each case keep the flag left by one case from deciding the
        // next.
        TempProgramFolder own;
        Program program;
        ASSERT_TRUE(program.VmAdoCn->Open(own.DatabaseWithSql(QString::fromLatin1(c.sql))));
        program.vmAdoCmd->SetActiveConnection(program.VmAdoCn.get());
        DialogScript script;
        IsAdminPasswordSet(program);
        EXPECT_EQ(program.AdminPasswordIsSet, c.set) << c.sql;
    }
}

TEST_F(GateTest, AFailedReadKeepsTheGateClosed)
{
    Open(QStringLiteral("DROP TABLE Passwords;"));
    // Starting from false shows that the failed read itself turns the flag to true, so that a
    // password is still asked for.
    p.AdminPasswordIsSet = false;
    DialogScript script;
    script.ExpectChoose(QStringLiteral("Error"), 1); // Next
    IsAdminPasswordSet(p);
    EXPECT_TRUE(p.AdminPasswordIsSet);
}

TEST_F(GateTest, NoAdministratorPasswordOpensWithoutADialog)
{
    Open(QStringLiteral("DELETE FROM Passwords;"));
    DialogScript script;
    EXPECT_TRUE(Allowed(p, QStringLiteral("Admin")));
    // Allowed makes the missing administrator row on its way, even though it asks nothing.
    EXPECT_EQ(AdminRows(), 1);
    EXPECT_TRUE(script.Asked().empty());
}

TEST_F(GateTest, AdministratorPasswordMustMatchExactly)
{
    Open(QStringLiteral("UPDATE Passwords SET Hint = 'the bird';"));
    QString accepted;
    LoginHooks hooks;
    hooks.AdminPasswordAccepted = [&](const QString& pw) { accepted = pw; };
    DialogScript script;
    // "dorad" fails on case and "Dorad " on its trailing blank, which gives the two message boxes
    // expected below; the third try matches and ends the dialog.
    script.ExpectModal(QStringLiteral("Login"), Type({QStringLiteral("dorad"), QStringLiteral("Dorad "), QStringLiteral("Dorad")}));
    for (int i = 0; i < 2; ++i) {
        script.ExpectMsgBox(QStringLiteral("Invalid Password, try again!"), dialogs::Ok)
            .Style(dialogs::Information)
            .TextIs(QStringLiteral("Hint: the bird\r\n\r\nIs your Caps Lock key on?"));
    }
    EXPECT_TRUE(Allowed(p, QStringLiteral("Admin"), hooks));
    EXPECT_EQ(accepted, QStringLiteral("Dorad"));
}

TEST_F(GateTest, CancelAfterFailedTriesRefusesAndLeavesThePasswordBoxesAlone)
{
    Open();
    bool touched = false;
    LoginHooks hooks;
    hooks.AdminPasswordAccepted = [&](const QString&) { touched = true; };
    DialogScript script;
    // One empty password is typed and OK pressed, which counts as a failed try; Cancel then closes
    // the dialog.
    script.ExpectModal(QStringLiteral("Login"), Type({QString()}, true));
    script.ExpectMsgBox(QStringLiteral("Invalid Password, try again!"), dialogs::Ok).TextIs(
        QStringLiteral("Hint: (none set)\r\n\r\nIs your Caps Lock key on?"));
    EXPECT_FALSE(Allowed(p, QStringLiteral("Admin"), hooks));
    EXPECT_FALSE(touched);

    DialogScript closing;
    // Closing the dialog without its Cancel button must refuse in the same way.
    closing.ExpectModal(QStringLiteral("Login"), [](QDialog& dlg) { dlg.reject(); });
    EXPECT_FALSE(Allowed(p, QStringLiteral("Admin"), hooks));
}

TEST_F(GateTest, AdministratorRowDeletedMeanwhileRefusesByUserName)
{
    Open();
    DialogScript script;
    // The row has to vanish while the dialog is open. Deleted earlier, it would be made anew
    // without a password, and Allowed would let the person in without asking.
    script.ExpectModal(QStringLiteral("Login"), [this](QDialog& dlg) {
        p.VmAdoCn->Execute(QStringLiteral("DELETE FROM Passwords"));
        Type({QStringLiteral("Dorad")}, true)(dlg);
    });
    script.ExpectMsgBox(QStringLiteral("Login"), dialogs::Ok).TextIs(QStringLiteral("Invalid UserName, try again!"));
    EXPECT_FALSE(Allowed(p, QStringLiteral("Admin")));
}

TEST_F(GateTest, EmployeePasswordIsTrimmedButCaseSensitive)
{
    Open();
    DialogScript script;
    script.ExpectModal(QStringLiteral("Login"), [](QDialog& dlg) {
        auto& login = static_cast<frmLogin&>(dlg);
        EXPECT_EQ(login.lblLabels[0]->text(), QStringLiteral("Employee:"));
        EXPECT_EQ(login.txtUserName->text(), QStringLiteral("Ann Lee"));
        // "SECRET" is refused for its case, while "  secret  " passes once its outer blanks are
        // removed.
        Type({QStringLiteral("SECRET"), QStringLiteral("  secret  ")})(dlg);
    });
    script.ExpectMsgBox(QStringLiteral("Login"), dialogs::Ok).TextIs(QStringLiteral("Invalid Password, Please try again!"));
    EXPECT_TRUE(IsEmpPwdOk(p, QStringLiteral("secret"), QStringLiteral("Ann Lee")));
}

// A name longer than the Employee box shows its beginning, where a person reads it from; the whole
// name is in the box's tip.
TEST_F(GateTest, ALongEmployeeNameShowsItsBeginning)
{
    Open();
    const QString name = QStringLiteral("Abernathy-Llewellyn, Alexandra H");
    DialogScript script;
    script.ExpectModal(QStringLiteral("Login"), [&](QDialog& dlg) {
        auto& login = static_cast<frmLogin&>(dlg);
        // Lets pending layout work finish before the box is measured.
        QCoreApplication::processEvents();
        QLineEdit* box = login.txtUserName;
        ASSERT_EQ(box->text(), name);
        // If the name fitted, the checks below would hold wherever the box had scrolled to, so the
        // test stops here.
        ASSERT_GT(box->fontMetrics().horizontalAdvance(name), box->contentsRect().width()) << "the name fits the box";
        // The first letter stands at the box's left, where its text begins.
        EXPECT_EQ(box->cursorPosition(), 0);
        EXPECT_LE(box->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), box->contentsRect().left() + 4);
        EXPECT_EQ(box->toolTip().toStdString(), name.toStdString());
        login.cmdCancel->click();
    });
    EXPECT_FALSE(IsEmpPwdOk(p, QStringLiteral("secret"), name));
}

TEST_F(GateTest, StoredEmployeePasswordWithBlanksAroundItCanBeTyped)
{
    Open();
    DialogScript script;
    script.ExpectModal(QStringLiteral("Login"), Type({QStringLiteral("secret")}));
    // The typed text is trimmed, so the stored one must be trimmed too; otherwise " secret " could
    // never be matched.
    EXPECT_TRUE(IsEmpPwdOk(p, QStringLiteral(" secret "), QStringLiteral("Ann Lee")));
}

TEST_F(GateTest, LogStarsThePasswordArgumentAndNoOtherWord)
{
    p.Kit.SetLogFile(folder.FilePath(QStringLiteral("fsErrorLog.txt")));
    p.Kit.SetTracing(true);
    trap::SetKit(&p.Kit);
    // Passwords that are also pieces of the names the log holds.
    for (const QString& password : {QStringLiteral("e"), QStringLiteral("Time"), QStringLiteral("Lee")}) {
        Open(QStringLiteral("UPDATE Passwords SET PasWrd = '%1';").arg(password));
        // Clearing the log after Open makes the star count below cover this password's calls
        // alone.
        p.Kit.DeleteLog();
        DialogScript script;
        script.ExpectModal(QStringLiteral("Login"), Type({password}));
        // The wrong try adds its message box, and the right password then lets the gate return
        // true.
        script.ExpectModal(QStringLiteral("Login"), Type({QStringLiteral("wrong"), password}));
        script.ExpectMsgBox(QStringLiteral("Login"), dialogs::Ok);
        EXPECT_TRUE(Allowed(p, QStringLiteral("Admin")));
        EXPECT_TRUE(IsEmpPwdOk(p, password, QStringLiteral("Ann Lee")));
        p.CloseDatabase();

        QFile f(p.Kit.LogFile());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString log = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(log.contains(QStringLiteral("Enter frmTimeClock.IsEmpPwdOk(***, \"Ann Lee\")"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Enter frmTimeClock.Allowed(\"Admin\")"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Exit  frmTimeClock.IsEmpPwdOk"))) << log.toStdString();
        // Three stars are exactly the one masked argument. Replacing the password wherever it
        // occurs would also star the "e" in "Enter" or the "Lee" in "Ann Lee" and raise the count.
        EXPECT_EQ(log.count(QLatin1Char('*')), 3) << log.toStdString();
    }
}

TEST_F(GateTest, UnknownPurposeIsRefused)
{
    Open();
    frmLogin login(p, {});
    // The mode is chosen after construction and before the dialog is shown; a value other than the
    // known purposes must end in the error box with PasswordOk still false.
    login.LoginMode = QStringLiteral("Manager");
    DialogScript script;
    script.ExpectModal(QStringLiteral("Login"), nullptr);
    script.ExpectMsgBox(QStringLiteral("Why Me?"), dialogs::Ok)
        .Style(dialogs::Critical)
        .TextIs(QStringLiteral("frmLogin was called for an unknown purpose"));
    EXPECT_FALSE(dialogs::Modal(QStringLiteral("Login"), login));
    EXPECT_FALSE(login.PasswordOk);
}

TEST_F(GateTest, DialogLooksAndSounds)
{
    Open();
    p.HoverSoundOn = true;
    p.HoverSound = QStringLiteral("Swish");
    // The cast holds only while the Program under test carries the recording player.
    auto* player = static_cast<sound::RecordingSoundPlayer*>(p.Player.get());
    bool soundMenu = false;
    LoginHooks hooks;
    // The hook reads the local variable by reference and reports the menu as unticked, while
    // HoverSoundOn is true, so the two buttons must behave differently.
    hooks.SoundMenuTicked = [&] { return soundMenu; };
    frmLogin login(p, hooks);
    login.LoginMode = QStringLiteral("Admin");
    login.show();
    EXPECT_EQ(login.windowTitle(), QStringLiteral("Login"));
    EXPECT_EQ(login.lblLabels[0]->text(), QStringLiteral("Administrator:"));
    EXPECT_EQ(login.txtUserName->text(), QStringLiteral("Admin"));
    EXPECT_FALSE(login.txtUserName->isEnabled());
    // Eleven characters go in and ten remain, so the length limit also applies to text set from
    // code.
    login.txtPassword->setText(QStringLiteral("12345678901"));
    EXPECT_EQ(login.txtPassword->text(), QStringLiteral("1234567890"));
    EXPECT_EQ(login.txtPassword->echoMode(), QLineEdit::Password);

    // OK follows the sound menu, Cancel the settings read at start.
    QEvent enter(QEvent::Enter);
    // sendEvent delivers the event before it returns, so the effects can be checked at once
    // without moving a real mouse.
    QCoreApplication::sendEvent(login.cmdOk, &enter);
    EXPECT_TRUE(player->Played().empty());
    // The hover colour appears even when the sound is off.
    EXPECT_TRUE(login.cmdOk->styleSheet().contains(QStringLiteral("rgb(119,139,0)")));
    QCoreApplication::sendEvent(login.cmdCancel, &enter);
    // A single entry shows that Cancel played once and OK added nothing before it.
    EXPECT_EQ(player->Played(), std::vector<int>{106});
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(login.cmdCancel, &leave);
    EXPECT_TRUE(login.cmdCancel->styleSheet().contains(QStringLiteral("rgb(139,0,0)")));
    login.hide();
}

} // namespace
