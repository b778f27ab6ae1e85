#include "MainWindowTest.h"

#include "platform/widgets/DataGrid.h"
#include "platform/widgets/PaneHost.h"
#include "platform/widgets/ScreenFit.h"
#include "timeclock/clock/CardEditing.h"
#include "timeclock/clock/EmployeeList.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include <functional>

namespace {

// A business of a thousand, some of whose names are long; Jane is punched in, so the punched-in
// list has a row.
const QString Thousand = NoAdminPassword
    + QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                     "INSERT INTO Employees (EmployeeId, LastName, FirstName, MI, Wage) "
                     "SELECT i, CASE i % 4 WHEN 0 THEN printf('Featherstonehaugh-Cholmondeley%03d', i) "
                     "WHEN 1 THEN printf('Fitzgerald%03d', i) WHEN 2 THEN printf('Lee%03d', i) "
                     "ELSE printf('Wolfeschlegel-Steinhausen%03d', i) END, "
                     "CASE i % 3 WHEN 0 THEN 'Anne-Marie' WHEN 1 THEN 'Jo' ELSE 'Maximilian-Alexander' END, 'P', 15 FROM n;"
                     "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Posted) VALUES (2, 'HoursWorked', '2026-03-09 07:00:00', 0);");

class ListPaneTest : public MainWindowTest {
public:
    // A computer of the maintenance group, where the File menu offers the query box and the page on
    // the screen.
    ListPaneTest() { hostName = QStringLiteral("tempo-desk"); }

    frmTimeClock& OpenAt(int gridFont, const QString& sql = Thousand, const QString& face = QStringLiteral("Arial"))
    {
        Setting(QStringLiteral("Fonts"), QStringLiteral("TitleFontName"), QStringLiteral("Arial Black"));
        Setting(QStringLiteral("Fonts"), QStringLiteral("TitleFontSize"), QString::number(gridFont + 2));
        Setting(QStringLiteral("Fonts"), QStringLiteral("sGridFont"), face);
        Setting(QStringLiteral("Fonts"), QStringLiteral("sGridFontSize"), QString::number(gridFont));
        frmTimeClock& w = Start(sql);
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return w;
    }

    static void Choose(frmTimeClock& w, QMenu* menu, QAction* entry) { ChooseFromMenu(w, menu, entry); }
    static void Click(QPushButton* button) { ClickButton(button); }

    // Where each clock button stands in the window: what the person's next click aims at.
    static QList<QRect> ButtonPlaces(frmTimeClock& w)
    {
        QList<QRect> places;
        for (QPushButton* b : w.cmdTimeClock)
            places << QRect(b->mapTo(&w, QPoint(0, 0)), b->size());
        return places;
    }

    QString Pdf(const char* name) const { return folder.FilePath(QString::fromLatin1(name)); }
};

struct Road {
    const char* name;
    std::function<void(ListPaneTest&, frmTimeClock&, DialogScript&)> take;
};

void PrintTo(const Road& road, std::ostream* os)
{
    *os << road.name;
}

const Road Roads[] = {
    {"QueryBoxOnAndOff",
     [](ListPaneTest&, frmTimeClock& w, DialogScript& s) {
         ListPaneTest::Choose(w, w.mnuFile, w.mnuFileQueryDb);
         s.ExpectMsgBox(QStringLiteral("Records Found"), dialogs::Ok);
         QTest::keyClick(w.txCmd, Qt::Key_Return);
         QCoreApplication::processEvents();
         ListPaneTest::Choose(w, w.mnuFile, w.mnuFileQueryDb);
     }},
    {"ReportPageOnTheScreen",
     [](ListPaneTest& t, frmTimeClock& w, DialogScript& s) {
         ListPaneTest::Choose(w, w.mnuFile, w.mnuPrintToScreen);
         s.ExpectPrinter(QStringLiteral("Print"), t.Pdf("screen.pdf"));
         ListPaneTest::Choose(w, w.mnuReports, w.mnuPrintEmpList);
         ListPaneTest::Choose(w, w.mnuFile, w.mnuPrintToScreen);
     }},
    {"AnnualSummaryPanel",
     [](ListPaneTest&, frmTimeClock& w, DialogScript&) {
         ListPaneTest::Choose(w, w.mnuReports, w.mnuReportAnnualSummary);
         ListPaneTest::Click(w.cmdYtdRpt[2]);
     }},
    {"EmployeeEditor",
     [](ListPaneTest&, frmTimeClock& w, DialogScript&) {
         ListPaneTest::Choose(w, w.mnuAdmin, w.mnuAdminEmployee);
         ListPaneTest::Click(w.cmdEmpAdmin[0]);
     }},
    {"PunchedInListAndBack",
     [](ListPaneTest&, frmTimeClock& w, DialogScript&) {
         ListPaneTest::Choose(w, w.mnuAdmin, w.mnuAdminWhosPunchedIn);
         ListPaneTest::Choose(w, w.mnuAdmin, w.mnuAdminWhosPunchedIn);
     }},
    {"SameGridFontAgain",
     [](ListPaneTest&, frmTimeClock& w, DialogScript& s) {
         s.ExpectFont(QStringLiteral("Select Grid Title Font"), QFont(QStringLiteral("Arial Black"), 18));
         s.ExpectFont(QStringLiteral("Select Grid Body Font"), QFont(QStringLiteral("Arial"), 16));
         ListPaneTest::Choose(w, w.mnuAdmin, w.mnuSelGrdTitleFont);
         ListPaneTest::Choose(w, w.mnuAdmin, w.mnuSelGridBodyFont);
     }},
};

class ListPaneRoadTest : public ListPaneTest, public ::testing::WithParamInterface<Road> {};

// At the largest grid font the list is narrow and the card wide; whatever road the person takes
// and comes back from, the list and the clock buttons beside it stand where they stood, so the
// click aimed at the lock button does not land on the punch button.
TEST_P(ListPaneRoadTest, TheListKeepsItsWidthAndTheClockButtonsTheirPlace)
{
    frmTimeClock& w = OpenAt(16);
    const int width = w.SSSplitter1->LeftWidth();
    const QList<QRect> places = ButtonPlaces(w);
    {
        DialogScript script;
        GetParam().take(*this, w, script);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(w.SSSplitter1->PaneControl(0), w.grdEmployees);
    EXPECT_EQ(w.SSSplitter1->LeftWidth(), width);
    EXPECT_EQ(ButtonPlaces(w), places);
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, ListPaneRoadTest, ::testing::ValuesIn(Roads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

// The tip a person sees resting the pointer on a row of the list.
QString TipOf(frmTimeClock& w, int row)
{
    QTableView* view = w.grdEmployees->View();
    const QModelIndex index = view->model()->index(row, ListColName);
    view->scrollTo(index);
    const QRect cell = view->visualRect(index);
    QHelpEvent help(QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
    // A row without a tip leaves the event to the list, which ignores it; a tip shown before may
    // still be fading out.
    QApplication::sendEvent(view->viewport(), &help);
    const QString tip = help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return tip;
}

// Where each clock button stands on the screen.
QList<QRect> ButtonsOnScreen(frmTimeClock& w)
{
    QList<QRect> places;
    for (QPushButton* b : w.cmdTimeClock)
        places << QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
    return places;
}

// A test's name for the face it runs in.
std::string FaceName(const ::testing::TestParamInfo<const char*>& info)
{
    return info.param[0] == 'A' ? "Arial" : "SansSerif";
}

class ClockButtonsStayTest : public ListPaneTest, public ::testing::WithParamInterface<const char*> {};

// Every panel that takes the list's place at the largest grid font leaves the clock buttons where
// they stood.
TEST_P(ClockButtonsStayTest, APanelInTheListsPlaceLeavesTheClockButtonsWhereTheyStood)
{
    frmTimeClock& w = OpenAt(16, Thousand, QString::fromLatin1(GetParam()));
    if (w.screen()->availableGeometry().width() < 1024)
        GTEST_SKIP() << "the smallest screen a business has is 1024 wide";
    const QList<QRect> before = ButtonsOnScreen(w);
    const std::pair<QAction*, QPushButton*> panels[] = {{w.mnuAdminEmployee, w.cmdEmpAdmin[0]}, {w.mnuAdminPassword, w.cmdPw[1]},
                                                        {w.mnuAdminOvtCal, w.cmdOvtMethod[1]}, {w.mnuAdminProcessPayPeriod, w.cmdRpts[1]},
                                                        {w.mnuReportAnnualSummary, w.cmdYtdRpt[2]}};
    for (const auto& [entry, close] : panels) {
        entry->trigger();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(ButtonsOnScreen(w), before) << entry->text().toStdString();
        Click(close);
        QCoreApplication::processEvents();
        EXPECT_EQ(ButtonsOnScreen(w), before) << "back from " << entry->text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(BothFaces, ClockButtonsStayTest, ::testing::Values("Arial", "Sans Serif"),
                         FaceName);

// The chosen person's card at the largest grid font, in Arial and in the wider face the font
// dialog stores, beside the list of a thousand: every column stands whole in the card's view, none
// behind a scroll bar, and the list still has its least width, so names read apart. Where the
// screen is too narrow for the card at the chosen size its rows step down, not far; where it has
// room they keep the size chosen.
class CardBesideTheListTest : public ListPaneTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CardBesideTheListTest, TheChosenCardShowsEveryColumnWholeBesideTheList)
{
    // Afternoon times, the widest a card shows, a holiday, the widest kind, and more rows than the
    // card shows at once, so its vertical scroll bar takes its share of the width.
    const QString times = QStringLiteral(
        "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) VALUES "
        "(1, 'HolidayHours', '2026-03-05 00:00:01', '2026-03-05 08:00:01', 8, 0),"
        "(1, 'HoursWorked', '2026-03-09 12:58:58', NULL, NULL, 0);"
        "WITH RECURSIVE d(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM d WHERE n < 28) "
        "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
        "SELECT 1, 'HoursWorked', printf('2026-02-%02d 08:00:00', n), printf('2026-02-%02d 12:58:58', n), 4.98, 0 FROM d;");
    const QString face = QString::fromLatin1(GetParam());
    frmTimeClock& w = OpenAt(16, Thousand + times, face);
    if (w.screen()->availableGeometry().width() < 1024)
        GTEST_SKIP() << "the smallest screen a business has is 1024 wide";
    const QList<QRect> buttons = ButtonsOnScreen(w);
    const int list = w.SSSplitter1->LeftWidth();
    const int row = ListRowOf(w, 1);
    ASSERT_GE(row, 0);
    w.grdEmployees_ButtonClick(row, ListColName);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(w.Adodc1.rowCount(), 30);
    EXPECT_EQ(w.SSSplitter1->LeftWidth(), list);
    EXPECT_EQ(ButtonsOnScreen(w), buttons);

    const QTableView* view = w.grdTimeCard->View();
    const QHeaderView* head = view->horizontalHeader();
    EXPECT_TRUE(view->verticalScrollBar()->isVisible());
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(ExpectCardColumnsHoldTheirTexts(w), 4);
    for (int c = 0; c < w.Adodc1.columnCount(); ++c) {
        if (view->isColumnHidden(c))
            continue;
        const QString field = w.Adodc1.headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(head->sectionViewportPosition(c), 0) << field.toStdString();
        EXPECT_LE(head->sectionViewportPosition(c) + head->sectionSize(c), view->viewport()->width())
            << field.toStdString() << " is cut: list " << list << ", card " << w.grdTimeCard->width() << ", columns "
            << head->length() << " in " << view->viewport()->width();
    }

    // The rows read at the size chosen, or not far below it where the screen cannot hold it.
    const double rows = view->font().pointSizeF();
    EXPECT_EQ(view->font().family(), w.GridBodyFont.family());
    EXPECT_LE(rows, 16);
    EXPECT_GE(rows, 14);
    if (widgets::AvailableArea(w).width() >= 1280 || face == QLatin1String("Arial")) {
        EXPECT_EQ(rows, 16);
    }
}

// A card of 150 rows, numbered up to three figures, whose times are all before noon: in the wider
// face an "AM" is wider than a "PM". Narrowed by the person a few pixels at a time, the window's
// card steps its rows down where it must and at every width shows every column whole.
TEST_P(CardBesideTheListTest, EveryColumnStaysWholeAsThePersonNarrowsTheWindow)
{
    const QString mornings = QStringLiteral(
        "WITH RECURSIVE d(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM d WHERE n < 150) "
        "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
        "SELECT 1, 'HolidayHours', datetime('2026-03-08 00:58:58', '-' || n || ' days'), "
        "datetime('2026-03-08 08:58:58', '-' || n || ' days'), 8, 0 FROM d;");
    frmTimeClock& w = OpenAt(16, Thousand + mornings, QString::fromLatin1(GetParam()));
    if (w.screen()->availableGeometry().width() < 1024)
        GTEST_SKIP() << "the smallest screen a business has is 1024 wide";
    const int row = ListRowOf(w, 1);
    ASSERT_GE(row, 0);
    w.grdEmployees_ButtonClick(row, ListColName);
    QCoreApplication::processEvents();
    ASSERT_EQ(w.Adodc1.rowCount(), 150);
    const QTableView* view = w.grdTimeCard->View();
    const QSize size = w.size();
    for (int narrower = 0; narrower <= 120; narrower += 3) {
        w.resize(size.width() - narrower, size.height());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        ASSERT_EQ(view->horizontalScrollBar()->maximum(), 0)
            << "card " << w.grdTimeCard->width() << " wide, rows at " << view->font().pointSizeF() << " points";
        ASSERT_LE(view->horizontalHeader()->length(), view->viewport()->width());
    }
}

INSTANTIATE_TEST_SUITE_P(BothFaces, CardBesideTheListTest, ::testing::Values("Arial", "Sans Serif"),
                         FaceName);

struct ListFont {
    const char* face;
    int size;
};

void PrintTo(const ListFont& f, std::ostream* os)
{
    *os << f.face << " " << f.size;
}

class ListNamesTest : public ListPaneTest, public ::testing::WithParamInterface<ListFont> {};

// Forty more who share one long last name and two first names, told apart by the initial alone.
const QString SharedLastNames = QStringLiteral(
    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 39) "
    "INSERT INTO Employees (EmployeeId, LastName, FirstName, MI, Wage) "
    "SELECT 2001 + i, 'Abernathy-Llewellyn', CASE WHEN i < 20 THEN 'Francesca' ELSE 'Guillermo' END, char(65 + i % 20), 15 FROM n;");

// Every name of the list tells its person from the names above and below it: whole, or shortened
// with an ellipsis where it loses letters, keeping what differs from its neighbours, with the whole
// name in the tip; never drawn smaller, never past the list's edge.
TEST_P(ListNamesTest, EveryNameReadsApartFromItsNeighboursWithTheWholeNameInTheTip)
{
    frmTimeClock& w = OpenAt(GetParam().size, Thousand + SharedLastNames, QString::fromLatin1(GetParam().face));
    ASSERT_EQ(w.ListRs.RowCount(), 1041);
    const QTableView* view = w.grdEmployees->View();
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(view->columnWidth(ListColName), view->viewport()->width());
    const QFontMetrics metrics(view->font());
    int shortened = 0;
    QString wholeAbove;
    QString shownAbove;
    for (int row = 0; row < w.ListRs.RowCount(); ++row) {
        const QString whole = w.ListRs.Value(row, ListColName);
        const QString shown = w.grdEmployees->ButtonText(row, ListColName);
        EXPECT_LE(metrics.horizontalAdvance(shown), view->columnWidth(ListColName)) << shown.toStdString();
        if (row > 0 && whole != wholeAbove) {
            EXPECT_NE(shown, shownAbove) << whole.toStdString() << " reads as the name above it, " << wholeAbove.toStdString();
        }
        wholeAbove = whole;
        shownAbove = shown;
        if (shown == whole)
            continue;
        ++shortened;
        ASSERT_TRUE(shown.contains(QChar(0x2026)) && shown.size() > 1) << whole.toStdString() << " shows as " << shown.toStdString();
        if (shortened <= 25) {
            ASSERT_EQ(TipOf(w, row), whole);
        }
    }
    // The longest names do not fit at every font on every screen; a name that fits has no tip.
    const int jo = ListRowOf(w, 10);
    if (w.grdEmployees->ButtonText(jo, ListColName) == w.ListRs.Value(jo, ListColName)) {
        EXPECT_EQ(TipOf(w, jo), QString());
    }
    RecordProperty("shortened", shortened);
}

INSTANTIATE_TEST_SUITE_P(EveryGridFont, ListNamesTest,
                         ::testing::Values(ListFont{"Arial", 8}, ListFont{"Arial", 10}, ListFont{"Arial", 12}, ListFont{"Arial", 14},
                                           ListFont{"Arial", 16}, ListFont{"Sans Serif", 10}, ListFont{"Sans Serif", 16}),
                         [](const ::testing::TestParamInfo<ListFont>& info) {
                             return std::string(info.param.face[0] == 'A' ? "Arial" : "SansSerif") + std::to_string(info.param.size);
                         });

// The card's caption names the employee chosen: where the bar is too narrow for a long name, the
// caption keeps the name's beginning, ends in an ellipsis and holds the whole name in its tip.
TEST_F(ListPaneTest, TheCardCaptionKeepsTheBeginningOfALongName)
{
    frmTimeClock& w = OpenAt(16);
    const int row = ListRowOf(w, 3);
    ASSERT_GE(row, 0);
    w.grdEmployees_ButtonClick(row, ListColName);
    QCoreApplication::processEvents();
    const QString whole = w.ListRs.Value(row, ListColName);
    ASSERT_EQ(w.grdTimeCard->Caption(), whole);
    const auto* bar = w.grdTimeCard->findChild<QLabel*>(QStringLiteral("Caption"));
    ASSERT_NE(bar, nullptr);
    const QString shown = bar->text();
    EXPECT_LE(bar->fontMetrics().horizontalAdvance(shown), bar->contentsRect().width());
    if (shown != whole) {
        EXPECT_TRUE(shown.endsWith(QChar(0x2026)) && whole.startsWith(shown.chopped(1))) << shown.toStdString();
        EXPECT_EQ(bar->toolTip(), whole);
    }
}

// The employee editor at the largest grid font: the name columns stand in view with their headings
// whole, so a row's person is known before the table is scrolled; scrolled, no column is cut.
TEST_F(ListPaneTest, TheEmployeeEditorShowsTheNameHeadingsWhole)
{
    frmTimeClock& w = OpenAt(16);
    if (w.screen()->availableGeometry().width() < 1024)
        GTEST_SKIP() << "the smallest screen a business has is 1024 wide";
    Choose(w, w.mnuAdmin, w.mnuAdminEmployee);
    QCoreApplication::processEvents();
    const QTableView* view = w.grdTimeCard->View();
    const QHeaderView* head = view->horizontalHeader();
    ASSERT_FALSE(head->isHidden());
    for (const char* name : {"FirstName", "MI", "LastName"}) {
        const int c = w.Adodc1.ColumnIndex(QString::fromLatin1(name));
        ASSERT_GE(c, 0) << name;
        EXPECT_FALSE(head->isSectionHidden(c)) << name;
        EXPECT_GE(head->sectionViewportPosition(c), 0) << name;
        EXPECT_LE(head->sectionViewportPosition(c) + head->sectionSize(c), view->viewport()->width()) << name;
        EXPECT_GE(head->sectionSize(c), head->fontMetrics().horizontalAdvance(QString::fromLatin1(name))) << name;
    }
    // Scrolled sideways step by step, as the scroll bar's arrow takes it, the first column in view
    // right of the names kept at the left stands whole: never the blank end of a column under the
    // last letters of its heading.
    QScrollBar* sideways = view->horizontalScrollBar();
    const QTableView* names = w.grdTimeCard->FrozenView();
    for (int step = 0; step < 10000 && sideways->value() < sideways->maximum(); ++step) {
        sideways->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCoreApplication::processEvents();
        const int edge = names->isVisible() ? names->width() : 0;
        const int first = head->logicalIndexAt(edge);
        EXPECT_EQ(head->sectionViewportPosition(first), edge) << "at " << sideways->value();
    }
    EXPECT_EQ(sideways->value(), sideways->maximum());
}

// A business of a thousand whose employees all have a last name.
const QString NamedThousand = Thousand
    + QStringLiteral("CREATE TRIGGER NamedEmployees BEFORE UPDATE OF LastName ON Employees WHEN COALESCE(NEW.LastName, '') = '' "
                     "BEGIN SELECT RAISE(ABORT, 'an employee needs a last name'); END;");

// Scrolled to the last column at the largest grid font, the employee table still shows whose row
// is chosen: the name headings and the row's names stand whole at the left.
TEST_F(ListPaneTest, TheEmployeeEditorScrolledToItsLastColumnShowsWhoseRowItIs)
{
    frmTimeClock& w = OpenAt(16);
    if (w.screen()->availableGeometry().width() < 1024)
        GTEST_SKIP() << "the smallest screen a business has is 1024 wide";
    Choose(w, w.mnuAdmin, w.mnuAdminEmployee);
    QCoreApplication::processEvents();
    QTableView* view = w.grdTimeCard->View();
    const QHeaderView* head = view->horizontalHeader();
    const int row = 500;
    const int last = w.Adodc1.columnCount() - 1;
    view->setCurrentIndex(w.Adodc1.index(row, last));
    QScrollBar* sideways = view->horizontalScrollBar();
    ASSERT_GT(sideways->maximum(), 0) << "the table fits its view; nothing scrolls";
    sideways->setValue(sideways->maximum());
    QCoreApplication::processEvents();

    const QTableView* names = w.grdTimeCard->FrozenView();
    ASSERT_TRUE(names->isVisible());
    EXPECT_GE(head->sectionViewportPosition(last), names->width());
    EXPECT_LE(head->sectionViewportPosition(last) + head->sectionSize(last), view->viewport()->width());
    const QHeaderView* nameHead = names->horizontalHeader();
    const QRect shown = names->viewport()->rect();
    for (const char* name : {"FirstName", "LastName"}) {
        const int c = w.Adodc1.ColumnIndex(QString::fromLatin1(name));
        ASSERT_GE(c, 0) << name;
        EXPECT_FALSE(nameHead->isHidden()) << name;
        EXPECT_FALSE(nameHead->isSectionHidden(c)) << name;
        EXPECT_GE(nameHead->sectionViewportPosition(c), 0) << name;
        EXPECT_LE(nameHead->sectionViewportPosition(c) + nameHead->sectionSize(c), shown.width()) << name;
        EXPECT_GE(nameHead->sectionSize(c), nameHead->fontMetrics().horizontalAdvance(QString::fromLatin1(name))) << name;
        const QModelIndex cell = w.Adodc1.index(row, c);
        EXPECT_TRUE(shown.contains(names->visualRect(cell))) << name;
        // A name too long to stand whole beside the other columns shows at least its beginning.
        EXPECT_GE(names->visualRect(cell).width(), names->fontMetrics().horizontalAdvance(cell.data().toString().left(10))) << name;
        EXPECT_TRUE(names->selectionModel()->isSelected(cell)) << name;
    }
}

// A name pressed where the table keeps the names, scrolled sideways, is the table's own cell: it is
// edited in the table, under the table's rules, and a refused row says why and keeps what was typed.
TEST_F(ListPaneTest, ANamePressedWhileTheEmployeeTableIsScrolledIsEditedUnderTheTablesRules)
{
    frmTimeClock& w = OpenAt(16, NamedThousand);
    if (w.screen()->availableGeometry().width() < 1024)
        GTEST_SKIP() << "the smallest screen a business has is 1024 wide";
    Choose(w, w.mnuAdmin, w.mnuAdminEmployee);
    QCoreApplication::processEvents();
    QTableView* view = w.grdTimeCard->View();
    const int row = 10;
    const int lastName = w.Adodc1.ColumnIndex(QStringLiteral("LastName"));
    const QString before = w.Adodc1.Value(row, QStringLiteral("LastName")).toString();
    view->setCurrentIndex(w.Adodc1.index(row, w.Adodc1.columnCount() - 1));
    QScrollBar* sideways = view->horizontalScrollBar();
    sideways->setValue(sideways->maximum());
    QCoreApplication::processEvents();
    QTableView* names = w.grdTimeCard->FrozenView();
    ASSERT_TRUE(names->isVisible());

    const QModelIndex cell = w.Adodc1.index(row, lastName);
    const QPointF at = names->visualRect(cell).center();
    QWidget* pressed = names->viewport();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, pressed->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pressed, &event);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(view->currentIndex(), cell);
    EXPECT_EQ(sideways->value(), 0);
    EXPECT_FALSE(names->isVisible());
    EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(cell))) << view->visualRect(cell).x() << "," << view->visualRect(cell).y() << " " << view->visualRect(cell).width() << "x" << view->visualRect(cell).height() << " in " << view->viewport()->width() << "x" << view->viewport()->height();

    DialogScript script;
    view->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    script.ExpectMsgBox(RowRefusedTitle, dialogs::Ok).TextContains(QStringLiteral("an employee needs a last name"));
    QTest::keyClick(editor, Qt::Key_Tab);
    // As in a table never scrolled sideways, leaving the row says twice why it was not saved.
    script.ExpectMsgBox(RowRefusedTitle, dialogs::Ok);
    QTest::keyClick(view, Qt::Key_Down);
    QCoreApplication::processEvents();

    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(view->currentIndex().row(), row);
    EXPECT_EQ(w.Adodc1.Value(row, QStringLiteral("LastName")).toString(), QString());
    EXPECT_EQ(Query(QStringLiteral("SELECT LastName FROM Employees WHERE EmployeeId = %1")
                        .arg(w.Adodc1.Value(row, QStringLiteral("EmployeeId")).toLongLong()))
                  .toString(),
              before);
}

} // namespace
