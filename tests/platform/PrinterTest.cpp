/*
 * Drives print::Printer through a PDF device and checks it from two ends: the operations it
 * records, with positions in twips, and the text that pdftotext finds in the finished file. A
 * document opens with the first Print or Line call, not with SetFont, and stays open across
 * NewPage until EndDoc or Abort closes it. The fixture supplies a printer with a file to write to;
 * the two destination tests build their own printer so that they can give it no file or an
 * unusable one.
 */
#include "platform/print/FontMetricsSource.h"
#include "platform/print/Printer.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using print::Op;

namespace {

// Needs the pdftotext program on the path. A failed start, a run beyond 60 seconds or a non-zero
// exit comes back as a text in angle brackets, so the caller's search for its own words fails and
// the reason can be seen.
QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Copies the matching operations in the order they were recorded, so an index into the result
// follows print order.
std::vector<Op> OfKind(const print::Canvas& c, Op::Kind kind)
{
    std::vector<Op> ops;
    std::copy_if(c.Recording().begin(), c.Recording().end(), std::back_inserter(ops),
                 [kind](const Op& op) { return op.kind == kind; });
    return ops;
}

// A page of the given printable size in twips, without margins.
void SetPage(print::Printer& printer, double widthTwips, double heightTwips)
{
    // A twip is 1/1440 inch, so 12240 by 15840 gives a page of 8.5 by 11 inches.
    const QPageSize size(QSizeF(widthTwips / 1440, heightTwips / 1440), QPageSize::Inch);
    printer.Device().setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(), QPageLayout::Inch));
}

class PrinterTest : public ::testing::Test {
protected:
    PrinterTest()
    {
        printer.Device().setOutputFormat(QPrinter::PdfFormat);
        printer.Device().setOutputFileName(pdf);
        font.setPointSize(12);
    }

    QTemporaryDir dir;
    // Built from dir, so it must stay declared after it; printer comes later still and is
    // therefore destroyed before the folder goes.
    QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    print::Printer printer;
    QFont font{QStringLiteral("Arial")};
};

TEST_F(PrinterTest, PrintableSizeIsThePageLessItsMarginsInTwips)
{
    const QPageSize letter(QPageSize::Letter);
    printer.Device().setPageLayout(
        QPageLayout(letter, QPageLayout::Portrait, QMarginsF(0.25, 0.5, 0.25, 0.5), QPageLayout::Inch));
    // Letter is 8.5 by 11 inches; less 0.25 on each side and 0.5 at top and bottom, 8 by 10
    // remain.
    EXPECT_NEAR(printer.ScaleWidth(), 8 * 1440, 0.01);
    EXPECT_NEAR(printer.ScaleHeight(), 10 * 1440, 0.01);
}

TEST_F(PrinterTest, LandscapeSwapsThePrintableSides)
{
    SetPage(printer, 12240, 15840);
    ASSERT_TRUE(printer.SetOrientation(print::Orientation::Landscape));
    EXPECT_EQ(printer.GetOrientation(), print::Orientation::Landscape);
    EXPECT_NEAR(printer.ScaleWidth(), 15840, 0.01);
    EXPECT_NEAR(printer.ScaleHeight(), 12240, 0.01);
}

TEST_F(PrinterTest, ScaleModeChangesTheUnitsButNotTheRecording)
{
    SetPage(printer, 12240, 15840);
    printer.SetScaleMode(print::ScaleMode::Points);
    // 12240 twips at 20 to the point are 612 points.
    EXPECT_NEAR(printer.ScaleWidth(), 612, 0.01);
    printer.SetCurrentX(36);
    printer.SetCurrentY(72);
    ASSERT_TRUE(printer.Print(QStringLiteral("x")));
    const auto texts = OfKind(printer, Op::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    // The position was set in points but is recorded in twips: 36 * 20 = 720 and 72 * 20 = 1440.
    EXPECT_DOUBLE_EQ(texts[0].x, 720);
    EXPECT_DOUBLE_EQ(texts[0].y, 1440);
}

TEST_F(PrinterTest, DocumentBeginsWithTheFirstTextNotWithTheFont)
{
    printer.SetFont(font);
    EXPECT_FALSE(printer.DocumentOpen());
    EXPECT_FALSE(QFile::exists(pdf));
    ASSERT_TRUE(printer.Print(QStringLiteral("Hello")));
    EXPECT_TRUE(printer.DocumentOpen());
    EXPECT_EQ(printer.Page(), 1);
}

TEST_F(PrinterTest, TextIsRecordedWithItsFontAndPositionInTwips)
{
    printer.SetFont(font);
    printer.SetCurrentX(385);
    printer.SetCurrentY(10);
    ASSERT_TRUE(printer.Print(QStringLiteral("Tempolark")));
    const auto texts = OfKind(printer, Op::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, QStringLiteral("Tempolark"));
    EXPECT_DOUBLE_EQ(texts[0].x, 385);
    EXPECT_DOUBLE_EQ(texts[0].y, 10);
    EXPECT_EQ(texts[0].font.family(), QStringLiteral("Arial"));
    EXPECT_EQ(texts[0].font.pointSize(), 12);
    EXPECT_EQ(texts[0].page, 1);
}

TEST_F(PrinterTest, PrintMovesToTheStartOfTheNextLine)
{
    printer.SetFont(font);
    printer.SetCurrentX(500);
    printer.SetCurrentY(1000);
    ASSERT_TRUE(printer.Print(QStringLiteral("first")));
    // X goes back to 0, not to the 500 where the line began, and Y moves down by one text height.
    EXPECT_DOUBLE_EQ(printer.CurrentX(), 0);
    EXPECT_NEAR(printer.CurrentY(), 1000 + printer.TextHeight(QStringLiteral("first")), 1e-9);
}

TEST_F(PrinterTest, TextExtentIsInTwipsWhateverThePrinterResolution)
{
    printer.SetFont(font);
    const double height = printer.TextHeight(QStringLiteral("8"));
    // A 12-point line is 240 twips of type plus the face's ascent and descent allowance.
    EXPECT_GT(height, 240);
    EXPECT_LT(height, 360);
    QFont twice = font;
    twice.setPointSize(24);
    const QString digits = QStringLiteral("1234567890");
    // Three percent of slack allows for letter widths that do not scale exactly with the point
    // size.
    EXPECT_NEAR(printer.TextWidth(twice, digits), 2 * printer.TextWidth(digits), 0.03 * printer.TextWidth(twice, digits));
}

TEST_F(PrinterTest, DeviceMetricsMeasureInTwipsInAnyScaleMode)
{
    const print::DeviceFontMetrics metrics(printer);
    const double twips = metrics.TextWidth(font, QStringLiteral("12/31/1998"));
    printer.SetScaleMode(print::ScaleMode::Inches);
    EXPECT_NEAR(metrics.TextWidth(font, QStringLiteral("12/31/1998")), twips, 1e-6);
    // The printer itself now answers in inches, so its width times 1440 must match the twips that
    // metrics still gives.
    EXPECT_NEAR(printer.TextWidth(font, QStringLiteral("12/31/1998")) * 1440, twips, 1e-6);
}

TEST_F(PrinterTest, EndDocWritesEveryPageToTheFile)
{
    printer.SetFont(font);
    printer.SetCurrentY(1440);
    ASSERT_TRUE(printer.Print(QStringLiteral("On page one")));
    ASSERT_TRUE(printer.NewPage());
    EXPECT_EQ(printer.Page(), 2);
    printer.SetCurrentY(1440);
    ASSERT_TRUE(printer.Print(QStringLiteral("On page two")));
    ASSERT_TRUE(printer.EndDoc());
    EXPECT_FALSE(printer.DocumentOpen());

    // pdftotext ends each page with a form feed, so splitting there gives one part per page, and
    // the empty part after the last feed is dropped.
    const QStringList pages = PdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("On page one")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("On page two")));
    const auto texts = OfKind(printer, Op::Kind::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].page, 2);
    EXPECT_EQ(OfKind(printer, Op::Kind::EndDoc).size(), 1u);
}

TEST_F(PrinterTest, EndDocWithoutADocumentDoesNothing)
{
    EXPECT_TRUE(printer.EndDoc());
    EXPECT_TRUE(printer.Recording().empty());
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PrinterTest, AbortEndsTheDocumentWithThePagesPrintedSoFar)
{
    printer.SetFont(font);
    printer.SetCurrentY(1440);
    ASSERT_TRUE(printer.Print(QStringLiteral("Half a report")));
    printer.Abort();
    EXPECT_FALSE(printer.DocumentOpen());
    // Abort closes the file rather than discarding it, so pdftotext must still find the page.
    EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("Half a report")));
    ASSERT_FALSE(printer.Recording().empty());
    EXPECT_EQ(printer.Recording().back().kind, Op::Kind::Abort);
}

TEST_F(PrinterTest, LinesAreRecordedWithTheirWidth)
{
    printer.SetDrawWidth(3);
    ASSERT_TRUE(printer.Line(0, 7000, 11450, 7000));
    const auto lines = OfKind(printer, Op::Kind::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].x2, 11450);
    EXPECT_DOUBLE_EQ(lines[0].y, 7000);
    EXPECT_EQ(lines[0].drawWidth, 3);
    EXPECT_TRUE(printer.DocumentOpen());
}

TEST_F(PrinterTest, OrientationCannotChangeWhilePrinting)
{
    ASSERT_TRUE(printer.Print(QStringLiteral("x")));
    // Print has opened the document, so the change is refused through the return value and the
    // portrait setting stays.
    EXPECT_FALSE(printer.SetOrientation(print::Orientation::Landscape));
    EXPECT_EQ(printer.GetOrientation(), print::Orientation::Portrait);
}

TEST(PrinterDestinationTest, PrintingWithNowhereToGoFailsAndRecordsNothing)
{
    print::Printer printer;
    printer.Device().setOutputFormat(QPrinter::PdfFormat);
    printer.Device().setOutputFileName(QString());
    // With no destination, Print has to fail before it records or opens anything; only LastError
    // tells that it was tried.
    EXPECT_FALSE(printer.HasDestination());
    EXPECT_FALSE(printer.Print(QStringLiteral("lost")));
    EXPECT_FALSE(printer.LastError().isEmpty());
    EXPECT_TRUE(printer.Recording().empty());
    EXPECT_FALSE(printer.DocumentOpen());
}

TEST(PrinterDestinationTest, UnwritableFileFailsWithItsName)
{
    print::Printer printer;
    printer.Device().setOutputFormat(QPrinter::PdfFormat);
    // The folder is missing, so the file cannot be created, and LastError must carry the full
    // path.
    const QString bad = QStringLiteral("/nonexistent-folder/report.pdf");
    printer.Device().setOutputFileName(bad);
    EXPECT_FALSE(printer.Print(QStringLiteral("lost")));
    EXPECT_TRUE(printer.LastError().contains(bad));
}

} // namespace
