/*
 * Checks a host widget whose numbered panes each hold at most one control, and the conversion
 * between twips and pixels. The pane tests put plain labels in through SetPaneControl, then read
 * the result back from both sides: PaneControl maps a pane to its control and PaneOf maps a
 * control to its pane, with null and -1 meaning none. Geometry and visibility are read only after
 * the host is shown.
 */
#include "platform/widgets/PaneHost.h"
#include "platform/widgets/Twips.h"

#include <QLabel>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

TEST(WidgetsPaneHostTest, GivingAPaneAControlShowsItInPlaceOfTheOldOne)
{
    widgets::PaneHost host;
    auto* list = new QLabel(QStringLiteral("list"), &host);
    auto* panel = new QLabel(QStringLiteral("panel"), &host);
    host.SetPaneControl(0, list);
    host.show();
    EXPECT_EQ(host.PaneControl(0), list);
    EXPECT_TRUE(list->isVisible());

    host.SetPaneControl(0, panel);
    EXPECT_EQ(host.PaneControl(0), panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(host.PaneOf(list), -1);

    // The displaced label must still be alive here: replacing a control hides it but does not
    // delete it, so it can be put back later.
    host.SetPaneControl(0, list);
    EXPECT_EQ(host.PaneControl(0), list);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(panel->isVisible());
}

TEST(WidgetsPaneHostTest, AControlShowsInOnePaneAtATime)
{
    widgets::PaneHost host;
    auto* bar = new QLabel(QStringLiteral("bar"), &host);
    host.SetPaneControl(5, bar);
    // Pane 5 is not emptied first. The second call alone must move the label, or two panes would
    // claim the same widget.
    host.SetPaneControl(4, bar);
    EXPECT_EQ(host.PaneControl(4), bar);
    EXPECT_EQ(host.PaneControl(5), nullptr);
    EXPECT_EQ(host.PaneOf(bar), 4);
}

TEST(WidgetsPaneHostTest, PaneNumbersOutsideZeroToFiveAreIgnored)
{
    widgets::PaneHost host;
    auto* label = new QLabel(&host);
    // 6 is one past the last pane, and -1 is also what PaneOf returns for a control in no pane.
    host.SetPaneControl(6, label);
    host.SetPaneControl(-1, label);
    EXPECT_EQ(host.PaneOf(label), -1);
    EXPECT_EQ(host.PaneControl(6), nullptr);
}

TEST(WidgetsPaneHostTest, PanesStandInTheirArrangement)
{
    widgets::PaneHost host;
    std::array<QLabel*, widgets::PaneHost::PaneCount> labels{};
    for (int i = 0; i < widgets::PaneHost::PaneCount; ++i) {
        labels[i] = new QLabel(QString::number(i), &host);
        labels[i]->setMinimumSize(10, 10);
        host.SetPaneControl(i, labels[i]);
    }
    host.resize(600, 400);
    host.show();
    // Positions are mapped to the host, so they stay comparable even if a label sits inside a
    // nested container.
    auto at = [&](int i) { return labels[i]->mapTo(&host, QPoint(0, 0)); };
    EXPECT_LT(at(0).x(), at(1).x());            // the list stands left of the buttons
    EXPECT_LT(at(1).x(), at(2).x());            // the three buttons stand in a row
    EXPECT_LT(at(2).x(), at(3).x());
    EXPECT_EQ(at(1).y(), at(3).y());
    EXPECT_LT(at(1).y(), at(4).y());            // the large pane is below them
    // The top plus the height less 1 is the last pixel row of pane 0, so pane 5 must start below
    // it.
    EXPECT_GT(at(5).y(), at(0).y() + labels[0]->height() - 1); // the bar runs along the bottom
}

TEST(WidgetsTwipsTest, FifteenTwipsMakeOnePixelAtNinetySixDotsPerInch)
{
    // An inch is 1440 twips, so at 96 dots per inch a pixel is 1440 / 96 = 15 twips and 9450 twips
    // give 630 pixels. At 120 a pixel is 12 twips.
    EXPECT_EQ(widgets::TwipsToPixels(1440, 96), 96);
    EXPECT_EQ(widgets::TwipsToPixels(15, 96), 1);
    EXPECT_EQ(widgets::TwipsToPixels(9450, 96), 630);
    EXPECT_EQ(widgets::TwipsToPixels(1440, 120), 120);
    EXPECT_DOUBLE_EQ(widgets::PixelsToTwips(630, 96), 9450.0);
    EXPECT_GT(widgets::LogicalDpi(), 0.0);
}

} // namespace

namespace {

TEST(WidgetsPaneHostTest, APanelPutAwayTakesItsTipOffTheScreen)
{
    widgets::PaneHost host;
    auto* list = new QLabel(QStringLiteral("list"), &host);
    auto* panel = new QLabel(QStringLiteral("panel"), &host);
    host.SetPaneControl(0, panel);
    host.show();
    QToolTip::showText(panel->mapToGlobal(QPoint(2, 2)), QStringLiteral("Close Panel"), panel);
    // Without a tip on screen first, the wait below would succeed at once and prove nothing.
    ASSERT_TRUE(QToolTip::isVisible());
    host.SetPaneControl(0, list);
    // The tip fades out rather than vanishing at once.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
}

} // namespace
