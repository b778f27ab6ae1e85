#include "MainWindowTest.h"

#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/PaneHost.h"
#include "platform/widgets/StatusBar.h"
#include "timeclock/window/MaintenanceMenu.h"
#include "timeclock/reports/PrintRoutines.h"
#include "timeclock/window/frmLogin.h"
#include "timeclock/reports/frmScrnPrint.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>
#include <ostream>

namespace {

const QString ResetTitle = QStringLiteral("Caution, you are about to delete all time clock entries");

QString Scalar(ado::Connection& cn, const QString& sql)
{
    ado::Recordset rs;
    if (!rs.Open(sql, cn))
        return QStringLiteral("<failed: %1>").arg(rs.LastError().Description);
    return rs.Field(0).toString();
}

// Plays the administrator at the login dialog: types the password and presses OK.
std::function<void(QDialog&)> TypePassword(const QString& password)
{
    return [password](QDialog& dlg) {
        auto& login = static_cast<frmLogin&>(dlg);
        login.txtPassword->setText(password);
        login.cmdOk->click();
    };
}

class MaintenanceWindowTest : public MainWindowTest {
public:
    // A computer of the maintenance group, so the group is shown as on such a computer.
    MaintenanceWindowTest() { hostName = QStringLiteral("tempo-desk"); }

    // Starts the clock without an administrator password, on the base database changed by `sql`,
    // with the SQL command box open.
    frmTimeClock& StartWithQueryBox(const QString& sql)
    {
        frmTimeClock& w = Start(NoAdminPassword + sql);
        w.show();
        w.mnuFileQueryDb->trigger();
        return w;
    }

    QString LibraryTitle() { return QStringLiteral("DbVersion = ") + Scalar(*p.VmAdoCn, QStringLiteral("SELECT sqlite_version()")); }
    int TimeClockRows() { return Scalar(*p.VmAdoCn, QStringLiteral("SELECT COUNT(*) FROM TimeClock")).toInt(); }
};

// One maintenance entry: how to reach it, what it asks once past the gate, and what shows it ran.
struct EntryCase {
    const char* name;
    std::function<QAction*(frmTimeClock&)> entry;
    std::function<void(MaintenanceWindowTest&, DialogScript&)> expectDialogs;
    std::function<bool(frmTimeClock&)> ran;
};

void PrintTo(const EntryCase& c, std::ostream* os)
{
    *os << c.name;
}

const EntryCase Entries[] = {
    {"PrintToScreen", [](frmTimeClock& w) { return w.mnuPrintToScreen; }, nullptr,
     [](frmTimeClock& w) { return w.mnuPrintToScreen->isChecked() && w.Printing->PreviewOn(); }},
    {"ResetDb", [](frmTimeClock& w) { return w.mnuResetDb; },
     [](MaintenanceWindowTest&, DialogScript& s) { s.ExpectMsgBox(ResetTitle, dialogs::No); }, nullptr},
    {"DbSchema", [](frmTimeClock& w) { return w.mnuFileDbSchema; },
     [](MaintenanceWindowTest& t, DialogScript& s) {
         s.ExpectPrinter(QStringLiteral("Print"), std::nullopt);
         s.ExpectMsgBox(t.LibraryTitle(), dialogs::Ok).TextContains(QStringLiteral("TimeClock\r\n"));
     },
     nullptr},
    {"DbProps", [](frmTimeClock& w) { return w.mnuFileDbProps; },
     [](MaintenanceWindowTest& t, DialogScript& s) {
         s.ExpectMsgBox(t.LibraryTitle(), dialogs::Ok).TextContains(QStringLiteral("Data Source = "));
     },
     nullptr},
    {"QueryDb", [](frmTimeClock& w) { return w.mnuFileQueryDb; }, nullptr,
     [](frmTimeClock& w) { return w.mnuFileQueryDb->isChecked() && w.ScreenMode == QLatin1String("Query"); }},
    {"TestFunction", [](frmTimeClock& w) { return w.mnuFileTestFunction; },
     [](MaintenanceWindowTest&, DialogScript& s) {
         s.ExpectMsgBox(QStringLiteral("Current TimeOuts:"), dialogs::Ok);
         s.ExpectInput(QStringLiteral("TimeOut"), std::nullopt);
         s.ExpectMsgBox(QStringLiteral("Current TimeOuts:"), dialogs::Ok);
     },
     nullptr},
    {"ShowPws", [](frmTimeClock& w) { return w.mnuFileShowPws; }, nullptr,
     [](frmTimeClock& w) { return w.mnuFileShowPws->isChecked() && w.ScreenMode == QLatin1String("AdminShowPws"); }},
};

class MaintenanceEntryTest : public MaintenanceWindowTest, public ::testing::WithParamInterface<EntryCase> {
protected:
    // True when the entry did what it does; the dialogs it asks are checked by the script.
    bool Run(frmTimeClock& w, DialogScript& script)
    {
        const EntryCase& c = GetParam();
        if (c.expectDialogs)
            c.expectDialogs(*this, script);
        c.entry(w)->trigger();
        return c.ran ? c.ran(w) : script.Pending() == 0;
    }
};

TEST_P(MaintenanceEntryTest, RefusedLoginKeepsTheEntryFromRunning)
{
    frmTimeClock& w = Start();
    DialogScript script;
    script.ExpectModal(QStringLiteral("Login"), [](QDialog& dlg) { dlg.reject(); });
    GetParam().entry(w)->trigger();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(script.Asked().size(), 1u);
    EXPECT_FALSE(GetParam().entry(w)->isChecked());
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
}

TEST_P(MaintenanceEntryTest, TheAdministratorPasswordOpensTheEntry)
{
    frmTimeClock& w = Start();
    DialogScript script;
    script.ExpectModal(QStringLiteral("Login"), TypePassword(QStringLiteral("Dorad")));
    EXPECT_TRUE(Run(w, script));
}

TEST_P(MaintenanceEntryTest, WithoutAnAdministratorPasswordTheEntryOpensAtOnce)
{
    frmTimeClock& w = Start(NoAdminPassword);
    DialogScript script;
    EXPECT_TRUE(Run(w, script));
    for (const auto& asked : script.Asked())
        EXPECT_NE(asked.title, QStringLiteral("Login"));
}

INSTANTIATE_TEST_SUITE_P(Entries, MaintenanceEntryTest, ::testing::ValuesIn(Entries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MaintenanceWindowTest, QueryBoxTakesTheStatusBarsPaneAndGivesItBack)
{
    frmTimeClock& w = StartWithQueryBox({});
    EXPECT_EQ(w.SSSplitter1->PaneOf(w.txCmd), 5);
    EXPECT_TRUE(w.txCmd->isVisible());
    EXPECT_FALSE(w.StatusBar1->isVisible());
    EXPECT_EQ(w.txCmd->text(), QStringLiteral("Select * from DbVersion"));

    // Closing the box asks no password even once one is set: it only returns to the clock.
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("UPDATE Passwords SET PasWrd = 'Dorad'")));
    DialogScript script;
    w.mnuFileQueryDb->trigger();
    EXPECT_TRUE(script.Asked().empty());
    EXPECT_EQ(w.SSSplitter1->PaneOf(w.StatusBar1), 5);
    EXPECT_TRUE(w.StatusBar1->isVisible());
    EXPECT_FALSE(w.txCmd->isVisible());
    EXPECT_FALSE(w.mnuFileQueryDb->isChecked());
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
}

TEST_F(MaintenanceWindowTest, EnterInTheQueryBoxShowsAQuerysRowsInTheCardGrid)
{
    frmTimeClock& w = StartWithQueryBox(
        QStringLiteral("INSERT INTO Employees (LastName, FirstName, Wage) VALUES ('Abel', 'Ann', 10), ('Cole', 'Cy', 12);"));
    w.txCmd->setText(QStringLiteral("select LastName, Wage from Employees order by LastName"));
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Records Found"), dialogs::Ok).TextIs(QStringLiteral("2 Records Found"));
    QTest::keyClick(w.txCmd, Qt::Key_Return);
    EXPECT_TRUE(w.grdTimeCard->isVisible());
    QAbstractItemModel* shown = w.grdTimeCard->View()->model();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->rowCount(), 2);
    EXPECT_EQ(shown->columnCount(), 2);
    EXPECT_EQ(shown->index(1, 0).data().toString(), QStringLiteral("Cole"));
    for (int c = 0; c < shown->columnCount(); ++c)
        EXPECT_FALSE(w.grdTimeCard->IsColumnHidden(c)) << c;
    EXPECT_EQ(w.ScreenMode, QStringLiteral("Query"));
}

// Ann and Bob, for the roads that pick a name beside the query box.
const QString AnnAndBob = QStringLiteral(
    "INSERT INTO Employees (EmployeeId, LastName, FirstName, Wage) VALUES (1, 'Archer', 'Ann', 15), (2, 'Baker', 'Bob', 12);");

// `lookMs`: how long the person looked at the list before pressing (-1: at once).
void ClickName(frmTimeClock& w, qint64 EmployeeId, int lookMs = -1)
{
    QTableView* view = w.grdEmployees->View();
    const QRect cell = view->visualRect(view->model()->index(ListRowOf(w, EmployeeId), ListColName));
    ASSERT_TRUE(cell.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center(), lookMs);
}

// The query's rows are nobody's card: opened while Ann's card was shown, the query view has no
// name above its rows and its clock buttons are held, so no press punches Ann.
TEST_F(MaintenanceWindowTest, TheQueryViewHasNoEmployeeCaptionAndHeldClockButtons)
{
    frmTimeClock& w = Start(NoAdminPassword + AnnAndBob);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ClickName(w, 1);
    ASSERT_EQ(w.grdTimeCard->Caption(), QStringLiteral("Archer, Ann "));
    w.mnuFileQueryDb->trigger();
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Records Found"), dialogs::Ok);
    QTest::keyClick(w.txCmd, Qt::Key_Return);
    ASSERT_EQ(w.ScreenMode, QStringLiteral("Query"));
    EXPECT_EQ(w.grdTimeCard->Caption(), QString());
    EXPECT_FALSE(w.SelectedEmployee.has_value());
    for (QPushButton* b : w.cmdTimeClock)
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    QTest::mouseClick(w.cmdTimeClock[0], Qt::LeftButton);
    EXPECT_EQ(Scalar(*p.VmAdoCn, QStringLiteral("SELECT COUNT(*) FROM TimeClock")), QStringLiteral("0"));
}

// A name chosen beside the query's rows leaves the query view wholly: the box gives the status bar
// its place back, the menu entry is unticked, and the card, its caption and week line are Bob's.
TEST_F(MaintenanceWindowTest, ChoosingANameLeavesTheQueryViewWholly)
{
    frmTimeClock& w = Start(NoAdminPassword + AnnAndBob);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.mnuFileQueryDb->trigger();
    {
        DialogScript script;
        script.ExpectMsgBox(QStringLiteral("Records Found"), dialogs::Ok);
        QTest::keyClick(w.txCmd, Qt::Key_Return);
    }
    DialogScript none;
    ClickName(w, 2);

    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
    EXPECT_FALSE(w.mnuFileQueryDb->isChecked());
    EXPECT_FALSE(w.txCmd->isVisible());
    EXPECT_EQ(w.SSSplitter1->PaneControl(5), w.StatusBar1);
    EXPECT_TRUE(w.StatusBar1->isVisible());
    EXPECT_EQ(w.grdTimeCard->Caption(), QStringLiteral("Baker, Bob "));
    EXPECT_EQ(w.SelectedEmployeeId(), std::optional<qint64>(2));
    EXPECT_TRUE(w.TimeCardLocked);
    EXPECT_FALSE(w.grdTimeCard->Switches().AllowUpdate);
    EXPECT_FALSE(Msg(w).isEmpty());
    for (QPushButton* b : w.cmdTimeClock)
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    // Choosing the entry again opens the box afresh rather than closing a box that is not there.
    w.mnuFileQueryDb->trigger();
    EXPECT_TRUE(w.mnuFileQueryDb->isChecked());
    EXPECT_TRUE(w.txCmd->isVisible());
}

// A statement typed in the box may rename the people the list beside it names. A name clicked
// there after it is the person the database holds now: the card never shows the name the box
// replaced, and the press that follows punches them, with no box saying the name has changed.
TEST_F(MaintenanceWindowTest, ANameRenamedInTheQueryBoxIsPunchedFromTheListBesideIt)
{
    frmTimeClock& w = StartWithQueryBox(AnnAndBob);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.txCmd->setText(QStringLiteral("update Employees set FirstName = 'Robert' where EmployeeId = 2"));
    {
        DialogScript script;
        script.ExpectMsgBox(QStringLiteral("Records Changed"), dialogs::Ok);
        QTest::keyClick(w.txCmd, Qt::Key_Return);
    }
    DialogScript none;
    ClickName(w, 2);
    EXPECT_NE(w.grdTimeCard->Caption(), QStringLiteral("Baker, Bob "));
    // The list read again names him anew; the person reads it before pressing there again.
    if (!w.SelectedEmployee)
        ClickName(w, 2, 20000);
    ASSERT_EQ(w.grdTimeCard->Caption(), QStringLiteral("Baker, Robert "));
    QTest::mouseClick(w.cmdTimeClock[0], Qt::LeftButton);
    EXPECT_EQ(Scalar(*p.VmAdoCn, QStringLiteral("SELECT COUNT(*) FROM TimeClock WHERE EmployeeId = 2")), QStringLiteral("1"));
    EXPECT_TRUE(none.Asked().empty());
}

// A road back to the clock view taken while the box is open (a report) closes the box with it.
TEST_F(MaintenanceWindowTest, AReportPrintedBesideTheQueryBoxEndsWithTheBoxClosed)
{
    frmTimeClock& w = StartWithQueryBox(AnnAndBob);
    DialogScript script;
    script.ExpectPrinter(QStringLiteral("Print"), folder.FilePath(QStringLiteral("phone.pdf")));
    w.mnuPrintEmpList->trigger();
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
    EXPECT_FALSE(w.mnuFileQueryDb->isChecked());
    EXPECT_FALSE(w.txCmd->isVisible());
    EXPECT_EQ(w.SSSplitter1->PaneControl(5), w.StatusBar1);
}

// Ticking "Print To Screen" shows no empty page over the clock; the page opens with a report's
// first line, and a report that draws nothing (the printer dialog cancelled) leaves none behind.
TEST_F(MaintenanceWindowTest, PrintToScreenShowsNoEmptyPage)
{
    frmTimeClock& w = Start(NoAdminPassword + AnnAndBob);
    w.show();
    w.mnuPrintToScreen->trigger();
    ASSERT_TRUE(w.mnuPrintToScreen->isChecked());
    EXPECT_FALSE(w.Printing->ScrnPrintLoaded() && w.Printing->ScrnPrint().isVisible());
    {
        DialogScript script;
        script.ExpectPrinter(QStringLiteral("Print"), std::nullopt);
        w.mnuPrintEmpList->trigger();
    }
    EXPECT_FALSE(w.Printing->ScrnPrintLoaded() && w.Printing->ScrnPrint().isVisible());
    {
        DialogScript script;
        script.ExpectPrinter(QStringLiteral("Print"), folder.FilePath(QStringLiteral("phone.pdf")));
        w.mnuPrintEmpList->trigger();
    }
    ASSERT_TRUE(w.Printing->ScrnPrintLoaded());
    EXPECT_TRUE(w.Printing->ScrnPrint().isVisible());
    EXPECT_TRUE(w.Printing->ScrnPrint().HasLines());
    // Off and on again: the page comes back with the report it holds.
    w.mnuPrintToScreen->trigger();
    EXPECT_FALSE(w.Printing->ScrnPrint().isVisible());
    w.mnuPrintToScreen->trigger();
    EXPECT_TRUE(w.Printing->ScrnPrint().isVisible());
}

TEST_F(MaintenanceWindowTest, EnterInTheQueryBoxRunsACommandAndReportsTheRowsChanged)
{
    frmTimeClock& w = StartWithQueryBox(QStringLiteral(
        "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Posted) VALUES (1, 'HoursWorked', '2026-03-02 08:00:00', 0), "
        "(1, 'HoursWorked', '2026-03-03 08:00:00', -1);"));
    w.txCmd->setText(QStringLiteral("update TimeClock set Posted = -1 where Posted = 0"));
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Records Changed"), dialogs::Ok).TextIs(QStringLiteral("1 Records Changed"));
    QTest::keyClick(w.txCmd, Qt::Key_Return);
    EXPECT_EQ(Scalar(*p.VmAdoCn, QStringLiteral("SELECT COUNT(*) FROM TimeClock WHERE Posted = -1")), QStringLiteral("2"));
}

TEST_F(MaintenanceWindowTest, PasswordListingShowsThePasswordsInClear)
{
    frmTimeClock& w = Start(QStringLiteral("UPDATE Passwords SET Hint = 'bird';"));
    w.show();
    DialogScript script;
    script.ExpectModal(QStringLiteral("Login"), TypePassword(QStringLiteral("Dorad")));
    w.mnuFileShowPws->trigger();

    EXPECT_EQ(w.ScreenMode, QStringLiteral("AdminShowPws"));
    EXPECT_FALSE(w.grdEmployees->isVisible());
    EXPECT_EQ(w.grdTimeCard->Caption(), QStringLiteral("Passwords"));
    for (QPushButton* b : w.cmdTimeClock)
        EXPECT_FALSE(b->isEnabled());
    QTableView* view = w.grdTimeCard->View();
    ASSERT_NE(view->model(), nullptr);
    ASSERT_EQ(view->model()->rowCount(), 1);
    ASSERT_EQ(view->model()->columnCount(), 4);
    for (int c = 0; c < 4; ++c)
        EXPECT_FALSE(w.grdTimeCard->IsColumnHidden(c)) << c;
    const int column = w.Adodc1.ColumnIndex(QStringLiteral("PasWrd"));
    ASSERT_GE(column, 0);
    const QModelIndex pw = view->model()->index(0, column);
    EXPECT_EQ(view->itemDelegateForColumn(column), nullptr);
    EXPECT_EQ(pw.data(Qt::DisplayRole).toString(), QStringLiteral("Dorad"));
    EXPECT_EQ(view->model()->index(0, w.Adodc1.ColumnIndex(QStringLiteral("Hint"))).data().toString(), QStringLiteral("bird"));

    view->setCurrentIndex(pw);
    view->edit(pw);
    auto* editor = view->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(editor->text(), QStringLiteral("Dorad"));

    w.mnuFileShowPws->trigger();
    EXPECT_FALSE(w.mnuFileShowPws->isChecked());
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
    EXPECT_TRUE(w.grdEmployees->isVisible());
}

TEST_F(MaintenanceWindowTest, ResetFromTheMenuDeletesTheEntriesAndEmptiesTheCard)
{
    frmTimeClock& w = Start(NoAdminPassword + QStringLiteral(
        "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Posted) VALUES (1, 'HoursWorked', '2026-03-02 08:00:00', 0);"));
    DialogScript script;
    script.ExpectMsgBox(ResetTitle, dialogs::Yes);
    w.mnuResetDb->trigger();
    EXPECT_EQ(TimeClockRows(), 0);
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
}

TEST_F(MaintenanceWindowTest, PrintToScreenFollowsItsTickAndTheSchemaShowsOnThePreview)
{
    frmTimeClock& w = Start(NoAdminPassword);
    w.mnuPrintToScreen->trigger();
    ASSERT_TRUE(w.mnuPrintToScreen->isChecked());
    EXPECT_TRUE(w.Printing->PreviewOn());

    const QString pdf = folder.FilePath(QStringLiteral("schema.pdf"));
    {
        DialogScript script;
        script.ExpectPrinter(QStringLiteral("Print"), pdf);
        script.ExpectMsgBox(LibraryTitle(), dialogs::Ok);
        w.mnuFileDbSchema->trigger();
    }
    std::vector<QString> paper;
    for (const print::Op& op : w.Printing->Printer.Recording()) {
        if (op.kind == print::Op::Kind::Text)
            paper.push_back(op.text);
    }
    std::vector<QString> screen;
    for (const print::Op& op : w.Printing->ScrnPrint().Recording()) {
        if (op.kind == print::Op::Kind::Text)
            screen.push_back(op.text);
    }
    EXPECT_FALSE(paper.empty());
    EXPECT_EQ(screen, paper);

    w.mnuPrintToScreen->trigger();
    EXPECT_FALSE(w.mnuPrintToScreen->isChecked());
    EXPECT_FALSE(w.Printing->PreviewOn());
    EXPECT_FALSE(w.Printing->ScrnPrint().isVisible());
}

} // namespace
