/*
 * Checks three functions that compute window rectangles on a fixed screen, with no window created.
 * PlaceBeside puts a window next to an anchor, PlaceClearOf also avoids a region that must stay
 * visible, and KeepWithin pulls a frame back onto the screen. Each has a table of cases, and the
 * results are compared exactly, so a change to the placement rules shows up as a changed
 * rectangle.
 */
#include "platform/widgets/ScreenFit.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// QRect takes x, y, width and height, so the last column is 1023 and the last row 737.
const QRect Screen(0, 0, 1024, 738);

struct BesideCase {
    const char* what;
    QRect anchor;
    QSize size;
    QRect expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the case
// type. Failures then show the case's description.
void PrintTo(const BesideCase& c, std::ostream* os)
{
    *os << c.what;
}

class PlaceBesideTest : public ::testing::TestWithParam<BesideCase> {};

TEST_P(PlaceBesideTest, OpensBesideTheWindowWithinTheScreen)
{
    const BesideCase& c = GetParam();
    const QRect placed = widgets::PlaceBeside(c.size, c.anchor, Screen);
    EXPECT_EQ(placed, c.expected);
    EXPECT_TRUE(Screen.contains(placed));
}

// The first anchor ends at x = 410, leaving 1024 - 410 = 614, enough for 500. In the third case
// the sides have 100 and 224, so the window goes right, keeps its width and overlaps the anchor
// from 1024 - 500 = 524. A width of 773 beside 614 is cut to 614 instead. The low anchor would end
// at 500 + 600 = 1100, so the top moves up to 738 - 600 = 138.
INSTANTIATE_TEST_SUITE_P(
    Rooms, PlaceBesideTest,
    ::testing::Values(BesideCase{"room on the right", QRect(10, 20, 400, 300), QSize(500, 600), QRect(410, 20, 500, 600)},
                      BesideCase{"room on the left only", QRect(600, 50, 400, 300), QSize(500, 600), QRect(100, 50, 500, 600)},
                      BesideCase{"no room: the roomier side", QRect(100, 0, 700, 500), QSize(500, 600), QRect(524, 0, 500, 600)},
                      BesideCase{"taller than the screen", QRect(10, 100, 300, 300), QSize(700, 983), QRect(310, 0, 700, 738)},
                      BesideCase{"narrowed to the side's room", QRect(10, 20, 400, 300), QSize(773, 983), QRect(410, 0, 614, 738)},
                      BesideCase{"low anchor", QRect(10, 500, 400, 200), QSize(500, 600), QRect(410, 138, 500, 600)}));

struct ClearCase {
    const char* what;
    QRect anchor;
    // A region rather than a rectangle, because what must stay visible can be L-shaped.
    QRegion clear;
    QSize size;
    QRect expected;
};

void PrintTo(const ClearCase& c, std::ostream* os)
{
    *os << c.what;
}

class PlaceClearOfTest : public ::testing::TestWithParam<ClearCase> {};

TEST_P(PlaceClearOfTest, NeverCoversWhatMustStayInSightWhileTheScreenHasRoom)
{
    const ClearCase& c = GetParam();
    // With the clear area starting at x = 330, the strip left of it is used, 330 wide and 738 - 40
    // = 698 high. A strip of only 200 is passed over for the full width below, 738 - 520 = 218
    // high. For the L, the corner at (234, 110) leaves 628 rows, and 234 + 773 = 1007 still fits.
    const QRect placed = widgets::PlaceClearOf(c.size, c.anchor, c.clear, Screen);
    EXPECT_EQ(placed, c.expected);
    EXPECT_TRUE(Screen.contains(placed));
}

// The clock at 1024x768: a window 1000 wide, its list on the left, its buttons and card right of it.
INSTANTIATE_TEST_SUITE_P(
    Rooms, PlaceClearOfTest,
    ::testing::Values(
        ClearCase{"room beside the window", QRect(10, 20, 400, 300), QRect(110, 40, 300, 280), QSize(500, 600), QRect(410, 20, 500, 600)},
        ClearCase{"over the list below the menu bar, beside the buttons and card", QRect(0, 0, 1000, 540), QRect(330, 40, 670, 480), QSize(773, 744),
                  QRect(0, 40, 330, 698)},
        ClearCase{"too narrow over the list: below the buttons and card, lines whole", QRect(0, 0, 1000, 540),
                  QRect(200, 40, 800, 480), QSize(773, 744), QRect(0, 520, 773, 218)},
        ClearCase{"an L of the list and the buttons: over the card, lines whole", QRect(0, 0, 1024, 540),
                  QRegion(0, 40, 234, 480).united(QRect(240, 40, 784, 70)), QSize(773, 744), QRect(234, 110, 773, 628)},
        ClearCase{"an L too wide for the page: narrowed beside it", QRect(0, 0, 1024, 540),
                  QRegion(0, 40, 400, 480).united(QRect(400, 40, 624, 70)), QSize(773, 744), QRect(400, 110, 624, 628)},
        ClearCase{"room only below them", QRect(0, 0, 1024, 540), QRect(60, 40, 964, 480), QSize(773, 744),
                  QRect(0, 520, 773, 218)},
        ClearCase{"no room at all: over them", QRect(0, 0, 1024, 738), QRect(60, 40, 964, 698), QSize(773, 744),
                  QRect(251, 0, 773, 738)},
        ClearCase{"nothing to keep clear", QRect(0, 0, 1000, 540), QRect(), QSize(773, 744), QRect(251, 0, 773, 738)}));

struct WithinCase {
    const char* what;
    QRect frame;
    QRect expected;
};

void PrintTo(const WithinCase& c, std::ostream* os)
{
    *os << c.what;
}

class KeepWithinTest : public ::testing::TestWithParam<WithinCase> {};

TEST_P(KeepWithinTest, TheWholeFrameEndsOnTheScreen)
{
    EXPECT_EQ(widgets::KeepWithin(GetParam().frame, Screen), GetParam().expected);
}

// A frame is moved before it is cut: 700 + 600 passes 1024, so x becomes 1024 - 600 = 424 with the
// size unchanged. Only the 1276 wide frame loses width, and its y and height stay as they were.
INSTANTIATE_TEST_SUITE_P(
    Frames, KeepWithinTest,
    ::testing::Values(WithinCase{"already on", QRect(10, 10, 600, 400), QRect(10, 10, 600, 400)},
                      WithinCase{"title bar above", QRect(10, -13, 600, 400), QRect(10, 0, 600, 400)},
                      WithinCase{"past the right edge", QRect(700, 10, 600, 400), QRect(424, 10, 600, 400)},
                      WithinCase{"wider than the screen", QRect(5, 5, 1276, 500), QRect(0, 5, 1024, 500)}));

} // namespace
