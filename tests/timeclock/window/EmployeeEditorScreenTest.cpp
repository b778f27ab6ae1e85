#include "MainWindowTest.h"

#include "platform/widgets/DataGrid.h"
#include "timeclock/clock/EmployeeList.h"
#include "timeclock/window/panEmpAdmin.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <algorithm>

namespace {

// A business of a thousand with names as people have them, accented ones among them, each hired on
// a day of its own.
const QString Staff = NoAdminPassword
    + QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                     "INSERT INTO Employees (EmployeeId, LastName, FirstName, MI, Wage, Phone, SocSecNum, BirthDate, DateHired) "
                     "SELECT i, CASE i % 4 WHEN 0 THEN 'Wolfeschlegel-Steinhausen' WHEN 1 THEN 'Østergaard' "
                     "WHEN 2 THEN 'Castellanos-Rodríguez' ELSE 'Lee' END, "
                     "CASE i % 3 WHEN 0 THEN 'Émile' WHEN 1 THEN 'Åsa' ELSE 'Maximilian-Alexander' END, 'P', 15.5 + i, "
                     "'(555) 123-4567', '123-45-6789', '1980-03-07 00:00:00', '2019-05-01 00:00:00' FROM n;");

struct Face {
    const char* name;
    int size;
};

void PrintTo(const Face& f, std::ostream* os)
{
    *os << f.name << " " << f.size;
}

class EmployeeEditorScreenTest : public MainWindowTest, public ::testing::WithParamInterface<Face> {
protected:
    // The grid fonts of the test's face, as the font menus store them.
    void StoreFace()
    {
        const Face f = GetParam();
        Setting(QStringLiteral("Fonts"), QStringLiteral("TitleFontName"), QStringLiteral("Arial Black"));
        Setting(QStringLiteral("Fonts"), QStringLiteral("TitleFontSize"), QString::number(f.size + 2));
        Setting(QStringLiteral("Fonts"), QStringLiteral("sGridFont"), QString::fromLatin1(f.name));
        Setting(QStringLiteral("Fonts"), QStringLiteral("sGridFontSize"), QString::number(f.size));
    }

    frmTimeClock& OpenEditor()
    {
        StoreFace();
        frmTimeClock& w = Start(Staff);
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
        ChooseFromMenu(w, w.mnuAdmin, w.mnuAdminEmployee);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return w;
    }

    static bool SmallScreen(const frmTimeClock& w) { return w.screen()->availableGeometry().width() < 1024; }

    // The clock at the test's face, shown; none where the screen is smaller than a business has.
    frmTimeClock* StartShown()
    {
        StoreFace();
        frmTimeClock& w = Start(Staff);
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        if (SmallScreen(w))
            return nullptr;
        QCoreApplication::processEvents();
        return &w;
    }
};

// Scrolled sideways to the last column, the kept names show from their first letter on, wherever
// the current cell then goes: the view that keeps them never scrolls sideways itself.
TEST_P(EmployeeEditorScreenTest, TheKeptNamesShowFromTheirFirstLetter)
{
    frmTimeClock& w = OpenEditor();
    if (SmallScreen(w))
        GTEST_SKIP() << "the smallest screen a business has is 1024 wide";
    QTableView* view = w.grdTimeCard->View();
    int row = 0;
    while (row < w.Adodc1.rowCount() && w.Adodc1.Value(row, QStringLiteral("FirstName")).toString() != QStringLiteral("Émile"))
        ++row;
    ASSERT_LT(row, w.Adodc1.rowCount());
    view->setCurrentIndex(w.Adodc1.index(row, w.Adodc1.columnCount() - 1));
    QScrollBar* sideways = view->horizontalScrollBar();
    ASSERT_GT(sideways->maximum(), 0) << "the table fits its view; nothing scrolls";
    sideways->setValue(sideways->maximum());
    QCoreApplication::processEvents();
    QTableView* names = w.grdTimeCard->FrozenView();
    ASSERT_TRUE(names->isVisible());

    const QModelIndex first = w.Adodc1.index(row, w.Adodc1.ColumnIndex(QStringLiteral("FirstName")));
    const QModelIndex last = w.Adodc1.index(row, w.Adodc1.ColumnIndex(QStringLiteral("LastName")));
    // What the view does when the current cell comes to a kept name while it shows.
    names->scrollTo(last);
    names->horizontalScrollBar()->setValue(names->horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_EQ(names->horizontalHeader()->offset(), 0);
    EXPECT_EQ(names->visualRect(first).left(), 0);
    EXPECT_LE(names->horizontalHeader()->length(), names->viewport()->width());
    EXPECT_GE(names->visualRect(first).width(), names->fontMetrics().horizontalAdvance(first.data().toString()));
}

// The table's right edge never shows part of a column, heading or cells, at its start or at any
// sideways step: a wage cut to "$1" reads as a dollar.
TEST_P(EmployeeEditorScreenTest, NoColumnShowsCutAtTheRightEdge)
{
    frmTimeClock& w = OpenEditor();
    if (SmallScreen(w))
        GTEST_SKIP() << "the smallest screen a business has is 1024 wide";
    QTableView* view = w.grdTimeCard->View();
    const QHeaderView* head = view->horizontalHeader();
    QScrollBar* sideways = view->horizontalScrollBar();
    ASSERT_GT(sideways->maximum(), 0) << "the table fits its view; nothing scrolls";
    int cuts = 0;
    for (int step = 0; step < 100; ++step) {
        const int edge = view->viewport()->width();
        for (int c = 0; c < head->count(); ++c) {
            const int left = head->sectionViewportPosition(c);
            if (head->isSectionHidden(c) || left >= edge || left + head->sectionSize(c) <= edge)
                continue;
            ++cuts;
            const QString heading = w.Adodc1.headerData(c, Qt::Horizontal).toString();
            const auto* cover = view->findChild<QWidget*>(QStringLiteral("CutColumnCover"));
            ASSERT_NE(cover, nullptr) << heading.toStdString() << " cut at " << sideways->value();
            EXPECT_TRUE(cover->isVisible()) << heading.toStdString() << " at " << sideways->value();
            const QRect cut(view->viewport()->geometry().left() + left, head->geometry().top(), edge - left,
                            view->viewport()->geometry().bottom() + 1 - head->geometry().top());
            EXPECT_TRUE(cover->geometry().contains(cut)) << heading.toStdString() << " at " << sideways->value();
        }
        if (sideways->value() >= sideways->maximum())
            break;
        sideways->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCoreApplication::processEvents();
    }
    EXPECT_GT(cuts, 0) << "no column stood at the edge";
}

// With nobody chosen (the view just opened, or the empty line for a new employee) the name label
// shows no bar, and the years of service of the row left are gone from the status line.
TEST_P(EmployeeEditorScreenTest, WithNobodyChosenNoNameBarAndNoYearsOfService)
{
    frmTimeClock& w = OpenEditor();
    const QLabel* name = w.panEmpAdmin->lblEmpAdmin[2];
    EXPECT_FALSE(name->isVisible());
    QTableView* view = w.grdTimeCard->View();
    view->setCurrentIndex(w.Adodc1.index(3, w.Adodc1.ColumnIndex(QStringLiteral("FirstName"))));
    QCoreApplication::processEvents();
    ASSERT_TRUE(Msg(w).startsWith(QStringLiteral("Employed for: "))) << Msg(w).toStdString();
    EXPECT_TRUE(name->isVisible());
    EXPECT_FALSE(name->text().isEmpty());

    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_FALSE(w.Adodc1.Key(view->currentIndex().row()).isValid()) << "not on the new employee's line";
    EXPECT_TRUE(w.panEmpAdmin->AdminEmployeeId.isEmpty());
    EXPECT_FALSE(name->isVisible());
    EXPECT_EQ(Msg(w), QString());
}

// Every column in the table's view whole and drawn, its heading and its cells, the last names
// among them; only a column the right edge cuts is covered, and the scroll bar already spans the
// whole table, so nothing waits for a first scroll to show.
void ExpectEveryColumnInViewDrawn(frmTimeClock& w)
{
    QTableView* view = w.grdTimeCard->View();
    const QHeaderView* head = view->horizontalHeader();
    const int edge = view->viewport()->width();
    EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), std::max(0, head->length() - edge));
    const auto* cover = view->findChild<QWidget*>(QStringLiteral("CutColumnCover"));
    ASSERT_NE(cover, nullptr);
    const int coveredFrom = cover->isVisible() ? cover->geometry().left() - view->viewport()->geometry().left() : edge;
    const QImage drawn = view->grab().toImage();
    int whole = 0;
    for (int c = 0; c < w.Adodc1.columnCount(); ++c) {
        const int left = head->sectionViewportPosition(c);
        const int right = left + head->sectionSize(c);
        if (view->isColumnHidden(c) || right > edge)
            continue;
        ++whole;
        const QString field = w.Adodc1.headerData(c, Qt::Horizontal).toString();
        EXPECT_LE(right, coveredFrom) << field.toStdString() << " is covered";
        // Its heading's text is on the screen: some pixel of the heading differs from the heading's
        // background at its edge.
        const QPoint at = head->mapTo(view, QPoint(left, 0));
        const QRect heading(at.x() + 2, at.y() + 2, head->sectionSize(c) - 4, head->height() - 4);
        const QRgb ground = drawn.pixel(heading.left(), heading.center().y());
        bool ink = false;
        for (int x = heading.left(); x <= heading.right() && !ink; ++x) {
            for (int y = heading.top(); y <= heading.bottom() && !ink; ++y)
                ink = drawn.pixel(x, y) != ground;
        }
        EXPECT_TRUE(ink) << field.toStdString() << "'s heading is not drawn";
    }
    const int last = w.Adodc1.ColumnIndex(QStringLiteral("LastName"));
    EXPECT_LE(head->sectionViewportPosition(last) + head->sectionSize(last), std::min(edge, coveredFrom))
        << "the last names are not in view: table " << head->length() << " wide in " << edge;
    EXPECT_GE(whole, 3);
}

// A person chosen in the list, then the editor opened from the menu, as the administrator does.
void OpenFromACard(frmTimeClock& w)
{
    const int row = ListRowOf(w, 7);
    ASSERT_GE(row, 0);
    w.grdEmployees_ButtonClick(row, ListColName);
    QCoreApplication::processEvents();
    ChooseFromMenu(w, w.mnuAdmin, w.mnuAdminEmployee);
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
}

// Opened from a person's card, every column in view is drawn, the last names among them.
TEST_P(EmployeeEditorScreenTest, OpenedFromACardEveryColumnInViewIsDrawn)
{
    frmTimeClock* w = StartShown();
    if (!w)
        GTEST_SKIP() << "the smallest screen a business has is 1024 wide";
    OpenFromACard(*w);
    ExpectEveryColumnInViewDrawn(*w);
}

// A narrow clock window standing against the screen's right edge, widened for the editor, has no
// room left on its right for the name columns: it moves left, so the last names are in view, not
// hidden with the column the edge cuts (only the first names and initials showing beside a blank
// table).
TEST_P(EmployeeEditorScreenTest, AWindowAgainstTheScreensRightEdgeShowsTheLastNames)
{
    Setting(QStringLiteral("frmTimeClock"), QStringLiteral("Width"), QStringLiteral("9450"));
    frmTimeClock* shown = StartShown();
    if (!shown)
        GTEST_SKIP() << "the smallest screen a business has is 1024 wide";
    frmTimeClock& w = *shown;
    const QRect available = w.screen()->availableGeometry();
    w.move(available.right() - w.frameGeometry().width() + 1, w.y());
    QCoreApplication::processEvents();
    ASSERT_EQ(w.frameGeometry().right(), available.right());
    OpenFromACard(w);
    ExpectEveryColumnInViewDrawn(w);
    EXPECT_TRUE(available.contains(w.frameGeometry())) << "the window left the screen";
}

INSTANTIATE_TEST_SUITE_P(Faces, EmployeeEditorScreenTest,
                         ::testing::Values(Face{"Arial", 10}, Face{"Arial", 16}, Face{"Sans Serif", 10}, Face{"Sans Serif", 16}));

} // namespace
