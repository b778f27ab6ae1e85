#include "MainWindowTest.h"

#include "platform/widgets/DataGrid.h"
#include "timeclock/clock/EmployeeList.h"

#include <QAction>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTableView>

#include <functional>

namespace {

// A business of 300 employees; the first has two years of rows never posted, two a day.
const QString ManyEmployees = QStringLiteral(
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
    "INSERT INTO Employees (EmployeeId, LastName, FirstName, Wage) "
    "SELECT i, printf('Last%03d', i), printf('First%03d', i), 15 FROM n;"
    "UPDATE Employees SET LastName = 'Wolfeschlegelsteinhausen-Bergerdorff' WHERE EmployeeId = 300;"
    "WITH RECURSIVE d(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM d WHERE k < 730) "
    "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
    "SELECT 1, 'HoursWorked', date('2026-03-09', printf('-%d days', k)) || ' 08:00:00', "
    "date('2026-03-09', printf('-%d days', k)) || ' 12:00:00', 4, 0 FROM d "
    "UNION ALL SELECT 1, 'HoursWorked', date('2026-03-09', printf('-%d days', k)) || ' 12:30:00', "
    "date('2026-03-09', printf('-%d days', k)) || ' 16:58:58', 4.48, 0 FROM d;"
    "UPDATE TimeClock SET TimeOut = NULL, Hours = NULL WHERE TrxId = (SELECT max(TrxId) FROM TimeClock);"
    "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Posted) VALUES (7, 'HoursWorked', '2026-03-09 07:00:00', 0);");

// The password listing is offered on maintenance computers only.
class GridFillTest : public MainWindowTest {
protected:
    GridFillTest() { hostName = QStringLiteral("tempo-desk"); }

    frmTimeClock& Open()
    {
        frmTimeClock& w = Start(NoAdminPassword + ManyEmployees);
        w.show();
        QCoreApplication::processEvents();
        return w;
    }
};

// One way of filling a grid, and the grid it fills.
struct Fill {
    const char* name;
    std::function<void(frmTimeClock&)> before;
    std::function<void(frmTimeClock&)> fill;
    std::function<widgets::DataGrid*(frmTimeClock&)> grid;
    int rows; // what the grid shows afterwards (a list adds the row that switches lists)
};

void PrintTo(const Fill& f, std::ostream* os)
{
    *os << f.name;
}

void Press(frmTimeClock& w, qint64 EmployeeId)
{
    const int row = ListRowOf(w, EmployeeId);
    ASSERT_GE(row, 0) << "employee " << EmployeeId << " is not listed";
    w.grdEmployees_ButtonClick(row, ListColName);
}

widgets::DataGrid* List(frmTimeClock& w)
{
    return w.grdEmployees;
}

widgets::DataGrid* Card(frmTimeClock& w)
{
    return w.grdTimeCard;
}

const Fill kFills[] = {
    {"RefilledEmployeeList", [](frmTimeClock&) {}, [](frmTimeClock& w) { w.SetTcModeToTimeClock(); }, List, 301},
    {"PunchedInList", [](frmTimeClock&) {}, [](frmTimeClock& w) { w.mnuAdminWhosPunchedIn->trigger(); }, List, 3},
    {"BackToAllEmployees", [](frmTimeClock& w) { w.mnuAdminWhosPunchedIn->trigger(); },
     [](frmTimeClock& w) { w.mnuAdminWhosPunchedIn->trigger(); }, List, 301},
    {"CardOfTwoYearsNeverPosted", [](frmTimeClock& w) { Press(w, 2); }, [](frmTimeClock& w) { Press(w, 1); }, Card, 1460},
    {"EmployeeTable", [](frmTimeClock&) {}, [](frmTimeClock& w) { w.mnuAdminEmployee->trigger(); }, Card, 301},
    {"PasswordListing", [](frmTimeClock&) {}, [](frmTimeClock& w) { w.mnuFileShowPws->trigger(); }, Card, 1},
};

class GridFillCases : public GridFillTest, public ::testing::WithParamInterface<Fill> {};

TEST_P(GridFillCases, AFillFitsTheColumnsOnceWhateverTheNumberOfRows)
{
    const Fill& f = GetParam();
    frmTimeClock& w = Open();
    DialogScript quiet;
    f.before(w);
    QCoreApplication::processEvents();
    widgets::DataGrid& grid = *f.grid(w);
    const int before = grid.FitCount();
    const QSize viewport = grid.View()->viewport()->size();
    f.fill(w);
    // The widths are there when the fill returns, before the event loop runs again; a fit the
    // data control's read let run on the way counts too.
    const int duringFill = grid.FitCount() - before;
    EXPECT_GE(duringFill, 1);
    EXPECT_LE(duringFill, 2);
    QCoreApplication::processEvents();
    // Once more at most, where the rows brought a scroll bar that changed the view's width.
    const int more = grid.FitCount() - before - duringFill;
    EXPECT_LE(more, grid.View()->viewport()->size() == viewport ? 0 : 1);
    ASSERT_NE(grid.View()->model(), nullptr);
    EXPECT_EQ(grid.View()->model()->rowCount(), f.rows);
}

INSTANTIATE_TEST_SUITE_P(EveryGrid, GridFillCases, ::testing::ValuesIn(kFills),
                         [](const ::testing::TestParamInfo<Fill>& info) { return std::string(info.param.name); });

TEST_F(GridFillTest, TheRefilledListIsAsWideAsItsLongestName)
{
    frmTimeClock& w = Open();
    w.SetTcModeToTimeClock();
    const int row = ListRowOf(w, 300);
    ASSERT_GE(row, 0);
    QTableView* view = w.grdEmployees->View();
    // Whole where its share of the window has the room, else shortened with an ellipsis where
    // letters give way; never reaching past the list's edge.
    const QString shown = w.grdEmployees->ButtonText(row, ListColName);
    EXPECT_TRUE(shown == w.ListRs.Value(row, ListColName) || shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_GE(view->columnWidth(ListColName), QFontMetrics(view->font()).horizontalAdvance(shown));
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
}

} // namespace

namespace {

// The card's columns are fitted to the widest texts a card can hold, so they stand alike for an
// employee with two years of rows and one with none, every column whole; where the width is short
// for the row numbers of a card of over a thousand rows, that card's rows step down instead of
// losing its last column behind the scroll bar.
TEST_F(GridFillTest, TheCardOfAnEmployeeWithoutRowsIsAsWideAsOneWithRows)
{
    frmTimeClock& w = Open();
    QTableView* card = w.grdTimeCard->View();
    const auto widths = [&] {
        QCoreApplication::processEvents();
        std::vector<int> shown;
        for (int c = 0; c < card->model()->columnCount(); ++c) {
            if (!card->isColumnHidden(c))
                shown.push_back(card->columnWidth(c));
        }
        // The last column takes what is left of the view, less a scroll bar where the rows bring one.
        shown.pop_back();
        return shown;
    };
    Press(w, 1);
    ASSERT_GT(w.Adodc1.RecordCount(), 0);
    const std::vector<int> withRows = widths();
    const double withRowsPoints = card->font().pointSizeF();
    EXPECT_EQ(card->horizontalScrollBar()->maximum(), 0) << w.Adodc1.RecordCount() << " rows at " << withRowsPoints << " points";
    Press(w, 2);
    ASSERT_EQ(w.Adodc1.RecordCount(), 0);
    EXPECT_EQ(card->horizontalScrollBar()->maximum(), 0);
    if (card->font().pointSizeF() == withRowsPoints) {
        EXPECT_EQ(widths(), withRows);
    } else {
        EXPECT_EQ(card->font().pointSizeF() - 1, withRowsPoints) << "a point down for the wider row numbers, no further";
    }
}

} // namespace
