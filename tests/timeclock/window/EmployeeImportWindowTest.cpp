/*
 * Drives the QuickBooks employee import through its File menu action and checks the boxes it
 * shows, the status line and the rows it leaves in Employees. A test writes a list into its
 * folder, starts the clock, queues the expected dialogs in a DialogScript and then triggers the
 * action, so the script has to be filled before the trigger. The faulty lists are made by
 * replacing bytes in one good list, so the expected counts and line numbers follow from its lines.
 * Where nothing may be stored, the employee count taken before the import is compared with the
 * count after it.
 */
#include "MainWindowTest.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/widgets/StatusBar.h"

#include "support/OddEntries.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>

namespace {

// An import asks this question first and then for the file, so the scripts queue the two in that
// order.
const QString IntroTitle = QStringLiteral("Do you wish to import Employees from QuickBooks?");
const QString FileTitle = QStringLiteral("Find and select 'QBLists.IIF', then click on Save");

class EmployeeImportWindowTest : public MainWindowTest {
protected:
    // The bytes go out in binary mode, so the CRLF line ends and the deliberately broken UTF-8
    // reach the import unchanged. The name is fixed: a second call in the same test replaces the
    // earlier list. The QFile closes on return, so the content is on disk before the path is used.
    QString WriteIif(const QByteArray& bytes)
    {
        const QString path = folder.FilePath(QStringLiteral("QBLists.IIF"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    int Count(const QString& sql) { return Query(sql).toInt(); }
};

const QByteArray GoodList = "!HDR\tPROD\tVER\tREL\tIIFVER\r\n"
                            "HDR\tQuickBooks Pro\tVersion 15.0D\tRelease R9P\t1\r\n"
                            "!EMP\tNAME\tSSNO\tFIRSTNAME\tLASTNAME\r\n"
                            "EMP\tAnn Lee\t111-11-1111\tAnn\tLee\r\n"
                            "EMP\tNo Number\t\tNo\tNumber\r\n"
                            "EMP\tBo Cole\t222-22-2222\tBo\tCole\r\n";

TEST_F(EmployeeImportWindowTest, ImportStoresTheListAndTellsWhatWasSkipped)
{
    frmTimeClock& w = Start(NoAdminPassword);
    const QString path = WriteIif(GoodList);
    {
        DialogScript script;
        script.ExpectMsgBox(IntroTitle, dialogs::Yes).TextContains(QStringLiteral("Social Security Numbers can not be"));
        // The file choice comes back with blanks around the path, and the import still has to find
        // the file.
        script.ExpectSaveFile(FileTitle, QStringLiteral("  ") + path + QStringLiteral(" ")).Existing(dialogs::ExistingFile::Pick);
        script.ExpectMsgBox(QStringLiteral("Finished Importing Employee List"), dialogs::Ok)
            .TextContains(QStringLiteral("Employees Processed: 2"))
            .TextContains(QStringLiteral("without a Social Security Number: 1"));
        w.mnuFileImpQbLists->trigger();
    }
    EXPECT_EQ(Msg(w), QStringLiteral("Finished Importing Employee List"));
    // The list carries no wage, so a stored employee is expected with a wage of 0.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM Employees WHERE SocSecNum IN ('111-11-1111', '222-22-2222') AND Wage = 0")), 2);
    // The clock is back in its ordinary mode with the File menu usable, so a second import could
    // be started.
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
    EXPECT_TRUE(w.mnuFile->menuAction()->isEnabled());
}

TEST_F(EmployeeImportWindowTest, UnknownVersionIsRefusedAndNothingIsStored)
{
    frmTimeClock& w = Start(NoAdminPassword);
    QByteArray list = GoodList;
    // Only the version differs from the list that imports cleanly, so the refusal can come from
    // nothing else.
    list.replace("Version 15.0D", "Version 16.0D");
    const QString path = WriteIif(list);
    const int before = Count(QStringLiteral("SELECT count(*) FROM Employees"));
    {
        DialogScript script;
        script.ExpectMsgBox(IntroTitle, dialogs::Yes);
        script.ExpectSaveFile(FileTitle, path).Existing(dialogs::ExistingFile::Pick);
        script.ExpectMsgBox(QStringLiteral("Unsupported Version of QuickBooks"), dialogs::Ok)
            .Style(dialogs::OkOnly | dialogs::Critical)
            .TextContains(QStringLiteral("Tempolark is currently unable to import employees from this Version\r\nof QuickBooks.\r\n\r\n"));
        w.mnuFileImpQbLists->trigger();
    }
    EXPECT_EQ(Msg(w), QStringLiteral("Unable to import employees from this file!"));
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM Employees")), before);
}

// Three ways out are tried in turn: No to the question, no file chosen, and a name with no file
// behind it. Only the last one ends in a message. The single count at the end covers all three.
TEST_F(EmployeeImportWindowTest, NoOrCancelledFileChoiceChangesNothing)
{
    frmTimeClock& w = Start(NoAdminPassword);
    const int before = Count(QStringLiteral("SELECT count(*) FROM Employees"));
    {
        DialogScript script;
        script.ExpectMsgBox(IntroTitle, dialogs::No);
        w.mnuFileImpQbLists->trigger();
    }
    {
        DialogScript script;
        script.ExpectMsgBox(IntroTitle, dialogs::Yes);
        // No path stands for a file choice that was cancelled.
        script.ExpectSaveFile(FileTitle, std::nullopt);
        w.mnuFileImpQbLists->trigger();
    }
    {
        DialogScript script;
        script.ExpectMsgBox(IntroTitle, dialogs::Yes);
        script.ExpectSaveFile(FileTitle, folder.FilePath(QStringLiteral("missing.IIF")));
        script.ExpectMsgBox(QStringLiteral("Import Employees From QuickBooks"), dialogs::Ok).TextContains(QStringLiteral("cannot be read"));
        w.mnuFileImpQbLists->trigger();
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM Employees")), before);
}

// Something else than a plain file chosen as the list (a FIFO another user of the folder made, a
// folder) is refused at once with a message that names what it is, and nothing is stored.
TEST_F(EmployeeImportWindowTest, AFifoOrFolderChosenIsRefusedAtOnceAndNamed)
{
    frmTimeClock& w = Start(NoAdminPassword);
    const int before = Count(QStringLiteral("SELECT count(*) FROM Employees"));
    const OddCase cases[] = {{OddKind::Fifo, "a FIFO"}, {OddKind::Folder, "a folder"}};
    for (const OddCase& c : cases) {
        SCOPED_TRACE(OddName(c.Kind));
        // Each kind gets a name of its own, because the entry planted in the first pass still
        // stands there in the second.
        const QString path = folder.FilePath(QStringLiteral("QBLists %1.IIF").arg(QLatin1String(OddName(c.Kind))));
        ASSERT_TRUE(PlantOdd(c.Kind, path, QString()));
        // The boxes are answered in the child; what they said comes back.
        const auto said = WithinSeconds(20, [&] {
            DialogScript script;
            script.ExpectMsgBox(IntroTitle, dialogs::Yes);
            script.ExpectSaveFile(FileTitle, path).Existing(dialogs::ExistingFile::Pick);
            script.ExpectMsgBox(QStringLiteral("Import Employees From QuickBooks"), dialogs::Ok);
            w.mnuFileImpQbLists->trigger();
            // Each box becomes one "title: text" line in the order shown, so the last line is the
            // refusal. The check below uses endsWith and need not repeat the wording of the
            // opening question.
            QByteArray asked;
            for (const DialogScript::Interaction& box : script.Asked())
                asked += box.title.toUtf8() + ": " + box.text.toUtf8() + '\n';
            return asked;
        });
        // An empty result means that the import did not come back within the 20 seconds, as
        // happens when a FIFO is opened for reading and nobody writes to it.
        ASSERT_TRUE(said.has_value()) << "the chosen file was waited on";
        EXPECT_TRUE(said->endsWith("Import Employees From QuickBooks: The file " + path.toUtf8() + " is " + c.Word
                                   + ", not a file.\r\nNo employees were imported.\n"))
            << said->toStdString();
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM Employees")), before);
}

// The list the administrator picked is read even when the name picked is a link to it.
TEST_F(EmployeeImportWindowTest, AListChosenThroughALinkIsImported)
{
    frmTimeClock& w = Start(NoAdminPassword);
    const QString chosen = folder.FilePath(QStringLiteral("Chosen.IIF"));
    // WriteIif runs first, so the target exists when the link is made. The dialog is then given
    // only the link's name.
    ASSERT_TRUE(QFile::link(WriteIif(GoodList), chosen));
    {
        DialogScript script;
        script.ExpectMsgBox(IntroTitle, dialogs::Yes);
        script.ExpectSaveFile(FileTitle, chosen).Existing(dialogs::ExistingFile::Pick);
        script.ExpectMsgBox(QStringLiteral("Finished Importing Employee List"), dialogs::Ok)
            .TextContains(QStringLiteral("Employees Processed: 2"));
        w.mnuFileImpQbLists->trigger();
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM Employees WHERE SocSecNum IN ('111-11-1111', '222-22-2222')")), 2);
}

// The label names the failing case in the test output, and says is the piece of the message that
// sets this case apart.
struct EmptyImportCase {
    const char* label;
    QByteArray bytes;
    const char* says;
};

TEST_F(EmployeeImportWindowTest, FileThatYieldsNoEmployeeSaysSoAndStoresNothing)
{
    QByteArray damaged = GoodList;
    damaged.replace("Ann\tLee", "Ren\xC3\xA9" "e\tLee\xFF");
    QByteArray marked = "\xEF\xBB\xBF" + GoodList;
    marked.replace("EMP\tBo Cole\t222-22-2222\tBo", "EMP\tB\xFF Cole\t222-22-2222\tB\xFF");
    // Searching for the name as well passes over the "!EMP" heading line, so the three header
    // lines stay and the employees go.
    QByteArray headerOnly = GoodList.left(GoodList.indexOf("EMP\tAnn"));
    const EmptyImportCase cases[] = {
        {"damaged UTF-8", damaged, "line 4 has a character that is not UTF-8"},
        {"damaged UTF-8 after its mark", marked, "line 6 has a character that is not UTF-8"},
        {"no employee line", headerOnly, "No employee line was found"},
        {"only lines without a number", headerOnly + "EMP\tNo Number\t\tNo\tNumber\r\n", "without a Social Security Number: 1"},
    };
    frmTimeClock& w = Start(NoAdminPassword);
    const int before = Count(QStringLiteral("SELECT count(*) FROM Employees"));
    for (const EmptyImportCase& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = WriteIif(c.bytes);
        {
            DialogScript script;
            script.ExpectMsgBox(IntroTitle, dialogs::Yes);
            script.ExpectSaveFile(FileTitle, path).Existing(dialogs::ExistingFile::Pick);
            script.ExpectMsgBox(QStringLiteral("Import Employees From QuickBooks"), dialogs::Ok)
                .TextContains(QString::fromLatin1(c.says))
                .TextContains(QStringLiteral("No employees were imported."));
            w.mnuFileImpQbLists->trigger();
        }
        EXPECT_NE(Msg(w), QStringLiteral("Finished Importing Employee List"));
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM Employees")), before);
    }
}

TEST_F(EmployeeImportWindowTest, NumberTooLongForItsFieldSkipsTheLineAndSaysWhy)
{
    frmTimeClock& w = Start(NoAdminPassword);
    QByteArray list = GoodList;
    // The number grows from 11 characters to 12. The 11 of the good list are accepted, so this is
    // one too many, and the processed count drops from 2 to 1.
    list.replace("222-22-2222", "222-22-22229");
    {
        DialogScript script;
        script.ExpectMsgBox(IntroTitle, dialogs::Yes);
        script.ExpectSaveFile(FileTitle, WriteIif(list)).Existing(dialogs::ExistingFile::Pick);
        script.ExpectMsgBox(QStringLiteral("Finished Importing Employee List"), dialogs::Ok)
            .TextContains(QStringLiteral("Employees Processed: 1"))
            .TextContains(QStringLiteral("with a Social Security Number longer than its field: 1"));
        w.mnuFileImpQbLists->trigger();
    }
    // The pattern would also find a number cut to fit, so the line must be skipped and not stored
    // shortened.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM Employees WHERE SocSecNum LIKE '222%'")), 0);
}

TEST_F(EmployeeImportWindowTest, ImportIsBehindTheAdministratorGate)
{
    // Started without NoAdminPassword, unlike the other tests, so the password question stands
    // before the import.
    frmTimeClock& w = Start();
    DialogScript script;
    // The gate asks for the administrator's password; cancelling it ends the entry before the question.
    script.ExpectModal(QStringLiteral("Login"), [](QDialog& dlg) { dlg.reject(); });
    w.mnuFileImpQbLists->trigger();
    // Nothing pending proves that the login box did appear; without this check an import that
    // never asked would go unnoticed.
    EXPECT_EQ(script.Pending(), 0);
}

} // namespace
