/*
 * Drives a calendar widget showing twelve months, through simulated clicks and keys, and checks
 * its dates, signals, colours and painted pixels. Most tests share a fixture that shows March 2026
 * onwards, so the span crosses a year end. DayRect gives a day's cell in viewport coordinates, and
 * clicks and pixel samples are both aimed with it. A recorder turns signals into strings, so that
 * their order can be compared as well as their content.
 */
#include "platform/widgets/ThreeDColors.h"
#include "platform/widgets/YearCalendar.h"

#include <QFontMetrics>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using widgets::YearCalendar;

// What the calendar reported, in order: "date 3/12/2026", "down 1 0", "up 1 0".
struct Recorder {
    // The lambdas capture this and the connections have no receiver object, so they last as long
    // as the calendar. Do not copy a recorder or drive the calendar after its recorder is gone.
    explicit Recorder(YearCalendar& cal)
    {
        // The signal passes the day before the month, after a first argument that is left out
        // here. The text puts the month first.
        QObject::connect(&cal, &YearCalendar::DateChange, [this](int, int d, int m, int y) {
            events << QStringLiteral("date %1/%2/%3").arg(m).arg(d).arg(y);
        });
        QObject::connect(&cal, &YearCalendar::MouseDown, [this](Qt::MouseButton b, Qt::KeyboardModifiers k) {
            events << QStringLiteral("down %1 %2").arg(int(b)).arg(int(k));
        });
        QObject::connect(&cal, &YearCalendar::MouseUp, [this](Qt::MouseButton b, Qt::KeyboardModifiers k) {
            events << QStringLiteral("up %1 %2").arg(int(b)).arg(int(k));
        });
    }
    QStringList events;
};

class YearCalendarTest : public ::testing::Test {
protected:
    YearCalendarTest()
    {
        cal.resize(900, 700);
        cal.ShowMonths(3, 2026);
        cal.show();
    }

    void Click(const QDate& day, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {})
    {
        // The click goes to the viewport because a scroll area gets its mouse events there and
        // DayRect uses its coordinates. The day must be among the months shown, since other days
        // have an empty rectangle.
        QTest::mouseClick(cal.viewport(), button, mods, cal.DayRect(day).center());
    }

    YearCalendar cal;
};

TEST_F(YearCalendarTest, ShowsTwelveMonthsFromTheFirstMonthWithTheCurrentDateInIt)
{
    EXPECT_EQ(cal.SpanStart(), QDate(2026, 3, 1));
    // The end is exclusive: 28 February 2027 is the last day shown, and 1 March 2027 has no cell.
    EXPECT_EQ(cal.SpanEnd(), QDate(2027, 3, 1));
    EXPECT_EQ(cal.CurrentDate(), QDate(2026, 3, 1));
    EXPECT_FALSE(cal.DayRect(QDate(2027, 2, 28)).isEmpty());
    EXPECT_TRUE(cal.DayRect(QDate(2026, 2, 28)).isEmpty());
    EXPECT_TRUE(cal.DayRect(QDate(2027, 3, 1)).isEmpty());
}

TEST_F(YearCalendarTest, EveryDayShownIsFoundWhereItIsDrawn)
{
    for (QDate d = cal.SpanStart(); d < cal.SpanEnd(); d = d.addDays(1))
        ASSERT_EQ(cal.DayAt(cal.DayRect(d).center()), d) << d.toString(Qt::ISODate).toStdString();
}

TEST_F(YearCalendarTest, AClickReportsTheDateThenTheMouseDownThenTheMouseUpAlsoOnTheSameDay)
{
    Recorder rec(cal);
    Click(QDate(2026, 3, 12));
    // The day is already current, yet the date must be reported again before the button events.
    Click(QDate(2026, 3, 12), Qt::RightButton, Qt::ShiftModifier);
    EXPECT_EQ(cal.CurrentDate(), QDate(2026, 3, 12));
    const QString left = QString::number(int(Qt::LeftButton));
    const QString right = QString::number(int(Qt::RightButton));
    const QString shift = QString::number(int(Qt::ShiftModifier));
    EXPECT_EQ(rec.events, QStringList({QStringLiteral("date 3/12/2026"), QStringLiteral("down ") + left + QStringLiteral(" 0"),
                                       QStringLiteral("up ") + left + QStringLiteral(" 0"), QStringLiteral("date 3/12/2026"),
                                       QStringLiteral("down ") + right + QLatin1Char(' ') + shift,
                                       QStringLiteral("up ") + right + QLatin1Char(' ') + shift}));
}

TEST_F(YearCalendarTest, AClickBesideTheDaysReportsNothing)
{
    Recorder rec(cal);
    // Above the first month: its caption row.
    QTest::mouseClick(cal.viewport(), Qt::LeftButton, {}, cal.DayRect(QDate(2026, 3, 1)).topLeft() - QPoint(0, 30));
    EXPECT_TRUE(rec.events.isEmpty()) << rec.events.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(cal.CurrentDate(), QDate(2026, 3, 1));
}

TEST_F(YearCalendarTest, ArrowKeysMoveBetweenDaysAndStopAtTheMonthsShown)
{
    Recorder rec(cal);
    // Setting the date from code is silent: the recorder is already connected, but the expected
    // list starts with the first key press.
    cal.SetCurrentDate(QDate(2026, 3, 31));
    // Right and Left step one day, Down and Up seven: 31 March, 1 April, 8 April, 7 April, 31
    // March.
    QTest::keyClick(&cal, Qt::Key_Right);
    QTest::keyClick(&cal, Qt::Key_Down);
    QTest::keyClick(&cal, Qt::Key_Left);
    QTest::keyClick(&cal, Qt::Key_Up);
    EXPECT_EQ(rec.events, QStringList({QStringLiteral("date 4/1/2026"), QStringLiteral("date 4/8/2026"),
                                       QStringLiteral("date 4/7/2026"), QStringLiteral("date 3/31/2026")}));
    cal.SetCurrentDate(QDate(2027, 2, 27));
    // Seven days on is 6 March 2027, outside the span. The key is ignored as a whole and does not
    // stop at 28 February.
    QTest::keyClick(&cal, Qt::Key_Down);
    EXPECT_EQ(cal.CurrentDate(), QDate(2027, 2, 27));
    cal.SetCurrentDate(QDate(2026, 3, 1));
    QTest::keyClick(&cal, Qt::Key_Left);
    EXPECT_EQ(cal.CurrentDate(), QDate(2026, 3, 1));
}

TEST_F(YearCalendarTest, DayColoursAreAddressedByMonthAndDayAndCleared)
{
    // A day without colours has an invalid back colour, while its fore colour falls back to black.
    EXPECT_FALSE(cal.DayBackColor(3, 12).isValid());
    EXPECT_EQ(cal.DayForeColor(3, 12), QColor(Qt::black));
    cal.SetDayColors(3, 12, QColor(139, 0, 0), Qt::white);
    // No year is given. Twelve months hold each month once, so month and day pick a single cell,
    // here 5 January 2027.
    cal.SetDayColors(1, 5, QColor(100, 160, 0), Qt::white);
    EXPECT_EQ(cal.DayBackColor(3, 12), QColor(139, 0, 0));
    EXPECT_EQ(cal.DayForeColor(3, 12), QColor(Qt::white));
    cal.ClearDayColors(3, 12);
    EXPECT_FALSE(cal.DayBackColor(3, 12).isValid());
    EXPECT_TRUE(cal.DayBackColor(1, 5).isValid());
    cal.ClearAllDayColors();
    EXPECT_FALSE(cal.DayBackColor(1, 5).isValid());
}

TEST_F(YearCalendarTest, AYearStepKeepsTheFirstMonthAndStopsAtTheLastYear)
{
    cal.SetCurrentDate(QDate(2026, 7, 4));
    ASSERT_TRUE(cal.StepYear(1));
    EXPECT_EQ(cal.SpanStart(), QDate(2027, 3, 1));
    // The step drops the chosen day: 4 July 2026 becomes the first day of the new span, not 4 July
    // 2027.
    EXPECT_EQ(cal.CurrentDate(), QDate(2027, 3, 1));
    ASSERT_TRUE(cal.StepYear(-2));
    EXPECT_EQ(cal.Year(), 2025);
    cal.ShowMonths(1, 9999);
    // At 9999 the step returns false and leaves the year alone.
    EXPECT_FALSE(cal.StepYear(1));
    EXPECT_EQ(cal.Year(), 9999);
}

TEST_F(YearCalendarTest, TheBackColourFollowsTheControlsColourProperty)
{
    widgets::SetBackColor(&cal, QColor(232, 227, 169));
    EXPECT_EQ(cal.BackColor(), QColor(232, 227, 169));
    const QImage shot = cal.viewport()->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(1, 1)), QColor(232, 227, 169));
}

TEST(YearCalendarSizeTest, ACalendarWithNoRoomKeepsItsDaysAtTheirReadableSize)
{
    YearCalendar cal;
    cal.ShowMonths(1, 2026);
    cal.resize(0, 0);
    const QRect cell = cal.DayRect(QDate(2026, 5, 20));
    // The cells keep at least CellSize and do not shrink with the widget, even at zero size.
    EXPECT_GE(cell.width(), cal.CellSize().width());
    EXPECT_GE(cell.height(), cal.CellSize().height());
}

// At any font, a day's number fits its cell and the cell shows the day's colour; a calendar
// too small for its months scrolls instead of squeezing them.
class YearCalendarFontTest : public ::testing::TestWithParam<int> {};

TEST_P(YearCalendarFontTest, ADaysNumberFitsItsColouredCell)
{
    YearCalendar cal;
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(GetParam());
    cal.setFont(font);
    cal.resize(400, 300);
    cal.ShowMonths(1, 2026);
    cal.show();
    // The first Sunday of the first month is in view however large the font.
    const QDate day(2026, 1, 4);
    cal.SetDayColors(1, 4, QColor(139, 0, 0), Qt::white);
    const QFontMetrics fm(font);
    const QRect cell = cal.DayRect(day);
    // The grabbed image covers only the viewport, so a cell outside it could not be sampled below.
    ASSERT_TRUE(cal.viewport()->rect().contains(cell)) << GetParam();
    EXPECT_GE(cell.width(), fm.horizontalAdvance(QStringLiteral("28")));
    EXPECT_GE(cell.height(), fm.height());
    const QImage shot = cal.viewport()->grab().toImage();
    ASSERT_TRUE(shot.rect().contains(cell.topLeft() + QPoint(2, 2)));
    // Two pixels in from the corner avoids a border line and stays away from the number.
    EXPECT_EQ(QColor(shot.pixel(cell.topLeft() + QPoint(2, 2))), QColor(139, 0, 0));
    // The number is drawn in the fore colour inside the cell.
    bool white = false;
    // The dark red has a lightness of 139 / 2, about 69, so a value above 200 can only come from
    // the white number. The outermost pixels are left out so that a light border is not taken for
    // it.
    for (int y = cell.top() + 2; y < cell.bottom() - 1 && !white; ++y) {
        for (int x = cell.left() + 2; x < cell.right() - 1 && !white; ++x)
            white = QColor(shot.pixel(x, y)).lightness() > 200;
    }
    EXPECT_TRUE(white);
    const QSize needed = cal.sizeHint();
    // With a small font the whole calendar may fit and then needs no scrolling. Otherwise either
    // bar may carry the range, hence the sum.
    if (needed.width() > 400 || needed.height() > 300) {
        EXPECT_GT(cal.verticalScrollBar()->maximum() + cal.horizontalScrollBar()->maximum(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, YearCalendarFontTest, ::testing::Values(6, 9, 14, 24, 36));

} // namespace
