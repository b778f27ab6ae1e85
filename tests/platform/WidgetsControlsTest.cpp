#include "platform/widgets/DataGrid.h"
#include "platform/widgets/Hover.h"
#include "platform/widgets/OnePress.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/StringTable.h"
#include "platform/widgets/ThreeDColors.h"
#include "platform/widgets/Twips.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

namespace {

TEST(WidgetsThreeDColorsTest, ColoursAreReadBackByNameOnAnyControl)
{
    QPushButton button(QStringLiteral("Apply"));
    EXPECT_FALSE(widgets::BackColor(&button).isValid());
    EXPECT_TRUE(widgets::SetBackColor(&button, QColor(232, 227, 169)));
    EXPECT_TRUE(widgets::SetForeColor(&button, QColor(139, 0, 0)));
    EXPECT_EQ(button.property("BackColor").value<QColor>(), QColor(232, 227, 169));
    EXPECT_EQ(widgets::ForeColor(&button), QColor(139, 0, 0));
    EXPECT_TRUE(button.styleSheet().contains(QStringLiteral("background-color: rgb(232,227,169)")));
    EXPECT_TRUE(button.styleSheet().contains(QStringLiteral("color: rgb(139,0,0)")));
    EXPECT_EQ(widgets::Caption(&button), QStringLiteral("Apply"));
}

TEST(WidgetsThreeDColorsTest, ThingsWithoutCaptionOrWindowAreRefusedQuietly)
{
    QObject notAWidget;
    EXPECT_FALSE(widgets::SetBackColor(&notAWidget, Qt::red));
    QFrame frame;
    EXPECT_FALSE(widgets::HasCaption(&frame));
    EXPECT_FALSE(widgets::HasCaption(&notAWidget));
    EXPECT_EQ(widgets::Caption(nullptr), QString());
}

TEST(WidgetsThreeDColorsTest, ComboListAlternatesItsTwoColours)
{
    QComboBox combo;
    widgets::SetListColors(&combo, Qt::white, QColor(232, 227, 169));
    EXPECT_EQ(widgets::ListColors(&combo), std::make_pair(QColor(Qt::white), QColor(232, 227, 169)));
}

TEST(WidgetsHoverTest, EnterAndLeaveAreReported)
{
    QPushButton button;
    int entered = 0;
    int left = 0;
    widgets::OnHover(&button, [&] { ++entered; }, [&] { ++left; });
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(&button, &enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(left, 1);
}

TEST(WidgetsHoverTest, AHeldControlIsNotEnteredButIsStillLeft)
{
    QPushButton button;
    int entered = 0;
    int left = 0;
    widgets::OnHover(&button, [&] { ++entered; }, [&] { ++left; });
    button.setEnabled(false);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(&button, &enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    EXPECT_EQ(entered, 0);
    EXPECT_EQ(left, 1);
}

// Clicks of the left button on `button`, each press and release stamped with the time given.
int ClicksAt(QPushButton& button, std::initializer_list<quint64> stamps)
{
    QSignalSpy clicked(&button, &QPushButton::clicked);
    const QPointF at(5, 5);
    for (const quint64 stamp : stamps) {
        QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        press.setTimestamp(stamp);
        QCoreApplication::sendEvent(&button, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        release.setTimestamp(stamp);
        QCoreApplication::sendEvent(&button, &release);
    }
    return static_cast<int>(clicked.count());
}

// A button takes one press per double-click interval, counted from the press it took: the presses
// in between are swallowed whole, the first one after the interval acts again.
TEST(WidgetsOnePressTest, OnePressIsTakenPerDoubleClickInterval)
{
    const quint64 interval = static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    QPushButton button;
    button.resize(40, 20);
    widgets::TakeOnePressPerDoubleClick(&button);
    EXPECT_EQ(ClicksAt(button, {1000, 1000, 1150, 1000 + interval - 1}), 1);
    EXPECT_EQ(ClicksAt(button, {1000 + interval, 1000 + interval + 10}), 1);
    // A clock that turned over counts as long after.
    EXPECT_EQ(ClicksAt(button, {5}), 1);

    QPushButton plain;
    plain.resize(40, 20);
    EXPECT_EQ(ClicksAt(plain, {1000, 1150}), 2);
}

// A grid shown at the given width, its caption bar with it.
QLabel* ShownCaptionBar(widgets::DataGrid& grid, int width)
{
    grid.resize(width, 200);
    grid.show();
    auto* bar = grid.findChild<QLabel*>(QStringLiteral("Caption"));
    EXPECT_NE(bar, nullptr);
    return bar;
}

// A caption wider than its bar shows its beginning and an ellipsis, the whole caption in the bar's
// tip; with room again it shows whole. A centred text cut at both ends would lose a name's start.
TEST(WidgetsDataGridTest, ACaptionTooLongForItsBarShowsItsBeginning)
{
    widgets::DataGrid grid;
    QLabel* bar = ShownCaptionBar(grid, 160);
    ASSERT_NE(bar, nullptr);
    const QString name = QStringLiteral("Featherstonehaugh-Cholmondeley, Maximilian-Alexander Q");
    grid.SetCaption(name);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.Caption(), name);
    const QString shown = bar->text();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)) && name.startsWith(shown.chopped(1))) << shown.toStdString();
    EXPECT_LE(bar->fontMetrics().horizontalAdvance(shown), bar->contentsRect().width());
    EXPECT_EQ(bar->toolTip(), name);

    grid.resize(bar->fontMetrics().horizontalAdvance(name) + 60, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->text(), name);
    EXPECT_EQ(bar->toolTip(), QString());
}

// A grid whose caption comes and goes keeps its bar, one line of the caption font high, so its rows
// stay where they are; any other grid shows a bar only for a caption.
TEST(WidgetsDataGridTest, AKeptCaptionBarStaysWhileTheCaptionIsEmpty)
{
    widgets::DataGrid grid;
    QLabel* bar = ShownCaptionBar(grid, 300);
    ASSERT_NE(bar, nullptr);
    grid.SetCaption(QStringLiteral("Time Card"));
    QCoreApplication::processEvents();
    const int captioned = bar->height();
    grid.SetCaption(QString());
    EXPECT_FALSE(bar->isVisible());

    grid.SetCaptionBarKept(true);
    QFont big = grid.CaptionFont();
    big.setPointSize(20);
    grid.SetCaptionFont(big);
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(grid.Caption(), QString());
    EXPECT_GE(bar->height(), QFontMetrics(big).height());
    EXPECT_GT(bar->height(), captioned);
    const int rowsAt = grid.View()->y();
    grid.SetCaption(QStringLiteral("Archer, Ann"));
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.View()->y(), rowsAt);
}

TEST(WidgetsStringTableTest, CellsOutsideTheTableReadEmptyAndRefuseWrites)
{
    widgets::StringTable t;
    t.ReDim(2, 4);
    EXPECT_TRUE(t.SetValue(1, 3, QStringLiteral("x")));
    EXPECT_EQ(t.Value(1, 3), QStringLiteral("x"));
    EXPECT_FALSE(t.SetValue(2, 0, QStringLiteral("y")));
    EXPECT_EQ(t.Value(5, 5), QString());
    EXPECT_EQ(t.rowCount(), 2);
    t.ReDim(0, 4);
    EXPECT_EQ(t.RowCount(), 0);
    EXPECT_EQ(t.ColumnCount(), 4);
}

namespace {

// A shown grid of two columns whose second is drawn as buttons, one row per name.
struct ButtonList {
    explicit ButtonList(const QStringList& names)
    {
        t.ReDim(static_cast<int>(names.size()), 2);
        for (int row = 0; row < names.size(); ++row)
            t.SetValue(row, 1, names[row]);
        grid.SetDataSource(&t);
        grid.SetButtonColumn(1, true);
        grid.resize(300, 200);
        grid.show();
    }
    widgets::StringTable t;
    widgets::DataGrid grid;
};

} // namespace

TEST(WidgetsDataGridTest, PressingAButtonCellReportsItsRowAndColumn)
{
    ButtonList list({QString(), QStringLiteral("Lee, Ann "), QString()});
    widgets::StringTable& t = list.t;
    widgets::DataGrid& grid = list.grid;
    QSignalSpy clicks(&grid, &widgets::DataGrid::ButtonClick);
    const QRect cell = grid.View()->visualRect(t.index(1, 1));
    QTest::mouseClick(grid.View()->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 1);
    EXPECT_EQ(clicks.at(0).at(1).toInt(), 1);

    QTest::mouseClick(grid.View()->viewport(), Qt::LeftButton, {}, grid.View()->visualRect(t.index(1, 0)).center());
    EXPECT_EQ(clicks.count(), 1);
}

// A name pressed twice within the double-click interval acts once: a double click on a name would
// open the card and close it again. Another name pressed meanwhile acts at once. Each press and
// release is stamped with the time given.
TEST(WidgetsDataGridTest, AButtonCellTakesOnePressPerDoubleClickInterval)
{
    const quint64 interval = static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    struct Press {
        int row;
        quint64 at;
    };
    const struct {
        const char* what;
        std::vector<Press> presses;
        std::vector<int> rowsActed;
    } cases[] = {
        {"a double press", {{0, 1000}, {0, 1150}}, {0}},
        {"three presses within the interval", {{0, 1000}, {0, 1150}, {0, 1000 + interval - 1}}, {0}},
        {"a press after the interval", {{0, 1000}, {0, 1000 + interval}}, {0, 0}},
        {"another name at once", {{0, 1000}, {1, 1010}, {0, 1020}}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        ButtonList list({QStringLiteral("Lee, Ann "), QStringLiteral("Moe, Bo ")});
        QSignalSpy clicks(&list.grid, &widgets::DataGrid::ButtonClick);
        QWidget* viewport = list.grid.View()->viewport();
        for (const Press& p : c.presses) {
            const QPointF at = list.grid.View()->visualRect(list.t.index(p.row, 1)).center();
            QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            press.setTimestamp(p.at);
            QCoreApplication::sendEvent(viewport, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            release.setTimestamp(p.at + 5);
            QCoreApplication::sendEvent(viewport, &release);
        }
        std::vector<int> acted;
        for (const QList<QVariant>& click : clicks)
            acted.push_back(click.at(0).toInt());
        EXPECT_EQ(acted, c.rowsActed) << c.what;
    }
}

// A press whose act fills the list anew, then a second press: rows replaced stand under the
// pointer with other names, so the second is held while it was made before anyone could read
// them, whatever the window system makes of it (a real display sends a double click alone, no
// press before it). Where the first press was, a press is the same one made again for twice the
// double-click interval; elsewhere the new rows take a press once they have stood for the interval.
TEST(WidgetsDataGridTest, APressOnRowsAPressReplacedIsHeldUntilTheyCanBeRead)
{
    const qint64 interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    enum class Carried { Press, DoubleClick, UnstampedPress };
    const struct {
        const char* what;
        Carried carried;
        qint64 after; // ms after the first press's release
        int row;      // where the second lands
        bool acts;
    } cases[] = {
        {"a double click where the first press was", Carried::DoubleClick, 80, 1, false},
        {"a double click a little beside it, on the next row", Carried::DoubleClick, 150, 2, false},
        {"a press on another row within the interval", Carried::Press, 250, 3, false},
        {"a press where the first was, after the interval", Carried::Press, interval + 10, 1, false},
        {"a press where the first was, after twice the interval", Carried::Press, 2 * interval + 10, 1, true},
        {"a press on another row after the interval", Carried::Press, interval + 10, 3, true},
        {"a press without a stamp, at once", Carried::UnstampedPress, 0, 1, false},
    };
    for (const auto& c : cases) {
        ButtonList list({QStringLiteral("Lee, Ann "), QStringLiteral("Working Employees"), QStringLiteral("Moe, Bo "),
                         QStringLiteral("Nye, Cy ")});
        QSignalSpy clicks(&list.grid, &widgets::DataGrid::ButtonClick);
        QObject::connect(&list.grid, &widgets::DataGrid::ButtonClick, &list.grid, [&list](int row) {
            if (row == 1)
                list.t.Assign({{QString(), QStringLiteral("Ode, Di ")}, {QString(), QStringLiteral("Poe, Ed ")},
                               {QString(), QStringLiteral("Roe, Fa ")}, {QString(), QStringLiteral("All Employees")}},
                              2);
        });
        QWidget* viewport = list.grid.View()->viewport();
        const auto send = [&](QEvent::Type type, int row, quint64 at) {
            const QPointF point = list.grid.View()->visualRect(list.t.index(row, 1)).center();
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, point, viewport->mapToGlobal(point), Qt::LeftButton, held, Qt::NoModifier);
            event.setTimestamp(at);
            QCoreApplication::sendEvent(viewport, &event);
        };
        constexpr quint64 first = 1'000'000;
        send(QEvent::MouseButtonPress, 1, first);
        send(QEvent::MouseButtonRelease, 1, first + 5);
        ASSERT_EQ(clicks.count(), 1) << c.what;
        ASSERT_EQ(list.t.Value(3, 1), QStringLiteral("All Employees")) << c.what;
        const quint64 at = c.carried == Carried::UnstampedPress ? 0 : first + 5 + static_cast<quint64>(c.after);
        send(c.carried == Carried::DoubleClick ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, c.row, at);
        send(QEvent::MouseButtonRelease, c.row, at + (at ? 5 : 0));
        EXPECT_EQ(clicks.count(), c.acts ? 2 : 1) << c.what;
    }
}

// The list keeps its drawn buttons for the next repaint: what a cell shows must still follow its
// text, its font and a press.
TEST(WidgetsDataGridTest, AButtonCellShowsWhatItHoldsNowNotWhatWasDrawnBefore)
{
    ButtonList list({QStringLiteral("Lee, Ann "), QStringLiteral("Lee, Ann ")});
    widgets::StringTable& t = list.t;
    widgets::DataGrid& grid = list.grid;
    QCoreApplication::processEvents();
    const auto cell = [&](int row) {
        // The button alone: the row's own background (selected or not) shows around it and
        // through its rounded corners.
        return grid.View()->viewport()->grab(grid.View()->visualRect(t.index(row, 1)).adjusted(3, 3, -3, -3))
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    };
    const QImage ann = cell(0);
    EXPECT_EQ(cell(1), ann);

    t.SetValue(0, 1, QStringLiteral("Lee, Bob "));
    QCoreApplication::processEvents();
    EXPECT_NE(cell(0), ann);
    t.SetValue(0, 1, QStringLiteral("Lee, Ann "));
    QCoreApplication::processEvents();
    EXPECT_EQ(cell(0), ann);

    const QPoint centre = grid.View()->visualRect(t.index(0, 1)).center();
    QTest::mousePress(grid.View()->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_NE(cell(0), ann);
    EXPECT_EQ(cell(1), ann);
    QTest::mouseRelease(grid.View()->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(cell(0), ann);

    QFont bold = grid.View()->font();
    bold.setBold(true);
    grid.SetOddRowFont(bold);
    grid.SetEvenRowFont(bold);
    QCoreApplication::processEvents();
    EXPECT_NE(cell(0), ann);
}

TEST(WidgetsDataGridTest, HiddenColumnsStayHiddenWhenTheRowsAreReadAgain)
{
    widgets::StringTable t;
    t.ReDim(1, 4);
    widgets::DataGrid grid;
    grid.SetDataSource(&t);
    grid.SetColumnHidden(0, true);
    grid.SetColumnHidden(2, true);
    t.ReDim(5, 4);
    EXPECT_TRUE(grid.View()->isColumnHidden(0));
    EXPECT_FALSE(grid.View()->isColumnHidden(1));
    EXPECT_TRUE(grid.View()->isColumnHidden(2));
}

TEST(WidgetsDataGridTest, RowHeightIsKeptInTwipsAndShownInPixels)
{
    widgets::StringTable t;
    t.ReDim(2, 1);
    widgets::DataGrid grid;
    grid.SetDataSource(&t);
    grid.SetRowHeight(412.5);
    EXPECT_DOUBLE_EQ(grid.RowHeight(), 412.5);
    EXPECT_EQ(grid.View()->verticalHeader()->defaultSectionSize(), widgets::ToPixels(412.5, &grid));
}

TEST(WidgetsDataGridTest, ClearedDisplayShowsNoRowsUntilRebound)
{
    widgets::StringTable t;
    t.ReDim(2, 1);
    widgets::DataGrid grid;
    grid.SetDataSource(&t);
    grid.ClearDisplay();
    EXPECT_TRUE(grid.IsDisplayCleared());
    EXPECT_EQ(grid.View()->model(), nullptr);
    EXPECT_EQ(grid.DataSource(), &t);
    grid.Rebind();
    EXPECT_EQ(grid.View()->model(), &t);
}

TEST(WidgetsDataGridTest, RowsFilledCellByCellAreFittedOnceAndToTheWidestCell)
{
    widgets::StringTable t;
    t.ReDim(0, 2);
    widgets::DataGrid grid;
    grid.SetDataSource(&t);
    grid.resize(300, 200);
    grid.show();
    QCoreApplication::processEvents();
    const int before = grid.FitCount();

    // Cell by cell into the bound table, as a list is built; the widest text comes last, far
    // below the view in a business's list of 2,000.
    constexpr int Rows = 2000;
    t.ReDim(Rows, 2);
    for (int row = 0; row < Rows; ++row) {
        t.SetValue(row, 0, QString::number(row));
        t.SetValue(row, 1, row == Rows - 1 ? QStringLiteral("Wolfeschlegelsteinhausen-Bergerdorff, Bartholomew")
                                           : QStringLiteral("Doe, Jane"));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.FitCount() - before, 1);
    const QFontMetrics body(grid.View()->font());
    EXPECT_GE(grid.View()->columnWidth(1), body.horizontalAdvance(t.Value(Rows - 1, 1)));

    // A view that asks for the widths at once gets them, and nothing is fitted again after it.
    t.SetValue(0, 0, QStringLiteral("a much longer key than any number"));
    grid.FitColumns();
    EXPECT_GE(grid.View()->columnWidth(0), body.horizontalAdvance(t.Value(0, 0)));
    const int afterAsked = grid.FitCount();
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.FitCount(), afterAsked);
}

namespace {

// A shown grid of a small table with headings: a long heading over short figures, and names.
struct HeadedGrid {
    HeadedGrid()
    {
        model.setHorizontalHeaderLabels({QStringLiteral("Vacation Hrs Available"), QStringLiteral("Name")});
        for (int row = 0; row < 30; ++row)
            model.appendRow({new QStandardItem(QStringLiteral("1")), new QStandardItem(QStringLiteral("Doe, Jane"))});
        widgets::GridSwitches s = grid.Switches();
        s.ExtendRightColumn = true;
        grid.SetSwitches(s);
        grid.SetDataSource(&model);
        grid.resize(400, 200);
        grid.show();
        QCoreApplication::processEvents();
    }
    int ColumnsWidth() const { return grid.View()->horizontalHeader()->length(); }

    QStandardItemModel model;
    widgets::DataGrid grid;
};

} // namespace

TEST(WidgetsDataGridTest, AGridThatOnlyChangedSizeSpreadsItsWidthsWithoutMeasuringAgain)
{
    HeadedGrid g;
    const int fits = g.grid.FitCount();
    const int first = g.grid.View()->columnWidth(0);
    ASSERT_EQ(g.ColumnsWidth(), g.grid.View()->viewport()->width());

    for (const int width : {700, 320, 560}) {
        g.grid.resize(width, 200);
        QCoreApplication::processEvents();
        EXPECT_EQ(g.grid.FitCount(), fits) << "measured again at " << width;
        // The first column keeps its measured width; the last takes what the view leaves.
        EXPECT_EQ(g.grid.View()->columnWidth(0), first) << width;
        EXPECT_EQ(g.ColumnsWidth(), std::max(g.grid.View()->viewport()->width(), first + g.grid.View()->columnWidth(1)))
            << width;
        EXPECT_GE(g.ColumnsWidth(), g.grid.View()->viewport()->width()) << width;
    }
}

TEST(WidgetsDataGridTest, AColumnIsAtLeastAsWideAsItsHeadingOnceHeadingsShow)
{
    HeadedGrid g;
    g.grid.SetColumnHeadersVisible(false);
    QCoreApplication::processEvents();
    const QHeaderView* head = g.grid.View()->horizontalHeader();
    const int figuresOnly = g.grid.View()->columnWidth(0);
    ASSERT_LT(figuresOnly, QFontMetrics(head->font()).horizontalAdvance(QStringLiteral("Vacation Hrs Available")))
        << "hidden headings take no room";

    g.grid.SetColumnHeadersVisible(true);
    QCoreApplication::processEvents();
    for (int c = 0; c < 2; ++c)
        EXPECT_GE(g.grid.View()->columnWidth(c), head->sectionSizeHint(c)) << c;

    // A larger heading font widens the column again.
    QFont large = head->font();
    large.setPointSize(large.pointSize() + 8);
    g.grid.SetHeadFont(large);
    QCoreApplication::processEvents();
    EXPECT_GE(g.grid.View()->columnWidth(0), head->sectionSizeHint(0));
}

// Rows that may step down to fit: in a grid too narrow for its known widest texts at the rows'
// font they take the largest size that shows every column whole, never below the least; widened
// again they take their own size back. Without the least size, the rows keep their font.
TEST(WidgetsDataGridTest, RowsStepDownToShowEveryColumnAndComeBackWhenThereIsRoom)
{
    HeadedGrid g;
    const QString time = QStringLiteral("12/28/2026 12:58:58 PM");
    // The headings in a font of their own, as every grid of the program has them.
    g.grid.SetHeadFont(QFont(g.grid.View()->font().family(), 10));
    QFont rows = g.grid.View()->font();
    rows.setPointSize(16);
    g.grid.SetOddRowFont(rows);
    g.grid.SetEvenRowFont(rows);
    g.grid.SetWidestTexts({{QStringLiteral("Vacation Hrs Available"), time}, {QStringLiteral("Name"), time}});
    QCoreApplication::processEvents();
    const int whole = g.grid.WidthToShow({{QStringLiteral("Vacation Hrs Available"), time}, {QStringLiteral("Name"), time}});

    const auto sizeAt = [&](int width) {
        g.grid.resize(width, 200);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return g.grid.View()->font().pointSizeF();
    };
    const auto columnsWhole = [&] {
        const QTableView* view = g.grid.View();
        return view->horizontalHeader()->sectionSize(0) + view->horizontalHeader()->sectionSize(1) <= view->viewport()->width()
            && view->horizontalScrollBar()->maximum() == 0;
    };

    EXPECT_EQ(sizeAt(whole + 40), 16) << "room enough: the rows keep their font";
    EXPECT_EQ(sizeAt(whole - 40), 16) << "no least size: the rows keep their font, the view scrolls";
    EXPECT_FALSE(columnsWhole());

    g.grid.SetLeastRowFontSize(8);
    const double stepped = sizeAt(whole - 40);
    EXPECT_LT(stepped, 16);
    EXPECT_GE(stepped, 12) << "a point at a time, not further than the width asks";
    EXPECT_TRUE(columnsWhole()) << "at " << stepped << " points";
    EXPECT_EQ(g.grid.EvenRowFont().pointSizeF(), 16) << "the rows' own font stays what was chosen";
    EXPECT_EQ(g.grid.WidthToShow({{QStringLiteral("Vacation Hrs Available"), time}, {QStringLiteral("Name"), time}}), whole)
        << "the width asked for is that of the rows' own font";

    EXPECT_EQ(sizeAt(whole + 40), 16) << "widened again";
    EXPECT_EQ(sizeAt(120), 8) << "never below the least size";
}

// Rows that step down leave room for the row markers as the grid draws them, numbered up to the
// last row, in bold where the face is wider so and kerned where it kerns: at no width down to the
// one that steps the rows to their least is a column cut behind the scroll bar, for a card of one
// row, of 150 or of 1,500, in the grids' face and in the default one.
TEST(WidgetsDataGridTest, RowsSteppedDownLeaveRoomForTheRowMarkersAtEveryWidth)
{
    for (const QString& face : {QStringLiteral("Arial"), QFont().family()}) {
        for (const int rows : {1, 150, 1500}) {
            HeadedGrid g;
            g.model.setRowCount(rows);
            widgets::GridSwitches s = g.grid.Switches();
            s.RecordSelectors = true;
            g.grid.SetSwitches(s);
            g.grid.SetHeadFont(QFont(face, 10));
            const QFont body(face, 16);
            g.grid.SetOddRowFont(body);
            g.grid.SetEvenRowFont(body);
            const QString time = QStringLiteral("12/28/2026 12:58:58 PM");
            const QHash<QString, QString> widest = {{QStringLiteral("Vacation Hrs Available"), time}, {QStringLiteral("Name"), time}};
            g.grid.SetWidestTexts(widest);
            g.grid.SetLeastRowFontSize(8);
            QCoreApplication::processEvents();
            const int whole = g.grid.WidthToShow(widest);
            const QTableView* view = g.grid.View();
            for (int width = whole + 10; width > 0; width -= 2) {
                g.grid.resize(width, 200);
                QCoreApplication::processEvents();
                QCoreApplication::processEvents();
                if (view->font().pointSizeF() <= 8)
                    break;
                ASSERT_EQ(view->horizontalScrollBar()->maximum(), 0)
                    << face.toStdString() << ", " << rows << " rows, " << width << " wide, rows at " << view->font().pointSizeF() << " points";
                ASSERT_LE(view->horizontalHeader()->length(), view->viewport()->width()) << rows << " rows, " << width << " wide";
                if (width > whole) {
                    ASSERT_EQ(view->font().pointSizeF(), 16) << rows << " rows: the width asked for holds them at their own size";
                }
            }
        }
    }
}

TEST(WidgetsDataGridTest, SwitchesDecideEditingAndRecordSelectors)
{
    widgets::DataGrid grid;
    widgets::GridSwitches s;
    s.AllowUpdate = false;
    s.RecordSelectors = false;
    grid.SetSwitches(s);
    EXPECT_EQ(grid.View()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(grid.View()->verticalHeader()->isHidden());
    s.AllowUpdate = true;
    s.RecordSelectors = true;
    grid.SetSwitches(s);
    EXPECT_NE(grid.View()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(grid.View()->verticalHeader()->isHidden());
}

TEST(WidgetsStatusBarTest, DateAndTimePanelsShowTheClockInOneFixedForm)
{
    widgets::StatusBar bar;
    bar.AddPanel(widgets::StatusBar::PanelStyle::Text, QStringLiteral("Msg"), 1);
    bar.AddPanel(widgets::StatusBar::PanelStyle::Date);
    bar.AddPanel(widgets::StatusBar::PanelStyle::Time);
    bar.SetClock([] { return QDateTime(QDate(2026, 12, 7), QTime(15, 4, 5)); });
    EXPECT_EQ(bar.Panel(1)->text(), QStringLiteral("12/7/2026"));
    EXPECT_EQ(bar.Panel(2)->text(), QStringLiteral("3:04 PM"));
    EXPECT_EQ(bar.Panel(QStringLiteral("Msg")), bar.Panel(0));
    EXPECT_EQ(bar.Panel(QStringLiteral("Nope")), nullptr);
    EXPECT_EQ(bar.Panel(3), nullptr);
}

struct WrapCase {
    const char* what;
    int widthInChars; // the width, in the widths of "0"
    QStringList expected;
};

void PrintTo(const WrapCase& c, std::ostream* os)
{
    *os << c.what;
}

class StatusWrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(StatusWrapTest, AWeekLineBreaksBetweenItsFiguresOnly)
{
    const QString week = QStringLiteral("HrsThisWk:4.00  RgHrs:4.00  OtHrs:0.00  HolidayHrs:0.00    As of -->");
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    const QFontMetrics metrics(font);
    const int width = GetParam().widthInChars * metrics.horizontalAdvance(QLatin1Char('0'));
    const QStringList lines = widgets::WrappedLines(week, metrics, width);
    EXPECT_EQ(lines, GetParam().expected);
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Widths, StatusWrapTest,
    ::testing::Values(WrapCase{"room for all", 80, {QStringLiteral("HrsThisWk:4.00  RgHrs:4.00  OtHrs:0.00  HolidayHrs:0.00    As of -->")}},
                      WrapCase{"two lines, the last figure whole", 50,
                               {QStringLiteral("HrsThisWk:4.00  RgHrs:4.00  OtHrs:0.00"), QStringLiteral("HolidayHrs:0.00    As of -->")}},
                      WrapCase{"one figure a line", 16,
                               {QStringLiteral("HrsThisWk:4.00"), QStringLiteral("RgHrs:4.00"), QStringLiteral("OtHrs:0.00"),
                                QStringLiteral("HolidayHrs:0.00"), QStringLiteral("As of -->")}}));

TEST(WidgetsStatusBarTest, ATextTooWideForTheBarMakesItTallerAndKeepsItsText)
{
    widgets::StatusBar bar;
    bar.AddPanel(widgets::StatusBar::PanelStyle::Text, QStringLiteral("Msg"), 1);
    bar.AddPanel(widgets::StatusBar::PanelStyle::Date);
    bar.resize(300, 24);
    bar.show();
    QLabel* msg = bar.Panel(QStringLiteral("Msg"));
    const QString week = QStringLiteral("HrsThisWk:4.00  RgHrs:4.00  OtHrs:0.00  VacHrs:0.00  SickHrs:0.00  HolidayHrs:0.00");
    msg->setText(week);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(msg->text(), week);
    const int lines = static_cast<int>(widgets::WrappedLines(week, msg->fontMetrics(), msg->contentsRect().width()).size());
    ASSERT_GT(lines, 1);
    EXPECT_GE(bar.minimumHeight(), lines * msg->fontMetrics().height());
    msg->setText(QStringLiteral("Ready"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_LT(bar.minimumHeight(), 2 * msg->fontMetrics().height());
}

TEST(WidgetsStatusBarTest, ClickOnAPanelIsReportedWithItsIndex)
{
    widgets::StatusBar bar;
    bar.AddPanel(widgets::StatusBar::PanelStyle::Text, QStringLiteral("Msg"), 1);
    bar.AddPanel(widgets::StatusBar::PanelStyle::Date);
    bar.resize(400, 24);
    bar.show();
    QSignalSpy clicks(&bar, &widgets::StatusBar::PanelClick);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.Panel(1)->geometry().center());
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 1);
}

} // namespace
