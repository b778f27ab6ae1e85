#include "timeclock/clock/ListNames.h"

#include <QStringList>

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
    // Not a display name: its beginning and an ellipsis.
    {"Working Employees", "", "", 10, "Working E~"},
};

INSTANTIATE_TEST_SUITE_P(Names, ShortListNameTest, ::testing::ValuesIn(Cases));

// Shortened within its room, no name of a sorted list reads like the name above or below it, at any
// width a list is given.
TEST(ShortListNameRuleTest, NoTwoNeighboursReadAlikeAtAnyRoom)
{
    const QStringList names = {
        QStringLiteral("Abernathy-Llewellyn, Francesca D"), QStringLiteral("Abernathy-Llewellyn, Francesca H"),
        QStringLiteral("Abernathy-Llewellyn, Guillermo A"), QStringLiteral("Castellanos-Rodríguez, Alejandro B"),
        QStringLiteral("Castellanos-Rodrigues, Alejandro B"), QStringLiteral("Fitzgerald, Al "), QStringLiteral("Fitzgerald, Alan "),
        QStringLiteral("Fitzgerald, Alberto Q"), QStringLiteral("Wolfeschlegel-Steinhausen, Bartholomew B"),
        QStringLiteral("Wolfeschlegel-Steinhausen, Bartholomew C")};
    for (int room = 16; room <= 40; ++room) {
        QStringList shown;
        for (qsizetype i = 0; i < names.size(); ++i)
            shown << ShortListName(names[i], i > 0 ? names[i - 1] : QString(), i + 1 < names.size() ? names[i + 1] : QString(), Width, 10 * room);
        for (qsizetype i = 1; i < shown.size(); ++i)
            EXPECT_NE(shown[i], shown[i - 1]) << "room " << room << ": " << names[i].toStdString();
    }
}

} // namespace
