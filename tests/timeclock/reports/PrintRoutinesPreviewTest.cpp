/*
 * Prints through the report routines to a PDF and, while the switch is ticked, to an on-screen
 * page, then compares the two. Select answers the printer dialog and starts a report; the print
 * calls that follow are recorded, Texts reads the recordings back, and Shot takes the page's
 * pixels. The tests also follow the life of the page: shown by a report's first line, cleared by
 * the next report, hidden by the switch and emptied on closing.
 */
#include "PrintRoutinesTest.h"

#include "support/DialogScript.h"
#include "support/TempProgramFolder.h"
#include "timeclock/reports/PrintRoutines.h"
#include "timeclock/reports/frmScrnPrint.h"

#include <QApplication>
#include <QScreen>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ScrnPrintTest : public ::testing::Test {
protected:
    ScrnPrintTest()
    {
        ctx.Metrics = &metrics;
        // The lambda reads ticked at call time, so a test can turn the switch in the middle of a
        // report.
        ctx.PrintToScreen = [this] { return ticked; };
        font.setPointSize(12);
        // The printable width leaves 12220 - 11450 = 770 twips beside the content, which gives the
        // printer an offset of 385.
        SetPrintablePage(ctx.Printer, 12220, 15000);
        ctx.Printer.Device().setOutputFormat(QPrinter::PdfFormat);
        ctx.Printer.Device().setOutputFileName(pdf);
    }

    bool Select()
    {
        script.ExpectPrinter(QStringLiteral("Print"), pdf);
        return SelectAPrinter(ctx, false);
    }

    // grab() renders the widget itself, so this works for a hidden page too.
    QImage Shot() { return ctx.ScrnPrint().Page()->grab().toImage(); }

    TempProgramFolder folder;
    DialogScript script;
    FakeMetrics metrics;
    PrintContext ctx;
    bool ticked = true;
    QString pdf = folder.FilePath(QStringLiteral("report.pdf"));
    QFont font{QStringLiteral("Arial")};
};

TEST_F(ScrnPrintTest, AReportsFirstLineShowsTheReportPageModeless)
{
    ASSERT_TRUE(Select());
    ASSERT_TRUE(PHrz(ctx, 0, 100, QStringLiteral("First line"), font));
    ASSERT_TRUE(ctx.ScrnPrintLoaded());
    frmScrnPrint& page = ctx.ScrnPrint();
    EXPECT_TRUE(page.isVisible());
    EXPECT_FALSE(page.isModal());
    EXPECT_EQ(page.windowTitle(), QStringLiteral("Report"));
    EXPECT_EQ(page.palette().color(QPalette::Window), QColor(Qt::white));
    // The drawn page is the page window's inside, as large as the page whatever the screen shows of it.
    const QSize frame = page.frameGeometry().size() - page.geometry().size();
    // The 11600 by 14740 twips include the window frame, so the frame is added back to the drawn
    // area. At 96 dots per inch the width is 11600 * 96 / 1440 = 773.3, rounded to 773.
    EXPECT_EQ(page.Page()->width() + frame.width(), qRound(11600 * page.logicalDpiX() / 1440.0));
    EXPECT_EQ(page.Page()->height() + frame.height(), qRound(14740 * page.logicalDpiY() / 1440.0));
    EXPECT_TRUE(page.screen()->availableGeometry().contains(page.frameGeometry()));
}

TEST_F(ScrnPrintTest, WithoutTheTickNoPageIsMade)
{
    ticked = false;
    ASSERT_TRUE(Select());
    ASSERT_TRUE(PHrz(ctx, 0, 100, QStringLiteral("Paper only"), font));
    EXPECT_FALSE(ctx.ScrnPrintLoaded());
}

TEST_F(ScrnPrintTest, LeftAlignedTextStands250TwipsFurtherRightOnThePage)
{
    ASSERT_TRUE(Select());
    ASSERT_TRUE(PHrz(ctx, 0, 700, QStringLiteral("Left"), font));
    ASSERT_TRUE(PrHrz(ctx, 250, 900, QStringLiteral("Right"), font));

    const auto paper = Texts(ctx.Printer);
    const auto screen = Texts(ctx.ScrnPrint());
    ASSERT_EQ(paper.size(), 2u);
    ASSERT_EQ(screen.size(), 2u);
    // The printer adds its own offset, 0 + 385; the screen page adds a fixed 250 to left-aligned
    // text.
    EXPECT_DOUBLE_EQ(paper[0].x, 385);
    EXPECT_DOUBLE_EQ(screen[0].x, 250);
    EXPECT_DOUBLE_EQ(screen[0].y, 700);
    const double w = ctx.ScrnPrint().TextWidth(QStringLiteral("Right"));
    // Right-aligned text gets no 250 on the page. It ends at the x given, and rounding its start
    // to a whole twip can move that end by up to 0.5.
    EXPECT_DOUBLE_EQ(screen[1].x, std::nearbyint(250 - w));
    EXPECT_NEAR(screen[1].x + w, 250, 0.5);
    EXPECT_DOUBLE_EQ(screen[1].y, 900);
}

TEST_F(ScrnPrintTest, CentredTextIsCentredIn11450TwipsWithoutOffsets)
{
    ASSERT_TRUE(Select());
    const QString title = QStringLiteral("Year To Date Summary");
    ASSERT_TRUE(PrintCenter(ctx, 300, title, font));
    const double w = std::nearbyint(ctx.ScrnPrint().TextWidth(title));
    const auto screen = Texts(ctx.ScrnPrint());
    ASSERT_EQ(screen.size(), 1u);
    // A text width of 3001 would give (11450 - 3001) / 2 = 4224.5, cut to 4224; neither 385 nor
    // 250 is added.
    EXPECT_DOUBLE_EQ(screen[0].x, std::trunc((11450 - w) / 2));
    EXPECT_DOUBLE_EQ(screen[0].y, 300);
}

TEST_F(ScrnPrintTest, ThePageTakesNameBoldSizeAndItalicOfTheReportFont)
{
    ASSERT_TRUE(Select());
    QFont f(QStringLiteral("Liberation Serif"), 15);
    f.setBold(true);
    f.setItalic(true);
    SetPrinterFont(ctx, f);
    const QFont& shown = ctx.ScrnPrint().Font();
    EXPECT_EQ(shown.family(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(shown.pointSize(), 15);
    EXPECT_TRUE(shown.bold());
    EXPECT_TRUE(shown.italic());
}

TEST_F(ScrnPrintTest, TickingInTheMiddleOfAReportMirrorsOnlyTheLaterLines)
{
    ticked = false;
    ASSERT_TRUE(Select());
    ASSERT_TRUE(PHrz(ctx, 0, 100, QStringLiteral("Before"), font));
    ticked = true;
    // The flag and this call together stand for one click: the print routines read the flag, while
    // the call acts on the page at the moment of switching.
    ScrnPrintSwitched(ctx, true);
    ASSERT_TRUE(PHrz(ctx, 0, 400, QStringLiteral("After"), font));
    const auto screen = Texts(ctx.ScrnPrint());
    ASSERT_EQ(screen.size(), 1u);
    EXPECT_EQ(screen[0].text, QStringLiteral("After"));
    EXPECT_EQ(Texts(ctx.Printer).size(), 2u);
}

TEST_F(ScrnPrintTest, EachReportStartsOnACleanPage)
{
    ASSERT_TRUE(Select());
    ASSERT_TRUE(PHrz(ctx, 0, 100, QStringLiteral("First report"), font));
    ASSERT_TRUE(ctx.Printer.EndDoc());
    ASSERT_TRUE(Select());
    ASSERT_TRUE(PHrz(ctx, 0, 100, QStringLiteral("Second report"), font));
    const auto screen = Texts(ctx.ScrnPrint());
    ASSERT_EQ(screen.size(), 1u);
    EXPECT_EQ(screen[0].text, QStringLiteral("Second report"));

    // A report that keeps its first page only leaves the tick on, and the next one is drawn again.
    ctx.EndPreviewOfReport();
    ASSERT_TRUE(PHrz(ctx, 0, 200, QStringLiteral("Its second page"), font));
    // The page still holds one text: the second line went to the printer only, though ticked is
    // still true.
    EXPECT_EQ(Texts(ctx.ScrnPrint()).size(), 1u);
    EXPECT_TRUE(ticked);
    ASSERT_TRUE(ctx.Printer.EndDoc());
    // Choosing the printer again starts the mirroring anew, which EndPreviewOfReport had stopped
    // for the rest of the second report.
    ASSERT_TRUE(Select());
    ASSERT_TRUE(PHrz(ctx, 0, 100, QStringLiteral("Third report"), font));
    ASSERT_EQ(Texts(ctx.ScrnPrint()).size(), 1u);
    EXPECT_EQ(Texts(ctx.ScrnPrint())[0].text, QStringLiteral("Third report"));
}

TEST_F(ScrnPrintTest, ThePageKeepsItsDrawingAfterBeingHiddenAndShownAgain)
{
    ASSERT_TRUE(Select());
    ASSERT_TRUE(PrintCenter(ctx, 0, QStringLiteral("Tempolark"), font));
    ASSERT_TRUE(PHrz(ctx, 0, 1500, QStringLiteral("Doe, Jane"), font));
    ctx.ScrnPrint().SetDrawWidth(2);
    ASSERT_TRUE(ctx.ScrnPrint().Line(0, 2000, 11450, 2000));
    // Pending show and paint events are worked off first, so the shot comes from a settled window.
    QApplication::processEvents();
    const QImage before = Shot();
    // Two blank images would also be equal, so the first must hold a fair number of drawn pixels.
    ASSERT_GT(NonWhitePixels(before), 100);

    ScrnPrintSwitched(ctx, false);
    EXPECT_FALSE(ctx.ScrnPrint().isVisible());
    ScrnPrintSwitched(ctx, true);
    QApplication::processEvents();
    const QImage after = Shot();
    EXPECT_EQ(after, before);
    // The rule's place in twips becomes a pixel row: at 96 dots per inch 2000 * 96 / 1440 = 133.3,
    // which is row 133. At mid-width only the rule can colour it.
    const int ruleRow = qRound(2000 * ctx.ScrnPrint().logicalDpiY() / 1440.0);
    EXPECT_NE(after.pixelColor(after.width() / 2, ruleRow), QColor(Qt::white));
}

TEST_F(ScrnPrintTest, AnEmptyPageIsWhite)
{
    ScrnPrintSwitched(ctx, true);
    EXPECT_EQ(NonWhitePixels(Shot()), 0);
}

TEST_F(ScrnPrintTest, ClosingThePageThrowsItAwayAndTheNextReportShowsItAgain)
{
    ASSERT_TRUE(Select());
    ASSERT_TRUE(PHrz(ctx, 0, 100, QStringLiteral("Gone"), font));
    ctx.ScrnPrint().close();
    EXPECT_FALSE(ctx.ScrnPrint().isVisible());
    // Closing empties the recording but the form can still be asked, and the printer's document is
    // ended as usual afterwards.
    EXPECT_TRUE(ctx.ScrnPrint().Recording().empty());
    ASSERT_TRUE(ctx.Printer.EndDoc());

    ASSERT_TRUE(Select());
    ASSERT_TRUE(PHrz(ctx, 0, 100, QStringLiteral("Back"), font));
    EXPECT_TRUE(ctx.ScrnPrint().isVisible());
}

// No empty page stands over the clock: a report start clears the page and takes it away until the
// report draws its first line, and ticking the switch shows only a page that holds a report.
TEST_F(ScrnPrintTest, AnEmptyPageIsNeverShown)
{
    ScrnPrintSwitched(ctx, true);
    // ScrnPrintLoaded is asked first, so that the check does not itself call for a page that is
    // not there.
    EXPECT_FALSE(ctx.ScrnPrintLoaded() && ctx.ScrnPrint().isVisible());
    ASSERT_TRUE(Select());
    EXPECT_FALSE(ctx.ScrnPrint().isVisible());
    ASSERT_TRUE(PHrz(ctx, 0, 100, QStringLiteral("First report"), font));
    EXPECT_TRUE(ctx.ScrnPrint().isVisible());
    ASSERT_TRUE(ctx.EndDoc());

    // The next report, cleared, draws nothing before it ends: no empty page is left.
    ASSERT_TRUE(Select());
    EXPECT_FALSE(ctx.ScrnPrint().isVisible());
    ASSERT_TRUE(ctx.EndDoc());
    ScrnPrintSwitched(ctx, false);
    ScrnPrintSwitched(ctx, true);
    EXPECT_FALSE(ctx.ScrnPrint().isVisible());
}

// The line above the page tells the printer's page count once the report has ended, never a count
// that is still growing.
TEST_F(ScrnPrintTest, ThePageCountShowsOnlyOnceTheReportHasEnded)
{
    ASSERT_TRUE(Select());
    ASSERT_TRUE(PHrz(ctx, 0, 100, QStringLiteral("Page one"), font));
    // The first page and these two make the three that the note names at the end; after each new
    // page the note must still be empty.
    for (const char* text : {"Page two", "Page three"}) {
        ASSERT_TRUE(ctx.NewPage());
        ASSERT_TRUE(PHrz(ctx, 0, 100, QString::fromLatin1(text), font));
        EXPECT_EQ(ctx.ScrnPrint().PagesNote(), QString()) << text;
    }
    ASSERT_TRUE(ctx.EndDoc());
    EXPECT_TRUE(ctx.ScrnPrint().PagesNote().contains(QStringLiteral("page 1 of 3"))) << ctx.ScrnPrint().PagesNote().toStdString();
}

TEST_F(ScrnPrintTest, UntickingHidesThePageWithoutClosingIt)
{
    ScrnPrintSwitched(ctx, true);
    ASSERT_TRUE(PHrz(ctx, 0, 100, QStringLiteral("Kept"), font));
    ScrnPrintSwitched(ctx, false);
    EXPECT_FALSE(ctx.ScrnPrint().isVisible());
    // The recording survives the hiding, whereas closing the page would have emptied it.
    EXPECT_EQ(Texts(ctx.ScrnPrint()).size(), 1u);
}

} // namespace
