#include "timeclock/clock/ListNames.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

namespace {

// Every character is 10 pixels wide: the cases count characters.
int Width(const QString& text)
{
    return 10 * static_cast<int>(text.size());
}

const QChar Ellipsis(0x2026);

struct ShortCase {
    const char* name;
    const char* above;
    const char* below;
    int room; // in characters
    const char* shown;
};

void PrintTo(const ShortCase& c, std::ostream* os)
{
    *os << c.name << " in " << c.room;
}

class ShortListNameTest : public ::testing::TestWithParam<ShortCase> {};

TEST_P(ShortListNameTest, ShowsWhatTellsTheNameFromItsNeighbours)
{
    const ShortCase& c = GetParam();
    QString expected = QString::fromUtf8(c.shown);
    expected.replace(QLatin1Char('~'), Ellipsis);
    const QString shown = ShortListName(QString::fromUtf8(c.name), QString::fromUtf8(c.above), QString::fromUtf8(c.below), Width, 10 * c.room);
    EXPECT_EQ(shown, expected);
    EXPECT_LE(Width(shown), 10 * c.room);
}

const ShortCase Cases[] = {
    // Fits: whole.
    {"Lee, Jo P", "", "", 20, "Lee, Jo P"},
    // Same last name above and below: the first name and initial stay whole, the last name's
    // middle gives way.
    {"Abernathy-Llewellyn, Francesca T", "Abernathy-Llewellyn, Francesca X", "Abernathy-Llewellyn, Francesca P", 20, "Aber~yn, Francesca T"},
    // Neighbours whose last names share the beginning and differ at the end: the end is kept.
    {"Castellanos-Rodr101, Alejandra B", "Castellanos-Rodr111, Alejandra B", "Castellanos-Rodr121, Alejandra B", 20, "Cast~01, Alejandra B"},
    // Neighbours whose last names share the end and differ at the beginning: the beginning is kept.
    {"Anderson-Smith, Wei A", "Henderson-Smith, Wei A", "", 14, "Ande~th, Wei A"},
    // Too narrow for the first name too: the last name as short as it may be, and the first name's
    // middle gives way; the initial stays.
    {"Fitzgerald, Maximilian-Alexander P", "Fitzgerald, Maximilian-Andreas P", "", 16, "F~, Maximi~der P"},
    // A last name too short to gain from an ellipsis stays whole while the first name gives way:
    // "Li" reads better than "~i" and is no wider.
    {"Li, Maximilianalexanderchristophe", "Li, Maximilianalexanderchristophf", "Lia, Bo", 12, "Li, Maxim~he"},
    // Not a display name: its beginning and an ellipsis.
    {"Working Employees", "", "", 10, "Working E~"},
};

INSTANTIATE_TEST_SUITE_P(Names, ShortListNameTest, ::testing::ValuesIn(Cases));

// Shortened within its room, no name of a sorted list reads like the name above or below it, at any
// width a list is given, and none loses the whole of its last name.
TEST(ShortListNameRuleTest, NoTwoNeighboursReadAlikeAtAnyRoom)
{
    const QStringList names = {
        QStringLiteral("Abernathy-Llewellyn, Francesca D"), QStringLiteral("Abernathy-Llewellyn, Francesca H"),
        QStringLiteral("Abernathy-Llewellyn, Guillermo A"), QStringLiteral("Castellanos-Rodríguez, Alejandro B"),
        QStringLiteral("Castellanos-Rodrigues, Alejandro B"), QStringLiteral("Featherstonehaugh-Ann-Cholmondeley, Alexandra P"),
        QStringLiteral("Featherstonehaugh-Bea-Cholmondeley, Alexandra P"), QStringLiteral("Featherstonehaugh-Cea-Cholmondeley, Alexandra P"),
        QStringLiteral("Fitzgerald, Al "), QStringLiteral("Fitzgerald, Alan "),
        QStringLiteral("Fitzgerald, Alberto Q"), QStringLiteral("Lee, Maximilian-Alexander-Christopher A"),
        QStringLiteral("Leeds, Maximilian-Alexander-Christopher A"), QStringLiteral("Wolfeschlegel-Steinhausen, Bartholomew B"),
        QStringLiteral("Wolfeschlegel-Steinhausen, Bartholomew C")};
    for (int room = 16; room <= 40; ++room) {
        QStringList shown;
        for (qsizetype i = 0; i < names.size(); ++i)
            shown << ShortListName(names[i], i > 0 ? names[i - 1] : QString(), i + 1 < names.size() ? names[i + 1] : QString(), Width, 10 * room);
        for (qsizetype i = 1; i < shown.size(); ++i)
            EXPECT_NE(shown[i], shown[i - 1]) << "room " << room << ": " << names[i].toStdString();
        // Some letter of every last name stays.
        for (const QString& s : shown)
            EXPECT_FALSE(s.startsWith(Ellipsis + QStringLiteral(", "))) << "room " << room << ": " << s.toStdString();
    }
}

// Whether `at` lies between two whole letters of `text`.
bool BetweenLetters(const QString& text, qsizetype at)
{
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, text);
    letters.setPosition(at);
    return letters.isAtBoundary();
}

// Accents typed as marks of their own (as many systems store them), and letters beyond the
// first 65,536, written as two code units: a name shortened keeps each letter whole on both sides of
// every ellipsis, so no accent stands on the ellipsis, none is lost from its letter and no half
// letter shows as a box.
TEST(ShortListNameRuleTest, NoLetterIsCutFromItsAccentOrItsOtherHalf)
{
    const QStringList names = {
        QString::fromUtf8("Nguye\xcc\x82\xcc\x83n-Tho\xcc\x9b-Hoa\xcc\x80ng-Phu\xcc\x9bo\xcc\x9bng, Anh T"),
        QStringLiteral("Nguyen-Tho-Hoang-Phuongi, Anh T"),
        QString::fromUtf8("Nguye\xcc\x82\xcc\x83n-Tho\xcc\x9b-Hoa\xcc\x80ng-Phu\xcc\x9bo\xcc\x9bnh, Anh T"),
        QString::fromUtf8("Oe\xcc\x81mile-Ba\xcc\x8arthe\xcc\x81lemy, E\xcc\x81mile-Be\xcc\x81ne\xcc\x81" "dicte\xcc\x81 A"),
        QString::fromUtf8("\xf0\xa0\xae\xb7\xf0\xa0\xae\xb7\xe7\x94\xb0\xf0\xa0\xae\xb7\xf0\xa0\xae\xb7\xf0\xa0\xae\xb7-Yoshida, Taro "),
        QString::fromUtf8("\xf0\xa0\xae\xb7\xf0\xa0\xae\xb8\xe7\x94\xb0\xf0\xa0\xae\xb7\xf0\xa0\xae\xb7\xf0\xa0\xae\xb7-Yoshida, Taro "),
    };
    for (int room = 4; room <= 40; ++room) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString& name = names[i];
            const QString shown = ShortListName(name, i > 0 ? names[i - 1] : QString(), i + 1 < names.size() ? names[i + 1] : QString(), Width, 10 * room);
            // Each piece between the ellipses stands in the name, in order, from a letter's start to a letter's end.
            qsizetype from = 0;
            for (const QString& piece : shown.split(Ellipsis)) {
                if (piece.isEmpty())
                    continue;
                const qsizetype at = name.indexOf(piece, from);
                ASSERT_GE(at, 0) << "room " << room << ": " << shown.toStdString();
                EXPECT_TRUE(BetweenLetters(name, at) && BetweenLetters(name, at + piece.size()))
                    << "room " << room << ": " << name.toStdString() << " shows as " << shown.toStdString();
                from = at + piece.size();
            }
        }
    }
}

// A list as wide as each of its names' least text shows every first name and initial whole, with
// some of each last name, and still no two neighbours alike.
TEST(LeastListNameTest, ARoomThatHoldsItKeepsTheFirstNameWholeAndSomeOfTheLastName)
{
    const QStringList names = {
        QStringLiteral("Abernathy-Llewellyn, Francesca D"), QStringLiteral("Abernathy-Llewellyn, Francesca H"),
        QStringLiteral("Abernathy-Llewellyn, Jean-Baptiste K"), QStringLiteral("Castellanos-Rodríguez, Alejandro B"),
        QStringLiteral("Castellanos-Rodrigues, Alejandro B"), QStringLiteral("Featherstonehaugh-Ann-Cholmondeley, Alexandra P"),
        QStringLiteral("Featherstonehaugh-Bea-Cholmondeley, Alexandra P"), QStringLiteral("Lee, Konstantinos Q"),
        QStringLiteral("Leeds, Konstantinos Q"), QStringLiteral("Wolfeschlegel-Steinhausen, Bartholomew B"), QStringLiteral("Working Employees")};
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString above = i > 0 ? names[i - 1] : QString();
        const QString below = i + 1 < names.size() ? names[i + 1] : QString();
        const QString least = LeastListName(names[i], above, below);
        const QString shown = ShortListName(names[i], above, below, Width, Width(least));
        SCOPED_TRACE(names[i].toStdString() + " shows as " + shown.toStdString());
        const qsizetype comma = names[i].indexOf(QStringLiteral(", "));
        if (comma < 0) {
            EXPECT_EQ(shown, names[i]);
            continue;
        }
        EXPECT_TRUE(shown.endsWith(names[i].mid(comma)));
        const QString last = shown.left(shown.indexOf(QStringLiteral(", ")));
        EXPECT_GE(last.size() - last.count(Ellipsis), std::min<qsizetype>(3, comma));
    }
    EXPECT_EQ(LeastListName(QStringLiteral("Abernathy-Llewellyn, Jean-Baptiste K"), QString(), QString()),
              QString(QStringLiteral("Ab")) + Ellipsis + QStringLiteral("n, Jean-Baptiste K"));
    EXPECT_EQ(LeastListName(QStringLiteral("Lee, Konstantinos Q"), QString(), QString()), QStringLiteral("Lee, Konstantinos Q"));
}

} // namespace
