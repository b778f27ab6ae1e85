/*
 * Checks the font substitution table from both sides: what it lists, and what Qt resolves once
 * InstallFontSubstitutes has run. The parameterised test runs once for each face name in the suite
 * below it, while the last test only reads the table and so needs no installed font.
 */
#include "platform/fonts/FontSubstitutes.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

class FontSubstitutesTest : public ::testing::TestWithParam<QString> {};

// An unknown name yields an empty entry, static so that the returned reference outlives the call;
// callers see it as an empty Family.
const fonts::FontSubstitute& Entry(const QString& name)
{
    for (const fonts::FontSubstitute& s : fonts::FontSubstitutes()) {
        if (s.Name == name)
            return s;
    }
    static const fonts::FontSubstitute none;
    return none;
}

TEST_P(FontSubstitutesTest, FaceIsDrawnWithAnInstalledLatinFamily)
{
    fonts::InstallFontSubstitutes();
    const fonts::FontSubstitute& s = Entry(GetParam());
    ASSERT_FALSE(s.Family.isEmpty()) << "no substitute for " << GetParam().toStdString();
    ASSERT_TRUE(QFontDatabase::families().contains(s.Family)) << s.Family.toStdString() << " is not installed";
    EXPECT_TRUE(QFontDatabase::writingSystems(s.Family).contains(QFontDatabase::Latin));
    // QFontInfo reports the family Qt matched, whereas QFont::family would just repeat the
    // requested name.
    EXPECT_EQ(QFontInfo(QFont(s.Name, 10)).family(), s.Family);
    // A text face draws narrow and wide letters apart and every letter of a sentence.
    const QFontMetrics m(QFont(s.Name, 10));
    // A fixed-pitch face would give equal widths here and fail.
    EXPECT_LT(m.horizontalAdvance(QStringLiteral("iiii")), m.horizontalAdvance(QStringLiteral("MMMM")));
    for (QChar c : QStringLiteral("The quick brown fox 0123456789/:"))
        EXPECT_TRUE(m.inFont(c)) << s.Family.toStdString() << " has no '" << QString(c).toStdString() << "'";
}

INSTANTIATE_TEST_SUITE_P(ProgramFaces, FontSubstitutesTest,
                         ::testing::Values(QStringLiteral("Arial"), QStringLiteral("Arial Black"),
                                           QStringLiteral("MS Sans Serif"), QStringLiteral("Verdana"),
                                           QStringLiteral("Comic Sans MS")));

TEST(FontSubstitutes, MetricCompatibleFamiliesStandForTheWindowsFaces)
{
    EXPECT_EQ(Entry(QStringLiteral("Arial")).Family, QStringLiteral("Liberation Sans"));
    EXPECT_EQ(Entry(QStringLiteral("Comic Sans MS")).Family, QStringLiteral("Comic Neue"));
}

} // namespace
