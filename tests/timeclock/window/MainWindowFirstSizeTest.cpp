#include "MainWindowTest.h"

#include "platform/widgets/DataGrid.h"
#include "platform/widgets/ScreenFit.h"
#include "platform/widgets/Twips.h"
#include "timeclock/clock/EmployeeList.h"
#include "timeclock/window/Placement.h"

#include <QAction>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>

namespace {

// Today is Monday 9 March 2026 (MainWindowTest's clock). Jane's card holds afternoon times and a
// vacation day, so every column of the card has something to show.
const QString Staff = QStringLiteral(
    "INSERT INTO Employees (EmployeeId, LastName, FirstName, MI, Wage) VALUES (1, 'Doe', 'Jane', 'Q', 20);"
    "INSERT INTO TimeClock (TrxId, EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) VALUES "
    "(1, 1, 'HoursWorked', '2026-03-04 08:00:00', '2026-03-04 12:58:58', 4.98, 0),"
    "(2, 1, 'HolidayHours', '2026-03-05 00:00:01', '2026-03-05 08:00:01', 8, 0),"
    "(3, 1, 'HoursWorked', '2026-03-09 12:58:58', NULL, NULL, 0);");

class FirstSizeTest : public MainWindowTest {
protected:
    frmTimeClock& Open()
    {
        frmTimeClock& w = Start(NoAdminPassword + Staff);
        w.show();
        QCoreApplication::processEvents();
        return w;
    }

    static void SelectJane(frmTimeClock& w)
    {
        const int row = ListRowOf(w, 1);
        ASSERT_GE(row, 0);
        w.grdEmployees_ButtonClick(row, ListColName);
        QCoreApplication::processEvents();
        ASSERT_EQ(w.SelectedEmployeeId(), 1);
    }

    // Every shown column of the card lies within the card's view: nothing to scroll sideways to.
    static bool CardShowsEveryColumn(frmTimeClock& w)
    {
        const QTableView* view = w.grdTimeCard->View();
        return view->horizontalScrollBar()->maximum() == 0
            && view->horizontalHeader()->length() <= view->viewport()->width();
    }

    static bool WeekLineShowsWhole(frmTimeClock& w)
    {
        const QLabel* msg = w.StatusBar1->Panel(QStringLiteral("Msg"));
        return !msg->text().isEmpty() && msg->contentsRect().width() >= QFontMetrics(msg->font()).horizontalAdvance(msg->text());
    }

    static QRect Available(const QWidget& w) { return w.screen()->availableGeometry(); }

    // Both grid fonts at one size, as the font menu entries store them.
    static void GridFontsAt(frmTimeClock& w, int size)
    {
        DialogScript script;
        script.ExpectFont(QStringLiteral("Select Grid Title Font"), QFont(QStringLiteral("Arial Black"), size + 2));
        script.ExpectFont(QStringLiteral("Select Grid Body Font"), QFont(QStringLiteral("Arial"), size));
        w.mnuSelGrdTitleFont->trigger();
        w.mnuSelGridBodyFont->trigger();
        QCoreApplication::processEvents();
    }

    static void StoredGridFontsAt(int size)
    {
        Setting(QStringLiteral("Fonts"), QStringLiteral("TitleFontName"), QStringLiteral("Arial Black"));
        Setting(QStringLiteral("Fonts"), QStringLiteral("TitleFontSize"), QString::number(size + 2));
        Setting(QStringLiteral("Fonts"), QStringLiteral("sGridFont"), QStringLiteral("Arial"));
        Setting(QStringLiteral("Fonts"), QStringLiteral("sGridFontSize"), QString::number(size));
    }
};

TEST_F(FirstSizeTest, WithoutAStoredSizeTheCardAndTheWeekLineShowWhole)
{
    frmTimeClock& w = Open();
    EXPECT_GT(w.width(), widgets::ToPixels(WindowPlacement::DefaultWidth, &w));
    EXPECT_TRUE(Available(w).contains(w.frameGeometry()));
    SelectJane(w);
    EXPECT_TRUE(CardShowsEveryColumn(w));
    EXPECT_TRUE(WeekLineShowsWhole(w)) << Msg(w).toStdString();
}

TEST_F(FirstSizeTest, AStoredSizeStaysAsSet)
{
    Setting(QStringLiteral("frmTimeClock"), QStringLiteral("Width"), QStringLiteral("9450"));
    Setting(QStringLiteral("frmTimeClock"), QStringLiteral("Height"), QStringLiteral("7320"));
    frmTimeClock& w = Open();
    SelectJane(w);
    EXPECT_EQ(w.size(), QSize(widgets::ToPixels(9450, &w), widgets::ToPixels(7320, &w)));
}

TEST_F(FirstSizeTest, AGrownGridFontWidensTheWindowWithinTheScreen)
{
    Setting(QStringLiteral("frmTimeClock"), QStringLiteral("Width"), QStringLiteral("9450"));
    frmTimeClock& w = Open();
    const int chosen = w.width();
    GridFontsAt(w, 12);
    EXPECT_GT(w.width(), chosen);
    EXPECT_TRUE(Available(w).contains(w.frameGeometry()));
    const int wider = w.width();
    SelectJane(w);
    EXPECT_TRUE(CardShowsEveryColumn(w) || w.frameGeometry().width() == Available(w).width());

    // A smaller font never narrows the window the larger one widened.
    GridFontsAt(w, 8);
    EXPECT_GE(w.width(), wider);
    EXPECT_TRUE(Available(w).contains(w.frameGeometry()));
}

TEST_F(FirstSizeTest, TheLargestGridFontOnAFirstStartTakesTheScreensWidthAtMost)
{
    StoredGridFontsAt(16);
    frmTimeClock& w = Open();
    const QRect available = Available(w);
    EXPECT_TRUE(available.contains(w.frameGeometry()));
    SelectJane(w);
    // Either the card shows whole, or the window is already as wide as the screen lets it be.
    EXPECT_TRUE(CardShowsEveryColumn(w) || w.frameGeometry().width() == available.width())
        << w.frameGeometry().width() << " of " << available.width();
}

} // namespace
