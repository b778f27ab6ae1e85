/*
 * Checks the routines that choose a printer and place text on its page, by reading back the
 * printer's recorded operations and the text of the PDF it writes. SelectAPrinter, answered by a
 * scripted dialog, prepares the report fonts and the offsets Xo and Yo, and the print routines
 * then add Xo to their horizontal positions. Some tests set Xo by hand and skip the dialog. The
 * PDF is read only once its document has ended.
 */
#include "PrintRoutinesTest.h"

#include "support/DialogScript.h"
#include "support/TempProgramFolder.h"
#include "timeclock/reports/PrintRoutines.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

using print::Orientation;

namespace {

class PrintRoutinesTest : public ::testing::Test {
protected:
    PrintRoutinesTest()
    {
        ctx.Metrics = &metrics;
        font.setPointSize(12);
        SetPrintablePage(ctx.Printer, 12220, 15000);
        ctx.Printer.Device().setOutputFormat(QPrinter::PdfFormat);
        ctx.Printer.Device().setOutputFileName(pdf);
    }

    // Confirms the printer dialog with PDF output into the test's folder.
    bool Select(bool allowLandscape = false)
    {
        script.ExpectPrinter(QStringLiteral("Print"), pdf);
        return SelectAPrinter(ctx, allowLandscape);
    }

    TempProgramFolder folder;
    DialogScript script;
    FakeMetrics metrics;
    PrintContext ctx;
    QString pdf = folder.FilePath(QStringLiteral("report.pdf"));
    QFont font{QStringLiteral("Arial")};
};

struct OffsetCase {
    double printableWidth;
    Orientation orientation;
    // Expected left offset in twips, half of the width that the content leaves free.
    int xo;
};

// GoogleTest finds this through the argument's namespace; without it a failing case would be shown
// as raw bytes.
void PrintTo(const OffsetCase& c, std::ostream* os)
{
    *os << (c.orientation == Orientation::Portrait ? "portrait " : "landscape ") << c.printableWidth << " twips";
}

class GetXoYoTest : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(GetXoYoTest, CentresTheContentWidthInThePrintableWidth)
{
    const OffsetCase c = GetParam();
    PrintContext ctx;
    SetPrintablePage(ctx.Printer, c.printableWidth, 15000, c.orientation);
    // Yo starts at 5 so that a result of 0 shows it was really set.
    ctx.Yo = 5;
    GetXoYo(ctx);
    EXPECT_EQ(ctx.Xo, c.xo);
    EXPECT_EQ(ctx.Yo, 0);
}

// The content is 11450 twips wide in portrait and 14860 in landscape. A remainder of 71 gives 35,
// not 35.5, and a page narrower than the content gives 0 rather than a negative offset: 11000
// would otherwise come to -225.
INSTANTIATE_TEST_SUITE_P(Pages, GetXoYoTest,
                         ::testing::Values(OffsetCase{11450 + 770, Orientation::Portrait, 385},
                                           OffsetCase{11450 + 71, Orientation::Portrait, 35},
                                           OffsetCase{11450, Orientation::Portrait, 0},
                                           OffsetCase{11000, Orientation::Portrait, 0},
                                           OffsetCase{14860 + 940, Orientation::Landscape, 470},
                                           OffsetCase{14000, Orientation::Landscape, 0}));

TEST(GetXoYoLimits, APageTooWideToMeasureLeavesBothOffsetsZero)
{
    PrintContext ctx;
    // The width of 51450 twips, like the remainder of 40000, is more than the 32767 a signed
    // 16-bit number holds. The offsets then go to 0 instead of keeping 99 and 7.
    SetPrintablePage(ctx.Printer, 11450 + 40000, 15000);
    ctx.Xo = 99;
    ctx.Yo = 7;
    GetXoYo(ctx);
    EXPECT_EQ(ctx.Xo, 0);
    EXPECT_EQ(ctx.Yo, 0);
}

TEST_F(PrintRoutinesTest, ConfirmedPrinterGetsReportFontsAndOffsets)
{
    ASSERT_TRUE(Select());
    EXPECT_EQ(ctx.Xo, 385);
    EXPECT_EQ(ctx.Yo, 0);
    EXPECT_EQ(ctx.ReportFont(1).family(), QStringLiteral("Arial"));
    EXPECT_EQ(ctx.ReportFont(4).family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(ctx.Printer.GetScaleMode(), print::ScaleMode::Twips);
    EXPECT_FALSE(ctx.ScrnPrintLoaded());
}

TEST_F(PrintRoutinesTest, CancelLeavesOffsetsAndFontsOfThePreviousReport)
{
    ctx.Xo = 123;
    ctx.Yo = 7;
    // Courier at 31 points is not what the default settings produce, so a rebuilt font would be
    // noticed.
    ctx.ReportFonts[0] = QFont(QStringLiteral("Courier"), 31);
    script.ExpectPrinter(QStringLiteral("Print"), std::nullopt);
    EXPECT_FALSE(SelectAPrinter(ctx, false));
    EXPECT_EQ(ctx.Xo, 123);
    EXPECT_EQ(ctx.Yo, 7);
    EXPECT_EQ(ctx.ReportFont(1), QFont(QStringLiteral("Courier"), 31));
}

TEST_F(PrintRoutinesTest, NoPrinterToPrintToIsSaidAndRefused)
{
    ctx.Xo = 123;
    script.ExpectPrinter(QStringLiteral("Print"), QString());
    script.ExpectMsgBox(QStringLiteral("No Printer"), dialogs::Ok).TextContains(QStringLiteral("no printer"));
    EXPECT_FALSE(SelectAPrinter(ctx, false));
    EXPECT_EQ(ctx.Xo, 123);
}

TEST_F(PrintRoutinesTest, LandscapeTurnsToPortraitUnlessAllowed)
{
    // The printable sizes turn with the paper: in portrait the width is the 12000 given here as
    // the height, so the offset is 275. Landscape keeps 15800 and gives (15800 - 14860) / 2 = 470.
    SetPrintablePage(ctx.Printer, 15800, 12000, Orientation::Landscape);
    ASSERT_TRUE(Select(false));
    EXPECT_EQ(ctx.Printer.GetOrientation(), Orientation::Portrait);
    EXPECT_EQ(ctx.Xo, (12000 - 11450) / 2);

    ASSERT_TRUE(ctx.Printer.SetOrientation(Orientation::Landscape));
    ASSERT_TRUE(Select(true));
    EXPECT_EQ(ctx.Printer.GetOrientation(), Orientation::Landscape);
    EXPECT_EQ(ctx.Xo, 470);
}

TEST_F(PrintRoutinesTest, AReportLeftOpenIsSentBeforeTheNextPrinterChoice)
{
    ASSERT_TRUE(Select());
    ASSERT_TRUE(PHrz(ctx, 0, 1000, QStringLiteral("Left open"), font));
    ASSERT_TRUE(ctx.Printer.DocumentOpen());
    script.ExpectPrinter(QStringLiteral("Print"), std::nullopt);
    // Even a cancelled choice ends the open document first, which is why the PDF can be read here.
    EXPECT_FALSE(SelectAPrinter(ctx, false));
    EXPECT_FALSE(ctx.Printer.DocumentOpen());
    EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("Left open")));
}

TEST_F(PrintRoutinesTest, PHrzPrintsFromXPlusTheOffsets)
{
    // Set by hand, since no printer is chosen here: 100 + 385 = 485.
    ctx.Xo = 385;
    ASSERT_TRUE(PHrz(ctx, 100, 2000, QStringLiteral("Name"), font));
    const auto texts = Texts(ctx.Printer);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, QStringLiteral("Name"));
    EXPECT_DOUBLE_EQ(texts[0].x, 485);
    EXPECT_DOUBLE_EQ(texts[0].y, 2000);
    EXPECT_EQ(texts[0].font, font);
}

TEST_F(PrintRoutinesTest, PHrzOfANullValuePrintsEmptyTextAtTheOffset)
{
    ASSERT_TRUE(Select());
    ASSERT_TRUE(PHrz(ctx, 0, 10, QVariant(), font));
    const auto texts = Texts(ctx.Printer);
    // A null value still counts as a printed text with its place, instead of being skipped.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, QString());
    EXPECT_DOUBLE_EQ(texts[0].x, 385);
    EXPECT_DOUBLE_EQ(texts[0].y, 10);
}

TEST_F(PrintRoutinesTest, PHrzPrintsNumbersAsText)
{
    ASSERT_TRUE(PHrz(ctx, 0, 0, 12.5, font));
    ASSERT_EQ(Texts(ctx.Printer).size(), 1u);
    EXPECT_EQ(Texts(ctx.Printer)[0].text, QStringLiteral("12.5"));
}

TEST_F(PrintRoutinesTest, PrintCenterCentresIn11450TwipsEvenOnALandscapePage)
{
    SetPrintablePage(ctx.Printer, 15800, 12000, Orientation::Landscape);
    ASSERT_TRUE(Select(true));
    ASSERT_EQ(ctx.Xo, 470);
    const QString title = QStringLiteral("Employee Phone List");
    ASSERT_TRUE(PrintCenter(ctx, 500, title, font));
    // The width is rounded to a whole twip before centring, and the half is cut, not rounded: a
    // width of 3000 gives 4225 and 3001 gives 4224, plus the 470 of the offset.
    const double w = std::nearbyint(ctx.Printer.TextWidth(font, title));
    const auto texts = Texts(ctx.Printer);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_DOUBLE_EQ(texts[0].x, std::trunc((11450 - w) / 2) + 470);
    EXPECT_DOUBLE_EQ(texts[0].y, 500);
}

TEST_F(PrintRoutinesTest, PrHrzEndsTheTextAtX)
{
    ctx.Xo = 35;
    const QString hours = QStringLiteral("1,234.56");
    ASSERT_TRUE(PrHrz(ctx, 9000, 3000, hours, font));
    const double w = ctx.Printer.TextWidth(font, hours);
    const auto texts = Texts(ctx.Printer);
    ASSERT_EQ(texts.size(), 1u);
    // Only the start within the content is rounded; Xo is added afterwards. The right end of the
    // text can therefore miss 9000 by up to half a twip.
    EXPECT_DOUBLE_EQ(texts[0].x, 35 + std::nearbyint(9000 - w));
    EXPECT_NEAR(texts[0].x - 35 + w, 9000, 0.5);
}

TEST_F(PrintRoutinesTest, APositionBeyond16BitsIsAnOverflowForTheErrorBox)
{
    ctx.Xo = 385;
    script.ExpectChoose(QStringLiteral("Error"), 1).TextContains(QStringLiteral("Overflow"));
    // The sum 32700 + 385 = 33085 is beyond 32767. Answer 1 gives up, so the call returns false
    // and no text is recorded.
    EXPECT_FALSE(PHrz(ctx, 32700, 0, QStringLiteral("x"), font));
    EXPECT_TRUE(Texts(ctx.Printer).empty());
}

TEST_F(PrintRoutinesTest, RetryAfterAFailedPrintRunsTheStepAgain)
{
    ctx.Printer.Device().setOutputFileName(folder.FilePath(QStringLiteral("missing-folder/report.pdf")));
    // Answer 0 tries again and meets the same missing folder, so a second box comes, and answer 1
    // then gives up. Nothing left pending proves that both boxes were shown.
    script.ExpectChoose(QStringLiteral("Error"), 0).TextContains(QStringLiteral("could not be written"));
    script.ExpectChoose(QStringLiteral("Error"), 1);
    EXPECT_FALSE(PHrz(ctx, 0, 0, QStringLiteral("x"), font));
    EXPECT_EQ(script.Pending(), 0);
}

TEST_F(PrintRoutinesTest, SetPrinterFontReplacesAFontThatDiffersOnlyInItalic)
{
    QFont italic = font;
    italic.setItalic(true);
    SetPrinterFont(ctx, font);
    // Counted before and after, since a font handed to the printer leaves one more operation in
    // the recording.
    const auto before = Ops(ctx.Printer, print::Op::Kind::Font).size();
    SetPrinterFont(ctx, italic);
    ASSERT_EQ(Ops(ctx.Printer, print::Op::Kind::Font).size(), before + 1);
    EXPECT_TRUE(ctx.Printer.Font().italic());
}

TEST_F(PrintRoutinesTest, SetPrinterFontLeavesAnEqualFontAlone)
{
    SetPrinterFont(ctx, font);
    const auto before = Ops(ctx.Printer, print::Op::Kind::Font).size();
    SetPrinterFont(ctx, QFont(font));
    EXPECT_EQ(Ops(ctx.Printer, print::Op::Kind::Font).size(), before);
}

TEST_F(PrintRoutinesTest, AReportPrintsToPdfInItsPlaces)
{
    ASSERT_TRUE(Select());
    ASSERT_TRUE(PrintCenter(ctx, 0, QStringLiteral("Tempolark"), ctx.ReportFont(1)));
    ASSERT_TRUE(PHrz(ctx, 0, 1500, QStringLiteral("Doe, Jane"), ctx.ReportFont(4)));
    ASSERT_TRUE(PrHrz(ctx, 11450, 1500, QStringLiteral("40.00"), ctx.ReportFont(4)));
    ASSERT_TRUE(ctx.Printer.EndDoc());

    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Tempolark"))) << text.toStdString();
    const QStringList lines = text.split(QLatin1Char('\n'));
    const auto line = std::find_if(lines.begin(), lines.end(),
                                   [](const QString& l) { return l.contains(QStringLiteral("Doe, Jane")); });
    ASSERT_NE(line, lines.end()) << text.toStdString();
    // A missing 40.00 gives -1 and fails here too, so this checks both that the two share a line
    // and that they stand in this order.
    EXPECT_GT(line->indexOf(QStringLiteral("40.00")), line->indexOf(QStringLiteral("Doe, Jane")));
}

TEST_F(PrintRoutinesTest, AReportThatFailsPartWayEndsItsDocumentAndSaysSo)
{
    ASSERT_TRUE(Select());
    ASSERT_TRUE(PHrz(ctx, 0, 1500, QStringLiteral("First employee"), font));
    script.ExpectMsgBox(QStringLiteral("Report Not Finished"), dialogs::Ok)
        .TextContains(QStringLiteral("Employee Phone List"))
        .TextContains(QStringLiteral("sent to the printer"));
    // Called as a report would after a failed step; the line already printed is sent, not thrown
    // away.
    EndReportAfterFailure(ctx, QStringLiteral("Employee Phone List"));
    EXPECT_FALSE(ctx.Printer.DocumentOpen());
    EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("First employee")));
}

struct BlankCase {
    const char* field;
    bool blank;
};

void PrintTo(const BlankCase& c, std::ostream* os)
{
    *os << '"';
    // std::string(1, *ch) gives the three outcomes a common type. Tab and newline are spelled out
    // to keep the failure message readable.
    for (const char* ch = c.field; *ch; ++ch)
        *os << (*ch == '\t' ? "\\t" : *ch == '\n' ? "\\n" : std::string(1, *ch));
    *os << '"';
}

class IsBlankTest : public ::testing::TestWithParam<BlankCase> {};

TEST_P(IsBlankTest, OnlySpacesAreBlank)
{
    // Blank means spaces or nothing at all; a tab or a newline counts as content.
    EXPECT_EQ(IsBlank(QString::fromLatin1(GetParam().field)), GetParam().blank) << GetParam().field;
}

INSTANTIATE_TEST_SUITE_P(Fields, IsBlankTest,
                         ::testing::Values(BlankCase{"", true}, BlankCase{"   ", true}, BlankCase{" a ", false},
                                           BlankCase{"\t", false}, BlankCase{"  \n", false}));

} // namespace
