/*
 * Builds the seven report fonts with DefineRptFonts against a table of made-up text widths and
 * heights, and checks the face, style and size they end with. A test must store its settings and
 * set its measurements before that call, because the build reads both. Fonts 1 to 3 follow the
 * title settings and 4 to 7 the body settings. The closing tests go the other way: a scripted font
 * dialog answers the selection routines, and the registry is read back to see what they stored.
 */
#include "PrintRoutinesTest.h"

#include "platform/fonts/FontSubstitutes.h"
#include "platform/registry/Registry.h"
#include "support/DialogScript.h"
#include "support/TempProgramFolder.h"
#include "timeclock/reports/PrintRoutines.h"

#include <QFontInfo>

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace {

const QString Fonts = QStringLiteral("Fonts");

class ReportFontsTest : public ::testing::Test {
protected:
    // The context keeps a pointer to the fake metrics, so metrics is declared before ctx and
    // destroyed after it.
    ReportFontsTest() { ctx.Metrics = &metrics; }

    void Store(const char* key, const QString& value)
    {
        registry::SaveSetting(ctx.Product, Fonts, QString::fromLatin1(key), value);
    }

    QString Stored(const char* key) const
    {
        return registry::GetSetting(ctx.Product, Fonts, QString::fromLatin1(key), QStringLiteral("<none>"));
    }

    std::array<int, 7> Sizes() const
    {
        std::array<int, 7> sizes{};
        for (int n = 1; n <= 7; ++n)
            sizes[static_cast<std::size_t>(n - 1)] = ctx.ReportFont(n).pointSize();
        return sizes;
    }

    std::array<QString, 7> Faces() const
    {
        std::array<QString, 7> faces;
        for (int n = 1; n <= 7; ++n)
            faces[static_cast<std::size_t>(n - 1)] = ctx.ReportFont(n).family();
        return faces;
    }

    TempProgramFolder folder;
    DialogScript script;
    FakeMetrics metrics;
    PrintContext ctx;
};

TEST_F(ReportFontsTest, WithNothingStoredTitlesAreBoldArialAndBodiesMsSansSerif)
{
    // The pair is the width of one character and the height of a line, both per point of size: ten
    // characters at 8 points take 8 * 8 * 10 = 640 in width and 23 * 8 = 184 in height.
    metrics.faces[QStringLiteral("MS Sans Serif")] = {8, 23};
    ASSERT_TRUE(DefineRptFonts(ctx));
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(ctx.ReportFont(n).family(), QStringLiteral("Arial")) << n;
        EXPECT_TRUE(ctx.ReportFont(n).bold()) << n;
        EXPECT_FALSE(ctx.ReportFont(n).italic()) << n;
    }
    for (int n = 4; n <= 7; ++n) {
        EXPECT_EQ(ctx.ReportFont(n).family(), QStringLiteral("MS Sans Serif")) << n;
        EXPECT_EQ(ctx.ReportFont(n).bold(), n == 4 || n == 7) << n;
        EXPECT_FALSE(ctx.ReportFont(n).italic()) << n;
        EXPECT_FALSE(ctx.ReportFont(n).underline()) << n;
    }
}

TEST_F(ReportFontsTest, ReportFacesDrawWithTheProgramsFontTable)
{
    metrics.faces[QStringLiteral("MS Sans Serif")] = {8, 23};
    ASSERT_TRUE(DefineRptFonts(ctx));
    for (int n = 1; n <= 7; ++n) {
        const QFont& font = ctx.ReportFont(n);
        QString family;
        for (const fonts::FontSubstitute& s : fonts::FontSubstitutes()) {
            if (s.Name == font.family())
                family = s.Family;
        }
        ASSERT_FALSE(family.isEmpty()) << font.family().toStdString() << " is not in the table";
        // QFontInfo tells the family Qt really draws with, whereas font.family() tells only the
        // one asked for.
        EXPECT_EQ(QFontInfo(font).family(), family) << n;
    }
}

TEST_F(ReportFontsTest, EachFontTakesTheLargestSizeAtWhichItsSampleFitsItsBox)
{
    metrics.faces[QStringLiteral("Arial")] = {11, 23};
    // The body samples must stay within 1440. Font 4 draws 13 digits, 10 * 11 * 13 = 1430; font 5
    // draws 14, 10 * 10 * 14 = 1400; fonts 6 and 7 draw 17, where 8 points give 1360 and 9 would
    // need 1530.
    metrics.faces[QStringLiteral("MS Sans Serif")] = {10, 23};
    ASSERT_TRUE(DefineRptFonts(ctx));
    // Font 1: the height allows 18 points (414 of 418), the width 16 (1760 of 1766).
    // Font 2: height 13, width 12. Font 3: height 11, width 10.
    // Body: 13 digits fit at 11 points, 14 at 10, 17 at 8.
    EXPECT_EQ(Sizes(), (std::array<int, 7>{16, 12, 10, 11, 10, 8, 8}));
}

TEST_F(ReportFontsTest, BodyFontsAreMeasuredOnlyByWidth)
{
    ASSERT_TRUE(DefineRptFonts(ctx));
    ASSERT_FALSE(metrics.heightsAsked.empty());
    // The date is the sample of the titles. The bodies are measured with strings of digits, so one
    // of those here would mean that a body height was asked.
    for (const auto& [font, text] : metrics.heightsAsked)
        EXPECT_EQ(text, QStringLiteral("12/31/1998"));
}

TEST_F(ReportFontsTest, ASampleExactlyAsLargeAsItsLimitFits)
{
    // Only size 24 has a height, and it equals the limit of 418. A strict comparison would reject
    // it and settle at 23, where the fake height is 0.
    metrics.height = [](const QFont& f, const QString&) { return f.pointSize() == 24 ? 418.0 : 0.0; };
    metrics.width = [](const QFont& f, const QString& text) {
        return text == QStringLiteral("12345678901234") && f.pointSize() == 12 ? 1440.0 : 0.0;
    };
    ASSERT_TRUE(DefineRptFonts(ctx));
    EXPECT_EQ(ctx.ReportFont(1).pointSize(), 24);
    EXPECT_EQ(ctx.ReportFont(5).pointSize(), 12);
}

TEST_F(ReportFontsTest, ATitleFaceThatOverflowsAt8PointsContinuesInArialFrom24)
{
    Store("RptTitleFont", QStringLiteral("Wide Display"));
    // Ten characters of Wide Display at 8 points take 40 * 8 * 10 = 3200, far past the 1766
    // allowed, so no size down to 8 fits.
    metrics.faces[QStringLiteral("Wide Display")] = {40, 23};
    metrics.faces[QStringLiteral("Arial")] = {11, 23};
    ASSERT_TRUE(DefineRptFonts(ctx));

    const auto& asked = metrics.widthsAsked;
    const auto at8 = std::find_if(asked.begin(), asked.end(), [](const QFont& f) {
        return f.family() == QStringLiteral("Wide Display") && f.pointSize() == 8;
    });
    ASSERT_NE(at8, asked.end());
    ASSERT_NE(at8 + 1, asked.end());
    EXPECT_EQ((at8 + 1)->family(), QStringLiteral("Arial"));
    // Arial is 23 * 24 = 552 high at this size, above the limit of 418, yet its width is asked:
    // the height does not hold back the search after the change of face.
    EXPECT_EQ((at8 + 1)->pointSize(), 24);

    // The later title fonts of the same building start in Arial; the stored choice stays.
    EXPECT_EQ(Faces()[0], QStringLiteral("Arial"));
    EXPECT_EQ(Faces()[1], QStringLiteral("Arial"));
    EXPECT_EQ(Faces()[2], QStringLiteral("Arial"));
    EXPECT_EQ(Sizes()[0], 16);
    // The heights alone bring the size from 24 down to 18 (23 * 18 = 414 of 418), so widths are
    // asked from 18 to 8, eleven times, and only for font 1.
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(),
                            [](const QFont& f) { return f.family() == QStringLiteral("Wide Display"); }),
              18 - 8 + 1);
    EXPECT_EQ(Stored("RptTitleFont"), QStringLiteral("Wide Display"));
}

TEST_F(ReportFontsTest, ArialThatOverflowsStaysAt8Points)
{
    // At 8 points this Arial is 480 high and a ten-character sample 2400 wide, both over the
    // limits. With no further face to turn to, 8 is kept.
    metrics.faces[QStringLiteral("Arial")] = {30, 60};
    ASSERT_TRUE(DefineRptFonts(ctx));
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(ctx.ReportFont(n).family(), QStringLiteral("Arial")) << n;
        EXPECT_EQ(ctx.ReportFont(n).pointSize(), 8) << n;
    }
}

TEST_F(ReportFontsTest, ABodyFontFallingBackToArialLeavesTheNextOneInTheStoredFace)
{
    Store("RptBodyFont", QStringLiteral("Medium Grotesk"));
    // 13 digits fit at 8 points, 14 do not.
    metrics.faces[QStringLiteral("Medium Grotesk")] = {13.5, 23};
    // Font 5 fails at 8 points with 13.5 * 8 * 14 = 1512 of 1440 and starts again in Arial, where
    // 9 points give 1386 and 10 would give 1540.
    metrics.faces[QStringLiteral("Arial")] = {11, 23};
    ASSERT_TRUE(DefineRptFonts(ctx));
    EXPECT_EQ(ctx.ReportFont(5).family(), QStringLiteral("Arial"));
    EXPECT_EQ(ctx.ReportFont(5).pointSize(), 9);
    EXPECT_EQ(ctx.ReportFont(4).family(), QStringLiteral("Medium Grotesk"));
    EXPECT_EQ(ctx.ReportFont(4).pointSize(), 8);
    EXPECT_EQ(ctx.FontSettings.BodyFace, QStringLiteral("Medium Grotesk"));
}

TEST_F(ReportFontsTest, ABodyFaceThatFitsAt12PointsKeepsTheStartSize)
{
    Store("RptBodyFont", QStringLiteral("Condensed"));
    metrics.faces[QStringLiteral("Condensed")] = {7, 23};
    ASSERT_TRUE(DefineRptFonts(ctx));
    EXPECT_EQ(ctx.ReportFont(5).pointSize(), 12);
    EXPECT_EQ(ctx.ReportFont(5).family(), QStringLiteral("Condensed"));
}

TEST_F(ReportFontsTest, TheLastFontMadeIsLeftOnThePrinter)
{
    ASSERT_TRUE(DefineRptFonts(ctx));
    EXPECT_EQ(ctx.Printer.Font(), ctx.ReportFont(7));
}

TEST_F(ReportFontsTest, StoredStylesAreRead)
{
    Store("RptTitleFontBold", QStringLiteral("False"));
    Store("RptTitleFontItalic", QStringLiteral("True"));
    // The body's bold is kept as a number, with -1 for true; the italic accepts 1 as true as well.
    Store("RptBodyFontBold", QStringLiteral("-1"));
    Store("RptBodyFontItalic", QStringLiteral("1"));
    ASSERT_TRUE(DefineRptFonts(ctx));
    EXPECT_FALSE(ctx.ReportFont(1).bold());
    EXPECT_TRUE(ctx.ReportFont(1).italic());
    EXPECT_TRUE(ctx.ReportFont(5).bold());
    EXPECT_TRUE(ctx.ReportFont(6).italic());
}

TEST_F(ReportFontsTest, ABodyBoldThatIsNoNumberEndsTheBuildingQuietly)
{
    Store("RptBodyFontBold", QStringLiteral("heavy"));
    const QFont previous(QStringLiteral("Courier"), 31);
    ctx.ReportFonts.fill(previous);
    // The bad value is met before a font is made, so even the titles keep the Courier put in
    // beforehand.
    EXPECT_FALSE(DefineRptFonts(ctx));
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(ctx.ReportFont(n), previous) << n;
}

TEST_F(ReportFontsTest, FontsBuiltBeforeAFailureKeepTheirNewSizes)
{
    Store("RptBodyFontItalic", QStringLiteral("slanted"));
    const QFont previous(QStringLiteral("Courier"), 31);
    ctx.ReportFonts.fill(previous);
    // The body italic stops the build only after the title fonts are done, so the failure leaves a
    // mixed set: the titles are new and the body fonts are old.
    EXPECT_FALSE(DefineRptFonts(ctx));
    EXPECT_EQ(ctx.ReportFont(1).family(), QStringLiteral("Arial"));
    EXPECT_EQ(ctx.ReportFont(3).family(), QStringLiteral("Arial"));
    EXPECT_EQ(ctx.ReportFont(4), previous);
    EXPECT_EQ(ctx.ReportFont(7), previous);
}

TEST_F(ReportFontsTest, ChoosingABoldUprightTitleFontStoresTrueAndFalse)
{
    QFont chosen(QStringLiteral("Liberation Serif"), 14);
    chosen.setBold(true);
    script.ExpectFont(QStringLiteral("Select Report Title Fonts"), chosen);
    mnuRptTitleFonts_Click(ctx);
    EXPECT_EQ(Stored("RptTitleFont"), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(Stored("RptTitleFontBold"), QStringLiteral("True"));
    EXPECT_EQ(Stored("RptTitleFontItalic"), QStringLiteral("False"));
    EXPECT_EQ(ctx.FontSettings.TitleFace, QStringLiteral("Liberation Serif"));
}

TEST_F(ReportFontsTest, ChoosingABoldBodyFontStoresMinusOne)
{
    QFont chosen(QStringLiteral("Liberation Sans"), 9);
    chosen.setBold(true);
    chosen.setItalic(true);
    script.ExpectFont(QStringLiteral("Select Report Body Font"), chosen);
    mnuRptBodyFont_Click(ctx);
    EXPECT_EQ(Stored("RptBodyFont"), QStringLiteral("Liberation Sans"));
    // The dialog's bold is stored as -1 for the body but as True for the title; FontSettings holds
    // the same number.
    EXPECT_EQ(Stored("RptBodyFontBold"), QStringLiteral("-1"));
    EXPECT_EQ(Stored("RptBodyFontItalic"), QStringLiteral("True"));
    EXPECT_EQ(ctx.FontSettings.BodyBold, -1);
}

TEST_F(ReportFontsTest, CancellingTheFontDialogStoresNothing)
{
    Store("RptTitleFont", QStringLiteral("Liberation Mono"));
    script.ExpectFont(QStringLiteral("Select Report Title Fonts"), std::nullopt);
    SelectRptFonts(ctx, 0);
    EXPECT_EQ(Stored("RptTitleFont"), QStringLiteral("Liberation Mono"));
    EXPECT_EQ(Stored("RptTitleFontBold"), QStringLiteral("<none>"));
}

TEST_F(ReportFontsTest, TheFontDialogStartsFromTheStoredChoiceAt10Points)
{
    Store("RptBodyFont", QStringLiteral("Liberation Mono"));
    Store("RptBodyFontBold", QStringLiteral("-1"));
    Store("RptBodyFontItalic", QStringLiteral("True"));
    // The handle is obtained before the dialog opens, so its Text() is read only after
    // SelectRptFonts has run.
    const auto shown = script.ExpectFont(QStringLiteral("Select Report Body Font"), std::nullopt);
    SelectRptFonts(ctx, -1);
    QFont initial;
    ASSERT_TRUE(initial.fromString(shown.Text())) << shown.Text().toStdString();
    EXPECT_EQ(initial.family(), QStringLiteral("Liberation Mono"));
    EXPECT_TRUE(initial.bold());
    EXPECT_TRUE(initial.italic());
    EXPECT_EQ(initial.pointSize(), 10);
    EXPECT_FALSE(initial.underline());
}

} // namespace
