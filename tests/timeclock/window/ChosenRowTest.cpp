#include "MainWindowTest.h"

#include "platform/widgets/DataGrid.h"
#include "timeclock/clock/EmployeeList.h"
#include "timeclock/window/frmLogin.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleHints>
#include <QTableView>
#include <QTest>

#include <functional>
#include <ostream>
#include <set>

namespace {

// Barbara, Charlotte and Dora are at work, Dora with a second open row; Eve is not; Fay has a clock
// password. No administrator password.
const QString Staff = NoAdminPassword
    + QStringLiteral("INSERT INTO Employees (EmployeeId, LastName, FirstName, MI, Wage, EmpPwd) VALUES "
                     "(1, 'Adams', 'Barbara', NULL, 15, NULL), (2, 'Baker', 'Charlotte', NULL, 15, NULL),"
                     "(3, 'Cole', 'Dora', NULL, 15, NULL), (4, 'Dunn', 'Eve', NULL, 15, NULL),"
                     "(5, 'Ford', 'Fay', NULL, 15, 'fay1');"
                     "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Posted) VALUES "
                     "(1, 'HoursWorked', '2026-03-09 07:00:00', 0), (2, 'HoursWorked', '2026-03-09 07:10:00', 0),"
                     "(3, 'HoursWorked', '2026-03-09 07:20:00', 0), (3, 'HoursWorked', '2026-03-09 06:00:00', 0);");

class ChosenRowTest;

// A road from a chosen name to wherever the list and the card stand after it; the dialogs it asks
// are scripted by the road itself.
struct Road {
    const char* name;
    std::function<void(ChosenRowTest&, frmTimeClock&, DialogScript&)> take;
};

void PrintTo(const Road& road, std::ostream* os)
{
    *os << road.name;
}

class ChosenRowTest : public MainWindowTest, public ::testing::WithParamInterface<Road> {
public:
    // A computer of the maintenance group, where the File menu offers the query box.
    ChosenRowTest() { hostName = QStringLiteral("tempo-desk"); }

    frmTimeClock& Open(const QString& sql = Staff)
    {
        frmTimeClock& w = Start(sql);
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
        return w;
    }

    static QTableView* List(frmTimeClock& w) { return w.grdEmployees->View(); }

    static QPoint RowCentre(frmTimeClock& w, int row)
    {
        return List(w)->visualRect(w.ListRs.index(row, ListColName)).center();
    }

    // Presses the button of a list row with the mouse, after looking at the list for `lookMs`
    // (-1: at once).
    static void ClickRow(frmTimeClock& w, int row, int lookMs = -1)
    {
        ASSERT_GE(row, 0);
        List(w)->scrollTo(w.ListRs.index(row, ListColName));
        QTest::mouseClick(List(w)->viewport(), Qt::LeftButton, {}, RowCentre(w, row), lookMs);
        QCoreApplication::processEvents();
    }
    static void ClickEmployee(frmTimeClock& w, qint64 id) { ClickRow(w, ListRowOf(w, id)); }

    static void ShowWorkingList(frmTimeClock& w) { ClickRow(w, w.ListRs.RowCount() - 1); }

    int OpenRows(qint64 id)
    {
        return Query(QStringLiteral("SELECT COUNT(*) FROM TimeClock WHERE TimeOut IS NULL AND EmployeeId = %1").arg(id)).toInt();
    }
    QString Pdf(const char* name) const { return folder.FilePath(QString::fromLatin1(name)); }
};

// The rows the list frames, and its current row: both the chosen person's row, or none at all
// where nobody is chosen or the list does not hold them. The card names whom the buttons act for.
void ExpectTheListMarksTheCardsPerson(frmTimeClock& w, const std::string& after)
{
    QTableView* list = w.grdEmployees->View();
    const bool employees = w.ScreenMode != QLatin1String("OldPP");
    const int chosen = w.SelectedEmployee && employees ? ListRowOf(w, *w.SelectedEmployeeId()) : -1;
    std::set<int> framed;
    for (const QModelIndex& cell : list->selectionModel()->selectedIndexes())
        framed.insert(cell.row());
    EXPECT_EQ(framed, chosen < 0 ? std::set<int>{} : std::set<int>{chosen}) << after;
    EXPECT_EQ(list->currentIndex().row(), chosen) << after;
    EXPECT_EQ(w.grdTimeCard->Caption(), w.SelectedEmployee ? (*w.SelectedEmployee)[ListColName] : QString()) << after;
}

const Road Roads[] = {
    {"PunchedOutOfTheWorkingList",
     [](ChosenRowTest& t, frmTimeClock& w, DialogScript&) {
         ChosenRowTest::ShowWorkingList(w);
         ChosenRowTest::ClickEmployee(w, 1);
         ClickButton(w.cmdTimeClock[0]);
         ASSERT_EQ(t.OpenRows(1), 0);
         ASSERT_EQ(ListRowOf(w, 1), -1);
         ASSERT_EQ(w.SelectedEmployeeId(), std::optional<qint64>(1));
     }},
    {"PunchedOutOfOneOfTwoOpenRows",
     [](ChosenRowTest& t, frmTimeClock& w, DialogScript&) {
         ChosenRowTest::ShowWorkingList(w);
         ChosenRowTest::ClickEmployee(w, 3);
         ClickButton(w.cmdTimeClock[0]);
         ASSERT_EQ(t.OpenRows(3), 1);
         ASSERT_GE(ListRowOf(w, 3), 0);
     }},
    {"PunchedInFromTheFullList",
     [](ChosenRowTest&, frmTimeClock& w, DialogScript&) {
         ChosenRowTest::ClickEmployee(w, 4);
         ClickButton(w.cmdTimeClock[0]);
     }},
    {"PrinterDialogCancelled",
     [](ChosenRowTest&, frmTimeClock& w, DialogScript& s) {
         ChosenRowTest::ShowWorkingList(w);
         ChosenRowTest::ClickEmployee(w, 1);
         ClickButton(w.cmdTimeClock[0]);
         s.ExpectPrinter(QStringLiteral("Print"), std::nullopt);
         ClickButton(w.cmdTimeClock[2]);
     }},
    {"CardCorrectedAndLocked",
     [](ChosenRowTest&, frmTimeClock& w, DialogScript&) {
         ChosenRowTest::ClickEmployee(w, 2);
         ClickButton(w.cmdTimeClock[1]);
         ASSERT_FALSE(w.TimeCardLocked);
         ClickButton(w.cmdTimeClock[1]);
         ASSERT_TRUE(w.TimeCardLocked);
     }},
    {"WrongEmployeePassword",
     [](ChosenRowTest&, frmTimeClock& w, DialogScript& s) {
         ChosenRowTest::ClickEmployee(w, 2);
         s.ExpectModal(QStringLiteral("Login"), [](QDialog& dlg) {
             auto& login = static_cast<frmLogin&>(dlg);
             login.txtPassword->setText(QStringLiteral("wrong"));
             login.cmdOk->click();
             if (login.isVisible())
                 login.cmdCancel->click();
         });
         s.ExpectMsgBox(QStringLiteral("Login"), dialogs::Ok).TextIs(QStringLiteral("Invalid Password, Please try again!"));
         ChosenRowTest::ClickEmployee(w, 5);
     }},
    {"SameNameAgainInTheWorkingList",
     [](ChosenRowTest&, frmTimeClock& w, DialogScript&) {
         ChosenRowTest::ShowWorkingList(w);
         ChosenRowTest::ClickEmployee(w, 2);
         ChosenRowTest::ClickEmployee(w, 2);
     }},
    {"PhoneListPrinted",
     [](ChosenRowTest& t, frmTimeClock& w, DialogScript& s) {
         ChosenRowTest::ClickEmployee(w, 2);
         s.ExpectPrinter(QStringLiteral("Print"), t.Pdf("phone.pdf"));
         ChooseFromMenu(w, w.mnuReports, w.mnuPrintEmpList);
     }},
    {"OvertimePanelClosed",
     [](ChosenRowTest&, frmTimeClock& w, DialogScript&) {
         ChosenRowTest::ClickEmployee(w, 2);
         ChooseFromMenu(w, w.mnuAdmin, w.mnuAdminOvtCal);
         ClickButton(w.cmdOvtMethod[1]);
     }},
    {"GridFontChanged",
     [](ChosenRowTest&, frmTimeClock& w, DialogScript& s) {
         ChosenRowTest::ShowWorkingList(w);
         ChosenRowTest::ClickEmployee(w, 2);
         s.ExpectFont(QStringLiteral("Select Grid Body Font"), QFont(QStringLiteral("Arial"), 14));
         ChooseFromMenu(w, w.mnuAdmin, w.mnuSelGridBodyFont);
     }},
    {"QueryBoxOpened",
     [](ChosenRowTest&, frmTimeClock& w, DialogScript&) {
         ChosenRowTest::ClickEmployee(w, 2);
         ChooseFromMenu(w, w.mnuFile, w.mnuFileQueryDb);
     }},
    {"NameChosenBesideTheQueryBox",
     [](ChosenRowTest&, frmTimeClock& w, DialogScript&) {
         ChosenRowTest::ClickEmployee(w, 2);
         ChooseFromMenu(w, w.mnuFile, w.mnuFileQueryDb);
         ChosenRowTest::ClickEmployee(w, 4);
         ASSERT_EQ(w.SelectedEmployeeId(), std::optional<qint64>(4));
     }},
    {"ClosedPayPeriodListShown",
     [](ChosenRowTest&, frmTimeClock& w, DialogScript&) {
         ChosenRowTest::ClickEmployee(w, 2);
         ChooseFromMenu(w, w.mnuAdmin, w.mnuReOpenPP);
     }},
};

// Whatever road was taken, the list frames no other person than the one whose card is shown, and no
// key or press on the list that is not a click on a name moves the frame; the punch button then
// acts for the person the card names, and for nobody else.
TEST_P(ChosenRowTest, TheListFramesOnlyThePersonTheButtonsActFor)
{
    frmTimeClock& w = Open();
    {
        DialogScript script;
        GetParam().take(*this, w, script);
        QCoreApplication::processEvents();
    }
    ExpectTheListMarksTheCardsPerson(w, "after the road");

    QTableView* list = List(w);
    list->setFocus();
    DialogScript none;
    const std::pair<Qt::Key, const char*> keys[] = {
        {Qt::Key_Space, "Space"},     {Qt::Key_Down, "Down"}, {Qt::Key_Up, "Up"},     {Qt::Key_End, "End"},
        {Qt::Key_Home, "Home"},       {Qt::Key_PageDown, "PageDown"}, {Qt::Key_PageUp, "PageUp"},
        {Qt::Key_C, "the letter c"}, {Qt::Key_Return, "Return"},
    };
    for (const auto& [key, name] : keys) {
        QTest::keyClick(list, key);
        QCoreApplication::processEvents();
        ExpectTheListMarksTheCardsPerson(w, std::string("after ") + name);
    }
    QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    ExpectTheListMarksTheCardsPerson(w, "after Ctrl+Space");

    // A press on a name that slides off it before the release chooses nobody, and frames nobody.
    const int other = w.ListRs.RowCount() > 1 ? 1 : 0;
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, RowCentre(w, other));
    QTest::mouseMove(list->viewport(), QPoint(RowCentre(w, other).x(), list->viewport()->height() - 2));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, QPoint(RowCentre(w, other).x(), list->viewport()->height() - 2));
    ExpectTheListMarksTheCardsPerson(w, "after a press slid off a name");
    // A Ctrl press on the framed name takes the frame away from nobody chosen.
    if (const int framed = list->currentIndex().row(); framed >= 0) {
        QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::ControlModifier, RowCentre(w, framed));
        ExpectTheListMarksTheCardsPerson(w, "during a Ctrl press on the framed name");
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(1, list->viewport()->height() - 2));
    }
    ExpectTheListMarksTheCardsPerson(w, "after the Ctrl press");
    EXPECT_TRUE(none.Asked().empty());

    // The punch acts for the card's person alone.
    if (w.SelectedEmployee && w.cmdTimeClock[0]->isEnabled() && w.ScreenMode == QLatin1String("TimeClock")) {
        const qint64 shown = *w.SelectedEmployeeId();
        QStringList before;
        for (qint64 id = 1; id <= 5; ++id)
            before << QString::number(OpenRows(id));
        ClickButton(w.cmdTimeClock[0]);
        for (qint64 id = 1; id <= 5; ++id)
            EXPECT_EQ(OpenRows(id) != before[static_cast<int>(id - 1)].toInt(), id == shown) << "employee " << id;
        ExpectTheListMarksTheCardsPerson(w, "after the punch");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, ChosenRowTest, ::testing::ValuesIn(Roads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

// A business of a thousand, every other one at work.
const QString Thousand = NoAdminPassword
    + QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                     "INSERT INTO Employees (EmployeeId, LastName, FirstName, Wage) "
                     "SELECT i, printf('Name%04d', i), 'Staff', 15 FROM n;"
                     "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Posted) "
                     "SELECT EmployeeId, 'HoursWorked', '2026-03-09 07:00:00', 0 FROM Employees WHERE EmployeeId % 2 = 0;");

// Whether the list shows its first row whole at its top edge.
bool OpensAtItsTop(frmTimeClock& w)
{
    QTableView* list = w.grdEmployees->View();
    return list->verticalScrollBar()->value() == 0 && list->visualRect(w.ListRs.index(0, ListColName)).top() >= 0
        && list->indexAt(QPoint(2, 2)).row() == 0;
}

void ScrollToTheEnd(frmTimeClock& w)
{
    QTableView* list = w.grdEmployees->View();
    list->scrollToBottom();
    QCoreApplication::processEvents();
    ASSERT_GT(list->verticalScrollBar()->value(), 0);
}

// The toggle row is the last of a thousand: the person scrolls to the end to press it. The list it
// opens is another list, and shows its first names, not the place the other one was scrolled to.
TEST_F(ChosenRowTest, EachListOpensAtItsTopWhereverTheOtherWasScrolled)
{
    frmTimeClock& w = Open(Thousand);
    w.resize(1000, 700);
    QCoreApplication::processEvents();
    QTableView* list = List(w);

    ScrollToTheEnd(w);
    ShowWorkingList(w);
    ASSERT_EQ(w.grdEmployees->Caption(), PunchedInCaption);
    ASSERT_EQ(w.ListRs.RowCount(), 501);
    QCoreApplication::processEvents();
    EXPECT_TRUE(OpensAtItsTop(w)) << "working list at " << list->verticalScrollBar()->value();

    // The person scrolls the 500 names to their end before pressing its toggle row.
    ScrollToTheEnd(w);
    ClickRow(w, w.ListRs.RowCount() - 1, 20000);
    ASSERT_EQ(w.grdEmployees->Caption(), AllEmployeesCaption);
    QCoreApplication::processEvents();
    EXPECT_TRUE(OpensAtItsTop(w)) << "full list at " << list->verticalScrollBar()->value();

    // The menu entry opens it the same way.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
    ChooseFromMenu(w, w.mnuAdmin, w.mnuAdminWhosPunchedIn);
    ASSERT_EQ(w.grdEmployees->Caption(), PunchedInCaption);
    QCoreApplication::processEvents();
    EXPECT_TRUE(OpensAtItsTop(w)) << "working list from the menu at " << list->verticalScrollBar()->value();

    // Filled again in place, after a punch, the working list stays where the person was.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
    QCoreApplication::processEvents();
    const int place = list->verticalScrollBar()->value();
    const int row = list->indexAt(QPoint(2, list->viewport()->height() / 2)).row();
    ASSERT_GT(row, 0);
    const qint64 id = *EmployeeIdOf(w.ListRs.Value(row, ListColEmployeeId));
    ClickRow(w, row);
    ASSERT_EQ(w.SelectedEmployeeId(), std::optional<qint64>(id));
    ClickButton(w.cmdTimeClock[0]);
    ASSERT_EQ(ListRowOf(w, id), -1);
    EXPECT_EQ(list->verticalScrollBar()->value(), place);
}

// Eve worked from seven to eight this morning; the administrator adds the hour from five to six.
TEST_F(ChosenRowTest, ALockedCorrectionShowsItsRowInTimeOrderAndTheWeekLineItMakes)
{
    frmTimeClock& w = Open(Staff + QStringLiteral(
        "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) VALUES "
        "(4, 'HoursWorked', '2026-03-09 07:00:00', '2026-03-09 08:00:00', 1, 0);"));
    ClickEmployee(w, 4);
    ASSERT_TRUE(Msg(w).startsWith(QStringLiteral("HrsThisWk:1.00"))) << Msg(w).toStdString();
    ClickButton(w.cmdTimeClock[1]);
    ASSERT_FALSE(w.TimeCardLocked);

    QTableView* card = w.grdTimeCard->View();
    const int timeIn = w.Adodc1.ColumnIndex(QStringLiteral("TimeIn"));
    const int timeOut = w.Adodc1.ColumnIndex(QStringLiteral("TimeOut"));
    card->setCurrentIndex(card->model()->index(0, timeIn));
    QTest::keyClick(card, Qt::Key_Down);
    ASSERT_EQ(card->model()->rowCount(), 2);
    const auto type = [&](int column, const char* text) {
        const QModelIndex cell = card->model()->index(1, column);
        card->setCurrentIndex(cell);
        card->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(card->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, QString::fromLatin1(text));
        QTest::keyClick(editor, Qt::Key_Tab);
    };
    type(timeIn, "5:00 am");
    type(timeOut, "6:00 am");

    DialogScript none;
    ClickButton(w.cmdTimeClock[1]);
    ASSERT_TRUE(w.TimeCardLocked);
    EXPECT_EQ(Query(QStringLiteral("SELECT COUNT(*) FROM TimeClock WHERE EmployeeId = 4")).toInt(), 2);

    EXPECT_TRUE(Msg(w).startsWith(QStringLiteral("HrsThisWk:2.00"))) << Msg(w).toStdString();
    ASSERT_EQ(card->model()->rowCount(), 2);
    EXPECT_EQ(card->model()->index(0, timeIn).data(Qt::EditRole).toDateTime(), QDateTime(QDate(2026, 3, 9), QTime(5, 0)));
    EXPECT_EQ(card->model()->index(1, timeIn).data(Qt::EditRole).toDateTime(), QDateTime(QDate(2026, 3, 9), QTime(7, 0)));
    EXPECT_EQ(w.grdTimeCard->Caption(), QStringLiteral("Dunn, Eve "));
    ExpectTheListMarksTheCardsPerson(w, "after the lock");
}

// The keys that moved the list's frame scroll a list of a thousand instead, from the place it
// shows, and the frame stays on the chosen person.
TEST_F(ChosenRowTest, KeysScrollTheListAndLeaveTheFrameWhereItIs)
{
    frmTimeClock& w = Open(Thousand);
    w.resize(1000, 700);
    QCoreApplication::processEvents();
    QTableView* list = List(w);
    QScrollBar* bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 2 * bar->pageStep());
    ClickEmployee(w, 500);
    ASSERT_EQ(w.SelectedEmployeeId(), std::optional<qint64>(500));
    list->setFocus();
    bar->setValue(bar->maximum() / 2);
    const int middle = bar->value();

    const struct {
        Qt::Key key;
        const char* name;
        std::function<int(int)> to;
    } keys[] = {
        {Qt::Key_Down, "Down", [](int at) { return at + 1; }},
        {Qt::Key_Up, "Up", [](int at) { return at - 1; }},
        {Qt::Key_PageDown, "PageDown", [bar](int at) { return at + bar->pageStep(); }},
        {Qt::Key_PageUp, "PageUp", [bar](int at) { return at - bar->pageStep(); }},
        {Qt::Key_End, "End", [bar](int) { return bar->maximum(); }},
        {Qt::Key_Home, "Home", [](int) { return 0; }},
        {Qt::Key_PageDown, "PageDown from the top", [bar](int) { return bar->pageStep(); }},
    };
    ASSERT_EQ(bar->value(), middle);
    for (const auto& k : keys) {
        const int before = bar->value();
        QTest::keyClick(list, k.key);
        QCoreApplication::processEvents();
        EXPECT_EQ(bar->value(), k.to(before)) << k.name;
        ExpectTheListMarksTheCardsPerson(w, std::string("after ") + k.name);
    }
    EXPECT_EQ(w.SelectedEmployeeId(), std::optional<qint64>(500));
}

// Two presses on the row that toggles the lists: the list the first press opened stands under the
// second, at its top, with a name where the toggle row was. The second press is the first one's
// double, and chooses nobody, whichever way the lists are toggled and whatever carries it: a press,
// the double click alone that a real display sends in its place, or a press a little after the
// double-click interval, as people press twice when a list is slow to answer.
TEST_F(ChosenRowTest, ADoublePressOnTheToggleRowChoosesNobody)
{
    frmTimeClock& w = Open(Thousand);
    w.resize(1000, 700);
    QCoreApplication::processEvents();
    QTableView* list = List(w);
    const quint64 interval = static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    quint64 at = 5'000'000;
    const auto press = [&](const QPointF& point, QEvent::Type type) {
        const QPointF global = list->viewport()->mapToGlobal(point);
        QMouseEvent down(type, point, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        down.setTimestamp(at);
        QApplication::sendEvent(list->viewport(), &down);
        QMouseEvent up(QEvent::MouseButtonRelease, point, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        up.setTimestamp(at);
        QApplication::sendEvent(list->viewport(), &up);
        QCoreApplication::processEvents();
    };
    const struct {
        const char* what;
        QEvent::Type type;
        quint64 gap;
    } seconds[] = {
        {"a press 150 ms after", QEvent::MouseButtonPress, 150},
        {"a double click 150 ms after", QEvent::MouseButtonDblClick, 150},
        {"a press just after the double-click interval", QEvent::MouseButtonPress, interval + 10},
    };
    DialogScript none;
    for (const auto& second : seconds) {
        for (const QString& opened : {PunchedInCaption, AllEmployeesCaption}) {
            ScrollToTheEnd(w);
            const QPointF toggle = QRectF(list->visualRect(w.ListRs.index(w.ListRs.RowCount() - 1, ListColName))).center();
            press(toggle, QEvent::MouseButtonPress);
            ASSERT_EQ(w.grdEmployees->Caption(), opened);
            ASSERT_GE(list->indexAt(toggle.toPoint()).row(), 0);
            ASSERT_LT(list->indexAt(toggle.toPoint()).row(), w.ListRs.RowCount() - 1);
            at += second.gap;
            press(toggle, second.type);
            EXPECT_EQ(w.SelectedEmployeeId(), std::nullopt) << opened.toStdString() << ", " << second.what;
            EXPECT_EQ(w.grdEmployees->Caption(), opened);
            ExpectTheListMarksTheCardsPerson(w, "after the double press");
            at += 2 * interval + 1000;
        }
    }
    EXPECT_TRUE(none.Asked().empty());
    // Once the rows have stood, a press there acts.
    ScrollToTheEnd(w);
    const int row = list->indexAt(QPoint(2, list->viewport()->height() / 2)).row();
    const qint64 id = *EmployeeIdOf(w.ListRs.Value(row, ListColEmployeeId));
    press(QRectF(list->visualRect(w.ListRs.index(row, ListColName))).center(), QEvent::MouseButtonPress);
    EXPECT_EQ(w.SelectedEmployeeId(), std::optional<qint64>(id));
}

// Tab takes the focus into the list and out of it again, either way, and moves no frame.
TEST_F(ChosenRowTest, TabLeavesTheList)
{
    frmTimeClock& w = Open();
    ClickEmployee(w, 2);
    QTableView* list = List(w);
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        list->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(list->hasFocus());
        QTest::keyClick(list, key);
        QCoreApplication::processEvents();
        EXPECT_FALSE(list->hasFocus()) << (key == Qt::Key_Tab ? "Tab" : "Backtab");
        ExpectTheListMarksTheCardsPerson(w, "after Tab");
    }
}

} // namespace
